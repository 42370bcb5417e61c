/*
 * Checks for the components the setup depends on and runs their installers: Windows Installer,
 * DirectX, Winsock 2, the Web Start component and the C runtime. The DirectX and Winsock stages
 * start an installer without waiting for its process, then poll for its window by title and
 * operate it with messages until a time limit passes. The other installers are simply waited for.
 * Two global flags carry what the child-window callback saw back to the Winsock loop. A stage that
 * returns true lets the setup go on; refusals and failed starts that end the run go through
 * EndRun.
 */
#include "app/SetupApp.h"

#include "app/Effects.h"

#include "config/UserHives.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"
#include "java/JvmLocator.h"
#include "probe/Admin.h"
#include "probe/FileVersionInfo.h"
#include "probe/WindowsVersion.h"
#include "process/PrerequisiteRules.h"
#include "process/Prerequisites.h"
#include "process/StartRules.h"
#include "ui/WinsockDlg.h"

#include <vector>

// Survives from one poll to the next, so the success text may show up before the OK button does. A
// text beginning with "." takes it back.
bool g_bWinsockSuccessSeen = false;
bool g_bWinsockOkSeen = false;

namespace {

// The top-level window with this title once it has been placed on the screen
// (an installer's window sits at 0,0 until it is positioned).
HWND FindPlacedWindow(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    if (!window)
        return nullptr;
    RECT rect = {};
    GetWindowRect(window, &rect);
    // One zero coordinate is enough to reject the window, so one flush with the left or top edge
    // of the screen is passed over too. If GetWindowRect fails, the rectangle stays zero and the
    // answer is null as well.
    return rect.left == 0 || rect.top == 0 ? nullptr : window;
}

// A plain SendMessage to an installer that hangs would block the polling loop for good. Here each
// message costs at most about five seconds, and its result is ignored.
void SendBounded(HWND window, UINT message, WPARAM wParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

}  // namespace

// Success of WSAStartup is not enough: it may settle on a lower version than the one asked for and
// still return 0. The version it reports is therefore compared again.
bool HasWinsockVersion(int major, int minor)
{
    CModule library(LoadSystemLibrary("ws2_32.dll"));
    if (!library.IsValid())
        return false;
    // WSADATA is not needed beyond its first field; the buffer is larger
    // than the structure on every platform.
    typedef int(WINAPI * StartupFn)(WORD, void*);
    typedef int(WINAPI * CleanupFn)();
    StartupFn startup = reinterpret_cast<StartupFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(library.Get(), "WSAStartup")));
    CleanupFn cleanup = reinterpret_cast<CleanupFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(library.Get(), "WSACleanup")));
    if (!startup || !cleanup)
        return false;
    std::vector<unsigned char> data(1024);
    if (startup(MAKEWORD(major, minor), data.data()) != 0)
        return false;
    // The low byte is the major version, the high byte the minor one. Bytes 2 and 0 give 0x0002,
    // that is 2.0, which satisfies a request for 2.0; bytes 1 and 1 give 1.1, which does not.
    const WORD used = static_cast<WORD>(data[0] | (data[1] << 8));  // wVersion
    const int usedMajor = LOBYTE(used);
    const int usedMinor = HIBYTE(used);
    const bool enough = usedMajor > major || (usedMajor == major && usedMinor >= minor);
    // Balances the successful WSAStartup, and has to run while library still holds the DLL that
    // contains it. The early return above needs no cleanup, because a failed startup leaves
    // nothing to undo.
    cleanup();
    return enough;
}

BOOL CALLBACK WinsockChildProc(HWND child, LPARAM /*unused*/)
{
    const int id = GetDlgCtrlID(child);
    if (id <= 0)
        Effects().Box("Child ID: " + NumberText(id), "Child ID", MB_OK);
    char text[260] = "";
    // A text beyond 259 characters is cut. That changes no verdict, for the signs need either
    // exactly "OK" or at most the first 20 characters.
    GetWindowTextA(child, text, sizeof text);
    const WinsockChildSigns signs = JudgeWinsockChildText(text);
    if (signs.ok && IsWindowVisible(child))
        g_bWinsockOkSeen = true;
    if (signs.success)
        g_bWinsockSuccessSeen = true;
    if (signs.clear)
        g_bWinsockSuccessSeen = false;
    return TRUE;
}

