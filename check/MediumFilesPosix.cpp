/*
 * Serves a medium from a POSIX folder. OpenMediumFolder hands out a CPosixMedium only for an
 * existing folder, and its List and Read both send the checker's backslash paths through Native
 * before they touch the file system. No state is kept beyond the folder's name, so each call sees
 * the disk as it is then.
 */
#include "check/MediumFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

class CPosixMedium : public IMediumFiles {
public:
    explicit CPosixMedium(const std::string& dir) : m_dir(dir) {}

    bool List(const std::string& folder, std::vector<MediumEntry>& entries) override
    {
        const std::string path = Native(folder);
        DIR* d = opendir(path.c_str());
        if (!d)
            return false;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            // A link whose target is missing fails stat; it is still listed, but not as a folder.
            struct stat st;
            MediumEntry entry;
            entry.name = name;
            // Followed like Windows follows a link: what it points to counts.
            entry.folder = stat((path + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            entries.push_back(entry);
        }
        closedir(d);
        return true;
    }

    bool Read(const std::string& file, std::string& bytes) override
    {
        const std::string path = Native(file);
        struct stat st;
        // On Linux a stream can be opened on a folder, so the type is tested first; pipes and
        // devices are refused as well.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return true;
    }

private:
    // With m_dir "/srv/cd", "bin\java.exe" becomes "/srv/cd/bin/java.exe" and "" stays "/srv/cd".
    std::string Native(const std::string& rel) const
    {
        std::string path = m_dir;
        if (!rel.empty()) {
            path += '/';
            for (char c : rel)
                path += c == '\\' ? '/' : c;
        }
        return path;
    }

    std::string m_dir;
};

}  // namespace

std::unique_ptr<IMediumFiles> OpenMediumFolder(const std::string& dir)
{
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    return std::unique_ptr<IMediumFiles>(new CPosixMedium(dir));
}
