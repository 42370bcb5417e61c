#include "process/WindowWatcher.h"

#include "process/WatchRules.h"

#include <algorithm>

std::vector<HWND>& g_arrKnownWindows = *new std::vector<HWND>();
bool g_bSnapshot = false;
HANDLE g_hWatcherThread = nullptr;

namespace {

// Signalled to ask the running watcher to end; the thread gets it as its
// argument and looks at it between passes only, never inside the
// enumeration. Each watcher has an event of its own: one that did not end in
// time keeps its signalled event and ends on its own later, whatever
// watcher runs by then.
HANDLE g_hStopEvent = nullptr;

bool IsKnown(HWND hwnd)
{
    return std::find(g_arrKnownWindows.begin(), g_arrKnownWindows.end(), hwnd) !=
           g_arrKnownWindows.end();
}

// Tick of the last window change reported to the watcher thread; only that
// thread touches it (and a watcher that did not stop in time, until it ends:
// a tick from either only moves the next walk).
DWORD g_dwLastWindowChange = 0;

void CALLBACK WindowChanged(HWINEVENTHOOK, DWORD event, HWND, LONG idObject, LONG, DWORD, DWORD)
{
    // Destruction lies in the range asked for but changes nothing to treat.
    if (idObject == OBJID_WINDOW && event != EVENT_OBJECT_DESTROY)
        g_dwLastWindowChange = GetTickCount();
}

// Reports of windows of other processes being created, shown or renamed,
// delivered to the watcher thread while it looks at its message queue.
// Windows 95 and early NT 4 cannot report them; the watcher then walks all
// windows at every wake-up.
class WindowChangeReports {
public:
    WindowChangeReports()
    {
        using SetHook = HWINEVENTHOOK(WINAPI*)(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD);
        HMODULE user32 = GetModuleHandleA("user32.dll");
        auto set = user32 ? reinterpret_cast<SetHook>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "SetWinEventHook")))
                          : nullptr;
        m_unhook = user32 ? reinterpret_cast<Unhook>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "UnhookWinEvent")))
                          : nullptr;
        if (!set || !m_unhook)
            return;
        const DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
        m_created = set(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, WindowChanged, 0, 0, flags);
        m_renamed = set(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, WindowChanged, 0, 0, flags);
        if (!m_created || !m_renamed)
            Release();
    }
    ~WindowChangeReports() { Release(); }
    WindowChangeReports(const WindowChangeReports&) = delete;
    WindowChangeReports& operator=(const WindowChangeReports&) = delete;

    bool Active() const { return m_created && m_renamed; }

    // Delivers the pending reports (the hook callback runs in here).
    static void Deliver()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

private:
    using Unhook = BOOL(WINAPI*)(HWINEVENTHOOK);

    void Release()
    {
        if (m_created)
            m_unhook(m_created);
        if (m_renamed)
            m_unhook(m_renamed);
        m_created = m_renamed = nullptr;
    }

    Unhook m_unhook = nullptr;
    HWINEVENTHOOK m_created = nullptr;
    HWINEVENTHOOK m_renamed = nullptr;
};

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
        if (g_bSnapshot) {
            g_arrKnownWindows.push_back(hwnd);
        } else if (!IsKnown(hwnd)) {
            // Posted, not sent: a console that has stopped answering cannot
            // hold the watcher.
            SetWindowPos(hwnd, HWND_BOTTOM, 9000, 9000, 1, 1,
                         SWP_HIDEWINDOW | SWP_ASYNCWINDOWPOS);
        }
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

DWORD WINAPI WatcherThreadProc(LPVOID stopEvent)
{
    HANDLE stop = static_cast<HANDLE>(stopEvent);
    // Reports are asked for before the first walk, so no window slips
    // between the two. The first wake-up walks.
    WindowChangeReports reports;
    const DWORD start = GetTickCount();
    g_dwLastWindowChange = start - kWatchSettleMs;
    DWORD lastPass = start - kWatchFullPassMs;
    // The wait is the sleep between passes; it ends early on a stop.
    while (WaitForSingleObject(stop, kWatchTickMs) == WAIT_TIMEOUT) {
        if (reports.Active())
            WindowChangeReports::Deliver();
        const DWORD now = GetTickCount();
        if (!WatchPassNeeded(reports.Active(), now - g_dwLastWindowChange, now - lastPass))
            continue;
        lastPass = now;
        EnumChildWindows(GetDesktopWindow(), ConsoleWatchProc, 0);
    }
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
    g_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_hStopEvent)
        return;
    DWORD id = 0;
    g_hWatcherThread = CreateThread(nullptr, 0, WatcherThreadProc, g_hStopEvent, 0, &id);
    if (!g_hWatcherThread) {
        CloseHandle(g_hStopEvent);
        g_hStopEvent = nullptr;
    }
}

void StopWatcherThread()
{
    if (!g_hWatcherThread)
        return;
    SetEvent(g_hStopEvent);
    // A pass can still wait on a Java window that does not answer (its close
    // commands are sent, each for up to 5 seconds); the setup does not wait
    // that long. A watcher that has not ended by then is left to end on its
    // own, and keeps its event until it does.
    if (WaitForSingleObject(g_hWatcherThread, kWatchStopWaitMs) == WAIT_OBJECT_0)
        CloseHandle(g_hStopEvent);
    g_hStopEvent = nullptr;
    CloseHandle(g_hWatcherThread);
    g_hWatcherThread = nullptr;
}
