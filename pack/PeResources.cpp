#include "pack/PeResources.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

uint32_t U16(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

uint32_t U32(const std::string& b, size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

void Put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xffff);
    Put16(b, at + 2, v >> 16);
}

void Add16(std::string& b, uint32_t v)
{
    b.append(2, '\0');
    Put16(b, b.size() - 2, v);
}

void Add32(std::string& b, uint32_t v)
{
    b.append(4, '\0');
    Put32(b, b.size() - 4, v);
}

uint32_t AlignUp(uint64_t v, uint32_t to)
{
    return static_cast<uint32_t>((v + to - 1) / to * to);
}

struct Section {
    size_t header;  // where its 40-byte header lies in the image
    uint32_t virtualSize, address, rawSize, rawAt;
};

// The parts of the headers that resources and their section touch.
struct Layout {
    size_t optional = 0;     // the optional header
    size_t directories = 0;  // the data directories
    uint32_t directoryCount = 0;
    uint32_t sectionAlign = 0, fileAlign = 0;
    std::vector<Section> sections;
};

bool ReadLayout(const std::string& b, Layout& l, std::string& error)
{
    error = "not a Windows program";
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return false;
    const uint64_t pe = U32(b, 0x3c);
    if (pe + 24 + 2 > b.size() || U32(b, static_cast<size_t>(pe)) != 0x00004550)
        return false;
    const size_t coff = static_cast<size_t>(pe) + 4;
    const uint32_t count = U16(b, coff + 2), optionalSize = U16(b, coff + 16);
    l.optional = coff + 20;
    const uint32_t magic = U16(b, l.optional);
    const size_t countAt = magic == 0x10b ? 92 : 108, dirsAt = countAt + 4;
    if ((magic != 0x10b && magic != 0x20b) || optionalSize < dirsAt ||
        l.optional + optionalSize + 40ull * count > b.size())
        return false;
    l.directories = l.optional + dirsAt;
    l.directoryCount = std::min<uint32_t>(U32(b, l.optional + countAt), (optionalSize - dirsAt) / 8);
    l.sectionAlign = U32(b, l.optional + 32);
    l.fileAlign = U32(b, l.optional + 36);
    if (l.sectionAlign == 0 || l.fileAlign == 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t h = l.optional + optionalSize + 40 * i;
        l.sections.push_back(Section{h, U32(b, h + 8), U32(b, h + 12), U32(b, h + 16), U32(b, h + 20)});
    }
    error.clear();
    return true;
}

// The directory entry i (address, size); zeros when the image has none.
std::pair<uint32_t, uint32_t> Directory(const std::string& b, const Layout& l, uint32_t i)
{
    if (i >= l.directoryCount)
        return {0, 0};
    return {U32(b, l.directories + 8 * i), U32(b, l.directories + 8 * i + 4)};
}

const uint32_t kResourceDirectory = 2, kRelocationDirectory = 5;

// The index of the section holding that address; -1 for none.
int SectionOf(const Layout& l, uint32_t address)
{
    for (size_t i = 0; i < l.sections.size(); ++i) {
        const Section& s = l.sections[i];
        if (address >= s.address && address - s.address < std::max(s.virtualSize, s.rawSize))
            return static_cast<int>(i);
    }
    return -1;
}

// What a resource tree may make the reader collect. The system looks up one
// path through the tree and never walks it whole, so a tree whose entries
// share a directory or a datum still runs, and walked whole it multiplies:
// a 10 KB image whose directories share one subdirectory per level read as
// 27 million resources. A tree the linkers write reaches each directory
// once, carries some thousands of entries in a large program, and holds
// each datum and name once, so what is read of it stays within the image.
// Hence: no directory twice, at most 65,536 entries, and the data and
// names read (each resource's copies too) at most the image's size.
const uint32_t kMostResourceEntries = 65536;

class CTreeReader {
public:
    CTreeReader(const std::string& image, const Section& s, std::vector<PeResource>& out)
        : m_image(image), m_section(s), m_out(out)
    {
    }

