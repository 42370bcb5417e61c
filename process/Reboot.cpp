#include "process/Reboot.h"

#include "app/SetupApp.h"
#include "app/Effects.h"
#include "config/RegistryKey.h"
#include "framework/DelayLoad.h"
#include "framework/Handles.h"
#include "java/JvmLocator.h"
#include "process/StartRules.h"

#include <windows.h>

void PromptRestart()
{
    if (!Effects().Act(EffectKind::Restart, {"ask the user to restart Windows"}))
        return;
    const INT result = DelaySetupPromptReboot(nullptr, FALSE);
    Effects().SetRestart(RestartAfterPrompt(result));
}

void WriteRegistryString(const std::string& keyPath, const std::string& valueName,
                         const std::string& value)
{
    // Before the root is chosen: choosing it can create the key.
    Effects().Act(EffectKind::Write, {"write registry value ", keyPath.c_str(), " ",
                                      valueName.c_str(), ": ", value.c_str()});
    HKEY root = nullptr;
    for (HKEY candidate : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        CRegistryKey probe;
        if (probe.Open(candidate, keyPath, KEY_ALL_ACCESS) == ERROR_SUCCESS ||
            probe.Create(candidate, keyPath) == ERROR_SUCCESS) {
            root = candidate;
            break;
        }
    }
    if (!root)
        return;
    CRegistryKey key;
    if (key.Create(root, keyPath) == ERROR_SUCCESS)
        key.SetValue(value, valueName.c_str());
}

void CSetupApp::RegisterRestart()
{
    // A program this one cannot name is not registered: it could not start.
    std::string command;
    CJvmLocator::ReadRegistryPath("Software\\Orbelta\\Installer", "LastRun", command);
    std::string unquoted;
    for (char c : command)
        if (c != '"')
            unquoted += c;
    // The short form keeps a path with blanks one word on the RunOnce line;
    // where the volume has no short names, quotes do.
    const std::string shortPath = GetShortPath(unquoted);
    if (FileExists(shortPath))
        WriteRegistryString("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                            "RestartAfterReboot", RunEntryCommand(shortPath));
}

void CSetupApp::RestartWindows(UINT flags, bool registerRestart)
{
    if (registerRestart)
        RegisterRestart();
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version) && version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) {
        HANDLE rawToken = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) {
            CHandle token(rawToken);
            TOKEN_PRIVILEGES privileges = {};
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
                AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
        }
    }
    if (!Effects().Act(EffectKind::Restart, {"restart Windows"}))
        return;
    if (ExitWindowsEx(flags, 0)) {
        Effects().SetRestart(RestartState::Started);
        return;
    }
    const DWORD error = GetLastError();
    Effects().SetRestart(RestartState::Required);
    // The system's own text, in its own language; the caption is ours.
    Effects().Say(SystemErrorText(error), MessageId::ErrorTitle, MB_OK | MB_ICONINFORMATION);
}
