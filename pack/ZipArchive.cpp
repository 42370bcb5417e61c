#include "pack/ZipArchive.h"

#include "pack/Lzma.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50;
const size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string s)
{
    for (char& c : s)
        c = Lower(c);
    return s;
}

bool IsDeviceName(const std::string& part)
{
    // The name before the first dot decides ("con.txt" is the console too).
    std::string stem = LowerText(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // One text, the names apart by their zeros (no table of pointers: each
    // would need a relocation entry in the starter's image).
    static const char kDevices[] = "con\0prn\0aux\0nul\0clock$\0conin$\0conout$\0";
    for (const char* d = kDevices; *d; d += std::strlen(d) + 1)
        if (stem == d)
            return true;
    return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
           stem[3] >= '0' && stem[3] <= '9';
}

std::string PartProblem(const std::string& part)
{
    if (part.empty())
        return "an empty part";
    if (part == "." || part == "..")
        return "a \"" + part + "\" part";
    if (part.back() == '.' || part.back() == ' ')
        return "a part ending in a dot or a blank";
    if (IsDeviceName(part))
        return "a device name (" + part + ")";
    return std::string();
}

// One place builds the text: the starter is small.
ZipIndex Failed(ZipIndex& index, ZipError error, const char* what, const std::string* name)
{
    index.error = error;
    index.detail = name ? *name + ": " + what : std::string(what);
    index.entries.clear();
    return std::move(index);
}

}  // namespace

std::string EntryNameProblem(const std::string& name)
{
    if (name.empty() || name == "/")
        return "an empty name";
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e)
            return "a character outside printable ASCII";
        if (c == ':')
            return "a drive letter or a stream (':')";
        if (c == '\\')
            return "a backslash";
        if (std::strchr("<>\"|?*", c))
            return std::string("a character Windows forbids ('") + c + "')";
    }
    if (name[0] == '/')
        return "an absolute path";
    const size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    size_t start = 0;
    while (start <= end) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos || slash > end)
            slash = end;
        const std::string problem = PartProblem(name.substr(start, slash - start));
        if (!problem.empty())
            return problem;
        start = slash + 1;
    }
    return std::string();
}

const unsigned char* CMemoryBytes::View(uint64_t offset, size_t count)
{
    if (offset > m_size || count > m_size - offset)
        return nullptr;
    return m_data + offset;
}

namespace {

// A small record copied out of the file, so that the next view may move.
bool Copy(CZipBytes& file, uint64_t at, size_t count, unsigned char* out)
{
    const unsigned char* p = file.View(at, count);
    if (!p)
        return false;
    std::copy(p, p + count, out);
    return true;
}

}  // namespace

