// An INI or properties file in memory (see config/IniModel.h for the model)
// with the file itself, and lookups that see environment variables set in the
// registry after this process started.
#pragma once

#include "config/IniModel.h"

#include <windows.h>

#include <string>

class CIniFile : public CIniModel {
public:
    explicit CIniFile(const std::string& fileName);

    // Adds the file's entries to the model. False when the file is missing or
    // cannot be opened; nothing is shown then.
    bool Read();
    // The same for setup.exe's own file: one that begins with the UTF-8
    // byte-order mark is read as UTF-8 (utf8 is then set), its settings
    // turned into the ANSI code page and its message sections kept in
    // UTF-8 (config/Messages.h).
    bool ReadSetupIni(bool& utf8);
    // Replaces the file with the model (ReplaceFileBytes).
    bool Write();

    // The current value of a variable: the process environment, then the
    // registry's environments. The name itself when no value is found.
    static std::string GetEnvironmentValue(const std::string& name);
    // A string value read (read access only) under HKEY_LOCAL_MACHINE, else
    // HKEY_CURRENT_USER, else HKEY_USERS\.DEFAULT, else HKEY_USERS; "" when
    // missing. Only the first key that opens is read.
    static std::string GetRegistryValue(const std::string& keyPath, const std::string& valueName);
};

// The whole file as it is on disk. False when it is missing or cannot be
// opened; reading stops at a read error, and what was read counts.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// The moves that put a new file in place; a test makes them fail.
struct FileMoveCalls {
    BOOL(WINAPI* moveFileEx)(LPCSTR from, LPCSTR to, DWORD flags);
    BOOL(WINAPI* moveFile)(LPCSTR from, LPCSTR to);
};

// Replaces the file's content in one step: the bytes go to a new file beside
// it, which then takes its place. A file that cannot be opened for writing is
// left alone. On failure the old file is left whole, and no content is ever
// lost: where the system has no replacing move (Windows 95, 98, ME), the old
// file steps aside first and comes back when the new one cannot take its
// place. Nothing is shown.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes,
                      const FileMoveCalls* moves = nullptr);

// The duplicate-entry warning of the INI reader; waits until it is answered.
void WarnDuplicateEntry(const std::string& text);
