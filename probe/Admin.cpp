#include "probe/Admin.h"

bool IsUserAdministrator()
{
    // Not built yet: no administrator rights are assumed.
    return false;
}
