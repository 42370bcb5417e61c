/*
 * Lists a folder tree, reads and writes whole files and works out paths, through the ANSI calls of
 * Win32. ListPackSources ends the folder with a separator and leaves the rest to Walk, which calls
 * itself for subfolders and appends to one shared list. Names in that list use '/', and a folder
 * that was entered ends in '/', so a caller has to turn them back into host paths before
 * ReadHostFile. Failures come back as false or an empty string.
 */
#include "check/PackSources.h"

#include "config/AsciiCase.h"
#include "framework/Handles.h"

#include <windows.h>

#include <algorithm>

const char kPathSeparator = '\\';

namespace {

// dir ends in a separator and rel is empty or ends in '/', so plain joining works: "D:\cd\" and
// "data/x/" search "D:\cd\data\x\*". After a failure sources keeps what was added before it.
bool Walk(const std::string& dir, const std::string& rel, std::vector<PackSource>& sources,
          std::string& error)
{
    std::string native = dir;
    for (char c : rel)
        native += c == '/' ? '\\' : c;
    WIN32_FIND_DATAA data;
    CFindHandle search(FindFirstFileA((native + "*").c_str(), &data));
    if (!search.IsValid()) {
        error = (rel.empty() ? dir : rel) + ": cannot be read";
        return false;
    }
    struct Found {
        std::string name;
        DWORD attributes;
        uint64_t size;
    };
    // Collected and sorted before use, so the list's order does not hang on the file system. The
    // sort goes by bytes: "B" comes before "a".
    std::vector<Found> found;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..")
            found.push_back({name, data.dwFileAttributes,
                             (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (FindNextFileA(search.Get(), &data));
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });
    for (const Found& f : found) {
        const std::string path = rel + f.name;
        // Listed for PackNameProblems to tell with the others, not entered
        // (a name the ANSI code page lacks arrives with '?' in it).
        if (std::any_of(f.name.begin(), f.name.end(), [](char c) {
                const unsigned char u = static_cast<unsigned char>(c);
                return u < 0x20 || u > 0x7e || c == '?';
            })) {
            // A folder with such a name ends up here as well, without the closing '/' and without
            // its contents.
            sources.push_back({path, 0});
            continue;
        }
        // Asked before the directory bit, since a junction has both; entering one could lead out
        // of the medium or round in a circle.
        if (f.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            error = path + ": a link (copy what it points to into the medium)";
            return false;
        }
        if (f.attributes & FILE_ATTRIBUTE_DEVICE) {
            error = path + ": a special file";
            return false;
        }
        if (f.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Added ahead of its contents, so an empty folder is listed too.
            sources.push_back({path + "/", 0});
            if (!Walk(dir, path + "/", sources, error))
                return false;
        } else {
            sources.push_back({path, f.size});
        }
    }
    return true;
}

}  // namespace

bool ListPackSources(const std::string& dirIn, std::vector<PackSource>& sources, std::string& error)
{
    std::string dir = dirIn;
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/'))
        dir += '\\';
    return Walk(dir, "", sources, error);
}

bool ReadHostFile(const std::string& path, std::string& bytes)
{
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    bytes.clear();
    std::vector<char> chunk(1 << 20);
    DWORD got = 0;
    BOOL ok;
    // Success with no bytes is the end of the file. A read error ends the loop as well; ok tells
    // the two apart below.
    while ((ok = ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                          nullptr)) && got > 0)
        bytes.append(chunk.data(), got);
    return ok != FALSE;
}

// The bytes go to a ".part" file beside the target first, so a write that fails halfway leaves the
// old file as it was.
bool WriteHostFile(const std::string& path, const std::string& bytes)
{
    const std::string part = path + ".part";
    {
        // Opened without sharing, so the handle must be closed before the file can be moved; the
        // inner block ends its life in time.
        CHandle file(CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid())
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
            if (!WriteFile(file.Get(), bytes.data() + done, n, &wrote, nullptr) || wrote != n) {
                file.Close();
                DeleteFileA(part.c_str());
                return false;
            }
            done += n;
        }
    }
    // MoveFileEx is missing on the 95 family: remove the old file first there.
    if (!MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(path.c_str());
        if (!MoveFileA(part.c_str(), path.c_str())) {
            DeleteFileA(part.c_str());
            return false;
        }
    }
    return true;
}

std::string NameInsideFolder(const std::string& dir, const std::string& path)
{
    auto full = [](const std::string& p) {
        std::vector<char> buf(MAX_PATH + 1);
        DWORD n;
        // Too small a buffer returns the size needed, a fit returns the length without the end
        // mark, and a failure returns 0, which makes an empty string.
        while ((n = GetFullPathNameA(p.c_str(), static_cast<DWORD>(buf.size()), buf.data(),
                                     nullptr)) >= buf.size())
            buf.resize(n + 1);
        return std::string(buf.data(), n);
    };
    std::string base = full(dir);
    const std::string file = full(path);
    if (base.empty() || file.empty())
        return std::string();
    // Without the closing separator "D:\cd2\x" would pass as lying inside "D:\cd".
    if (base.back() != '\\')
        base += '\\';
    if (file.size() <= base.size())
        return std::string();
    for (size_t i = 0; i < base.size(); ++i)
        if (LowerAscii(file[i]) != LowerAscii(base[i]))
            return std::string();
    std::string name = file.substr(base.size());
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string ProgramFolder()
{
    std::vector<char> buf(MAX_PATH + 1);
    DWORD n;
    // A cut-off path fills the whole buffer, so the buffer doubles until the length stays below
    // its size.
    while ((n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()))) >=
           buf.size())
        buf.resize(buf.size() * 2);
    const std::string path(buf.data(), n);
    // Keeps the last separator, so a file name can be added directly.
    return path.substr(0, path.find_last_of("\\/") + 1);
}
