#include "framework/SystemLibrary.h"

#include "config/AnsiText.h"

#include <vector>

std::string SystemDirectory()
{
    std::vector<char> buf(MAX_PATH + 1);
    UINT n;
    while ((n = GetSystemDirectoryA(buf.data(), static_cast<UINT>(buf.size()))) >= buf.size())
        buf.resize(n + 1);
    if (n == 0)
        return std::string();
    std::string dir(buf.data(), n);
    if (!EndsWithCharacter(dir, '\\', GetACP()))
        dir += '\\';
    return dir;
}

HMODULE LoadSystemLibrary(const std::string& name)
{
    const std::string dir = SystemDirectory();
    return dir.empty() ? nullptr : LoadLibraryA((dir + name).c_str());
}

std::string SystemProgram(const std::string& name)
{
    const std::string dir = SystemDirectory();
    return dir.empty() ? dir : dir + name;
}
