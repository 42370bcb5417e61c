// Pieces of the prerequisite stages that tests reach on their own.
#pragma once

#include <windows.h>

// Set by WinsockChildProc while the Winsock 2 installer's window is watched.
extern bool g_bWinsockSuccessSeen;
extern bool g_bWinsockOkSeen;

// Winsock of at least this version is usable ("ws2_32.dll" of the system
// directory, loaded for the question only).
bool HasWinsockVersion(int major, int minor);

// Child-window callback over the Winsock 2 installer's window: notes the
// success text and a visible "OK". Always goes on.
BOOL CALLBACK WinsockChildProc(HWND child, LPARAM unused);
