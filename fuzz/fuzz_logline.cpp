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
    return 0;
}
