// The archive of a one-file setup: written by AppendZipArchive, read back by
// ReadZipIndex and ExtractZipEntry; every way a download can be cut off or
// damaged, and every name that would leave the folder, is refused before
// anything is written.
#include "pack/ArchiveSeal.h"
#include "pack/Lzma.h"
#include "pack/Sha256.h"
#include "pack/ZipArchive.h"
#include "pack/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Not empty, so an offset counted from the archive's start instead of the file's would be 35 bytes
// off and show up. It is too short to hold a PE header, so the signature tests use PeStub instead.
const std::string kStub = "MZ: the starter's image stands here";

// About 129 KB whose lines repeat after 97, that is every 2512 bytes. This lies well within
// Deflate's 32 KB window, so the text packs to a small fraction. Tests take that for granted when
// they expect entry 2 to be compressed.
std::string Big()
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i % 97) + " of the installer\r\n";
    return text;
}

// The order is part of the contract: tests address entries by position (0 a folder, 2 the large
// text, 3 the stored byte, 4 setup.ini), and LzmaItems adds its own as number 6. New items belong
// at the end, and the case with the counts 5 and 6 in DamagedRecordsAreRefused must follow. A name
// ending in a slash is a folder and has no bytes.
std::vector<PackItem> Items()
{
    return {{"jre/", ""},
            {"jre/bin/", ""},
            {"jre/bin/java.exe", Big()},
            {"setup.exe", "x"},  // shorter stored than deflated
            {"setup.ini", "[Setup]\r\nQuiet=0\r\n"},
            {"empty.txt", ""}};
}

// The archive is appended to a string that already holds the prefix, so offsets can be written
// from the file's start. A refusal by the writer marks the test as failed but does not stop it;
// the string comes back as it is.
std::string Pack(const std::vector<PackItem>& items, const std::string& prefix = kStub)
{
    std::string out = prefix, error;
    EXPECT_TRUE(AppendZipArchive(out, items, error)) << error;
    return out;
}

// The pointer borrows the string's storage: it is valid while the string lives and is not resized.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads from memory in one go. A refused archive comes back without entries, so tests assert
// ZipError::None before they use a position in the list.
ZipIndex Index(const std::string& file)
{
    return ReadZipIndex(Bytes(file), file.size());
}

// Swaps a name in place. Both have the same length, because a shift would invalidate the stored
// offsets and lengths and the archive would be refused for the wrong reason. The bytes searched
// for must occur nowhere else in the file, or the count of two fails. The assertions leave this
// function, not the test that called it.
void Replace(std::string& file, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    int found = 0;
    for (size_t at = file.find(from); at != std::string::npos; at = file.find(from, at + 1)) {
        file.replace(at, from.size(), to);
        ++found;
    }
    ASSERT_EQ(2, found) << "the local and the central header name it";
}

// Copies instead of casting, as header fields can lie at odd addresses. The caller makes sure that
// four bytes follow the offset.
uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;  // the hosts are little-endian, as the format
}

// Overwrites four bytes even where the field has two, so a value for a two-byte field must also
// carry its neighbour. For example 0x00080001 at offset 8 of a central header sets the flags to 1
// and keeps the method at 8.
void Set32(std::string& s, size_t at, uint32_t v)
{
    std::memcpy(&s[at], &v, 4);
}

// Offsets of the two headers of entry i: local and central.
size_t LocalHeader(const std::string& file, int i)
{
    // Needs an archive that reads without error: a refused one has no entries to index. Tests
    // therefore take the offsets from the good file before they damage a copy.
    return Index(file).entries[static_cast<size_t>(i)].localOffset;
}

size_t CentralHeader(const std::string& file, int i)
{
    // The end record is 22 bytes long with the directory's offset at 16, hence 6 before the end.
    // This holds while the file ends with that record and it carries no comment.
    size_t at = Get32(file, file.size() - 6);  // the central directory's offset
    // Each central header is 46 bytes plus name, extra field and comment. Only the low byte of
    // each length is read, so they must stay below 256. With no extra fields or comments, entry 2
    // starts 46 + 4 + 46 + 8 = 104 bytes after the directory.
    for (int k = 0; k < i; ++k)
        at += 46 + (file[at + 28] & 0xff) + (file[at + 30] & 0xff) + (file[at + 32] & 0xff);
    return at;
}

TEST(ZipArchive, WhatIsWrittenReadsBackWithOffsetsFromTheFileStart)
{
    const std::vector<PackItem> items = Items();
    const std::string file = Pack(items);
    const ZipIndex index = Index(file);
    // Stops here on an error, since the checks below index into the entries.
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    EXPECT_EQ(kStub.size(), index.archiveStart);
    EXPECT_EQ(file.size(), index.archiveEnd);
    ASSERT_EQ(items.size(), index.entries.size());
    uint64_t total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const ZipEntry& e = index.entries[i];
        EXPECT_EQ(items[i].name, e.name);
        // back() needs a name that is not empty, which holds for all of Items().
        EXPECT_EQ(items[i].name.back() == '/', e.folder);
        std::string bytes;
        EXPECT_EQ(ExtractStatus::Ok, ExtractZipEntry(Bytes(file), file.size(), e, bytes));
        EXPECT_EQ(items[i].bytes, bytes) << e.name;
        total += items[i].bytes.size();
    }
    // The total counts unpacked bytes, so it is compared with the items' sizes and not with the
    // archive's.
    EXPECT_EQ(total, index.totalSize);
    EXPECT_EQ(8, index.entries[2].method);  // deflated
    EXPECT_EQ(0, index.entries[3].method);  // stored: deflating gains nothing
    // Guards against a Deflate that works but hardly packs: the repeating lines must shrink to
    // less than a tenth.
    EXPECT_LT(index.entries[2].packedSize, index.entries[2].size / 10);
}

