#include "process/WindowWatcher.h"

#include "process/WatchRules.h"

#include <algorithm>

std::vector<HWND> g_arrKnownWindows;
bool g_bSnapshot = false;
HANDLE g_hWatcherThread = nullptr;

namespace {

// Signalled to ask the watcher to end. It is looked at between passes only,
// never while the thread is inside the enumeration.
HANDLE g_hStopEvent = nullptr;

bool IsKnown(HWND hwnd)
{
    return std::find(g_arrKnownWindows.begin(), g_arrKnownWindows.end(), hwnd) !=
           g_arrKnownWindows.end();
}

}  // namespace

BOOL CALLBACK ConsoleWatchProc(HWND hwnd, LPARAM)
{
    // Our own windows are never consoles or Java windows. Reading their title
    // would also send WM_GETTEXT to the user-interface thread, which may be
    // blocked waiting for a command or for this thread: a deadlock. Titles of
    // other processes' windows are read without any message.
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId())
        return TRUE;

    char title[260] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    const unsigned actions = WatchActionsForTitle(title);

    if (actions & WATCH_HIDE) {
        if (g_bSnapshot)
            g_arrKnownWindows.push_back(hwnd);
        else if (!IsKnown(hwnd))
            SetWindowPos(hwnd, HWND_BOTTOM, 9000, 9000, 1, 1, SWP_HIDEWINDOW);
    }
    if (actions & WATCH_CLOSE) {
        if (g_bSnapshot) {
            g_arrKnownWindows.push_back(hwnd);
        } else if (!IsKnown(hwnd)) {
            DWORD_PTR result = 0;
            SendMessageTimeoutA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 5000, &result);
            SendMessageTimeoutA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 5000, &result);
        }
    }
    return TRUE;
}

DWORD WINAPI WatcherThreadProc(LPVOID)
{
    // The wait is the 25 ms sleep between passes; it ends early on a stop.
    while (WaitForSingleObject(g_hStopEvent, 25) == WAIT_TIMEOUT)
        EnumChildWindows(GetDesktopWindow(), ConsoleWatchProc, 0);
    return 0;
}

void TakeWindowSnapshot()
{
    g_bSnapshot = true;
    g_arrKnownWindows.clear();
    EnumChildWindows(GetDesktopWindow(), ConsoleWatchProc, 0);
    g_bSnapshot = false;
}

void StartWatcherThread()
{
    if (g_hWatcherThread)
        return;
    if (!g_hStopEvent)
        g_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_hStopEvent)
        return;
    ResetEvent(g_hStopEvent);
    DWORD id = 0;
    g_hWatcherThread = CreateThread(nullptr, 0, WatcherThreadProc, nullptr, 0, &id);
}

void StopWatcherThread()
{
    if (!g_hWatcherThread)
        return;
    SetEvent(g_hStopEvent);
    // Bounded: a pass takes at most two 5-second sends per unresponsive window.
    WaitForSingleObject(g_hWatcherThread, INFINITE);
    CloseHandle(g_hWatcherThread);
    g_hWatcherThread = nullptr;
}
