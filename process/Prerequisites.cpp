#include "app/SetupApp.h"

// The prerequisite stages. Each returns whether the run goes on.

bool CSetupApp::IsCRuntimeRecentEnough()
{
    // Not built yet: the C runtime counts as recent enough.
    return true;
}

bool CSetupApp::IsDirectXPresent()
{
    // Not built yet: no DirectX version is read.
    return false;
}

void CSetupApp::InstallWindowsInstaller()
{
    // Not built yet: nothing is installed.
}

bool CSetupApp::RunDirectXStage(int /*windowsVersion*/)
{
    // Not built yet: the run goes on.
    return true;
}

bool CSetupApp::RunWinsockStage()
{
    // Not built yet: the run goes on.
    return true;
}

void CSetupApp::InstallWebStartComponent()
{
    // Not built yet: nothing is installed.
}

bool CSetupApp::InstallCRuntime()
{
    // Not built yet: no installer is started, the run goes on.
    return false;
}
