// The -jrejws mode's decisions: answer script, installer command lines, the
// Web Start values, the log-on batch file and the rewrite of the settings.
#include "java/JreJwsRules.h"

#include <gtest/gtest.h>

namespace {

const char kProperties[] =
    " ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0";

TEST(DeliveredJre, AnswerScriptHoldsTheValuesInOrder)
{
    struct Case {
        std::vector<std::string> entries;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"1=[Header]", "2=Mode=Silent"}, "[Header]\r\nMode=Silent\r\n"},
        {{"a=", "b=x=y=z", "c= spaced "}, "\r\nx=y=z\r\n spaced \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, SilentScriptText(c.entries));
}

TEST(DeliveredJre, CommandLineForExecutableAndPackage)
{
    const std::string sys = "C:\\WINDOWS\\system32\\";
    struct Case {
        std::string dir, exe;
        bool quiet;
        std::string line;
        std::string systemDir = "C:\\WINDOWS\\system32\\";
    } cases[] = {
        {"C:\\medium\\", "runtime.exe", false,
         std::string("C:\\medium\\runtime.exe /s /v\"/qn+") + kProperties + "\""},
        {"C:\\medium\\", "runtime.exe", true,
         std::string("C:\\medium\\runtime.exe /s /v\"/qn") + kProperties + "\""},
        // The package goes to the system's own msiexec.exe, never to one in
        // the setup's folder.
        {"C:\\medium\\", "RUNTIME.MSI", true, sys + "msiexec.exe /i RUNTIME.MSI /qn"},
        {"C:\\medium\\", "jre.Msi", false, sys + "msiexec.exe /i jre.Msi /qn+"},
        {"C:\\medium\\", "jre.msi", true, "\"C:\\WIN NT\\system32\\msiexec.exe\" /i jre.msi /qn",
         "C:\\WIN NT\\system32\\"},
        // Without a known system directory there is nothing to start.
        {"C:\\medium\\", "jre.msi", true, "", ""},
        {"C:\\medium\\", "jre.msi.exe", true,
         std::string("C:\\medium\\jre.msi.exe /s /v\"/qn") + kProperties + "\""},
        // A blank in the folder must not let CreateProcess try "D:\My.exe" first.
        {"D:\\My Setup\\", "runtime.exe", true,
         std::string("\"D:\\My Setup\\runtime.exe\" /s /v\"/qn") + kProperties + "\""},
        {"C:\\medium\\", "my jre.msi", true, sys + "msiexec.exe /i \"my jre.msi\" /qn"},
        // No installer named: the folder itself, which cannot be started.
        {"C:\\medium\\", "", true, std::string("C:\\medium\\ /s /v\"/qn") + kProperties + "\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, DeliveredJreCommandLine(c.dir, c.exe, c.quiet, c.systemDir, 1252))
            << c.exe;
}

TEST(WebStartValues, EscapingBaseFolderAndLeaf)
{
    EXPECT_EQ("C\\:\\\\JavaWebStart\\\\cache", EscapePropertyValue("C:\\JavaWebStart\\cache"));
    EXPECT_EQ("http\\://www.example.com\\:8080/a", EscapePropertyValue("http://www.example.com:8080/a"));
    EXPECT_EQ("", EscapePropertyValue(""));

    struct Case {
        std::string appData, windows, base;
    } cases[] = {
        {"C:\\Documents and Settings\\u\\Application Data", "C:\\WINDOWS", "C:\\JavaWebStart"},
        {"d:\\profiles\\u", "C:\\WINNT", "d:\\JavaWebStart"},
        // No folder, or one on the network: never a relative folder or a
        // server named after three characters of the path.
        {"", "C:\\WINNT", "C:\\JavaWebStart"},
        {"\\\\server\\share\\u\\AppData", "E:\\WINDOWS", "E:\\JavaWebStart"},
        {"", "", "C:\\JavaWebStart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.base, WebStartBaseFolder(c.appData, c.windows)) << c.appData;

    EXPECT_EQ("Application Data",
              PathLeaf("C:\\Documents and Settings\\u\\Application Data", 1252));
    EXPECT_EQ("", PathLeaf("", 1252));
    EXPECT_EQ("\x83\x5C\x95\x5C", PathLeaf("C:\\u\\\x83\x5C\x95\x5C", 932));
}

TEST(WebStartValues, CheckBatchFile)
{
    EXPECT_EQ("@echo off\r\n"
              "set _PROFILE_APPDATA=Application Data\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\"\r\n"
              "mkdir \"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\\Deployment\"\r\n"
              "copy \"C:\\JavaWebStart\\Deployment\\deployment.properties\" "
              "\"%USERPROFILE%\\%_PROFILE_APPDATA%\\Sun\\Java\\Deployment\\deployment.properties\"\r\n"
              "cls\r\n",
              CheckBatchText("Application Data", "C:\\JavaWebStart"));

    // A folder name the command interpreter would act on stays a name.
    const std::string text = CheckBatchText("A&B 100%", "C:\\JavaWebStart");
    EXPECT_NE(std::string::npos, text.find("\r\nset \"_PROFILE_APPDATA=A&B 100%%\"\r\n")) << text;

    // One that would end the quoted name or the line is refused.
    for (const char* leaf : {"Application Data", "A&B 100%", "Daten (alt)"})
        EXPECT_TRUE(IsUsableInCheckBatch(leaf)) << leaf;
    for (const char* leaf : {"A\" & x & \"", "A\r\nx", "A\nx", "A\r"})
        EXPECT_FALSE(IsUsableInCheckBatch(leaf)) << leaf;
}

TEST(WebStartValues, SettingsInTableOrder)
{
    const auto keys = [](const PropertyList& settings) {
        std::vector<std::string> lines;
        for (const auto& setting : settings)
            lines.push_back(setting.first + "=" + setting.second);
        return lines;
    };
    EXPECT_EQ((std::vector<std::string>{
                  "javaws.whenInstall=0",
                  "javaws.whatInstall=0",
                  "javaws.player.remoteURL=http\\://h/p",
                  "javaws.player.manager=1",
                  "javaws.cfg.proxy.setting=NONE",
                  "javaws.cfg.cache.dir=C\\:\\\\JavaWebStart\\\\cache",
                  "javaws.cfg.splash.cache=C\\:\\\\s.xml",
              }),
              keys(OldConfigSettings("http://h/p", "C:\\JavaWebStart\\cache", "C:\\s.xml")));
    EXPECT_EQ((std::vector<std::string>{
                  "deployment.javaws.whenInstall=0",
                  "deployment.javaws.whatInstall=0",
                  "deployment.javaws.player.remoteURL=http\\://h/p",
                  "deployment.javaws.player.manager=1",
                  "deployment.javaws.proxy.setting=NONE",
                  "deployment.javaws.cache.dir=c",
                  "deployment.javaws.splash.cache=s",
              }),
              keys(UserConfigGroup1("http://h/p", "c", "s")));
    EXPECT_EQ((std::vector<std::string>{
                  "deployment.javaws.associations=NEW_ONLY",
                  "deployment.javaws.shortcut=NEVER",
                  "deployment.console.startup.mode=DISABLE",
                  "deployment.system.tray.icon=false",
                  "deployment.browser.vm.iexplorer=true",
                  "deployment.browser.vm.mozilla=true",
                  "deployment.user.cachedir=c",
                  "deployment.javaws.splash.index=s",
                  "deployment.proxy.type=0",
              }),
              keys(UserConfigGroup2("c", "s")));

    // Without a player address the player keys are not ours: the files keep
    // theirs (or have none) rather than get a made-up address.
    EXPECT_EQ((std::vector<std::string>{"javaws.whenInstall=0", "javaws.whatInstall=0",
                                        "javaws.cfg.proxy.setting=NONE", "javaws.cfg.cache.dir=c",
                                        "javaws.cfg.splash.cache=s"}),
              keys(OldConfigSettings("", "c", "s")));
    EXPECT_EQ((std::vector<std::string>{"deployment.javaws.whenInstall=0",
                                        "deployment.javaws.whatInstall=0",
                                        "deployment.javaws.proxy.setting=NONE",
                                        "deployment.javaws.cache.dir=c",
                                        "deployment.javaws.splash.cache=s"}),
              keys(UserConfigGroup1("", "c", "s")));
}

// A folder on the way to the log-on batch is used only when it is the
// folder itself, with one name, and this run made it or only an
// administrator can have.
TEST(WebStartFolders, RefusesLinksAndFoldersOthersMade)
{
    const unsigned long folder = 0x10, link = 0x410, file = 0x20;
    const std::string admins = "S-1-5-32-544", system = "S-1-5-18";
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
    const std::string p = "C:\\JavaWebStart";
    struct Case {
        FolderFacts facts;
        std::string refusal;
    } cases[] = {
        {{true, folder, 1, ""}, ""},
        {{false, folder, 1, admins}, ""},
        {{false, folder, 1, system}, ""},
        // Made by a user, who may still hold it open to change its access
        // list; also when this very account made it without elevation.
        {{false, folder, 1, user},
         p + " was made by another account (" + user + "), not by an administrator: it is not "
             "taken over. Remove it, or give it to the Administrators group, and run the setup "
             "again."},
        {{false, folder, 1, ""},
         p + " was made by an owner that cannot be read, not by an administrator: it is not "
             "taken over. Remove it, or give it to the Administrators group, and run the setup "
             "again."},
        {{false, folder, 1, "S-1-5-32-545"}, p + " was made by another account (S-1-5-32-545), "
                                                 "not by an administrator: it is not taken over. "
                                                 "Remove it, or give it to the Administrators "
                                                 "group, and run the setup again."},
        // A link is refused whoever made it, before its owner is asked.
        {{false, link, 1, admins}, p + " is a link to another place."},
        {{false, link, 1, user}, p + " is a link to another place."},
        {{true, link, 1, ""}, p + " is a link to another place."},
        {{false, file, 1, admins}, p + " is not a folder."},
        {{false, folder, 2, admins}, p + " has more than one name (a hard link)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.refusal, FolderRefusal(p, c.facts)) << c.facts.attributes << " " << c.facts.owner;

    for (const std::string& sid : {admins, system})
        EXPECT_TRUE(IsTrustedOwner(sid)) << sid;
    for (const std::string& sid : {user, std::string("S-1-5-32-545"), std::string("S-1-1-0"),
                                   std::string("S-1-5-32-5440"), std::string("")})
        EXPECT_FALSE(IsTrustedOwner(sid)) << sid;
}

}  // namespace
