// setup.exe -jrejws: the delivered runtime installed silently, then Java Web
// Start set up for the product, as the installer, the Web Start program, the
// files and the registry see it.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace harness;

namespace {

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "MIREL WebStart Check";
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\javaws.exe";
const char kShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{JWS-TEST-RUNTIME}";
const char kProduct[] = "SOFTWARE\\Classes\\Installer\\Products\\JWSTESTPRODUCT";
const char kProperties[] =
    " ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0";

std::string ReadString(HKEY root, const std::string& key, const std::string& name)
{
    char buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buf, &size))
        return "(missing)";
    return buf;
}

std::string ReadWholeFile(const std::string& path)
{
    std::string content;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
            content.append(buf, got);
        std::fclose(f);
    }
    return content;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string UserProfile()
{
    char buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("USERPROFILE", buf, sizeof buf);
    return std::string(buf, n < sizeof buf ? n : 0);
}

// The run writes outside its medium: the Web Start folder at the root of the
// drive, the profile folder made by the batch file and the log-on value.
class JreJwsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = medium.Dir().substr(0, 3) + "JavaWebStart";
        RemoveFolder(base + "\\");
        RemoveFolder(UserProfile() + "\\Jws Data\\");
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            registry.DeleteValue(root, kRunKey, kRunValue);
        registry.SetString(HKEY_LOCAL_MACHINE, kShellFolders, "AppData", medium.Path("Jws Data"));
    }
    void TearDown() override
    {
        RemoveFolder(base + "\\");
        RemoveFolder(UserProfile() + "\\Jws Data\\");
    }

    Medium medium;
    RegistryStage registry;
    std::string base;
};

