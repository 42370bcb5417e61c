// The locator of installed Java virtual machines. It lives from the first
// step of a run until the program ends.
#pragma once

#include "config/AnsiPath.h"
#include "java/RuntimeRules.h"

#include <windows.h>

#include <string>
#include <vector>

class CJvmLocator {
public:
    CJvmLocator() = default;
    virtual ~CJvmLocator() = default;
    CJvmLocator(const CJvmLocator&) = delete;
    CJvmLocator& operator=(const CJvmLocator&) = delete;

    // True when D, Shift and Ctrl are all held down right now.
    bool IsDebugKeyDown() const;

    // Registers a Java virtual machine: its identifier and the registry key
    // below which its JavaHome value is stored. Kept only when its home holds
    // at least one launcher.
    void AddCandidate(const std::string& identifier, const std::string& registryKey);
    // An empty text leaves the preference as it was.
    void SetPreferredID(const std::string& identifier);

    // The launcher of the candidate named (or, for a name of one character or
    // none, of the preferred one), else of the newest SUN candidate; possibly
    // empty.
    std::string GetJavaExecutable(const std::string& name) const;
    std::string GetJavawExecutable(const std::string& name) const;
    std::string FindExecutable(const std::string& name, const std::string& kind) const;

    static int VersionFromText(const std::string& text);

    // The highest version registered for a vendor and type (-1 for none) and
    // the key that first held it; bestKey is left alone when nothing is found.
    int FindHighestVersion(const std::string& vendor, const std::string& type,
                           std::string& bestKey) const;
    void ScanVendorKey(const std::string& key, int& highest, std::string& bestKey) const;
    bool WalkRegTree(HKEY root, const std::string& path, int& highest, std::string& bestKey) const;

    // A value under HKEY_LOCAL_MACHINE, else under HKEY_CURRENT_USER; empty
    // when found nowhere.
    static std::string ReadRegistryString(const std::string& key, const std::string& valueName);
    // A value naming a path, read as ReadRegistryString reads it. On the NT
    // family a value that the ANSI code page cannot hold comes back in its
    // short form, without quotes. False when it has none: the path is then
    // empty and refused, when given, gets the value.
    static bool ReadRegistryPath(const std::string& key, const std::string& valueName,
                                 std::string& path, WideText* refused = nullptr);
    // A value naming a path, of one key opened with the access given (a
    // registry view may be part of it), in the form ReadRegistryPath gives;
    // false when either is missing or the path has no form in the code page.
    static bool ReadPathValue(HKEY root, REGSAM access, const std::string& key,
                              const std::string& valueName, std::string& text);

    // Today's runtimes (RuntimeDiscovery), found on first use; the choice
    // leaves its verdict on each.
    std::vector<RuntimeCandidate>& ModernRuntimes();

    std::string m_strPreferredID;
    std::vector<std::string> m_arrIDs;
    std::vector<std::string> m_arrRegistryKeys;
    std::vector<std::string> m_arrJavaExe;
    std::vector<std::string> m_arrJavawExe;
    std::vector<std::string> m_arrJviewExe;

    std::vector<RuntimeCandidate> m_arrRuntimes;
    bool m_bRuntimesFound = false;
    // What the Java installer is told of the launcher's runtime.
    RuntimeFacts m_chosenRuntime;
};
