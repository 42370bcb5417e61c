// The one-file setup end to end: a medium packed by setup-pack.exe, started
// from a download folder as a user starts it. What the Java installer
// receives, what is left behind, what a damaged download does, and the
// options that pass through to setup.exe.
#include "tests/harness/Harness.h"

#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using namespace harness;

namespace {

const char kDamaged[] = "The setup file is damaged or incomplete. Download it again.";

const char kIni[] =
    "[Setup]\r\nExitImmediately=1\r\nCheckWinsockVersion=0\r\n"
    "[Java]\r\nInstallerJar=setup*.jar\r\nClassPath=.\r\n"
    "[JVM]\r\nPath=jre\r\nRequiredMajorVersion=1\r\nRequiredMinorVersion=4\r\n"
    "RequiredBuildVersion=2\r\nRequiredVendor=SUN\r\nRequiredType=JRE\r\n";

// A medium whose launchers log to the download folder's fake log, so the
// runs of either are read from there.
void StageMedium(const Medium& medium, const Medium& download, const std::string& ini = kIni,
                 const std::vector<std::string>& launcher = {})
{
    medium.WriteFile("setup.ini", ini);
    medium.WriteFile("setup.jar", std::string(20000, 'j'));
    std::vector<std::string> sidecar = launcher;
    sidecar.push_back("log=" + download.FakeLog());
    medium.AddFake("jre\\bin\\javaw.exe", sidecar);
    medium.AddFake("jre\\bin\\java.exe", sidecar);
}

struct Console {
    DWORD exitCode = 0;
    std::string output;
};

// A console program of BinDir with the arguments, its output in a file.
Console RunConsole(const std::string& program, const std::string& args, const std::string& outFile)
{
    Console result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    CHandle out(CreateFileA(outFile.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = out.Get();
    std::string commandLine = "\"" + BinDir() + program + "\" " + args;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << program << " not started: " << GetLastError();
        return result;
    }
    CloseHandle(process.hThread);
    CHandle running(process.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running.Get(), 120000));
    GetExitCodeProcess(running.Get(), &result.exitCode);
    out.Close();
    std::ifstream in(outFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

// Packs the medium into the download folder as product.exe (or output),
// with the starter of this build (the shipped one in the i686 tier).
void Pack(const Medium& medium, const Medium& download, const std::string& output = "product.exe",
          const std::string& options = "")
{
    const Console c = RunConsole("setup-pack.exe",
                                 options + " --starter \"" + BinDir() + "setup-starter.exe\" -o \"" +
                                     download.Path(output) + "\" \"" +
                                     medium.Dir().substr(0, medium.Dir().size() - 1) + "\"",
                                 download.Path("pack.out"));
    ASSERT_EQ(0u, c.exitCode) << c.output;
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The private folders in the places the starter makes them.
std::set<std::string> PrivateFolders()
{
    std::set<std::string> found;
    char temp[MAX_PATH], windows[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    GetWindowsDirectoryA(windows, sizeof windows);
    for (const std::string& base : {std::string(temp), std::string(windows) + "\\Temp\\"}) {
        WIN32_FIND_DATAA data;
        CFindHandle search(FindFirstFileA((base + "setup-*").c_str(), &data));
        if (!search.IsValid())
            continue;
        do
            found.insert(base + data.cFileName);
        while (FindNextFileA(search.Get(), &data));
    }
    return found;
}

bool SamePath(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
}

const FakeRun* Launcher(const RunResult& r)
{
    for (const FakeRun& f : r.fakes)
        if (f.Name() == "javaw.exe" || f.Name() == "java.exe")
            return &f;
    return nullptr;
}

bool Ended(const FakeRun& run)
{
    return std::find(run.events.begin(), run.events.end(), "exit 0") != run.events.end();
}

const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A RunOnce value as the system holds it, in the code page ("" for none).
std::string RunOnceValue(HKEY root, const char* name)
{
    HKEY key = nullptr;
    char value[2048] = "";
    DWORD size = sizeof value - 1;
    if (RegOpenKeyExA(root, kRunOnce, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
            value[0] = '\0';
        RegCloseKey(key);
    }
    return value;
}

// The program of a command, without its quotes.
std::string ProgramOf(const std::string& command)
{
    if (!command.empty() && command[0] == '"')
        return command.substr(1, command.find('"', 1) - 1);
    return command.substr(0, command.find(' '));
}

// Starts a program as Windows starts a RunOnce entry and waits for it.
DWORD RunCommand(std::string command)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << command << " not started: " << GetLastError();
        return 0;
    }
    CloseHandle(process.hThread);
    CHandle running(process.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running.Get(), 120000));
    DWORD code = 0;
    GetExitCodeProcess(running.Get(), &code);
    return code;
}

bool IsResumeFolder(const std::string& path)
{
    return path.find("\\setup-resume-") != std::string::npos;
}

}  // namespace

// The packed medium runs as the folder does: the Java installer gets the same
// properties, apart from the folder they name; it runs from a new private
// folder, which is gone once the installer (not awaited: ExitImmediately=1)
// has ended. Libraries planted beside the download are not loaded (the
// version library cannot be shown so under Wine: see ConfigE2ETest).
TEST(OneFile, PackedMediumRunsAsTheFolderAndLeavesNothing)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download, kIni, {"sleep=3000"});
    Pack(medium, download);