bool CSetupApp::IsCRuntimeRecentEnough()
{
    CFileVersionInfo info;
    info.SetModule("msvcrt");
    CVersionStrings strings;
    // Without version strings the runtime counts as too old, so a failed query has the same result
    // as an outdated file.
    if (!info.GetVersionStrings(strings))
        return false;
    const std::string& version = strings.m_str[CVersionStrings::FileVersion];
    DebugBox("MSCVRT-Version:", version);
    return IsCRuntimeVersionRecent(version);
}

bool CSetupApp::IsDirectXPresent()
{
    const std::string version =
        CJvmLocator::ReadRegistryString("Software\\Microsoft\\DirectX", "Version");
    DebugBox("dxver", DirectXVersionPrefix(version));
    return IsDirectXVersionPresent(version);
}

void CSetupApp::InstallWindowsInstaller()
{
    const int version = DetectWindowsVersion();
    const std::string path = m_strCurrentDir + WindowsInstallerRedistributable(version);
    // Administrators on these two systems get a process created directly, since preferShell is
    // false; everybody else goes through the shell. Both ways wait for the installer, and neither
    // result is passed on.
    if ((version == WV_NT40 || version == WV_2000) && IsUserAdministrator())
        StartCommand(path, " /Q", true, false);
    else
        ShellOpenAndWait(path, " /Q");
}

bool CSetupApp::RunDirectXStage(int windowsVersion)
{
    return RunDirectXStage(windowsVersion, kDirectXWaitLimitMs);
}

// An installer that is not there skips the stage with true. Once the installer runs, clicking its
// button does not end the loop; only the time limit does, and a restart of Windows follows.
bool CSetupApp::RunDirectXStage(int /*windowsVersion*/, DWORD limitMs)
{
    const std::string installer = GetShortPath(m_strCurrentDir + kDirectXInstaller);
    if (!FileExists(installer))
        return true;
    if (Effects().Say({MessageId::DirectXQuestion, {{"product", m_strName}, {"windows", m_strOSName}}},
                      MessageId::DirectXTitle, MB_OKCANCEL) !=
        IDOK)
        return EndRun(RunOutcome::Cancelled);
    // Done before the installer starts, so that the entry is already in place if Windows goes down
    // while the loop is still running.
    RegisterRestart();
    if (!StartCommand(installer, " /q", false, false))
        return EndRun(RunOutcome::FatalError);
    for (DWORD waited = 0;;) {
        Sleep(25);
        // Counts only the sleeping time, so messages that wait for an answer stretch the real
        // limit. With a limit of 100 the loop leaves at 125, after five rounds, because the
        // comparison is strict.
        waited += 25;
        if (HWND window = FindPlacedWindow("DirectX Setup")) {
            if (HWND button = GetNextDlgGroupItem(window, window, FALSE)) {
                DebugBox("Searching dx Window", "YESSSS :-)");
                SendBounded(button, BM_CLICK, 0);
                SendBounded(button, BM_CLICK, 0);
            }
        }
        if (waited > limitMs)
            break;
    }
    DebugBox("Timeout", ":-[");
    RestartWindows(EWX_REBOOT, true);
    return false;
}

bool CSetupApp::RunWinsockStage()
{
    return RunWinsockStage(kWinsockWaitLimitMs);
}