    bool Read(uint32_t offset, int level, PeResource& path)
    {
        if (!m_directories.insert(offset).second) {
            m_problem = "a resource directory is reached twice (shared, or in a loop)";
            return false;
        }
        if (!Fits(offset, 16))
            return false;
        const size_t at = m_section.rawAt + offset;
        const uint32_t entries = U16(m_image, at + 12) + U16(m_image, at + 14);
        if (!Fits(offset + 16, 8ull * entries))
            return false;
        m_entries += entries;
        if (m_entries > kMostResourceEntries) {
            m_problem = "the resource tree has more than " + std::to_string(kMostResourceEntries) +
                        " entries";
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t e = at + 16 + 8 * i;
            const uint32_t name = U32(m_image, e), target = U32(m_image, e + 4);
            std::u16string text;
            if ((name & 0x80000000u) && !ReadName(name & 0x7fffffffu, text))
                return false;
            const uint16_t number = (name & 0x80000000u) ? 0 : static_cast<uint16_t>(name);
            if (level == 0) {
                path.type = number;
                path.typeName = text;
            } else if (level == 1) {
                path.id = number;
                path.name = text;
            } else {
                path.language = number;
            }
            const bool directory = (target & 0x80000000u) != 0;
            if (directory != (level < 2))
                return false;
            if (directory ? !Read(target & 0x7fffffffu, level + 1, path) : !ReadData(target, path))
                return false;
        }
        return true;
    }

    // Why the tree was refused beyond its leaving the section; "" for that.
    const std::string& Problem() const { return m_problem; }

private:
    bool Fits(uint64_t offset, uint64_t size) const
    {
        return offset + size <= m_section.rawSize && m_section.rawAt + offset + size <= m_image.size();
    }

    // Counts bytes about to be read against the image's size.
    bool Take(uint64_t bytes)
    {
        m_bytes += bytes;
        if (m_bytes <= m_image.size())
            return true;
        m_problem = "their data and names add up to more than the whole image";
        return false;
    }

    bool ReadName(uint32_t offset, std::u16string& text)
    {
        if (!Fits(offset, 2))
            return false;
        const uint32_t length = U16(m_image, m_section.rawAt + offset);
        if (!Fits(offset + 2, 2ull * length) || !Take(2ull * length))
            return false;
        for (uint32_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(U16(m_image, m_section.rawAt + offset + 2 + 2 * i));
        return true;
    }

    bool ReadData(uint32_t offset, PeResource& path)
    {
        if (!Fits(offset, 16))
            return false;
        const size_t at = m_section.rawAt + offset;
        const uint32_t address = U32(m_image, at), size = U32(m_image, at + 4);
        if (address < m_section.address || !Fits(address - m_section.address, size) ||
            !Take(uint64_t(size) + 2 * (path.typeName.size() + path.name.size())))
            return false;
        path.codePage = U32(m_image, at + 8);
        path.data = m_image.substr(m_section.rawAt + (address - m_section.address), size);
        m_out.push_back(path);
        return true;
    }

    const std::string& m_image;
    const Section& m_section;
    std::vector<PeResource>& m_out;
    std::set<uint32_t> m_directories;  // the offsets read so far
    uint64_t m_entries = 0, m_bytes = 0;
    std::string m_problem;
};

// A key of one level of the tree: named entries first, in the order of
// their upper-case text, then numbers ascending, as the system's lookup
// expects them.
struct Key {
    std::u16string name;
    uint16_t id;

