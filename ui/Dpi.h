// The display's scale as this process sees it, and pictures loaded at the
// size it asks for.
#pragma once

#include <windows.h>

// The system DPI (96 for a process that did not declare itself aware).
int ScreenDpi();

// An icon resource at the size of the small (title bar) icon. The caller
// destroys it (CIcon).
HICON LoadSmallIcon(HINSTANCE instance, int id);
