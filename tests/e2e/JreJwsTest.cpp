// setup.exe -jrejws: the delivered runtime installed silently, then Java Web
// Start set up for the product, as the installer, the Web Start program, the
// files and the registry see it.
#include "tests/harness/Harness.h"
#include "tests/harness/WineDrives.h"

#include <gtest/gtest.h>
#include <sddl.h>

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

// Owner and access list of a file or folder in the system's text form.
std::string SecurityText(const std::string& path)
{
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    char* text = nullptr;
    if (!size || !GetFileSecurityA(path.c_str(), wanted, descriptor.data(), size, &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                              wanted, &text, nullptr))
        return "(unreadable)";
    std::string result = text;
    LocalFree(text);
    return result;
}

bool SetSecurityText(const std::string& path, const std::string& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    if (sddl.compare(0, 2, "O:") == 0)
        what |= OWNER_SECURITY_INFORMATION;
    const bool set = SetFileSecurityA(path.c_str(), what, descriptor);
    LocalFree(descriptor);
    return set;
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

    // Both files: every other setting in its order (a duplicate too), ours
    // at the end in order; no player keys without a player address.
    const std::string cache = base.substr(0, 1) + "\\:\\\\JavaWebStart\\\\cache";
    const std::string splash = cache + "\\\\splashes\\\\splash.xml";
    EXPECT_EQ((std::vector<std::string>{
                  "keep.first=1", "keep.second=2", "keep.first=3", "javaws.whenInstall=0",
                  "javaws.whatInstall=0", "javaws.cfg.proxy.setting=NONE",
                  "javaws.cfg.cache.dir=" + cache, "javaws.cfg.splash.cache=" + splash}),
              Lines(medium.ReadFile("jws\\javaws.cfg")));
    const std::string user = medium.ReadFile(userFile);
    const std::vector<std::string> userLines = Lines(user);
    ASSERT_EQ(15u, userLines.size()) << user;
    EXPECT_EQ("user.key=u", userLines[0]);
    EXPECT_EQ("deployment.javaws.whenInstall=0", userLines[1]);
    EXPECT_EQ("deployment.javaws.splash.cache=" + splash, userLines[5]);
    EXPECT_EQ("deployment.javaws.associations=NEW_ONLY", userLines[6]);
    EXPECT_EQ("deployment.javaws.shortcut=NEVER", userLines[7]);
    EXPECT_EQ("deployment.proxy.type=0", userLines[14]);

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

// Settings files as the Web Start program writes them and people edit them:
// whatever is not ours comes back byte for byte, whatever its separator,
// continuation lines or length; ours replace theirs at the end. The player
// keys stay as they are: the medium names no player address.
TEST_F(JreJwsRun, KeepsEverySettingOfRealisticFilesThatIsNotOurs)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    medium.AddFake("jws\\javaws.exe");
    registry.SetString(HKEY_LOCAL_MACHINE, kAppPaths, "Path", medium.Path("jws"));

    const std::string cfgKept =
        "javaws.cfg.jre.0.platform=1.4\n"
        "javaws.cfg.jre.0.product=1.4.2_05\n"
        "javaws.cfg.jre.0.location=http\\://java.sun.com/products/autodl/j2se\n"
        "javaws.cfg.jre.0.path=C\\:\\\\Program Files\\\\Java\\\\j2re1.4.2_05\\\\bin\\\\javaw.exe\n"
        "javaws.cfg.jre.0.isEnabled=true\n"
        "javaws.player.remoteURL=http\\://apps.example.net/\n"
        "javaws.player.manager=1\n"
        "javaws.cfg.locale:de\n";
    const std::string::size_type middle = cfgKept.find("javaws.cfg.jre.0.path");
    medium.WriteFile("jws\\javaws.cfg", "#Java Web Start\n#Mon Feb 07 09:12:44 CET 2005\n" +
                                            cfgKept.substr(0, middle) +
                                            "javaws.cfg.cache.dir=C\\:\\\\old cache\n" +
                                            cfgKept.substr(middle) + "javaws.whenInstall 2");

    const std::string certs = "deployment.security.trusted.certs=" + std::string(5000, 'c');
    const std::string userKept1 = "deployment.version=1.5.0\r\n"
                                  "deployment.javaws.jre.0.registered=true\r\n"
                                  "deployment.proxy.http.host proxy.example.org\r\n";
    const std::string userKept2 = "deployment.proxy.bypass.list=localhost;\\\r\n"
                                  "    *.example.org;\\\r\n"
                                  "    10.*\r\n" +
                                  certs + "\n" +
                                  "deployment.browser.path=C\\:\\\\Program Files\\\\IE\\\\iexplore.exe";
    const std::string userFile = "Jws Data\\Sun\\Java\\Deployment\\deployment.properties";
    medium.WriteFile(userFile, "#deployment.properties\r\n#Tue Mar 14 10:22:31 CET 2006\r\n" +
                                   userKept1 + "deployment.proxy.type : 3\r\n\r\n" +
                                   "deployment.system.tray.icon\ttrue\r\n" + userKept2);

    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();

    const std::string cache = base.substr(0, 1) + "\\:\\\\JavaWebStart\\\\cache";
    const std::string splash = cache + "\\\\splashes\\\\splash.xml";
    EXPECT_EQ(cfgKept + "javaws.whenInstall=0\r\njavaws.whatInstall=0\r\n"
                        "javaws.cfg.proxy.setting=NONE\r\njavaws.cfg.cache.dir=" + cache +
                  "\r\njavaws.cfg.splash.cache=" + splash + "\r\n\r\n",
              medium.ReadFile("jws\\javaws.cfg"));
    const std::string user = medium.ReadFile(userFile);
    EXPECT_EQ(0u, user.find(userKept1 + userKept2 + "\r\ndeployment.javaws.whenInstall=0\r\n"))
        << user.substr(0, 300);
    EXPECT_EQ(std::string::npos, user.find("deployment.proxy.type : 3"));
    EXPECT_EQ(std::string::npos, user.find("tray.icon\ttrue"));
    EXPECT_EQ("deployment.proxy.type=0\r\n\r\n", user.substr(user.size() - 27));
}