TEST(ZipArchive, SameInputSameBytes)
{
    EXPECT_EQ(Pack(Items()), Pack(Items()));
    // Nothing of the host: the time stamp is the format's first one.
    const std::string file = Pack({{"a.txt", "abc"}}, "");
    // The empty prefix puts the local header at 0, with the time at offset 10 and the date at 12.
    // A date is (year - 1980) * 512 + month * 32 + day, here 0 + 32 + 1 = 0x21, which lands in the
    // upper half of the value.
    EXPECT_EQ(0x00210000u, Get32(file, 10));  // 00:00:00 on 1980-01-01
}

TEST(ZipArchive, RefusesNamesThatLeaveTheFolderOrNameADevice)
{
    // Besides paths that climb or are absolute, these are names Windows treats specially: a colon
    // means a drive or a stream, device names count in any case and with any extension, and a dot
    // or blank at the end is dropped, so the file would get another name than the one checked.
    const char* const bad[] = {
        "../evil.exe", "a/../../b", "/abs.exe", "C:/x.exe", "c:x", "setup.exe:stream",
        "a\\b.exe", "a//b", "./a", "a/./b", "CON", "con.txt", "aux", "Nul.ini", "lpt1",
        "COM9.dll", "a/prn/b", "clock$", "conout$", "dot.", "blank ", "a?b", "a*b", "a<b",
        "a>b", "a|b", "a\"b", "tab\there", "\x7f", "caf\xe9", "/", "",
    };
    for (const char* name : bad)
        EXPECT_NE("", EntryNameProblem(name)) << name;
    // Near misses that must stay allowed: a device has one digit (com10 has two), the part before
    // the dot must match whole (console is not con), and dots inside or at the start of a name do
    // no harm.
    const char* const good[] = {"setup.exe", "jre/bin/java.exe", "jre/", "a b/c d.txt",
                                "com10", "console.txt", "lpt", "x..y", ".hidden",
                                "setup-installer.jar", "a#b$c%d&e'f(g)h+i,j;k=l@m[n]o^p_q`r{s}t~u"};
    for (const char* name : good)
        EXPECT_EQ("", EntryNameProblem(name)) << name;

    // In an archive (made by another tool): refused as a whole, whatever
    // else it holds.
    for (const char* name : bad) {
        // An empty name leaves no placeholder to search for in the file.
        const std::string n = name;
        if (n.empty() || n == "/")
            continue;
        // The writer refuses the bad names itself, so the entry is written under a row of x of the
        // same length and renamed afterwards. The CRC covers the data and not the name, so the
        // name is the one thing wrong with the archive.
        std::string file = Pack({{"setup.ini", "[Setup]"}, {std::string(n.size(), 'x'), "data"}});
        Replace(file, std::string(n.size(), 'x'), n);
        const ZipIndex index = Index(file);
        EXPECT_EQ(ZipError::UnsafeName, index.error) << n;
        // The harmless setup.ini must not be offered either: one bad name empties the whole list.
        EXPECT_TRUE(index.entries.empty());
    }
}

TEST(ZipArchive, WriterRefusesWhatTheReaderWould)
{
    std::string out, error;
    EXPECT_FALSE(AppendZipArchive(out, {{"../x", "a"}}, error));
    // The message has to contain the refused name, so that whoever packs can find the item.
    EXPECT_NE(std::string::npos, error.find("../x")) << error;
}

TEST(ZipArchive, CutOffAnywhereIsRefused)
{
    // The end record comes last, so each cut takes at least its final byte. The lengths run from
    // an empty file through the stub, the data and the directory to one byte short.
    const std::string file = Pack(Items());
    for (size_t length = 0; length < file.size(); ++length) {
        const std::string cut = file.substr(0, length);
        const ZipIndex index = Index(cut);
        EXPECT_NE(ZipError::None, index.error) << "cut at " << length;
    }
}

