// Windows' own error boxes off while the setup probes drives and files on
// them: an empty card reader or removable drive would otherwise bring up
// "There is no disk in the drive", which holds the run until somebody
// answers. The mode is inherited by the programs we start, so the previous
// one comes back at the end of the scope.
#pragma once

#include <windows.h>

class CQuietErrorMode {
public:
    CQuietErrorMode() : m_previous(SetErrorMode(kQuiet))
    {
        // Bits the caller had set stay set.
        SetErrorMode(m_previous | kQuiet);
    }
    ~CQuietErrorMode() { SetErrorMode(m_previous); }
    CQuietErrorMode(const CQuietErrorMode&) = delete;
    CQuietErrorMode& operator=(const CQuietErrorMode&) = delete;

    static const UINT kQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

private:
    UINT m_previous;
};
