/*
 * Finds a Java launcher and starts the product's installer with it, as a jar or as a main class.
 * SelectJavaVM resolves the installer jar's path, then tries registered runtimes if they are
 * allowed and the delivered runtime after them; ShowJvmNotFound reports when none is found.
 * FindInstaller works on the paths SelectJavaVM has resolved and leaves its verdict in
 * m_installerForm, which StartJavaInstaller reads, so the three must run in that order.
 * BuildSystemProperties gathers what is known of the machine and the run into the text placed on
 * the start line. State passes between the steps through members of CSetupApp and the registry
 * object behind m_pRegistry.
 */
#include "app/SetupApp.h"

#include "app/Effects.h"

#include "app/RunPaths.h"
#include "config/Paths.h"
#include "framework/ErrorMode.h"
#include "framework/Handles.h"
#include "java/JavaRules.h"
#include "java/JvmLocator.h"
#include "probe/Admin.h"
#include "probe/SystemFacts.h"
#include "probe/SystemInfo.h"
#include "process/WindowWatcher.h"
#include "res/resource.h"
#include "ui/UiText.h"

#include <cstdlib>

// Builds the identifier from the same vendor, type and version number as SelectJavaVM does for its
// first lookup, so both name the same candidate. A change to how one of them is composed must be
// made in the other too.
void CSetupApp::SetPreferredJVM()
{
    const std::string preferred = CandidateIdentifier(
        m_strRequiredVendor, m_strRequiredType,
        RequiredVersionNumber(m_nRequiredMajorVersion, m_nRequiredMinorVersion,
                              m_nRequiredBuildVersion));
    m_pRegistry->SetPreferredID(preferred);
    DebugBox("Preferred JVM Version", preferred);
}

namespace {

bool IsFolder(const std::string& path)
{
    CQuietErrorMode quiet;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so testing that bit
    // alone would take a missing path for a folder. An empty path fails the query and also gives
    // false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Returns the full path of the first plain file that matches, in the order the file system lists
// them, which need not be by name or date. An empty string means that nothing matched or the
// folder could not be searched.
std::string FindFirstMatchingFile(const std::string& directory, const std::string& pattern)
{
    CQuietErrorMode quiet;
    WIN32_FIND_DATAA data;
    const std::string text = MatchingFileSearch(directory, pattern, GetACP());
    CFindHandle search(FindFirstFileA(text.c_str(), &data));
    if (!search.IsValid())
        return std::string();
    do {
        // A folder can match the pattern as well, and a pattern such as * also yields the entries
        // . and .. themselves; they are passed over.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return directory + "\\" + data.cFileName;
    } while (FindNextFileA(search.Get(), &data));
    return std::string();
}

// Returns only when the extractor has ended, since the third argument of StartCommand asks for
// waiting; SelectJavaVM looks for the unpacked launcher right afterwards. The dialog is an extra:
// if it cannot be created, the extraction runs without it.
void CSetupApp::RunSelfExtractor(const std::string& extractor)
{
    // The template's own text is all the dialog shows; it has no procedure
    // of its own. Shown in quiet mode too.
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRESS),
                                     nullptr, nullptr, 0);
    if (dialog) {
        SetRunItemText(dialog, IDC_PROGRESS_TEXT, {MessageId::ProgressInitializing, {}});
        Effects().Show(dialog, "progress dialog while the delivered runtime unpacks itself");
        // Paints the dialog at once instead of leaving it to a later paint message, so its text is
        // there before the extractor starts.
        UpdateWindow(dialog);
        m_hProgressText = GetDlgItem(dialog, IDC_PROGRESS_TEXT);
    }
    StartCommand(extractor, " " + m_strJRESelfExtractorParameters, true, false);
    if (dialog) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    // The control went with its dialog. A handle kept beyond this point would be stale, and
    // Windows may give the same value to another window.
    m_hProgressText = nullptr;
}

