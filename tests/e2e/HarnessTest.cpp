// The harness itself, proven on a small probe program, and setup.exe as a
// user starts it with nothing on the medium.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace harness;

TEST(Harness, RecordsDialogsStartedProgramsAndFiles)
{
    Medium medium("probe.exe", "harness_probe.exe");
    medium.AddFake("fake.exe");

    RunResult r = RunMedium(medium);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(7u, r.exitCode) << r.Report();

    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("Probe caption", r.dialogs[0].caption);
    EXPECT_EQ("Probe text", r.dialogs[0].text);
    EXPECT_EQ((std::vector<std::string>{"OK", "Cancel"}), r.dialogs[0].buttons);
    EXPECT_TRUE(r.dialogs[0].ownerless);
    EXPECT_EQ("pressed OK", r.dialogs[0].answer);

    const FakeRun* fake = r.Fake("fake.exe");
    ASSERT_NE(nullptr, fake) << r.Report();
    EXPECT_EQ("fake.exe first \"second arg\" third\\", fake->cmdline);
    EXPECT_EQ((std::vector<std::string>{"fake.exe", "first", "second arg", "third\\"}), fake->argv);
    EXPECT_EQ(medium.Dir(), fake->cwd + "\\");
    EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), fake->startFlags & STARTF_USESHOWWINDOW);
    EXPECT_EQ(SW_HIDE, fake->showWindow);
    EXPECT_EQ("answered OK", medium.ReadFile("probe.txt"));
}

TEST(Harness, PrefixIsTheSystemTheTierStandsFor)
{
    // Tests that expect one system or the other are only right when the
    // prefix is that system.
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, BOOL*);
    const auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    ASSERT_NE(nullptr, isWow64);
    ASSERT_TRUE(isWow64(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);  // either a 64-bit process or 32-bit Windows
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    EXPECT_EQ(Windows64() ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL,
              info.wProcessorArchitecture);
    HKEY key = nullptr;
    const LONG wow6432 = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node", 0, KEY_READ, &key);
    if (key)
        RegCloseKey(key);
    EXPECT_EQ(Windows64(), wow6432 == ERROR_SUCCESS);
}

// A run without a version runs on the prefix's own system, also after a run
// that left its version behind (its test process killed before it could
// restore it: every later test then ran on Windows 98); a run with one sees
// that one.
TEST(Harness, EachRunSeesTheSystemItAsksFor)
{
    Medium medium("run.exe", "fakeprog.exe");
    medium.AddFake("run.exe", {"system=1"});
    const char appDefaults[] = "Software\\Wine\\AppDefaults\\run.exe";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, appDefaults, 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
    RegCloseKey(key);

    for (const char* version : {"", "win98", ""}) {
        DeleteFileA(medium.FakeLog().c_str());
        RunOptions options;
        options.windowsVersion = version;
        RunResult r = RunMedium(medium, options);
        const FakeRun* run = r.Fake("run.exe");
        ASSERT_NE(nullptr, run) << version << r.Report();
        const std::string expected = *version ? "system 1 4.10" : "system 2 ";
        EXPECT_NE(run->events.end(),
                  std::find_if(run->events.begin(), run->events.end(),
                               [&](const std::string& e) { return e.rfind(expected, 0) == 0; }))
            << version << r.Report();
    }
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, appDefaults, 0, KEY_QUERY_VALUE, &key));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

TEST(Harness, AnswersByRuleAndPassesTheEnvironment)
{
    Medium medium("probe.exe", "harness_probe.exe");
    medium.AddFake("fake.exe", {"create=made.txt", "exit=3"});

    RunOptions options;
    options.rules = {{"Probe", "Cancel", ""}};
    options.env = {{"HARNESS_MARK", "a b"}};
    RunResult r = RunMedium(medium, options);
    EXPECT_EQ(8u, r.exitCode) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size());
    EXPECT_EQ("pressed Cancel", r.dialogs[0].answer);
    ASSERT_NE(nullptr, r.Fake("FAKE.EXE"));
    EXPECT_EQ("a b", r.Fake("fake.exe")->Env("harness_mark"));
    EXPECT_TRUE(medium.Exists("made.txt"));
    EXPECT_EQ("answered Cancel", medium.ReadFile("probe.txt"));
}

TEST(Harness, FakeWindowRecordsTheMessagesItReceives)
{
    Medium medium("probe.exe", "harness_probe.exe");
    medium.AddFake("fake.exe", {"window=Fake Setup|10|10|300|200",
                                "control=Button|OK|1|0x50010000", "lifetime=300"});
    RunResult r = RunMedium(medium);
    ASSERT_NE(nullptr, r.Fake("fake.exe")) << r.Report();
    const auto& ev = r.Fake("fake.exe")->events;
    EXPECT_NE(ev.end(), std::find(ev.begin(), ev.end(), "lifetime ended")) << r.Report();
    EXPECT_NE(ev.end(), std::find(ev.begin(), ev.end(), "exit 0")) << r.Report();
}

namespace {

// An empty medium has no Java: the run goes through to the choice of the
// launcher and ends there with this one box, which says that the setup's
// files are missing (nothing of the medium was found).
bool OnlyNoJavaBox(const RunResult& r)
{
    return r.dialogs.size() == 1 && r.dialogs[0].caption == "Setup Files Incomplete";
}

}  // namespace

TEST(SetupRun, NoIniFileAndNoOptionsEndsAtTheChoiceOfJava)
{
    Medium medium;
    RunResult r = RunMedium(medium);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(13u, r.exitCode);  // no usable Java
    EXPECT_TRUE(OnlyNoJavaBox(r)) << r.Report();
    EXPECT_TRUE(r.fakes.empty()) << r.Report();
}

// Bad starting conditions end the run as any other: quietly, no crash.
TEST(SetupRun, ModuleNameWithoutExtension)
{
    Medium medium("install", "setup.exe");
    RunResult r = RunMedium(medium);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(13u, r.exitCode) << r.Report();
    EXPECT_TRUE(OnlyNoJavaBox(r)) << r.Report();
}

TEST(SetupRun, UnreadableIniFile)
{
    Medium medium;
    CreateDirectoryA(medium.Path("setup.ini").c_str(), nullptr);  // a folder of that name
    RunResult r = RunMedium(medium);
    EXPECT_EQ(13u, r.exitCode) << r.Report();
    EXPECT_TRUE(OnlyNoJavaBox(r)) << r.Report();
}
