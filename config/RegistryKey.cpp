/*
 * Wraps registry calls around one key handle: Open or Create stores it, the value methods act on
 * it, and Close or the destructor releases it. Open and Create fetch the new handle into a local
 * variable first and replace the held one only on success. UsePathForm builds on QueryWideString,
 * reading a value a second time in wide form to learn whether its ANSI text lost characters.
 * SetKeyValue needs no held key, since it works through a temporary object.
 */
#include "config/RegistryKey.h"

#include "config/AnsiPath.h"
#include "framework/DelayLoad.h"

#include <vector>

LONG CRegistryKey::Open(HKEY parent, const std::string& subKey, REGSAM access)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(parent, subKey.c_str(), 0, access, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The old key is closed only after the new one is open, so parent may be the very key held
    // here.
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
    // Cleared whatever RegCloseKey returned, so that a later Close or the destructor does not
    // close the handle twice.
    m_hKey = nullptr;
    return rc;
}

LONG CRegistryKey::QueryValue(void* buffer, const char* valueName, DWORD* size)
{
    return RegQueryValueExA(m_hKey, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), size);
}

LONG CRegistryKey::QueryWideString(const std::string& valueName, WideText& text,
                                   bool& isString)
{
    const WideText name = WideFromAnsi(valueName);
    std::vector<wchar_t> buf(260);
    for (;;) {
        DWORD type = REG_NONE;
        // Set anew in each round, because the call overwrites it with the size of the data.
        DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
        LONG rc = DelayRegQueryValueExW(m_hKey, name.c_str(), &type,
                                        reinterpret_cast<BYTE*>(buf.data()), &size);
        // The size reported is in bytes: 1000 bytes make 500 characters, and the buffer grows to
        // 501, which also covers an odd byte count. The loop repeats only if the buffer would
        // really grow; otherwise the error goes to the caller.
        if (rc == ERROR_MORE_DATA && size / sizeof(wchar_t) + 1 > buf.size()) {
            buf.resize(size / sizeof(wchar_t) + 1);
            continue;  // again with the size reported; a value may grow meanwhile
        }
        if (rc != ERROR_SUCCESS)
            return rc;
        isString = type == REG_SZ || type == REG_EXPAND_SZ;
        // The stored data need not end in a zero.
        text = isString ? WideText(buf.data(), size / sizeof(wchar_t)) : WideText();
        WideText::size_type zero = text.find(L'\0');
        if (zero != WideText::npos)
            text.resize(zero);
        return ERROR_SUCCESS;
    }
}

bool CRegistryKey::UsePathForm(const std::string& valueName, std::string& text, WideText* refused)
{
    if (text.empty() || !ReadsWideForms())
        return true;
    // The same value in its wide form: the ANSI reading is kept unless it
    // lost characters on the way.
    WideText wide;
    bool isString = false;
    std::string bytes;
    // The order matters: wide and isString mean something only after a successful read. A failed
    // read or a value that is no string leaves the ANSI text standing and still counts as success.
    if (QueryWideString(valueName, wide, isString) != ERROR_SUCCESS || !isString ||
        SurvivesAnsiCodePage(wide, bytes))
        return true;
    // Quotes are no part of a name; the short form needs the bare path.
    WideText bare;
    for (wchar_t c : wide)
        if (c != L'"')
            bare += c;
    if (AnsiPathOf(bare, bytes) != AnsiPathForm::None) {
        text = bytes;
        return true;
    }
    if (refused)
        *refused = bare;
    return false;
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
    // If this write fails, a subkey created above stays behind.
    return key.SetValue(text, valueName);
}
