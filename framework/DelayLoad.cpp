#include "framework/DelayLoad.h"

#include "framework/SystemLibrary.h"

namespace {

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

INT DelaySetupPromptReboot(HWND owner, BOOL scanOnly)
{
    typedef INT(WINAPI * Fn)(void*, HWND, BOOL);
    static Fn fn = Lookup<Fn>("setupapi.dll", "SetupPromptReboot");
    return fn ? fn(nullptr, owner, scanOnly) : -1;
}

DWORD DelayGetFileVersionInfoSize(const char* file, DWORD* handle)
{
    typedef DWORD(WINAPI * Fn)(LPCSTR, LPDWORD);
    static Fn fn = Lookup<Fn>("version.dll", "GetFileVersionInfoSizeA");
    if (!fn) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return 0;
    }
    return fn(file, handle);
}

BOOL DelayGetFileVersionInfo(const char* file, DWORD handle, DWORD size, void* data)
{
    typedef BOOL(WINAPI * Fn)(LPCSTR, DWORD, DWORD, LPVOID);
    static Fn fn = Lookup<Fn>("version.dll", "GetFileVersionInfoA");
    if (!fn) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return fn(file, handle, size, data);
}

BOOL DelayVerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* length)
{
    typedef BOOL(WINAPI * Fn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    static Fn fn = Lookup<Fn>("version.dll", "VerQueryValueA");
    if (!fn) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return fn(block, subBlock, buffer, length);
}
