// The configuration's Win32 side against the real registry and file system.
#include "app/SetupApp.h"
#include "config/AnsiText.h"
#include "config/IniFile.h"
#include "config/Paths.h"
#include "config/RegistryKey.h"
#include "config/UserHives.h"
#include "java/JvmLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Under HKEY_LOCAL_MACHINE this key holds the system-wide environment variables; the users' own
// are in the key Environment under HKEY_CURRENT_USER.
const char kSystemEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The process id keeps the keys, variables and folders of runs at the same time apart. Within one
// process the same stem gives the same name again, which lets a test build a name twice and
// compare the two.
std::string Unique(const std::string& stem)
{
    return stem + std::to_string(GetCurrentProcessId());
}

// A temporary folder (with a blank in its name), removed with its files.
class TempDir {
public:
    // The name is the same for each TempDir of a process, so one must be destroyed before the next
    // is made. The blank gives the folder a short name that differs from its long one, and shows
    // up missing quotes.
    TempDir()
    {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        m_dir = std::string(buf) + Unique("cfg test ");
        CreateDirectoryA(m_dir.c_str(), nullptr);
    }
    // Removes the folder with a command shell and waits up to ten seconds for it, because the next
    // TempDir uses the same path and must not meet old files.
    ~TempDir()
    {
        std::string cmd = "cmd /c rmdir /s /q \"" + m_dir + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &si, &pi)) {
            WaitForSingleObject(pi.hProcess, 10000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& rel) const { return m_dir + "\\" + rel; }
    // Binary mode keeps line ends as given. The stream is a temporary, so the file is closed and
    // complete when the statement ends.
    void Write(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(Path(rel), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, which the replacing test below counts on.
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(Path(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string m_dir;
};

// A registry value set for one test and removed again.
class TempValue {
public:
    // The key is created if it is missing. A failure is reported as a failed expectation, but the
    // test goes on.
    TempValue(HKEY root, const std::string& key, const std::string& name, const std::string& value)
        : m_root(root), m_key(key), m_name(name)
    {
        EXPECT_EQ(ERROR_SUCCESS, CRegistryKey::SetKeyValue(root, key, value, name.c_str()));
    }
    // Takes away the value only. A key made for the test stays, so tests that use a key of their
    // own delete it themselves.
    ~TempValue()
    {
        CRegistryKey k;
        if (k.Open(m_root, m_key, KEY_SET_VALUE) == ERROR_SUCCESS)
            k.DeleteValue(m_name.c_str());
    }

private:
    HKEY m_root;
    std::string m_key, m_name;
};

// The returned length does not count the terminating zero. A failed call returns 0 and so gives an
// empty string.
std::string ShortPath(const std::string& path)
{
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    return std::string(buf, n);
}

std::string CurrentDirectory()
{
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    return std::string(buf, n);
}

}  // namespace

TEST(RegistryKey, EveryOperationReturnsTheSystemCode)
{
    const std::string key = "Software\\" + Unique("cfgtest");
    CRegistryKey k;
    EXPECT_EQ(ERROR_SUCCESS, k.Close());  // nothing held
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, k.Create(HKEY_CURRENT_USER, key, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    // The value comes first and the name second: this stores the text "first" under the name v.
    EXPECT_EQ(ERROR_SUCCESS, k.SetValue("first", "v"));

    // A failed open keeps the key held so far, and it still works.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, k.Open(HKEY_CURRENT_USER, key + "\\missing", KEY_READ));
    char buf[16] = {};
    // The size is the room in the buffer on the way in and the number of bytes on the way out, so
    // it has to be set again before each query.
    DWORD size = sizeof buf;
    EXPECT_EQ(ERROR_SUCCESS, k.QueryValue(buf, "v", &size));
    EXPECT_STREQ("first", buf);
    EXPECT_EQ(6u, size);  // the terminating zero is counted

    // The static call opens the key for itself. The handle held in k must see the new value all
    // the same.
    EXPECT_EQ(ERROR_SUCCESS, CRegistryKey::SetKeyValue(HKEY_CURRENT_USER, key, "second", "v"));
    // "second" takes 7 bytes with its terminating zero. With room for 3 the query fails, and the
    // size tells how much is needed.
    size = 3;
    EXPECT_EQ(ERROR_MORE_DATA, k.QueryValue(buf, "v", &size));
    EXPECT_EQ(7u, size);
    EXPECT_EQ(ERROR_SUCCESS, k.DeleteValue("v"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, k.DeleteValue("v"));

    // The same call as above, but now the key exists, so the disposition differs: the system
    // opened it and created nothing.
    ASSERT_EQ(ERROR_SUCCESS, k.Create(HKEY_CURRENT_USER, key, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
    EXPECT_EQ(ERROR_SUCCESS, k.Close());
    EXPECT_NE(ERROR_SUCCESS, k.SetValue("x", "v"));  // no key held any more
    // The object holds no key any more, so the test key is removed by the plain API call. The next
    // test uses the same key name and needs a fresh start.
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

TEST(RegistryValue, RootsInOrderAndLongValues)
{
    const std::string key = "Software\\" + Unique("cfgtest");
    // Far longer than a usual fixed buffer, so the reader has to return the whole value and not a
    // cut one.
    const std::string longValue(5000, 'L');
    TempValue user(HKEY_CURRENT_USER, key, "long", longValue);
    // The key is not under HKEY_LOCAL_MACHINE yet, so the search goes on to the user's root and
    // finds the value there.
    EXPECT_EQ(longValue, CIniFile::GetRegistryValue(key, "long"));
    EXPECT_EQ("", CIniFile::GetRegistryValue(key, "missing"));
    EXPECT_EQ("", CIniFile::GetRegistryValue(key + "\\missing", "long"));
    {
        // Found under HKEY_LOCAL_MACHINE first: a value only under the user's
        // key is then not looked for.
        TempValue machine(HKEY_LOCAL_MACHINE, key, "other", "m");
        EXPECT_EQ("m", CIniFile::GetRegistryValue(key, "other"));
        EXPECT_EQ("", CIniFile::GetRegistryValue(key, "long"));
    }
    // The value in the block above is gone with its object, but its key is still there and has to
    // be deleted separately.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    // The object user still exists here. Its destructor then finds no key to open and does
    // nothing.
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

TEST(EnvironmentValue, ProcessThenRegistryEnvironments)
{
    const std::string userOnly = Unique("CFGUSER");
    const std::string systemOnly = Unique("CFGSYS");
    const std::string both = Unique("CFGBOTH");
    TempValue u(HKEY_CURRENT_USER, "Environment", userOnly, "from user");
    TempValue s(HKEY_LOCAL_MACHINE, kSystemEnvironment, systemOnly, "from system");
    // This name is in the registry and in the process with different values; the process must win,
    // even over a newer registry value.
    TempValue b(HKEY_CURRENT_USER, "Environment", both, "registry, newer");
    _putenv((both + "=process").c_str());

    EXPECT_EQ("from user", CIniFile::GetEnvironmentValue(userOnly));
    EXPECT_EQ("from system", CIniFile::GetEnvironmentValue(systemOnly));
    EXPECT_EQ("process", CIniFile::GetEnvironmentValue(both));
    // A variable found nowhere gives its own name back, not an empty string.
    EXPECT_EQ(Unique("CFGNONE"), CIniFile::GetEnvironmentValue(Unique("CFGNONE")));
    // Setting a variable to nothing removes it in the Microsoft C runtime, so later tests do not
    // see it.
    _putenv((both + "=").c_str());
}

TEST(EnvironmentValue, QuotedDirectoryLosesItsQuotes)
{
    TempDir dir;
    const std::string quoted = Unique("CFGQUOTED");
    const std::string notADir = Unique("CFGQUOTEDFILE");
    // Both values are in quotes, but only the first names a folder that exists. The quotes are
    // dropped for that one and kept for the other.
    TempValue q(HKEY_CURRENT_USER, "Environment", quoted, "\"" + dir.Dir() + "\"");
    TempValue f(HKEY_CURRENT_USER, "Environment", notADir, "\"" + dir.Dir() + "\\none\"");
    EXPECT_EQ(dir.Dir(), CIniFile::GetEnvironmentValue(quoted));
    EXPECT_EQ("\"" + dir.Dir() + "\\none\"", CIniFile::GetEnvironmentValue(notADir));
}

// ProgramFiles can come from the process, from a registry environment or from the Windows key. The
// test closes off the first two so that the answer has to come from the last.
TEST(EnvironmentValue, ProgramFilesFromTheWindowsKey)
{
    for (const char* key : {"Environment", kSystemEnvironment, "Volatile Environment"}) {
        CRegistryKey k;
        char buf[MAX_PATH];
        DWORD size = sizeof buf;
        if (k.Open(HKEY_CURRENT_USER, key, KEY_READ) == ERROR_SUCCESS &&
            k.QueryValue(buf, "ProgramFiles", &size) == ERROR_SUCCESS)
            GTEST_SKIP() << "this system keeps ProgramFiles in " << key;
        // The query before may have changed the size, so the full room is given again.
        size = sizeof buf;
        if (k.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) == ERROR_SUCCESS &&
            k.QueryValue(buf, "ProgramFiles", &size) == ERROR_SUCCESS)
            GTEST_SKIP() << "this system keeps ProgramFiles in " << key;
    }
    const std::string expected = CIniFile::GetRegistryValue(
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    ASSERT_FALSE(expected.empty());

    // getenv returns null for an unset variable, and a std::string must not be built from null.
    std::string saved = getenv("PROGRAMFILES") ? getenv("PROGRAMFILES") : "";
    // With the variable gone from the process, its environment can no longer give the answer.
    // Letter case does not matter in Windows variable names.
    _putenv("PROGRAMFILES=");
    std::string got = CIniFile::GetEnvironmentValue("ProgramFiles");
    // If the variable was not set before, the saved text is empty and this line leaves it unset.
    _putenv(("PROGRAMFILES=" + saved).c_str());
    EXPECT_EQ(expected, got);
}

TEST(IniExpandValue, RegistryOnlyReferenceBecomesAShortPath)
{
    TempDir dir;
    const std::string name = Unique("CFGDIR");
    TempValue v(HKEY_CURRENT_USER, "Environment", name, dir.Dir());
    // The variable must be known to the registry alone; if the process had it too, the plain value
    // would be used, as the second half shows.
    ASSERT_EQ(nullptr, getenv(name.c_str()));
    const std::string shortDir = ShortPath(dir.Dir());
    // Where the system makes no short names, both paths are equal and the expectation below would
    // prove nothing, so the test stops here.
    ASSERT_NE(dir.Dir(), shortDir);

    CIniFile ini(dir.Path("x.ini"));
    EXPECT_EQ(shortDir + "\\jre", ini.ExpandValue("%" + name + "%\\jre"));
    // A reference the process environment knows keeps the plain value.
    _putenv((name + "=C:\\Plain Dir").c_str());
    // The blank stays in this path: the change to a short form applies to values taken from the
    // registry, not to those of the process.
    EXPECT_EQ("C:\\Plain Dir\\jre", ini.ExpandValue("%" + name + "%\\jre"));
    _putenv((name + "=").c_str());
}

TEST(IniFileOnDisk, WriteThenReadAndFailedWrites)
{
    TempDir dir;
    CIniFile ini(dir.Path("deploy.properties"));
    EXPECT_FALSE(ini.Read());  // missing
    // With this setting, the keys of the unnamed section are written without a section line above
    // them, as a properties file needs.
    ini.SetHeaderForEmptySection(false);
    ini.SetValue("", "a", "1", true);
    // The reference must reach the file as it stands; writing does not expand it.
    ini.SetValue("", "b", "%X%", true);
    ini.SetValue("S", "k", "v", true);
    ASSERT_TRUE(ini.Write());
    // Each section ends with an empty line: a and b come first without a header, then [S] with its
    // key k.
    EXPECT_EQ("a=1\r\nb=%X%\r\n\r\n[S]\r\nk=v\r\n\r\n", dir.Read("deploy.properties"));

    CIniFile again(dir.Path("deploy.properties"));
    ASSERT_TRUE(again.Read());
    EXPECT_EQ("1", again.GetValue("", "a"));
    EXPECT_EQ("v", again.GetValue("S", "k"));

    // A file that another program holds cannot be opened: it stays whole and
    // no stray file is left beside it.
    HANDLE held = CreateFileA(dir.Path("deploy.properties").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle was opened with share mode 0, so any other attempt to open the file fails while
    // it is held.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    again.SetSilentDuplicates(true);
    again.SetValue("", "a", "2", false);
    EXPECT_FALSE(again.Write());
    // The handle must be closed first, or the reading in the next line would be shut out as well.
    CloseHandle(held);
    EXPECT_EQ("a=1\r\nb=%X%\r\n\r\n[S]\r\nk=v\r\n\r\n", dir.Read("deploy.properties"));
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(dir.Path("*").c_str(), &found);
    // Counts files only, since the search also returns the folder's entries for itself and its
    // parent.
    int files = 0;
    if (h != INVALID_HANDLE_VALUE) {
        do
            files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    EXPECT_EQ(1, files);

    // The parent folder is missing and writing does not create it, so the write fails.
    CIniFile nowhere(dir.Path("missing\\x.ini"));
    nowhere.SetValue("", "a", "1", true);
    EXPECT_FALSE(nowhere.Write());

    // A folder of the file's name is no readable file.
    CreateDirectoryA(dir.Path("folder.ini").c_str(), nullptr);
    CIniFile folder(dir.Path("folder.ini"));
    EXPECT_FALSE(folder.Read());
}

namespace {

// Moves as on Windows 95, 98 and ME: no replacing move; the plain moves that
// the test lets fail (counted from the first) fail.
int g_move = 0;
// Numbers of the plain moves that are to fail, counted from 1; g_move must be set back to 0 before
// each replacement.
std::vector<int> g_failingMoves;

// Takes the parameters of MoveFileExA, so it can stand in for that call. The error code is the one
// a system reports for a function it does not implement.
BOOL WINAPI NoReplacingMove(LPCSTR, LPCSTR, DWORD)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

// The count goes up before it is compared, so the first move is number 1. A move chosen to fail
// leaves the files untouched; the others really happen.
BOOL WINAPI CountedMove(LPCSTR from, LPCSTR to)
{
    ++g_move;
    for (int failing : g_failingMoves)
        if (failing == g_move) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    return MoveFileA(from, to);
}

// Returns what the files hold and not what they are called, so the test need not know the names
// given to files that stepped aside.
std::vector<std::string> FileContents(const TempDir& dir)
{
    std::vector<std::string> contents;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(dir.Path("*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                contents.push_back(dir.Read(found.cFileName));
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    // The search promises no order, so the contents are sorted to compare equal to a fixed list.
    std::sort(contents.begin(), contents.end());
    return contents;
}

}  // namespace

// Without a replacing move the old file steps aside for the new one: a move
// that fails never leaves the file's name without either content.
TEST(IniFileOnDisk, ReplacingWithoutReplacingMoveLosesNothing)
{
    // The replacing call comes first and the plain one second. As the first always fails here,
    // each replacement has to take the way of up to three plain moves.
    const FileMoveCalls moves = {NoReplacingMove, CountedMove};
    struct Case {
        std::vector<int> failingMoves;  // 1: old aside, 2: new in place, 3: old back
        bool replaced;
        std::string content;             // of the file afterwards
        std::vector<std::string> files;  // every file left in the folder
    } cases[] = {
        {{}, true, "new", {"new"}},
        {{1}, false, "old", {"old"}},
        {{2}, false, "old", {"old"}},
        // Neither can go back: both contents stay, each in a file of its own.
        {{2, 3}, false, "", {"new", "old"}},
    };
    // With {2}, move 1 puts the old file aside, move 2 fails, and move 3 brings the old one back,
    // so "old" is the only content left. With {2, 3} that last step fails too, and the name itself
    // is left without a file.
    for (const Case& c : cases) {
        // A new folder for each case; the one before was removed at the end of its pass, so
        // leftovers are not counted twice.
        TempDir dir;
        dir.Write("deploy.properties", "old");
        g_move = 0;
        g_failingMoves = c.failingMoves;
        EXPECT_EQ(c.replaced, ReplaceFileBytes(dir.Path("deploy.properties"), "new", &moves))
            << c.failingMoves.size();
        // In the last case no file has this name any more, which Read reports as an empty string.
        EXPECT_EQ(c.content, dir.Read("deploy.properties")) << c.failingMoves.size();
        EXPECT_EQ(c.files, FileContents(dir)) << c.failingMoves.size();
    }

    // A file that is not there yet is moved in place.
    TempDir dir;
    g_move = 0;
    g_failingMoves.clear();
    // There is no old file to put aside, so the new one must be the only file in the folder.
    EXPECT_TRUE(ReplaceFileBytes(dir.Path("new.properties"), "new", &moves));
    EXPECT_EQ((std::vector<std::string>{"new"}), FileContents(dir));
}

// The lead bytes of the double-byte code pages are the system's own.
TEST(AnsiText, LeadBytesAsTheSystemKnowsThem)
{
    // The first four are the East Asian double-byte code pages. 1252 has single bytes only, so
    // there the answer must be no for all 256 values.
    for (unsigned codePage : {932u, 936u, 949u, 950u, 1252u}) {
        CPINFO info;
        // Stops the test if the system lacks the code page, because its answers about lead bytes
        // would then mean nothing to compare with.
        ASSERT_TRUE(GetCPInfo(codePage, &info)) << codePage;
        for (unsigned b = 0; b < 256; ++b)
            EXPECT_EQ(IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != FALSE,
                      IsLeadByte(codePage, static_cast<unsigned char>(b)))
                << codePage << " " << b;
    }
}

TEST(CreateDirectoryPath, NestedFoldersAndTheCurrentDirectory)
{
    TempDir dir;
    // Compared again at the end: making folders, with success or without, must leave the process
    // in the directory it was in.
    const std::string before = CurrentDirectory();
    // None of the three levels exists yet, so one call has to make them all, parents first.
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("a\\b\\c")));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.Path("a\\b\\c").c_str()));
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("a\\b\\c")));  // all there already
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("d\\e\\.")));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.Path("d\\e").c_str()));
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("f\\g\\")));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.Path("f\\g").c_str()));
    // A file in the way is passed over: true, the folder is missing.
    dir.Write("file", "x");
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("file")));
    // Below a file no folder can be made: its parent is missing.
    EXPECT_FALSE(CreateDirectoryPath(dir.Path("file\\sub")));
    EXPECT_FALSE(CreateDirectoryPath("C:"));
    EXPECT_EQ(before, CurrentDirectory());
}