TEST(ZipArchive, DamagedRecordsAreRefused)
{
    const std::string good = Pack(Items());
    // The end record without a comment has 22 bytes.
    const size_t end = good.size() - 22;
    // Each row overwrites four bytes of a fresh copy. In the end record offset 8 holds two counts
    // of two bytes: 0x00060005 says 5 entries on this disk and 6 in total, while 0xffffffff sets
    // both to 0xffff, the mark for ZIP64. Unsupported stands for a valid feature the reader does
    // not handle, Damaged for records that contradict each other.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        ZipError error;
    } cases[] = {
        {"end record: central directory moved", end + 16, Get32(good, end + 16) + 1, ZipError::Damaged},
        {"end record: another disk", end + 4, 0x00010001, ZipError::Unsupported},
        {"end record: counts differ", end + 8, 0x00060005, ZipError::Damaged},
        {"end record: ZIP64", end + 8, 0xffffffff, ZipError::Unsupported},
        {"central: signature", CentralHeader(good, 1), 0x02014b51, ZipError::Damaged},
        {"central: encrypted", CentralHeader(good, 2) + 8, 0x00080001, ZipError::Unsupported},
        {"central: method", CentralHeader(good, 2) + 10, 0x0000000c, ZipError::Unsupported},
        {"central: local header elsewhere", CentralHeader(good, 3) + 42,
         static_cast<uint32_t>(LocalHeader(good, 2)), ZipError::Damaged},
        {"central: local header beyond", CentralHeader(good, 3) + 42, 0x7fffffff, ZipError::Damaged},
        {"local: signature", LocalHeader(good, 4), 0x04034b55, ZipError::Damaged},
        {"local: CRC differs", LocalHeader(good, 4) + 14, 1, ZipError::Damaged},
        {"stored sizes differ", CentralHeader(good, 3) + 24, 7, ZipError::Damaged},
        {"folder with content", CentralHeader(good, 0) + 24, 7, ZipError::Damaged},
        {"packed size runs into the next entry", CentralHeader(good, 2) + 20,
         Get32(good, CentralHeader(good, 2) + 20) + 1, ZipError::Damaged},
        {"declared size out of reach", CentralHeader(good, 2) + 24, 0x7fffffff, ZipError::Damaged},
    };
    for (const Case& c : cases) {
        std::string file = good;
        Set32(file, c.at, c.value);
        EXPECT_EQ(c.error, Index(file).error) << c.what << ": " << Index(file).detail;
    }

    // Names: twice, and a file where a folder is.
    std::string twice = Pack({{"a.txt", "1"}, {"A.TXT", "2"}});
    // Names are compared without regard to case, because on Windows the second file would
    // overwrite the first. Pack succeeds here, so this check rests with the reader.
    EXPECT_EQ(ZipError::Damaged, Index(twice).error);
    std::string both = Pack({{"jre", "1"}, {"jre/bin/java.exe", "2"}});
    // The second entry needs jre as a folder where the first one would have put a file.
    EXPECT_EQ(ZipError::Damaged, Index(both).error);
    EXPECT_EQ(ZipError::NoArchive, Index(kStub).error);
}

TEST(ZipArchive, DataThatLiesFailsAsItIsUnpacked)
{
    const std::string good = Pack(Items());
    // A copy, as the index it comes from is gone at the end of the statement.
    const ZipEntry big = Index(good).entries[2];
    const size_t central = CentralHeader(good, 2), local = LocalHeader(good, 2);
    // CRC and sizes are changed alike in the central header (16, 20, 24) and the local one (14,
    // 18, 22). If they differed, the index would already refuse the file and the unpacking would
    // not be tested.
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, uint32_t>> changes;
        // Zero can serve as the mark for none because offset 0 lies in the stub and is no entry's
        // data.
        size_t flip;  // a byte of the data to flip; 0 for none
    } cases[] = {
        {"wrong CRC", {{central + 16, big.crc ^ 1}, {local + 14, big.crc ^ 1}}, 0},
        {"larger than declared", {{central + 24, big.size - 1}, {local + 22, big.size - 1}}, 0},
        {"smaller than declared", {{central + 24, big.size + 1}, {local + 22, big.size + 1}}, 0},
        {"packed shorter than declared", {{central + 20, big.packedSize - 1}, {local + 18, big.packedSize - 1}}, 0},
        {"flipped byte", {}, big.dataOffset + big.packedSize / 2},
    };
    for (const Case& c : cases) {
        std::string file = good;
        for (const auto& change : c.changes)
            Set32(file, change.first, change.second);
        if (c.flip)
            file[c.flip] = static_cast<char>(file[c.flip] ^ 0x20);
        const ZipIndex index = Index(file);
        // The index has to accept the file, which shows that the error comes from the data. A
        // packed size one byte too small passes, as it leaves a gap; one byte too large would run
        // into the next entry and be refused here.
        ASSERT_EQ(ZipError::None, index.error) << c.what << ": " << index.detail;
        std::string bytes;
        EXPECT_EQ(ExtractStatus::Damaged,
                  ExtractZipEntry(Bytes(file), file.size(), index.entries[2], bytes))
            << c.what;
    }
    // The stored entry's CRC too.
    std::string file = good;
    // Turns the stored x into y. The size still fits, so the CRC alone reveals the change.
    file[Index(good).entries[3].dataOffset] ^= 1;
    std::string bytes;
    EXPECT_EQ(ExtractStatus::Damaged,
              ExtractZipEntry(Bytes(file), file.size(), Index(file).entries[3], bytes));
    // A write that fails stops the unpacking.
    EXPECT_EQ(ExtractStatus::SinkFailed,
              ExtractZipEntry(
                  Bytes(good), good.size(), big,
                  [](void*, const unsigned char*, size_t) { return false; }, nullptr));
}

