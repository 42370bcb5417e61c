// setup.exe as deployment tools drive it: the exit code of every outcome,
// the log of a run, the dry run and the unattended mode.
#include "tests/harness/Harness.h"

#include "SetupVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace harness;

namespace {

const char kJvmNotFound[] = "Java(TM) Virtual Machine not found";
const char kDirectXKey[] = "Software\\Microsoft\\DirectX";
const char kInstallerKey[] = "Software\\Orbelta\\Installer";
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A medium whose delivered launcher is a fake and whose jar is found.
void StageJava(const Medium& medium)
{
    medium.AddFake("jre\\bin\\javaw.exe");
    medium.WriteFile("setup_1.jar", "jar");
}

// Windows 95 without a usable Winsock 2: Wine's per-program override switches
// the library off for the one executable.
void Windows95WithoutWinsock(RegistryStage& registry, const Medium& medium, RunOptions& options)
{
    DisableWineLibrary(registry, medium.ExeName(), "ws2_32");
    options.windowsVersion = "win95";
}

std::vector<std::string> Captions(const RunResult& r)
{
    std::vector<std::string> out;
    for (const Dialog& d : r.dialogs)
        out.push_back(d.caption);
    return out;
}

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The lines of a text; a log's byte-order mark is passed over.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// UTF-8 text in the ANSI code page, as the setup's own texts are.
std::string FromUtf8(const std::string& utf8)
{
    if (utf8.empty())
        return utf8;
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), n, &ansi[0], m, nullptr, nullptr);
    return ansi;
}

// The events of a log (UTF-8): each line's text after its time stamp, in
// the ANSI code page.
std::vector<std::string> LogEvents(const std::string& text)
{
    std::vector<std::string> events;
    const bool marked = text.compare(0, 3, kByteOrderMark) == 0;
    for (const std::string& line : Lines(FromUtf8(marked ? text.substr(3) : text))) {
        // "2026-12-15 20:11:23.123  event"
        const bool stamped = line.size() > 25 && line[4] == '-' && line[7] == '-' &&
                             line[10] == ' ' && line[13] == ':' && line[19] == '.' &&
                             line.compare(23, 2, "  ") == 0;
        EXPECT_TRUE(stamped) << line;
        events.push_back(stamped ? line.substr(25) : line);
    }
    return events;
}

// The position of the first event from `from` on that starts with prefix;
// events.size() when there is none.
size_t Find(const std::vector<std::string>& events, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].compare(0, prefix.size(), prefix) == 0)
            return i;
    return events.size();
}

// Every file below a folder with its content, to tell whether a run left it as it was.
std::map<std::string, std::string> Snapshot(const Medium& medium, const std::string& rel = "")
{
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((medium.Dir() + rel + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::map<std::string, std::string> inner = Snapshot(medium, rel + name + "\\");
            files.insert(inner.begin(), inner.end());
            files[rel + name + "\\"] = "";
        } else {
            files[rel + name] = medium.ReadFile(rel + name);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return files;
}

std::string ReadValue(HKEY root, const char* key, const char* name)
{
    char buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, buf, &size))
        return "(missing)";
    return buf;
}

// The launcher's arguments without the drives' free space, which other
// programs on the machine change between two runs.
std::vector<std::string> StableArguments(const std::vector<std::string>& argv)
{
    const std::string drives = "-Dcom.orbelta.system.drives.";
    std::vector<std::string> out;
    for (const std::string& arg : argv)
        if (arg.compare(0, drives.size(), drives) != 0 || arg.find(".free=") == std::string::npos)
            out.push_back(arg);
    return out;
}

}  // namespace

