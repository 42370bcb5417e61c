/*
 * Checks the rules that decide which prerequisites a setup installs and what it tells the user,
 * without running an installer. Text goes in, such as a version string, a language id or the
 * output of a child process, and a verdict, file name or message comes out. Most tests walk a
 * table and print the input on failure, so a new case is usually one more row. The tests share no
 * state and can run in any order.
 */
#include "probe/WindowsVersion.h"
#include "process/PrerequisiteRules.h"

#include <gtest/gtest.h>

TEST(PrerequisiteRules, CRuntimeVerdict)
{
    const struct {
        const char* version;
        bool recent;
    } cases[] = {
        {"6.0.8797.0", true}, {"6.0.8796.0", false}, {"6.1.0.0", true}, {"5.9.9999", false},
        {"7.0.2600.0", true}, {"6.0.9999", true},
        // Without a dot the same number stands for major, minor and build.
        {"6", true}, {"5", false}, {"", false}, {"abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.recent, IsCRuntimeVersionRecent(c.version)) << c.version;
}

TEST(PrerequisiteRules, DirectXComparedAsText)
{
    // The prefix is the text up to the third dot, so 4.09.00.0904 becomes 4.09.00, and an empty
    // value becomes 0.00.00. The verdict compares characters, which is why 10.0 counts as absent:
    // its first character, 1, sorts before 4.
    const struct {
        const char* value;
        const char* prefix;
        bool present;
    } cases[] = {
        {"4.09.00.0904", "4.09.00", true}, {"4.06.00", "4.06.00", true},
        {"4.05.01", "4.05.01", false},     {"", "0.00.00", false},
        {"4.06.00.0318", "4.06.00", true}, {"10.0", "10.0", false},  // text, not number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.prefix, DirectXVersionPrefix(c.value)) << c.value;
        EXPECT_EQ(c.present, IsDirectXVersionPresent(c.value)) << c.value;
    }
}

TEST(PrerequisiteRules, InstallerChoices)
{
    // The loop relies on the ids being consecutive. Only NT 4.0 and 2000 get the WinNT package;
    // every other id up to Vista, the unknown one included, gets the Win9x one.
    for (int v = WV_UNKNOWN; v <= WV_VISTA; ++v)
        EXPECT_EQ(v == WV_NT40 || v == WV_2000 ? "InstMsi_WinNT.exe" : "InstMsi_Win9x.exe",
                  WindowsInstallerRedistributable(v))
            << v;
    for (unsigned german : {0x0407u, 0x0807u, 0x0C07u, 0x1007u, 0x1407u})
        EXPECT_EQ("_deu.exe", CRuntimeSuffix(german)) << german;
    // 0x0007 must yield the English suffix although its low byte equals that of the German ids, so
    // the low byte alone cannot decide.
    for (unsigned other : {0x0409u, 0x0809u, 0x040Cu, 0x0000u, 0x0007u})
        EXPECT_EQ("_enu.exe", CRuntimeSuffix(other)) << other;
    EXPECT_EQ(" /S /Q", WebStartParameters(true));
    EXPECT_EQ("", WebStartParameters(false));
}

TEST(PrerequisiteRules, WinsockChildTexts)
{
    const struct {
        const char* text;
        bool ok, success, clear;
    } cases[] = {
        {"OK", true, false, false},
        {"ok", true, false, false},
        {"OK ", false, false, false},
        {"Winsock2 was successfully installed", false, true, false},
        {"WINSOCK2 WAS SUCCESS", false, true, false},
        {"Winsock2 was succes", false, false, false},
        {". Restart required", false, false, true},
        {"", false, false, false},
    };
    // The three signs are checked separately, and no row raises more than one. OK must be the
    // entire text, whereas success needs only the beginning of the sentence; both ignore case.
    for (const auto& c : cases) {
        WinsockChildSigns s = JudgeWinsockChildText(c.text);
        EXPECT_EQ(c.ok, s.ok) << c.text;
        EXPECT_EQ(c.success, s.success) << c.text;
        EXPECT_EQ(c.clear, s.clear) << c.text;
    }
}

TEST(PrerequisiteRules, MessagesNameProductAndSystem)
{
    EXPECT_EQ("P requires DirectX(TM) to run on Windows 98.\nThe installation of DirectX might include "
              "a system reboot.\n\n- Press OK to nstall DirectX now.\n  Please restart the P setup "
              "program after the system reboot.\n\n- Press CANCEL to exit the installation.",
              DirectXQuestion("P", "Windows 98"));
    EXPECT_EQ("P requires Microsoft Internet Explorer 4.01 SP1\nto run on Windows NT 4.0. Please "
              "install IE 4.01 SP1 first.\n\nThe setup program will exit now.",
              InternetExplorerRequiredMessage("P", "Windows NT 4.0"));
    // A position of 0 means that the question begins with this text; the rest of it is not
    // compared.
    EXPECT_EQ(0u, CRuntimeRestartQuestion("P").find("P requires the latest Microsoft(TM) VC-Runtime"));
}
