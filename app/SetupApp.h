// The application object and the setup sequence.
#pragma once

#include "app/ExitCodes.h"
#include "app/RunPaths.h"
#include "config/Messages.h"
#include "config/Settings.h"
#include "framework/WinApp.h"
#include "probe/ProcessorInfo.h"

#include <string>

class CJvmLocator;
class CSystemInfo;

class CSetupApp : public CWinApp, public CSetupSettings {
public:
    CSetupApp() = default;
    ~CSetupApp() override = default;

    bool InitInstance() override;
    // The exit code of the run (app/ExitCodes.h).
    int ExitInstance() override;
    bool RunSetup();

    // Run values
    std::string m_strCurrentDir;
    std::string m_strIniFile;
    std::string m_strExeFile;
    std::string m_strOSName;
    // With IdentifyNewerWindows: the real version ("10.0.19045"), the product
    // type and the native architecture, as the last detection found them.
    std::string m_strOSVersion;
    std::string m_strOSProductType;
    std::string m_strOSArchitecture;
    bool m_bDirectXPresent = false;
    bool m_bRebootPending = false;
    // An INI file was read (its own or one named by -ini).
    bool m_bIniFileRead = false;
    // The texts of the INI file read last ([Messages], [Messages.TAG]), in
    // UTF-8, and the languages chosen for the run: "" when Language is not
    // set (the setup speaks as it always did).
    CMediumMessages m_messages;
    std::string m_strChosenLanguage;
    std::string m_strUserLanguage;
    // Gathered when the application object is built, before the sequence runs.
    CProcessorInfo m_processorInfo;
    // Created at the first step of a run, kept until the program ends.
    CJvmLocator* m_pRegistry = nullptr;

    // A debug box: shown only in debug mode, plain OK box without owner.
    // The log carries it in every mode.
    void DebugBox(const std::string& caption, const std::string& text, UINT type = MB_OK) const;
    // Records how the run ends; false, for `return EndRun(...)` in a stage.
    bool EndRun(RunOutcome outcome);

    // Starts an external program: by process creation or through the shell,
    // as the Windows version and preferShell decide. Parameters begin with a
    // blank. True when the program was started. With watch, the window
    // watcher starts once the start is announced (so never in a dry run),
    // right before the program.
    bool StartCommand(const std::string& command, const std::string& parameters, bool wait,
                      bool preferShell, bool hidden = false, bool watch = false);
    // The short (8.3) form of a path; the path itself when there is none.
    std::string GetShortPath(const std::string& path);
    // The file can be opened for reading (a folder cannot).
    bool FileExists(const std::string& path);
    // A directory search (wildcards allowed) finds at least one entry.
    bool FileFound(const std::string& path);

    // Stages of other parts of the program, in the order the sequence calls them.
    bool ParseIni(const std::string& iniFile);
    // Chooses the language of the run's texts (ui/UiText.h) from Language
    // (or -lang) and the messages of the medium.
    void ChooseLanguage();
    void BeginBeforeSettings();
    // When the INI file is missing from the current folder: logs one beside
    // the program, which a start from another folder passes over.
    void NoteIniBesideProgram();
    bool ParseCommandLine();
    // The same for a given command line (program path first).
    bool ParseCommandLine(const std::string& commandLine);
    void ShowHelpDialog();
    // The first word of the command line that is no option, for the help
    // dialog to name.
    std::string m_strUnknownWord;
    bool IsCRuntimeRecentEnough();
    bool IsDirectXPresent();
    void InstallWindowsInstaller();
    bool RunDirectXStage(int windowsVersion);
    bool RunWinsockStage();
    // The same with another limit for watching the installer's window.
    bool RunDirectXStage(int windowsVersion, DWORD limitMs);
    bool RunWinsockStage(DWORD limitMs);
    static const DWORD kDirectXWaitLimitMs = 60000;
    static const DWORD kWinsockWaitLimitMs = 10000;
    void InstallWebStartComponent();
    bool RunJreJwsMode();
    // The two halves of the -jrejws mode. InstallDeliveredJRE is false only
    // when a quit message arrived while the installer was awaited.
    bool InstallDeliveredJRE();
    void ConfigureWebStart();
    int DetectWindowsVersion();
    bool IsWindowsVersionAllowed(const std::string& allowed);
    void SetPreferredJVM();
    bool InstallCRuntime();
    // The same for a given system language.
    bool InstallCRuntime(unsigned languageId);

    // Arranges that the program named by "LastRun" starts once after the
    // next restart (only when that file exists).
    void RegisterRestart();
    // Asks Windows to end the session with these ExitWindowsEx flags; the
    // system's error text is shown when it refuses.
    void RestartWindows(UINT flags, bool registerRestart);
    // How the installer is started (InstallerJar as SelectJavaVM resolved
    // it); false after telling the user that there is nothing to start.
    bool FindInstaller();
    InstallerForm m_installerForm = InstallerForm::None;
    std::string m_strInstallerJarSought;  // absolute, wildcard and all
    // The Java launcher (short form) and whether it belongs to an installed
    // virtual machine; false after telling the user that none is usable.
    bool SelectJavaVM(std::string& javaExecutable, bool& installedJvm);
    void StartJavaInstaller(const std::string& javaExecutable, bool installedJvm, int screenWidth,
                            int screenHeight, int colorDepth);
    // The Java installer's system properties, JVMOptions first.
    std::string BuildSystemProperties(CSystemInfo& system, bool installedJvm, int screenWidth,
                                      int screenHeight, int colorDepth);

    // The text control of the progress dialog while the delivered runtime
    // extracts itself; null otherwise.
    HWND m_hProgressText = nullptr;

private:
    void ShowJvmNotFound();
    // With FindModernRuntimes: the launcher of the best runtime found (empty
    // when none meets the requirement), the message when none does, and what
    // the installer is told of the launcher's runtime.
    std::string ChooseModernRuntime(bool console);
    Message ModernRuntimeNotFoundMessage();
    void NoteChosenRuntime(const std::string& executable);
    void RunSelfExtractor(const std::string& extractor);
    void BroadcastEnvironmentChange();
    void StopMySQL();
    void InstallMsiPackage();
};

extern CSetupApp theApp;

// The current directory of the process, without a length limit.
std::string GetCurrentDirectoryString();

// The full path of the first file (not folder) in directory matching the
// pattern; empty when none does.
std::string FindFirstMatchingFile(const std::string& directory, const std::string& pattern);

// Opens a file through the shell (default verb, shown normally) and waits
// for its process without limit. False when the shell could not open it.
bool ShellOpenAndWait(const std::string& file, const std::string& parameters);

// The system's text for an error code.
std::string SystemErrorText(DWORD error);
