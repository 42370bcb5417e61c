// Runs one prerequisite operation of the setup in a process of its own, on
// the Windows version that Wine reports for this program, and writes what
// came of it to "result.txt". Usage: probe OPERATION [ARGUMENT] [d]
//   crt [LANGID]        the C runtime installation (for that system language,
//                       hexadecimal): "end" or "go on"
//   directx LIMIT_MS    the DirectX installation with a short watch limit
//   winsock LIMIT_MS    the Winsock 2 stage with a short watch limit:
//                       "go on" or "end", then " pending" when a restart is
//   register            RegisterRestart
//   restart REGISTER    RestartWindows(EWX_REBOOT, REGISTER != 0)
// A last argument "d" switches debug mode on; "u" runs the operation in
// unattended mode with the log "probe.log". The exit code is the one the
// setup would end with after the operation.
#include "app/Effects.h"
#include "app/SetupApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 2)
        return 2;
    CSetupApp app;
    app.SetDefaults();
    app.m_strName = "Probe";
    app.m_strCurrentDir = GetCurrentDirectoryString() + "\\";
    app.m_bDebug = std::strcmp(__argv[__argc - 1], "d") == 0;
    if (std::strcmp(__argv[__argc - 1], "u") == 0)
        Effects().Begin("probe.log", RunMode::Unattended);
    const std::string operation = __argv[1];
    const DWORD argument = __argc > 2 ? static_cast<DWORD>(std::atoi(__argv[2])) : 0;
    std::string result;
    if (operation == "crt") {
        const bool end = __argc > 2 && std::strcmp(__argv[2], "d") != 0 &&
                                 std::strcmp(__argv[2], "u") != 0
                             ? app.InstallCRuntime(std::strtoul(__argv[2], nullptr, 16))
                             : app.InstallCRuntime();
        result = end ? "end" : "go on";
    } else if (operation == "directx") {
        result = app.RunDirectXStage(app.DetectWindowsVersion(), argument) ? "go on" : "end";
    } else if (operation == "winsock") {
        result = app.RunWinsockStage(argument) ? "go on" : "end";
        if (app.m_bRebootPending)
            result += " pending";
    } else if (operation == "register") {
        app.RegisterRestart();
        result = "done";
    } else if (operation == "restart") {
        app.RestartWindows(EWX_REBOOT, argument != 0);
        result = "done";
    } else {
        return 2;
    }
    if (FILE* f = std::fopen("result.txt", "w")) {
        std::fputs(result.c_str(), f);
        std::fclose(f);
    }
    return static_cast<int>(Effects().Finish());
}
