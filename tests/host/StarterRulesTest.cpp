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
    // The folder of the copy a restart may run: an elevated user reads it
    // unelevated too, and changes nothing in it.
    EXPECT_EQ(SecurityDescriptor({},
                                 {{user, kFileReadExecute, kInheritToAll},
                                  {AdministratorsSid(), kFileAllAccess, kInheritToAll},
                                  {SystemSid(), kFileAllAccess, kInheritToAll}},
                                 true),
              PrivateFolderSecurity(user, kFileReadExecute));
    EXPECT_EQ(SidBytes("S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"), InstallerServiceSid());
}

// Whose folder the private folders may go in: one only an administrator, or
// the run's own user, can own.
TEST(StarterRules, TheTemporaryFolderMustBeOwnedByAnAdministrator)
{
    const std::vector<unsigned char> user = SidBytes("S-1-5-21-1-2-3-1001");
    const std::vector<unsigned char> other = SidBytes("S-1-5-21-1-2-3-1002");
    EXPECT_TRUE(TrustedOwner(AdministratorsSid(), user));
    EXPECT_TRUE(TrustedOwner(SystemSid(), user));
    EXPECT_TRUE(TrustedOwner(InstallerServiceSid(), user));
    EXPECT_TRUE(TrustedOwner(user, user));
    // A session host's private Windows folder of another user, or none.
    EXPECT_FALSE(TrustedOwner(other, user));
    EXPECT_FALSE(TrustedOwner(other, {}));
    EXPECT_FALSE(TrustedOwner({}, {}));
    EXPECT_FALSE(TrustedOwner(SidBytes("S-1-1-0"), user));  // Everyone
}

// The name setup-pack writes behind the digest; anything else in a starter
// reads as damaged.
TEST(StarterRules, SetupProgramNames)
{
    for (const char* good : {"setup.exe", "install.exe", "SETUP.EXE", "a.exe", "012345678901234567890123456.exe"})
        EXPECT_TRUE(IsSetupProgramName(good)) << good;
    for (const char* bad : {"", "exe", ".exe", "setup", "setup.ex", "setup.ini", "my setup.exe", "sub\\setup.exe",
                            "sub/setup.exe", "c:setup.exe", "set\x7fup.exe", "setup\xe9.exe",
                            "0123456789012345678901234567.exe"})
        EXPECT_FALSE(IsSetupProgramName(bad)) << bad;
}

// The RunOnce entries that run the one-file program or the setup program in
// its folder, as Windows reads a command: found in either form, letter case
// aside, and rewritten to another program with their arguments kept.
TEST(StarterRules, ResumeCommands)
{
    const std::string forms[] = {"C:\\Users\\Ann\\Downloads\\product setup.exe",
                                 "C:\\Users\\Ann\\DOWNLO~1\\PRODUC~1.EXE", "", "C:\\T\\setup-1\\setup.exe"};
    struct Case {
        const char* command;
        bool runs;
        const char* rest;
    } cases[] = {
        {"\"C:\\Users\\Ann\\Downloads\\product setup.exe\"", true, ""},
        {"\"c:\\users\\ann\\downloads\\PRODUCT SETUP.EXE\" -resume \"a b\"", true, " -resume \"a b\""},
        {"C:\\Users\\Ann\\DOWNLO~1\\PRODUC~1.EXE", true, ""},
        {"  C:\\Users\\Ann\\DOWNLO~1\\produc~1.exe /x", true, " /x"},
        {"C:\\T\\setup-1\\setup.exe", true, ""},
        // Unquoted, the program ends at the first blank.
        {"C:\\Users\\Ann\\Downloads\\product setup.exe", false, ""},
        {"C:\\T\\setup-1\\setup.exe2", false, ""},
        {"\"C:\\T\\setup-1\\setup.exe", true, ""},  // a quote left open runs to the end
        {"C:\\T\\setup-1\\jre\\bin\\javaw.exe", false, ""},
        {"", false, ""},
        {"   ", false, ""},
    };
    for (const Case& c : cases) {
        std::string rest = "unchanged";
        EXPECT_EQ(c.runs, CommandRuns(std::string(c.command), forms, 4, rest)) << c.command;
        if (c.runs)
            EXPECT_EQ(c.rest, rest) << c.command;
    }
    // Non-ASCII letters compare exactly (the forms come from the same names).
    const std::wstring wide[] = {L"C:\\\x00c4\\p.exe"};
    std::wstring rest;
    EXPECT_TRUE(CommandRuns(std::wstring(L"C:\\\x00c4\\P.EXE x"), wide, 1, rest));
    EXPECT_EQ(L" x", rest);
    EXPECT_FALSE(CommandRuns(std::wstring(L"C:\\\x00e4\\p.exe"), wide, 1, rest));

    EXPECT_EQ("C:\\W\\copy.exe -resume", CommandOf(std::string("C:\\W\\copy.exe"), std::string(" -resume")));
    EXPECT_EQ("\"C:\\Users\\A B\\copy.exe\"", CommandOf(std::string("C:\\Users\\A B\\copy.exe"), std::string()));
}

// The copy a restart resumed with: its own folder, directly below one of the
// temporary folders the starter uses; nothing else is taken for one.
TEST(StarterRules, ResumeCopies)
{
    const std::vector<std::string> bases = {"C:\\Windows\\Temp\\", "C:\\Users\\Ann\\AppData\\Local\\Temp\\"};
    struct Case {
        const char* program;
        bool copy;
    } cases[] = {
        {"C:\\Windows\\Temp\\setup-resume-0123456789abcdef\\product.exe", true},
        {"c:\\windows\\temp\\SETUP-RESUME-0123456789ABCDEF\\p.exe", true},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp\\setup-resume-00000000ffffffff\\x.exe", true},
        {"C:\\Users\\Ann\\Downloads\\setup-resume-0123456789abcdef\\product.exe", false},
        {"C:\\Windows\\Temp\\x\\setup-resume-0123456789abcdef\\product.exe", false},
        {"C:\\Windows\\Temp\\setup-resume-0123456789abcde\\product.exe", false},
        {"C:\\Windows\\Temp\\setup-resume-0123456789abcdeg\\product.exe", false},
        {"C:\\Windows\\Temp\\setup-0123456789abcdef\\product.exe", false},
        {"C:\\Windows\\Temp\\product.exe", false},
        {"product.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.copy, IsResumeCopy(c.program, bases)) << c.program;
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
