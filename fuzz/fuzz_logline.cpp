// The log's masking of secret values and its one-line form, on any text.
#include "app/EffectRules.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string masked = MaskSecrets(text);
    // Nothing to mask without an "=": the text stays as it is.
    if (text.find('=') == std::string::npos && masked != text)
        std::abort();
    const std::string line = LogLineText(text);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
        std::abort();

    // The input as a secret value (without the bytes that end or quote it):
    // in each form the log meets a secret in, nothing of it survives.
    std::string secret;
    for (char c : text)
        if (c != '"' && c != '\\' && c != '\r' && c != '\n')
            secret += c;
    if (secret.empty())
        return 0;
    const struct {
        std::string text, masked;
        SecretEnd end;
    } forms[] = {
        // A property on the Java command line, and a JVMOptions word.
        {"x -Ddb.password=\"" + secret + "\" -Dport=\"80\"",
         "x -Ddb.password=\"***\" -Dport=\"80\"", SecretEnd::Blank},
        {"x \"-Dproxy.password=" + secret + "\" -Dport=\"80\"",
         "x \"-Dproxy.password=***\" -Dport=\"80\"", SecretEnd::Blank},
        // An entry of the duplicate-entry warning.
        {"[P]\n db.password=" + secret + "\n\n[P]\n db.password=" + secret + "\n\nPress OK",
         "[P]\n db.password=***\n\n[P]\n db.password=***\n\nPress OK", SecretEnd::Line},
    };
    for (const auto& form : forms)
        if (MaskSecrets(form.text, form.end) != form.masked)
            std::abort();
    return 0;
}
