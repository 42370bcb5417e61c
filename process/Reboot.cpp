#include "process/Reboot.h"

#include <windows.h>
#include <setupapi.h>

void PromptRestart()
{
    SetupPromptReboot(nullptr, nullptr, FALSE);
}
