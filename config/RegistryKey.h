// Owner of one open registry key. Every operation returns the system's error
// code (ERROR_SUCCESS, 0, on success).
#pragma once

#include "config/AnsiPath.h"

#include <windows.h>

#include <string>

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    HKEY Get() const { return m_hKey; }

    // On failure the key held so far stays open and held.
    LONG Open(HKEY parent, const std::string& subKey, REGSAM access);
    // Creates or opens the subkey. The disposition is stored when asked, also on failure.
    LONG Create(HKEY parent, const std::string& subKey, const char* className = nullptr,
                DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_ALL_ACCESS,
                SECURITY_ATTRIBUTES* security = nullptr, DWORD* disposition = nullptr);
    LONG Close();
    // Reads a value of any type; size is the buffer size in bytes, in and out.
    LONG QueryValue(void* buffer, const char* valueName, DWORD* size);
    // Reads a value in its wide form (for the NT family: the call is looked
    // up at run time). The text of REG_SZ and REG_EXPAND_SZ (not expanded),
    // up to its first zero; isString is false for other types, whose text
    // is then empty.
    LONG QueryWideString(const std::string& valueName, WideText& text, bool& isString);
    // Text read from the value through the ANSI call, made usable as a path:
    // on the NT family, a string value that the ANSI code page cannot hold
    // becomes the short form of the path it names, without quotes. False
    // when it has none: the text stays as read, and refused, when given,
    // gets the value.
    bool UsePathForm(const std::string& valueName, std::string& text, WideText* refused);
    // Writes a REG_SZ value, its terminating zero counted.
    LONG SetValue(const std::string& text, const char* valueName);
    LONG DeleteValue(const char* valueName);

    static LONG SetKeyValue(HKEY parent, const std::string& subKey, const std::string& text,
                            const char* valueName);

private:
    HKEY m_hKey = nullptr;
};