// Shows exactly one message: the incomplete medium, or else the missing runtime in the wording for
// today's runtimes or for the required version. It relies on SelectJavaVM having resolved the jar
// and runtime paths already.
void CSetupApp::ShowJvmNotFound()
{
    // setup.exe alone, as Windows runs it from inside a ZIP archive: the
    // Java runtime is not what is missing, the medium is.
    MediumParts parts;
    parts.iniFileRead = m_bIniFileRead;
    parts.installerFound = !m_strInstallerJar.empty() && FileFound(m_strInstallerJar);
    parts.mainClassGiven = !m_strMainClass.empty();
    parts.deliveredHomeFound = !m_strJVMPath.empty() && IsFolder(m_strJVMPath);
    parts.selfExtractorFound = FileExists(m_strCurrentDir + kSelfExtractingRuntime);
    if (MediumLooksIncomplete(parts)) {
        Effects().Note({"no INI file, installer or Java runtime: the medium is incomplete"});
        Effects().Say(IncompleteMediumMessage(LastPathComponent(GetModulePath(nullptr), GetACP()),
                                              LastPathComponent(m_strIniFile, GetACP()),
                                              m_strCurrentDir),
                      MessageId::IncompleteMediumTitle, MB_OK | MB_ICONERROR);
        return;
    }

    Message text;
    if (m_bFindModernRuntimes) {
        text = ModernRuntimeNotFoundMessage();
    } else {
        std::string bestKey;
        const int detected = m_pRegistry->FindHighestVersion(m_strRequiredVendor,
                                                             m_strRequiredType, bestKey);
        text = JvmNotFoundMessage(detected, m_nRequiredMajorVersion, m_nRequiredMinorVersion,
                                  m_nRequiredBuildVersion, m_bAllowHigherVersions);
    }
    Effects().Say(text, MessageId::NoJavaTitle, MB_OK);
}

// Needs SelectJavaVM to have run, which resolves m_strInstallerJar and sets
// m_strInstallerJarSought. On false the message has already been shown and m_installerForm is
// None.
bool CSetupApp::FindInstaller()
{
    m_installerForm = ChooseInstallerForm(FileFound(m_strInstallerJar), m_strMainClass);
    if (m_installerForm != InstallerForm::None)
        return true;
    // A launcher started without a jar or a class fails, and a run that does
    // not await it would report success.
    Message text;
    // The path as sought is used because m_strInstallerJar is empty after a wildcard search
    // without a match. The call also fills the message's arguments.
    text.id = NoInstallerMessageId(m_strInstallerJarSought, GetACP(), text.args);
    Effects().Say(text, MessageId::NoInstallerTitle, MB_OK | MB_ICONERROR);
    return false;
}

