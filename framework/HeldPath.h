// Files reached through folders held on handles. Each name of a path is
// opened below the handle of the folder before it (the system's relative
// open, as NtCreateFile takes a root directory), so a folder renamed or
// replaced by a link meanwhile changes nothing: what was checked is what is
// written in. A link on the way (a junction, a symbolic link, a mount point:
// any reparse point) is opened as itself and refused, never followed.
// The NT family only: HeldCalls() is false on Windows 95 to Me, where the
// callers use paths (those systems know no links).
#pragma once

#include "framework/Handles.h"

#include <windows.h>

#include <cstddef>

// True where the system has the relative calls.
bool HeldCalls();

// What opening one name below a folder gave.
enum class HeldOpen {
    Opened,   // it was there
    Created,  // it is new
    Link,     // a reparse point: refused, nothing held
    Failed,   // GetLastError() tells
};

// How the name is opened (the native dispositions).
const unsigned long kHeldOpen = 1;    // only when it is there
const unsigned long kHeldCreate = 2;  // only when it is not
const unsigned long kHeldOpenIf = 3;  // either

// Opens the name of length characters (one name, no backslash) below the
// folder held by parent: a folder when folder is true, else a file; out
// holds it. path is its full path, asked too: Wine reports a link by its
// name only, never on a handle.
HeldOpen OpenHeld(HANDLE parent, const wchar_t* name, size_t length, const wchar_t* path, bool folder,
                  DWORD access, DWORD share, unsigned long disposition, CHandle& out);

// The folder at path, opened itself (a link there is refused).
HeldOpen OpenHeldFolder(const wchar_t* path, CHandle& out);

// Gives the file held its new name (of length characters) in the folder
// held, never over another.
bool RenameHeld(HANDLE file, HANDLE folder, const wchar_t* name, size_t length);

// Marks the file or empty folder held for deletion: it goes when its last
// handle closes (remove false: it stays after all). Opened with DELETE
// access.
bool DeleteHeld(HANDLE held, bool remove = true);

// Why a log was not opened.
enum class LogRefusal {
    None,        // opened, or not for a reason of its own (GetLastError())
    LinkFile,    // the log's name is a link
    LinkFolder,  // a folder of its path is one
    HardLink,    // the file has more than one name
    NoRoot,      // its full path begins with no drive or share
};

// The log, opened for appending (made when missing), walking every folder
// of its full path from the drive or share on handles. Refused, with the
// reason in why (and in reached the length of the full path up to the name
// that is a link): a link in any folder of the path or as the file itself,
// and a file with more than one name (a hard link), so that a setup never
// writes through a name someone else put there. Windows 95 to Me open the
// path as it stands. INVALID_HANDLE_VALUE when refused or not opened.
HANDLE OpenLogForAppend(const wchar_t* path, LogRefusal& why, size_t& reached);