    // From the folder first: the launchers log to the download's fake log.
    RunResult fromFolder = RunMedium(medium);
    const std::vector<FakeRun> folderRuns = ReadFakeLog(download.FakeLog());
    ASSERT_FALSE(folderRuns.empty()) << fromFolder.Report();
    const std::vector<std::string> folderArgv = folderRuns[0].argv;
    DeleteFileA(download.FakeLog().c_str());

    RegistryStage registry;
    for (const char* name : {"shell32", "comctl32"}) {
        download.CopyFromBin("planted.dll", std::string(name) + ".dll");
        for (const char* exe : {"product.exe", "setup.exe"})
            registry.SetString(HKEY_CURRENT_USER,
                               std::string("Software\\Wine\\AppDefaults\\") + exe + "\\DllOverrides",
                               name, "native,builtin");
    }
    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.settleMs = 0;  // nothing may be left for the harness to wait for
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();

    // From a folder of its own below a temporary folder, named unpredictably
    // (the setup's folder, as it hands it on; paths of programs are short).
    std::string folder = PropertySent(run->argv, "com.orbelta.install.jvmlocation");
    ASSERT_EQ(folder.size() - 4, folder.rfind("\\jre")) << folder;
    folder.resize(folder.size() - 4);
    const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
    EXPECT_EQ(0u, leaf.find("setup-")) << folder;
    EXPECT_EQ(22u, leaf.size()) << folder;
    EXPECT_EQ(std::string::npos, leaf.find_first_not_of("setup-0123456789abcdef")) << folder;
    EXPECT_EQ(download.Path("product.exe"), run->Env("SETUP_ONE_FILE"));

    // The same properties, but for the two that name the folder.
    ASSERT_EQ(folderArgv.size(), run->argv.size()) << r.Report();
    for (size_t i = 1; i < folderArgv.size(); ++i) {
        const std::string& a = folderArgv[i];
        const std::string key = a.substr(0, a.find('='));
        if (key == "-Dcom.orbelta.install.jvmlocation" || key == "-Dcom.orbelta.native.setup.path" ||
            (key.find(".drives.") != std::string::npos && key.find(".free") != std::string::npos)) {
            EXPECT_EQ(key, run->argv[i].substr(0, run->argv[i].find('=')));
        } else if (i + 1 < folderArgv.size()) {
            EXPECT_EQ(a, run->argv[i]) << i;
        }
    }

    // The starter waited for the installer it did not start, then cleaned up.
    EXPECT_TRUE(Ended(*run)) << r.Report();
    EXPECT_FALSE(IsFolder(folder)) << folder;
    EXPECT_EQ(before, PrivateFolders());
    for (const char* name : {"shell32", "comctl32"})
        EXPECT_FALSE(download.Exists(std::string(name) + ".dll.loaded")) << name;
}

// Dozens of libraries and programs planted beside the download and beside
// the medium's setup.exe, under the names of what the starter and setup.exe
// (and the system libraries they use) load or start by name: none is
// loaded or started, in a one-file run nor in a run from the folder. Wine
// is told to prefer a library found in the search over its own, as Windows
// would take one from the program's folder. Known difference: the version
// library is left out, as Wine's own user32 imports it and would load a
// planted copy before the program runs (see ConfigE2ETest).
TEST(OneFile, DozensOfPlantedLibrariesAndProgramsAreNeitherLoadedNorStarted)
{
    const char* const libraries[] = {
        "uxtheme", "dwmapi", "cryptbase", "ntmarta", "profapi", "userenv", "sspicli",
        "apphelp", "propsys", "shell32", "comctl32", "shlwapi", "netapi32",
        "ws2_32", "wsock32", "msi", "setupapi", "winmm", "oleacc", "mpr", "secur32",
        "cryptsp", "rsaenh", "wininet", "urlmon", "iphlpapi", "dnsapi", "mswsock",
        "wtsapi32", "msimg32", "riched20", "shfolder", "dbghelp"};
    const char* const programs[] = {"msiexec.exe", "net.exe", "cmd.exe", "rundll32.exe",
                                    "regsvr32.exe", "explorer.exe", "javaw.exe", "java.exe",
                                    "conhost.exe", "wusa.exe"};
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    RegistryStage registry;
    for (const char* name : libraries) {
        download.CopyFromBin("planted.dll", std::string(name) + ".dll");
        medium.CopyFromBin("planted.dll", std::string(name) + ".dll");
        for (const char* exe : {"product.exe", "setup.exe"})
            registry.SetString(HKEY_CURRENT_USER,
                               std::string("Software\\Wine\\AppDefaults\\") + exe + "\\DllOverrides",
                               name, "native,builtin");
    }
    for (const char* program : programs) {
        download.AddFake(program, {"log=" + download.Path("planted.log")});
        if (!medium.Exists(program))
            medium.AddFake(program, {"log=" + download.Path("planted.log")});
    }
    for (Medium* run : {&download, &medium}) {
        RunOptions options;
        options.args = "-unattended";
        RunResult r = RunMedium(*run, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(0u, r.exitCode) << r.Report();
    }
    // The medium's own launcher ran each time (it logs to the download's
    // fake log), from the medium's jre; no planted program ran.
    const std::vector<FakeRun> launchers = ReadFakeLog(download.FakeLog());
    EXPECT_EQ(2u, launchers.size());
    for (const FakeRun& run : launchers)
        EXPECT_NE(std::string::npos, run.program.find("\\jre\\bin\\")) << run.program;
    for (const char* name : libraries) {
        EXPECT_FALSE(download.Exists(std::string(name) + ".dll.loaded")) << name;
        EXPECT_FALSE(medium.Exists(std::string(name) + ".dll.loaded")) << name;
    }
    EXPECT_TRUE(ReadFakeLog(download.Path("planted.log")).empty());
}

// msiexec.exe beside the download is not the one -msi starts.
TEST(OneFile, PlantedMsiexecBesideTheDownloadIsNotStarted)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    download.AddFake("msiexec.exe");
    PlacedFake systemMsi(download, SystemDir() + "msiexec.exe");
    RunOptions options;
    options.args = "-msi pkg.msi";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    EXPECT_TRUE(SamePath(systemMsi.Path(), r.fakes[0].program)) << r.Report();
}

