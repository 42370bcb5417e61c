/*
 * Checks the rules for starting programs and for watching windows by passing plain values in and
 * comparing what comes back. Versions, titles and elapsed times are all arguments, so no test
 * waits for a clock or needs a certain Windows. The tests share no state and can run in any order.
 * Where a rule has many cases they sit in a table, and a failed row does not stop the rows after
 * it.
 */
#include "probe/WindowsVersion.h"
#include "process/StartRules.h"
#include "process/WatchRules.h"

#include <gtest/gtest.h>

// The preference counts only on some versions: WV_XP gives CreateProcess or Shell by the flag,
// while WV_98 stays with CreateProcess even when the shell is preferred, and WV_ME goes to Shell
// even when it is not.
TEST(StartRules, WayByWindowsVersionAndPreference)
{
    const struct {
        int version;
        bool preferShell;
        StartWay expected;
    } cases[] = {
        {WV_95, true, StartWay::CreateProcess},   {WV_95B, false, StartWay::CreateProcess},
        {WV_98, true, StartWay::CreateProcess},   {WV_98SE, true, StartWay::CreateProcess},
        {WV_NT40, false, StartWay::CreateProcess}, {WV_NT40, true, StartWay::Shell},
        {WV_XP, false, StartWay::CreateProcess},  {WV_XP, true, StartWay::Shell},
        {WV_VISTA, false, StartWay::CreateProcess}, {WV_ME, false, StartWay::Shell},
        {WV_UNKNOWN, false, StartWay::Shell},     {WV_WIN32S, false, StartWay::Shell},
        {WV_NT35, false, StartWay::Shell},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ChooseStartWay(c.version, c.preferShell))
            << c.version << " " << c.preferShell;
}

TEST(StartRules, CommandLines)
{
    EXPECT_EQ("setup.exe /Q", ProcessCommandLine("setup.exe", " /Q"));
    EXPECT_EQ("setup.exe", ProcessCommandLine("setup.exe", ""));
    // Without the leading blank the parameters stick to the program name.
    EXPECT_EQ("setup.exe/Q", ProcessCommandLine("setup.exe", "/Q"));
    // A path with blanks gains quotes, and one already quoted must not gain a second pair.
    EXPECT_EQ("\"C:\\Program Files\\x\\a.exe\" /q", ProcessCommandLine("C:\\Program Files\\x\\a.exe", " /q"));
    EXPECT_EQ("\"C:\\a b\\a.exe\" /q", ProcessCommandLine("\"C:\\a b\\a.exe\"", " /q"));
    EXPECT_EQ("/S /Q", TrimLeadingWhitespace(" \t/S /Q"));
    EXPECT_EQ("", TrimLeadingWhitespace("   "));
}

// A blank or a tab in the path brings the quotes; a path without either comes back unchanged.
TEST(StartRules, RunEntryIsOneWord)
{
    const struct {
        const char* path;
        const char* entry;
    } cases[] = {
        {"C:\\PROGRA~1\\ORBELTA\\resume.exe", "C:\\PROGRA~1\\ORBELTA\\resume.exe"},
        // A volume without short names leaves the blanks in.
        {"C:\\Program Files\\Orbelta\\resume.exe", "\"C:\\Program Files\\Orbelta\\resume.exe\""},
        {"D:\\a\tb\\x.exe", "\"D:\\a\tb\\x.exe\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entry, RunEntryCommand(c.path));
}

TEST(WatchRules, TitlesAndWhatIsDoneWithThem)
{
    const struct {
        std::string title;
        // Flags, not a single choice: a title that holds both names asks for both actions.
        unsigned expected;
    } cases[] = {
        {"C:\\WINDOWS\\system32\\cmd.exe", WATCH_HIDE},
        {"CMD.EXE - installer", WATCH_HIDE},
        {"javaw", WATCH_CLOSE},
        {"C:\\jre\\bin\\javaws.exe", WATCH_CLOSE},
        {"Java Web Start", WATCH_NONE},
        {"cmd.exe /c javaw -jar x", WATCH_HIDE | WATCH_CLOSE},
        {"Notepad", WATCH_NONE},
        {std::string(255, 'x') + "cmd.exe", WATCH_NONE},  // beyond 259 characters
        {std::string(252, 'x') + "cmd.exe", WATCH_HIDE},   // ends at character 259
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WatchActionsForTitle(c.title)) << c.title;
}

TEST(WatchRules, WhenAWakeUpWalksAllWindows)
{
    // Without change reports every wake-up walks them.
    EXPECT_TRUE(WatchPassNeeded(false, 100000, 0));
    // With them: while windows changed lately, and as a fallback now and then.
    EXPECT_TRUE(WatchPassNeeded(true, 0, 0));
    EXPECT_TRUE(WatchPassNeeded(true, kWatchSettleMs - 1, 0));
    // Both limits at their edge: a change exactly kWatchSettleMs old no longer counts as recent,
    // and the fallback is due at kWatchFullPassMs, not one millisecond earlier.
    EXPECT_FALSE(WatchPassNeeded(true, kWatchSettleMs, kWatchFullPassMs - 1));
    EXPECT_TRUE(WatchPassNeeded(true, 100000, kWatchFullPassMs));
}
