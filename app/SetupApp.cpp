/*
 * Takes a run from the command line to the Java installer. It settles the current folder, reads
 * the settings, then passes a fixed row of gates, where a side mode or a failed condition ends the
 * run early. Settings come from defaults, then the INI file, then the command line, and stay in
 * the application object, where the later stages find them. Notes go to Effects() from the first
 * step, though its log file and mode are known after the settings are read. RunSetup's bool does
 * not tell success from failure: EndRun records an outcome, and ExitInstance gets the exit code
 * from Effects().
 */
#include "app/SetupApp.h"

#include "app/Effects.h"
#include "app/RunPaths.h"
#include "config/AnsiPath.h"
#include "config/IniFile.h"
#include "config/IniSchema.h"
#include "config/Options.h"
#include "framework/DelayLoad.h"
#include "framework/SystemLibrary.h"
#include "java/JvmLocator.h"
#include "probe/Admin.h"
#include "probe/WindowsVersion.h"
#include "process/Prerequisites.h"
#include "process/Reboot.h"
#include "process/WindowWatcher.h"
#include "res/resource.h"
#include "ui/UiText.h"

#include <vector>

// Tries the ANSI call first and falls back to the wide one. An empty result means that both calls
// failed or the conversion gave nothing.
std::string GetCurrentDirectoryString()
{
    std::vector<char> buf(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0)
            break;
        // On success n leaves out the terminator, so it is smaller than the buffer; a larger n is
        // the size to retry with. The loop asks again because another thread may change the
        // directory between two calls.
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
    // The length is passed explicitly, so neither call counts or writes a terminator, and len is
    // exactly the size of the string.
    int len = WideCharToMultiByte(CP_ACP, 0, start, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string dir(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, start, static_cast<int>(n), &dir[0], len, nullptr, nullptr);
    return dir;
}

namespace {

// Logs a gate of the sequence with what it decided.
bool Gate(const char* name, bool taken)
{
    // Hands the condition back so that it can wrap the test of an if. A gate behind && is logged
    // only when it is reached, so an inner gate absent from the log means that the outer one said
    // no.
    Effects().Note({"gate ", name, taken ? ": yes" : ": no"});
    return taken;
}

}  // namespace

// A run that ends before its settings are read still follows the mode its
// command line and its INI file ask for, and writes its log. The INI file is
// read by its relative name: the folder has no full name the program can use.
void CSetupApp::BeginBeforeSettings()
{
    // Filled in a local object, so the application's own settings stay untouched.
    CSetupSettings early;
    CIniFile ini(m_strExeName + ".ini");
    ini.SetSilentDuplicates(true);
    if (ini.Read())
        ReadIniValues(ini, early);
    CCommandLine words(GetCommandLineA());
    std::vector<std::string> args;
    // The first token is the program path. The count is checked first because begin() + 1 is not
    // valid on an empty list.
    if (words.GetCount() > 1)
        args.assign(words.Tokens().begin() + 1, words.Tokens().end());
    // Applied after the INI values, so that an option overrides them; the callback drops what
    // ApplyOptions reports.
    ApplyOptions(args, early, [](const std::string&) {});
    // A dry run wins when both modes are asked for, as in RunSetup.
    Effects().Begin(early.m_strLogFile, early.m_bDryRun       ? RunMode::DryRun
                                        : early.m_bUnattended ? RunMode::Unattended
                                                              : RunMode::Normal);
}

bool CSetupApp::InitInstance()
{
    return RunSetup();
}

int CSetupApp::ExitInstance()
{
    return static_cast<int>(Effects().Finish());
}

void CSetupApp::DebugBox(const std::string& caption, const std::string& text, UINT type) const
{
    Effects().DebugBox(m_bDebug, caption, text, type);
}

bool CSetupApp::EndRun(RunOutcome outcome)
{
    Effects().SetOutcome(outcome);
    return false;
}

void CSetupApp::ChooseLanguage()
{
    m_strUserLanguage = UserInterfaceLanguage();
    bool unknown = false;
    m_strChosenLanguage = m_messages.Choose(m_strLanguage, m_strUserLanguage, &unknown);
    if (unknown)
        Effects().Note({"language ", m_strLanguage.c_str(),
                        " is neither built in nor given by the medium: chosen as for auto"});
    // Messages on the medium count as localized even when no language was chosen; the note then
    // names English.
    const bool localized = !m_strChosenLanguage.empty() || m_messages.Any();
    SetRunLanguage(m_messages, m_strChosenLanguage, localized);
    if (localized)
        Effects().Note({"language of the texts: ",
                        m_strChosenLanguage.empty() ? "English (Language not set)"
                                                    : m_strChosenLanguage.c_str(),
                        "; the user's interface language: ",
                        m_strUserLanguage.empty() ? "unknown" : m_strUserLanguage.c_str()});
}

bool CSetupApp::RunSetup()
{
    TakeWindowSnapshot();
    // Must come before the first note: the log file's name is not known until Begin below.
    Effects().Hold();
    Effects().Note({"setup " SETUP_VERSION_TEXT " started: ", GetModulePath(nullptr).c_str()});
    Effects().Note({"command line: ", GetCommandLineA()});

    if (!m_pRegistry)
        m_pRegistry = new CJvmLocator();

    // The folder is named in ASCII from here on when its name does not fit
    // the code page. Without a way to name it the run ends here.
    if (!SettleCurrentDirectory([this] { BeginBeforeSettings(); })) {
        Effects().Note({"the setup's folder has no name in the ANSI code page"});
        return EndRun(RunOutcome::FolderUnusable);
    }
    // With the current directory C:\medium and the base name setup, the three paths become
    // C:\medium\, C:\medium\setup.ini and C:\medium\setup.exe.
    m_strCurrentDir = WithTrailingBackslash(GetCurrentDirectoryString(), GetACP());
    m_strIniFile = m_strCurrentDir + m_strExeName + ".ini";
    m_strExeFile = m_strCurrentDir + m_strExeName + ".exe";
    Effects().Note({"setup folder: ", m_strCurrentDir.c_str()});

    // Defaults go in before the INI file and the command line are read; set later, they would wipe
    // out what those gave.
    SetDefaults();
    m_bRebootPending = false;
    m_bIniFileRead = false;
    g_bWinsockSuccessSeen = false;
    g_bWinsockOkSeen = false;

    if (!ParseIni(m_strIniFile))
        NoteIniBesideProgram();
    // An unusable command line does not end the run yet: Begin and ChooseLanguage come first, so
    // the help dialog follows the run's mode and language.
    const bool usable = ParseCommandLine();
    Effects().Begin(m_strLogFile, m_bDryRun      ? RunMode::DryRun
                                  : m_bUnattended ? RunMode::Unattended
                                                  : RunMode::Normal);
    ChooseLanguage();
    if (!usable) {
        ShowHelpDialog();
        return EndRun(m_bHelpRequested ? RunOutcome::Success : RunOutcome::CommandLineUnusable);
    }

    if (m_pRegistry->IsDebugKeyDown()) {
        Beep(200, 150);
        Beep(400, 150);
        Beep(600, 150);
        m_bDebug = true;
        m_bDebugLog = true;
        Effects().Note({"key chord held: debug mode"});
    }

    const bool administrator = IsUserAdministrator();
    Effects().Note({"administrator: ", administrator ? "yes" : "no"});
    // The probe stands first in the condition, so it runs even when the check is switched off.
    const bool runtimeRecentEnough = IsCRuntimeRecentEnough() || !m_bCheckMSVCRTVersion;

    m_bDirectXPresent = false;
    m_bDirectXPresent = IsDirectXPresent();

    // Unlike the side modes below, this stage lets the sequence go on.
    if (Gate("InstallMSI", m_bInstallMSI))
        InstallWindowsInstaller();

    if (Gate("-u", m_bUpdateEnvironment)) {
        BroadcastEnvironmentChange();
        return false;
    }
    if (Gate("-stopmysql", m_bStopMySQL)) {
        StopMySQL();
        return false;
    }

    // The inner gate is reached only when DirectX is wanted and missing. The stage ends the run by
    // returning false; on other Windows versions the sequence simply continues.
    if (Gate("CheckDirectX, DirectX missing", m_bCheckDirectX && !m_bDirectXPresent)) {
        int version = DetectWindowsVersion();
        if (Gate("Windows 9x", IsWin9x(version)) && !RunDirectXStage(version))
            return false;
    }
    if (Gate("CheckWinsockVersion", m_bCheckWinsockVersion)) {
        int version = DetectWindowsVersion();
        if (Gate("Windows 95", version == WV_95 || version == WV_95B) && !RunWinsockStage())
            return false;
    }
    // Restarts before the Java installer when the setting asks for it. Otherwise a pending restart
    // waits for the prompt at the end of the sequence.
    if (Gate("RebootOnWinsockInstallation, restart due",
             m_bRebootOnWinsockInstallation && m_bRebootPending)) {
        PromptRestart();
        return false;
    }

    if (Gate("-webstart", m_bWebStart)) {
        InstallWebStartComponent();
        return false;
    }
    if (Gate("-jrejws", m_bJreJws))
        return RunJreJwsMode();
    // Without administrator rights this gate says no, and the run goes on towards the Java
    // installer.
    if (Gate("-msi as administrator", m_bMsiPackage && administrator)) {
        InstallMsiPackage();
        return false;
    }

    if (!Gate("AllowedWindowsVersions", IsWindowsVersionAllowed(m_strAllowedWindowsVersions))) {
        Effects().Say({MessageId::WrongWindows, {{"product", m_strName}, {"windows", m_strOSName}}},
                      MessageId::WrongWindowsTitle, MB_OK | MB_ICONERROR);
        return EndRun(RunOutcome::WindowsNotAllowed);
    }

    DebugBox("Current Folder", m_strCurrentDir);
    DebugBox("Ini File", m_strIniFile);
    DebugBox("ClassPath", m_strClassPath);
    DebugBox("MainClass", m_strMainClass);

    // Stays 0 when there is no screen device context; the value is handed to the Java installer.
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
    if (Gate("Win32s or NT 3.51", version == WV_WIN32S || version == WV_NT35)) {
        Effects().Say({MessageId::UnsupportedWindows, {{"windows", m_strOSName}}},
                      MessageId::UnsupportedWindowsTitle, MB_OK);
        return EndRun(RunOutcome::WindowsUnsupported);
    }

    // InstallCRuntime returning true ends the run here; after false the sequence continues with
    // the old runtime.
    if (Gate("CheckMSVCRTVersion, C runtime too old, administrator",
             administrator && m_bCheckMSVCRTVersion && !runtimeRecentEnough) &&
        InstallCRuntime())
        return false;

    std::string javaExecutable;
    bool installedJvm = false;
    // Must precede FindInstaller, which works on the InstallerJar that this call has resolved.
    if (!SelectJavaVM(javaExecutable, installedJvm))
        return EndRun(RunOutcome::NoJava);
    if (!FindInstaller())
        return EndRun(RunOutcome::NoInstaller);
    StartJavaInstaller(javaExecutable, installedJvm, screenWidth, screenHeight, colorDepth);

    StopWatcherThread();
    if (Gate("restart due", m_bRebootPending))
        PromptRestart();
    // False here does not mean failure: no outcome is recorded on this path.
    return false;
}

void CSetupApp::BroadcastEnvironmentChange()
{
    Effects().Act(EffectKind::Write, {"tell all windows that the environment changed"});
    DWORD_PTR result = 0;
    // For a broadcast the limit of 5000 ms applies to each top-level window, so several slow
    // windows add up. SMTO_ABORTIFHUNG skips the wait for those that Windows considers hung.
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG, 5000, &result);
}

