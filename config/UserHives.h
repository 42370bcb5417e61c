// Who is logged on: the user hives below HKEY_USERS and whether an
// interactively logged-on user belongs to the local Administrators group.
// Nothing here shows a message; failures give false.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Appends the names of the user hives (".default" and "Classes" hives left
// out) to hives when given. True when at least one user of those hives who is
// logged on interactively is a member of the local Administrators group.
bool ScanUserHives(std::vector<std::string>* hives);

// True when the hive has a "Volatile Environment" key, which exists for the
// users who are logged on interactively.
bool HasVolatileEnvironment(HKEY users, const std::string& hive);

// True when the account (domain\user) is a member of the local Administrators
// group, directly or through other groups. False where netapi32.dll is
// missing (Windows 95, 98 and ME).
bool IsUserInAdministrators(const std::string& account);

// ScanUserHives without a list.
bool IsInteractiveUserAdmin();