// A download cut short or with a byte changed: one message, its own exit
// code, nothing started, nothing left. Unattended: the log tells it instead.
TEST(OneFile, DamagedDownloadsAreRefused)
{
    Medium medium;
    Medium download("product.exe", "setup-starter.exe");
    StageMedium(medium, download);
    Pack(medium, download);
    const std::string good = download.ReadFile("product.exe");
    std::ifstream starter(BinDir() + "setup-starter.exe", std::ios::binary | std::ios::ate);
    const size_t archive = static_cast<size_t>(starter.tellg());

    struct Case {
        const char* what;
        std::string bytes;
        const char* args;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - good.size() / 3), ""},
        {"a byte changed", good, ""},
        {"cut short, unattended", good.substr(0, good.size() - 10), "-unattended -log"},
    };
    // In the installer jar's data: the damage shows as it is written.
    cases[1].bytes[archive + (good.size() - archive) / 2] ^= 0x55;

    const std::set<std::string> before = PrivateFolders();
    for (const Case& c : cases) {
        Medium damaged("product.exe", "setup-starter.exe");
        damaged.WriteFile("product.exe", c.bytes);
        RunOptions options;
        const std::string log = damaged.Path("run.log");
        options.args = *c.args ? std::string(c.args) + " \"" + log + "\"" : "";
        RunResult r = RunMedium(damaged, options);
        EXPECT_FALSE(r.timedOut) << c.what;
        EXPECT_EQ(19u, r.exitCode) << c.what << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << c.what << r.Report();
        if (*c.args) {
            EXPECT_TRUE(r.dialogs.empty()) << c.what << r.Report();
            EXPECT_NE(std::string::npos, damaged.ReadFile("run.log").find(kDamaged)) << c.what;
        } else {
            ASSERT_EQ(1u, r.dialogs.size()) << c.what << r.Report();
            EXPECT_EQ("Setup", r.dialogs[0].caption);
            EXPECT_EQ(kDamaged, r.dialogs[0].text);
        }
        EXPECT_EQ(before, PrivateFolders()) << c.what;
    }
}

// -unattended -log: no window, one log with the starter's events and the
// setup's, and the exit code of the awaited installer passed back.
TEST(OneFile, UnattendedRunLogsBothAndPassesTheExitCodeBack)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    std::string ini = kIni;
    ini.replace(ini.find("ExitImmediately=1"), 17, "ExitImmediately=0");
    StageMedium(medium, download, ini, {"exit=7"});
    Pack(medium, download);
    RunOptions options;
    options.args = "-unattended -log \"" + download.Path("setup.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_NE(nullptr, Launcher(r)) << r.Report();
    EXPECT_EQ(7u, r.exitCode) << r.Report();
    const std::string log = download.ReadFile("setup.log");
    for (const char* line : {"one-file setup: started as ", "one-file setup: private folder ",
                             "one-file setup: extracted ", "one-file setup: start \"",
                             "start (process, awaited)", "one-file setup: setup.exe ended with exit code 7",
                             "one-file setup: removed "})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    // The starter's lines come before and after the setup's.
    EXPECT_LT(log.find("one-file setup: extracted "), log.find("start (process, awaited)"));
    EXPECT_LT(log.find("start (process, awaited)"), log.find("one-file setup: removed "));
}

// -dryrun reaches the setup as it is and starts nothing; the folder goes.
TEST(OneFile, DryRunStartsNothing)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.args = "-dryrun -log \"" + download.Path("dry.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    EXPECT_TRUE(r.fakes.empty()) << r.Report();
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    const std::string log = download.ReadFile("dry.log");
    EXPECT_NE(std::string::npos, log.find("dry run stops before: ")) << log;
    EXPECT_EQ(before, PrivateFolders());
}

// -extract DIR writes the medium and ends; files that exist are never
// written over.
TEST(OneFile, ExtractWritesTheMediumIntoAFolder)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    RunOptions options;
    options.args = "-extract \"" + download.Path("out dir") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.fakes.empty()) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    for (const char* file : {"setup.exe", "setup.ini", "setup.jar", "jre\\bin\\javaw.exe",
                             "jre\\bin\\javaw.exe.fake"})
        EXPECT_EQ(medium.ReadFile(file), download.ReadFile(std::string("out dir\\") + file))
            << file;

    download.WriteFile("out dir\\setup.ini", "mine");
    options.args += " -unattended";
    r = RunMedium(download, options);
    EXPECT_EQ(20u, r.exitCode) << r.Report();
    EXPECT_EQ("mine", download.ReadFile("out dir\\setup.ini"));

    // A damaged download ends the run with nothing written (the seal finds
    // it before the CRC would; tests/win/StarterFilesWinTest.cpp shows a CRC
    // failure half-way), and a second run of a good download into the same
    // folder then succeeds. The changed byte is in the last file, the fake
    // launcher's sidecar, stored as it is.
    const std::string good = download.ReadFile("product.exe");
    std::string damaged = good;
    const size_t sidecar = damaged.rfind("log=");
    ASSERT_NE(std::string::npos, sidecar);
    damaged[sidecar] = 'L';
    download.WriteFile("product.exe", damaged);
    options.args = "-extract \"" + download.Path("second") + "\" -unattended";
    r = RunMedium(download, options);
    EXPECT_EQ(19u, r.exitCode) << r.Report();
    WIN32_FIND_DATAA data;
    CFindHandle search(FindFirstFileA(download.Path("second\\*").c_str(), &data));
    std::vector<std::string> names;
    if (search.IsValid())
        do
            if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..")
                names.push_back(data.cFileName);
        while (FindNextFileA(search.Get(), &data));
    EXPECT_TRUE(names.empty()) << names.size() << " " << (names.empty() ? "" : names[0]);
    download.WriteFile("product.exe", good);
    r = RunMedium(download, options);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_EQ(medium.ReadFile("setup.jar"), download.ReadFile("second\\setup.jar"));
}

