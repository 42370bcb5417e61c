#include "check/PackedMedium.h"

#include "config/AsciiCase.h"
#include "pack/ArchiveSeal.h"
#include "pack/ZipArchive.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = LowerAscii(c);
    return s;
}

class CPackedMedium : public IMediumFiles {
public:
    CPackedMedium(std::string bytes, ZipIndex index) : m_bytes(std::move(bytes)), m_index(std::move(index)) {}

    bool List(const std::string& folder, std::vector<MediumEntry>& entries) override
    {
        const std::string prefix = folder.empty() ? std::string() : Lower(Archived(folder)) + "/";
        bool exists = folder.empty();
        std::set<std::string> seen;
        for (const ZipEntry& e : m_index.entries) {
            const std::string name = Lower(e.name);
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            exists = true;
            const std::string rest = e.name.substr(prefix.size());
            if (rest.empty())
                continue;
            const size_t slash = rest.find('/');
            MediumEntry entry;
            entry.name = rest.substr(0, slash);
            entry.folder = slash != std::string::npos;
            if (seen.insert(Lower(entry.name)).second)
                entries.push_back(entry);
        }
        return exists;
    }

    bool Read(const std::string& file, std::string& bytes) override
    {
        const std::string name = Lower(Archived(file));
        for (const ZipEntry& e : m_index.entries)
            if (!e.folder && Lower(e.name) == name)
                return ExtractZipEntry(reinterpret_cast<const unsigned char*>(m_bytes.data()),
                                       m_bytes.size(), e, bytes) == ExtractStatus::Ok;
        return false;
    }

private:
    static std::string Archived(std::string path)
    {
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return path;
    }

    std::string m_bytes;
    ZipIndex m_index;
};

}  // namespace

std::unique_ptr<IMediumFiles> OpenPackedMedium(std::string bytes, std::string& problem)
{
    CMemoryBytes file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ZipIndex index = ReadZipIndex(file);
    if (index.error != ZipError::None) {
        problem = index.error == ZipError::NoArchive ? "no one-file setup (no archive at its end)"
                                                     : "a damaged one-file setup: " + index.detail;
        return nullptr;
    }
    // What the starter would refuse (a program packed before seals were
    // written has none, and its starter checks none).
    if (CheckSeal(file, index) == SealCheck::Differs) {
        problem = "a damaged one-file setup: the archive does not match its seal";
        return nullptr;
    }
    return std::unique_ptr<IMediumFiles>(new CPackedMedium(std::move(bytes), std::move(index)));
}

std::unique_ptr<IMediumFiles> OpenMediumOrPackage(const std::string& path)
{
    if (std::unique_ptr<IMediumFiles> folder = OpenMediumFolder(path))
        return folder;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string problem;
    return OpenPackedMedium(bytes.str(), problem);
}
