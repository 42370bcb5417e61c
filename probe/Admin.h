#pragma once

// True when the process runs with the rights of the local Administrators group.
bool IsUserAdministrator();
