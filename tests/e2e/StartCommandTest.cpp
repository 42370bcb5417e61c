// StartCommand on the Windows versions Wine fakes, through a probe program
// that calls it once; the fake program records what it received.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

struct Started {
    RunResult run;
    std::string result;  // "1 <ms>" when started, "0 <ms>" when not
};

Started Probe(const Medium& medium, const std::string& version, const std::string& args)
{
    RunOptions options;
    options.windowsVersion = version;
    options.args = args;
    Started s;
    s.run = RunMedium(medium, options);
    s.result = medium.ReadFile("result.txt");
    // A program the shell started is outside the run's job, so the run does
    // not wait for it: its record may come later on a busy machine.
    for (int i = 0; i < 1500 && !s.result.empty() && s.result[0] == '1' && s.run.fakes.empty(); ++i) {
        Sleep(20);
        s.run.fakes = ReadFakeLog(medium.FakeLog());
    }
    return s;
}

}  // namespace

TEST(StartCommand, WayOfStartingByVersionAndPreference)
{
    const struct {
        const char* version;
        const char* flags;
        bool created;  // process creation: the command line arrives as built
    } cases[] = {
        {"win98", "ws", true},   // 9x creates the process even when the shell is preferred
        {"winxp", "w", true},
        {"winxp", "ws", false},
        {"winme", "w", false},   // ME always goes through the shell
        {"nt40", "w", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.flags);
        Medium medium("probe.exe", "startcommand_probe.exe");
        medium.AddFake("fake.exe");
        // Wine 8 keeps no "VersionNumber" for its ME, which then reads as 98 SE.
        RegistryStage registry;
        if (std::string(c.version) == "winme")
            registry.SetString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                               "VersionNumber", "4.90.3000");
        Started s = Probe(medium, c.version, std::string("fake.exe \" /Q\" ") + c.flags);
        EXPECT_EQ('1', s.result[0]) << s.run.Report();
        const FakeRun* fake = s.run.Fake("fake.exe");
        ASSERT_NE(nullptr, fake) << s.run.Report();
        ASSERT_EQ(2u, fake->argv.size()) << s.run.Report();
        EXPECT_EQ("/Q", fake->argv[1]);
        // Process creation gives the command text as the console title.
        if (c.created) {
            EXPECT_EQ("fake.exe /Q", fake->cmdline);
            EXPECT_EQ("fake.exe", fake->startTitle);
            EXPECT_EQ(medium.Dir(), fake->cwd + "\\");
        } else {
            EXPECT_NE("fake.exe", fake->startTitle);
        }
        EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), fake->startFlags & STARTF_USESHOWWINDOW);
        EXPECT_EQ(SW_SHOWDEFAULT, fake->showWindow);
    }
}

TEST(StartCommand, HiddenStartsGiveTheHideState)
{
    for (const char* flags : {"wh", "wsh"}) {
        SCOPED_TRACE(flags);
        Medium medium("probe.exe", "startcommand_probe.exe");
        medium.AddFake("fake.exe");
        Started s = Probe(medium, "winxp", std::string("fake.exe \" /Q\" ") + flags);
        const FakeRun* fake = s.run.Fake("fake.exe");
        ASSERT_NE(nullptr, fake) << s.run.Report();
        EXPECT_EQ(SW_HIDE, fake->showWindow);
    }
}

TEST(StartCommand, ProgramPathWithABlankArrivesAsOneArgument)
{
    Medium medium("probe.exe", "startcommand_probe.exe");
    medium.AddFake("sub dir\\fake.exe");
    Started s = Probe(medium, "winxp", "\"sub dir\\fake.exe\" \" /Q\" w");
    const FakeRun* fake = s.run.Fake("fake.exe");
    ASSERT_NE(nullptr, fake) << s.run.Report();
    EXPECT_EQ((std::vector<std::string>{"sub dir\\fake.exe", "/Q"}), fake->argv);
}

TEST(StartCommand, MissingProgramIsNotStartedAndNotAwaited)
{
    for (const char* version : {"winxp", "win2k"}) {
        SCOPED_TRACE(version);
        Medium medium("probe.exe", "startcommand_probe.exe");
        // Process creation on XP, the shell on 2000 (preferred).
        Started s = Probe(medium, version, std::string("missing.exe \" /Q\" ") +
                                               (std::string(version) == "winxp" ? "w" : "ws"));
        EXPECT_EQ('0', s.result[0]) << s.run.Report();
        // Process creation shows nothing; the shell may show its own error box.
        if (std::string(version) == "winxp") {
            EXPECT_TRUE(s.run.dialogs.empty()) << s.run.Report();
        }
    }
}

TEST(StartCommand, DebugModeShowsCommandAndParameters)
{
    Medium medium("probe.exe", "startcommand_probe.exe");
    medium.AddFake("fake.exe");
    Started s = Probe(medium, "winxp", "fake.exe \" /Q\" wd");
    ASSERT_EQ(2u, s.run.dialogs.size()) << s.run.Report();
    EXPECT_EQ("starting command:", s.run.dialogs[0].caption);
    EXPECT_EQ("fake.exe", s.run.dialogs[0].text);
    EXPECT_EQ("with parameters:", s.run.dialogs[1].caption);
    EXPECT_EQ(" /Q", s.run.dialogs[1].text);
}
