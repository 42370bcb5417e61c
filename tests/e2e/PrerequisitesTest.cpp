// The prerequisite installers of the medium as setup.exe drives them on the
// Windows versions Wine fakes: what the user is asked, which installer is
// started with what, and what becomes of the run. Stages whose watch limit
// or verdict cannot be met by setup.exe in a short run go through a probe
// program that calls the one stage.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace harness;

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kDirectXKey[] = "Software\\Microsoft\\DirectX";
const char kInstallerKey[] = "Software\\Orbelta\\Installer";
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kJvmNotFound[] = "Java(TM) Virtual Machine not found";

const char kDirectXQuestion[] =
    "Demo requires DirectX(TM) to run on Microsoft\xAE Windows 98(TM) .\nThe installation of "
    "DirectX might include a system reboot.\n\n- Press OK to nstall DirectX now.\n  Please restart "
    "the Demo setup program after the system reboot.\n\n- Press CANCEL to exit the installation.";

// Wine 8 keeps no "VersionNumber" for its ME, which then reads as 98 SE.
void StageVersion(RegistryStage& registry, const std::string& version)
{
    if (version == "winme")
        registry.SetString(HKEY_LOCAL_MACHINE, kVersionKey, "VersionNumber", "4.90.3000");
}

std::string ReadValue(HKEY root, const char* key, const char* name)
{
    char buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, buf, &size))
        return "(missing)";
    return buf;
}

std::vector<std::string> Captions(const RunResult& r)
{
    std::vector<std::string> captions;
    for (const Dialog& d : r.dialogs)
        captions.push_back(d.caption);
    return captions;
}

size_t CountEvents(const FakeRun& fake, const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(fake.events.begin(), fake.events.end(),
                                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

// A "DirectX Setup" window placed away from 0,0 whose first control is a button.
const std::vector<std::string> kDirectXWindow = {"window=DirectX Setup|60|60|300|150",
                                                 "control=Button|Next|1001|50030000",
                                                 "lifetime=20000"};

}  // namespace

TEST(DirectXStage, QuestionOnWindows9xOnlyAndCancelEndsTheRun)
{
    const struct {
        const char* version;
        bool asked;
    } cases[] = {{"win98", true}, {"winme", false}, {"winxp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Medium medium;
        medium.WriteFile("setup.ini", "[Setup]\r\nName=Demo\r\nCheckDirectX=1\r\n");
        medium.AddFake("DirectX6_W98.exe", kDirectXWindow);
        RegistryStage registry;
        StageVersion(registry, c.version);
        registry.DeleteKey(HKEY_LOCAL_MACHINE, kDirectXKey);
        RunOptions options;
        options.windowsVersion = c.version;
        options.rules = {{"DirectX Update", "Cancel", ""}};
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(nullptr, r.Fake("directx6_w98.exe")) << r.Report();
        if (c.asked) {
            ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
            EXPECT_EQ("  DirectX Update", r.dialogs[0].caption);
            EXPECT_EQ(kDirectXQuestion, r.dialogs[0].text);
            EXPECT_EQ((std::vector<std::string>{"OK", "Cancel"}), r.dialogs[0].buttons);
        } else {
            // Skipped: the run goes on to the choice of Java.
            EXPECT_EQ((std::vector<std::string>{kJvmNotFound}), Captions(r)) << r.Report();
        }
    }
}

TEST(DirectXStage, PresentVersionOrMissingInstallerLetTheRunGoOn)
{
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "DirectX 4.09 registered" : "no installer on the medium");
        Medium medium;
        medium.WriteFile("setup.ini", "[Setup]\r\nName=Demo\r\nCheckDirectX=1\r\n");
        if (present)
            medium.AddFake("DirectX6_W98.exe", kDirectXWindow);
        RegistryStage registry;
        if (present)
            registry.SetString(HKEY_LOCAL_MACHINE, kDirectXKey, "Version", "4.09.00.0904");
        else
            registry.DeleteKey(HKEY_LOCAL_MACHINE, kDirectXKey);
        RunOptions options;
        options.windowsVersion = "win98";
        RunResult r = RunMedium(medium, options);
        EXPECT_EQ((std::vector<std::string>{kJvmNotFound}), Captions(r)) << r.Report();
        EXPECT_EQ(nullptr, r.Fake("directx6_w98.exe")) << r.Report();
    }
}

