#include "app/SetupApp.h"

bool CSetupApp::ParseCommandLine()
{
    // Not built yet: no option is looked at.
    return true;
}
