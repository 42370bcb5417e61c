#include "probe/ProcessorInfo.h"

#include "probe/SystemFacts.h"

#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

namespace {

// GCC has no structured exception handling to catch the fault of a missing
// time-stamp counter, so ask the processor first. __get_cpuid also checks that
// CPUID itself exists (the EFLAGS ID bit), which early 486 processors lack.
bool HasTimeStampCounter()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const unsigned timeStampCounter = 1u << 4;  // feature bit in EDX of leaf 1
    return (edx & timeStampCounter) != 0;
}

}  // namespace

CProcessorInfo::CProcessorInfo()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0,
                      KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        // 64 bytes as before: a longer value is not read at all. One byte
        // more for a terminator the stored value may lack.
        char vendor[65] = {};
        DWORD size = 64;
        if (RegQueryValueExA(key, "VendorIdentifier", nullptr, nullptr, reinterpret_cast<BYTE*>(vendor),
                             &size) == ERROR_SUCCESS) {
            vendor[size < 64 ? size : 64] = '\0';
            m_strVendor = vendor;
        }
        DWORD mhz = 0;
        size = sizeof(mhz);
        if (RegQueryValueExA(key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&mhz), &size) ==
            ERROR_SUCCESS)
            m_nMHz = static_cast<int>(mhz);
        RegCloseKey(key);
    }
    // Without a time-stamp counter there is nothing to measure: 0, not 1.
    if (m_nMHz <= 0)
        m_nMHz = HasTimeStampCounter() ? MeasureClockMHz() + 1 : 0;
}

int CProcessorInfo::GetSpeedMHz() const
{
    return RoundSpeedMHz(m_nMHz);
}

int CProcessorInfo::MeasureClockMHz()
{
    if (!HasTimeStampCounter())
        return 0;
    const unsigned long long start = __rdtsc();
    Sleep(1000);
    const unsigned long long end = __rdtsc();
    return ClockMHzFromCycles(end - start);
}
