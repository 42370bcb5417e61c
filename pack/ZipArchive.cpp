#include "pack/ZipArchive.h"

#include <zlib.h>

#include <algorithm>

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
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "clock$", "conin$",
                                           "conout$"};
    for (const char* d : kDevices)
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
ZipIndex Failed(ZipIndex& index, ZipError error, const char* what, const std::string& name)
{
    index.error = error;
    index.detail = name.empty() ? std::string(what) : name + ": " + what;
    index.entries.clear();
    return index;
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
        if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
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

uint64_t SignedDataEnd(const unsigned char* file, size_t size)
{
    if (size < 0x40 || file[0] != 'M' || file[1] != 'Z')
        return size;
    const uint64_t pe = U32(file + 0x3c);
    if (pe + 24 + 2 > size || U32(file + pe) != 0x00004550)
        return size;
    const uint64_t optional = pe + 24;
    const uint16_t magic = U16(file + optional);
    uint64_t countAt, directories;
    if (magic == 0x10b) {
        countAt = optional + 92;
        directories = optional + 96;
    } else if (magic == 0x20b) {
        countAt = optional + 108;
        directories = optional + 112;
    } else {
        return size;
    }
    const uint16_t optionalSize = U16(file + pe + 20);
    if (directories + 5 * 8 > size || directories + 5 * 8 > optional + optionalSize ||
        U32(file + countAt) < 5)
        return size;
    // The security directory holds a file offset, not an address.
    const uint64_t at = U32(file + directories + 4 * 8);
    const uint64_t length = U32(file + directories + 4 * 8 + 4);
    if (length == 0 || at == 0 || at + length > size)
        return size;
    return at;
}

ZipIndex ReadZipIndex(const unsigned char* file, size_t size)
{
    ZipIndex index;
    auto fail = [&index](ZipError error, const char* what, const std::string& name = std::string()) {
        return Failed(index, error, what, name);
    };
    const uint64_t regionEnd = SignedDataEnd(file, size);
    const bool signedFile = regionEnd != size;
    // The end record is the last thing before the region's end, but for its
    // comment and (in a signed file) the padding that aligns the signature.
    uint64_t endAt = 0;
    bool found = false;
    if (regionEnd >= kEndSize) {
        const uint64_t lowest = regionEnd > kEndSize + 0xffff + 7 ? regionEnd - kEndSize - 0xffff - 7 : 0;
        for (uint64_t p = regionEnd - kEndSize + 1; p-- > lowest;) {
            if (U32(file + p) != kEndSig)
                continue;
            const uint64_t recordEnd = p + kEndSize + U16(file + p + 20);
            if (recordEnd > regionEnd)
                continue;
            const uint64_t padding = regionEnd - recordEnd;
            if (padding > (signedFile ? 7u : 0u))
                continue;
            bool zeros = true;
            for (uint64_t q = recordEnd; q < regionEnd; ++q)
                zeros = zeros && file[q] == 0;
            if (!zeros)
                continue;
            endAt = p;
            index.archiveEnd = recordEnd;
            found = true;
            break;
        }
    }
    if (!found)
        return fail(ZipError::NoArchive, "no end record of an archive");
    const unsigned char* end = file + endAt;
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

    // The central directory, entry by entry.
    // Lower-case names, and the folders they imply, checked once all are read.
    std::vector<std::string> names, folders;
    uint64_t at = centralAt, previousEnd = 0;
    index.archiveStart = centralAt;
    for (unsigned i = 0; i < count; ++i) {
        if (at + kCentralSize > endAt || U32(file + at) != kCentralSig)
            return fail(ZipError::Damaged, "a central header is missing");
        const unsigned char* c = file + at;
        const uint16_t flags = U16(c + 8), nameLength = U16(c + 28), extraLength = U16(c + 30),
                       commentLength = U16(c + 32);
        const uint64_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > endAt)
            return fail(ZipError::Damaged, "a central header runs over");
        ZipEntry e;
        e.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
        e.method = U16(c + 10);
        e.crc = U32(c + 16);
        e.packedSize = U32(c + 20);
        e.size = U32(c + 24);
        e.localOffset = U32(c + 42);
        e.folder = !e.name.empty() && e.name.back() == '/';
        if (flags & 0x41)
            return fail(ZipError::Unsupported, "encrypted", e.name);
        if (e.method != 0 && e.method != 8)
            return fail(ZipError::Unsupported, "another method", e.name);
        if (U16(c + 34) != 0)
            return fail(ZipError::Unsupported, "on another disk", e.name);
        if (e.packedSize == 0xffffffffu || e.size == 0xffffffffu || U32(c + 42) == 0xffffffffu)
            return fail(ZipError::Unsupported, "ZIP64 sizes", e.name);
        const std::string problem = EntryNameProblem(e.name);
        if (!problem.empty())
            return fail(ZipError::UnsafeName, problem.c_str(), "\"" + e.name + "\"");
        if (e.folder && e.size != 0)
            return fail(ZipError::Damaged, "a folder with content", e.name);
        if (e.method == 0 && e.packedSize != e.size)
            return fail(ZipError::Damaged, "stored sizes differ", e.name);
        // Deflate cannot expand by more than about 1032 to 1.
        if (e.method == 8 && e.size / 1032 > e.packedSize)
            return fail(ZipError::Damaged, "declared size out of reach", e.name);
        const std::string key = LowerText(e.folder ? e.name.substr(0, e.name.size() - 1) : e.name);
        names.push_back(key);
        for (size_t slash = key.find('/'); slash != std::string::npos;
             slash = key.find('/', slash + 1))
            folders.push_back(key.substr(0, slash));

        // Its local header must say the same.
        if (e.localOffset + kLocalSize > centralAt || U32(file + e.localOffset) != kLocalSig)
            return fail(ZipError::Damaged, "local header missing", e.name);
        const unsigned char* l = file + e.localOffset;
        const uint16_t localName = U16(l + 26), localExtra = U16(l + 28);
        e.dataOffset = e.localOffset + kLocalSize + localName + localExtra;
        if (localName != nameLength || e.dataOffset > centralAt ||
            e.name.compare(0, std::string::npos, reinterpret_cast<const char*>(l + kLocalSize),
                           localName) != 0)
            return fail(ZipError::Damaged, "local header names another entry", e.name);
        if (U16(l + 8) != e.method)
            return fail(ZipError::Damaged, "local header differs", e.name);
        if (!(U16(l + 6) & 8) &&
            (U32(l + 14) != e.crc || U32(l + 18) != e.packedSize || U32(l + 22) != e.size))
            return fail(ZipError::Damaged, "local header differs", e.name);
        if (e.dataOffset + e.packedSize > centralAt)
            return fail(ZipError::Damaged, "data runs into the central directory", e.name);
        // Entries lie in the order of the directory, none sharing bytes
        // with another: nothing is unpacked twice from one place.
        if (e.localOffset < previousEnd)
            return fail(ZipError::Damaged, "out of order or overlapping", e.name);
        previousEnd = e.dataOffset + e.packedSize;
        index.archiveStart = std::min(index.archiveStart, e.localOffset);
        index.totalSize += e.size;
        index.entries.push_back(e);
        at = next;
    }
    if (at != endAt)
        return fail(ZipError::Damaged, "the central directory holds more than its entries");
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end())
        return fail(ZipError::Damaged, "twice in the archive", *twice);
    std::sort(folders.begin(), folders.end());
    for (const ZipEntry& e : index.entries)
        if (!e.folder && std::binary_search(folders.begin(), folders.end(), LowerText(e.name)))
            return fail(ZipError::Damaged, "a file and a folder of one name", e.name);

    return index;
}

ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              ZipSink sink, void* context)
{
    if (entry.dataOffset > size || entry.packedSize > size - entry.dataOffset)
        return ExtractStatus::Damaged;
    const unsigned char* data = file + entry.dataOffset;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (entry.method == 0) {
        const size_t kPiece = 1 << 20;
        for (uint32_t done = 0; done < entry.size;) {
            const size_t n = std::min<size_t>(kPiece, entry.size - done);
            crc = crc32(crc, data + done, static_cast<uInt>(n));
            if (!sink(context, data + done, n))
                return ExtractStatus::SinkFailed;
            done += static_cast<uint32_t>(n);
        }
        return crc == entry.crc ? ExtractStatus::Ok : ExtractStatus::Damaged;
    }

    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return ExtractStatus::Damaged;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = entry.packedSize;
    std::vector<unsigned char> out(64 * 1024);
    uint64_t produced = 0;
    ExtractStatus status = ExtractStatus::Damaged;
    for (;;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        const size_t n = out.size() - z.avail_out;
        produced += n;
        if (produced > entry.size || (result != Z_OK && result != Z_STREAM_END))
            break;
        crc = crc32(crc, out.data(), static_cast<uInt>(n));
        if (n && !sink(context, out.data(), n)) {
            status = ExtractStatus::SinkFailed;
            break;
        }
        if (result == Z_STREAM_END) {
            if (produced == entry.size && z.avail_in == 0 && crc == entry.crc)
                status = ExtractStatus::Ok;
            break;
        }
        if (n == 0 && z.avail_in == 0)
            break;  // the stream wants more than the entry holds
    }
    inflateEnd(&z);
    return status;
}

ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              std::string& bytes)
{
    bytes.clear();
    if (entry.size <= size * 1032ull + 64)
        bytes.reserve(entry.size);
    return ExtractZipEntry(
        file, size, entry,
        [](void* context, const unsigned char* p, size_t n) {
            static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(p), n);
            return true;
        },
        &bytes);
}
