// Path resolution of arbitrary base and path texts (split at the first zero
// byte), in a single-byte code page and in each double-byte one (the first
// byte chooses).
#include "config/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    static const unsigned kCodePages[] = {1252, 932, 936, 949, 950};
    const unsigned codePage = size ? kCodePages[data[0] % 5] : 1252;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string::size_type cut = input.find('\0');
    std::string base = cut == std::string::npos ? input : input.substr(0, cut);
    std::string path = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    (void)ResolvePath(base, path, codePage);
    (void)ResolvePath(path, base, codePage);
    return 0;
}