uint64_t SignedDataEnd(CZipBytes& file)
{
    const uint64_t size = file.Size();
    unsigned char dos[0x40];
    if (!Copy(file, 0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z')
        return size;
    const uint64_t pe = U32(dos + 0x3c);
    unsigned char head[24 + 112 + 5 * 8];
    if (!Copy(file, pe, 24 + 2, head) || U32(head) != 0x00004550)
        return size;
    const uint16_t magic = U16(head + 24);
    size_t countAt, directories;
    if (magic == 0x10b) {
        countAt = 24 + 92;
        directories = 24 + 96;
    } else if (magic == 0x20b) {
        countAt = 24 + 108;
        directories = 24 + 112;
    } else {
        return size;
    }
    const uint16_t optionalSize = U16(head + 20);
    if (directories + 5 * 8 > 24u + optionalSize || !Copy(file, pe, directories + 5 * 8, head) ||
        U32(head + countAt) < 5)
        return size;
    // The security directory holds a file offset, not an address.
    const uint64_t at = U32(head + directories + 4 * 8);
    const uint64_t length = U32(head + directories + 4 * 8 + 4);
    if (length == 0 || at == 0 || at + length > size)
        return size;
    return at;
}

uint64_t SignedDataEnd(const unsigned char* file, size_t size)
{
    CMemoryBytes bytes(file, size);
    return SignedDataEnd(bytes);
}

namespace {

// The texts in order, as pointers sorted by the C library: std::sort of
// strings would bring its whole machinery into the starter (2 KB), and
// strings cannot be moved byte by byte.
int ComparePointedTexts(const void* a, const void* b)
{
    return (*static_cast<const std::string* const*>(a))->compare(**static_cast<const std::string* const*>(b));
}

std::vector<const std::string*> Sorted(const std::vector<std::string>& texts)
{
    std::vector<const std::string*> order;
    order.reserve(texts.size());
    for (const std::string& t : texts)
        order.push_back(&t);
    if (!order.empty())
        std::qsort(order.data(), order.size(), sizeof order[0], ComparePointedTexts);
    return order;
}

bool Contains(const std::vector<const std::string*>& sorted, const std::string& text)
{
    size_t low = 0, high = sorted.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = sorted[middle]->compare(text);
        if (order == 0)
            return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

}  // namespace

ZipIndex ReadZipIndex(CZipBytes& file)
{
    ZipIndex index;
    auto fail = [&index](ZipError error, const char* what, const std::string* name = nullptr) {
        return Failed(index, error, what, name);
    };
    const uint64_t regionEnd = SignedDataEnd(file);
    const bool signedFile = regionEnd != file.Size();
    // The end record is the last thing before the region's end, but for its
    // comment and (in a signed file) the padding that aligns the signature.
    uint64_t endAt = 0;
    bool found = false;
    unsigned char end[kEndSize];
    if (regionEnd >= kEndSize) {
        const uint64_t lowest = regionEnd > kEndSize + 0xffff + 7 ? regionEnd - kEndSize - 0xffff - 7 : 0;
        const unsigned char* tail = file.View(lowest, static_cast<size_t>(regionEnd - lowest));
        if (!tail)
            return fail(ZipError::NoArchive, "the end of the file cannot be read");
        for (uint64_t p = regionEnd - kEndSize + 1; p-- > lowest;) {
            const unsigned char* record = tail + (p - lowest);
            if (U32(record) != kEndSig)
                continue;
            const uint64_t recordEnd = p + kEndSize + U16(record + 20);
            if (recordEnd > regionEnd)
                continue;
            const uint64_t padding = regionEnd - recordEnd;
            if (padding > (signedFile ? 7u : 0u))
                continue;
            bool zeros = true;
            for (uint64_t q = recordEnd; q < regionEnd; ++q)
                zeros = zeros && tail[q - lowest] == 0;
            if (!zeros)
                continue;
            endAt = p;
            std::copy(record, record + kEndSize, end);
            index.archiveEnd = recordEnd;
            found = true;
            break;
        }
    }
    if (!found)
        return fail(ZipError::NoArchive, "no end record of an archive");
    if (U16(end + 4) != 0 || U16(end + 6) != 0)
        return fail(ZipError::Unsupported, "an archive on several disks");
    const uint16_t count = U16(end + 10);
    const uint32_t centralSize = U32(end + 12), centralAt = U32(end + 16);
    if (U16(end + 8) != count)
        return fail(ZipError::Damaged, "the end record's entry counts differ");
    if (count == 0xffff || centralSize == 0xffffffffu || centralAt == 0xffffffffu)
        return fail(ZipError::Unsupported, "a ZIP64 archive");
    if (static_cast<uint64_t>(centralAt) + centralSize != endAt)
        return fail(ZipError::Damaged, "the central directory does not end at the end record");

    // The central directory, entry by entry, then the local headers in the
    // order they lie: the window moves forward through the file twice.
    // Lower-case names, and the folders they imply, checked once all are
    // read. Each name is kept as its key, a separator below every printable
    // character, then the name as stored: sorted, equal keys lie together
    // (one sort of strings serves both lists, which keeps the starter small).
    std::vector<std::string> names;
    std::vector<std::string> folders;
    uint64_t at = centralAt;
    index.archiveStart = centralAt;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char c[kCentralSize];
        if (at + kCentralSize > endAt || !Copy(file, at, kCentralSize, c) || U32(c) != kCentralSig)
            return fail(ZipError::Damaged, "a central header is missing");
        const uint16_t flags = U16(c + 8), nameLength = U16(c + 28), extraLength = U16(c + 30),
                       commentLength = U16(c + 32);
        const uint64_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > endAt)
            return fail(ZipError::Damaged, "a central header runs over");
        ZipEntry e;
        const unsigned char* name = file.View(at + kCentralSize, nameLength);
        if (!name)
            return fail(ZipError::Damaged, "a central header runs over");
        e.name.assign(reinterpret_cast<const char*>(name), nameLength);
        e.method = U16(c + 10);
        e.crc = U32(c + 16);
        e.packedSize = U32(c + 20);
        e.size = U32(c + 24);
        e.localOffset = U32(c + 42);
        e.folder = !e.name.empty() && e.name.back() == '/';
        if (flags & 0x41)
            return fail(ZipError::Unsupported, "encrypted", &e.name);
        if (e.method != 0 && e.method != 8 && e.method != 14)
            return fail(ZipError::Unsupported, "another method", &e.name);
        // The starter's LZMA streams end in their end marker (bit 1): where
        // one ends is checked, not taken from the sizes.
        if (e.method == 14 && !(flags & 2))
            return fail(ZipError::Unsupported, "LZMA without an end marker", &e.name);
        if (U16(c + 34) != 0)
            return fail(ZipError::Unsupported, "on another disk", &e.name);
        if (e.packedSize == 0xffffffffu || e.size == 0xffffffffu || U32(c + 42) == 0xffffffffu)
            return fail(ZipError::Unsupported, "ZIP64 sizes", &e.name);
        const std::string problem = EntryNameProblem(e.name);
        if (!problem.empty()) {
            const std::string quoted = "\"" + e.name + "\"";
            return fail(ZipError::UnsafeName, problem.c_str(), &quoted);
        }
        if (e.folder && e.size != 0)
            return fail(ZipError::Damaged, "a folder with content", &e.name);
        if (e.method == 0 && e.packedSize != e.size)
            return fail(ZipError::Damaged, "stored sizes differ", &e.name);
        // Deflate cannot expand by more than about 1032 to 1.
        if (e.method == 8 && e.size / 1032 > e.packedSize)
            return fail(ZipError::Damaged, "declared size out of reach", &e.name);
        const std::string key = LowerText(e.folder ? e.name.substr(0, e.name.size() - 1) : e.name);
        names.push_back(key + '\1' + e.name);
        for (size_t slash = key.find('/'); slash != std::string::npos;
             slash = key.find('/', slash + 1))
            folders.push_back(key.substr(0, slash));
        index.entries.push_back(std::move(e));
        at = next;
    }
    if (at != endAt)
        return fail(ZipError::Damaged, "the central directory holds more than its entries");

    uint64_t previousEnd = 0;
    for (ZipEntry& e : index.entries) {
        // Its local header must say the same.
        unsigned char l[kLocalSize];
        if (e.localOffset + kLocalSize > centralAt || !Copy(file, e.localOffset, kLocalSize, l) ||
            U32(l) != kLocalSig)
            return fail(ZipError::Damaged, "local header missing", &e.name);
        const uint16_t localName = U16(l + 26), localExtra = U16(l + 28);
        e.dataOffset = e.localOffset + kLocalSize + localName + localExtra;
        const unsigned char* name =
            e.dataOffset <= centralAt ? file.View(e.localOffset + kLocalSize, localName) : nullptr;
        if (localName != e.name.size() || !name ||
            e.name.compare(0, std::string::npos, reinterpret_cast<const char*>(name), localName) != 0)
            return fail(ZipError::Damaged, "local header names another entry", &e.name);
        if (U16(l + 8) != e.method ||
            (!(U16(l + 6) & 8) &&
             (U32(l + 14) != e.crc || U32(l + 18) != e.packedSize || U32(l + 22) != e.size)))
            return fail(ZipError::Damaged, "local header differs", &e.name);
        if (e.dataOffset + e.packedSize > centralAt)
            return fail(ZipError::Damaged, "data runs into the central directory", &e.name);
        // An LZMA entry's properties say how much memory it takes: checked
        // here, before anything is written.
        if (e.method == 14) {
            unsigned char header[kLzmaHeaderSize];
            const LzmaHeader check =
                e.packedSize >= kLzmaHeaderSize && Copy(file, e.dataOffset, kLzmaHeaderSize, header)
                    ? CheckLzmaHeader(header)
                    : LzmaHeader::Bad;
            if (check == LzmaHeader::Bad)
                return fail(ZipError::Damaged, "no LZMA header or bad properties", &e.name);
            if (check == LzmaHeader::TooLarge)
                return fail(ZipError::Unsupported, "an LZMA dictionary over 16 MB", &e.name);
            if (check == LzmaHeader::ModelTooLarge)
                return fail(ZipError::Unsupported, "an LZMA model over 28 KB (lc + lp over 4)", &e.name);
        }
        // Entries lie in the order of the directory, none sharing bytes
        // with another: nothing is unpacked twice from one place.
        if (e.localOffset < previousEnd)
            return fail(ZipError::Damaged, "out of order or overlapping", &e.name);
        previousEnd = e.dataOffset + e.packedSize;
        index.archiveStart = std::min(index.archiveStart, e.localOffset);
        index.totalSize += e.size;
    }
    const std::vector<const std::string*> sortedNames = Sorted(names);
    for (size_t i = 1; i < sortedNames.size(); ++i) {
        const std::string &one = *sortedNames[i - 1], &other = *sortedNames[i];
        const size_t a = one.find('\1'), b = other.find('\1');
        if (one.compare(0, a, other, 0, b) != 0)
            continue;
        const std::string first = one.substr(a + 1), second = other.substr(b + 1);
        const std::string both = first + " and " + second;
        return first == second ? fail(ZipError::Damaged, "twice in the archive", &first)
                               : fail(ZipError::Damaged, "names equal but for case", &both);
    }
    const std::vector<const std::string*> sortedFolders = Sorted(folders);
    for (const ZipEntry& e : index.entries)
        if (!e.folder && Contains(sortedFolders, LowerText(e.name)))
            return fail(ZipError::Damaged, "a file and a folder of one name", &e.name);

    return index;
}

ZipIndex ReadZipIndex(const unsigned char* file, size_t size)
{
    CMemoryBytes bytes(file, size);
    return ReadZipIndex(bytes);
}

const ZipEntry* FindZipEntry(const ZipIndex& index, const char* name)
{
    const std::string wanted = LowerText(name);
    for (const ZipEntry& e : index.entries)
        if (!e.folder && LowerText(e.name) == wanted)
            return &e;
    return nullptr;
}

namespace {

// CRC-32 of the format (the reflected polynomial 0xedb88320). Ours rather
// than zlib's: zlib's comes with its large tables, and the starter reads
// deflated entries through inflateBack, which needs neither it nor adler32.
uint32_t Crc32(uint32_t crc, const unsigned char* p, size_t n)
{
    // Made on first use, on the heap: a zeroed static array would take a
    // kilobyte of the file, since with -fdata-sections the MinGW compiler
    // puts it in .data rather than .bss.
    static uint32_t* table;
    if (!table) {
        table = new uint32_t[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    crc = ~crc;
    while (n--)
        crc = table[(crc ^ *p++) & 0xff] ^ (crc >> 8);
    return ~crc;
}

const size_t kPiece = 1 << 20;

// What an entry's unpacking has seen so far.
struct Unpacking {
    CZipBytes* file;
    const ZipEntry* entry;
    ZipSink sink;
    void* context;
    uint32_t consumed = 0;  // packed bytes handed to zlib
    uint64_t produced = 0;
    uint32_t crc = 0;
    bool sinkFailed = false;
};

unsigned NextPiece(void* desc, const unsigned char** buf)
{
    Unpacking& u = *static_cast<Unpacking*>(desc);
    const size_t n = std::min<size_t>(kPiece, u.entry->packedSize - u.consumed);
    const unsigned char* data = n ? u.file->View(u.entry->dataOffset + u.consumed, n) : nullptr;
    if (!data)
        return 0;
    *buf = data;
    u.consumed += static_cast<uint32_t>(n);
    return static_cast<unsigned>(n);
}

unsigned NextInput(void* desc, z_const unsigned char** buf)
{
    const unsigned char* data = nullptr;
    const unsigned n = NextPiece(desc, &data);
    *buf = const_cast<unsigned char*>(data);
    return n;
}

int TakeOutput(void* desc, unsigned char* bytes, unsigned count)
{
    Unpacking& u = *static_cast<Unpacking*>(desc);
    u.produced += count;
    if (u.produced > u.entry->size)
        return 1;  // more than declared: damaged
    u.crc = Crc32(u.crc, bytes, count);
    if (!u.sink(u.context, bytes, count)) {
        u.sinkFailed = true;
        return 1;
    }
    return 0;
}

}  // namespace

ExtractStatus ExtractZipEntry(CZipBytes& file, const ZipEntry& entry, ZipSink sink, void* context)
{
    if (entry.dataOffset > file.Size() || entry.packedSize > file.Size() - entry.dataOffset)
        return ExtractStatus::Damaged;
    // The packed bytes are read a piece at a time through the window, and
    // every method hands on what it unpacks through TakeOutput.
    Unpacking u{&file, &entry, sink, context};
    bool ended;  // the stream ended, leaving nothing of the piece it ended in
    if (entry.method == 0) {
        const unsigned char* data;
        for (unsigned n; (n = NextPiece(&u, &data)) != 0;)
            if (TakeOutput(&u, const_cast<unsigned char*>(data), n))
                break;
        ended = true;
    } else if (entry.method == 14) {
        unsigned char header[kLzmaHeaderSize];
        if (entry.packedSize < kLzmaHeaderSize || !Copy(file, entry.dataOffset, sizeof header, header))
            return ExtractStatus::Damaged;
        u.consumed = kLzmaHeaderSize;
        ended = LzmaDecode(header, entry.size, NextPiece, TakeOutput, &u) == LzmaResult::Ok;
    } else {
        z_stream z = {};
        unsigned char window[32768];
        if (inflateBackInit(&z, 15, window) != Z_OK)
            return ExtractStatus::Damaged;
        ended = inflateBack(&z, NextInput, &u, TakeOutput, &u) == Z_STREAM_END && z.avail_in == 0;
        inflateBackEnd(&z);
    }
    if (u.sinkFailed)
        return ExtractStatus::SinkFailed;
    // Complete only when the stream ends exactly where the entry does.
    return ended && u.consumed == entry.packedSize && u.produced == entry.size && u.crc == entry.crc
               ? ExtractStatus::Ok
               : ExtractStatus::Damaged;
}

ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              ZipSink sink, void* context)
{
    CMemoryBytes bytes(file, size);
    return ExtractZipEntry(bytes, entry, sink, context);
}

ExtractStatus ExtractZipEntry(CZipBytes& file, const ZipEntry& entry, std::string& bytes)
{
    bytes.clear();
    // Room for what the entry declares, up to a bound: a declared size is
    // only a claim until the bytes are there (one of 3 GB would end the
    // program for want of memory before anything was read).
    if (entry.size <= file.Size() * 1032ull + 64)
        bytes.reserve(std::min<size_t>(entry.size, size_t(16) << 20));
    return ExtractZipEntry(
        file, entry,
        [](void* context, const unsigned char* p, size_t n) {
            static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(p), n);
            return true;
        },
        &bytes);
}

ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              std::string& bytes)
{
    CMemoryBytes source(file, size);
    return ExtractZipEntry(source, entry, bytes);
}