// Windows runs the batch file at every user's log-on, administrators' too:
// on the NT family nobody but administrators and the system may change it,
// its folder or the settings it copies, also where an administrator made
// them before and let everyone change them. Wine keeps of a descriptor only
// what Unix permissions carry (the owner stays the user, the access list
// becomes permission bits), so here it shows as everyone's access gone; the
// exact descriptor is compared with the system's own in the Windows tests.
// Known difference: the folders this test makes read under Wine as the
// user's, not the Administrators' (as on Windows, where the test runs
// elevated), so there they are refused as made by another account, and
// nothing in them changes. The 95 family has no file security: there the
// files stay as they were made.
TEST_F(JreJwsRun, OnlyAdministratorsMayChangeTheLogOnBatch)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    medium.WriteFile("Jws Data\\Sun\\Java\\Deployment\\deployment.properties", "user.key=u\r\n");
    const std::string deployment = base + "\\Deployment";
    const std::vector<std::string> paths = {base, deployment, deployment + "\\check.bat",
                                            deployment + "\\deployment.properties"};
    for (const char* windows : {"", "nt40", "win98"}) {
        RemoveFolder(base + "\\");
        ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(deployment.c_str(), nullptr));
        std::vector<std::string> planted;
        for (const std::string& path : paths) {
            if (path != deployment && path != base) {
                std::FILE* f = std::fopen(path.c_str(), "wb");
                ASSERT_NE(nullptr, f);
                std::fputs("echo planted\r\n", f);
                std::fclose(f);
            }
            const bool folder = path == deployment || path == base;
            ASSERT_TRUE(SetSecurityText(path, folder ? "D:(A;OICI;FA;;;WD)" : "D:(A;;FA;;;WD)"));
            planted.push_back(SecurityText(path));
            ASSERT_NE(std::string::npos, planted.back().find(";;;WD)")) << planted.back();
        }

        RunOptions options;
        options.args = "-jrejws -q";
        options.windowsVersion = windows;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();

        const bool nt = windows != std::string("win98");
        if (nt && IsWine()) {
            EXPECT_EQ(17u, r.exitCode) << windows << r.Report();
            for (size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(planted[i], SecurityText(paths[i])) << windows << " " << paths[i];
            EXPECT_EQ("echo planted", Lines(ReadWholeFile(paths[2]))[0]) << windows;
            EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue)) << windows;
            continue;
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::string after = SecurityText(paths[i]);
            if (nt) {
                EXPECT_EQ(std::string::npos, after.find(";;;WD)")) << windows << " " << after;
            } else if (i < 2) {  // the batch and the machine copy are made anew
                EXPECT_EQ(planted[i], after) << paths[i];
            }
        }
        EXPECT_EQ("user.key=u", Lines(ReadWholeFile(paths[3]))[0]) << windows;
        EXPECT_EQ(8u, Lines(ReadWholeFile(paths[2])).size()) << windows;
        EXPECT_EQ(paths[2], ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue)) << windows;
        EXPECT_EQ(0u, r.exitCode) << windows << r.Report();
        // The shared cache is there for users to fill.
        const DWORD cache = GetFileAttributesA((base + "\\cache").c_str());
        EXPECT_TRUE(cache != INVALID_FILE_ATTRIBUTES && (cache & FILE_ATTRIBUTE_DIRECTORY))
            << windows;
        registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
    }
}

