// The -jrejws mode: the delivered Java runtime is installed silently, then
// Java Web Start is set up for the product.
#include "app/SetupApp.h"

#include "app/Effects.h"
#include "config/AnsiPath.h"
#include "config/IniFile.h"
#include "config/Paths.h"
#include "config/RegistryKey.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"
#include "java/JreJwsRules.h"
#include "java/JvmLocator.h"
#include "java/WebStartFolders.h"
#include "process/Reboot.h"
#include "process/WindowWatcher.h"
#include "res/resource.h"
#include "ui/BaseDialog.h"
#include "ui/UiText.h"

#include <vector>

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kInstallerProductsKey[] = "SOFTWARE\\Classes\\Installer\\Products\\";
const char kNamePrefix[] = "Java Web Start + ";
const char kShellFoldersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Creates the file anew with the bytes given (and, on the NT family, the
// security given). False when it cannot be created. With fresh, a file of
// that name is deleted first and the new one must be new: a hard link left
// in its place never leads the write to another file.
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool fresh = false,
                    const std::vector<unsigned char>* security = nullptr)
{
    Effects().Act(EffectKind::Write, {"write file ", path.c_str()});
    if (fresh)
        return CreateFreshFile(path, bytes, security);
    CHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() && WriteAllBytes(file.Get(), bytes);
}

std::string WindowsFolder()
{
    std::vector<char> buf(MAX_PATH + 1);
    UINT n = GetWindowsDirectoryA(buf.data(), static_cast<UINT>(buf.size()));
    if (n >= buf.size()) {
        buf.resize(n + 1);
        n = GetWindowsDirectoryA(buf.data(), static_cast<UINT>(buf.size()));
    }
    return n > 0 && n < buf.size() ? std::string(buf.data(), n) : std::string();
}

// The progress dialog of the installation; it deletes itself when its window
// goes, which can happen before we destroy it (Alt+F4), so only its window
// handle is kept.
HWND ShowProgressDialog(bool quiet)
{
    CBaseDialog* dialog = new CBaseDialog();
    dialog->SetModeless(true);
    if (!dialog->Create(IDD_PROGRESS, nullptr)) {
        delete dialog;
        return nullptr;
    }
    HWND hwnd = dialog->GetSafeHwnd();
    // The text first, so the window never shows the template's own.
    SetDlgItemTextA(hwnd, IDC_PROGRESS_TEXT, "Installing Java Runtime Environment...");
    SetRunItemText(hwnd, IDC_PROGRESS_TEXT, {MessageId::ProgressInstallingJre, {}});
    if (!quiet)
        Effects().Show(hwnd, "progress dialog while the Java runtime is installed");
    return hwnd;
}

void CloseProgressDialog(HWND hwnd)
{
    if (hwnd && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_HIDE);
        DestroyWindow(hwnd);
    }
}

// Rewrites a Java properties file with our settings; one that cannot be read
// is left alone and none is made.
void ReplaceInFile(const std::string& path, const PropertyList& settings)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return;
    for (const DuplicateProperty& d : FindDuplicateProperties(ParsePropertiesText(bytes)))
        WarnDuplicateEntry(DuplicateEntryMessage(path, "", d.key, d.oldValue, d.newValue));
    Effects().Act(EffectKind::Write, {"rewrite file ", path.c_str()});
    ReplaceFileBytes(path, ReplacePropertySettings(bytes, settings));
}

// A junction or symbolic link: writing through it would change whatever
// folder it points to.
bool IsReparsePoint(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The Web Start folders, held open from their check until the batch and the
// settings copy are written in them.
struct HeldFolders {
    CHandle base, deployment, cache;
};

// Makes the Web Start folders ours before anything is written in them: the
// base folder and Deployment for administrators only, the cache below the
// base changeable by users, as the shared cache needs. A folder that is
// there already is used only when an administrator made it (TakeFolder).
// Nothing is followed: a link anywhere on the way stops it. "" when all is
// done, else why not. Windows 95, 98 and ME have no file security: the
// folders are only made.
std::string SecureWebStartFolders(const std::string& base, const std::string& cache,
                                  const std::string& deployment, bool secured, bool protect,
                                  HeldFolders& held)
{
    struct Folder {
        const std::string& path;
        bool usersMayChange;
        CHandle& handle;
    };
    for (const Folder& folder : {Folder{base, false, held.base},
                                 Folder{deployment, false, held.deployment},
                                 Folder{cache, true, held.cache}}) {
        if (!secured) {
            if (IsReparsePoint(folder.path))
                return folder.path + " is a link to another place.";
            CreateDirectoryA(folder.path.c_str(), nullptr);
            continue;
        }
        const std::string refusal = TakeFolder(
            folder.path, DeploymentSecurity(true, protect, folder.usersMayChange), folder.handle);
        if (!refusal.empty())
            return refusal;
    }
    return std::string();
}

}  // namespace

