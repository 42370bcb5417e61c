/*
 * Appends a complete ZIP archive to a string that may already hold other bytes. For each item a
 * local header, the name and the data go straight to the output, while the matching central
 * directory record gathers in a second string, which follows the last item together with the end
 * record. Each non-empty file is tried with deflate and, if asked, LZMA, and the smallest form is
 * kept. Sizes are checked against the 32-bit fields before they are narrowed. A failure returns
 * false with a reason, and items appended before it stay in the output.
 */
#include "pack/ZipWriter.h"

#include "pack/Lzma.h"
#include "pack/ZipArchive.h"

#include <zlib.h>

#include <cstdint>

namespace {

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// Raw deflate at the strongest level; false when zlib fails.
bool Deflate(const std::string& in, std::string& out)
{
    z_stream z = {};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the worst case, so the single Z_FINISH call below has room to end the
    // stream; anything but Z_STREAM_END counts as failure.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

// 1980-01-01 00:00:00, the first moment a ZIP time stamp can name.
const unsigned kDosTime = 0, kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

bool AppendZipArchive(std::string& out, const std::vector<PackItem>& items, std::string& error,
                      PackCompression compression)
{
    const uint64_t kLimit = 0xffffffffull;
    // 0xffff in the count field marks a ZIP64 archive, so 65534 items are the most that pass.
    if (items.size() >= 0xffff) {
        error = "more than 65534 files and folders";
        return false;
    }
    std::string central;
    std::string packed, lzma;
    for (const PackItem& item : items) {
        const std::string problem = EntryNameProblem(item.name);
        if (!problem.empty()) {
            error = item.name + ": the name holds " + problem;
            return false;
        }
        const bool folder = item.name.back() == '/';
        // Must come before the casts below: zlib and the size fields take 32 bits, and a larger
        // size would be cut silently.
        if (item.bytes.size() >= kLimit || out.size() >= kLimit) {
            error = "the medium is larger than 4 GiB";
            return false;
        }
        const uint32_t crc = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(item.bytes.data()),
                  static_cast<uInt>(item.bytes.size())));
        unsigned method = 0;
        // Points at whichever form wins; packed and lzma are reused by the next item, so the bytes
        // have to be appended within this pass.
        const std::string* data = &item.bytes;
        if (!folder && !item.bytes.empty()) {
            if (!Deflate(item.bytes, packed)) {
                error = item.name + ": compression failed";
                return false;
            }
            // A tie stays stored. If 100 bytes deflate to 60, method is 8 and LZMA then has to
            // beat 60.
            if (packed.size() < item.bytes.size()) {
                method = 8;
                data = &packed;
            }
            if (compression == PackCompression::Lzma) {
                const LzmaPacked result = LzmaCompress(item.bytes, data->size(), lzma);
                if (result == LzmaPacked::Failed) {
                    error = item.name + ": compression failed";
                    return false;
                }
                if (result == LzmaPacked::Smaller) {
                    method = 14;
                    data = &lzma;
                }
            }
        }
        // LZMA needs version 6.3 of the format and announces its end marker
        // (general-purpose bit 1).
        const unsigned version = method == 14 ? 63 : 20;
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // These 26 bytes, from the version to the extra field's length, are the same in the local
        // header and the central record, so they are built once and used twice.
        std::string header;
        Put16(header, version);  // needed to extract: 2.0 (deflate, folders) or 6.3
        Put16(header, method == 14 ? 2 : 0);  // flags
        Put16(header, method);
        Put16(header, kDosTime);
        Put16(header, kDosDate);
        Put32(header, crc);
        Put32(header, static_cast<uint32_t>(data->size()));
        Put32(header, static_cast<uint32_t>(item.bytes.size()));
        Put16(header, static_cast<unsigned>(item.name.size()));
        Put16(header, 0);  // extra field
        if (out.size() + 4 + header.size() + item.name.size() + data->size() > kLimit) {
            error = "the medium is larger than 4 GiB";
            return false;
        }
        Put32(out, 0x04034b50);
        out += header;
        out += item.name;
        out += *data;

        Put32(central, 0x02014b50);
        Put16(central, version);  // made by: MS-DOS attributes, the version needed
        central += header;
        Put16(central, 0);   // comment
        Put16(central, 0);   // disk
        Put16(central, 0);   // internal attributes
        Put32(central, folder ? 0x10 : 0);  // FILE_ATTRIBUTE_DIRECTORY
        Put32(central, offset);
        central += item.name;
    }
    // 22 is the end record without a comment: a 4-byte signature, four 2-byte fields, two 4-byte
    // fields and the 2-byte comment length.
    if (out.size() + central.size() + 22 > kLimit) {
        error = "the medium is larger than 4 GiB";
        return false;
    }
    const uint32_t centralAt = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(items.size()));
    Put16(out, static_cast<unsigned>(items.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralAt);
    Put16(out, 0);  // comment
    return true;
}