// Nothing on the way to the log-on batch is followed. A base or Deployment
// folder that is a link (a junction on Windows) stops the batch, its
// registration and the machine copy, and the place it points to stays as it
// was; a batch or copy left as a hard link to another file is replaced,
// never written through.
TEST_F(JreJwsRun, FollowsNoLinkToTheLogOnBatch)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    medium.WriteFile("Jws Data\\Sun\\Java\\Deployment\\deployment.properties", "user.key=u\r\n");
    const std::string deployment = base + "\\Deployment";
    const std::string elsewhere = medium.Path("elsewhere");
    for (const std::string& link : {base, deployment}) {
        SCOPED_TRACE(link);
        RemoveFolder(base + "\\");
        RemoveFolder(elsewhere + "\\");
        ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
        if (link == deployment) {
            ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
        }
        ASSERT_TRUE(MakeFolderLink(link, elsewhere));
        const std::string security = SecurityText(elsewhere);

        RunOptions options;
        options.args = "-jrejws -d";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(17u, r.exitCode) << r.Report();
        EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((elsewhere + "\\*").c_str(), &found);
        std::vector<std::string> names;
        if (search != INVALID_HANDLE_VALUE) {
            do
                if (found.cFileName[0] != '.')
                    names.push_back(found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        EXPECT_TRUE(names.empty()) << (names.empty() ? "" : names[0]);
        EXPECT_EQ(security, SecurityText(elsewhere));
        const auto box = std::find_if(r.dialogs.begin(), r.dialogs.end(), [](const Dialog& d) {
            return d.caption == "check.bat not written";
        });
        ASSERT_NE(r.dialogs.end(), box) << r.Report();
        // Known difference: under Wine the base this test made reads as the
        // user's, so it is refused before Deployment is looked at.
        if (link == deployment && IsWine())
            EXPECT_EQ(0u, box->text.find(base + " was made by another account")) << box->text;
        else
            EXPECT_EQ(link + " is a link to another place.", box->text);
        RemoveFolder(link + "\\");
    }

    RemoveFolder(base + "\\");
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(deployment.c_str(), nullptr));
    const char* const files[] = {"check.bat", "deployment.properties"};
    for (const char* file : files) {
        medium.WriteFile(std::string("victim ") + file, "victim\r\n");
        ASSERT_TRUE(CreateHardLinkA((deployment + "\\" + file).c_str(),
                                    medium.Path(std::string("victim ") + file).c_str(), nullptr));
    }
    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    for (const char* file : files)
        EXPECT_EQ("victim\r\n", medium.ReadFile(std::string("victim ") + file)) << file;
    if (IsWine()) {  // known difference: the folders read as the user's (see above)
        EXPECT_EQ(17u, r.exitCode) << r.Report();
        return;
    }
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_EQ(8u, Lines(ReadWholeFile(deployment + "\\check.bat")).size());
    EXPECT_EQ("user.key=u", Lines(ReadWholeFile(deployment + "\\deployment.properties"))[0]);
    EXPECT_EQ(deployment + "\\check.bat", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
}

// A Web Start folder that another account made is never taken over: its
// maker may hold it open with the right to change its access list and swap
// the batch later. The run writes nothing in it, registers nothing, ends
// with 17 and logs why. The test gives the folder to its own account (under
// Wine every folder reads as the user's anyway).
TEST_F(JreJwsRun, RefusesWebStartFoldersAnotherAccountMade)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    medium.WriteFile("Jws Data\\Sun\\Java\\Deployment\\deployment.properties", "user.key=u\r\n");
    const std::string deployment = base + "\\Deployment";
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(deployment.c_str(), nullptr));
    const std::string batch = deployment + "\\check.bat";
    const std::string copy = deployment + "\\deployment.properties";
    for (const std::string& file : {batch, copy})
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fputs("echo planted\r\n", f);
            std::fclose(f);
        }
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<char> user(256);
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()),
                                    &size));
    CloseHandle(token);
    SECURITY_DESCRIPTOR owned;
    InitializeSecurityDescriptor(&owned, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&owned, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, FALSE);
    ASSERT_TRUE(SetFileSecurityA(base.c_str(), OWNER_SECURITY_INFORMATION, &owned));

    RunOptions options;
    options.args = "-jrejws -q -log setup.log";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(17u, r.exitCode) << r.Report();
    EXPECT_EQ("echo planted\r\n", ReadWholeFile(batch));
    EXPECT_EQ("echo planted\r\n", ReadWholeFile(copy));
    EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((base + "\\cache").c_str()));
    const std::string log = medium.ReadFile("setup.log");
    EXPECT_NE(std::string::npos,
              log.find("Web Start folders refused: " + base + " was made by another account (S-1-5-"))
        << log;
}

