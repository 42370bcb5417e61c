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
