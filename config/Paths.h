// Paths from the settings, made absolute against the setup's folder, and
// folders created with their parents.
#pragma once

#include <string>

// The path made absolute against base (Windows form: drive, colon,
// backslashes). Only leading "..\" parts are resolved. Looks at no file.
// Both texts are in the ANSI code page given (config/AnsiText.h).
std::string ResolvePath(std::string base, std::string path, unsigned codePage);

// Creates the folder and every missing parent. False for a path shorter than
// four characters or when a parent could not be made; a folder that exists
// already, or cannot be made for another reason, is passed over. The current
// drive and directory of the process are left alone. (Win32 only.)
bool CreateDirectoryPath(const std::string& path);
