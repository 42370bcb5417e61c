// Processor vendor and clock, gathered once when the application object is
// built.
#pragma once

#include <string>

class CProcessorInfo {
public:
    // Reads the registry; measures the clock (one second) when the registry
    // has no figure.
    CProcessorInfo();
    virtual ~CProcessorInfo() = default;

    std::string GetVendor() const { return m_strVendor; }
    // The clock rounded as the installer is told it.
    int GetSpeedMHz() const;

    // The clock from the time-stamp counter over one second, truncated; 0
    // when the processor has no time-stamp counter.
    static int MeasureClockMHz();

    std::string m_strVendor;
    int m_nMHz = 0;
};
