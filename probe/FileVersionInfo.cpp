/*
 * Finds a module by name and reads the version resource of its file into a set of texts.
 * GetVersionStrings serves the stored record while m_bValid holds; otherwise Read locates or loads
 * the module, takes its path and hands it to ReadFrom, which fills the fixed part, the translation
 * and the texts. SetModule has to name the module first, since an empty name fails.
 * ReadFixedFileInfo goes a shorter way: it takes a path and loads no module.
 */
#include "probe/FileVersionInfo.h"

#include "config/AnsiText.h"
#include "framework/DelayLoad.h"
#include "framework/SystemLibrary.h"
#include "framework/WinApp.h"
#include "probe/SystemFacts.h"

namespace {

// A bare library name is loaded from the system directory by full path, so a
// file of that name in the folder the setup runs from is never loaded (and
// run) in its place. A name with a folder is loaded as given.
HMODULE LoadNamedLibrary(const std::string& name)
{
    // The search goes by code page because the second byte of a double-byte character can equal a
    // backslash.
    if (FindCharacterOf(name, "\\/:", GetACP()) != std::string::npos)
        return LoadLibraryA(name.c_str());
    const std::string dir = SystemDirectory();
    if (dir.empty())
        return nullptr;
    std::string path = dir + name;
    // LoadLibrary's own rule: a name without an extension means ".dll".
    const std::string::size_type slash = FindLastCharacterOf(path, "\\", GetACP());
    // Looking from the last backslash on keeps a dot in a folder name from counting as an
    // extension: "msvcrt" becomes "msvcrt.dll".
    if (path.find('.', slash) == std::string::npos)
        path += ".dll";
    // With this flag the library's own imports are looked for first in its folder, not in the
    // program's.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void CFileVersionInfo::SetModule(const std::string& name)
{
    // Compared before the name is overwritten, and letter case counts: "MSVCRT" after "msvcrt"
    // forces a new read.
    m_bValid = m_bValid && name == m_strings.m_str[CVersionStrings::ModuleName];
    m_strings.m_str[CVersionStrings::ModuleName] = name;
}

bool CFileVersionInfo::GetVersionStrings(CVersionStrings& strings)
{
    if (!m_bValid && !Read())
        return false;
    strings = m_strings;
    return true;
}

bool CFileVersionInfo::Read()
{
    const std::string name = m_strings.m_str[CVersionStrings::ModuleName];
    if (name.empty())
        return false;

    m_bLoadedLibrary = false;
    // GetModuleHandleA adds no reference, so only a module loaded here is freed below; freeing one
    // found here would drop a reference that belongs to other code.
    HMODULE module = GetModuleHandleA(name.c_str());
    if (!module) {
        module = LoadNamedLibrary(name);
        if (!module)
            return false;
        m_bLoadedLibrary = true;
    }
    const std::string path = GetModulePath(module);
    const bool ok = !path.empty() && ReadFrom(path);
    if (m_bLoadedLibrary)
        FreeLibrary(module);
    if (!ok)
        return false;
    m_bValid = true;
    return true;
}

namespace {

// The version resource of a file and its fixed part.
bool ReadVersionData(const std::string& path, std::vector<BYTE>& data, VS_FIXEDFILEINFO& fixed)
{
    DWORD handle = 0;
    const DWORD size = DelayGetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0)
        return false;
    data.assign(size, 0);
    if (!DelayGetFileVersionInfo(path.c_str(), 0, size, data.data()))
        return false;

    void* value = nullptr;
    UINT length = 0;
    if (!DelayVerQueryValue(data.data(), "\\", &value, &length) || !value ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // value points into data, so the structure is copied out to outlive the buffer.
    fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    return true;
}

}  // namespace

bool ReadFixedFileInfo(const std::string& path, VS_FIXEDFILEINFO& fixed)
{
    std::vector<BYTE> data;
    return !path.empty() && ReadVersionData(path, data, fixed);
}

bool CFileVersionInfo::ReadFrom(const std::string& path)
{
    if (!ReadVersionData(path, m_pVersionData, m_fixedInfo))
        return false;
    void* value = nullptr;
    UINT length = 0;
    // Keep the module name; every other slot is read afresh.
    CVersionStrings strings;
    strings.m_str[CVersionStrings::ModuleName] = m_strings.m_str[CVersionStrings::ModuleName];

    m_dwTranslation = 0;
    char translationPath[] = "\\VarFileInfo\\Translation";
    if (DelayVerQueryValue(m_pVersionData.data(), translationPath, &value, &length) && value &&
        length >= sizeof(DWORD)) {
        // Only the first language and code page pair is used; without one the resource texts stay
        // empty but the read still succeeds.
        m_dwTranslation = *static_cast<const DWORD*>(value);
        const struct {
            const char* key;
            int slot;
        } keys[] = {
            {"CompanyName", CVersionStrings::CompanyName},
            {"LegalCopyRight", CVersionStrings::LegalCopyright},
            {"ProductName", CVersionStrings::ProductName},
            {"ProductVersion", CVersionStrings::ProductVersion},
            {"OriginalFileName", CVersionStrings::OriginalFileName},
            {"FileDescription", CVersionStrings::FileDescription},
            {"FileVersion", CVersionStrings::FileVersion},
            {"InternalName", CVersionStrings::InternalName},
        };
        for (const auto& k : keys) {
            const std::string query = StringFileInfoQuery(m_dwTranslation, k.key);
            char* text = nullptr;
            UINT chars = 0;
            if (DelayVerQueryValue(m_pVersionData.data(), query.c_str(),
                                   reinterpret_cast<void**>(&text), &chars) &&
                text)
                strings.m_str[k.slot] = text;
        }
    }

    strings.m_str[CVersionStrings::FixedFileVersion] =
        FixedVersionText(m_fixedInfo.dwFileVersionMS, m_fixedInfo.dwFileVersionLS);
    strings.m_str[CVersionStrings::FileOS] = FileOSText(m_fixedInfo.dwFileOS);
    strings.m_str[CVersionStrings::FileType] = FileTypeText(m_fixedInfo.dwFileType, m_fixedInfo.dwFileSubtype);
    // m_strings changes only here, after the last step that can fail; until then the old texts
    // stand.
    m_strings = strings;
    return true;
}