// On true, javaExecutable holds the launcher's short path and installedJvm tells whether it came
// from the registered runtimes or the delivered one. On false the user has been told and
// javaExecutable is left as it was.
bool CSetupApp::SelectJavaVM(std::string& javaExecutable, bool& installedJvm)
{
    // The setup jar: a wildcard takes the first file the search returns.
    m_strInstallerJarSought =
        m_strInstallerJar.empty() ? std::string()
                                  : ResolvePath(m_strCurrentDir, m_strInstallerJar, GetACP());
    m_strInstallerJar = ResolvePath(m_strCurrentDir, m_strInstallerJar, GetACP());
    if (m_strInstallerJar.find('*') != std::string::npos) {
        std::string directory, pattern;
        SplitWildcardPath(m_strInstallerJar, directory, pattern, GetACP());
        // With no match the path becomes empty; that is not an error here, as a main class may
        // still be given. FindInstaller decides.
        m_strInstallerJar = FindFirstMatchingFile(directory, pattern);
    }
    m_strInstallerJar = GetShortPath(m_strInstallerJar);
    DebugBox("Setup Jar File", m_strInstallerJar);
    // The delivered home; a missing one may be unpacked by the medium's
    // self-extracting runtime.
    m_strJVMPath = ResolvePath(m_strCurrentDir, m_strJVMPath, GetACP());
    DebugBox("Setup JVM Location", m_strJVMPath);
    // A failed or absent extraction does not end the search: an installed runtime may still serve,
    // and the launcher checks below have the last word.
    if (!IsFolder(m_strJVMPath)) {
        DebugBox("msg", "not valid jre dir!");
        const std::string extractor = m_strCurrentDir + kSelfExtractingRuntime;
        if (FileExists(extractor)) {
            DebugBox("starting command", extractor);
            RunSelfExtractor(extractor);
        }
    }

    // Either debug mode wants the console launcher.
    const bool console = m_bDebug || m_bDebugLog;
    const std::string wanted = console ? "\\bin\\java.exe" : "\\bin\\javaw.exe";
    auto wantedOf = [this, console](const std::string& id) {
        return console ? m_pRegistry->GetJavaExecutable(id) : m_pRegistry->GetJavawExecutable(id);
    };
    // Looks for a launcher and logs what came of it.
    std::string executable;
    // Records the path in executable even when the file is missing, so executable holds the last
    // path tried. The lookups below are chained to stop at the first hit, which is why it names
    // the launcher that was found once one succeeds.
    auto found = [this, &executable](const std::string& what, const std::string& path) {
        executable = path;
        const bool there = FileFound(path);
        Effects().Note({"Java launcher of ", what.c_str(), ": ",
                        path.empty() ? "none" : path.c_str(), there ? " (found)" : " (not found)"});
        return there;
    };

    installedJvm = false;
    if (m_bUseInstalledJVM) {
        const int required = RequiredVersionNumber(m_nRequiredMajorVersion, m_nRequiredMinorVersion,
                                                   m_nRequiredBuildVersion);
        const std::string preferred =
            CandidateIdentifier(m_strRequiredVendor, m_strRequiredType, required);
        // The second lookup takes java.exe where the registered runtime has no javaw.exe. With the
        // console launcher wanted, both lookups ask for java.exe.
        installedJvm = found(preferred, wantedOf(preferred)) ||
                       found(preferred, m_pRegistry->GetJavaExecutable(preferred));
        // Today's runtimes replace the walk, whose three-digit numbers put
        // 17 below 1.8.
        if (!installedJvm && m_bFindModernRuntimes) {
            installedJvm = found("today's runtimes", ChooseModernRuntime(console));
        } else if (!installedJvm && m_bAllowHigherVersions) {
            std::string bestKey;
            const int highest =
                m_pRegistry->FindHighestVersion(m_strRequiredVendor, m_strRequiredType, bestKey);
            Effects().Note({"highest version registered: ", NumberText(highest).c_str()});
            // The required version itself was looked for above.
            if (highest > required) {
                // Only a strictly higher version is worth another try. The identifier is added
                // with the key the walk returned before the launcher is asked for, because the
                // lookups go by identifier.
                const std::string id =
                    CandidateIdentifier(m_strRequiredVendor, m_strRequiredType, highest);
                m_pRegistry->AddCandidate(id, bestKey);
                installedJvm =
                    found(id, wantedOf(id)) || found(id, m_pRegistry->GetJavaExecutable(id));
            }
        }
    }

    // An empty Path delivers nothing: the run ends as without the folder.
    if (!installedJvm && !found("the delivered runtime", HomeFile(m_strJVMPath, wanted)) &&
        !found("the delivered runtime", HomeFile(m_strJVMPath, "\\bin\\java.exe"))) {
        // Reached when every permitted installed runtime and both launchers of the delivered one
        // have failed.
        ShowJvmNotFound();
        return false;
    }

    if (m_bFindModernRuntimes)
        NoteChosenRuntime(executable);
    javaExecutable = GetShortPath(executable);
    DebugBox("Path to the Java Executable", javaExecutable);
    Effects().Note({"Java launcher chosen: ", javaExecutable.c_str(),
                    installedJvm ? " (installed virtual machine)" : " (delivered runtime)"});
    return true;
}

// Only collects facts; the free function of the same name turns them into text. Optional groups
// carry a flag of their own (describeRuntime, languageSet, mergeConfigSet), set just when their
// values are filled in.
std::string CSetupApp::BuildSystemProperties(CSystemInfo& system, bool installedJvm,
                                             int screenWidth, int screenHeight, int colorDepth)
{
    SystemFacts facts;
    facts.jvmOptions = m_strJVMOptions;
    facts.jvmLocation = m_strJVMPath;
    facts.processorVendor = m_processorInfo.GetVendor();
    facts.speedMHz = m_processorInfo.GetSpeedMHz();
    facts.memoryMB = system.GetTotalMemoryMB();
    facts.osName = m_strOSName;
    facts.osDetails = m_bIdentifyNewerWindows;
    facts.osVersion = m_strOSVersion;
    facts.osProductType = m_strOSProductType;
    facts.osArchitecture = m_strOSArchitecture;
    facts.quiet = m_bQuiet;
    facts.debugJex = m_bDebugJex;
    facts.debugLog = m_bDebugLog;
    facts.jvmProperties = m_arrJVMProperties;
    facts.installedJvm = installedJvm;
    if (m_bFindModernRuntimes) {
        facts.describeRuntime = true;
        facts.runtimeVersion = m_pRegistry->m_chosenRuntime.version;
        facts.runtimeVendor = m_pRegistry->m_chosenRuntime.vendor;
        facts.runtimeArch = m_pRegistry->m_chosenRuntime.arch;
    }
    if (!m_strChosenLanguage.empty()) {
        facts.languageSet = true;
        facts.installerLanguage = m_strChosenLanguage;
        facts.systemLanguage = m_strUserLanguage;
    }
    // getenv gives null for a variable that is not set, so the flag is raised only when there is a
    // value to pass on.
    if (const char* merge = std::getenv("MERGECONFIG")) {
        facts.mergeConfigSet = true;
        facts.mergeConfig = merge;
    }
    // Depends on the drive list being filled before the call, which StartJavaInstaller does by
    // asking for a volume label.
    for (int i = 0; i < system.GetDriveCount(); ++i) {
        DriveFacts drive;
        drive.root = system.GetDriveRoot(i);
        drive.kindWord = DriveKindWord(system.GetDriveTypeOf(drive.root));
        drive.label = system.GetVolumeLabel(drive.root);
        drive.ready = system.IsDriveReady(drive.root);
        drive.totalBytes = system.GetDriveTotalBytes(i);
        drive.freeBytes = system.GetDriveFreeBytes(i);
        facts.drives.push_back(drive);
    }
    DebugBox("Drives", DriveLetters(facts.drives));
    facts.name = m_strName;
    facts.description = m_strDescription;
    facts.version = m_strVersion;
    facts.codePage = GetACP();
    facts.screenWidth = screenWidth;
    facts.screenHeight = screenHeight;
    facts.colorDepth = colorDepth;
    facts.exeFile = m_strExeFile;
    facts.destination = m_strDestination;
    DebugBox("Admin check", "");
    facts.administrator = IsUserAdministrator();
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::BuildSystemProperties(facts);
}