// Every row of the exit-code table that setup.exe itself can reach here; the
// restart rows of the prerequisite stages follow below through the probe.
TEST(ExitCode, EachOutcomeOfARun)
{
    struct Case {
        const char* name;
        unsigned long code;
        std::function<void(const Medium&, RunOptions&, RegistryStage&)> stage;
    };
    const Case cases[] = {
        {"Java installer started", 0,
         [](const Medium& m, RunOptions&, RegistryStage&) { StageJava(m); }},
        {"help asked for", 0, [](const Medium&, RunOptions& o, RegistryStage&) { o.args = "-h"; }},
        {"unknown word", 10,
         [](const Medium&, RunOptions& o, RegistryStage&) { o.args = "-q what"; }},
        {"version not allowed", 11,
         [](const Medium& m, RunOptions& o, RegistryStage&) {
             m.WriteFile("setup.ini", "[Setup]\r\nAllowedWindowsVersions=WIN98\r\n");
             o.windowsVersion = "winxp";
         }},
        {"NT 3.51", 12,
         [](const Medium&, RunOptions& o, RegistryStage&) { o.windowsVersion = "nt351"; }},
        {"no Java", 13, [](const Medium&, RunOptions&, RegistryStage&) {}},
        {"Winsock 2 warning cancelled", 14,
         [](const Medium& m, RunOptions& o, RegistryStage& r) {
             Windows95WithoutWinsock(r, m, o);
             o.rules = {{"Winsock2 required", "Cancel Installation", ""}};
         }},
        {"Internet Explorer missing for -webstart", 16,
         [](const Medium& m, RunOptions& o, RegistryStage& r) {
             m.WriteFile("setup.ini", "[Setup]\r\nCheckWININET_DLL=1\r\n");
             m.AddFake("WSSetup.exe");
             DisableWineLibrary(r, m.ExeName(), "wininet");
             o.windowsVersion = "nt40";
             o.args = "-webstart";
         }},
        {"DirectX question cancelled", 1602,
         [](const Medium& m, RunOptions& o, RegistryStage& r) {
             m.WriteFile("setup.ini", "[Setup]\r\nCheckDirectX=1\r\n");
             m.AddFake("DirectX6_W98.exe");
             r.DeleteKey(HKEY_LOCAL_MACHINE, kDirectXKey);
             o.windowsVersion = "win98";
             o.rules = {{"DirectX Update", "Cancel", ""}};
         }},
        {"launcher cannot be started", 1603,
         [](const Medium& m, RunOptions&, RegistryStage&) {
             m.WriteFile("jre\\bin\\javaw.exe", "not a program");
             m.WriteFile("setup_1.jar", "jar");
         }},
        {"awaited Java installer's own code", 7,
         [](const Medium& m, RunOptions&, RegistryStage&) {
             m.WriteFile("setup.ini", "[Setup]\r\nExitImmediately=0\r\n[Java]\r\nInstallerJar=setup*.jar\r\n"
                                      "[JVM]\r\nPath=.\\jre\r\n");
             m.AddFake("jre\\bin\\javaw.exe", {"exit=7"});
             m.WriteFile("setup_1.jar", "jar");
         }},
        {"Winsock 2 installed, restart declined", 3010,
         [](const Medium& m, RunOptions& o, RegistryStage& r) {
             m.WriteFile("setup.ini", "[Setup]\r\nCheckWinsockVersion=1\r\nRebootOnWinsockInstallation=1\r\n");
             m.AddFake("w95ws2setup.exe", {"window=Winsock2 Setup|70|70|300|150",
                                          "control=Static|Winsock2 was successfully installed|1001|0",
                                          "control=Button|OK|1|50010000", "lifetime=20000"});
             Windows95WithoutWinsock(r, m, o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium;
        RegistryStage registry;
        RunOptions options;
        c.stage(medium, options, registry);
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(c.code, r.exitCode) << r.Report();
    }
}

// -msi ends with msiexec's code: here the system's msiexec fails on a
// package that does not exist, as it does when started by itself.
TEST(ExitCode, MsiPackageEndsWithMsiexecsCode)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    std::string line = std::string("\"") + system + "\\msiexec.exe\" /i missing.msi /q";
    Medium medium;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               medium.Dir().c_str(), &si, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD own = 0;
    GetExitCodeProcess(pi.hProcess, &own);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_NE(0u, own);

    RunOptions options;
    options.args = "-msi missing.msi";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(own, r.exitCode) << r.Report();
}

// The restart rows, where the stage's watch of the installer's window is
// shortened by the probe; Wine restarts at once (and runs the RunOnce entry)
// when asked to.
TEST(ExitCode, RestartStartedOrLeftToTheUnattendedDeployment)
{
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "normal");
        Medium medium("probe.exe", "prereq_probe.exe");
        medium.AddFake("DirectX6_W98.exe", {"window=DirectX Setup|60|60|300|150",
                                            "control=Button|Next|1001|50030000", "lifetime=20000"});
        medium.AddFake("resume\\resume.exe");
        RegistryStage registry;
        registry.SetString(HKEY_LOCAL_MACHINE, kInstallerKey, "LastRun", medium.Path("resume\\resume.exe"));
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
        RunOptions options;
        options.windowsVersion = "win98";
        options.args = unattended ? "directx 1000 u" : "directx 1000";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        ASSERT_NE(nullptr, r.Fake("directx6_w98.exe")) << r.Report();
        if (unattended) {
            EXPECT_EQ(3010u, r.exitCode) << r.Report();
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
            // The resume entry is written; Windows is not restarted, so nothing ran it.
            EXPECT_EQ(ShortPath(medium.Path("resume\\resume.exe")),
                      ReadValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot"));
            EXPECT_EQ(nullptr, r.Fake("resume.exe")) << r.Report();
            const std::string log = medium.ReadFile("probe.log");
            EXPECT_NE(std::string::npos,
                      log.find("message box \"  DirectX Update\" (not shown): ")) << log;
            EXPECT_NE(std::string::npos, log.find("restart Windows (withheld in unattended mode)")) << log;
        } else {
            EXPECT_EQ(1641u, r.exitCode) << r.Report();
            EXPECT_EQ((std::vector<std::string>{"  DirectX Update"}), Captions(r)) << r.Report();
            EXPECT_NE(nullptr, r.Fake("resume.exe")) << r.Report();
        }
    }
}

// A failure that nothing handles ends the run at once with the fatal-error
// code and a last log line, without a box (the C runtime's abort() shows one
// on Windows, and ends with 3).
TEST(ExitCode, AbnormalEndHasTheFatalCodeAndALastLogLine)
{
    const struct {
        const char* failure;
        const char* line;
    } cases[] = {
        {"memory", "abnormal end: out of memory; exit code 1603"},
        {"range", "abnormal end: internal error; exit code 1603"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        Medium medium("probe.exe", "abend_probe.exe");
        RunOptions options;
        options.args = c.failure;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(1603u, r.exitCode) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        const std::vector<std::string> events = LogEvents(medium.ReadFile("probe.log"));
        ASSERT_EQ(2u, events.size());
        EXPECT_EQ("probe started", events[0]);
        EXPECT_EQ(c.line, events[1]);
    }
}

TEST(Log, NormalRunInOrderAppendedWithSecretsMasked)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("setup.ini", "[Setup]\r\nExitImmediately=1\r\nLogFile=%LOGDIR%\\run.log\r\n"
                                  "[Java]\r\nInstallerJar=setup*.jar\r\n[JVM]\r\nPath=.\\jre\r\n"
                                  "[JVM_PROPERTIES]\r\ndb.password=s3cr3t\r\nport=8080\r\n");
    medium.WriteFile("logs\\keep.txt", "");
    RunOptions options;
    options.env = {{"LOGDIR", medium.Path("logs")}};
    RunResult first = RunMedium(medium, options);
    ASSERT_FALSE(first.timedOut) << first.Report();
    ASSERT_EQ(1u, first.fakes.size()) << first.Report();
    // The installer gets the secret; the log does not show it.
    EXPECT_EQ("s3cr3t", PropertySent(first.fakes[0].argv, "db.password"));
    // A second run, with the log named on the command line, appends.
    options.args = "-log logs\\run.log";
    RunResult second = RunMedium(medium, options);
    ASSERT_FALSE(second.timedOut) << second.Report();

    const std::string text = medium.ReadFile("logs\\run.log");
    EXPECT_EQ(std::string::npos, text.find("s3cr3t"));
    const std::vector<std::string> events = LogEvents(text);
    const std::string exe = medium.Path("setup.exe");
    const std::string started = "setup " SETUP_VERSION_TEXT " started: " + exe;
    const size_t firstRun = Find(events, started);
    const size_t secondRun = Find(events, started, firstRun + 1);
    ASSERT_LT(secondRun, events.size()) << text;
    EXPECT_EQ("command line: \"" + exe + "\" -log logs\\run.log", events[secondRun + 1]);

    // The lines that matter, in the order the first run met them.
    const std::string line = "start (process, not awaited): " + first.fakes[0].cmdline;
    size_t at = firstRun;
    for (const std::string& expected :
         {"command line: \"" + exe + "\"", "INI file read: " + medium.Path("setup.ini"),
          std::string("debug box \"\": [JVM] JRESelfExtractorParameters is \"\" (the box shows "
                      "it as its caption)"),
          std::string("administrator: yes"), std::string("gate AllowedWindowsVersions: yes"),
          "debug box \"Current Folder\": " + medium.Dir(), std::string("Windows version: "),
          "Java launcher of the delivered runtime: " + medium.Path("jre\\bin\\javaw.exe") + " (found)",
          std::string("Java launcher chosen: "),
          std::string("debug box \"System Properties passed to the JVM\": "),
          line.substr(0, line.find("-Ddb.password=")) + "-Ddb.password=\"***\"",
          std::string("exit code 0")}) {
        const size_t next = Find(events, expected, at);
        ASSERT_LT(next, secondRun) << "missing or out of order: " << expected << "\n" << text;
        at = next;
    }
    // The properties stand once in the log, on the start line; a run ends
    // with its summary.
    EXPECT_EQ("debug box \"System Properties passed to the JVM\": (as on the start line)",
              events[Find(events, "debug box \"System Properties", firstRun)]);
    EXPECT_EQ(at + 1, secondRun - 1) << text;
    EXPECT_EQ("summary: launcher " + first.fakes[0].argv[0] + ", jar " +
                  first.fakes[0].argv.back() + ", not awaited, exit code 0",
              events[secondRun - 1]);
    size_t count = 0;
    for (size_t i = text.find("-Dport="); i != std::string::npos; i = text.find("-Dport=", i + 1))
        ++count;
    EXPECT_EQ(2u, count) << text;  // two runs
    // The masked start line is the real command line apart from the secret.
    const size_t start = Find(events, "start (", firstRun);
    std::string unmasked = events[start];
    unmasked.replace(unmasked.find("\"***\""), 5, "\"s3cr3t\"");
    EXPECT_EQ(line, unmasked);
}

TEST(Log, PathThatCannotBeWrittenChangesNothingElse)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("readonly.log", "kept");
    CreateDirectoryA(medium.Path("afolder").c_str(), nullptr);
    RunResult baseline = RunMedium(medium);
    ASSERT_EQ(1u, baseline.fakes.size()) << baseline.Report();

    for (const char* log : {"missing\\folder\\run.log", "readonly.log", "afolder"}) {
        SCOPED_TRACE(log);
        DeleteFileA(medium.FakeLog().c_str());
        SetFileAttributesA(medium.Path("readonly.log").c_str(), FILE_ATTRIBUTE_READONLY);
        HANDLE probe = CreateFileA(medium.Path("readonly.log").c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            // Known difference: Wine run by root opens a read-only file for
            // writing, as root may; Windows refuses.
            CloseHandle(probe);
            SetFileAttributesA(medium.Path("readonly.log").c_str(), FILE_ATTRIBUTE_NORMAL);
            if (std::string(log) == "readonly.log")
                continue;
        }
        RunOptions options;
        options.args = std::string("-log ") + log;
        RunResult r = RunMedium(medium, options);
        SetFileAttributesA(medium.Path("readonly.log").c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(0u, r.exitCode) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        ASSERT_EQ(1u, r.fakes.size()) << r.Report();
        EXPECT_EQ(StableArguments(baseline.fakes[0].argv), StableArguments(r.fakes[0].argv));
        EXPECT_EQ("kept", medium.ReadFile("readonly.log"));
        EXPECT_FALSE(medium.Exists("missing"));
    }
}

namespace {

std::string AnsiFromUtf8(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), n, &ansi[0], m, nullptr, nullptr);
    return ansi;
}

}  // namespace