    bool operator<(const Key& o) const
    {
        if (name.empty() != o.name.empty())
            return !name.empty();
        if (name.empty())
            return id < o.id;
        auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        return std::lexicographical_compare(name.begin(), name.end(), o.name.begin(), o.name.end(),
                                            [&](char16_t a, char16_t b) { return upper(a) < upper(b); });
    }
};

using Tree = std::map<Key, std::map<Key, std::map<uint16_t, const PeResource*>>>;

// The section's bytes for a tree placed at that address: the directories,
// then the names, then the data entries, then the data, each datum on an
// 8-byte boundary.
std::string BuildSection(const Tree& tree, uint32_t address)
{
    size_t directories = 16 + 8 * tree.size(), names = 0, leaves = 0;
    auto nameSize = [](const Key& k) { return k.name.empty() ? 0 : 2 + 2 * k.name.size(); };
    for (const auto& type : tree) {
        directories += 16 + 8 * type.second.size();
        names += nameSize(type.first);
        for (const auto& name : type.second) {
            directories += 16 + 8 * name.second.size();
            names += nameSize(name.first);
            leaves += name.second.size();
        }
    }
    std::string out;
    size_t nextDirectory = 16 + 8 * tree.size(), nextName = 0, nextLeaf = 0;
    const size_t namesAt = directories;
    std::string nameBytes, leafBytes, data;
    const size_t leavesAt = AlignUp(namesAt + names, 8);
    const size_t dataAt = leavesAt + 16 * leaves;
    out.assign(directories, '\0');

    auto entryName = [&](const Key& k) -> uint32_t {
        if (k.name.empty())
            return k.id;
        const uint32_t offset = static_cast<uint32_t>(namesAt + nextName);
        Add16(nameBytes, static_cast<uint32_t>(k.name.size()));
        for (char16_t c : k.name)
            Add16(nameBytes, c);
        nextName += nameSize(k);
        return 0x80000000u | offset;
    };
    auto header = [&](size_t at, const std::vector<Key>& keys) {
        size_t named = 0;
        for (const Key& k : keys)
            named += !k.name.empty();
        Put16(out, at + 12, static_cast<uint32_t>(named));
        Put16(out, at + 14, static_cast<uint32_t>(keys.size() - named));
    };

    std::vector<Key> typeKeys;
    for (const auto& type : tree)
        typeKeys.push_back(type.first);
    header(0, typeKeys);
    size_t typeEntry = 16;
    for (const auto& type : tree) {
        const size_t typeDirectory = nextDirectory;
        nextDirectory += 16 + 8 * type.second.size();
        Put32(out, typeEntry, entryName(type.first));
        Put32(out, typeEntry + 4, 0x80000000u | static_cast<uint32_t>(typeDirectory));
        typeEntry += 8;
        std::vector<Key> nameKeys;
        for (const auto& name : type.second)
            nameKeys.push_back(name.first);
        header(typeDirectory, nameKeys);
        size_t nameEntry = typeDirectory + 16;
        for (const auto& name : type.second) {
            const size_t nameDirectory = nextDirectory;
            nextDirectory += 16 + 8 * name.second.size();
            Put32(out, nameEntry, entryName(name.first));
            Put32(out, nameEntry + 4, 0x80000000u | static_cast<uint32_t>(nameDirectory));
            nameEntry += 8;
            std::vector<Key> languages;
            for (const auto& language : name.second)
                languages.push_back(Key{std::u16string(), language.first});
            header(nameDirectory, languages);
            size_t languageEntry = nameDirectory + 16;
            for (const auto& language : name.second) {
                const PeResource& r = *language.second;
                Put32(out, languageEntry, language.first);
                Put32(out, languageEntry + 4, static_cast<uint32_t>(leavesAt + 16 * nextLeaf++));
                languageEntry += 8;
                data.resize(AlignUp(data.size(), 8), '\0');
                Add32(leafBytes, static_cast<uint32_t>(address + dataAt + data.size()));
                Add32(leafBytes, static_cast<uint32_t>(r.data.size()));
                Add32(leafBytes, r.codePage);
                Add32(leafBytes, 0);
                data += r.data;
            }
        }
    }
    out += nameBytes;
    out.resize(leavesAt, '\0');
    out += leafBytes;
    out += data;
    return out;
}

}  // namespace

const char kUnreadableResources[] = "its resources cannot be read";

bool ReadPeResources(const std::string& image, std::vector<PeResource>& resources,
                     std::string& error)
{
    resources.clear();
    Layout l;
    if (!ReadLayout(image, l, error))
        return false;
    const uint32_t address = Directory(image, l, kResourceDirectory).first;
    if (address == 0)
        return true;
    const int at = SectionOf(l, address);
    if (at < 0) {
        error = kUnreadableResources;
        return false;
    }
    // A section may go on in memory beyond its bytes in the file; a
    // directory there has no bytes of the file (the system sees zeros), and
    // its offset into the file data would reach beyond them, or wrap round.
    const Section& s = l.sections[at];
    const uint32_t into = address - s.address;
    if (into >= s.rawSize || uint64_t(s.rawAt) + into > image.size()) {
        error = kUnreadableResources;
        return false;
    }
    const Section tree{0, 0, address, s.rawSize - into, s.rawAt + into};
    CTreeReader reader(image, tree, resources);
    PeResource path;
    if (!reader.Read(0, 0, path)) {
        error = kUnreadableResources;
        if (!reader.Problem().empty())
            error += ": " + reader.Problem();
        resources.clear();
        return false;
    }
    return true;
}