// Needs the launcher from SelectJavaVM and the form set by FindInstaller. Any form other than Jar
// is started as a class, so it must not be called after FindInstaller has returned false.
void CSetupApp::StartJavaInstaller(const std::string& javaExecutable, bool installedJvm,
                                   int screenWidth, int screenHeight, int colorDepth)
{
    const std::string vendor = m_processorInfo.GetVendor();
    const std::string speed = std::to_string(m_processorInfo.GetSpeedMHz());
    DebugBox("Processor Information", vendor);
    DebugBox("Processor Information", speed);
    CSystemInfo system;
    DebugBox("Memory Information", std::to_string(system.GetTotalMemoryMB()));
    // Asking for a label fills the drive list.
    system.GetVolumeLabel("C");

    std::string properties =
        BuildSystemProperties(system, installedJvm, screenWidth, screenHeight, colorDepth);
    // The start line below carries them; the log holds them once.
    Effects().DebugBox(m_bDebug, "System Properties passed to the JVM", properties, MB_OK,
                       "(as on the start line)");
    // Done after logging, so the log shows the properties as built while the start line gets the
    // replaced text.
    properties = ReplaceNoBreakSpaces(properties, GetACP());

    // The watcher runs from the installer's start until the sequence stops
    // it (once the installer has been started, or has ended when awaited).
    m_strProgramParameters = ProgramParametersForm(m_strProgramParameters);
    const bool wait = !m_bExitImmediately;
    RunSummary& summary = Effects().Summary();
    // The summary is filled in before the start. An awaited installer keeps StartCommand from
    // returning until it ends, and during that time the state stays Announced.
    summary.start = InstallerStart::Announced;
    summary.launcher = javaExecutable;
    summary.jarForm = m_installerForm == InstallerForm::Jar;
    summary.target = summary.jarForm ? m_strInstallerJar : m_strMainClass;
    summary.awaited = wait;
    bool started;
    // Both forms start the same launcher with the same flags; the class form also passes the class
    // path and names the main class instead of the jar.
    if (summary.jarForm) {
        DebugBox("JVM START", "Starting JVM with valid jar file: " + m_strInstallerJar);
        started = StartCommand(javaExecutable,
                               JarFormParameters(properties, m_strInstallerJar,
                                                 m_strProgramParameters, GetACP()),
                               wait, false, false, true);
    } else {
        DebugBox("JVM START", "Starting JVM with class: " + m_strMainClass);
        started = StartCommand(javaExecutable,
                               ClassFormParameters(m_strClassPath, properties, m_strMainClass,
                                                   m_strProgramParameters, GetACP()),
                               wait, false, false, true);
    }
    // A failed start ends the run as a fatal error. After an awaited start the installer's exit
    // code becomes the run's; without waiting there is no such code to take over.
    summary.start = started ? InstallerStart::Started : InstallerStart::Failed;
    if (!started)
        EndRun(RunOutcome::FatalError);
    else if (wait)
        Effects().UseProgramExitCode();
}