// The default packs with LZMA where it is smaller; that program runs as the
// one packed with Deflate, and -extract gives the same files from either.
TEST(OneFile, LzmaAndDeflatePackedMediaRunAndExtractAlike)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    // Text of the kind a runtime image holds, larger than one piece of the
    // starter's window when unpacked.
    std::string modules;
    uint32_t state = 11;
    while (modules.size() < (1500u << 10)) {
        state = state * 1103515245u + 12345u;
        modules += "java/lang/Class" + std::to_string(state >> 22) + (state & 0x100 ? ".class\n" : "\n");
    }
    medium.WriteFile("jre\\lib\\modules", modules);
    Pack(medium, download);
    Pack(medium, download, "deflated.exe", "--compression deflate");
    const std::string lzma = download.ReadFile("product.exe"), deflated = download.ReadFile("deflated.exe");
    EXPECT_LT(lzma.size(), deflated.size());
    // The method field of the entry's local header (its name follows the
    // 30-byte header).
    auto method = [](const std::string& file) {
        const size_t name = file.find("jre/lib/modules");
        return name == std::string::npos || name < 30 ? -1 : (file[name - 30 + 8] & 0xff);
    };
    EXPECT_EQ(14, method(lzma));
    EXPECT_EQ(8, method(deflated));

    RunResult r = RunMedium(download);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    EXPECT_NE(nullptr, Launcher(r)) << r.Report();

    for (const char* program : {"product.exe", "deflated.exe"}) {
        Medium copy(program, "setup-starter.exe");
        copy.WriteFile(program, program == std::string("product.exe") ? lzma : deflated);
        RunOptions options;
        options.args = "-extract \"" + copy.Path("out") + "\"";
        RunResult extracted = RunMedium(copy, options);
        EXPECT_EQ(0u, extracted.exitCode) << program << extracted.Report();
        for (const char* file : {"setup.exe", "setup.ini", "setup.jar", "jre\\bin\\javaw.exe",
                                 "jre\\lib\\modules"})
            EXPECT_TRUE(medium.ReadFile(file) == copy.ReadFile(std::string("out\\") + file))
                << program << ": " << file;
    }
}

// An option word after -extract is no folder: the starter ends with code 10
// and writes nothing (a folder "-unattended" once took the medium).
TEST(OneFile, ExtractTakesNoOptionWordAsItsFolder)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    RunOptions options;
    options.args = "-extract -unattended -log x.log";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(10u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.fakes.empty()) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    EXPECT_FALSE(download.Exists("-unattended"));
    EXPECT_NE(std::string::npos, download.ReadFile("x.log").find("-extract needs the folder"))
        << download.ReadFile("x.log");
}

// setup-pack writing into the medium folder leaves its output out of the
// archive, as Windows names the folder: the second run gives the same bytes.
TEST(OneFile, PackedIntoTheMediumFolderTwiceGivesTheSameProgram)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    const std::string dir = medium.Dir().substr(0, medium.Dir().size() - 1);
    std::string first;
    for (int run = 0; run < 2; ++run) {
        const Console c = RunConsole("setup-pack.exe",
                                     "--starter \"" + BinDir() + "setup-starter.exe\" -o \"" +
                                         medium.Path("product.exe") + "\" \"" + dir + "\"",
                                     download.Path("pack.out"));
        ASSERT_EQ(0u, c.exitCode) << c.output;
        EXPECT_NE(std::string::npos, c.output.find("setup-pack: product.exe is the program being "
                                                   "written: left out of the archive"))
            << c.output;
        if (run == 0)
            first = medium.ReadFile("product.exe");
        else
            EXPECT_TRUE(first == medium.ReadFile("product.exe")) << "the second run differs";
    }
}