TEST(UserHives, ListsTheHivesOfUsers)
{
    std::vector<std::string> hives;
    // One call yields both the list of hives and whether the interactive user is an administrator;
    // the latter is checked against its own function below.
    bool admin = ScanUserHives(&hives);
    ASSERT_FALSE(hives.empty());
    for (const std::string& hive : hives) {
        // The hive .DEFAULT belongs to no ordinary user. The comparison ignores letter case, as
        // the registry does for its key names.
        EXPECT_NE(0, lstrcmpiA(hive.c_str(), ".default")) << hive;
        // Windows loads a second hive for a user's classes, with _Classes at the end of its name;
        // these must not be listed as users.
        EXPECT_EQ(std::string::npos, hive.find("Classes")) << hive;
    }
    EXPECT_EQ(admin, IsInteractiveUserAdmin());
    EXPECT_FALSE(HasVolatileEnvironment(HKEY_USERS, Unique("no-such-hive")));
    // Wine's ntdll exports this function and that of Windows does not, which is how the two are
    // told apart.
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    if (!wine)
        EXPECT_FALSE(IsUserInAdministrators("NOWHERE\\" + Unique("nobody")));
    else  // known difference: Wine's netapi32 answers with the caller's groups for any name
        std::cout << "Wine: unknown account counted as administrator: "
                  << IsUserInAdministrators("NOWHERE\\" + Unique("nobody")) << "\n";
    std::cout << "hives:";
    for (const auto& h : hives)
        std::cout << " " << h;
    std::cout << "; interactive administrator: " << admin << "\n";
}

