// What the seal costs a one-file run: the starter hashes its whole archive
// (SHA-256, ours) before it writes anything. Bytes per second of the digest
// over an archive in memory, as the starter reads it: 1 MB views.
#include "pack/ArchiveSeal.h"
#include "pack/ZipWriter.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ArchiveDigest(benchmark::State& state)
{
    std::string data(static_cast<size_t>(state.range(0)) << 20, '\0');
    uint32_t seed = 1;
    for (char& c : data)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    std::string file = "MZ", error;
    AppendZipArchive(file, {{"setup.exe", "x"}, {"jre/lib/modules", data}}, error);
    CMemoryBytes bytes(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    const ZipIndex index = ReadZipIndex(bytes);
    unsigned char digest[32];
    for (auto _ : state)
        benchmark::DoNotOptimize(ArchiveDigest(bytes, index, digest));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(index.archiveEnd - index.archiveStart));
}
BENCHMARK(BM_ArchiveDigest)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
