#include "config/IniFile.h"

#include "app/Effects.h"

#include "config/RegistryKey.h"
#include "config/UserHives.h"
#include "framework/Handles.h"

#include <cstdlib>
#include <vector>

namespace {

const char kSystemEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CanOpenForReading(const std::string& path)
{
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    return lstrcmpiA(a.c_str(), b) == 0;
}

class CWinIniHost : public IIniHost {
public:
    std::string ExpandProcessEnvironment(const std::string& text) override
    {
        // Grown to what the expansion needs: a long PATH is not cut.
        std::vector<char> buf(16384);
        for (;;) {
            DWORD n = ExpandEnvironmentStringsA(text.c_str(), buf.data(),
                                                static_cast<DWORD>(buf.size()));
            if (n == 0)
                return text;
            if (n <= buf.size())
                return std::string(buf.data());
            buf.resize(n);
        }
    }

    std::string GetEnvironmentValue(const std::string& name) override
    {
        return CIniFile::GetEnvironmentValue(name);
    }

    bool IsExistingPath(const std::string& path) override
    {
        return IsDirectory(path) || CanOpenForReading(path);
    }

    std::string GetShortPath(const std::string& path) override
    {
        std::vector<char> buf(MAX_PATH);
        for (;;) {
            DWORD n = GetShortPathNameA(path.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
            if (n == 0)
                return std::string();
            if (n < buf.size())
                return std::string(buf.data(), n);
            buf.resize(n + 1);
        }
    }

    void WarnDuplicate(const std::string& text) override
    {
        Effects().Box(text, "Warning: Duplicate Entry", MB_OK | MB_ICONEXCLAMATION);
    }
};

CWinIniHost g_winIniHost;

std::string FolderOf(const std::string& path)
{
    std::string::size_type cut = path.find_last_of("\\/:");
    if (cut == std::string::npos)
        return ".";
    if (path[cut] == ':')
        return path.substr(0, cut + 1);
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

}  // namespace

CIniFile::CIniFile(const std::string& fileName) : CIniModel(fileName, g_winIniHost)
{
}

bool CIniFile::Read()
{
    if (GetFileAttributesA(m_strFileName.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    CHandle file(CreateFileA(m_strFileName.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    // Reading ends at the end or at a read error; what was read counts.
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    ReadText(bytes);
    return true;
}

bool CIniFile::Write()
{
    // A file that cannot be opened for writing is left alone, as a write in
    // place would leave it (a replacing move could go over a read-only file).
    if (GetFileAttributesA(m_strFileName.c_str()) != INVALID_FILE_ATTRIBUTES) {
        CHandle existing(CreateFileA(m_strFileName.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing.IsValid())
            return false;
    }
    const std::string text = WriteText();
    char temp[MAX_PATH + 16];
    if (!GetTempFileNameA(FolderOf(m_strFileName).c_str(), "ini", 0, temp))
        return false;
    bool written = false;
    {
        CHandle file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsValid()) {
            DWORD put = 0;
            written = WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &put,
                                nullptr) &&
                      put == text.size() && FlushFileBuffers(file.Get());
        }
    }
    if (written) {
        if (MoveFileExA(temp, m_strFileName.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
            // Windows 95, 98 and ME have no replacing move: the complete new
            // file exists before the old one goes.
            DWORD attributes = GetFileAttributesA(m_strFileName.c_str());
            bool writable = attributes == INVALID_FILE_ATTRIBUTES ||
                            !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
            if (writable && (attributes == INVALID_FILE_ATTRIBUTES ||
                             DeleteFileA(m_strFileName.c_str())) &&
                MoveFileA(temp, m_strFileName.c_str()))
                return true;
        }
    }
    DeleteFileA(temp);
    return false;
}

std::string CIniFile::GetRegistryValue(const std::string& keyPath, const std::string& valueName)
{
    CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ) != ERROR_SUCCESS &&
        key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ) != ERROR_SUCCESS &&
        key.Open(HKEY_USERS, ".DEFAULT\\" + keyPath, KEY_READ) != ERROR_SUCCESS &&
        key.Open(HKEY_USERS, keyPath, KEY_READ) != ERROR_SUCCESS)
        return std::string();

    std::vector<char> buf(260);
    for (;;) {
        DWORD size = static_cast<DWORD>(buf.size());
        LONG rc = key.QueryValue(buf.data(), valueName.c_str(), &size);
        if (rc == ERROR_MORE_DATA && size > buf.size()) {
            buf.resize(size);
            continue;  // again with the size reported; a value may grow meanwhile
        }
        if (rc != ERROR_SUCCESS)
            return std::string();
        // The bytes read, up to the first zero byte (a value need not end in one).
        std::string value(buf.data(), size);
        std::string::size_type nul = value.find('\0');
        if (nul != std::string::npos)
            value.erase(nul);
        return value;
    }
}

std::string CIniFile::GetEnvironmentValue(const std::string& name)
{
    if (const char* env = getenv(name.c_str()))
        return env;

    std::string value = GetRegistryValue("Environment", name);
    if (value.empty())
        value = GetRegistryValue(kSystemEnvironment, name);
    if (value.empty())
        value = GetRegistryValue("Volatile Environment", name);
    if (value.empty())
        value = GetRegistryValue(kWindowsKey, name);
    if (value.empty() && EqualsNoCase(name, "PROGRAMFILES")) {
        const char* suffixes[] = {"Dir", "Path"};
        for (const char* suffix : suffixes) {
            if (value.empty())
                value = GetRegistryValue(kSystemEnvironment, name + suffix);
            if (value.empty())
                value = GetRegistryValue(kWindowsKey, name + suffix);
        }
    }
    if (value.empty()) {
        std::vector<std::string> hives;
        ScanUserHives(&hives);
        for (const std::string& hive : hives) {
            value = GetRegistryValue(hive + "\\Environment", name);
            if (!value.empty())
                break;
        }
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string inner = value.substr(1, value.size() - 2);
        if (IsDirectory(inner) && !IsDirectory(value))
            value = inner;
    }
    return value.empty() ? name : value;
}
