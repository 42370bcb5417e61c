#include "app/SetupApp.h"
#include "probe/WindowsVersion.h"

int CSetupApp::DetectWindowsVersion()
{
    // Not built yet: the version is unknown and has no name.
    m_strOSName.clear();
    return WV_UNKNOWN;
}

bool CSetupApp::IsWindowsVersionAllowed(const std::string& /*allowed*/)
{
    // Not built yet: every version is allowed.
    return true;
}