// The installer's window is watched for 60 s in the product; the probe
// watches it for 2 s, which is enough to see the clicks and the restart.
TEST(DirectXStage, InstallerWindowIsClickedThenRestartIsRegistered)
{
    Medium medium("probe.exe", "prereq_probe.exe");
    medium.AddFake("DirectX6_W98.exe", kDirectXWindow);
    medium.AddFake("resume dir\\resume.exe");
    RegistryStage registry;
    registry.SetString(HKEY_LOCAL_MACHINE, kInstallerKey, "LastRun",
                       "\"" + medium.Path("resume dir\\resume.exe") + "\"");
    registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
    RunOptions options;
    options.windowsVersion = "win98";
    options.args = "directx 2000";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ("end", medium.ReadFile("result.txt")) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("  DirectX Update", r.dialogs[0].caption);
    const FakeRun* installer = r.Fake("directx6_w98.exe");
    ASSERT_NE(nullptr, installer) << r.Report();
    EXPECT_EQ((std::vector<std::string>{installer->argv[0], "/q"}), installer->argv);
    // Each cycle that finds the window clicks its first control twice.
    EXPECT_GE(CountEvents(*installer, "WM_COMMAND 1001 0"), 2u) << r.Report();
    // Wine carries the restart out at once: it runs the RunOnce entry, which
    // names the resuming program by its short path, without quotes.
    const FakeRun* resumed = r.Fake("resume.exe");
    ASSERT_NE(nullptr, resumed) << r.Report();
    EXPECT_EQ(std::string::npos, resumed->cmdline.find('"')) << resumed->cmdline;
    EXPECT_EQ(std::string::npos, resumed->cmdline.find(' ')) << resumed->cmdline;
}

