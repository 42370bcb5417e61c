/*
 * Lists a medium folder for packing and handles host files on Linux. ListPackSources closes the
 * folder's name with a slash and hands it to Walk, which adds entries depth first and passes the
 * first error up through every level. The other functions stand alone: they resolve a path against
 * a folder, read and write whole files, and find the program's own folder through /proc.
 */
#include "check/PackSources.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char kPathSeparator = '/';

namespace {

// dir ends in a slash, and rel is either empty or ends in one, so names are joined by plain
// concatenation. rel becomes the stored name; on failure sources keeps what was listed up to then.
bool Walk(const std::string& dir, const std::string& rel, std::vector<PackSource>& sources,
          std::string& error)
{
    DIR* d = opendir((dir + rel).c_str());
    if (!d) {
        error = (rel.empty() ? dir : rel) + ": cannot be read";
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // The names are collected and the folder closed before going deeper, so nested folders do not
    // each hold a descriptor open.
    closedir(d);
    // readdir promises no order; sorting gives the same list for the same folder on every machine.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = rel + name;
        // Listed for PackNameProblems to tell with the others; not entered.
        if (std::any_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e;
            })) {
            sources.push_back({path, 0});
            continue;
        }
        struct stat st;
        // lstat looks at the link itself; stat would follow it, and the test for links below would
        // never hold.
        if (lstat((dir + path).c_str(), &st) != 0) {
            error = path + ": cannot be read";
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            error = path + ": a link (copy what it points to into the medium)";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            // A folder gets its own entry ahead of its contents, so an empty folder is not lost.
            sources.push_back({path + "/", 0});
            if (!Walk(dir, path + "/", sources, error))
                return false;
        } else if (S_ISREG(st.st_mode)) {
            sources.push_back({path, static_cast<uint64_t>(st.st_size)});
        } else {
            error = path + ": a special file (device, pipe or socket)";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ListPackSources(const std::string& dirIn, std::vector<PackSource>& sources, std::string& error)
{
    std::string dir = dirIn;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return Walk(dir, "", sources, error);
}

std::string NameInsideFolder(const std::string& dir, const std::string& path)
{
    char* folder = realpath(dir.c_str(), nullptr);
    if (!folder)
        return std::string();
    std::string base = folder;
    free(folder);
    // The file need not be there yet: its folder is resolved, not the file.
    const size_t slash = path.rfind('/');
    // "a.exe" is looked for in ".", "/a.exe" in "/" and "out/a.exe" in "out".
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char* where = realpath(parent.c_str(), nullptr);
    // The last part is not resolved, so "." and ".." must be refused here; they would otherwise
    // pass as file names. free accepts the null of a failed realpath.
    if (!where || name.empty() || name == "." || name == "..") {
        free(where);
        return std::string();
    }
    std::string full = where;
    free(where);
    full += (full.back() == '/' ? "" : "/") + name;
    // The closing slash keeps "/m/cd2/x" from counting as inside "/m/cd".
    if (base.back() != '/')
        base += '/';
    return full.compare(0, base.size(), base) == 0 ? full.substr(base.size()) : std::string();
}

bool ReadHostFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return !in.bad();
}

bool WriteHostFile(const std::string& path, const std::string& bytes)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A full disk may show only when the buffer is written out, so the stream is flushed
        // before it is tested. The block then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            out.close();
            std::remove(part.c_str());
            return false;
        }
    }
    // The part file lies in the target's own folder, hence normally on the same file system, where
    // rename replaces an existing file in one step.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

std::string ProgramFolder()
{
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &buf[0], buf.size());
    // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
    // It also adds no terminator; the length comes from n.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return std::string();
    buf.resize(static_cast<size_t>(n));
    return buf.substr(0, buf.rfind('/') + 1);
}
