#include "config/IniFile.h"

#include "app/Effects.h"
#include "config/AnsiPath.h"
#include "config/Messages.h"
#include "config/AnsiText.h"
#include "config/RegistryKey.h"
#include "config/UserHives.h"
#include "framework/DelayLoad.h"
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

// The value of a variable of the process in wide form; false when unset.
bool WideVariable(const WideText& name, WideText& value)
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = DelayGetEnvironmentVariableW(name.c_str(), buf.data(),
                                               static_cast<DWORD>(buf.size()));
        if (n == 0 && GetLastError() != ERROR_SUCCESS)
            return false;
        if (n < buf.size()) {
            value.assign(buf.data(), n);
            return true;
        }
        buf.resize(n);  // n is the size needed, terminator included
    }
}

// On the NT family the ANSI expansion gives a variable's value as the code
// page holds it. A reference whose value names a folder or file that the code
// page cannot hold is replaced by the short form of that path first; the
// system expands the rest as it always did.
std::string WithShortFolderValues(const std::string& text)
{
    std::string out;
    std::string::size_type done = 0;
    std::string::size_type open = text.find('%');
    while (open != std::string::npos) {
        const std::string::size_type close = text.find('%', open + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(open + 1, close - open - 1);
        WideText value;
        if (name.empty() || !WideVariable(WideFromAnsi(name), value)) {
            open = close;  // no variable: the closing sign may open the next reference
            continue;
        }
        std::string bytes;
        if (!SurvivesAnsiCodePage(value, bytes) &&
            AnsiPathOf(value, bytes) == AnsiPathForm::Short) {
            out.append(text, done, open - done);
            out += bytes;
            done = close + 1;
        }
        open = text.find('%', close + 1);
    }
    return done == 0 ? text : out + text.substr(done);
}

class CWinIniHost : public IIniHost {
public:
    std::string ExpandProcessEnvironment(const std::string& textIn) override
    {
        const std::string text = ReadsWideForms() ? WithShortFolderValues(textIn) : textIn;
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

    void WarnDuplicate(const std::string& text) override { WarnDuplicateEntry(text); }
};

CWinIniHost g_winIniHost;

std::string FolderOf(const std::string& path)
{
    std::string::size_type cut = FindLastCharacterOf(path, "\\/:", GetACP());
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
    std::string bytes;
    if (!ReadFileBytes(m_strFileName, bytes))
        return false;
    ReadText(bytes);
    return true;
}

bool CIniFile::ReadSetupIni(bool& utf8)
{
    std::string bytes;
    utf8 = false;
    if (!ReadFileBytes(m_strFileName, bytes))
        return false;
    utf8 = TakeUtf8Ini(bytes, [](const std::string& line) {
        WideText wide;
        std::string ansi;
        if (!WideFromUtf8(line, wide))
            return line;
        if (SurvivesAnsiCodePage(wide, ansi))
            return ansi;
        // A character the code page lacks reads as the code page gives it,
        // as it would in a file saved in that code page.
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
        if (n <= 0)
            return line;
        ansi.assign(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), &ansi[0], n,
                            nullptr, nullptr);
        return ansi;
    });
    ReadText(bytes);
    return true;
}

bool CIniFile::Write()
{
    return ReplaceFileBytes(m_strFileName, WriteText());
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return true;
}

namespace {

// A name for a new file in the folder, not taken yet; "" when none is given.
std::string FreeNameBeside(const std::string& path)
{
    char name[MAX_PATH + 16];
    if (!GetTempFileNameA(FolderOf(path).c_str(), "ini", 0, name))
        return std::string();
    return name;
}

// Windows 95, 98 and ME: no move replaces a file. The old file steps aside
// under a free name, the new one takes its place, and the old one is deleted
// only then; it comes back when the new one cannot move. When even that
// fails, both stay where they are (false, *keepTemp set): neither content is
// thrown away.
bool ReplaceWithoutReplacingMove(const std::string& temp, const std::string& path,
                                 const FileMoveCalls& moves, bool* keepTemp)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return moves.moveFile(temp.c_str(), path.c_str()) != FALSE;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const std::string aside = FreeNameBeside(path);
    if (aside.empty() || !DeleteFileA(aside.c_str()))
        return false;
    if (!moves.moveFile(path.c_str(), aside.c_str()))
        return false;
    if (moves.moveFile(temp.c_str(), path.c_str())) {
        DeleteFileA(aside.c_str());
        return true;
    }
    *keepTemp = !moves.moveFile(aside.c_str(), path.c_str());
    return false;
}

}  // namespace

bool ReplaceFileBytes(const std::string& path, const std::string& bytes,
                      const FileMoveCalls* moves)
{
    static const FileMoveCalls systemMoves = {MoveFileExA, MoveFileA};
    if (!moves)
        moves = &systemMoves;
    // A file that cannot be opened for writing is left alone, as a write in
    // place would leave it (a replacing move could go over a read-only file).
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        CHandle existing(CreateFileA(path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing.IsValid())
            return false;
    }
    const std::string temp = FreeNameBeside(path);
    if (temp.empty())
        return false;
    bool written = false;
    {
        CHandle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsValid()) {
            DWORD put = 0;
            written = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                                nullptr) &&
                      put == bytes.size() && FlushFileBuffers(file.Get());
        }
    }
    bool keepTemp = false;
    if (written) {
        if (moves->moveFileEx(temp.c_str(), path.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        if (GetLastError() == ERROR_CALL_NOT_IMPLEMENTED &&
            ReplaceWithoutReplacingMove(temp, path, *moves, &keepTemp))
            return true;
    }
    if (!keepTemp)
        DeleteFileA(temp.c_str());
    return false;
}

void WarnDuplicateEntry(const std::string& text)
{
    Effects().Box(text, "Warning: Duplicate Entry", MB_OK | MB_ICONEXCLAMATION);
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
        // A folder the code page cannot hold, by its short name; any other
        // value as the code page gives it.
        key.UsePathForm(valueName, value, nullptr);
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
