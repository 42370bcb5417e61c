// The Web Start folders of -jrejws on the Windows NT family, taken on
// handles: each is made with its protection in one step, or, when it was
// there, checked and protected on the handle that opened the entry itself.
// The decisions are FolderRefusal and DeploymentSecurity (JreJwsRules.h).
#pragma once

#include "framework/Handles.h"
#include "java/JreJwsRules.h"

#include <string>
#include <vector>

// Opens a folder or file itself, never what a link points to, for reading
// and changing its access list. Deletion is not shared: while the handle is
// held the entry cannot be renamed or removed, so its path keeps naming it.
HANDLE OpenEntryItself(const std::string& path);

// Attributes, names and owner of the entry the handle opened; false (with
// the system's error) when they cannot be read.
bool ReadEntryFacts(HANDLE entry, FolderFacts& facts);

// Sets the access list (and its protection) of the descriptor given on the
// entry; ERROR_SUCCESS or the system's error. Only this entry changes:
// nothing below a folder is walked (a hard link in the users' cache would
// carry the change to a file elsewhere).
DWORD ProtectEntry(HANDLE entry, const std::vector<unsigned char>& security);

// Makes the folder with the security given, or takes the one that is there
// when FolderRefusal lets it and protects it; held keeps it open for as long
// as the caller works in it. "" when done, else why not.
std::string TakeFolder(const std::string& path, const std::vector<unsigned char>& security,
                       CHandle& held);

// Creates the file anew (a file or link of that name is removed first, never
// written through) with the security given (none: the system's default) and
// the bytes. False when it cannot be made.
bool CreateFreshFile(const std::string& path, const std::string& bytes,
                     const std::vector<unsigned char>* security);

// Writes all the bytes to an open file; false when a write fails or stops short.
bool WriteAllBytes(HANDLE file, const std::string& bytes);

// "<path> cannot be protected against changes by users." and the error.
std::string CannotProtectText(const std::string& path, DWORD error);