TEST(RestartEntry, WrittenOnlyForAnExistingLastRunFile)
{
    const struct {
        const char* name;
        const char* lastRun;  // relative to the medium; nullptr: no value
        const char* args;
        bool written;
    } cases[] = {
        {"quoted path with a blank", "\"resume dir\\resume.exe\"", "register", true},
        {"file missing", "resume dir\\gone.exe", "register", false},
        {"no LastRun value", nullptr, "register", false},
        // Wine restarts at once and would run the entry: nothing may start.
        {"restart without registering", "resume dir\\resume.exe", "restart 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium("probe.exe", "prereq_probe.exe");
        medium.AddFake("resume dir\\resume.exe");
        RegistryStage registry;
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
        registry.DeleteValue(HKEY_CURRENT_USER, kRunOnceKey, "RestartAfterReboot");
        if (c.lastRun) {
            std::string value = c.lastRun;
            const bool quoted = value[0] == '"';
            value = quoted ? "\"" + medium.Dir() + value.substr(1) : medium.Dir() + value;
            registry.SetString(HKEY_LOCAL_MACHINE, kInstallerKey, "LastRun", value);
        } else {
            registry.DeleteKey(HKEY_LOCAL_MACHINE, kInstallerKey);
            registry.DeleteKey(HKEY_CURRENT_USER, kInstallerKey);
        }
        RunOptions options;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        EXPECT_EQ("done", medium.ReadFile("result.txt")) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        const std::string entry = ReadValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
        if (c.written) {
            char shortPath[MAX_PATH];
            ASSERT_NE(0u, GetShortPathNameA(medium.Path("resume dir\\resume.exe").c_str(), shortPath,
                                            MAX_PATH));
            EXPECT_EQ(shortPath, entry);
        } else {
            EXPECT_EQ("(missing)", entry);
            EXPECT_EQ("(missing)", ReadValue(HKEY_CURRENT_USER, kRunOnceKey, "RestartAfterReboot"));
            EXPECT_EQ(nullptr, r.Fake("resume.exe")) << r.Report();
        }
    }
}

TEST(WindowsInstallerStage, RedistributableByVersionStartedQuietBeforeTheBroadcast)
{
    const struct {
        const char* version;
        const char* file;
    } cases[] = {{"nt40", "instmsi_winnt.exe"}, {"winxp", "instmsi_win9x.exe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Medium medium;
        medium.WriteFile("setup.ini", "[Setup]\r\nInstallMSI=1\r\n");
        medium.AddFake("InstMsi_WinNT.exe");
        medium.AddFake("InstMsi_Win9x.exe");
        RunOptions options;
        options.windowsVersion = c.version;
        options.args = "-u";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        ASSERT_EQ(1u, r.fakes.size()) << r.Report();
        EXPECT_EQ(c.file, r.fakes[0].Name());
        ASSERT_EQ(2u, r.fakes[0].argv.size()) << r.Report();
        EXPECT_EQ("/Q", r.fakes[0].argv[1]);
    }
}

// A missing optional installer opened through the shell is not reported: the
// shell shows no box of its own that would hold a quiet run, and the run
// goes on.
TEST(WindowsInstallerStage, MissingInstallerShowsNoBoxAndTheRunGoesOn)
{
    const struct {
        const char* version;
        const char* args;
        std::vector<std::string> captions;
        unsigned long exitCode;
    } cases[] = {
        {"winxp", "", {kJvmNotFound}, 13},  // InstMsi_Win9x.exe; the run ends without Java
        {"win98", "-webstart", {}, 1603},    // WSSetup.exe, which -webstart depends on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.args);
        Medium medium;
        medium.WriteFile("setup.ini", "[Setup]\r\nInstallMSI=1\r\n");
        RunOptions options;
        options.windowsVersion = c.version;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(c.exitCode, r.exitCode) << r.Report();
        EXPECT_EQ(c.captions, Captions(r)) << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << r.Report();
    }
}

TEST(WebStartMode, ShellOnWindows9xStartCommandOnNt)
{
    const struct {
        const char* version;
        const char* args;
        std::vector<std::string> parameters;
    } cases[] = {
        {"win98", "-webstart", {}},
        {"win98", "-webstart -q", {"/S", "/Q"}},
        {"winxp", "-webstart -q", {"/S", "/Q"}},
        {"winxp", "-webstart", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.args);
        Medium medium;
        medium.AddFake("WSSetup.exe");
        medium.AddFake("WSSetupNU.exe");
        RunOptions options;
        options.windowsVersion = c.version;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        ASSERT_EQ(1u, r.fakes.size()) << r.Report();
        // The Wine user is an interactively logged-on administrator.
        EXPECT_EQ("wssetup.exe", r.fakes[0].Name());
        std::vector<std::string> parameters(r.fakes[0].argv.begin() + 1, r.fakes[0].argv.end());
        EXPECT_EQ(c.parameters, parameters);
        if (std::string(c.version) == "winxp") {
            // Process creation: the command line arrives as the setup built it.
            EXPECT_EQ(medium.Path("WSSetup.exe") + (c.parameters.empty() ? "" : " /S /Q"),
                      r.fakes[0].cmdline);
        }
    }
}

// Wine takes its system language from the Unix locale of the session, and
// the machines we test on have no German locale: the language is handed to
// the stage, apart from one run with the system's own (English here).
TEST(CRuntimeStage, RedistributableBySystemLanguage)
{
    const struct {
        const char* language;  // probe argument: a language identifier, "" for the system's
        bool german;           // vcredist_deu.exe on the medium
        const char* started;
    } cases[] = {
        {"0407", true, "vcredist_deu.exe"},
        {"0C07", true, "vcredist_deu.exe"},
        {"0407", false, "vcredist_enu.exe"},
        {"0409", true, "vcredist_enu.exe"},
        {"0410", true, "vcredist_enu.exe"},
        {"", true, "vcredist_enu.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.german ? " with" : " without") + " the German file");
        Medium medium("probe.exe", "prereq_probe.exe");
        medium.AddFake("vcredist_enu.exe");
        if (c.german)
            medium.AddFake("vcredist_deu.exe");
        RunOptions options;
        options.windowsVersion = "winxp";
        options.args = std::string("crt ") + c.language;
        options.rules = {{"VC Runtime", "Cancel", ""}};
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ("end", medium.ReadFile("result.txt")) << r.Report();
        ASSERT_EQ(1u, r.fakes.size()) << r.Report();
        EXPECT_EQ(c.started, r.fakes[0].Name());
        ASSERT_EQ(3u, r.fakes[0].argv.size()) << r.Report();
        EXPECT_EQ("/q", r.fakes[0].argv[1]);
        EXPECT_EQ("/r:n", r.fakes[0].argv[2]);
        // Asked only after the installer has ended.
        ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
        EXPECT_EQ("  VC Runtime Environment Update", r.dialogs[0].caption);
        EXPECT_EQ(0u, r.dialogs[0].text.find("Probe requires the latest Microsoft(TM) VC-Runtime"))
            << r.dialogs[0].text;
        EXPECT_NE(r.fakes[0].events.end(),
                  std::find(r.fakes[0].events.begin(), r.fakes[0].events.end(), "exit 0"))
            << r.Report();
    }
}

TEST(CRuntimeStage, NoInstallerLetsTheRunGoOnWithADebugBoxOnly)
{
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "quiet");
        Medium medium("probe.exe", "prereq_probe.exe");
        RunOptions options;
        options.windowsVersion = "winxp";
        options.args = debug ? "crt 0 d" : "crt";
        RunResult r = RunMedium(medium, options);
        EXPECT_EQ("go on", medium.ReadFile("result.txt")) << r.Report();
        const std::vector<std::string> captions = Captions(r);
        if (debug) {
            EXPECT_NE(captions.end(),
                      std::find(captions.begin(), captions.end(), "StartCommand returned false"))
                << r.Report();
        } else {
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        }
    }
}

namespace {

// Windows 95 without a usable Winsock 2. Wine reads WINEDLLOVERRIDES only
// from the Unix environment of a session's first program, not from the
// environment a Windows parent hands down; its per-program registry
// overrides switch the library off for the one executable instead.
struct Windows95WithoutWinsock {
    explicit Windows95WithoutWinsock(const std::string& exeName)
    {
        registry.SetString(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\" + exeName + "\\DllOverrides",
                           "ws2_32", "");
        options.windowsVersion = "win95";
    }
    RegistryStage registry;
    RunOptions options;
};

const std::vector<std::string> kWinsockSuccessWindow = {
    "window=Winsock2 Setup|70|70|300|150", "control=Static|Winsock2 was successfully installed|1001|0",
    "control=Button|OK|1|50010000", "lifetime=20000"};

}  // namespace

TEST(WinsockStage, WarningDialogWithoutInstallerCancelEndsOkGoesOn)
{
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel Installation" : "OK");
        Medium medium;
        medium.WriteFile("setup.jar", "jar");  // a medium, without its Java runtime
        Windows95WithoutWinsock win95(medium.ExeName());
        RunOptions& options = win95.options;
        options.rules = {{"Winsock2 required", cancel ? "Cancel Installation" : "OK", ""}};
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        std::vector<std::string> expected = {"Warning: Winsock2 required"};
        if (!cancel)
            expected.push_back(kJvmNotFound);
        EXPECT_EQ(expected, Captions(r)) << r.Report();
    }
}

