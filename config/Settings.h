// The settings record of a run: every INI setting and command-line option.
// Portable: no Windows headers. CSetupApp inherits it, so the members are
// members of the application object. The INI keys, their defaults and the
// members they fill are declared in config/IniSchema.cpp.
#pragma once

#include <string>
#include <vector>

class CSetupSettings {
public:
    // Section Setup
    std::string m_strName;
    std::string m_strDescription;
    std::string m_strVersion;
    bool m_bExitImmediately = false;
    bool m_bDebug = false;
    bool m_bDebugLog = false;
    bool m_bQuiet = false;
    bool m_bCheckWinsockVersion = false;
    std::string m_strAllowedWindowsVersions;
    bool m_bRebootOnWinsockInstallation = false;
    bool m_bCheckMSVCRTVersion = false;
    bool m_bCheckWININET_DLL = false;
    bool m_bCheckDirectX = false;
    bool m_bInstallMSI = false;
    // Tells Windows 7 and later apart by their real version (off: every
    // NT 6.x and later reads as Vista).
    bool m_bIdentifyNewerWindows = false;
    // The log file of the run ("" for none) and unattended mode; the
    // options -log and -unattended set them too.
    std::string m_strLogFile;
    bool m_bUnattended = false;
    // The language of the texts shown: "" as the setup always spoke (English),
    // "auto" the user's, or a tag; the option -lang sets it too.
    std::string m_strLanguage;

    // Section Java
    std::string m_strInstallerJar;
    std::string m_strClassPath;
    std::string m_strMainClass;

    // Section JVM
    int m_nRequiredMajorVersion = 0;
    int m_nRequiredMinorVersion = 0;
    int m_nRequiredBuildVersion = 0;
    bool m_bAllowHigherVersions = false;
    std::string m_strRequiredVendor;
    std::string m_strRequiredType;
    bool m_bUseInstalledJVM = false;
    std::string m_strJVMPath;
    std::string m_strDestination;
    std::string m_strProgramParameters;
    std::string m_strJRESelfExtractorParameters;
    std::string m_strJREUninstallRegistryClassID;
    std::string m_strJREInstallerProductID;
    std::string m_strJVMOptions;
    // Opt-in: look for the runtimes today's vendors register as well.
    bool m_bFindModernRuntimes = false;
    std::string m_strRequiredArchitecture;

    // Section Acrobat (read and kept; no stage acts on them)
    bool m_bAcrobatInstallationRequired = false;
    std::string m_strAcrobatSetupPath;

    // Section SilentJRESetup
    std::string m_strJreSetupExe;
    std::string m_strWsSetupExe;
    // Remote address of the Web Start application manager written by the
    // -jrejws mode; the built-in address when the INI file names none.
    std::string m_strWebStartPlayerURL;

    // List sections
    std::vector<std::string> m_arrSilentJRESetupScript;
    std::vector<std::string> m_arrJVMVendors;
    std::vector<std::string> m_arrJVMProperties;

    // Set only by the command line
    bool m_bDebugJex = false;
    bool m_bUpdateEnvironment = false;
    bool m_bStopMySQL = false;
    bool m_bWebStart = false;
    bool m_bJreJws = false;
    bool m_bMsiPackage = false;
    std::string m_strMsiPackage;
    bool m_bDryRun = false;
    // The help dialog was asked for (-h), not caused by an unusable line.
    bool m_bHelpRequested = false;

    // The defaults of a run. They are assigned at the start of every run,
    // not by the constructor: an INI file that is read replaces them all.
    void SetDefaults();
};
