#include "framework/DelayLoad.h"

#include <string>
#include <vector>

namespace {

HMODULE LoadSystemLibrary(const char* name)
{
    std::vector<char> dir(MAX_PATH + 1);
    UINT n;
    while ((n = GetSystemDirectoryA(dir.data(), static_cast<UINT>(dir.size()))) >= dir.size())
        dir.resize(n + 1);
    if (n == 0)
        return nullptr;
    std::string path(dir.data(), n);
    if (path.back() != '\\')
        path += '\\';
    return LoadLibraryA((path + name).c_str());
}

template <typename Fn>
Fn Lookup(const char* library, const char* function)
{
    HMODULE module = GetModuleHandleA(library);
    if (!module)
        module = LoadSystemLibrary(library);
    if (!module)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, function)));
}

}  // namespace

BOOL DelayShellExecuteEx(SHELLEXECUTEINFOA* info)
{
    typedef BOOL(WINAPI * Fn)(SHELLEXECUTEINFOA*);
    static Fn fn = Lookup<Fn>("shell32.dll", "ShellExecuteExA");
    if (!fn) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return fn(info);
}

HINSTANCE DelayShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* directory, int show)
{
    typedef HINSTANCE(WINAPI * Fn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static Fn fn = Lookup<Fn>("shell32.dll", "ShellExecuteA");
    if (!fn)
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    return fn(owner, verb, file, parameters, directory, show);
}

BOOL DelayTrackMouseEvent(TRACKMOUSEEVENT* track)
{
    typedef BOOL(WINAPI * Fn)(TRACKMOUSEEVENT*);
    static Fn fn = Lookup<Fn>("comctl32.dll", "_TrackMouseEvent");
    return fn ? fn(track) : FALSE;
}
