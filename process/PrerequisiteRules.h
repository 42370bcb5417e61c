// Decisions of the prerequisite stages that need no Windows calls: version
// verdicts, installer names and the texts shown to the user.
#pragma once

#include <string>

// Installers of the medium, in the setup's folder.
inline constexpr char kDirectXInstaller[] = "DirectX6_W98.exe";
inline constexpr char kWinsockInstaller[] = "w95ws2setup.exe";
inline constexpr char kWebStartInstaller[] = "WSSetup.exe";
// The Web Start installer for an NT machine without a logged-on administrator.
inline constexpr char kWebStartInstallerNoAdmin[] = "WSSetupNU.exe";
// The C runtime installer's name is this prefix and CRuntimeSuffix; the
// English one is the fallback.
inline constexpr char kCRuntimeInstallerPrefix[] = "vcredist";
inline constexpr char kCRuntimeInstallerFallback[] = "vcredist_enu.exe";

// The C runtime's file version text ("6.0.8797.0") is at least 6.0.8797.
bool IsCRuntimeVersionRecent(const std::string& fileVersion);

// The DirectX version from the registry, compared as text: at least "4.06.00".
// An empty value counts as "0.00.00".
bool IsDirectXVersionPresent(const std::string& registryVersion);
// The part of the registry value that is compared (and shown in debug mode).
std::string DirectXVersionPrefix(const std::string& registryVersion);

// The Windows Installer redistributable for a Windows version.
std::string WindowsInstallerRedistributable(int windowsVersion);

// "_deu.exe" for the German system languages, "_enu.exe" otherwise.
std::string CRuntimeSuffix(unsigned languageId);

std::string DirectXQuestion(const std::string& name, const std::string& osName);
std::string CRuntimeRestartQuestion(const std::string& name);
std::string InternetExplorerRequiredMessage(const std::string& name, const std::string& osName);

// What a child of the Winsock 2 installer's window tells by its text.
struct WinsockChildSigns {
    bool ok;          // an "OK" button (when it is visible)
    bool success;     // the success text
    bool clear;       // a text beginning with "." clears the success seen so far
};
WinsockChildSigns JudgeWinsockChildText(const std::string& text);

// Parameters for the Web Start component installer.
std::string WebStartParameters(bool quiet);
