// The locator of installed Java virtual machines. It lives from the first
// step of a run until the program ends.
#pragma once

#include <string>

class CJvmLocator {
public:
    CJvmLocator() = default;
    CJvmLocator(const CJvmLocator&) = delete;
    CJvmLocator& operator=(const CJvmLocator&) = delete;

    // True when D, Shift and Ctrl are all held down right now.
    bool IsDebugKeyDown() const;

    // Registers a Java virtual machine: its identifier and the registry key
    // below which its JavaHome value is stored.
    void AddCandidate(const std::string& identifier, const std::string& registryKey);
};