bool WritePeResources(std::string& image, const std::vector<PeResource>& resources,
                      std::string& error)
{
    Layout l;
    if (!ReadLayout(image, l, error))
        return false;
    const uint32_t address = Directory(image, l, kResourceDirectory).first;
    const int at = address ? SectionOf(l, address) : -1;
    // The sections behind the resources move with them: the base
    // relocations, which nothing addresses but their directory entry, and
    // the debugging information of a test build, which no directory names.
    // Behind the sections only the symbol table of such a build may follow.
    // Where the layout is other than that, nothing is moved.
    bool movable = at >= 0 && address == l.sections[at].address;
    size_t end = 0;
    for (const Section& s : l.sections)
        end = std::max<size_t>(end, static_cast<size_t>(s.rawAt) + s.rawSize);
    for (size_t i = movable ? at + 1 : l.sections.size(); i < l.sections.size(); ++i) {
        const Section& s = l.sections[i];
        movable = movable && s.address > l.sections[i - 1].address &&
                  (s.rawSize == 0 || s.rawAt >= AlignUp(uint64_t(l.sections[at].rawAt) +
                                                            l.sections[at].rawSize, l.fileAlign));
        for (uint32_t d = 0; d < l.directoryCount; ++d) {
            const uint32_t where = Directory(image, l, d).first;
            if (d != kRelocationDirectory && where && SectionOf(l, where) == static_cast<int>(i))
                movable = false;
        }
    }
    const size_t symbolsAt = U32(image, l.optional - 20 + 8);
    const bool tail = end < image.size();
    if (!movable || end > image.size() || (tail && symbolsAt != end)) {
        error = "its resources are not the last part of the image, where they can be rewritten";
        return false;
    }

    Tree tree;
    for (const PeResource& r : resources)
        tree[Key{r.typeName, r.typeName.empty() ? r.type : uint16_t(0)}]
            [Key{r.name, r.name.empty() ? r.id : uint16_t(0)}][r.language] = &r;
    Section& rsrc = l.sections[at];
    const std::string bytes = BuildSection(tree, rsrc.address);
    const uint32_t raw = AlignUp(bytes.size(), l.fileAlign);
    const uint32_t oldRawEnd = AlignUp(uint64_t(rsrc.rawAt) + rsrc.rawSize, l.fileAlign);
    const uint32_t newRawEnd = rsrc.rawAt + raw;

    std::string out = image.substr(0, rsrc.rawAt) + bytes;
    out.resize(newRawEnd, '\0');
    out += image.substr(std::min<size_t>(oldRawEnd, image.size()));
    const uint32_t movedFrom = rsrc.address + AlignUp(bytes.size(), l.sectionAlign);
    uint32_t imageEnd = movedFrom;
    for (size_t i = at + 1; i < l.sections.size(); ++i) {
        const Section& s = l.sections[i];
        const uint32_t moved = movedFrom + (s.address - l.sections[at + 1].address);
        imageEnd = std::max(imageEnd, AlignUp(uint64_t(moved) + std::max(s.virtualSize, s.rawSize),
                                              l.sectionAlign));
        for (uint32_t d = 0; d < l.directoryCount; ++d)
            if (Directory(image, l, d).first == s.address)
                Put32(out, l.directories + 8 * d, moved);
        Put32(out, s.header + 12, moved);
        if (s.rawSize)
            Put32(out, s.header + 20, s.rawAt - oldRawEnd + newRawEnd);
    }
    if (tail)
        Put32(out, l.optional - 20 + 8, static_cast<uint32_t>(symbolsAt - oldRawEnd + newRawEnd));
    Put32(out, rsrc.header + 8, static_cast<uint32_t>(bytes.size()));
    Put32(out, rsrc.header + 16, raw);
    Put32(out, l.directories + 8 * kResourceDirectory + 4, static_cast<uint32_t>(bytes.size()));
    Put32(out, l.optional + 56, imageEnd);  // SizeOfImage
    Put32(out, l.optional + 8, U32(out, l.optional + 8) - rsrc.rawSize + raw);  // initialised data
    image.swap(out);
    return true;
}

const PeResource* FindPeResource(const std::vector<PeResource>& resources, uint16_t type)
{
    for (const PeResource& r : resources)
        if (r.typeName.empty() && r.type == type)
            return &r;
    return nullptr;
}
