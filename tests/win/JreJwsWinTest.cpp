// The wait for the delivered runtime's installer, driven directly: a quit
// message ends it at once and leaves the installer running with its script.
// The protection of the log-on batch file, against the system's own form.
#include "app/SetupApp.h"
#include "java/JreJwsRules.h"
#include "process/WindowWatcher.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Ended(const harness::FakeRun& run)
{
    return std::find(run.events.begin(), run.events.end(), "exit 0") != run.events.end();
}

TEST(DeliveredJreWait, QuitMessageEndsTheRunWithoutWaitingForTheInstaller)
{
    harness::Medium medium;
    medium.AddFake("runtime.exe", {"sleep=3000"});

    CSetupApp app;
    app.SetDefaults();
    app.m_strCurrentDir = medium.Dir();
    app.m_strJreSetupExe = "runtime.exe";
    app.m_arrSilentJRESetupScript = {"1=[Header]"};
    app.m_bQuiet = true;

    PostQuitMessage(0);
    EXPECT_TRUE(app.RunJreJwsMode());

    // Returned while the installer still runs; it keeps its script, our
    // watcher thread is gone.
    auto runs = harness::ReadFakeLog(medium.FakeLog());
    EXPECT_TRUE(runs.empty() || !Ended(runs[0]));
    EXPECT_TRUE(medium.Exists("jre.iss"));
    EXPECT_EQ(nullptr, g_hWatcherThread);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));

    // The installer did start, and its folder goes only after it ended.
    for (int i = 0; i < 150 && (runs.empty() || !Ended(runs[0])); ++i) {
        Sleep(100);
        runs = harness::ReadFakeLog(medium.FakeLog());
    }
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(medium.Dir() + "runtime.exe /s /v\"/qn ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 "
                             "MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0\"",
              runs[0].cmdline);
}

// The descriptor is built without the system's help (the calls that would
// build it are missing before Windows 2000); it must be the very bytes the
// system makes of its text form.
TEST(DeploymentSecurity, IsTheSystemsDescriptorOfItsTextForm)
{
    struct Case {
        bool folder, protect, usersMayChange;
        const char* text;
    } cases[] = {
        {true, true, false, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"},
        {false, true, false, "O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)"},
        {true, false, false, "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"},
        {false, false, false, "O:BAD:(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)"},
        // The shared cache: users change what is in it.
        {true, true, true, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"},
        {true, false, true, "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> system = harness::DescriptorOfText(c.text);
        ASSERT_FALSE(system.empty()) << c.text;
        EXPECT_EQ(system, DeploymentSecurity(c.folder, c.protect, c.usersMayChange))
            << c.text;
    }
}

}  // namespace
