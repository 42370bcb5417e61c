// The -jrejws mode: the delivered Java runtime is installed silently, then
// Java Web Start is set up for the product.
#include "app/SetupApp.h"

#include "app/Effects.h"

#include "config/IniFile.h"
#include "config/Paths.h"
#include "config/RegistryKey.h"
#include "framework/Handles.h"
#include "java/JreJwsRules.h"
#include "java/JvmLocator.h"
#include "process/Reboot.h"
#include "process/WindowWatcher.h"
#include "res/resource.h"
#include "ui/BaseDialog.h"

#include <vector>

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kInstallerProductsKey[] = "SOFTWARE\\Classes\\Installer\\Products\\";
const char kNamePrefix[] = "Java Web Start + ";

// Creates the file anew with the bytes given. False when it cannot be created.
bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    Effects().Act(EffectKind::Write, {"write file ", path.c_str()});
    CHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    DWORD written = 0;
    return bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                       &written, nullptr) &&
                             written == bytes.size());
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

void ReplaceInFile(const std::string& path, const std::vector<PropertyList>& groups)
{
    CIniFile file(path);
    file.SetHeaderForEmptySection(false);
    // A file that cannot be read is left alone; none is made.
    if (!file.Read())
        return;
    // Duplicates were reported while reading; the rewrite must not repeat it.
    file.SetSilentDuplicates(true);
    for (const PropertyList& group : groups)
        ReplaceSettings(file, group);
    Effects().Act(EffectKind::Write, {"rewrite file ", path.c_str()});
    file.Write();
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
                                                            m_bQuiet);
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');

    Effects().Act(EffectKind::Start,
                  {StartDescription(false, true, false, commandLine, "").c_str()});
    StartWatcherThread();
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
                    StopWatcherThread();
                    CloseProgressDialog(progress);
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
    const std::string webStartFolder = CJvmLocator::ReadRegistryString(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\javaws.exe", "Path");
    // Without a registered folder the names would point at the root of the
    // current drive, where nothing is ours to start or to rewrite.
    std::string oldConfigFile;
    if (!webStartFolder.empty()) {
        oldConfigFile = GetShortPath(webStartFolder + "\\javaws.cfg");
        const std::string webStartProgram = GetShortPath(webStartFolder + "\\javaws.exe");
        StartCommand(webStartProgram, " -Xnosplash -import http://127.0.0.1/dummy.jnlp -silent",
                     true, false, false);
    }

    const std::string appData = CJvmLocator::ReadRegistryString(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData");
    std::string userConfigFile;
    if (!appData.empty())
        userConfigFile = GetShortPath(appData + "\\Sun\\Java\\Deployment\\deployment.properties");
    const std::string baseFolder = WebStartBaseFolder(appData, WindowsFolder());
    const std::string cacheFolder = GetShortPath(baseFolder + "\\cache");
    const std::string splashFile = GetShortPath(baseFolder + "\\cache\\splashes\\splash.xml");

    if (!oldConfigFile.empty())
        ReplaceInFile(oldConfigFile,
                      {OldConfigSettings(m_strWebStartPlayerURL, cacheFolder, splashFile)});
    if (!userConfigFile.empty())
        ReplaceInFile(userConfigFile,
                      {UserConfigGroup1(m_strWebStartPlayerURL, cacheFolder, splashFile),
                       UserConfigGroup2(cacheFolder, splashFile)});

    Effects().Act(EffectKind::Write, {"replace file ", baseFolder.c_str(),
                                      "\\Deployment\\deployment.properties by a copy of ",
                                      userConfigFile.empty() ? "nothing" : userConfigFile.c_str()});
    CreateDirectoryPath(baseFolder + "\\Deployment");
    const std::string machineCopy = baseFolder + "\\Deployment\\deployment.properties";
    DeleteFileA(machineCopy.c_str());
    if (!userConfigFile.empty())
        CopyFileA(userConfigFile.c_str(), machineCopy.c_str(), FALSE);

    const std::string batchFile = baseFolder + "\\Deployment\\check.bat";
    WriteWholeFile(batchFile, CheckBatchText(PathLeaf(appData), baseFolder));
    StartCommand(batchFile, "", true, false, true);
    WriteRegistryString("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "MIREL WebStart Check",
                        batchFile);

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