// An icon file of square 32-bit images of these sizes.
std::string IconFile(const std::vector<unsigned>& sizes)
{
    auto put = [](std::string& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string head, images;
    put(head, 0, 2);
    put(head, 1, 2);
    put(head, static_cast<uint32_t>(sizes.size()), 2);
    for (unsigned n : sizes) {
        std::string image;
        for (uint32_t v : {40u, n, 2 * n})
            put(image, v, 4);
        put(image, 1, 2);
        put(image, 32, 2);
        image.append(24, '\0');
        image.append(n * n * 4, '\x7f');           // the colours
        image.append((n + 31) / 32 * 4 * n, '\0');  // the mask
        head += static_cast<char>(n);
        head += static_cast<char>(n);
        put(head, 0, 2);
        put(head, 1, 2);
        put(head, 32, 2);
        put(head, static_cast<uint32_t>(image.size()), 4);
        put(head, static_cast<uint32_t>(6 + 16 * sizes.size() + images.size()), 4);
        images += image;
    }
    return head + images;
}

// The packed program shows the product, not the starter: the version library
// reads the [Pack] section's texts with the options over them and the name
// from [Setup] Name; the icon group holds the icon's sizes, and the system
// draws from it. The program still runs its medium.
TEST(OneFile, ProductsNameVersionAndIconAreOnThePackedProgram)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    std::string ini = kIni;
    ini.replace(0, 9, "[Setup]\r\nName=Produkt \xc3\x84rger\r\n");
    StageMedium(medium, download,
                ini + "[Pack]\r\nIcon=art\\product.ico\r\nCompany=Example Ltd\r\n"
                      "ProductVersion=2.5.1\r\n");
    medium.WriteFile("art\\product.ico", IconFile({16, 32, 48}));
    Pack(medium, download, "product.exe", "--product-version 3.1.4 --copyright \"(C) 2026 Example\"");

    const std::wstring program = harness::Widen(download.Path("product.exe"));
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    auto text = [&info](const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        return VerQueryValueW(info.data(), path.c_str(), &value, &length) && value
                   ? std::wstring(static_cast<const wchar_t*>(value))
                   : std::wstring(L"(none)");
    };
    EXPECT_EQ(L"Produkt \u00c4rger", text(L"ProductName"));
    EXPECT_EQ(L"Produkt \u00c4rger Setup", text(L"FileDescription"));
    EXPECT_EQ(L"Example Ltd", text(L"CompanyName"));
    EXPECT_EQ(L"3.1.4", text(L"ProductVersion"));
    EXPECT_EQ(L"(C) 2026 Example", text(L"LegalCopyright"));
    EXPECT_EQ(L"product.exe", text(L"OriginalFilename"));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(0x00030001u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00040000u, fixed->dwFileVersionLS);

    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, image);
    HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(nullptr, group);
    const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(image, group)));
    std::vector<int> widths;
    for (int i = 0; i < (directory[4] | directory[5] << 8); ++i)
        widths.push_back(directory[6 + 14 * i]);
    EXPECT_EQ((std::vector<int>{16, 32, 48}), widths);
    HICON icon = static_cast<HICON>(LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(nullptr, icon);
    if (icon)
        DestroyIcon(icon);
    FreeLibrary(image);

    RunResult r = RunMedium(download);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_NE(nullptr, Launcher(r)) << r.Report();
}

// A medium whose setup program is renamed (install.exe reading install.ini)
// packs with --exe and runs as its folder does.
TEST(OneFile, RenamedSetupProgramPacksAndRuns)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    ASSERT_TRUE(MoveFileA(medium.Path("setup.exe").c_str(), medium.Path("install.exe").c_str()));
    ASSERT_TRUE(MoveFileA(medium.Path("setup.ini").c_str(), medium.Path("install.ini").c_str()));
    Pack(medium, download, "product.exe", "--exe install.exe");

    RunResult r = RunMedium(download);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    const FakeRun* launcher = Launcher(r);
    ASSERT_NE(nullptr, launcher) << r.Report();
    EXPECT_NE(std::string::npos, launcher->cmdline.find("\\install.exe\"")) << launcher->cmdline;
}

// The starter speaks the medium's language: Language= or -lang choose among
// the texts setup-pack wrote (the built-in German, the medium's own in any
// script, English for what a translation leaves out); a download it cannot
// read speaks the user's interface language, here English.
TEST(OneFile, StarterSpeaksTheMediumsLanguage)
{
    const std::string japanese = "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x81\x8C"
                                 "\xE5\xBF\x85\xE8\xA6\x81\xE3\x81\xA7\xE3\x81\x99";
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    std::string ini = kIni;
    ini.replace(0, 9, "\xEF\xBB\xBF[Setup]\r\nLanguage=fr\r\n");
    StageMedium(medium, download,
                ini + "[Messages.fr]\r\nStarterExtractNeedsFolder=Il faut un dossier apr\xC3\xA8s -extract.\r\n"
                      "[Messages.ja]\r\nStarterExtractNeedsFolder=" + japanese + "\r\n");
    Pack(medium, download);
    const struct {
        const char* args;
        std::string text;
    } cases[] = {
        {"-extract", "Il faut un dossier apr\xC3\xA8s -extract."},
        {"-lang de -extract",
         "Die Option -extract ben\xC3\xB6tigt den Ordner, in den die Setup-Dateien geschrieben werden."},
        {"-lang ja -extract", japanese},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.args = c.args;
        RunResult r = RunMedium(download, options);
        EXPECT_EQ(10u, r.exitCode) << c.args << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << c.args << r.Report();
        EXPECT_EQ("Setup", r.dialogs[0].captionUtf8) << c.args;
        EXPECT_EQ(c.text, r.dialogs[0].textUtf8) << c.args;
    }

    // Damaged: the user's language (English here), or -lang's.
    std::string damaged = download.ReadFile("product.exe");
    damaged.resize(damaged.size() - 100);
    download.WriteFile("product.exe", damaged);
    for (const char* args : {"", "-lang de"}) {
        RunOptions options;
        options.args = args;
        RunResult r = RunMedium(download, options);
        EXPECT_EQ(19u, r.exitCode) << args << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << args << r.Report();
        EXPECT_EQ(*args ? "Die Setup-Datei ist besch\xC3\xA4" "digt oder unvollst\xC3\xA4ndig. Bitte laden "
                          "Sie sie erneut herunter."
                        : kDamaged,
                  r.dialogs[0].textUtf8)
            << args;
    }
}