bool CSetupApp::RunJreJwsMode()
{
    if (!InstallDeliveredJRE())
        return true;
    ConfigureWebStart();
    return false;
}

bool CSetupApp::InstallDeliveredJRE()
{
    HWND progress = ShowProgressDialog(m_bQuiet);

    // Without the script the installer still runs, with its own defaults.
    const std::string script = m_strCurrentDir + "jre.iss";
    WriteWholeFile(script, SilentScriptText(m_arrSilentJRESetupScript));

    const std::string commandLine = DeliveredJreCommandLine(m_strCurrentDir, m_strJreSetupExe,
                                                            m_bQuiet, SystemDirectory(), GetACP());
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');

    Effects().Act(EffectKind::Start,
                  {StartDescription(false, true, false, commandLine, "").c_str()});
    StartWatcherThread();
    Effects().Note({"window watcher started"});
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION created = {};
    if (CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &created)) {
        CloseHandle(created.hThread);
        CHandle process(created.hProcess);
        for (;;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                if (msg.message == WM_QUIT) {
                    // The run ends now; the installer goes on and still
                    // needs its script. Our own thread and window go first.
                    // Neither the runtime nor Web Start is known to be
                    // set up: a caller must not read this end as success.
                    StopWatcherThread();
                    CloseProgressDialog(progress);
                    Effects().Note({"quit message while the runtime installer runs: the run "
                                    "ends, the installer goes on, Web Start is not configured"});
                    EndRun(RunOutcome::Cancelled);
                    return false;
                }
                DispatchMessageA(&msg);
            }
            DWORD waited = MsgWaitForMultipleObjects(1, &created.hProcess, FALSE, 1000,
                                                     QS_ALLINPUT);
            if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED)
                break;
        }
        Effects().Awaited(process.Get());
        Effects().UseProgramExitCode();
    } else {
        // Nothing to wait for: the installation is over before it began, and
        // the Web Start configuration follows as after any failed install.
        const DWORD error = GetLastError();
        DebugBox("Java Runtime Environment setup could not be started",
                 commandLine + "\n\n" + SystemErrorText(error) + "(error " +
                     std::to_string(error) + ")");
        EndRun(RunOutcome::FatalError);
    }

    StopWatcherThread();
    CloseProgressDialog(progress);
    Effects().Act(EffectKind::Write, {"delete file ", script.c_str()});
    DeleteFileA(script.c_str());
    return true;
}

