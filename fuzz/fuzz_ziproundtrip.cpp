// Bytes packed by setup-pack's writer and read back by the starter's reader:
// whatever the files hold, each method gives them back exactly, and the
// writer's choice is never larger than storing.
#include "pack/ZipArchive.h"
#include "pack/ZipWriter.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Each run sets up the encoders afresh, whose tables (half a megabyte and
// more) the C library would map and unmap every time: kept, a run costs the
// coding, not the page faults.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the method asked for and how many files (1 to 4) the
    // rest is cut into, at points the following bytes name.
    const PackCompression compression = data[0] & 1 ? PackCompression::Lzma : PackCompression::Deflate;
    const size_t files = 1 + ((data[0] >> 1) & 3);
    const char* rest = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    std::vector<PackItem> items;
    items.push_back({"dir/", ""});
    for (size_t i = 0; i < files; ++i) {
        size_t n = left;
        if (i + 1 < files && left > 0) {
            n = static_cast<unsigned char>(rest[0]) * 31 % (left + 1);
        }
        items.push_back({"dir/f" + std::to_string(i), std::string(rest, n)});
        rest += n;
        left -= n;
    }

    std::string file = "MZ", error;
    if (!AppendZipArchive(file, items, error, compression))
        abort();
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const ZipIndex index = ReadZipIndex(bytes, file.size());
    if (index.error != ZipError::None || index.entries.size() != items.size())
        abort();
    for (size_t i = 0; i < items.size(); ++i) {
        const ZipEntry& e = index.entries[i];
        if (e.method == 14 && compression != PackCompression::Lzma)
            abort();
        if (e.packedSize > items[i].bytes.size())
            abort();
        std::string back;
        if (ExtractZipEntry(bytes, file.size(), e, back) != ExtractStatus::Ok || back != items[i].bytes)
            abort();
    }
    return 0;
}
