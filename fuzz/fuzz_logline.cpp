// The log's masking of secret values and its one-line form, on any text.
#include "app/EffectRules.h"
#include "process/CommandQuote.h"

#include "config/AnsiText.h"

#include <cstdlib>

namespace {

// A lead byte at the very end would take the byte after the value (a blank,
// a quote) as its second one, here as in the C runtime: give it its own.
void CompleteLastCharacter(std::string& s, unsigned codePage)
{
    size_t last = 0;
    for (size_t pos = 0; pos < s.size(); pos = NextCharacter(s, pos, codePage))
        last = pos;
    if (!s.empty() && last + 1 == s.size() &&
        IsLeadByte(codePage, static_cast<unsigned char>(s[last])))
        s += 'x';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The first byte picks a code page with double-byte characters or none.
    const unsigned codePage = size > 0 && (data[0] & 1) ? 932 : 1252;
    const std::string masked = MaskSecrets(text, SecretEnd::Blank, codePage);
    // Nothing to mask without an "=": the text stays as it is.
    if (text.find('=') == std::string::npos && masked != text)
        std::abort();
    // Masking what is masked changes nothing more.
    if (MaskSecrets(masked, SecretEnd::Blank, codePage) != masked)
        std::abort();
    const std::string line = LogLineText(text, codePage);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
        std::abort();

    // The input as a secret value: quoted for a command line as the setup
    // quotes every argument, nothing of it survives, and the masked text
    // splits into the same words with the value as "***".
    std::string secret;
    for (char c : text)
        if (c != '\0')
            secret += c;
    if (secret.empty())
        return 0;
    CompleteLastCharacter(secret, codePage);
    const std::string word = QuoteArgument("-Ddb.password=" + secret, codePage);
    const std::string quotedMask = word[0] == '"' ? "\"-Ddb.password=***\"" : "-Ddb.password=***";
    if (MaskSecrets("x " + word + " -Dport=80", SecretEnd::Blank, codePage) !=
        "x " + quotedMask + " -Dport=80")
        std::abort();

    // Without the bytes that end or quote it, in each form the log meets a
    // secret in.
    std::string plain;
    for (char c : secret)
        if (c != '"' && c != '\\' && c != '\r' && c != '\n')
            plain += c;
    if (plain.empty())
        return 0;
    CompleteLastCharacter(plain, codePage);
    const struct {
        std::string text, masked;
        SecretEnd end;
    } forms[] = {
        // A property on the Java command line, and a JVMOptions word.
        {"x -Ddb.password=\"" + plain + "\" -Dport=\"80\"",
         "x -Ddb.password=\"***\" -Dport=\"80\"", SecretEnd::Blank},
        {"x \"-Dproxy.password=" + plain + "\" -Dport=\"80\"",
         "x \"-Dproxy.password=***\" -Dport=\"80\"", SecretEnd::Blank},
        // Quotes inside the value, or around the name.
        {"x -Ddb.password=a\"" + plain + "\"b -Dport=80", "x -Ddb.password=*** -Dport=80",
         SecretEnd::Blank},
        {"x -D\"db.token\"=\"" + plain + "\" -Dport=80", "x -D\"db.token\"=\"***\" -Dport=80",
         SecretEnd::Blank},
        // An entry of the duplicate-entry warning.
        {"[P]\n db.password=" + plain + "\n\n[P]\n db.password=" + plain + "\n\nPress OK",
         "[P]\n db.password=***\n\n[P]\n db.password=***\n\nPress OK", SecretEnd::Line},
    };
    for (const auto& form : forms)
        if (MaskSecrets(form.text, form.end, codePage) != form.masked)
            std::abort();
    return 0;
}