// A PE32 header whose security directory can be pointed at a signature.
std::string PeStub()
{
    // DOS header (64 bytes), PE signature (4), file header (20) and a PE32 optional header (224),
    // together 312. The rest stays zero, so the security directory is empty until a test fills it
    // in.
    std::string pe(0x40 + 4 + 20 + 224, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Set32(pe, 0x3c, 0x40);
    // The length is given because a literal taken as a C string would end at its first zero byte.
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    pe[0x40 + 4 + 16] = static_cast<char>(224);  // size of the optional header
    // With the next byte this is the magic 0x010b of PE32, which decides where the data
    // directories start.
    pe[0x40 + 24] = 0x0b;
    pe[0x40 + 25] = 0x01;
    // The number of data directories: 16 of 8 bytes each after the first 96 bytes make up the 224.
    Set32(pe, 0x40 + 24 + 92, 16);
    return pe;
}

TEST(ZipArchive, FoundBeforeAnAuthenticodeSignature)
{
    std::string file = Pack(Items(), PeStub());
    const size_t archiveEnd = file.size();
    // The certificate table starts at a multiple of eight, so up to seven zeros separate it from
    // the archive.
    while (file.size() % 8)
        file += '\0';
    const size_t certificates = file.size();
    const std::string signature(1234, '\x30');
    file += signature;
    // Taken before the directory is filled in: the same bytes, but nothing in the header explains
    // those after the archive.
    std::string unsigned_ = file;
    // The security directory is number 4, so it lies at 64 + 24 + 96 + 32 = 216. Unlike the other
    // directories it holds an offset in the file and not an address in memory; the size follows
    // four bytes later.
    Set32(file, 0x40 + 24 + 96 + 4 * 8, static_cast<uint32_t>(certificates));
    Set32(file, 0x40 + 24 + 96 + 4 * 8 + 4, static_cast<uint32_t>(signature.size()));
    EXPECT_EQ(certificates, SignedDataEnd(Bytes(file), file.size()));
    const ZipIndex index = Index(file);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    // The padding belongs to neither side: the archive ends before it, the signed data after it.
    EXPECT_EQ(archiveEnd, index.archiveEnd);
    std::string bytes;
    EXPECT_EQ(ExtractStatus::Ok, ExtractZipEntry(Bytes(file), file.size(), index.entries[2], bytes));

    // Bytes after the archive that no signature accounts for.
    EXPECT_EQ(ZipError::NoArchive, Index(unsigned_).error);
    // Padding is zeros, less than eight of them.
    if (certificates > archiveEnd) {
        std::string dirty = file;
        dirty[archiveEnd] = 1;
        EXPECT_EQ(ZipError::NoArchive, Index(dirty).error);
    }
    // A directory pointing outside the file is no signature.
    std::string outside = file;
    // The size reaches past the end of the file. The directory is then ignored and the whole file
    // counts, which is the answer for an unsigned file too.
    Set32(outside, 0x40 + 24 + 96 + 4 * 8 + 4, 0x7fffffff);
    EXPECT_EQ(outside.size(), SignedDataEnd(Bytes(outside), outside.size()));
}

// The starter reads its file through a window that moves: a view is valid
// only until the next one. This source hands out each view in a buffer of
// its own and frees the one before, so a reader that keeps a pointer across
// views reads freed memory (AddressSanitizer stops it). It also counts the
// largest view asked for: the reader never needs the whole file at once.
class CMovingWindow : public CZipBytes {
public:
    // Keeps a reference, so the string must outlive the window and must not change while it is
    // read.
    explicit CMovingWindow(const std::string& file) : CZipBytes(file.size()), m_file(file) {}
    const unsigned char* View(uint64_t offset, size_t count) override
    {
        // Compared by subtraction, since offset + count could wrap around. The first test makes
        // sure that the difference is not negative.
        if (offset > m_file.size() || count > m_file.size() - offset)
            return nullptr;
        largest = std::max(largest, count);
        // The new buffer is allocated before reset frees the old one, so two views in a row have
        // different addresses and a stale pointer cannot happen to hit the new data.
        m_view.reset(new unsigned char[count + 1]);
        std::memcpy(m_view.get(), m_file.data() + offset, count);
        return m_view.get();
    }
    // Counts the views that were granted; requests outside the file return before it is updated.
    size_t largest = 0;

private:
    const std::string& m_file;
    std::unique_ptr<unsigned char[]> m_view;
};

TEST(ZipArchive, ReadsThroughAMovingWindowAsFromMemory)
{
    std::vector<PackItem> items = Items();
    // Larger than one piece of the reader, stored and deflated.
    std::string noise(3 << 20, '\0');
    uint32_t state = 1;
    // The top byte of a linear congruential generator whose arithmetic wraps at 32 bits: the same
    // noise in each run, and nothing for Deflate to gain, so the entry is stored.
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    items.push_back({"jre/lib/modules", noise});
    items.push_back({"jre/lib/text.txt", Big() + Big() + Big()});
    const std::string file = Pack(items);
    CMovingWindow window(file);
    const ZipIndex index = ReadZipIndex(window);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    ASSERT_EQ(items.size(), index.entries.size());
    for (size_t i = 0; i < items.size(); ++i) {
        std::string bytes;
        EXPECT_EQ(ExtractStatus::Ok, ExtractZipEntry(window, index.entries[i], bytes));
        EXPECT_EQ(items[i].bytes, bytes) << items[i].name;
    }
    // With 3 MB of stored noise in the archive, a limit of 1 MB proves that the entry was read in
    // several views.
    EXPECT_LE(window.largest, size_t(1) << 20);
    // The search ignores case and returns a pointer into the index itself, valid as long as the
    // index is.
    EXPECT_EQ(FindZipEntry(index, "SETUP.EXE"), &index.entries[3]);
    EXPECT_EQ(nullptr, FindZipEntry(index, "jre"));  // a folder is no file

    // A damaged stream reads as damaged through the window too.
    std::string cut = file;
    // Hits the deflated text near its start, in a copy, as the first window still refers to the
    // good file.
    cut[index.entries.back().dataOffset + 10] ^= 0x55;
    CMovingWindow damaged(cut);
    std::string bytes;
    EXPECT_EQ(ExtractStatus::Damaged, ExtractZipEntry(damaged, index.entries.back(), bytes));
}

// Text that LZMA packs well and Deflate less so: long repeats far apart.
std::string Varied(size_t size, uint32_t seed)
{
    // The same seed gives the same text. The numbers are the top 12 bits of the state (0 to 4095)
    // and one lower bit chooses the ending; the last line is cut to reach the exact size.
    std::string text;
    uint32_t state = seed;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "entry " + std::to_string(state >> 20) + (state & 0x100 ? " of the runtime\n" : "\n");
    }
    text.resize(size);
    return text;
}

