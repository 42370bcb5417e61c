// The one-file setup's archive reader on arbitrary bytes: no crash, no read
// outside the file, and what it accepts keeps its promises.
#include "pack/ZipArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const ZipIndex index = ReadZipIndex(data, size);
    if (index.error != ZipError::None) {
        if (!index.entries.empty())
            abort();
        return 0;
    }
    if (index.archiveEnd > size || index.archiveStart > index.archiveEnd)
        abort();
    for (const ZipEntry& e : index.entries) {
        if (!EntryNameProblem(e.name).empty() || e.dataOffset + e.packedSize > size)
            abort();
        uint64_t produced = 0;
        const ExtractStatus status = ExtractZipEntry(
            data, size, e,
            [](void* context, const unsigned char*, size_t n) {
                *static_cast<uint64_t*>(context) += n;
                return true;
            },
            &produced);
        if (produced > e.size || (status == ExtractStatus::Ok && produced != e.size))
            abort();
    }
    return 0;
}
