#include "process/Reboot.h"

#include "config/RegistryKey.h"

#include <windows.h>
#include <setupapi.h>

void PromptRestart()
{
    SetupPromptReboot(nullptr, nullptr, FALSE);
}

void WriteRegistryString(const std::string& keyPath, const std::string& valueName,
                         const std::string& value)
{
    HKEY root = nullptr;
    for (HKEY candidate : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        CRegistryKey probe;
        if (probe.Open(candidate, keyPath, KEY_ALL_ACCESS) == ERROR_SUCCESS ||
            probe.Create(candidate, keyPath) == ERROR_SUCCESS) {
            root = candidate;
            break;
        }
    }
    if (!root)
        return;
    CRegistryKey key;
    if (key.Create(root, keyPath) == ERROR_SUCCESS)
        key.SetValue(value, valueName.c_str());
}