// The stream fed to the decoder in pieces of a given size (0: whole), as the
// reader hands on the pieces of its window.
struct Feed {
    const std::string* data;
    size_t piece;
    // The decoder gets the header through its own argument, so the feed begins behind it.
    size_t at = kLzmaHeaderSize;
    std::string out;
    // The default is the largest size_t, which no output exceeds, so the sink lets everything
    // pass.
    size_t stopAfter = std::string::npos;
};

LzmaResult Decode(const std::string& packed, uint32_t size, size_t piece, std::string* out = nullptr,
                  size_t stopAfter = std::string::npos)
{
    // The values follow the order of the fields in Feed; a field added in between would shift
    // them.
    Feed feed{&packed, piece, kLzmaHeaderSize, std::string(), stopAfter};
    const LzmaResult result = LzmaDecode(
        Bytes(packed), size,
        [](void* context, const unsigned char** bytes) {
            Feed& f = *static_cast<Feed*>(context);
            // What is left, capped to the piece size. At the end this is 0, and returning 0 tells
            // the decoder that there is no more input. With 30 bytes left and pieces of 13 it
            // hands out 13, 13, 4 and then 0.
            size_t n = f.data->size() - f.at;
            if (f.piece && n > f.piece)
                n = f.piece;
            *bytes = Bytes(*f.data) + f.at;
            f.at += n;
            return static_cast<unsigned>(n);
        },
        [](void* context, unsigned char* bytes, unsigned count) {
            Feed& f = *static_cast<Feed*>(context);
            f.out.append(reinterpret_cast<const char*>(bytes), count);
            // Checked after appending, so the write that crosses the limit is still in the output.
            // A value other than 0 makes the decoder return Stopped.
            return f.out.size() > f.stopAfter ? 1 : 0;
        },
        &feed);
    // Filled after a failure too, with whatever was decoded until then.
    if (out)
        *out = feed.out;
    return result;
}

