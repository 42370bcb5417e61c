#pragma once

// True when a security descriptor that admits only the local Administrators
// group would grant this thread read access. The thread holds no
// impersonation token afterwards, whatever the outcome.
bool IsUserAdministrator();