TEST(DryRun, StartsNothingAndPrintsTheCommandLineANormalRunStarts)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("setup.ini", "[Setup]\r\nName=Demo App\r\nExitImmediately=1\r\n"
                                  "[Java]\r\nInstallerJar=setup*.jar\r\n"
                                  "[JVM]\r\nPath=.\\jre\r\nProgramParameters=-mode \"full install\"\r\n"
                                  "[JVM_PROPERTIES]\r\nquote=say \"hi\"\r\nfolder=C:\\a b\\\r\n");
    const std::map<std::string, std::string> before = Snapshot(medium);
    RunOptions options;
    options.args = "-dryrun";
    options.captureOutput = true;
    RunResult dry = RunMedium(medium, options);
    ASSERT_FALSE(dry.timedOut) << dry.Report();
    EXPECT_EQ(0u, dry.exitCode) << dry.Report();
    EXPECT_TRUE(dry.dialogs.empty()) << dry.Report();
    EXPECT_TRUE(dry.fakes.empty()) << dry.Report();
    EXPECT_EQ(before, Snapshot(medium));

    const std::vector<std::string> report = Lines(dry.output);
    const std::string prefix = "dry run stops before: start (process, not awaited): ";
    const size_t at = Find(report, prefix);
    ASSERT_LT(at, report.size()) << dry.output;
    EXPECT_LT(Find(report, "Windows version: "), at) << dry.output;
    EXPECT_LT(Find(report, "gate AllowedWindowsVersions: yes"), at) << dry.output;
    EXPECT_LT(Find(report, "Java launcher chosen: "), at) << dry.output;
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ("exit code 0", report[report.size() - 2]) << dry.output;
    EXPECT_EQ(0u, report.back().find("summary: launcher ")) << dry.output;
    EXPECT_NE(std::string::npos, report.back().find(", not started (dry run), exit code 0"))
        << dry.output;
    // The report is UTF-8, as the log; the command line is in the code page.
    const std::string printed = AnsiFromUtf8(report[at].substr(prefix.size()));

    RunResult real = RunMedium(medium);
    ASSERT_EQ(1u, real.fakes.size()) << real.Report();
    EXPECT_EQ(StableArguments(real.fakes[0].argv), StableArguments(SplitCommandLine(printed)))
        << printed;
}

