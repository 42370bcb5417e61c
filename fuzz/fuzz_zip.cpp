// The one-file setup's archive reader on arbitrary bytes: no crash, no read
// outside the file, and what it accepts keeps its promises. It reads once
// from memory and once through a window that moves as the starter's does
// (each view in a buffer of its own, the one before freed): both readings
// agree, and none uses a view after the next.
#include "pack/ZipArchive.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class CMovingWindow : public CZipBytes {
public:
    CMovingWindow(const unsigned char* data, size_t size) : CZipBytes(size), m_data(data) {}
    const unsigned char* View(uint64_t offset, size_t count) override
    {
        if (offset > m_size || count > m_size - offset)
            return nullptr;
        m_view.reset(new unsigned char[count + 1]);
        std::memcpy(m_view.get(), m_data + offset, count);
        return m_view.get();
    }

private:
    const unsigned char* m_data;
    std::unique_ptr<unsigned char[]> m_view;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const ZipIndex index = ReadZipIndex(data, size);
    CMovingWindow window(data, size);
    const ZipIndex windowed = ReadZipIndex(window);
    if (windowed.error != index.error || windowed.entries.size() != index.entries.size())
        abort();
    if (index.error != ZipError::None) {
        if (!index.entries.empty())
            abort();
        return 0;
    }
    if (index.archiveEnd > size || index.archiveStart > index.archiveEnd)
        abort();
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const ZipEntry& e = index.entries[i];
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
        std::string bytes;
        if (ExtractZipEntry(window, windowed.entries[i], bytes) != status)
            abort();
    }
    return 0;
}
