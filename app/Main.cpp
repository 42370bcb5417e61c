#include "app/SetupApp.h"

// The one application object; WinMain finds it through AfxGetApp.
CSetupApp theApp;
