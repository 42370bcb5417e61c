// The window watcher: while a watched command runs, a background thread
// hides console windows of "cmd.exe" and closes windows naming "javaw",
// leaving alone those that existed when the setup started.
#pragma once

#include <windows.h>

#include <vector>

// The matching windows that existed at start; written only by the snapshot.
// Never destroyed: a watcher left to end on its own may still read it while
// the program exits.
extern std::vector<HWND>& g_arrKnownWindows;
// True only while the snapshot is taken.
extern bool g_bSnapshot;
// The running watcher thread, if any.
extern HANDLE g_hWatcherThread;

BOOL CALLBACK ConsoleWatchProc(HWND hwnd, LPARAM);
// The thread ends once stopEvent (an event handle) is signalled.
DWORD WINAPI WatcherThreadProc(LPVOID stopEvent);

// Records the matching windows that exist now; they are never touched later.
void TakeWindowSnapshot();
// Starts the watcher thread unless one runs already.
void StartWatcherThread();
// Asks the watcher to stop and waits until it has ended, for a few seconds
// at most. After the return no window is treated any more, unless the
// watcher was held up past that time in a send to a window that does not
// answer; it then ends on its own after that send.
void StopWatcherThread();
