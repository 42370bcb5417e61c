// What the window watcher does with a window, judged by its title alone.
#pragma once

#include <string>

enum WatchAction : unsigned {
    WATCH_NONE = 0,
    WATCH_HIDE = 1,   // a console of "cmd.exe": hidden and moved away
    WATCH_CLOSE = 2,  // a window naming "javaw" (also "javaws"): closed
};

// Only the first 259 characters of the title count, compared without case.
unsigned WatchActionsForTitle(const std::string& title);

// How often the watcher looks at all windows. It wakes every kWatchTickMs.
// Where the system reports window changes (creation, showing, a new title),
// a wake-up walks all windows only while windows changed in the last
// kWatchSettleMs (a title is often set just after creation), and at least
// every kWatchFullPassMs for changes the system does not report; elsewhere
// every wake-up walks them. Walking every window 40 times a second costs a
// round trip per window where the window manager is another process.
constexpr unsigned kWatchTickMs = 25;
constexpr unsigned kWatchSettleMs = 100;
constexpr unsigned kWatchFullPassMs = 1000;

// How long stopping the watcher waits for its thread to end before the setup
// goes on without it.
constexpr unsigned kWatchStopWaitMs = 3000;

// Whether this wake-up walks all windows; the times are milliseconds since
// the last reported change and since the last walk.
bool WatchPassNeeded(bool changesReported, unsigned sinceChange, unsigned sinceLastPass);
