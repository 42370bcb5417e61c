// Shell, common-control, setup-library and version-library calls whose
// libraries are loaded on first use.
//
// The executable imports only libraries that Windows always takes from its
// own directory; any other import would be looked for beside setup.exe
// first, so a file of that name in a download folder would run before our
// first line. Besides, under Wine importing shell32 and comctl32 adds about
// 80 ms each to every start, and setupapi brings the RPC runtime along (and
// is missing from the first Windows 95 release); most runs never call them.
// They are loaded from the system directory by full path and stay loaded
// until the program ends: the shell may leave threads of its own running
// after a call returns.
#pragma once

#include <windows.h>
#include <shellapi.h>

BOOL DelayShellExecuteEx(SHELLEXECUTEINFOA* info);
HINSTANCE DelayShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* directory, int show);

// The mouse-leave tracking of the common controls (_TrackMouseEvent).
BOOL DelayTrackMouseEvent(TRACKMOUSEEVENT* track);

// The system's restart prompt (SetupPromptReboot without a file queue);
// -1 when the setup library cannot be loaded.
INT DelaySetupPromptReboot(HWND owner, BOOL scanOnly);

// Wide forms read on the NT family only (config/AnsiPath.h). Windows 95
// lacks some of them, so all are looked up at run time; without one the call
// fails with ERROR_CALL_NOT_IMPLEMENTED.
DWORD DelayGetShortPathNameW(const wchar_t* path, wchar_t* buffer, DWORD size);
BOOL DelaySetCurrentDirectoryW(const wchar_t* path);
DWORD DelayGetEnvironmentVariableW(const wchar_t* name, wchar_t* buffer, DWORD size);
LONG DelayRegQueryValueExW(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);
int DelayMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
BOOL DelayAppendMenuW(HMENU menu, UINT flags, UINT_PTR item, const wchar_t* text);
LRESULT DelayDefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The version library; 0 or FALSE, with ERROR_PROC_NOT_FOUND, when it cannot
// be loaded.
DWORD DelayGetFileVersionInfoSize(const char* file, DWORD* handle);
BOOL DelayGetFileVersionInfo(const char* file, DWORD handle, DWORD size, void* data);
BOOL DelayVerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* length);
