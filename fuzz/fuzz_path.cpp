// Path resolution of arbitrary base and path texts (split at the first zero byte).
#include "config/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string::size_type cut = input.find('\0');
    std::string base = cut == std::string::npos ? input : input.substr(0, cut);
    std::string path = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    (void)ResolvePath(base, path);
    (void)ResolvePath(path, base);
    return 0;
}