// A registered Web Start program that cannot be started is a failure the
// exit code tells; the rest of the configuration still runs.
TEST_F(JreJwsRun, WebStartProgramThatCannotBeStarted)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    medium.WriteFile("jws\\javaws.cfg", "keep=1\r\n");
    registry.SetString(HKEY_LOCAL_MACHINE, kAppPaths, "Path", medium.Path("jws"));
    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(1603u, r.exitCode) << r.Report();
    EXPECT_EQ("keep=1", Lines(medium.ReadFile("jws\\javaws.cfg"))[0]);
    EXPECT_EQ(base + "\\Deployment\\check.bat", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
}

// A folder name that would end the quoted name or the line in the batch
// file: no batch is written, run or registered, and debug mode says why.
TEST_F(JreJwsRun, RefusesAFolderNameThatWouldBreakTheBatch)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");
    for (const std::string leaf : {"Jws\" & calc & \"", "Jws\r\ncalc"}) {
        registry.SetString(HKEY_LOCAL_MACHINE, kShellFolders, "AppData", medium.Path(leaf));
        RunOptions options;
        options.args = "-jrejws -d";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(17u, r.exitCode) << r.Report();
        EXPECT_EQ("", ReadWholeFile(base + "\\Deployment\\check.bat"));
        EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
        const auto box = std::find_if(r.dialogs.begin(), r.dialogs.end(), [](const Dialog& d) {
            return d.caption == "check.bat not written";
        });
        ASSERT_NE(r.dialogs.end(), box) << r.Report();
        EXPECT_NE(std::string::npos, box->text.find("double quote or a line break")) << box->text;
        for (const Dialog& d : r.dialogs)
            EXPECT_EQ(std::string::npos, d.text.find("check.bat")) << d.caption;
    }
}