TEST(WinsockStage, InstallerWindowClosedOnSuccessAndRestartPromptEndsTheRun)
{
    for (bool reboot : {true, false}) {
        SCOPED_TRACE(reboot ? "RebootOnWinsockInstallation" : "no restart setting");
        Medium medium;
        medium.WriteFile("setup.ini",
                         std::string("[Setup]\r\nCheckWinsockVersion=1\r\nRebootOnWinsockInstallation=") + (reboot ? "1" : "0") + "\r\n");
        medium.AddFake("w95ws2setup.exe", kWinsockSuccessWindow);
        Windows95WithoutWinsock win95(medium.ExeName());
        RunResult r = RunMedium(medium, win95.options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        const FakeRun* installer = r.Fake("w95ws2setup.exe");
        ASSERT_NE(nullptr, installer) << r.Report();
        EXPECT_EQ("/Q", installer->argv.back());
        EXPECT_GE(CountEvents(*installer, "WM_SYSCOMMAND SC_CLOSE"), 1u) << r.Report();
        // Wine's restart prompt returns at once; with the setting the run ends
        // there, without it the run goes on to the choice of Java.
        EXPECT_EQ(reboot ? std::vector<std::string>{} : std::vector<std::string>{kJvmNotFound},
                  Captions(r))
            << r.Report();
    }
}

// The product watches for 10 s; the probe for one.
TEST(WinsockStage, WindowWithoutVisibleOkLeavesNoRestartPending)
{
    Medium medium("probe.exe", "prereq_probe.exe");
    medium.AddFake("w95ws2setup.exe",
                   {"window=Winsock2 Setup|70|70|300|150",
                    "control=Static|Winsock2 was successfully installed|1001|0",
                    "control=Button|OK|1|40010000", "lifetime=5000"});
    Windows95WithoutWinsock win95(medium.ExeName());
    RunOptions& options = win95.options;
    options.args = "winsock 1000";
    RunResult r = RunMedium(medium, options);
    EXPECT_EQ("go on", medium.ReadFile("result.txt")) << r.Report();
    const FakeRun* installer = r.Fake("w95ws2setup.exe");
    ASSERT_NE(nullptr, installer) << r.Report();
    EXPECT_EQ(0u, CountEvents(*installer, "WM_SYSCOMMAND")) << r.Report();
}
