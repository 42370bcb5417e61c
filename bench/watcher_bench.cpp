// CPU cost of the window watcher: with many top-level windows open (shown by
// a fake program), the watcher runs for a few seconds and the CPU time of
// its thread is divided by the time it watched, over the whole run and
// after its first second.
// Usage: watcher_bench [WINDOWS] [SECONDS] [bare]
// "bare" runs the same passes with a callback that does nothing, which shows
// what the enumeration of all windows costs by itself on this system.
#include "process/WindowWatcher.h"
#include "tests/harness/Harness.h"

#include <cstdio>
#include <cstdlib>

namespace {

double Seconds(const FILETIME& t)
{
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 1e7;
}

BOOL CALLBACK Nothing(HWND, LPARAM)
{
    return TRUE;
}

HANDLE g_stop;

DWORD WINAPI BareWatcher(LPVOID)
{
    while (WaitForSingleObject(g_stop, 25) == WAIT_TIMEOUT)
        EnumChildWindows(GetDesktopWindow(), Nothing, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int windows = argc > 1 ? std::atoi(argv[1]) : 200;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool bare = argc > 3 && std::string(argv[3]) == "bare";

    harness::Medium medium;
    std::vector<std::string> sidecar{"lifetime=120000"};
    for (int i = 0; i < windows; ++i)
        sidecar.push_back("window=Bench window " + std::to_string(i) + "|10|10|200|100");
    medium.AddFake("many.exe", sidecar);
    std::string cmd = "\"" + medium.Path("many.exe") + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start the window program\n");
        return 1;
    }
    const std::string last = "Bench window " + std::to_string(windows - 1);
    for (int i = 0; i < 1000 && !FindWindowA("FakeWindow", last.c_str()); ++i)
        Sleep(20);

    TakeWindowSnapshot();
    HANDLE thread;
    if (bare) {
        g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, BareWatcher, nullptr, 0, nullptr);
    } else {
        StartWatcherThread();
        thread = g_hWatcherThread;
    }
    // The first second holds the start (message queue, first walk); the
    // steady share is what a long watch costs per second.
    FILETIME created, exited, kernel, user;
    const DWORD start = GetTickCount();
    Sleep(1000);
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    const double startCpu = Seconds(kernel) + Seconds(user);
    const DWORD steadyStart = GetTickCount();
    Sleep(static_cast<DWORD>(seconds > 1 ? seconds - 1 : 1) * 1000);
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    const DWORD end = GetTickCount();
    const double wall = (end - start) / 1000.0;
    const double steadyWall = (end - steadyStart) / 1000.0;
    if (bare) {
        SetEvent(g_stop);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    } else {
        StopWatcherThread();
    }

    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    const double cpu = Seconds(kernel) + Seconds(user);
    std::printf("%s, %d windows: %.3f s CPU in %.1f s = %.2f %% of one core; "
                "after the first second %.2f %%\n",
                bare ? "bare enumeration" : "watcher thread", windows, cpu, wall, 100.0 * cpu / wall,
                100.0 * (cpu - startCpu) / steadyWall);
    return 0;
}