void CSetupApp::ConfigureWebStart()
{
    // Both folders are written to by their names: one that this program
    // cannot name stops the configuration before anything is changed.
    std::string webStartFolder, appDataFolder;
    WideText refused;
    if (!CJvmLocator::ReadRegistryPath(
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\javaws.exe", "Path",
            webStartFolder, &refused) ||
        !CJvmLocator::ReadRegistryPath(kShellFoldersKey, "AppData", appDataFolder, &refused)) {
        WideText caption = kCannotUseFolderCaption, text = CannotUseFolderText(refused);
        if (RunLocalized()) {
            // The folder's name is wide: it reaches the text as UTF-8.
            WideFromUtf8(RunTextUtf8({MessageId::CannotUseFolderTitle, {}}), caption);
            WideFromUtf8(RunTextUtf8({MessageId::CannotUseFolder, {{"folder", Utf8FromWide(refused)}}},
                                     true),
                         text);
        }
        ShowWideMessage(caption, text);
        EndRun(RunOutcome::WebStartNotConfigured);
        return;
    }
    // Without a registered folder the names would point at the root of the
    // current drive, where nothing is ours to start or to rewrite.
    std::string oldConfigFile;
    if (!webStartFolder.empty()) {
        oldConfigFile = GetShortPath(webStartFolder + "\\javaws.cfg");
        const std::string webStartProgram = GetShortPath(webStartFolder + "\\javaws.exe");
        if (!StartCommand(webStartProgram,
                          " -Xnosplash -import http://127.0.0.1/dummy.jnlp -silent", true, false,
                          false))
            EndRun(RunOutcome::FatalError);
    }

    // The batch file names the folder as stored, for other users' profiles.
    const std::string appData = CJvmLocator::ReadRegistryString(kShellFoldersKey, "AppData");
    std::string userConfigFile;
    if (!appDataFolder.empty())
        userConfigFile =
            GetShortPath(appDataFolder + "\\Sun\\Java\\Deployment\\deployment.properties");
    const std::string baseFolder = WebStartBaseFolder(appData, WindowsFolder());
    const std::string cacheFolder = GetShortPath(baseFolder + "\\cache");
    const std::string splashFile = GetShortPath(baseFolder + "\\cache\\splashes\\splash.xml");

    if (!oldConfigFile.empty())
        ReplaceInFile(oldConfigFile,
                      OldConfigSettings(m_strWebStartPlayerURL, cacheFolder, splashFile));
    if (!userConfigFile.empty()) {
        PropertyList settings = UserConfigGroup1(m_strWebStartPlayerURL, cacheFolder, splashFile);
        const PropertyList group2 = UserConfigGroup2(cacheFolder, splashFile);
        settings.insert(settings.end(), group2.begin(), group2.end());
        ReplaceInFile(userConfigFile, settings);
    }

    // The batch file runs at every user's log-on, administrators' too. On the
    // NT family only administrators (and the system) may change it, its
    // folders and the settings it copies; where that cannot be made so, no
    // batch is written or registered. Windows 95, 98 and ME have no file
    // security.
    const std::string deployment = baseFolder + "\\Deployment";
    const std::string machineCopy = deployment + "\\deployment.properties";
    const std::string batchFile = deployment + "\\check.bat";
    Effects().Act(EffectKind::Write, {"replace file ", machineCopy.c_str(), " by a copy of ",
                                      userConfigFile.empty() ? "nothing" : userConfigFile.c_str()});
    const DWORD version = GetVersion();
    const bool secured = !(version & 0x80000000);
    const bool protect = LOBYTE(LOWORD(version)) >= 5;
    HeldFolders held;
    const std::string refusal = SecureWebStartFolders(baseFolder, baseFolder + "\\cache",
                                                      deployment, secured, protect, held);
    if (!refusal.empty())
        Effects().Note({"Web Start folders refused: ", refusal.c_str()});
    // Both files are made anew, protected from their first moment; whatever
    // was left in their place (a link, a file of another owner) is removed,
    // never written through or re-owned.
    const std::vector<unsigned char> fileSecurity = DeploymentSecurity(false, protect);
    const std::vector<unsigned char>* security = secured ? &fileSecurity : nullptr;
    if (refusal.empty()) {
        std::string settings;
        if (userConfigFile.empty() || !ReadFileBytes(userConfigFile, settings) ||
            !CreateFreshFile(machineCopy, settings, security))
            DeleteFileA(machineCopy.c_str());
    }

    const std::string leaf = PathLeaf(appData, GetACP());
    if (!IsUsableInCheckBatch(leaf)) {
        DebugBox("check.bat not written",
                 "The application-data folder's name holds a double quote or a line break: " +
                     leaf);
        EndRun(RunOutcome::WebStartNotConfigured);
    } else if (!refusal.empty()) {
        DebugBox("check.bat not written", refusal);
        EndRun(RunOutcome::WebStartNotConfigured);
    } else if (!WriteWholeFile(batchFile, CheckBatchText(leaf, baseFolder), true, security)) {
        DebugBox("check.bat not written", batchFile + " cannot be made anew.\n\n" +
                                              SystemErrorText(GetLastError()));
        EndRun(RunOutcome::WebStartNotConfigured);
    } else {
        if (!StartCommand(batchFile, "", true, false, true))
            EndRun(RunOutcome::FatalError);
        WriteRegistryString("Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            "MIREL WebStart Check", batchFile);
    }

    Effects().Act(EffectKind::Write, {"delete registry value HKLM\\SOFTWARE\\Microsoft\\Windows\\"
                                      "CurrentVersion\\Run SunJavaUpdateSched"});
    CRegistryKey run;
    if (run.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                 KEY_ALL_ACCESS) == ERROR_SUCCESS)
        run.DeleteValue("SunJavaUpdateSched");
    run.Close();

    const std::string uninstallKey = kUninstallKey + m_strJREUninstallRegistryClassID;
    std::string name = CJvmLocator::ReadRegistryString(uninstallKey, "DisplayName");
    if (!name.empty())
        WriteRegistryString(uninstallKey, "DisplayName", kNamePrefix + name);

    const std::string productKey = kInstallerProductsKey + m_strJREInstallerProductID;
    name = CJvmLocator::ReadRegistryString(productKey, "ProductName");
    if (!name.empty())
        WriteRegistryString(productKey, "ProductName", kNamePrefix + name);
}
