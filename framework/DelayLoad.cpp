/*
 * Forwards calls to Windows functions that are looked up by name when first needed. Each wrapper
 * keeps its pointer in a function-local static, so the lookup runs once per wrapper and its
 * outcome, a failure included, holds for the rest of the run. The wrappers need no set-up call and
 * no order among themselves. With a null pointer they return a fallback value, and most also set
 * the last error, so that callers can treat it like a failed system call.
 */
#include "framework/DelayLoad.h"

#include "framework/SystemLibrary.h"

namespace {

// Null covers both a library that cannot be loaded and one without the function. Fn must match the
// export's parameters and calling convention exactly, because the casts switch off the compiler's
// check.
template <typename Fn>
Fn Lookup(const char* library, const char* function)
{
    // A module already in the process is used as it is, without adding a reference. One loaded
    // below is not released here, so the pointers the wrappers keep into it stay good.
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
    // Callers read the reason for a FALSE from GetLastError; without this they would see a stale
    // code.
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
    // ShellExecute signals failure by a value of 32 or less. SE_ERR_DLLNOTFOUND is 32, so the
    // usual "greater than 32" test catches this case too.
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
    // The result is otherwise a set of flag bits, where 0 means that no restart is needed, so a
    // missing library must not answer 0.
    return fn ? fn(nullptr, owner, scanOnly) : -1;
}

namespace {

// A function that was not found fails as one the system does not implement.
template <typename Fn>
bool Present(Fn fn)
{
    // Runs at every call, not only the first: the lookup is not repeated, and other calls may have
    // changed the last error since.
    if (!fn)
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return fn != nullptr;
}

}  // namespace

DWORD DelayGetShortPathNameW(const wchar_t* path, wchar_t* buffer, DWORD size)
{
    typedef DWORD(WINAPI * Fn)(LPCWSTR, LPWSTR, DWORD);
    static Fn fn = Lookup<Fn>("kernel32.dll", "GetShortPathNameW");
    return Present(fn) ? fn(path, buffer, size) : 0;
}

BOOL DelaySetCurrentDirectoryW(const wchar_t* path)
{
    typedef BOOL(WINAPI * Fn)(LPCWSTR);
    static Fn fn = Lookup<Fn>("kernel32.dll", "SetCurrentDirectoryW");
    return Present(fn) ? fn(path) : FALSE;
}

DWORD DelayGetEnvironmentVariableW(const wchar_t* name, wchar_t* buffer, DWORD size)
{
    typedef DWORD(WINAPI * Fn)(LPCWSTR, LPWSTR, DWORD);
    static Fn fn = Lookup<Fn>("kernel32.dll", "GetEnvironmentVariableW");
    // An unset variable gives 0 as well; only the last error tells the two apart.
    return Present(fn) ? fn(name, buffer, size) : 0;
}

LONG DelayRegQueryValueExW(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size)
{
    typedef LONG(WINAPI * Fn)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    static Fn fn = Lookup<Fn>("advapi32.dll", "RegQueryValueExW");
    // Registry functions return their error code rather than set the last error, so Present is not
    // used. The null fills the reserved parameter.
    return fn ? fn(key, name, nullptr, type, data, size) : ERROR_CALL_NOT_IMPLEMENTED;
}

int DelayMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    typedef int(WINAPI * Fn)(HWND, LPCWSTR, LPCWSTR, UINT);
    static Fn fn = Lookup<Fn>("user32.dll", "MessageBoxW");
    return Present(fn) ? fn(owner, text, caption, type) : 0;
}

BOOL DelayAppendMenuW(HMENU menu, UINT flags, UINT_PTR item, const wchar_t* text)
{
    typedef BOOL(WINAPI * Fn)(HMENU, UINT, UINT_PTR, LPCWSTR);
    static Fn fn = Lookup<Fn>("user32.dll", "AppendMenuW");
    return Present(fn) ? fn(menu, flags, item, text) : FALSE;
}

LRESULT DelayDefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    typedef LRESULT(WINAPI * Fn)(HWND, UINT, WPARAM, LPARAM);
    static Fn fn = Lookup<Fn>("user32.dll", "DefWindowProcW");
    return Present(fn) ? fn(window, message, wParam, lParam) : 0;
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
    // On success the buffer pointer leads into the block itself, so it is good only as long as the
    // caller keeps the block.
    return fn(block, subBlock, buffer, length);
}
