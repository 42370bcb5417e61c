#include "framework/SystemLibrary.h"

#include "config/AnsiText.h"

#include <cstring>
#include <vector>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

void LockDllSearchOrder()
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel)
        return;
    // Windows 8 on, and 7 / Vista with the loader update: only the system
    // directory (and full paths) by default.
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // XP SP1 on: an empty DLL directory drops the current folder; libraries
    // loaded by full path then look beside themselves first (below).
    typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDirectory)
        setDirectory("");
    // That still searches the program's folder first: what a system library
    // loads by name later would come from the download folder.
    LoadSystemLibrariesAhead();
}

// One text, the names apart by their terminating zeros: no table of
// pointers (each would need a relocation entry in the image).
const char kLoadedByName[] =
    // The first window or box: themes and the desktop composition.
    "uxtheme.dll\0dwmapi.dll\0"
    // advapi32's random numbers (Windows 7), file security (ntmarta), the
    // user's profile and logon facts.
    "cryptbase.dll\0ntmarta.dll\0profapi.dll\0userenv.dll\0sspicli.dll\0"
    // A shell start: the compatibility layer and the property system.
    "apphelp.dll\0propsys.dll\0version.dll\0";

void LoadSystemLibrariesAhead()
{
    // Once loaded by full path, a later load by name finds the module that
    // is there already; a library the system lacks is simply not loaded.
    for (const char* name = kLoadedByName; *name; name += std::strlen(name) + 1)
        LoadSystemLibrary(name);
}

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
    // The altered search path resolves the library's own imports from its
    // folder first, not from the program's.
    return dir.empty() ? nullptr
                       : LoadLibraryExA((dir + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::string SystemProgram(const std::string& name)
{
    const std::string dir = SystemDirectory();
    return dir.empty() ? dir : dir + name;
}
