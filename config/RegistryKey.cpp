#include "config/RegistryKey.h"

LONG CRegistryKey::Open(HKEY parent, const std::string& subKey, REGSAM access)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(parent, subKey.c_str(), 0, access, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    Close();
    m_hKey = key;
    return ERROR_SUCCESS;
}

LONG CRegistryKey::Create(HKEY parent, const std::string& subKey, const char* className,
                          DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                          DWORD* disposition)
{
    HKEY key = nullptr;
    DWORD made = 0;
    LONG rc = RegCreateKeyExA(parent, subKey.c_str(), 0, const_cast<char*>(className), options,
                              access, security, &key, &made);
    if (disposition)
        *disposition = made;
    if (rc != ERROR_SUCCESS)
        return rc;
    Close();
    m_hKey = key;
    return ERROR_SUCCESS;
}

LONG CRegistryKey::Close()
{
    if (!m_hKey)
        return ERROR_SUCCESS;
    LONG rc = RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return rc;
}

LONG CRegistryKey::QueryValue(void* buffer, const char* valueName, DWORD* size)
{
    return RegQueryValueExA(m_hKey, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), size);
}

LONG CRegistryKey::SetValue(const std::string& text, const char* valueName)
{
    return RegSetValueExA(m_hKey, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

LONG CRegistryKey::DeleteValue(const char* valueName)
{
    return RegDeleteValueA(m_hKey, valueName);
}

LONG CRegistryKey::SetKeyValue(HKEY parent, const std::string& subKey, const std::string& text,
                               const char* valueName)
{
    CRegistryKey key;
    LONG rc = key.Create(parent, subKey);
    if (rc != ERROR_SUCCESS)
        return rc;
    return key.SetValue(text, valueName);
}