// The settings after the default INI file and a command line that names a
// second one.
TEST(SetupSettings, SecondIniFileAndOptions)
{
    TempDir dir;
    dir.Write("setup.ini",
              "[Setup]\nQuiet=0\nExitImmediately=1\n[Java]\nClassPath=first\n"
              "[JVM]\nRequiredMajorVersion=1.4\nPath=C:\\jre\n"
              "[JVM_PROPERTIES]\na=1\n[JVM_VENDORS]\nSUN=1\n[SilentJRESetupScript]\nx=1\n");
    dir.Write("other.ini",
              "[Setup]\nQuiet=0\n[Java]\nInstallerJar=other.jar\nMainClass=Other\n"
              "[JVM_PROPERTIES]\nb=2\n[JVM_VENDORS]\nIBM=x=y\n[SilentJRESetupScript]\ny=2\n");
    // Declared before the application object and so destroyed after it; the application only
    // borrows it through a pointer.
    CJvmLocator locator;
    CSetupApp app;
    app.m_pRegistry = &locator;
    app.SetDefaults();
    ASSERT_TRUE(app.ParseIni(dir.Path("setup.ini")));
    // Of RequiredMajorVersion=1.4 only the whole number before the point is taken.
    EXPECT_EQ(1, app.m_nRequiredMajorVersion);
    EXPECT_EQ("C:\\jre", app.m_strJVMPath);
    EXPECT_TRUE(app.m_bExitImmediately);

    // The jar is named before the second INI file on the command line, and quiet mode after it.
    // Both must win over that file's InstallerJar=other.jar and Quiet=0, so the order of options
    // does not decide.
    ASSERT_TRUE(app.ParseCommandLine("setup.exe -jar cli.jar -ini \"" + dir.Path("other.ini") +
                                     "\" -q"));
    EXPECT_TRUE(app.m_bQuiet);
    EXPECT_EQ("cli.jar", app.m_strInstallerJar);
    EXPECT_EQ("Other", app.m_strMainClass);
    EXPECT_EQ("", app.m_strClassPath);         // the second file has none
    // Single settings the second file does not name fall back to "not given", here -1, instead of
    // keeping the first file's value.
    EXPECT_EQ(-1, app.m_nRequiredMajorVersion);
    EXPECT_EQ("", app.m_strJVMPath);
    EXPECT_FALSE(app.m_bExitImmediately);
    // JVM properties add up over both files, while the vendors and the silent setup script below
    // are replaced by those of the second.
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), app.m_arrJVMProperties);
    // The line IBM=x=y is cut at its second equals sign.
    EXPECT_EQ((std::vector<std::string>{"IBM=x"}), app.m_arrJVMVendors);
    EXPECT_EQ((std::vector<std::string>{"y=2"}), app.m_arrSilentJRESetupScript);

    // A file that cannot be read changes nothing.
    EXPECT_FALSE(app.ParseIni(dir.Path("none.ini")));
    EXPECT_EQ("Other", app.m_strMainClass);
    // Takes the borrowed pointer back before the two objects are destroyed.
    app.m_pRegistry = nullptr;
}

