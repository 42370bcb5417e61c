// The wait for the delivered runtime's installer, driven directly: a quit
// message ends it at once and leaves the installer running with its script.
#include "app/SetupApp.h"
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

}  // namespace