TEST(Lzma, RoundTripInAnyPiecesAndThroughAWrappingDictionary)
{
    // A dictionary of 4096 bytes for 300000 bytes of text makes the buffer wrap more than 70
    // times.
    struct Case {
        const char* what;
        std::string text;
        uint32_t dictionary;
    } cases[] = {
        {"one byte", "x", kLzmaDictionaryLimit},
        {"text", Big(), kLzmaDictionaryLimit},
        // Output larger than the dictionary: the decoder's buffer wraps.
        {"dictionary of 4 KB", Varied(300000, 7), 1 << 12},
        {"output beyond one piece", Varied(1500000, 9), kLzmaDictionaryLimit},
    };
    for (const Case& c : cases) {
        std::string packed;
        // The limit lies 100 bytes above the text's size because the stream of a single byte, with
        // header and end marker, is larger than the byte itself and would otherwise be turned
        // down.
        ASSERT_EQ(LzmaPacked::Smaller, LzmaCompress(c.text, c.text.size() + 100, packed, c.dictionary))
            << c.what;
        EXPECT_EQ(LzmaHeader::Good, CheckLzmaHeader(Bytes(packed))) << c.what;
        // The header has two bytes of version, two for the size of the properties, the properties
        // byte at 4 and the dictionary size at 5.
        const uint32_t dictionary = Get32(packed, 5);
        // The dictionary may shrink to the text's size but not below it, unless a smaller one was
        // asked for. From above it is bound by the size asked for or by 4096, whichever is larger.
        EXPECT_GE(dictionary, std::min<size_t>(c.text.size(), c.dictionary)) << c.what;
        EXPECT_LE(dictionary, std::max<size_t>(4096, c.dictionary)) << c.what;
        for (size_t piece : {size_t(0), size_t(1), size_t(13), size_t(4096)}) {
            // Pieces of one byte cost a callback for each packed byte, so they are left to the
            // shorter streams.
            if (piece == 1 && packed.size() > 100000)
                continue;
            std::string out;
            EXPECT_EQ(LzmaResult::Ok, Decode(packed, static_cast<uint32_t>(c.text.size()), piece, &out))
                << c.what << ", pieces of " << piece;
            // Compared as a bool, so that a failure does not print up to 1.5 MB of text twice.
            EXPECT_TRUE(out == c.text) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(Lzma, StreamsThatLieAreDamaged)
{
    const std::string text = Big();
    const uint32_t size = static_cast<uint32_t>(text.size());
    std::string good;
    ASSERT_EQ(LzmaPacked::Smaller, LzmaCompress(text, text.size(), good));
    // Each row has its own stream and declared size: the first ones change the stream under a true
    // size, the middle ones keep the stream and change the size.
    struct Case {
        const char* what;
        std::string packed;
        uint32_t size;
    } cases[] = {
        {"cut before the end marker", good.substr(0, good.size() - 6), size},
        {"cut in half", good.substr(0, good.size() / 2), size},
        {"only the header", good.substr(0, kLzmaHeaderSize), size},
        {"a byte after the end marker", good + '\0', size},
        {"declared one byte short: the stream runs past it", good, size - 1},
        {"declared one byte long: the stream ends early", good, size + 1},
        {"declared empty", good, 0},
        {"a flipped bit", good.substr(0, 200) + static_cast<char>(good[200] ^ 4) + good.substr(201), size},
    };
    // Pieces of 7 bytes put the fault behind many refills, where the decoder must notice it just
    // as it does with the whole stream at hand.
    for (const Case& c : cases)
        for (size_t piece : {size_t(0), size_t(7)})
            EXPECT_EQ(LzmaResult::Damaged, Decode(c.packed, c.size, piece)) << c.what << ", pieces of " << piece;
    // A write that fails stops it.
    EXPECT_EQ(LzmaResult::Stopped, Decode(good, size, 0, nullptr, 1000));
}

TEST(Lzma, PropertiesAndTheDictionaryLimit)
{
    std::string good;
    ASSERT_EQ(LzmaPacked::Smaller, LzmaCompress(Big(), Big().size(), good));
    // Worked examples for the properties byte: 0x66 is 102 = (2 * 5 + 1) * 9 + 3, and 0x67 is one
    // more, so lc becomes 4 and lc + lp is 5. The largest valid byte is (4 * 5 + 4) * 9 + 8 = 224
    // or 0xe0, which makes 0xe1 the first invalid one. The dictionary bytes 00 00 00 01 read as
    // 0x01000000, that is 16 MB.
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
        LzmaHeader header;
    } cases[] = {
        {"as written", 0, "", LzmaHeader::Good},
        {"properties of four bytes", 2, std::string("\x04\x00", 2), LzmaHeader::Bad},
        {"properties of 261 bytes", 2, std::string("\x05\x01", 2), LzmaHeader::Bad},
        {"lc, lp and pb out of range", 4, "\xe1", LzmaHeader::Bad},
        // The properties byte is (pb * 5 + lp) * 9 + lc; lc + lp sizes the model.
        {"lc 3, lp 1, pb 2: lc + lp at the limit", 4, "\x66", LzmaHeader::Good},
        {"lc 4, lp 0, pb 2: lc + lp at the limit", 4, "\x5e", LzmaHeader::Good},
        {"lc 0, lp 0, pb 0", 4, std::string("\x00", 1), LzmaHeader::Good},
        {"lc 3, lp 0, pb 4: pb at its most", 4, "\xb7", LzmaHeader::Good},
        {"lc 4, lp 1, pb 2: lc + lp one over", 4, "\x67", LzmaHeader::ModelTooLarge},
        {"lc 8, lp 4, pb 4: a model of 6 MB", 4, "\xe0", LzmaHeader::ModelTooLarge},
        {"dictionary at the limit", 5, std::string("\x00\x00\x00\x01", 4), LzmaHeader::Good},
        {"dictionary one byte over", 5, std::string("\x01\x00\x00\x01", 4), LzmaHeader::TooLarge},
        {"dictionary of 4 GB", 5, "\xff\xff\xff\xff", LzmaHeader::TooLarge},
    };
    for (const Case& c : cases) {
        std::string packed = good;
        // Replaces as many bytes as it inserts, so the stream keeps its length; the first row's
        // empty string changes nothing.
        packed.replace(c.at, c.bytes.size(), c.bytes);
        // The rows marked Good are not decoded: most of them name other properties than the stream
        // was packed with, so only the header can be judged.
        EXPECT_EQ(c.header, CheckLzmaHeader(Bytes(packed))) << c.what;
        // The decoder refuses them on its own too, before it allocates.
        if (c.header != LzmaHeader::Good)
            EXPECT_EQ(LzmaResult::Damaged, Decode(packed, static_cast<uint32_t>(Big().size()), 0)) << c.what;
    }
    // Nothing is written that is not smaller than the limit.
    std::string out;
    // The limit is exclusive: a stream of exactly that size is NotSmaller, and one byte more of
    // room lets it through.
    EXPECT_EQ(LzmaPacked::NotSmaller, LzmaCompress(Big(), good.size(), out));
    EXPECT_EQ(LzmaPacked::Smaller, LzmaCompress(Big(), good.size() + 1, out));
    EXPECT_EQ(good, out);
}

std::vector<PackItem> LzmaItems()
{
    // Added after the common items, so their positions hold and the new one is entry 6.
    std::vector<PackItem> items = Items();
    items.push_back({"jre/lib/modules", Varied(200000, 3)});
    return items;
}

TEST(ZipArchive, LzmaWhereSmallestAndDeflateAsBefore)
{
    const std::vector<PackItem> items = LzmaItems();
    // Packed without naming a method; the comparison with the explicit Deflate below pins down
    // that this is the default.
    const std::string file = Pack(items), deflated = file;
    std::string lzma = kStub, error;
    ASSERT_TRUE(AppendZipArchive(lzma, items, error, PackCompression::Lzma)) << error;
    std::string asked = kStub;
    ASSERT_TRUE(AppendZipArchive(asked, items, error, PackCompression::Deflate)) << error;
    EXPECT_EQ(deflated, asked);

    const ZipIndex index = Index(lzma);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    ASSERT_EQ(items.size(), index.entries.size());
    for (size_t i = 0; i < items.size(); ++i) {
        std::string bytes;
        EXPECT_EQ(ExtractStatus::Ok, ExtractZipEntry(Bytes(lzma), lzma.size(), index.entries[i], bytes));
        EXPECT_TRUE(items[i].bytes == bytes) << items[i].name;
    }
    const ZipIndex before = Index(deflated);
    // 14 is the ZIP format's number for LZMA.
    EXPECT_EQ(14, index.entries[2].method);  // text
    EXPECT_EQ(14, index.entries[6].method);
    EXPECT_EQ(0, index.entries[3].method);   // one byte: stored
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE(14, before.entries[i].method);
        // Asking for LZMA may not make an entry larger than it was before: the smallest form wins
        // for each entry.
        EXPECT_LE(index.entries[i].packedSize, before.entries[i].packedSize) << items[i].name;
    }
    EXPECT_LT(index.entries[6].packedSize, before.entries[6].packedSize);
    // Version 6.3 and the end marker's flag, in both headers.
    const size_t local = LocalHeader(lzma, 2), central = CentralHeader(lzma, 2);
    // Two fields in one value: version 63 (0x3f) in the lower half and the flags in the upper,
    // where bit 1 (value 2) announces the end marker.
    EXPECT_EQ(0x0002003fu, Get32(lzma, local + 4));
    EXPECT_EQ(0x0002003fu, Get32(lzma, central + 6));
    EXPECT_EQ(63, lzma[central + 4]);
    EXPECT_EQ(Pack(items, kStub).size(), deflated.size());
    std::string again = kStub;
    ASSERT_TRUE(AppendZipArchive(again, items, error, PackCompression::Lzma));
    EXPECT_EQ(lzma, again);
}

// An LZMA archive changed in one place: the index refuses what it can see in
// the records and the properties; the rest fails as it is unpacked.
TEST(ZipArchive, LzmaEntriesThatLieAreRefused)
{
    std::string good = kStub, error;
    ASSERT_TRUE(AppendZipArchive(good, LzmaItems(), error, PackCompression::Lzma)) << error;
    const ZipEntry big = Index(good).entries[6];
    ASSERT_EQ(14, big.method);
    const size_t central = CentralHeader(good, 6), local = LocalHeader(good, 6);
    // The entry's data begins with the LZMA header, so data + 2 is the size of the properties,
    // data + 4 their first byte and data + 5 the dictionary size.
    const size_t data = big.dataOffset;
    // Changes are strings here and not 32-bit values, so that a single byte can be replaced. Those
    // with zeros in them are given a length, or they would end at the first zero. The packed size
    // of 8 is one less than the 9 bytes of the LZMA header.
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, std::string>> changes;
        ZipError index;  // None: found as it is unpacked
    } cases[] = {
        {"dictionary over 16 MB", {{data + 5, std::string("\x00\x00\x00\x02", 4)}}, ZipError::Unsupported},
        {"bad properties", {{data + 4, "\xff"}}, ZipError::Damaged},
        {"properties of another size", {{data + 2, "\x06"}}, ZipError::Damaged},
        {"no end marker announced", {{central + 8, std::string("\0", 1)}, {local + 6, std::string("\0", 1)}},
         ZipError::Unsupported},
        {"shorter than its header",
         {{central + 20, std::string("\x08\0\0\0", 4)}, {local + 18, std::string("\x08\0\0\0", 4)}},
         ZipError::Damaged},
        {"wrong CRC", {{central + 16, "\x01"}, {local + 14, "\x01"}}, ZipError::None},
        {"packed shorter than declared", {}, ZipError::None},
        {"larger than declared", {}, ZipError::None},
        {"smaller than declared", {}, ZipError::None},
        {"a flipped byte", {{data + big.packedSize / 2, "\x5a"}}, ZipError::None},
        {"lc + lp over 4", {{data + 4, "\x67"}}, ZipError::Unsupported},
    };
    auto set = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Rows 6 to 8 are filled in by position, so a row inserted above them needs these numbers
    // changed too. Both headers get the same value, as otherwise the index would refuse the file.
    cases[6].changes = {{central + 20, set(big.packedSize - 1)}, {local + 18, set(big.packedSize - 1)}};
    cases[7].changes = {{central + 24, set(big.size - 1)}, {local + 22, set(big.size - 1)}};
    cases[8].changes = {{central + 24, set(big.size + 1)}, {local + 22, set(big.size + 1)}};
    for (const Case& c : cases) {
        std::string file = good;
        for (const auto& change : c.changes)
            file.replace(change.first, change.second.size(), change.second);
        const ZipIndex index = Index(file);
        EXPECT_EQ(c.index, index.error) << c.what << ": " << index.detail;
        if (c.index != ZipError::None)
            continue;
        std::string bytes;
        EXPECT_EQ(ExtractStatus::Damaged, ExtractZipEntry(Bytes(file), file.size(), index.entries[6], bytes))
            << c.what;
        // Even a stream that runs on may not deliver more than the declared size before it is
        // found out.
        EXPECT_LE(bytes.size(), big.size) << c.what;
    }
    // What setup-check and the starter's log tell of the properties.
    std::string model = good;
    // 0x67 means lc 4 and lp 1, a sum of 5. The text is compared word for word, so a new wording
    // in the reader has to be repeated here.
    model[data + 4] = '\x67';
    EXPECT_EQ(big.name + ": an LZMA model over 28 KB (lc + lp over 4)", Index(model).detail);
    // Cut off anywhere, the archive is refused before anything is unpacked.
    for (size_t length = Index(good).archiveStart; length < good.size(); length += 97)
        EXPECT_NE(ZipError::None, Index(good.substr(0, length)).error) << "cut at " << length;
    // A write that fails stops the unpacking.
    EXPECT_EQ(ExtractStatus::SinkFailed,
              ExtractZipEntry(
                  Bytes(good), good.size(), big,
                  [](void*, const unsigned char*, size_t) { return false; }, nullptr));
}

