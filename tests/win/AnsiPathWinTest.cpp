// Paths outside the ANSI code page on real folders: Wine, like Windows with
// 8.3 names on, makes short names for them.
#include "app/Effects.h"
#include "app/SetupApp.h"
#include "config/AnsiPath.h"
#include "config/IniFile.h"
#include "java/JvmLocator.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using harness::RegistryStage;
using harness::Widen;

namespace {

// The harness's own answer (not the product's) to how an ANSI program names
// an existing path.
std::string AnsiName(const WideText& path)
{
    return harness::AnsiName(path.c_str());
}

// The value travels as wide text, because an ANSI string could not carry the folder names these
// tests put into the registry.
void SetPath(RegistryStage& registry, HKEY root, const std::string& key, const std::string& name,
             const WideText& value)
{
    registry.SetString(root, key, name, value.c_str());
}

// Code page 1252 has no byte for the Polish letter or the two Chinese characters in the first
// name. The accented letter of the second is the single byte E9 there, which the expectations
// below spell as \xe9.
const wchar_t kOutside[] = L"Micha\u0142 \u4e2d\u6587";
const wchar_t kInside[] = L"Jos\u00e9 Medium";
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A temporary folder holding one folder named outside the code page and one
// inside, each with an empty file bin\java.exe; removed at the end.
class NamedFolders : public ::testing::Test {
protected:
    // Runs before each test. If the code page can hold the outside name, as UTF-8 can, no short
    // form would be needed and the test is skipped; TearDown still runs then and removes the
    // folders.
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps runs at the same time apart. The root ends in a backslash, so names
        // are appended to it directly.
        root = std::string(temp) + "ansipath-" + std::to_string(GetCurrentProcessId()) + "\\";
        outside = Make(kOutside);
        inside = Make(kInside);
        std::string bytes;
        if (SurvivesAnsiCodePage(outside, bytes))
            GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds the folder name";
    }
    void TearDown() override { harness::RemoveFolder(root); }

