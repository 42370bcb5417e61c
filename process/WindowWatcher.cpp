#include "process/WindowWatcher.h"

void TakeWindowSnapshot()
{
    // Not built yet: nothing is recorded.
}

void StopWatcherThread()
{
    // Not built yet: no watcher thread is ever started.
}
