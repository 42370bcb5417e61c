// Unpacks a one-file setup's archive into a folder with the starter's reader
// (the checks, the inflating and the CRC of every file), writing the files
// as the starter does, for a comparison with `unzip -q` (bench/onefile.sh).
// Usage: unpack_bench FILE DIR
#include "pack/ZipArchive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_bench FILE DIR\n");
        return 2;
    }
    // Mapped, as the starter maps its own file.
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
        std::fprintf(stderr, "unpack_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED)
        return 1;
    const auto* file = static_cast<const unsigned char*>(view);
    const ZipIndex index = ReadZipIndex(file, size);
    if (index.error != ZipError::None) {
        std::fprintf(stderr, "unpack_bench: %s\n", index.detail.c_str());
        return 1;
    }
    const std::string dir = std::string(argv[2]) + "/";
    mkdir(dir.c_str(), 0755);
    for (const ZipEntry& e : index.entries) {
        const std::string path = dir + e.name;
        if (e.folder) {
            mkdir(path.c_str(), 0755);
            continue;
        }
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            std::fprintf(stderr, "unpack_bench: cannot write %s\n", path.c_str());
            return 1;
        }
        const ExtractStatus status = ExtractZipEntry(
            file, size, e,
            [](void* context, const unsigned char* p, size_t n) {
                return std::fwrite(p, 1, n, static_cast<FILE*>(context)) == n;
            },
            out);
        std::fclose(out);
        if (status != ExtractStatus::Ok) {
            std::fprintf(stderr, "unpack_bench: %s: %s\n", e.name.c_str(),
                         status == ExtractStatus::Damaged ? "damaged" : "not written");
            return 1;
        }
    }
    return 0;
}