    // Returns the full wide path of the new folder, without a backslash at its end.
    WideText Make(const WideText& name)
    {
        // The second call finds the root already there. That failure is harmless, so the result is
        // not looked at.
        CreateDirectoryA(root.c_str(), nullptr);
        const WideText dir = Widen(root).c_str() + name;
        CreateDirectoryW(dir.c_str(), nullptr);
        CreateDirectoryW((dir + L"\\bin").c_str(), nullptr);
        // Creating the file and closing its handle at once leaves it empty. Its existence is what
        // the tests need, since a short form can be had only for a path that exists.
        CloseHandle(CreateFileW((dir + L"\\bin\\java.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
        return dir;
    }

    std::string root;
    WideText outside, inside;
};

bool IsAscii(const std::string& text)
{
    // Where char is signed, bytes above 0x7F are negative and would pass the comparison without
    // the cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

TEST_F(NamedFolders, TheHelperKeepsWhatFitsAndShortensTheRest)
{
    std::string bytes;
    ASSERT_EQ(AnsiPathForm::Short, AnsiPathOf(outside, bytes));
    EXPECT_EQ(AnsiName(outside), bytes);
    EXPECT_TRUE(IsAscii(bytes)) << bytes;
    // The ANSI call must find the folder by the returned name; a text that merely looks like a
    // short name would fail here.
    const DWORD attributes = GetFileAttributesA(bytes.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));

    // The accented letter fits into the code page, so the long name is kept, blank included,
    // although a short one may exist.
    ASSERT_EQ(AnsiPathForm::Long, AnsiPathOf(inside, bytes));
    EXPECT_EQ(root + "Jos\xe9 Medium", bytes);

    // A path that does not exist has no short form.
    EXPECT_EQ(AnsiPathForm::None, AnsiPathOf(outside + L"\\missing", bytes));
    // The text still held the inside path from the call before, so this shows that a failure
    // empties it.
    EXPECT_EQ("", bytes);
}

TEST_F(NamedFolders, CurrentDirectoryIsEnteredByItsShortForm)
{
    char saved[MAX_PATH * 4];
    // The current directory belongs to the whole process, so it is saved here and put back after
    // the two visits.
    GetCurrentDirectoryA(sizeof saved, saved);

    // Only the wide call can enter this folder by its long name. SettleCurrentDirectory then has
    // to leave the process in the same folder under a name that ANSI calls can read back.
    ASSERT_TRUE(SetCurrentDirectoryW(outside.c_str()));
    const bool settledOutside = SettleCurrentDirectory();
    const std::string afterOutside = GetCurrentDirectoryString();
    ASSERT_TRUE(SetCurrentDirectoryW(inside.c_str()));
    const bool settledInside = SettleCurrentDirectory();
    const std::string afterInside = GetCurrentDirectoryString();
    // Going back comes before TearDown, because Windows does not remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryA(saved);

    EXPECT_TRUE(settledOutside);
    EXPECT_EQ(AnsiName(outside), afterOutside);
    EXPECT_TRUE(settledInside);
    EXPECT_EQ(root + "Jos\xe9 Medium", afterInside);
}

TEST_F(NamedFolders, RegistryPathsAreReadInTheirShortForm)
{
    RegistryStage registry;
    const std::string key = "Software\\SetupTest\\AnsiPath";
    SetPath(registry, HKEY_LOCAL_MACHINE, key, "Quoted", L"\"" + outside + L"\\bin\\java.exe\"");
    // This value exists only under HKEY_CURRENT_USER, so reading it shows that the user's root is
    // searched as well as the machine's.
    SetPath(registry, HKEY_CURRENT_USER, key, "User", outside);
    SetPath(registry, HKEY_LOCAL_MACHINE, key, "Inside", L"\"" + inside + L"\"");
    SetPath(registry, HKEY_LOCAL_MACHINE, key, "Missing", outside + L"\\gone");
    SetPath(registry, HKEY_LOCAL_MACHINE, key, "NotAPath", WideText(kOutside));

    std::string path = "untouched";
    WideText refused;
    EXPECT_TRUE(CJvmLocator::ReadRegistryPath(key, "Quoted", path, &refused));
    // The stored value is in quotes, but the short form comes back without them.
    EXPECT_EQ(AnsiName(outside + L"\\bin\\java.exe"), path);
    EXPECT_TRUE(CJvmLocator::ReadRegistryPath(key, "User", path, &refused));
    EXPECT_EQ(AnsiName(outside), path);
    // A value that fits stays as the ANSI reading gives it, quotes and all.
    EXPECT_TRUE(CJvmLocator::ReadRegistryPath(key, "Inside", path, &refused));
    EXPECT_EQ("\"" + root + "Jos\xe9 Medium\"", path);
    // An absent value is no refusal: the call returns true with an empty path, and the refused
    // text has stayed empty through all four reads.
    EXPECT_TRUE(CJvmLocator::ReadRegistryPath(key, "Absent", path, &refused));
    EXPECT_EQ("", path);
    EXPECT_EQ(L"", refused);

    // Here the value exists but its path does not, so no short form can be had. The call returns
    // false, empties the path and hands back the wide text for a message to name.
    EXPECT_FALSE(CJvmLocator::ReadRegistryPath(key, "Missing", path, &refused));
    EXPECT_EQ("", path);
    EXPECT_EQ(outside + L"\\gone", refused);
    EXPECT_FALSE(CJvmLocator::ReadRegistryPath(key, "NotAPath", path, &refused));
    EXPECT_EQ(kOutside, refused);
}

TEST_F(NamedFolders, JavaHomeOfACandidateIsUsedByItsShortForm)
{
    RegistryStage registry;
    SetPath(registry, HKEY_LOCAL_MACHINE, "Software\\SetupTest\\Outside", "JavaHome", outside);
    SetPath(registry, HKEY_LOCAL_MACHINE, "Software\\SetupTest\\Gone", "JavaHome",
            outside + L"\\gone");
    CJvmLocator locator;
    locator.AddCandidate("SUN_JRE_150", "Software\\SetupTest\\Outside");
    locator.AddCandidate("SUN_JRE_160", "Software\\SetupTest\\Gone");
    // The candidate whose JavaHome does not exist is dropped, so one ID is left of the two added.
    ASSERT_EQ(std::vector<std::string>{"SUN_JRE_150"}, locator.m_arrIDs);
    EXPECT_EQ(AnsiName(outside) + "\\bin\\java.exe", locator.GetJavaExecutable("SUN_JRE_150"));
    registry.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\SetupTest");
}

// A run that ends before its settings are read (its folder cannot be named)
// follows the mode and the log that its INI file, read by its plain name
// from the current folder, and its command line ask for.
TEST_F(NamedFolders, RunEndingBeforeItsSettingsFollowsItsModeAndLog)
{
    const WideText ini = outside + L"\\setup.ini";
    HANDLE file = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // The size written below is one less than the array's, which leaves out the terminating zero.
    const char text[] = "[Setup]\r\nUnattended=1\r\nLogFile=early.log\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    // From here on the plain names setup.ini and early.log both mean files in the outside folder.
    ASSERT_TRUE(SetCurrentDirectoryW(outside.c_str()));

    CSetupApp app;
    app.m_strExeName = "setup";
    // The note is made while effects are held, before any log file is known. It must still turn up
    // in the log once BeginBeforeSettings has found the file's name.
    Effects().Hold();
    Effects().Note({"held"});
    app.BeginBeforeSettings();
    // The mode is read now because Begin below sets it back to normal.
    const RunMode mode = Effects().Mode();
    // An unattended run writes the box and its answer to the log instead of waiting for a user.
    Effects().Box("The folder text", "The caption", MB_OK | MB_ICONERROR);
    Effects().Finish();
    // Effects() is shared with the application object, so the unattended mode and the log are
    // ended here rather than left to later tests.
    Effects().Begin("", RunMode::Normal);
    SetCurrentDirectoryW(before);

    EXPECT_EQ(RunMode::Unattended, mode);
    std::string log;
    file = CreateFileW((outside + L"\\early.log").c_str(), GENERIC_READ, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    char buf[4096];
    DWORD got = 0;
    ReadFile(file, buf, sizeof buf, &got, nullptr);
    CloseHandle(file);
    log.assign(buf, got);
    EXPECT_NE(std::string::npos, log.find("  held\r\n")) << log;
    EXPECT_NE(std::string::npos,
              log.find("  message box \"The caption\" (not shown): The folder text -> OK\r\n"))
        << log;
}

TEST_F(NamedFolders, RestartEntryNamesTheProgramByItsShortForm)
{
    RegistryStage registry;
    SetPath(registry, HKEY_LOCAL_MACHINE, "Software\\Orbelta\\Installer", "LastRun",
            L"\"" + outside + L"\\bin\\java.exe\"");
    // An entry left from an earlier run could otherwise pass for the one RegisterRestart writes.
    registry.DeleteValue(HKEY_LOCAL_MACHINE, kRunOnceKey, "RestartAfterReboot");
    CSetupApp app;
    app.RegisterRestart();
    EXPECT_EQ(AnsiName(outside + L"\\bin\\java.exe"),
              CJvmLocator::ReadRegistryString(kRunOnceKey, "RestartAfterReboot"));
}

TEST_F(NamedFolders, VariablesNamingSuchFoldersExpandToTheShortForm)
{
    SetEnvironmentVariableW(L"SETUPTEST_OUTSIDE", outside.c_str());
    SetEnvironmentVariableW(L"SETUPTEST_INSIDE", inside.c_str());
    // Set in the registry only, as after the process started.
    RegistryStage registry;
    SetPath(registry, HKEY_CURRENT_USER, "Environment", "SETUPTEST_REGISTRY", outside);
    // The file itself is never created; the object serves only to hold and expand the values set
    // below.
    CIniFile file(root + "none.ini");
    // One value mixes both kinds: the first variable must become a short path while the second
    // keeps its long name.
    file.SetValue("S", "outside", "%SETUPTEST_OUTSIDE%\\bin;%SETUPTEST_INSIDE%", true);
    file.SetValue("S", "unknown", "%SETUPTEST_NONE%%SETUPTEST_OUTSIDE%", true);
    file.SetValue("S", "registry", "%SETUPTEST_REGISTRY%\\bin", true);
    // The values are fetched while the variables are still set; passing a null value further down
    // removes them from the process.
    const std::string outsideValue = file.GetValue("S", "outside");
    const std::string unknownValue = file.GetValue("S", "unknown");
    const std::string registryValue = file.GetValue("S", "registry");
    SetEnvironmentVariableW(L"SETUPTEST_OUTSIDE", nullptr);
    SetEnvironmentVariableW(L"SETUPTEST_INSIDE", nullptr);

    EXPECT_EQ(AnsiName(outside) + "\\bin;" + root + "Jos\xe9 Medium", outsideValue);
    // The name of an unknown variable is what it expands to.
    EXPECT_EQ("SETUPTEST_NONE" + AnsiName(outside), unknownValue);
    EXPECT_EQ(AnsiName(outside) + "\\bin", registryValue);
}

}  // namespace
