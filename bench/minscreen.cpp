// The least a program can do to start the launcher with the screen facts
// the Java installer is given: width, height and colour depth, read through
// the window manager and the display, as any such starter must. Under Wine
// this starts the display driver, which the bare starter never does.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HDC dc = GetDC(nullptr);
    const int bpp = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    char line[200];
    std::snprintf(line, sizeof line, "jre\\bin\\javaw.exe -Dx=%d -Dy=%d -Dbpp=%d -jar setup.jar",
                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), bpp);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
