/*
 * Serves a medium from a Windows folder through the ANSI file calls. OpenMediumFolder brings the
 * folder's name into a form without a closing separator, and CWinMedium relies on that when Native
 * puts one between it and a relative path.
 */
#include "check/MediumFiles.h"

#include "framework/Handles.h"

#include <windows.h>

namespace {

class CWinMedium : public IMediumFiles {
public:
    explicit CWinMedium(const std::string& dir) : m_dir(dir) {}

    bool List(const std::string& folder, std::vector<MediumEntry>& entries) override
    {
        WIN32_FIND_DATAA data;
        CFindHandle search(FindFirstFileA((Native(folder) + "\\*").c_str(), &data));
        if (!search.IsValid())
            return false;
        // FindFirstFileA has already delivered the first entry, so it is handled before the next
        // one is asked for.
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            MediumEntry entry;
            entry.name = name;
            entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            entries.push_back(entry);
        } while (FindNextFileA(search.Get(), &data));
        return true;
    }

    bool Read(const std::string& file, std::string& bytes) override
    {
        CHandle handle(CreateFileA(Native(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.IsValid())
            return false;
        bytes.clear();
        char chunk[65536];
        DWORD got = 0;
        // At the end of the file ReadFile succeeds with 0 bytes, so the count has to be tested as
        // well as the result.
        while (ReadFile(handle.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
            bytes.append(chunk, got);
        return true;
    }

private:
    std::string Native(const std::string& rel) const
    {
        return rel.empty() ? m_dir : m_dir + "\\" + rel;
    }

    std::string m_dir;
};

}  // namespace

std::unique_ptr<IMediumFiles> OpenMediumFolder(const std::string& dirIn)
{
    std::string dir = dirIn;
    // "media\\" is cut down to "media", but "C:\" keeps its separator for now: "C:" alone would
    // mean the current folder of that drive, and the attributes would be asked for the wrong
    // place.
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') &&
           dir[dir.size() - 2] != ':')
        dir.pop_back();
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    if (dir.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    // Only a root still ends in a separator here. "\" becomes "", from which Native builds "\a"
    // for "a".
    if (dir.back() == '\\' || dir.back() == '/')
        dir.pop_back();  // "C:\" listed as "C:" + "\*"
    return std::unique_ptr<IMediumFiles>(new CWinMedium(dir));
}