// The report on a file or a pipe is in the log's encoding (UTF-8), so that
// a text outside ASCII reads the same in both.
TEST(DryRun, ReportInAFileIsEncodedAsTheLog)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("setup.ini", "[Setup]\r\nExitImmediately=1\r\n[Java]\r\nInstallerJar=setup*.jar\r\n"
                                  "[JVM]\r\nPath=.\\jre\r\n[JVM_PROPERTIES]\r\ncity=Z\xfcrich\r\n");
    RunOptions options;
    options.args = "-dryrun -log \"" + medium.Path("dry.log") + "\"";
    options.captureOutput = true;
    RunResult dry = RunMedium(medium, options);
    ASSERT_FALSE(dry.timedOut) << dry.Report();
    EXPECT_EQ(0u, dry.exitCode) << dry.Report();
    EXPECT_NE(std::string::npos, dry.output.find("Z\xc3\xbcrich")) << dry.output;
    EXPECT_EQ(std::string::npos, dry.output.find("Z\xfcrich")) << dry.output;
    EXPECT_NE(std::string::npos, medium.ReadFile("dry.log").find("Z\xc3\xbcrich"));
}

TEST(DryRun, StopsBeforeTheFirstWriteOfAPrerequisiteOrATask)
{
    // DirectX on Windows 98: the question is answered as unattended; the
    // resume entry would be written first.
    {
        Medium medium;
        medium.WriteFile("setup.ini", "[Setup]\r\nCheckDirectX=1\r\n");
        medium.AddFake("DirectX6_W98.exe");
        medium.AddFake("resume.exe");
        RegistryStage registry;
        registry.DeleteKey(HKEY_LOCAL_MACHINE, kDirectXKey);
        registry.SetString(HKEY_LOCAL_MACHINE, kInstallerKey, "LastRun", medium.Path("resume.exe"));
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
        RunOptions options;
        options.windowsVersion = "win98";
        options.args = "-dryrun";
        options.captureOutput = true;
        RunResult r = RunMedium(medium, options);
        EXPECT_EQ(0u, r.exitCode) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << r.Report();
        EXPECT_EQ("(missing)", ReadValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot"));
        EXPECT_NE(std::string::npos, r.output.find("message box \"  DirectX Update\" (not shown): "))
            << r.output;
        EXPECT_NE(std::string::npos,
                  r.output.find("dry run stops before: write registry value " +
                                std::string(kRunOnceKey) + " RestartAfterReboot: "))
            << r.output;
    }
    // -jrejws: its answer script would be written first.
    {
        Medium medium;
        medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
        medium.AddFake("runtime.exe");
        const std::map<std::string, std::string> before = Snapshot(medium);
        RunOptions options;
        options.args = "-jrejws -dryrun";
        options.captureOutput = true;
        RunResult r = RunMedium(medium, options);
        EXPECT_EQ(0u, r.exitCode) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << r.Report();
        EXPECT_EQ(before, Snapshot(medium));
        EXPECT_NE(std::string::npos,
                  r.output.find("dry run stops before: write file " + medium.Path("jre.iss")))
            << r.output;
    }
}

// The paths that show a box or dialog in a normal run: no window at all,
// each one logged with the answer it got, and the documented code.
TEST(Unattended, NoWindowAndTheDocumentedCode)
{
    struct Case {
        const char* name;
        unsigned long code;
        const char* logged;  // the event the log holds for the window
        std::function<void(const Medium&, RunOptions&, RegistryStage&)> stage;
    };
    const Case cases[] = {
        {"no Java, debug mode", 13, "message box \"Java(TM) Virtual Machine not found\" (not shown): ",
         [](const Medium& m, RunOptions& o, RegistryStage&) {
             m.WriteFile("setup.jar", "jar");  // a medium, without its Java runtime
             o.args = "-unattended -d -log run.log";
         }},
        {"version not allowed", 11, "message box \"Wrong Windows Version\" (not shown): ",
         [](const Medium& m, RunOptions& o, RegistryStage&) {
             m.WriteFile("setup.ini", "[Setup]\r\nAllowedWindowsVersions=WIN98\r\n");
             o.windowsVersion = "winxp";
         }},
        {"duplicate entries, then the installer", 0,
         "message box \"Warning: Duplicate Entry\" (not shown): ",
         [](const Medium& m, RunOptions&, RegistryStage&) {
             StageJava(m);
             m.WriteFile("setup.ini", "[Setup]\r\nName=A\r\nName=B\r\n[Java]\r\n"
                                      "InstallerJar=setup*.jar\r\n[JVM]\r\nPath=.\\jre\r\n"
                                      "[Setup]\r\nExitImmediately=1\r\n");
         }},
        {"Winsock 2 warning", 14, "dialog \"Warning: Winsock2 required\" (not shown) -> Cancel",
         [](const Medium& m, RunOptions& o, RegistryStage& r) { Windows95WithoutWinsock(r, m, o); }},
        {"by the INI key, help after an unknown word", 10, "dialog \"setup\" (not shown) -> OK",
         [](const Medium& m, RunOptions& o, RegistryStage&) {
             m.WriteFile("setup.ini", "[Setup]\r\nUnattended=1\r\nLogFile=run.log\r\n");
             o.args = "what";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium;
        RegistryStage registry;
        RunOptions options;
        c.stage(medium, options, registry);
        if (options.args.empty())
            options.args = "-unattended -log run.log";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(c.code, r.exitCode) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        const std::string log = medium.ReadFile("run.log");
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
    }
}

// The C runtime's restart question: answered with OK, and Windows is left
// for the deployment to restart.
TEST(Unattended, CRuntimeRestartQuestion)
{
    Medium medium("probe.exe", "prereq_probe.exe");
    medium.AddFake("vcredist_enu.exe");
    RunOptions options;
    options.windowsVersion = "winxp";
    options.args = "crt 0409 u";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ("end", medium.ReadFile("result.txt")) << r.Report();
    EXPECT_EQ(3010u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    const std::string log = medium.ReadFile("probe.log");
    EXPECT_NE(std::string::npos,
              log.find("message box \"  VC Runtime Environment Update\" (not shown): ")) << log;
    EXPECT_NE(std::string::npos, log.find(" -> OK")) << log;
}

// A medium with a launcher but neither a jar nor a class: nothing is started,
// and the run does not end as a success, whether the user is there or not.
TEST(NoInstaller, NothingStartedAndItsOwnCode)
{
    const struct {
        const char* name;
        const char* ini;
        const char* args;
        const char* text;  // after the medium's folder
        bool shown;
    } cases[] = {
        {"wildcard, shown", "[Setup]\r\nExitImmediately=1\r\n[Java]\r\nInstallerJar=setup-*.jar\r\n"
                            "[JVM]\r\nPath=jre\r\n",
         "-log run.log", "No installer found: no file matches setup-*.jar in %s and no MainClass is set.",
         true},
        {"named jar, unattended", "[Setup]\r\nExitImmediately=1\r\n[Java]\r\nInstallerJar=app.jar\r\n"
                                  "MainClass=\r\n[JVM]\r\nPath=jre\r\n",
         "-unattended -log run.log", "No installer found: there is no file %sapp.jar and no MainClass is set.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium;
        medium.AddFake("jre\\bin\\javaw.exe");
        medium.WriteFile("setup.ini", c.ini);
        RunOptions options;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(18u, r.exitCode) << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << r.Report();
        std::string text = c.text;
        text.replace(text.find("%s"), 2, medium.Dir());
        if (c.shown) {
            ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
            EXPECT_EQ("No Installer Found", r.dialogs[0].caption);
            EXPECT_EQ(text, r.dialogs[0].text);
        } else {
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        }
        const std::vector<std::string> events = LogEvents(medium.ReadFile("run.log"));
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(std::string("message box \"No Installer Found\"") + (c.shown ? "" : " (not shown)") +
                      ": " + text + " -> OK",
                  events[events.size() - 3]);
        EXPECT_EQ("exit code 18", events[events.size() - 2]);
        EXPECT_EQ("summary: no Java installer started, exit code 18", events.back());
    }
}

// The log names what setup.exe passed over: keys and sections it does not
// know, words of the command line it did not take, an INI file it did not
// look for beside the program.
TEST(Log, ExplainsTheMediumsOwnMistakes)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("setup.ini", "[Setup]\r\nExitImmediately=1\r\nQiet=1\r\n[Java]\r\n"
                                  "InstallerJar=setup*.jar\r\n[Jvm]\r\nPath=.\\jre\r\n");
    RunOptions options;
    options.args = "/S -unattended -log run.log";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(10u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    const std::vector<std::string> events = LogEvents(medium.ReadFile("run.log"));
    const std::string ini = "in " + medium.Path("setup.ini") + ": ";
    size_t at = 0;
    for (const std::string& expected :
         {"INI file read: " + medium.Path("setup.ini"),
          ini + "key \"Qiet\" is not recognised: did you mean \"Quiet\"?",
          ini + "section \"Jvm\" is not recognised; section names are case-sensitive: did you mean "
                "\"JVM\"? setup.exe reads none of the keys under it",
          std::string("command-line word not taken: /S"),
          std::string("dialog \"setup\" (not shown) -> OK")}) {
        const size_t next = Find(events, expected, at);
        ASSERT_LT(next, events.size()) << "missing or out of order: " << expected;
        at = next;
    }

    // Started from another folder: the file beside the program is named.
    Medium elsewhere;
    options.cwd = elsewhere.Dir();
    options.args = "-unattended -log " + elsewhere.Path("run.log");
    r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    const std::vector<std::string> other = LogEvents(elsewhere.ReadFile("run.log"));
    EXPECT_LT(Find(other, "INI file not read (missing or unreadable): " + elsewhere.Path("setup.ini")),
              other.size());
    EXPECT_LT(Find(other, "the INI file is not in the current folder but beside the program: " +
                              medium.Path("setup.ini") +
                              "; setup.exe reads it from the current folder only"),
              other.size());
}

// The log is UTF-8 with a byte-order mark at the start of a new file, so
// characters beyond ASCII read the same in any viewer; a second run appends
// without a second mark.
TEST(Log, Utf8WithByteOrderMark)
{
    Medium medium;
    StageJava(medium);
    medium.WriteFile("setup.ini", "[Setup]\r\nName=Caf\xE9 \xAE\r\nExitImmediately=1\r\n"
                                  "[Java]\r\nInstallerJar=setup*.jar\r\n[JVM]\r\nPath=.\\jre\r\n");
    RunOptions options;
    options.args = "-log run.log";
    for (int run = 0; run < 2; ++run) {
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        // The fake log holds the starts of both runs.
        ASSERT_EQ(run + 1u, r.fakes.size()) << r.Report();
        // The installer still gets the name in the ANSI code page.
        EXPECT_EQ("Caf\xE9 \xAE",
                  PropertySent(r.fakes.back().argv, "com.orbelta.application.name"));
    }
    const std::string text = medium.ReadFile("run.log");
    EXPECT_EQ(0u, text.find(kByteOrderMark));
    EXPECT_EQ(std::string::npos, text.find(kByteOrderMark, 1));
    EXPECT_NE(std::string::npos, text.find("\"Caf\xC3\xA9 \xC2\xAE\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("Caf\xE9")) << text;
    // Every line is valid UTF-8.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        ASSERT_NE(9u, more) << "at " << i;
        for (; more > 0; --more)
            ASSERT_EQ(0x80, static_cast<unsigned char>(text[++i]) & 0xC0) << "at " << i;
    }
    const std::vector<std::string> events = LogEvents(text);
    EXPECT_LT(Find(events, "Windows version: "), events.size());
    EXPECT_NE(std::string::npos, events[Find(events, "Windows version: ")].find(" (identifier "));
}