TEST(ZipArchive, LzmaReadsThroughAMovingWindow)
{
    // Packed larger than one piece of the reader's window: hexadecimal
    // digits at random pack to about half.
    std::string digits(2400000, '0');
    uint32_t state = 5;
    // The top four bits choose one of 16 digits, so each 8-bit character carries 4 bits of
    // information and the text cannot shrink much below half.
    for (char& c : digits)
        c = "0123456789abcdef"[(state = state * 1103515245u + 12345u) >> 28];
    std::vector<PackItem> items = {{"setup.exe", "MZ"}, {"jre/lib/modules", digits}};
    std::string file = kStub, error;
    ASSERT_TRUE(AppendZipArchive(file, items, error, PackCompression::Lzma)) << error;
    CMovingWindow window(file);
    const ZipIndex index = ReadZipIndex(window);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    ASSERT_EQ(14, index.entries[1].method);
    // Makes sure the test still tests something: about 1.2 million packed bytes exceed the 1048576
    // of the largest view, so the decoder has to be fed from more than one.
    ASSERT_GT(index.entries[1].packedSize, 1u << 20);
    std::string bytes;
    EXPECT_EQ(ExtractStatus::Ok, ExtractZipEntry(window, index.entries[1], bytes));
    EXPECT_TRUE(items[1].bytes == bytes);
    EXPECT_LE(window.largest, size_t(1) << 20);
}