// System programs by full path: a "net.exe" or "msiexec.exe" in the setup's
// or the current folder must not run in their place.
void CSetupApp::StopMySQL()
{
    const std::string net = SystemProgram("net.exe");
    Effects().Act(EffectKind::Start, {"start (shell, hidden, not awaited): ", net.c_str(),
                                      " stop mysql /Y"});
    // ShellExecute reports success with a value above 32. An empty program path is given 0, so it
    // falls into the same failure branch.
    const INT_PTR started =
        net.empty() ? 0
                    : reinterpret_cast<INT_PTR>(DelayShellExecute(nullptr, nullptr, net.c_str(),
                                                                  "stop mysql /Y", nullptr, SW_HIDE));
    if (started <= 32)
        EndRun(RunOutcome::FatalError);
}

void CSetupApp::InstallMsiPackage()
{
    const std::string msiexec = SystemProgram("msiexec.exe");
    // The path is tested first, so the shell is not asked to open an empty name. Both a missing
    // msiexec.exe and a failed start end as FatalError.
    if (!msiexec.empty() &&
        ShellOpenAndWait(msiexec, MsiPackageParameters(m_strMsiPackage, GetACP())))
        Effects().UseProgramExitCode();
    else
        EndRun(RunOutcome::FatalError);
}
