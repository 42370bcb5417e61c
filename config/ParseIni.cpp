#include "app/SetupApp.h"

bool CSetupApp::ParseIni(const std::string& /*iniFile*/)
{
    // Not built yet: no INI file is read, the defaults stay.
    return false;
}