TEST(SetupSettings, FlagsAndTheDebugInteger)
{
    // Quiet counts as set for numbers above zero: 1 and 2 do, while -1 and the word true do not.
    // Debug=1 turns on the debug log and not the debug mode; 3 and 0 turn on neither.
    const struct {
        const char* setup;  // lines of section Setup
        bool quiet, debug, debugLog;
    } cases[] = {
        {"Quiet=true", false, false, false},
        {"Quiet=1", true, false, false},
        {"Quiet=2\r\nDebug=1", true, false, true},
        {"Quiet=-1\r\nDebug=3", false, false, false},
        {"quiet=1\r\nDebug=0", false, false, false},  // another letter case is another key
    };
    TempDir dir;
    for (const auto& c : cases) {
        dir.Write("setup.ini", std::string("[Setup]\r\n") + c.setup + "\r\n");
        // A new object for each case, so no flag carries over from the one before.
        CSetupApp app;
        app.SetDefaults();
        ASSERT_TRUE(app.ParseIni(dir.Path("setup.ini")));
        EXPECT_EQ(c.quiet, app.m_bQuiet) << c.setup;
        EXPECT_EQ(c.debug, app.m_bDebug) << c.setup;
        EXPECT_EQ(c.debugLog, app.m_bDebugLog) << c.setup;
    }

    // A readable file without any key: nothing of the defaults is left.
    dir.Write("empty.ini", "");
    CSetupApp app;
    app.SetDefaults();
    ASSERT_TRUE(app.ParseIni(dir.Path("empty.ini")));
    EXPECT_EQ("", app.m_strInstallerJar);
    EXPECT_EQ("", app.m_strClassPath);
    EXPECT_EQ("", app.m_strRequiredVendor);
    // The value -1 stands for a version part that is not required; 0 could be a real one.
    EXPECT_EQ(-1, app.m_nRequiredMinorVersion);
    EXPECT_EQ(-1, app.m_nRequiredBuildVersion);
    EXPECT_FALSE(app.m_bExitImmediately);
    EXPECT_FALSE(app.m_bCheckWinsockVersion);
    EXPECT_TRUE(app.m_arrJVMVendors.empty());
}
