// Unpacks a one-file setup's archive into a folder with the starter's reader
// (the checks, the inflating and the CRC of every file), writing the files
// as the starter does, for a comparison with `unzip -q` (bench/onefile.sh).
// Usage: unpack_bench FILE DIR
#include "pack/ZipArchive.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_bench FILE DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
    const ZipIndex index = ReadZipIndex(file, bytes.size());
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
            file, bytes.size(), e,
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
