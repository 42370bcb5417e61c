// The version resource of a module named like a library ("msvcrt").
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Sixteen texts: 0 module name, 1 CompanyName, 2 LegalCopyright,
// 3 FileDescription, 4 FileVersion, 7 InternalName, 8 OriginalFileName,
// 9 ProductName, 10 ProductVersion, 11 fixed file version "a.b.c.d",
// 12 target operating system, 13 file type; 5, 6, 14, 15 stay empty.
class CVersionStrings {
public:
    enum {
        ModuleName = 0,
        CompanyName = 1,
        LegalCopyright = 2,
        FileDescription = 3,
        FileVersion = 4,
        InternalName = 7,
        OriginalFileName = 8,
        ProductName = 9,
        ProductVersion = 10,
        FixedFileVersion = 11,
        FileOS = 12,
        FileType = 13,
        Count = 16,
    };
    std::string m_str[Count];
};

// The fixed part of a file's version resource, read by the file's path
// without loading it, so that nothing of it (nor a library it imports)
// runs; false when it has none.
bool ReadFixedFileInfo(const std::string& path, VS_FIXEDFILEINFO& fixed);

class CFileVersionInfo {
public:
    CFileVersionInfo() = default;
    virtual ~CFileVersionInfo() = default;
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    // The record stays valid only for the same name as before.
    void SetModule(const std::string& name);
    // Reads the record when needed and copies it out; false (caller's record
    // untouched) when the module or its version resource cannot be read.
    bool GetVersionStrings(CVersionStrings& strings);

    DWORD m_dwTranslation = 0;
    std::vector<BYTE> m_pVersionData;
    VS_FIXEDFILEINFO m_fixedInfo = {};
    CVersionStrings m_strings;
    bool m_bValid = false;
    bool m_bLoadedLibrary = false;

private:
    bool Read();
    bool ReadFrom(const std::string& path);
};