// Quiet, a package, no Web Start program registered and no settings of the
// user yet: the system's msiexec installs (not one planted beside setup.exe),
// nothing is shown, the log-on entry still comes.
TEST_F(JreJwsRun, QuietPackageWithoutWebStartProgramOrUserSettings)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=RUNTIME.MSI\r\n");
    medium.AddFake("msiexec.exe");
    PlacedFake systemMsi(medium, SystemDir() + "msiexec.exe");
    registry.DeleteKey(HKEY_LOCAL_MACHINE, kAppPaths);
    registry.DeleteKey(HKEY_CURRENT_USER, kAppPaths);

    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    EXPECT_EQ(systemMsi.Path() + " /i RUNTIME.MSI /qn", r.fakes[0].cmdline);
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
        // Each run makes the Web Start folder afresh: under Wine the one a
        // run left reads as the user's and would be refused.
        RemoveFolder(base + "\\");
    }
}

// A user whose application-data folder lies in a folder named outside the
// ANSI code page: the settings are rewritten through its short name.
TEST_F(JreJwsRun, ApplicationDataFolderOutsideTheCodePage)
{
    const std::wstring user = Widen(medium.Dir()) + L"Micha\u0142 \u4e2d\u6587";
    ASSERT_TRUE(CreateDirectoryW(user.c_str(), nullptr));
    const std::string userShort = AnsiName(user);
    if (Widen(userShort) == user)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds the folder name";
    std::string folder = userShort;
    for (const char* part : {"\\Jws Data", "\\Sun", "\\Java", "\\Deployment"})
        CreateDirectoryA((folder += part).c_str(), nullptr);
    const std::string userFile = folder + "\\deployment.properties";
    if (FILE* f = std::fopen(userFile.c_str(), "wb")) {
        std::fputs("deployment.javaws.shortcut=ALWAYS\r\nuser.key=u\r\n", f);
        std::fclose(f);
    }
    registry.SetString(HKEY_LOCAL_MACHINE, kShellFolders, "AppData", user + L"\\Jws Data");
    registry.DeleteKey(HKEY_LOCAL_MACHINE, kAppPaths);
    registry.DeleteKey(HKEY_CURRENT_USER, kAppPaths);
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n");
    medium.AddFake("runtime.exe");

    RunOptions options;
    options.args = "-jrejws -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();

    const std::string settings = ReadWholeFile(userFile);
    const std::vector<std::string> lines = Lines(settings);
    // Without a player address its two keys are left out.
    ASSERT_EQ(15u, lines.size()) << settings;
    EXPECT_EQ("user.key=u", lines[0]);
    EXPECT_EQ("deployment.javaws.shortcut=NEVER", lines[7]);
    EXPECT_EQ(settings, ReadWholeFile(base + "\\Deployment\\deployment.properties"));
    // The batch file names the folder by its own name, for every profile.
    EXPECT_NE(std::string::npos, ReadWholeFile(base + "\\Deployment\\check.bat")
                                     .find("set _PROFILE_APPDATA=Jws Data\r\n"));
}

// A quit message while the runtime installer runs (another program ending
// the setup's thread) ends the run at once: the installer goes on with its
// script, Web Start is not configured, and the exit code tells the caller
// that the run was cancelled, not done.
TEST_F(JreJwsRun, QuitMessageDuringTheRuntimeInstallIsNoSuccess)
{
    medium.WriteFile("setup.ini", "[SilentJRESetup]\r\njreSetupExe=runtime.exe\r\n"
                                  "[SilentJRESetupScript]\r\n1=[Header]\r\n");
    medium.AddFake("runtime.exe", {"sleep=3000"});
    RunOptions options;
    options.args = "-jrejws -log setup.log";
    options.rules = {{"", "", "quit"}};
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(1602u, r.exitCode) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("Installing Java Runtime Environment...", r.dialogs[0].text);
    EXPECT_NE(nullptr, r.Fake("runtime.exe")) << r.Report();
    EXPECT_TRUE(medium.Exists("jre.iss"));
    EXPECT_EQ("(missing)", ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
    const std::string log = medium.ReadFile("setup.log");
    EXPECT_NE(std::string::npos, log.find("quit message while the runtime installer runs")) << log;
    EXPECT_NE(std::string::npos, log.find("exit code 1602")) << log;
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
