#include "app/SetupApp.h"

void CSetupApp::SetPreferredJVM()
{
    // Not built yet: no preference is handed to the locator.
}

bool CSetupApp::SelectJavaVM(std::string& /*javaExecutable*/)
{
    // Not built yet: no virtual machine is chosen, so the run ends here.
    return false;
}

void CSetupApp::StartJavaInstaller(const std::string& /*javaExecutable*/, int /*screenWidth*/,
                                   int /*screenHeight*/, int /*colorDepth*/)
{
    // Not built yet: nothing is started.
}
