// setup.exe on the Windows versions Wine can pretend to be: the allowed-
// versions test, the refusal and unsupported-system messages, the debug boxes.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harness;

namespace {

const char kProduct[] = "Demo Product";
const char kVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string Ini(const std::string& allowed)
{
    return std::string("[Setup]\r\nName=") + kProduct + "\r\nAllowedWindowsVersions=" + allowed + "\r\n";
}

// The name goes in unaltered, and several display names end in a blank. For "Microsoft\xAE Windows
// XP(TM) " the first line therefore reads "... Windows XP(TM) ." with the blank before the full
// stop.
std::string Refusal(const std::string& osName)
{
    return std::string(kProduct) + " will not run on " + osName +
           ".\nPlease see documentation for a list of allowed target systems.\nPress OK to exit installation.";
}

// Compares the whole caption and returns the first match in the order the boxes were recorded. The
// pointer leads into r.dialogs, so it is valid only while r lives; nullptr means that no such box
// appeared.
const Dialog* FindDialog(const RunResult& r, const std::string& caption)
{
    for (const Dialog& d : r.dialogs)
        if (d.caption == caption)
            return &d;
    return nullptr;
}

// "VersionNumber" written into the existing version key for one test and
// removed again (the harness's stage keeps values of keys that existed).
class VersionNumberValue {
public:
    VersionNumberValue(HKEY root, const std::string& value) : m_root(root)
    {
        HKEY key;
        if (RegCreateKeyExA(m_root, kVersionKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == 0) {
            // The size counts the terminating zero that REG_SZ data carries: "4.90.3000" has 9
            // characters and is written as 10 bytes.
            RegSetValueExA(key, "VersionNumber", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
            RegCloseKey(key);
        }
    }
    // Removes the value alone and leaves the key, which belongs to the system. No former content
    // is kept, so the class is meant for a root where the value is absent beforehand.
    ~VersionNumberValue()
    {
        HKEY key;
        if (RegOpenKeyExA(m_root, kVersionKey, 0, KEY_SET_VALUE, &key) == 0) {
            RegDeleteValueA(key, "VersionNumber");
            RegCloseKey(key);
        }
    }
    // A copy would delete the value when it is destroyed, while the original still counts on it
    // being there.
    VersionNumberValue(const VersionNumberValue&) = delete;
    VersionNumberValue& operator=(const VersionNumberValue&) = delete;

private:
    // Kept so that the destructor opens the same root the value was written to: the machine's in
    // one test, the user's in another.
    HKEY m_root;
};

}  // namespace

// Runs every system once with a list that must admit it and, where there is one, with a list that
// must refuse it. An admitted run is checked only for the absence of the refusal box, because this
// medium has no Java and later stages may show boxes of their own.
TEST(WindowsVersionGate, AdmitsAndRefusesEachSystemByItsToken)
{
    // The rows also pin how a list is read. Case and inner blanks do not matter ("nt 40" admits NT
    // 4.0), tokens need no separator ("XP2000" admits 2000), and a shorter token does not stand
    // for a longer one ("98" refuses the Second Edition, "NT4" refuses NT 4.0).
    const struct {
        const char* wine;
        bool millennium;   // stage the ME "VersionNumber"
        const char* name;  // display name the refusal shows
        const char* admits;
        const char* refuses;  // nullptr: no list refuses this system
    } cases[] = {
        {"win95", false, "Microsoft\xAE Windows 95(TM) ", "95B", "98, NT40"},
        // Wine's 98 is the Second Edition (build 2222).
        {"win98", false, "Microsoft\xAE Windows 98(TM) ", "98se", "98, xp"},
        {"winme", true, "Microsoft\xAE Windows ME(TM) ", "xp", nullptr},
        // Without its registry value ME cannot be told from 98 SE.
        {"winme", false, "Microsoft\xAE Windows 98(TM) ", "98SE", "xp"},
        {"nt40", false, "Microsoft\xAE Windows NT(TM) 4.0 ", "nt 40", "NT4, 2000"},
        {"win2k", false, "Microsoft\xAE Windows 2000(TM) ", "XP2000", "xp"},
        {"winxp", false, "Microsoft\xAE Windows XP(TM) ", "xp, 2000", "2000;2003"},
        {"win2003", false, "Microsoft\xAE Windows 2003(TM) ", "2003", "xp"},
        {"vista", false, "Microsoft\xAE Windows Vista(TM)", "Vista", "xp,2003"},
        // 6.1 counts as Vista: only the Vista token admits it.
        {"win7", false, "Microsoft\xAE Windows Vista(TM)", "VISTA", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wine) + (c.millennium ? " with VersionNumber" : ""));
        // Wine 8 keeps no "VersionNumber" value for its Windows ME; a real
        // ME has it, so the test writes it.
        std::unique_ptr<VersionNumberValue> millennium;
        // The holder lives to the end of the row, so both runs see the value, and it is gone
        // before the next row. The second "winme" row depends on that: it expects the system to be
        // taken for 98.
        if (c.millennium)
            millennium.reset(new VersionNumberValue(HKEY_LOCAL_MACHINE, "4.90.3000"));
        RunOptions options;
        options.windowsVersion = c.wine;

        for (const char* list : {c.admits, c.refuses}) {
            if (!list)
                continue;
            SCOPED_TRACE(std::string("AllowedWindowsVersions=") + list);
            // A new medium for each list, so that nothing written by one run can influence the
            // other.
            Medium medium;
            medium.WriteFile("setup.ini", Ini(list));
            RunResult r = RunMedium(medium, options);
            ASSERT_FALSE(r.timedOut) << r.Report();
            const Dialog* refusal = FindDialog(r, "Wrong Windows Version");
            // Compares pointers, not text: list is a copy of one of the two pointers in the row,
            // so equality tells which of the two rounds this is.
            if (list == c.admits) {
                EXPECT_EQ(nullptr, refusal) << r.Report();
                continue;
            }
            ASSERT_NE(nullptr, refusal) << r.Report();
            EXPECT_EQ(Refusal(c.name), refusal->text);
            EXPECT_EQ(std::vector<std::string>{"OK"}, refusal->buttons);
            EXPECT_TRUE(refusal->ownerless);
            // The refusal must be the only box: the run ends there and does not go on to the
            // search for Java.
            EXPECT_EQ(1u, r.dialogs.size()) << r.Report();
            EXPECT_EQ(11u, r.exitCode);  // Windows version not allowed
        }
    }
}

// Each row expects exactly one box, the unsupported-system message. That also proves that the list
// test did not refuse first, neither with an empty list, nor with one naming the system, nor with
// one naming another system.
TEST(WindowsVersionGate, UnsupportedSystemsEndTheRunWhateverTheList)
{
    const struct {
        const char* wine;
        const char* list;
        const char* text;
    } cases[] = {
        // The NT 3.51 name ends in a blank: two blanks before "is".
        {"nt351", "", "Microsoft\xAE Windows NT(TM) 3.51  is not supported. Setup will exit."},
        {"nt351", "NT35", "Microsoft\xAE Windows NT(TM) 3.51  is not supported. Setup will exit."},
        // Win32s passes the list test, which has no token for it.
        {"win31", "xp", "Microsoft\xAE Windows 3.11(TM) + WIN32S is not supported. Setup will exit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wine) + " / " + c.list);
        Medium medium;
        medium.WriteFile("setup.ini", Ini(c.list));
        RunOptions options;
        options.windowsVersion = c.wine;
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
        EXPECT_EQ("Unsupported Operating System", r.dialogs[0].caption);
        EXPECT_EQ(c.text, r.dialogs[0].text);
        EXPECT_EQ(std::vector<std::string>{"OK"}, r.dialogs[0].buttons);
    }
}

// Compares the first boxes of a debug run one by one, caption and text. Without rules the driver
// presses OK on each, which lets the program go on to the next.
TEST(WindowsVersionGate, DebugBoxesOfTheSequenceInOrder)
{
    const std::string api98 = "System version from API: 4.10.2222";
    const std::string nt351 = "Microsoft\xAE Windows NT(TM) 3.51 ";
    const std::string win98 = "Microsoft\xAE Windows 98(TM) ";
    const struct {
        const char* wine;
        const char* list;
        // Two placeholders stand for what differs between machines: "<any>" leaves the text
        // unchecked, and a leading "<dir>" becomes the medium's folder.
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    } cases[] = {
        // NT 3.51 with an empty list: no detection at the list test, the
        // summary, then the version box and the unsupported-system message.
        {"nt351", "",
         {{"MSCVRT-Version:", "<any>"},
          {"dxver", "<any>"},
          {"Current Folder", "<dir>"},
          {"Ini File", "<dir>setup.ini"},
          {"ClassPath", "lib\\a.jar"},
          {"MainClass", "com.example.Main"},
          {"Windows Version", nt351},
          {"Unsupported Operating System", nt351 + " is not supported. Setup will exit."}}},
        // 98: every detection reads the registry and says so, the list
        // test's included.
        {"win98", "98SE",
         {{"MSCVRT-Version:", "<any>"},
          {"dxver", "<any>"},
          {"System Version from Registry", ""},
          {"System Version from API", api98},
          {"Current Folder", "<dir>"},
          {"Ini File", "<dir>setup.ini"},
          {"ClassPath", "lib\\a.jar"},
          {"MainClass", "com.example.Main"},
          {"System Version from Registry", ""},
          {"System Version from API", api98},
          {"Windows Version", win98}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wine);
        Medium medium;
        // The Java section follows the keys of [Setup]. Its two values must come back unchanged in
        // the "ClassPath" and "MainClass" boxes.
        medium.WriteFile("setup.ini", Ini(c.list) +
                                          "[Java]\r\nClassPath=lib\\a.jar\r\nMainClass=com.example.Main\r\n");
        RunOptions options;
        options.windowsVersion = c.wine;
        options.args = "-d";
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        // Boxes of later stages may follow; these come first, in this order.
        ASSERT_GE(r.dialogs.size(), c.boxes.size()) << r.Report();
        // The size was asserted above, so the index stays inside r.dialogs even when the program
        // showed fewer boxes than expected.
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            std::string text = c.boxes[i].second;
            // Dir() ends in a backslash, so "<dir>setup.ini" becomes the full path of the file and
            // "<dir>" alone the folder with its final backslash.
            if (text.compare(0, 5, "<dir>") == 0)
                text = medium.Dir() + text.substr(5);
            EXPECT_EQ(c.boxes[i].first, r.dialogs[i].caption) << i << "\n" << r.Report();
            // The C runtime's and DirectX's versions are the prefix's.
            if (text != "<any>") {
                EXPECT_EQ(text, r.dialogs[i].text) << i;
            }
            EXPECT_EQ(std::vector<std::string>{"OK"}, r.dialogs[i].buttons) << i;
        }
    }
}

// The list "xp" makes the outcome visible: it admits ME but refuses 98, and without the value this
// system reads as 98. No refusal therefore means that the user's value was found.
TEST(WindowsVersionGate, MillenniumRegistryValueIsReadFromTheUserWhenTheMachineLacksIt)
{
    // Declared before the run and held to the end of the test, since setup.exe reads the value
    // while it runs.
    VersionNumberValue userValue(HKEY_CURRENT_USER, "4.90.3000");
    Medium medium;
    medium.WriteFile("setup.ini", Ini("xp"));
    RunOptions options;
    options.windowsVersion = "winme";
    options.args = "-d";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(nullptr, FindDialog(r, "Wrong Windows Version")) << r.Report();
    const Dialog* fromRegistry = FindDialog(r, "System Version from Registry");
    ASSERT_NE(nullptr, fromRegistry) << r.Report();
    // The debug box shows the raw registry text, which proves where the version came from; the box
    // checked after it shows the name derived from it.
    EXPECT_EQ("4.90.3000", fromRegistry->text);
    const Dialog* version = FindDialog(r, "Windows Version");
    ASSERT_NE(nullptr, version) << r.Report();
    EXPECT_EQ("Microsoft\xAE Windows ME(TM) ", version->text);
}

namespace {

// A medium whose run ends in the delivered launcher, a fake that records
// the properties it was given.
Medium& LauncherMedium(Medium& medium, const std::string& allowed, bool identify)
{
    medium.AddFake("jre\\bin\\javaw.exe");
    // The pattern setup*.jar in the ini finds this file. Its content is no real archive, so these
    // runs need the fake launcher in place of Java.
    medium.WriteFile("setup.jar", "jar");
    // The switch must stand directly after Ini(), while [Setup] is still the open section; after
    // "[Java]" it would belong to another one.
    medium.WriteFile("setup.ini", Ini(allowed) + (identify ? "IdentifyNewerWindows=1\r\n" : "") +
                                      "ExitImmediately=1\r\n[Java]\r\nInstallerJar=setup*.jar\r\n"
                                      "[JVM]\r\nPath=.\\jre\r\n");
    // Hands back the caller's own medium, so that the call can stand inside RunMedium(...). The
    // caller keeps the ownership and the folder.
    return medium;
}

// Name() gives the file name in lower case, so the plain comparison holds whatever case the setup
// started the launcher with. nullptr means that the run never got as far as the launcher.
const FakeRun* Launcher(const RunResult& r)
{
    for (const FakeRun& f : r.fakes)
        if (f.Name() == "javaw.exe")
            return &f;
    return nullptr;
}

}  // namespace

// Each system is admitted by its own token, and the launcher's properties are then compared. Where
// the row says so, a second run with the list "WIN10" must refuse the system under the same
// display name.
TEST(NewerWindowsGate, SwitchOnNamesTheRealSystemToTheUserAndTheInstaller)
{
    const struct {
        const char* wine;
        const char* name;
        const char* version;  // what Wine 8's RtlGetVersion reports
        const char* productType;
        const char* admits;
        // False only for Windows 10 itself, which that list admits.
        bool refusedByWin10;
    } cases[] = {
        // Known difference: Wine 8 gives its win7 and win2008r2 each other's
        // product type, so its win2008r2 reports what Windows 7 reports
        // (6.1.7601, workstation) and its win7 what Server 2008 R2 does.
        {"win2008r2", "Microsoft\xAE Windows 7(TM)", "6.1.7601", "workstation", "win7", true},
        {"win7", "Microsoft\xAE Windows Server 2008 R2(TM)", "6.1.7601", "server", "Server 2008 R2",
         true},
        // GetVersionEx says 6.2 here: only the real figures tell 8.1 and 10.
        {"win81", "Microsoft\xAE Windows 8.1(TM)", "6.3.9600", "workstation", "Win81", true},
        {"win10", "Microsoft\xAE Windows 10(TM)", "10.0.18362", "workstation", "WIN10", false},
        {"win2008", "Microsoft\xAE Windows Server 2008(TM)", "6.0.6002", "server", "SERVER2008R1",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wine);
        RunOptions options;
        options.windowsVersion = c.wine;
        {
            // The block ends the first medium's life, so its folder is deleted before the second
            // run begins.
            Medium medium;
            RunResult r = RunMedium(LauncherMedium(medium, c.admits, true), options);
            ASSERT_FALSE(r.timedOut) << r.Report();
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
            const FakeRun* run = Launcher(r);
            // Not an ASSERT, so that the refusal half of the row is still tested when the launcher
            // is missing; the condition after it guards the pointer.
            EXPECT_NE(nullptr, run) << r.Report();
            if (run) {
                EXPECT_EQ(c.name, PropertySent(run->argv, "com.orbelta.system.os"));
                EXPECT_EQ(c.version, PropertySent(run->argv, "com.orbelta.system.os.version"));
                EXPECT_EQ(c.productType, PropertySent(run->argv, "com.orbelta.system.os.producttype"));
                EXPECT_EQ(Windows64() ? "x64" : "x86",
                          PropertySent(run->argv, "com.orbelta.system.os.architecture"));
            }
        }
        if (!c.refusedByWin10)
            continue;
        Medium medium;
        RunResult r = RunMedium(LauncherMedium(medium, "WIN10", true), options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(nullptr, Launcher(r)) << r.Report();
        EXPECT_EQ(1u, r.dialogs.size()) << r.Report();
        if (!r.dialogs.empty()) {
            EXPECT_EQ("Wrong Windows Version", r.dialogs[0].caption);
            EXPECT_EQ(Refusal(c.name), r.dialogs[0].text);
        }
    }
}

// The same systems without the switch: the list must say "VISTA" to admit them, the name handed on
// is Vista's, and the additional version properties are absent.
TEST(NewerWindowsGate, SwitchOffEveryNewerSystemIsVistaAsBefore)
{
    const char kVista[] = "Microsoft\xAE Windows Vista(TM)";
    for (const char* wine : {"win7", "win81", "win10"}) {
        SCOPED_TRACE(wine);
        RunOptions options;
        options.windowsVersion = wine;
        {
            Medium medium;
            RunResult r = RunMedium(LauncherMedium(medium, "VISTA", false), options);
            ASSERT_FALSE(r.timedOut) << r.Report();
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
            const FakeRun* run = Launcher(r);
            ASSERT_NE(nullptr, run) << r.Report();
            EXPECT_EQ(kVista, PropertySent(run->argv, "com.orbelta.system.os"));
            // find() returns 0 only when the argument begins with the text. The plain
            // "-Dcom.orbelta.system.os=" is not caught, because there an equals sign stands in the
            // place of the last dot.
            for (const std::string& arg : run->argv)
                EXPECT_NE(0u, arg.find("-Dcom.orbelta.system.os.")) << arg;
        }
        Medium medium;
        // With the switch off even Windows 10 is refused by the token "WIN10", and the message
        // calls it Vista.
        RunResult r = RunMedium(LauncherMedium(medium, "WIN10", false), options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
        EXPECT_EQ("Wrong Windows Version", r.dialogs[0].caption);
        EXPECT_EQ(Refusal(kVista), r.dialogs[0].text);
    }
}