// The digest must have 32 bytes; the result has 64 lower-case digits, the form of the expected
// values below.
std::string Hex(const unsigned char* digest)
{
    std::string text;
    for (int i = 0; i < 32; ++i) {
        // Two digits and the zero that snprintf appends.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        text += two;
    }
    return text;
}

TEST(ArchiveSeal, DigestIsSha256OfTheArchiveBytes)
{
    // The standard's examples, fed whole and in uneven pieces.
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.text.data());
        unsigned char digest[32];
        CSha256 whole;
        whole.Update(p, c.text.size());
        whole.Final(digest);
        EXPECT_EQ(c.digest, Hex(digest)) << c.text.size();
        CSha256 pieces;
        // The steps run 1, 4, 13, 40, 24, 73 and so on, between 1 and 97, so pieces end at odd
        // places in SHA-256's blocks of 64 bytes: the first four make 58 and the fifth crosses the
        // border. The last piece is cut to what is left, and for the empty text Update is not
        // called at all.
        for (size_t at = 0, step = 1; at < c.text.size(); at += step, step = step * 3 % 97 + 1)
            pieces.Update(p + at, std::min(step, c.text.size() - at));
        pieces.Final(digest);
        EXPECT_EQ(c.digest, Hex(digest)) << c.text.size();
    }

    // The archive's digest covers its first local header to its end record.
    const std::string file = Pack(Items());
    CMemoryBytes bytes(Bytes(file), file.size());
    const ZipIndex index = ReadZipIndex(bytes);
    unsigned char digest[32], expected[32];
    ASSERT_TRUE(ArchiveDigest(bytes, index, digest));
    CSha256 direct;
    // Hashes from behind the stub to the end of the file. That equals the archive's range because
    // nothing follows the end record here.
    direct.Update(Bytes(file) + kStub.size(), file.size() - kStub.size());
    direct.Final(expected);
    EXPECT_EQ(Hex(expected), Hex(digest));
}

TEST(ArchiveSeal, PeChecksumAsTheImageLoaderComputesIt)
{
    // A header and an odd length; the value worked by hand: the 16-bit words
    // added with their carries folded in, the checksum field counting as
    // zero, then the file's length.
    std::string pe(0x40 + 24 + 96, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3c] = 0x40;
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    pe += "\xff\xff\xff";
    // A leftover value in the checksum field. If it were counted, the sum would differ from the
    // one below.
    Set32(pe, 0x40 + 24 + 64, 0xdeadbeef);
    ASSERT_TRUE(WritePeChecksum(pe));
    // 'M''Z' = 0x5a4d, 0x40 at 0x3c, 'P''E' = 0x4550, 0xffff and 0x00ff.
    uint32_t sum = 0x5a4d + 0x40 + 0x4550 + 0xffff + 0xff;
    sum = (sum & 0xffff) + (sum >> 16);
    // A second fold, as the first can itself produce a carry; with these numbers it changes
    // nothing.
    sum = (sum & 0xffff) + (sum >> 16);
    EXPECT_EQ(sum + pe.size(), Get32(pe, 0x40 + 24 + 64));
    std::string notPe = "not a program";
    EXPECT_FALSE(WritePeChecksum(notPe));
}

}  // namespace
