// The one-file starter's decisions: the command line it hands on, what the
// setup will make of it, the private folder and its fate.
#include "config/SecurityDescriptor.h"
#include "pack/StarterRules.h"

#include <gtest/gtest.h>

namespace {

TEST(StarterRules, ArgumentsAfterTheProgramStayAsTheyAre)
{
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"setup.exe", ""},
        {"setup.exe -q", "-q"},
        {"\"C:\\Users\\A B\\Downloads\\product.exe\" -log \"C:\\x y.log\"  -q ",
         "-log \"C:\\x y.log\"  -q "},
        {"\"C:\\a b\\p.exe\"-q", "-q"},  // the runtime ends the name at the quote
        {"C:\\p.exe\t\t-jar a\\\"b.jar", "-jar a\\\"b.jar"},
        {"\"unterminated -q", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.arguments, ArgumentsAfterProgram(c.commandLine)) << c.commandLine;
}

TEST(StarterRules, ExtractOption)
{
    struct Case {
        const char* arguments;
        bool asked;
        const char* dir;
    } cases[] = {
        {"", false, ""},
        {"-q", false, ""},
        {"-extract C:\\out", true, "C:\\out"},
        {"-EXTRACT \"C:\\my out\" -q", true, "C:\\my out"},
        {"-q -extract", true, ""},
        // An option word is never the folder: the starter says so (exit 10).
        {"-extract -unattended -log x.log", true, ""},
        {"-EXTRACT -q C:\\out", true, ""},
        {"-extract .\\-unattended", true, ".\\-unattended"},
        {"-extract C:\\a -extract C:\\b", true, "C:\\b"},
    };
    for (const Case& c : cases) {
        const ExtractRequest r = ReadExtractRequest(c.arguments);
        EXPECT_EQ(c.asked, r.asked) << c.arguments;
        EXPECT_EQ(c.dir, r.dir) << c.arguments;
    }
}

std::string Expand(const std::string& text)
{
    return text == "%TEMP%\\s.log" ? "C:\\Temp\\s.log" : text;
}

TEST(StarterRules, ModesAsTheSetupReadsThem)
{
    struct Case {
        const char* ini;
        const char* arguments;
        const char* log;
        bool unattended, dryRun;
    } cases[] = {
        {"", "", "", false, false},
        {"[Setup]\r\nLogFile=C:\\a.log\r\nUnattended=1\r\n", "", "C:\\a.log", true, false},
        {"[Setup]\r\nLogFile=%TEMP%\\s.log\r\n", "", "C:\\Temp\\s.log", false, false},
        {"[Setup]\r\nLogFile=C:\\a.log\r\n", "-log C:\\b.log -dryrun", "C:\\b.log", false, true},
        {"[Setup]\r\nUnattended=0\r\n", "-q -unattended", "", true, false},
        // Names are case-sensitive, the last entry wins, other sections do not count.
        {"[Setup]\nlogfile=x.log\nUnattended=1\nUnattended=0\n[Java]\nLogFile=j.log\n", "", "",
         false, false},
        // The setup's own order: -jar takes -log as its argument.
        {"", "-jar -log x.log", "", false, false},
        // Taken also when the parse ends early.
        {"", "-u -unattended -log u.log", "u.log", true, false},
    };
    for (const Case& c : cases) {
        const StarterModes m = ReadStarterModes(c.ini, c.arguments, Expand);
        EXPECT_EQ(c.log, m.logFile) << c.ini << " | " << c.arguments;
        EXPECT_EQ(c.unattended, m.unattended) << c.ini << " | " << c.arguments;
        EXPECT_EQ(c.dryRun, m.dryRun) << c.ini << " | " << c.arguments;
        EXPECT_EQ(c.unattended || c.dryRun, m.Silent());
    }
}

TEST(StarterRules, PrivateFolder)
{
    const unsigned char random[] = {0x00, 0x1f, 0xa0, 0xff};
    EXPECT_EQ("setup-001fa0ff", PrivateFolderName(random, sizeof random));
    EXPECT_EQ(SidBytes("S-1-5-32-544"), AdministratorsSid());
    EXPECT_EQ(SidBytes("S-1-5-18"), SystemSid());

    // The user first, then Administrators and SYSTEM; heirs inherit, nothing
    // comes from above. Elevated: no user entry.
    const std::vector<unsigned char> user = SidBytes("S-1-5-21-1-2-3-1001");
    EXPECT_EQ(SecurityDescriptor({},
                                 {{user, kFileAllAccess, kInheritToAll},
                                  {AdministratorsSid(), kFileAllAccess, kInheritToAll},
                                  {SystemSid(), kFileAllAccess, kInheritToAll}},
                                 true),
              PrivateFolderSecurity(user));
    EXPECT_EQ(SecurityDescriptor({},
                                 {{AdministratorsSid(), kFileAllAccess, kInheritToAll},
                                  {SystemSid(), kFileAllAccess, kInheritToAll}},
                                 true),
              PrivateFolderSecurity({}));
}

TEST(StarterRules, PathsRoomAndRestart)
{
    EXPECT_EQ("C:\\T\\setup-1\\jre\\bin\\java.exe", EntryPath("C:\\T\\setup-1\\", "jre/bin/java.exe"));
    EXPECT_EQ("C:\\T\\setup-1\\jre", EntryPath("C:\\T\\setup-1\\", "jre/"));

    ZipIndex index;
    index.entries.resize(3);
    index.entries[0].folder = true;
    index.entries[1].size = 1;
    index.entries[2].size = 8193;
    EXPECT_EQ(4096u + 4096u + 12288u, RoomNeeded(index, 4096));
    EXPECT_EQ(1u + 1u + 8193u, RoomNeeded(index, 0));

    for (unsigned long code : {1641ul, 3010ul})
        EXPECT_TRUE(KeepsFolder(code));
    for (unsigned long code : {0ul, 1ul, 19ul, 1602ul, 1603ul})
        EXPECT_FALSE(KeepsFolder(code));
}

TEST(StarterRules, WhatTheResumedRunNeedsOfTheFolder)
{
    const std::vector<std::string> folder = {"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-0123456789abcdef",
                                             "C:\\Users\\Ann\\AppData\\Local\\Temp\\SETUP-~1"};
    struct Case {
        const char* entry;
        ResumeNeeds needs;
    } cases[] = {
        {"", ResumeNeeds::Nothing},
        {"C:\\Downloads\\product-setup.exe", ResumeNeeds::Nothing},
        {"\"C:\\Program Files\\Product\\resume.exe\"", ResumeNeeds::Nothing},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-0123456789abcdef\\setup.exe", ResumeNeeds::SetupInside},
        {"c:\\users\\ann\\appdata\\local\\temp\\SETUP-~1\\SETUP.EXE", ResumeNeeds::SetupInside},
        {"\"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-0123456789abcdef\\setup.exe\"", ResumeNeeds::SetupInside},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-0123456789abcdef\\jre\\bin\\javaw.exe",
         ResumeNeeds::OtherInside},
        // A neighbour whose name begins the same is another folder.
        {"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-0123456789abcdef0\\setup.exe", ResumeNeeds::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.needs, DecideResume(c.entry, folder)) << c.entry;
}

}  // namespace
