// An INI or properties file in memory (see config/IniModel.h for the model)
// with the file itself, and lookups that see environment variables set in the
// registry after this process started.
#pragma once

#include "config/IniModel.h"

#include <string>

class CIniFile : public CIniModel {
public:
    explicit CIniFile(const std::string& fileName);

    // Adds the file's entries to the model. False when the file is missing or
    // cannot be opened; nothing is shown then.
    bool Read();
    // Replaces the file with the model in one step: the text goes to a new
    // file beside it, which then takes the file's place. On failure the old
    // file is left whole; nothing is shown.
    bool Write();

    // The current value of a variable: the process environment, then the
    // registry's environments. The name itself when no value is found.
    static std::string GetEnvironmentValue(const std::string& name);
    // A string value read (read access only) under HKEY_LOCAL_MACHINE, else
    // HKEY_CURRENT_USER, else HKEY_USERS\.DEFAULT, else HKEY_USERS; "" when
    // missing. Only the first key that opens is read.
    static std::string GetRegistryValue(const std::string& keyPath, const std::string& valueName);
};
