#pragma once

#include <string>

// The system's standard restart prompt, without owner window.
void PromptRestart();

// Writes a string value under HKEY_LOCAL_MACHINE when the key can be opened
// or created there, else under HKEY_CURRENT_USER. The write itself is not
// checked, and a failed write under the machine root is not retried under
// the user root.
void WriteRegistryString(const std::string& keyPath, const std::string& valueName,
                         const std::string& value);
