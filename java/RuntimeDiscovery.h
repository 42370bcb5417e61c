// Finds the Java runtimes today's vendors register: every layout of
// RuntimeRules in HKEY_LOCAL_MACHINE (both registry views on 64-bit Windows)
// and HKEY_CURRENT_USER, and JAVA_HOME. Each home is looked at on disk; no
// program in it is started or loaded.
#pragma once

#include "java/RuntimeRules.h"

#include <windows.h>

#include <string>
#include <vector>

// True on 64-bit Windows: always in a 64-bit build; a 32-bit build asks
// IsWow64Process, looked up at run time (systems without it are 32-bit).
bool IsWindows64();

// Every runtime found, one per home, settled; verdicts are the choice's.
std::vector<RuntimeCandidate> DiscoverRuntimes();

// What a Java home found some other way holds (the delivered one, or one
// registered by the INI file).
RuntimeCandidate DescribeJavaHome(const std::string& home);

// A path read from the registry for discovery, tidied: quotes around it
// and a trailing backslash removed. Every registry path of the
// discovery passes through here. view is 0 or a KEY_WOW64_* flag.
std::string ReadRegistryPath(HKEY root, REGSAM view, const std::string& key, const char* value);