// In a German session a download the starter cannot read speaks German, for
// a medium that asks for a language; one that does not stays English.
TEST(GermanSession, DamagedDownloadSpeaksTheUsersLanguage)
{
    if (GetUserDefaultUILanguage() != 0x0407)
        GTEST_SKIP() << "runs in a German session (the e2e_language_de test)";
    for (const bool asks : {true, false}) {
        Medium download("product.exe", "setup-starter.exe");
        Medium medium;
        std::string ini = kIni;
        if (asks)
            ini.replace(0, 9, "[Setup]\r\nLanguage=auto\r\n");
        StageMedium(medium, download, ini);
        Pack(medium, download);
        std::string damaged = download.ReadFile("product.exe");
        damaged.resize(damaged.size() - 100);
        download.WriteFile("product.exe", damaged);
        RunResult r = RunMedium(download);
        EXPECT_EQ(19u, r.exitCode) << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
        EXPECT_EQ(asks ? "Die Setup-Datei ist besch\xC3\xA4" "digt oder unvollst\xC3\xA4ndig. Bitte laden Sie "
                         "sie erneut herunter."
                       : kDamaged,
                  r.dialogs[0].textUtf8)
            << asks;
    }
}

// A run that ends with a restart pending passes the code back; the setup.exe
// there learns the one-file program's path. The folder is not needed after
// the restart when the resume entry names a program outside it: it goes at
// the restart, after what the installers left to be moved then. An entry
// naming the setup.exe in the folder is made to name the one-file program,
// which unpacks a folder of its own when it resumes.
TEST(OneFile, RestartPendingRemovesTheFolderAtTheRestart)
{
    struct Case {
        const char* code;
        const char* resume;  // the fake setup.exe writes the resume entry
    } cases[] = {{"3010", ""}, {"1641", ""}, {"3010", "HKCU"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.resume);
        Medium download("product.exe", "setup-starter.exe");
        Medium medium;
        StageMedium(medium, download);
        std::vector<std::string> sidecar = {"exit=" + std::string(c.code), "log=" + download.FakeLog()};
        if (*c.resume)
            sidecar.push_back(std::string("resume=") + c.resume);
        medium.AddFake("setup.exe", sidecar);
        Pack(medium, download);
        RegistryStage registry;
        registry.DeleteValue(HKEY_CURRENT_USER, kRunOnce, "RestartAfterReboot");
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnce, "RestartAfterReboot");
        const std::set<std::string> before = PrivateFolders();
        RunOptions options;
        options.settleMs = 0;
        options.args = "-log \"" + download.Path("run.log") + "\"";
        RunResult r = RunMedium(download, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(std::stoul(c.code), r.exitCode) << r.Report();
        const FakeRun* setup = r.Fake("setup.exe");
        ASSERT_NE(nullptr, setup) << r.Report();
        EXPECT_EQ(download.Path("product.exe"), setup->Env("SETUP_ONE_FILE"));

        std::set<std::string> kept = PrivateFolders(), copies;
        for (const std::string& folder : before)
            kept.erase(folder);
        for (const std::string& folder : kept)
            if (IsResumeFolder(folder))
                copies.insert(folder);
        for (const std::string& folder : copies)
            kept.erase(folder);
        ASSERT_EQ(1u, kept.size());
        const std::string folder = *kept.begin();
        EXPECT_TRUE(SamePath(folder, setup->cwd)) << folder << " " << setup->cwd;
        // Nothing went before the restart.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\setup.jar").c_str()));
        const std::string log = download.ReadFile("run.log");
        EXPECT_NE(std::string::npos, log.find(" is removed at the restart")) << log;
        if (*c.resume) {
            // The restart runs a copy of the program, in a folder of its own
            // that the user's download folder is not.
            const std::string value = RunOnceValue(HKEY_CURRENT_USER, "RestartAfterReboot");
            ASSERT_EQ(1u, copies.size()) << value;
            EXPECT_TRUE(SamePath(*copies.begin() + "\\product.exe", value)) << value;
            EXPECT_EQ(download.ReadFile("product.exe"), ReadWholeFile(value));
            EXPECT_NE(std::string::npos, log.find("the restart resumes with ")) << log;
        } else {
            EXPECT_TRUE(copies.empty());
        }
        for (const std::string& copy : copies)
            RemoveFolder(copy + "\\");
        RemoveFolder(folder + "\\");
    }
}

