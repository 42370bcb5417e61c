#include "app/SetupApp.h"

#include "app/RunPaths.h"
#include "config/AnsiPath.h"
#include "framework/DelayLoad.h"
#include "framework/SystemLibrary.h"
#include "java/JvmLocator.h"
#include "probe/Admin.h"
#include "probe/WindowsVersion.h"
#include "process/Prerequisites.h"
#include "process/Reboot.h"
#include "process/WindowWatcher.h"

#include <vector>

std::string GetCurrentDirectoryString()
{
    std::vector<char> buf(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0)
            break;
        if (n < buf.size())
            return std::string(buf.data(), n);
        buf.resize(n + 1); // n is the size needed, terminator included
    }
    // The ANSI form can refuse a directory beyond MAX_PATH that the wide form
    // reports (a long-path aware parent can hand one down): convert it.
    std::vector<wchar_t> wide(MAX_PATH + 1);
    DWORD n;
    while ((n = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), wide.data())) >= wide.size())
        wide.resize(n + 1);
    if (n == 0)
        return std::string();
    const wchar_t* start = wide.data();
    if (n > 4 && wcsncmp(start, L"\\\\?\\", 4) == 0 && start[5] == L':') {
        start += 4;
        n -= 4;
    }
    int len = WideCharToMultiByte(CP_ACP, 0, start, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string dir(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, start, static_cast<int>(n), &dir[0], len, nullptr, nullptr);
    return dir;
}

bool CSetupApp::InitInstance()
{
    return RunSetup();
}

void CSetupApp::DebugBox(const std::string& caption, const std::string& text) const
{
    if (m_bDebug)
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

bool CSetupApp::RunSetup()
{
    TakeWindowSnapshot();

    if (!m_pRegistry)
        m_pRegistry = new CJvmLocator();

    // The folder is named in ASCII from here on when its name does not fit
    // the code page. Without a way to name it the run ends here, with
    // kExitCannotRunFromFolder once runs end with codes of their own.
    if (!SettleCurrentDirectory())
        return false;
    m_strCurrentDir = WithTrailingBackslash(GetCurrentDirectoryString(), GetACP());
    m_strIniFile = m_strCurrentDir + m_strExeName + ".ini";
    m_strExeFile = m_strCurrentDir + m_strExeName + ".exe";

    SetDefaults();
    m_bRebootPending = false;
    g_bWinsockSuccessSeen = false;
    g_bWinsockOkSeen = false;

    ParseIni(m_strIniFile);
    if (!ParseCommandLine()) {
        ShowHelpDialog();
        return false;
    }

    if (m_pRegistry->IsDebugKeyDown()) {
        Beep(200, 150);
        Beep(400, 150);
        Beep(600, 150);
        m_bDebug = true;
        m_bDebugLog = true;
    }

    const bool administrator = IsUserAdministrator();
    const bool runtimeRecentEnough = IsCRuntimeRecentEnough() || !m_bCheckMSVCRTVersion;

    m_bDirectXPresent = false;
    m_bDirectXPresent = IsDirectXPresent();

    if (m_bInstallMSI)
        InstallWindowsInstaller();

    if (m_bUpdateEnvironment) {
        BroadcastEnvironmentChange();
        return false;
    }
    if (m_bStopMySQL) {
        StopMySQL();
        return false;
    }

    if (m_bCheckDirectX && !m_bDirectXPresent) {
        int version = DetectWindowsVersion();
        if (IsWin9x(version) && !RunDirectXStage(version))
            return false;
    }
    if (m_bCheckWinsockVersion) {
        int version = DetectWindowsVersion();
        if ((version == WV_95 || version == WV_95B) && !RunWinsockStage())
            return false;
    }
    if (m_bRebootOnWinsockInstallation && m_bRebootPending) {
        PromptRestart();
        return false;
    }

    if (m_bWebStart) {
        InstallWebStartComponent();
        return false;
    }
    if (m_bJreJws)
        return RunJreJwsMode();
    if (m_bMsiPackage && administrator) {
        InstallMsiPackage();
        return false;
    }

    if (!IsWindowsVersionAllowed(m_strAllowedWindowsVersions)) {
        MessageBoxA(nullptr, WrongWindowsVersionMessage(m_strName, m_strOSName).c_str(),
                    "Wrong Windows Version", MB_OK | MB_ICONERROR);
        return false;
    }

    DebugBox("Current Folder", m_strCurrentDir);
    DebugBox("Ini File", m_strIniFile);
    DebugBox("ClassPath", m_strClassPath);
    DebugBox("MainClass", m_strMainClass);

    int colorDepth = 0;
    if (HDC screen = GetDC(nullptr)) {
        colorDepth = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    if (m_bUseInstalledJVM)
        SetPreferredJVM();

    const int version = DetectWindowsVersion();
    DebugBox("Windows Version", m_strOSName);
    if (version == WV_WIN32S || version == WV_NT35) {
        MessageBoxA(nullptr, UnsupportedSystemMessage(m_strOSName).c_str(),
                    "Unsupported Operating System", MB_OK);
        return false;
    }

    if (administrator && m_bCheckMSVCRTVersion && !runtimeRecentEnough && InstallCRuntime())
        return false;

    std::string javaExecutable;
    bool installedJvm = false;
    if (!SelectJavaVM(javaExecutable, installedJvm))
        return false;
    StartJavaInstaller(javaExecutable, installedJvm, screenWidth, screenHeight, colorDepth);

    StopWatcherThread();
    if (m_bRebootPending)
        PromptRestart();
    return false;
}

void CSetupApp::BroadcastEnvironmentChange()
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG, 5000, &result);
}

// System programs by full path: a "net.exe" or "msiexec.exe" in the setup's
// or the current folder must not run in their place.
void CSetupApp::StopMySQL()
{
    const std::string net = SystemProgram("net.exe");
    if (!net.empty())
        DelayShellExecute(nullptr, nullptr, net.c_str(), "stop mysql /Y", nullptr, SW_HIDE);
}

void CSetupApp::InstallMsiPackage()
{
    const std::string msiexec = SystemProgram("msiexec.exe");
    if (!msiexec.empty())
        ShellOpenAndWait(msiexec, MsiPackageParameters(m_strMsiPackage, GetACP()));
}
