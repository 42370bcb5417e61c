// Calls the setup's StartCommand once, as the setup would on the Windows
// version that Wine reports for this program, and writes the result to
// "result.txt". Usage: probe COMMAND PARAMETERS FLAGS
// FLAGS: any of w (wait), s (prefer the shell), h (hidden), d (debug).
#include "app/SetupApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 4)
        return 2;
    CSetupApp app;
    app.SetDefaults();
    app.m_strCurrentDir = GetCurrentDirectoryString() + "\\";
    const char* flags = __argv[3];
    app.m_bDebug = std::strchr(flags, 'd') != nullptr;
    const DWORD start = GetTickCount();
    bool started = app.StartCommand(__argv[1], __argv[2], std::strchr(flags, 'w') != nullptr,
                                    std::strchr(flags, 's') != nullptr,
                                    std::strchr(flags, 'h') != nullptr);
    FILE* f = std::fopen("result.txt", "w");
    if (f) {
        std::fprintf(f, "%d %lu", started ? 1 : 0, GetTickCount() - start);
        std::fclose(f);
    }
    return 0;
}