// The machine's resume entry and an installer's own, which names the
// one-file program by SETUP_ONE_FILE, both run a copy after the restart:
// the bytes the starter checked, in a folder only administrators can
// change, whatever becomes of the download once the run has ended. The
// resumed copy checks its seal as any start does, runs, and goes (at the
// next restart: the system keeps a running program's file); a second
// restart resumes with a copy of its own.
TEST(OneFile, RestartResumesWithAProtectedCopy)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    medium.AddFake("setup.exe", {"exit=3010", "log=" + download.FakeLog(), "resume=HKLM",
                                 "runonce=HKLM|ProductContinue|\"%SETUP_ONE_FILE%\" -continue"});
    Pack(medium, download);
    const std::string packed = download.ReadFile("product.exe");
    RegistryStage registry;
    registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnce, "RestartAfterReboot");
    registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnce, "ProductContinue");
    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.settleMs = 0;
    options.args = "-unattended -log \"" + download.Path("run.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(3010u, r.exitCode) << r.Report();
    download.WriteFile("product.exe", "not a program");

    const std::string resume = RunOnceValue(HKEY_LOCAL_MACHINE, "RestartAfterReboot");
    const std::string own = RunOnceValue(HKEY_LOCAL_MACHINE, "ProductContinue");
    const std::string copy = ProgramOf(resume);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    EXPECT_TRUE(SamePath(std::string(windows) + "\\Temp\\", copy.substr(0, copy.find("setup-resume-")))) << copy;
    EXPECT_TRUE(IsResumeFolder(copy)) << resume;
    EXPECT_TRUE(SamePath(copy, ProgramOf(own))) << own;
    EXPECT_EQ(" -continue", own.substr(own.size() - 10)) << own;
    EXPECT_EQ(packed, ReadWholeFile(copy));
    const std::string log = download.ReadFile("run.log");
    EXPECT_NE(std::string::npos, log.find("the RunOnce entry ProductContinue: the restart resumes with ")) << log;

    // The restart: Windows runs the entry. The copy runs the medium again
    // (which asks for a restart once more).
    EXPECT_EQ(3010u, RunCommand(resume + " -unattended"));
    const std::string second = ProgramOf(RunOnceValue(HKEY_LOCAL_MACHINE, "RestartAfterReboot"));
    EXPECT_TRUE(IsResumeFolder(second)) << second;
    EXPECT_FALSE(SamePath(copy, second)) << second;
    EXPECT_EQ(packed, ReadWholeFile(second));
    // The first copy goes with its run: at once where the system lets a
    // running program's file go, else at the next restart.
    EXPECT_TRUE(GetFileAttributesA(copy.c_str()) == INVALID_FILE_ATTRIBUTES ||
                PendingRestartOperations().find(copy.substr(copy.find("setup-resume-"))) != std::string::npos)
        << copy << "\n" << PendingRestartOperations();

    std::set<std::string> left = PrivateFolders();
    for (const std::string& folder : before)
        left.erase(folder);
    for (const std::string& folder : left)
        RemoveFolder(folder + "\\");
}