// Goes on with true when Winsock is new enough, when the installer's window was told to close, and
// also when time runs out. Only a cancelled dialog, shown when the installer is not found, ends
// the run.
bool CSetupApp::RunWinsockStage(DWORD limitMs)
{
    const bool present = HasWinsockVersion(2, 0);
    DebugBox("Was Winsock 2.0 or higher found ???", present ? "1" : "0");
    if (present)
        return true;
    const std::string installer = m_strCurrentDir + kWinsockInstaller;
    if (!FileFound(installer)) {
        CWinsockDlg dialog;
        if (Effects().Modal(dialog, "Warning: Winsock2 required", IDCANCEL) != IDCANCEL)
            return true;
        return EndRun(RunOutcome::WinsockMissing);
    }
    StartCommand(installer, " /Q", false, false);
    if (m_bDebug)
        Sleep(6666);
    for (DWORD waited = 0;;) {
        Sleep(50);
        waited += 50;
        if (HWND window = FindPlacedWindow("Winsock2 Setup")) {
            // Cleared for each pass, so the OK button must be visible now and not merely in an
            // earlier one. EnumChildWindows returns after the last child, so both flags are up to
            // date in the test that follows.
            g_bWinsockOkSeen = false;
            EnumChildWindows(window, WinsockChildProc, 0);
            if (g_bWinsockSuccessSeen && g_bWinsockOkSeen && IsWindowVisible(window)) {
                DebugBox("SearchingWindow", "YESSSS :-)");
                SendBounded(window, WM_SYSCOMMAND, SC_CLOSE);
                SendBounded(window, WM_SYSCOMMAND, SC_CLOSE);
                // The restart is only noted here, and the stage lets the setup continue.
                m_bRebootPending = true;
                return true;
            }
        }
        if (waited > limitMs) {
            DebugBox("Timeout", ":-[");
            return true;
        }
    }
}

void CSetupApp::InstallWebStartComponent()
{
    std::string name = kWebStartInstaller;
    const int version = DetectWindowsVersion();
    const bool nt = IsNtFamily(version);
    // Outside the NT family no rights are checked and the standard installer is kept. Within it,
    // the wininet test applies only to an interactive administrator on NT 4.0, and only when
    // m_bCheckWININET_DLL is set.
    if (nt) {
        if (!IsInteractiveUserAdmin()) {
            name = kWebStartInstallerNoAdmin;
        } else if (m_bCheckWININET_DLL && version == WV_NT40) {
            // Only whether the component carries version information counts.
            CFileVersionInfo info;
            info.SetModule("wininet");
            CVersionStrings strings;
            if (!info.GetVersionStrings(strings)) {
                Effects().Say({MessageId::IeRequired,
                               {{"product", m_strName}, {"windows", m_strOSName}}},
                              MessageId::IeRequiredTitle, MB_OK);
                EndRun(RunOutcome::InternetExplorerMissing);
                return;
            }
        }
    }
    // StartCommand needs the leading blank to separate program and parameters on one command line.
    // The shell receives the two apart, so there the blank is trimmed.
    const std::string parameters = WebStartParameters(m_bQuiet);
    const bool started = nt ? StartCommand(m_strCurrentDir + name, parameters, true, false)
                            : ShellOpenAndWait(kWebStartInstaller, TrimLeadingWhitespace(parameters));
    // Both ways wait, so the installer has ended by now if a process handle was available.
    if (started)
        Effects().UseProgramExitCode();
    else
        EndRun(RunOutcome::FatalError);
}

bool CSetupApp::InstallCRuntime()
{
    return InstallCRuntime(GetSystemDefaultLangID());
}

bool CSetupApp::InstallCRuntime(unsigned languageId)
{
    std::string installer = GetShortPath(m_strCurrentDir + kCRuntimeInstallerPrefix + CRuntimeSuffix(languageId));
    // For 0x0407 the first choice is "vcredist_deu.exe"; if it cannot be opened, the English one
    // takes its place. The fallback is not tested itself: if it is absent too, StartCommand fails
    // and the method returns false.
    if (!FileExists(installer))
        installer = GetShortPath(m_strCurrentDir + kCRuntimeInstallerFallback);
    // Waiting here keeps the restart question from appearing while the installer is still at work.
    if (!StartCommand(installer, " /q /r:n", true, false)) {
        DebugBox("StartCommand returned false", "StartCommand returned false");
        return false;
    }
    if (Effects().Say({MessageId::CRuntimeQuestion, {{"product", m_strName}}},
                      MessageId::CRuntimeTitle,
                      MB_OKCANCEL) == IDOK) {
        Sleep(6600);
        RestartWindows(EWX_REBOOT, true);
    } else {
        // Declining the restart does not undo the installation: the need for one is recorded and
        // the method still returns true.
        Effects().SetRestart(RestartState::Required);
    }
    return true;
}