TEST_F(JreJwsRun, InstallsTheRuntimeAndConfiguresWebStart)
{
    medium.WriteFile("setup.ini",
                     "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n"
                     "[SilentJRESetupScript]\r\n1=[Header]\r\n2=Mode=Silent\r\n"
                     "[JVM]\r\nJREUninstallRegistryClassID={JWS-TEST-RUNTIME}\r\n"
                     "JREInstallerProductID=JWSTESTPRODUCT\r\n");
    // Long enough for the dialog driver to see the progress dialog.
    medium.AddFake("runtime.exe", {"probe=jre.iss", "sleep=1500"});
    medium.AddFake("jws\\javaws.exe");
    medium.WriteFile("jws\\javaws.cfg", "#comment\r\njavaws.whenInstall=5\r\nkeep.first=1\r\n"
                                        "javaws.cfg.cache.dir=old\r\nkeep.second=2\r\n"
                                        "keep.first=3\r\n");
    const std::string userFile = "Jws Data\\Sun\\Java\\Deployment\\deployment.properties";
    medium.WriteFile(userFile, "deployment.javaws.shortcut=ALWAYS\r\n# mine\r\nuser.key=u\r\n");
    registry.SetString(HKEY_LOCAL_MACHINE, kAppPaths, "Path", medium.Path("jws"));
    registry.SetString(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName", "Runtime 6");
    registry.SetString(HKEY_LOCAL_MACHINE, kProduct, "ProductName", "Runtime 6");
    registry.SetString(HKEY_LOCAL_MACHINE, kRunKey, "SunJavaUpdateSched", "updater.exe");

    RunOptions options;
    options.args = "-jrejws";
    options.rules = {{"Duplicate", "OK", ""}, {"", "", "leave"}};
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(0u, r.exitCode) << r.Report();

    // The installer: its command line, and its script while it runs.
    const FakeRun* installer = r.Fake("runtime.exe");
    ASSERT_NE(nullptr, installer) << r.Report();
    EXPECT_EQ(medium.Dir() + "runtime.exe /s /v\"/qn+" + kProperties + "\"", installer->cmdline);
    EXPECT_EQ(medium.Dir(), installer->cwd + "\\");
    EXPECT_EQ(SW_SHOWNORMAL, installer->showWindow);
    EXPECT_NE(installer->events.end(), std::find(installer->events.begin(), installer->events.end(),
                                                 "probe present [Header]\r\nMode=Silent\r\n"))
        << r.Report();
    EXPECT_FALSE(medium.Exists("jre.iss"));

    // What the user saw: the progress dialog, then the warning about the
    // duplicate, which comes from reading; the rewrite keeps quiet.
    ASSERT_EQ(2u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("Installing Java Runtime Environment...", r.dialogs[0].text);
    EXPECT_EQ("Warning: Duplicate Entry", r.dialogs[1].caption);
    EXPECT_NE(std::string::npos, r.dialogs[1].text.find("keep.first=3")) << r.dialogs[1].text;

    // The Web Start program's import run, after the installer.
    ASSERT_EQ(2u, r.fakes.size()) << r.Report();
    EXPECT_EQ("javaws.exe", r.fakes[1].Name());
    EXPECT_EQ((std::vector<std::string>{"-Xnosplash", "-import", "http://127.0.0.1/dummy.jnlp",
                                        "-silent"}),
              std::vector<std::string>(r.fakes[1].argv.begin() + 1, r.fakes[1].argv.end()));

    // Both files: other keys in their order, ours at the end in order.
    const std::string cache = base.substr(0, 1) + "\\:\\\\JavaWebStart\\\\cache";
    const std::string splash = cache + "\\\\splashes\\\\splash.xml";
    EXPECT_EQ((std::vector<std::string>{
                  "keep.first=3", "keep.second=2", "javaws.whenInstall=0", "javaws.whatInstall=0",
                  "javaws.player.remoteURL=http\\://www.example.com/webstart/",
                  "javaws.player.manager=1", "javaws.cfg.proxy.setting=NONE",
                  "javaws.cfg.cache.dir=" + cache, "javaws.cfg.splash.cache=" + splash}),
              Lines(medium.ReadFile("jws\\javaws.cfg")));
    const std::string user = medium.ReadFile(userFile);
    const std::vector<std::string> userLines = Lines(user);
    ASSERT_EQ(17u, userLines.size()) << user;
    EXPECT_EQ("user.key=u", userLines[0]);
    EXPECT_EQ("deployment.javaws.whenInstall=0", userLines[1]);
    EXPECT_EQ("deployment.javaws.splash.cache=" + splash, userLines[7]);
    EXPECT_EQ("deployment.javaws.associations=NEW_ONLY", userLines[8]);
    EXPECT_EQ("deployment.javaws.shortcut=NEVER", userLines[9]);
    EXPECT_EQ("deployment.proxy.type=0", userLines[16]);

    // The machine copy, the batch file, its log-on value, and its first run
    // that copied the settings into this user's profile.
    EXPECT_EQ(user, ReadWholeFile(base + "\\Deployment\\deployment.properties"));
    EXPECT_EQ("@echo off\r\n"
              "set _PROFILE_APPDATA=Jws Data\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\\Deployment\"\r\n"
              "copy \"" + base + "\\Deployment\\deployment.properties\" "
              "\"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\\Deployment\\deployment.properties\"\r\n"
              "cls\r\n",
              ReadWholeFile(base + "\\Deployment\\check.bat"));
    EXPECT_EQ(base + "\\Deployment\\check.bat", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
    EXPECT_EQ(user, ReadWholeFile(UserProfile() +
                                  "\\Jws Data\\Sun\\Java\\Deployment\\deployment.properties"));

    EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, "SunJavaUpdateSched"));
    EXPECT_EQ("Java Web Start + Runtime 6", ReadString(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName"));
    EXPECT_EQ("Java Web Start + Runtime 6", ReadString(HKEY_LOCAL_MACHINE, kProduct, "ProductName"));

    // A second run puts the prefix on once more; the player address comes
    // from the INI file when it names one.
    std::string ini = medium.ReadFile("setup.ini");
    ini.insert(ini.find("[SilentJRESetupScript]"),
               "WebStartPlayerURL=http://player.example.org:8080/jws\r\n");
    medium.WriteFile("setup.ini", ini);
    r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ("Java Web Start + Java Web Start + Runtime 6",
              ReadString(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName"));
    const auto cfg = Lines(medium.ReadFile("jws\\javaws.cfg"));
    EXPECT_NE(cfg.end(), std::find(cfg.begin(), cfg.end(),
                                   "javaws.player.remoteURL=http\\://player.example.org\\:8080/jws"));
}

// Quiet, a package, no Web Start program registered and no settings of the
// user yet: msiexec installs, nothing is shown, the log-on entry still comes.
TEST_F(JreJwsRun, QuietPackageWithoutWebStartProgramOrUserSettings)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=RUNTIME.MSI\r\n");
    medium.AddFake("msiexec.exe");
    registry.DeleteKey(HKEY_LOCAL_MACHINE, kAppPaths);
    registry.DeleteKey(HKEY_CURRENT_USER, kAppPaths);

    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    EXPECT_EQ("msiexec.exe /i RUNTIME.MSI /qn", r.fakes[0].cmdline);
    EXPECT_FALSE(medium.Exists("jre.iss"));

    EXPECT_FALSE(medium.Exists("Jws Data\\Sun\\Java\\Deployment\\deployment.properties"));
    EXPECT_EQ("", ReadWholeFile(base + "\\Deployment\\deployment.properties"));
    EXPECT_EQ(8u, Lines(ReadWholeFile(base + "\\Deployment\\check.bat")).size());
    EXPECT_EQ(base + "\\Deployment\\check.bat", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
}

// An installer that cannot be started: nothing to wait for, the script is
// removed, and the Web Start part still runs; the run ends as a fatal error.
TEST_F(JreJwsRun, InstallerThatCannotBeStarted)
{
    for (const char* exe : {"missing.exe", ""}) {
        medium.WriteFile("setup.ini", std::string("[SilentJRESetup]\r\njreSetupExe=") + exe +
                                          "\r\n[SilentJRESetupScript]\r\n1=a\r\n");
        RunOptions options;
        options.args = "-jrejws";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << exe << r.Report();
        EXPECT_EQ(1603u, r.exitCode) << exe << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << exe << r.Report();
        EXPECT_FALSE(medium.Exists("jre.iss")) << exe;
        EXPECT_EQ(base + "\\Deployment\\check.bat",
                  ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue)) << exe;
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
    }
}

// A runtime installer that fails: its exit code is the run's, and the Web
// Start part still runs.
TEST_F(JreJwsRun, RuntimeInstallersFailureIsTheExitCode)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe", {"exit=1618"});
    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(1618u, r.exitCode) << r.Report();
    ASSERT_NE(nullptr, r.Fake("runtime.exe")) << r.Report();
    EXPECT_EQ(base + "\\Deployment\\check.bat", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
}

}  // namespace
