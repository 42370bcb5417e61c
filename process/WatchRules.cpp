/*
 * Decisions of the window watcher without any Windows call: a title yields a set of action bits,
 * elapsed times yield whether to walk.
 */
#include "process/WatchRules.h"

#include <cctype>

unsigned WatchActionsForTitle(const std::string& title)
{
    std::string lower = title.substr(0, 259);
    // tolower is undefined for negative values, hence the unsigned char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    unsigned actions = WATCH_NONE;
    if (lower.find("cmd.exe") != std::string::npos)
        actions |= WATCH_HIDE;
    if (lower.find("javaw") != std::string::npos)
        actions |= WATCH_CLOSE;
    return actions;
}

bool WatchPassNeeded(bool changesReported, unsigned sinceChange, unsigned sinceLastPass)
{
    if (!changesReported)
        return true;
    return sinceChange < kWatchSettleMs || sinceLastPass >= kWatchFullPassMs;
}
