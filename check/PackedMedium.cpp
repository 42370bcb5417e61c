/*
 * Lets a packed setup program be read like the folder it came from. OpenMediumOrPackage tries a
 * folder first, then loads the file and passes its bytes to OpenPackedMedium, which checks the
 * index, the seal and every file entry before it builds a CPackedMedium. A program found damaged
 * becomes a CDamagedPackage instead, which lists and reads nothing and gives the reason through
 * Packed. Names are compared in lower case with '/' between folders, whatever form the caller
 * uses.
 */
#include "check/PackedMedium.h"

#include "config/AsciiCase.h"
#include "pack/ArchiveSeal.h"
#include "pack/ZipArchive.h"

#include <algorithm>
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

// Owns the program's bytes together with the index that describes them; neither changes after
// construction. Lookups walk the index from the start each time.
class CPackedMedium : public IMediumFiles {
public:
    CPackedMedium(std::string bytes, ZipIndex index) : m_bytes(std::move(bytes)), m_index(std::move(index)) {}

    // Gives one level only. With "data/a.txt" and "data/sub/b.txt" packed, "DATA" lists a.txt and
    // the folder sub. New entries are added behind those already in the list; false means that
    // nothing is packed at or below the folder.
    bool List(const std::string& folder, std::vector<MediumEntry>& entries) override
    {
        const std::string prefix = folder.empty() ? std::string() : Lower(Archived(folder)) + "/";
        bool exists = folder.empty();
        std::set<std::string> seen;
        for (const ZipEntry& e : m_index.entries) {
            const std::string name = Lower(e.name);
            // The prefix ends in '/', so "data2/x" is not taken for a part of "data".
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            exists = true;
            // Cut from the entry's own spelling; lowering keeps the length, so the prefix's size
            // fits here too.
            const std::string rest = e.name.substr(prefix.size());
            // The folder's own entry, such as "data/": it proves that the folder exists but is no
            // child of it.
            if (rest.empty())
                continue;
            const size_t slash = rest.find('/');
            MediumEntry entry;
            entry.name = rest.substr(0, slash);
            entry.folder = slash != std::string::npos;
            // "sub/b.txt" and "sub/c.txt" both lead to "sub"; the set lets only the first through.
            if (seen.insert(Lower(entry.name)).second)
                entries.push_back(entry);
        }
        return exists;
    }

    // False both for a name that is not packed and for an entry that fails to unpack; a folder's
    // name is never matched.
    bool Read(const std::string& file, std::string& bytes) override
    {
        const std::string name = Lower(Archived(file));
        for (const ZipEntry& e : m_index.entries)
            if (!e.folder && Lower(e.name) == name)
                return ExtractZipEntry(reinterpret_cast<const unsigned char*>(m_bytes.data()),
                                       m_bytes.size(), e, bytes) == ExtractStatus::Ok;
        return false;
    }

    bool Packed(std::vector<std::string>& names, std::string& damage) override
    {
        for (const ZipEntry& e : m_index.entries)
            names.push_back(e.name);
        damage.clear();
        return true;
    }

    std::string PackedSetupName() override
    {
        const auto* image = reinterpret_cast<const unsigned char*>(m_bytes.data());
        // The search stops where the archive starts, so a seal marker inside a packed file is not
        // taken for the starter's own.
        const size_t limit = static_cast<size_t>(m_index.archiveStart);
        size_t slot = 0;
        return FindSealSlot(image, limit, slot) == SealSlot::Found
                   ? SealedSetupName(image, limit, slot)
                   : std::string();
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

// A one-file program the starter would refuse: nothing of it is read.
class CDamagedPackage : public IMediumFiles {
public:
    explicit CDamagedPackage(std::string damage) : m_damage(std::move(damage)) {}
    bool List(const std::string&, std::vector<MediumEntry>&) override { return false; }
    bool Read(const std::string&, std::string&) override { return false; }
    // Returns true as CPackedMedium does; the filled damage text is what sets the two apart.
    bool Packed(std::vector<std::string>&, std::string& damage) override
    {
        damage = m_damage;
        return true;
    }

private:
    std::string m_damage;
};

// A starter whose seal slot holds a digest was packed: without an archive
// after it, the file was cut off.
bool SealedStarter(const std::string& bytes)
{
    // Looks through the first 16 MiB at most, or the whole file when it is smaller.
    const size_t limit = std::min<size_t>(bytes.size(), size_t(1) << 24);
    const auto* image = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t slot = 0;
    if (limit < 2 || bytes[0] != 'M' || bytes[1] != 'Z' ||
        FindSealSlot(image, limit, slot) != SealSlot::Found)
        return false;
    // The digest's 32 bytes follow the marker directly; a single one that is not zero counts as
    // packed.
    const unsigned char* digest = image + slot + kSealMarkerSize;
    return std::any_of(digest, digest + 32, [](unsigned char b) { return b != 0; });
}

}  // namespace

std::unique_ptr<IMediumFiles> OpenPackedMedium(std::string bytes, std::string& problem,
                                               bool* damaged)
{
    // Set first, so each early return below reports damage unless it says otherwise. Only bytes
    // with no archive and no filled seal, and a medium that opens, turn it to false.
    if (damaged)
        *damaged = true;
    CMemoryBytes file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ZipIndex index = ReadZipIndex(file);
    // Has to come before the general test: both see NoArchive, and there the cut-off program would
    // pass for a file that is no setup.
    if (index.error == ZipError::NoArchive && SealedStarter(bytes)) {
        problem = "a damaged one-file setup: it was packed, but no archive ends it (cut off "
                  "in a download or a copy?)";
        return nullptr;
    }
    if (index.error != ZipError::None) {
        if (index.error == ZipError::NoArchive && damaged)
            *damaged = false;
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
    // Every entry as the starter unpacks it, CRC-32 and size; all told.
    std::string broken;
    // Goes on after a failure, so the message names all the broken files.
    for (const ZipEntry& e : index.entries)
        if (!e.folder &&
            ExtractZipEntry(file, e, [](void*, const unsigned char*, size_t) { return true; },
                            nullptr) != ExtractStatus::Ok)
            broken += (broken.empty() ? "" : ", ") + e.name;
    if (!broken.empty()) {
        problem = "a damaged one-file setup: " + broken +
                  (broken.find(", ") == std::string::npos ? " does" : " do") +
                  " not unpack as packed (CRC-32 or size)";
        return nullptr;
    }
    if (damaged)
        *damaged = false;
    // bytes is moved only here, after the last use of file, which was made from a pointer into it.
    return std::unique_ptr<IMediumFiles>(new CPackedMedium(std::move(bytes), std::move(index)));
}

std::unique_ptr<IMediumFiles> OpenMediumOrPackage(const std::string& path)
{
    if (std::unique_ptr<IMediumFiles> folder = OpenMediumFolder(path))
        return folder;
    // Binary mode, as a translation of line ends would change the bytes and shift the archive's
    // offsets.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string problem;
    bool damaged = false;
    std::unique_ptr<IMediumFiles> packed = OpenPackedMedium(bytes.str(), problem, &damaged);
    // Bytes that are no one-file setup leave damaged false, so the caller gets null and the reason
    // in problem is dropped.
    if (!packed && damaged)
        packed.reset(new CDamagedPackage(problem));
    return packed;
}