// Started from a download folder, or under a name, that the ANSI code page
// cannot hold, the one-file program reads its own file: not another one
// whose name the code page's approximation gives, and not none.
TEST(OneFile, RunsUnderAFolderOrANameOutsideTheCodePage)
{
    {
        Medium download(L"\x0417\x0430\x0433\x0440\x0443\x0437\x043a\x0438", "product.exe");
        Medium medium;
        StageMedium(medium, download);
        Pack(medium, download);
        RunOptions options;
        options.args = "-unattended -log run.log";
        RunResult r = RunMedium(download, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(0u, r.exitCode) << r.Report();
        EXPECT_NE(nullptr, Launcher(r)) << r.Report();
        EXPECT_NE(std::string::npos, download.ReadFile("run.log").find("one-file setup: removed "));
    }
    // "ProductA.exe" beside "Product<full-width A>.exe": each runs its own.
    Medium download("ProductA.exe", "setup-starter.exe");
    Medium ours, neighbours;
    std::string exitCode7 = kIni;
    exitCode7.replace(exitCode7.find("ExitImmediately=1"), 17, "ExitImmediately=0");
    StageMedium(ours, download);
    StageMedium(neighbours, download, exitCode7, {"exit=7"});
    Pack(ours, download);
    const std::wstring wide = Widen(download.Dir()) + L"Product\xff21.exe";
    ASSERT_TRUE(MoveFileW(Widen(download.Path("product.exe")).c_str(), wide.c_str()));
    Pack(neighbours, download);
    ASSERT_TRUE(MoveFileExA(download.Path("product.exe").c_str(), download.Path("ProductA.exe").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    RunOptions options;
    options.program = L"Product\xff21.exe";
    options.args = "-unattended";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    ASSERT_NE(nullptr, Launcher(r)) << r.Report();
}

// The signed starter with another archive behind it (a file renamed and
// replaced after the elevation prompt, or a medium swapped in a download):
// every record and CRC reads well, but the seal in the running image names
// another archive. Nothing is written, nothing started.
TEST(OneFile, ArchiveOtherThanTheSealedOneIsRefused)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium, other;
    StageMedium(medium, download);
    StageMedium(other, download, kIni, {"exit=7"});
    Pack(medium, download);
    const std::string sealed = download.ReadFile("product.exe");
    Pack(other, download);
    const std::string swapped = download.ReadFile("product.exe");
    std::ifstream starter(BinDir() + "setup-starter.exe", std::ios::binary | std::ios::ate);
    const size_t image = static_cast<size_t>(starter.tellg());
    ASSERT_EQ(sealed.substr(0, 2), swapped.substr(0, 2));
    download.WriteFile("product.exe", sealed.substr(0, image) + swapped.substr(image));

    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.args = "-unattended -log \"" + download.Path("run.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(19u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.fakes.empty()) << r.Report();
    const std::string log = download.ReadFile("run.log");
    EXPECT_NE(std::string::npos, log.find("not the one this program was built with")) << log;
    EXPECT_EQ(before, PrivateFolders());
}

// A link that a program of the user puts into the private folder during
// the run is removed with the folder; what it points to stays whole.
TEST(OneFile, LinkPlantedInTheFolderIsNotFollowedByTheClearUp)
{
    Medium download("product.exe", "setup-starter.exe");
    download.WriteFile("elsewhere\\keep.txt", "mine");
    Medium medium;
    StageMedium(medium, download, kIni,
                {"link=planted|" + UnixPath(download.Path("elsewhere")), "sleep=500"});
    Pack(medium, download);
    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.args = "-unattended -log \"" + download.Path("run.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    const FakeRun* launcher = Launcher(r);
    ASSERT_NE(nullptr, launcher) << r.Report();
    EXPECT_EQ("mine", download.ReadFile("elsewhere\\keep.txt"));
    // Wine removes a link to a folder only as the Linux tools do: what it
    // left is the link and the folder around it.
    std::set<std::string> left = PrivateFolders();
    for (const std::string& folder : before)
        left.erase(folder);
    for (const std::string& folder : left) {
        RemoveLink(folder + "\\planted");
        RemoveFolder(folder + "\\");
    }
}

// -extract into a folder whose jre folder is a link to another place: the
// user is told, nothing lands there, nothing of the run stays.
TEST(OneFile, ExtractWritesNothingThroughALink)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    Medium elsewhere;
    elsewhere.WriteFile("keep.txt", "mine");
    download.WriteFile("out\\mine.txt", "mine");
    ASSERT_TRUE(MakeFolderLink(download.Path("out\\jre"), UnixPath(elsewhere.Dir().substr(0, elsewhere.Dir().size() - 1))));
    RunOptions options;
    options.args = "-extract \"" + download.Path("out") + "\" -log \"" + download.Path("run.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(20u, r.exitCode) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("The setup files cannot be written to " + download.Path("out\\") + ": " + download.Path("out\\jre") +
                  " is a link to another place.",
              r.dialogs[0].text);
    EXPECT_FALSE(IsFolder(elsewhere.Path("bin")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(download.Path("out\\setup.exe").c_str()));
    EXPECT_EQ("mine", download.ReadFile("out\\mine.txt"));
    RemoveLink(download.Path("out\\jre"));
}

// A log in a folder that is a link (below the download folder, where anyone
// who can write there can put one): neither the starter nor setup.exe
// writes through it; with the link gone the same command line logs.
TEST(OneFile, LogInALinkedFolderIsWrittenByNeither)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    Medium elsewhere;
    ASSERT_TRUE(MakeFolderLink(download.Path("logs"), UnixPath(elsewhere.Dir().substr(0, elsewhere.Dir().size() - 1))));
    RunOptions options;
    options.args = "-unattended -log \"" + download.Path("logs\\run.log") + "\"";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_NE(nullptr, Launcher(r)) << r.Report();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(elsewhere.Path("run.log").c_str()));
    RemoveLink(download.Path("logs"));
    ASSERT_TRUE(CreateDirectoryA(download.Path("logs").c_str(), nullptr));
    r = RunMedium(download, options);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    const std::string log = download.ReadFile("logs\\run.log");
    EXPECT_NE(std::string::npos, log.find("one-file setup: started as ")) << log;
    EXPECT_NE(std::string::npos, log.find("start (process, not awaited)")) << log;
}

// -log NAME in a download folder where NAME is a second name of another
// file: the elevated starter does not write through it, and with an
// absolute NAME, which setup.exe opens too, neither does setup.exe.
TEST(OneFile, LogThatIsAHardLinkIsNotWrittenThrough)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    Medium elsewhere;
    elsewhere.WriteFile("victim.txt", "precious");
    ASSERT_TRUE(CreateHardLinkA(download.Path("run.log").c_str(),
                                elsewhere.Path("victim.txt").c_str(), nullptr));
    for (const std::string& log : {std::string("run.log"), download.Path("run.log")}) {
        SCOPED_TRACE(log);
        RunOptions options;
        options.args = "-unattended -log \"" + log + "\"";
        RunResult r = RunMedium(download, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(0u, r.exitCode) << r.Report();
        EXPECT_NE(nullptr, Launcher(r)) << r.Report();
        EXPECT_EQ("precious", elsewhere.ReadFile("victim.txt"));
    }
}

// A log named without a folder is written by the setup in its own folder;
// the starter adds it to its own log in the folder it was started in before
// the private folder goes, where it belongs in time: after the start, before
// the line that setup.exe ended.
TEST(OneFile, RelativeLogEndsUpBesideTheDownload)
{
    Medium download("product.exe", "setup-starter.exe");
    Medium medium;
    StageMedium(medium, download);
    Pack(medium, download);
    const std::set<std::string> before = PrivateFolders();
    RunOptions options;
    options.args = "-unattended -log run.log";
    RunResult r = RunMedium(download, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    ASSERT_NE(nullptr, Launcher(r)) << r.Report();
    const std::string log = download.ReadFile("run.log");
    const size_t ended = log.find("one-file setup: setup.exe ended with exit code 0");
    const size_t setupsOwn = log.find("start (process, not awaited)");
    ASSERT_NE(std::string::npos, ended) << log;
    ASSERT_NE(std::string::npos, setupsOwn) << log;
    // In time order, with one byte-order mark, at the start.
    EXPECT_LT(log.find("one-file setup: start \""), setupsOwn) << log;
    EXPECT_LT(setupsOwn, ended) << log;
    EXPECT_EQ(0u, log.find("\xEF\xBB\xBF")) << log;
    EXPECT_EQ(std::string::npos, log.find("\xEF\xBB\xBF", 1)) << log;
    EXPECT_NE(std::string::npos, log.find("one-file setup: removed ")) << log;
    EXPECT_EQ(before, PrivateFolders());
}
