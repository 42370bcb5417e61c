// Reading generated INI files of 1,000 to 100,000 entries in one section:
// the lookup per entry must not grow with the section.
#include "config/IniModel.h"

#include <benchmark/benchmark.h>

namespace {

// Answers the model's questions with fixed or echoed values, so no environment or disk access
// enters the measured time.
class Host : public IIniHost {
    std::string ExpandProcessEnvironment(const std::string& t) override { return t; }
    std::string GetEnvironmentValue(const std::string& n) override { return n; }
    bool IsExistingPath(const std::string&) override { return false; }
    std::string GetShortPath(const std::string&) override { return std::string(); }
    void WarnDuplicate(const std::string&) override {}
};

std::string Generate(int entries)
{
    std::string text = "[Setup]\r\nName=Bench\r\n[JVM_PROPERTIES]\r\n";
    // The number makes each key different, so no entry is a duplicate of another.
    for (int i = 0; i < entries; ++i)
        text += "com.example.property" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    return text;
}

void ReadEntries(benchmark::State& state)
{
    // Built once outside the timed loop; each pass then parses the same text into a fresh model.
    const std::string text = Generate(static_cast<int>(state.range(0)));
    Host host;
    for (auto _ : state) {
        CIniModel ini("bench.ini", host);
        ini.ReadText(text);
        benchmark::DoNotOptimize(ini.FindKey(1, "com.example.property0"));
    }
    // Counts entries, not passes: if the cost per entry is constant, items per second stay level
    // from 1,000 to 100,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(ReadEntries)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
