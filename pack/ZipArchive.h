// The archive of a one-file setup: a ZIP archive (stored, deflated or LZMA
// entries, no ZIP64) after the starter's image, its offsets counted from the
// start of the file. Reading it is pure work over bytes, so the starter, the
// checker and the tests share it. Everything is checked before anything is
// written: the starter ends with a clear message rather than half a medium.
//
// The bytes are read through a window (CZipBytes): the starter maps a part of
// its own file at a time, since a whole view of a program of a gigabyte or
// more does not fit the address space of a 32-bit process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;         // as stored: parts joined by '/', a folder ends in '/'
    bool folder = false;
    uint16_t method = 0;      // 0 stored, 8 deflated, 14 LZMA
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint64_t localOffset = 0; // of the entry's local header
    uint64_t dataOffset = 0;  // of its packed bytes
};

enum class ZipError {
    None,
    NoArchive,    // no end record: not a one-file setup, or cut off
    Damaged,      // a record lies, overlaps or points outside
    UnsafeName,   // an entry would land outside the folder or on a device
    Unsupported,  // encryption, another method, several disks, ZIP64, an LZMA
                  // dictionary or model over the limit (pack/Lzma.h)
};

struct ZipIndex {
    ZipError error = ZipError::None;
    std::string detail;          // what was wrong, for the log
    uint64_t archiveStart = 0;   // the first local header (the end of the program before it)
    uint64_t archiveEnd = 0;     // after the end record and its comment
    uint64_t totalSize = 0;      // the entries' sizes added up
    std::vector<ZipEntry> entries;  // in the order of the central directory
};

// The file the archive lies in, read a piece at a time.
class CZipBytes {
public:
    explicit CZipBytes(uint64_t size) : m_size(size) {}
    virtual ~CZipBytes() {}
    CZipBytes(const CZipBytes&) = delete;
    CZipBytes& operator=(const CZipBytes&) = delete;
    uint64_t Size() const { return m_size; }
    // count bytes at offset, valid until the next call; null when they lie
    // outside the file or cannot be read.
    virtual const unsigned char* View(uint64_t offset, size_t count) = 0;

protected:
    uint64_t m_size;
};

// Bytes in memory (the tools, the tests, the fuzzers).
class CMemoryBytes : public CZipBytes {
public:
    CMemoryBytes(const unsigned char* data, size_t size) : CZipBytes(size), m_data(data) {}
    const unsigned char* View(uint64_t offset, size_t count) override;

private:
    const unsigned char* m_data;
};

// Where the archive has to end: the start of the certificate table that an
// Authenticode signature appends to a PE file, else the end of the file.
uint64_t SignedDataEnd(CZipBytes& file);
uint64_t SignedDataEnd(const unsigned char* file, size_t size);

// Finds the archive at the end of the file (before a signature, allowing the
// zero padding that aligns the certificate table) and checks every record:
// the end record, each central and local header, names, sizes, ranges. The
// entries lie in the order of the central directory (as every writer that
// appends leaves them), none overlapping another.
ZipIndex ReadZipIndex(CZipBytes& file);
ZipIndex ReadZipIndex(const unsigned char* file, size_t size);

// The file entry of that name, in any letter case; null when there is none.
const ZipEntry* FindZipEntry(const ZipIndex& index, const char* name);

// Why an entry name cannot be written below a folder on Windows; "" when it
// can. Names are printable ASCII, parts joined by '/', a folder's name ends
// in '/'. Refused: empty parts, "." and "..", absolute paths, drive letters,
// ':' (streams), '\\', characters Windows forbids, parts ending in a dot or a
// blank, and device names (CON, AUX, COM1, ... also with an extension).
std::string EntryNameProblem(const std::string& name);

enum class ExtractStatus { Ok, Damaged, SinkFailed };

// Receives the unpacked bytes in pieces; false stops the unpacking (a
// failed write). A plain function and its context: the starter stays small.
typedef bool (*ZipSink)(void* context, const unsigned char* bytes, size_t count);

// Unpacks one entry of a checked index, handing the bytes to sink in pieces.
// Damaged: the packed data does not decode, does not end where declared,
// gives more or fewer bytes than declared, or fails the CRC-32.
ExtractStatus ExtractZipEntry(CZipBytes& file, const ZipEntry& entry, ZipSink sink,
                              void* context);
ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              ZipSink sink, void* context);

// The same into memory.
ExtractStatus ExtractZipEntry(CZipBytes& file, const ZipEntry& entry, std::string& bytes);
ExtractStatus ExtractZipEntry(const unsigned char* file, size_t size, const ZipEntry& entry,
                              std::string& bytes);
