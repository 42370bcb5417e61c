#include "app/SetupApp.h"

void CSetupApp::ShowHelpDialog()
{
    // Not built yet: the run ends without a dialog.
}
