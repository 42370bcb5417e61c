// The window watcher against real windows of other processes: fake programs
// that show a window with a given title and record what reaches it.
#include "process/WindowWatcher.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace harness;

namespace {

// A fake program showing one window; ended with the object.
class FakeWindow {
public:
    FakeWindow(const Medium& medium, const std::string& exe, const std::string& title,
               const std::string& later = "", const std::vector<std::string>& more = {})
        : m_title(title)
    {
        std::vector<std::string> sidecar{"window=" + title + "|50|50|200|100", "lifetime=20000"};
        if (!later.empty())
            sidecar.push_back("retitle=" + later);
        sidecar.insert(sidecar.end(), more.begin(), more.end());
        medium.AddFake(exe, sidecar);
        std::string cmd = "\"" + medium.Path(exe) + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                           medium.Dir().c_str(), &si, &pi)) {
            CloseHandle(pi.hThread);
            m_process = pi.hProcess;
        }
        // The first program of a new prefix may take seconds on a busy
        // machine: a limit that holds there, not a timing.
        for (int i = 0; i < 1500 && !(m_hwnd = FindWindowA("FakeWindow", title.c_str())); ++i)
            Sleep(20);
    }
    ~FakeWindow()
    {
        if (m_process) {
            TerminateProcess(m_process, 0);
            WaitForSingleObject(m_process, 5000);
            CloseHandle(m_process);
        }
    }
    HWND Window() const { return m_hwnd; }
    bool Visible() const { return IsWindow(m_hwnd) && IsWindowVisible(m_hwnd); }
    bool Ended() const { return WaitForSingleObject(m_process, 30000) == WAIT_OBJECT_0; }
    bool Running() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    // Hidden and moved away by the watcher (not merely not shown yet).
    bool HiddenAway() const
    {
        RECT r = {};
        return IsWindow(m_hwnd) && !IsWindowVisible(m_hwnd) && GetWindowRect(m_hwnd, &r) &&
               r.left == 9000;
    }

private:
    std::string m_title;
    HANDLE m_process = nullptr;
    HWND m_hwnd = nullptr;
};

int Count(const std::vector<std::string>& events, const std::string& what)
{
    return static_cast<int>(std::count(events.begin(), events.end(), what));
}

}  // namespace

TEST(WindowWatcher, TreatsNewWindowsOnlyWhileItRuns)
{
    Medium medium;
    FakeWindow before(medium, "old.exe", "Old C:\\WINDOWS\\system32\\CMD.EXE");
    ASSERT_TRUE(before.Window());
    TakeWindowSnapshot();
    ASSERT_NE(g_arrKnownWindows.end(),
              std::find(g_arrKnownWindows.begin(), g_arrKnownWindows.end(), before.Window()));

    FakeWindow console(medium, "console.exe", "C:\\WINDOWS\\system32\\cmd.exe");
    FakeWindow java(medium, "javaw.exe", "C:\\jre\\bin\\javaw.exe");
    FakeWindow webStart(medium, "ws.exe", "Java Web Start");
    ASSERT_TRUE(console.Window() && java.Window() && webStart.Window());

    StartWatcherThread();
    HANDLE first = g_hWatcherThread;
    StartWatcherThread();  // at most one watcher
    EXPECT_EQ(first, g_hWatcherThread);
    for (int i = 0; i < 1500 && (!console.HiddenAway() || IsWindow(java.Window())); ++i)
        Sleep(20);
    StopWatcherThread();
    EXPECT_EQ(nullptr, g_hWatcherThread);

    EXPECT_FALSE(console.Visible());
    RECT r;
    GetWindowRect(console.Window(), &r);
    EXPECT_EQ(9000, r.left);
    EXPECT_TRUE(java.Ended());
    EXPECT_TRUE(webStart.Visible());
    EXPECT_TRUE(before.Visible());

    // After the stop nothing is treated any more.
    FakeWindow late(medium, "late.exe", "late cmd.exe");
    Sleep(200);
    EXPECT_TRUE(late.Visible());

    auto runs = ReadFakeLog(medium.FakeLog());
    for (const auto& run : runs) {
        if (run.Name() == "javaw.exe")
            EXPECT_GE(Count(run.events, "WM_SYSCOMMAND SC_CLOSE"), 1);
        else
            EXPECT_EQ(0, Count(run.events, "WM_SYSCOMMAND SC_CLOSE")) << run.Name();
    }
}

// Between walks of all windows the watcher relies on reports of new, shown
// and renamed windows where the system gives them, and walks anyway now and
// then: windows that appear or change while it runs are all treated.
TEST(WindowWatcher, TreatsWindowsThatAppearOrAreRenamedWhileItRuns)
{
    Medium medium;
    TakeWindowSnapshot();
    StartWatcherThread();
    Sleep(300);  // past the first walk
    FakeWindow console(medium, "console.exe", "C:\\WINDOWS\\system32\\cmd.exe");
    FakeWindow renamed(medium, "renamed.exe", "Starting", "300|C:\\WINDOWS\\system32\\cmd.exe - run");
    ASSERT_TRUE(console.Window() && renamed.Window());
    for (int i = 0; i < 1500 && !(console.HiddenAway() && renamed.HiddenAway()); ++i)
        Sleep(20);
    const bool consoleHidden = console.HiddenAway();
    const bool renamedHidden = renamed.HiddenAway();
    StopWatcherThread();
    EXPECT_TRUE(consoleHidden);
    EXPECT_TRUE(renamedHidden);
}

// A console window that has stopped answering holds neither the watcher nor
// the setup that stops it: the move is posted to the window, and the watcher
// ends as soon as it is asked to.
TEST(WindowWatcher, HungConsoleHoldsNeitherTheWatcherNorItsStop)
{
    Medium medium;
    TakeWindowSnapshot();
    // It shows its window, then answers nothing for a minute (and ends 20
    // seconds after it answers again).
    FakeWindow hung(medium, "hung.exe", "C:\\WINDOWS\\system32\\cmd.exe", "", {"hang=60000"});
    ASSERT_TRUE(hung.Window());
    StartWatcherThread();
    HANDLE watcher = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), g_hWatcherThread, GetCurrentProcess(), &watcher,
                                SYNCHRONIZE, FALSE, 0));
    Sleep(1500);  // more than a full pass
    StopWatcherThread();
    // Ended at once, not after the hung window's minute (the limit only
    // holds on a busy machine).
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(watcher, 30000));
    CloseHandle(watcher);
    EXPECT_TRUE(hung.Running());
    EXPECT_TRUE(IsWindow(hung.Window()));
}
