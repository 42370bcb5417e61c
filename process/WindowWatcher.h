// The window watcher: keeps console windows of started programs hidden.
#pragma once

// Records the windows that exist at start; they are never touched later.
void TakeWindowSnapshot();
// Stops the watcher thread when one runs and waits for it to end.
void StopWatcherThread();
