// Start-up latency of setup.exe: the time from starting it on a medium with a
// delivered Java home to the moment the launcher runs, divided by the same
// time for a minimal program that only starts that launcher. The two are
// measured alternately; the median of the per-pair ratios is reported.
// A third program, measured in the same rounds, starts the launcher after
// reading the screen facts (the floor for any starter that passes them),
// and the median of setup's ratios to it is reported too.
//   startlatency.exe BINDIR MEDIUMDIR PAIRS
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double g_ticksPerMs = 0;

// Milliseconds from starting program (in folder dir) until the launcher
// stamped its start; negative on failure.
double Measure(const std::string& program, const std::string& dir)
{
    const std::string stamp = dir + "jre\\bin\\javaw.exe.stamp";
    DeleteFileA(stamp.c_str());
    std::string line = "\"" + program + "\"";
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.c_str(), &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 3000; ++i) {
        HANDLE f = CreateFileA(stamp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char buf[64] = {};
            DWORD got = 0;
            ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
            CloseHandle(f);
            if (got) {
                const long long stamped = std::atoll(buf);
                return (stamped - start.QuadPart) / g_ticksPerMs;
            }
        }
        Sleep(10);
    }
    return -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Copy(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startlatency BINDIR MEDIUMDIR PAIRS\n");
        return 2;
    }
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    g_ticksPerMs = freq.QuadPart / 1000.0;

    std::string bin = argv[1], dir = argv[2];
    if (bin.back() != '\\')
        bin += '\\';
    if (dir.back() != '\\')
        dir += '\\';
    const int pairs = std::atoi(argv[3]);
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "jre").c_str(), nullptr);
    CreateDirectoryA((dir + "jre\\bin").c_str(), nullptr);
    if (!Copy(bin + "setup.exe", dir + "setup.exe") || !Copy(bin + "minstart.exe", dir + "minstart.exe") ||
        !Copy(bin + "minscreen.exe", dir + "minscreen.exe") ||
        !Copy(bin + "stamp.exe", dir + "jre\\bin\\javaw.exe")) {
        std::fprintf(stderr, "cannot stage the medium in %s\n", dir.c_str());
        return 1;
    }
    HANDLE jar = CreateFileA((dir + "setup.jar").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(jar);

    std::vector<double> ratios, floorRatios;
    for (int i = 0; i < pairs; ++i) {
        const double setup = Measure(dir + "setup.exe", dir);
        const double minimal = Measure(dir + "minstart.exe", dir);
        const double screen = Measure(dir + "minscreen.exe", dir);
        if (setup < 0 || minimal <= 0 || screen <= 0) {
            std::fprintf(stderr, "pair %d failed (%.1f, %.1f, %.1f)\n", i, setup, minimal, screen);
            return 1;
        }
        ratios.push_back(setup / minimal);
        floorRatios.push_back(setup / screen);
        std::printf("pair %2d: setup %7.1f ms, minimal %7.1f ms, ratio %.3f; "
                    "with screen facts %7.1f ms, ratio %.3f\n",
                    i + 1, setup, minimal, setup / minimal, screen, setup / screen);
    }
    std::printf("median ratio over %zu pairs: %.3f\n", ratios.size(), Median(ratios));
    std::printf("median ratio to the starter that reads the screen facts: %.3f\n",
                Median(floorRatios));
    return 0;
}
