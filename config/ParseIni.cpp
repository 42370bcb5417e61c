#include "app/SetupApp.h"

#include "config/IniFile.h"
#include "java/JvmLocator.h"

namespace {

// The text before the last "=" of an entry, and the text after it.
void SplitAtLastEquals(const std::string& entry, std::string& before, std::string& after)
{
    std::string::size_type eq = entry.rfind('=');
    std::string head = eq == std::string::npos ? entry : entry.substr(0, eq);
    std::string tail = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    before.swap(head);
    after.swap(tail);
}

}  // namespace

bool CSetupApp::ParseIni(const std::string& iniFile)
{
    CIniFile ini(iniFile);
    if (!ini.Read())
        return false;

    // Every key is assigned, found or not: a file that is read replaces the
    // defaults (and the values of a file read before) as a whole.
    auto flag = [&ini](const char* section, const char* key) { return ini.GetInt(section, key) > 0; };

    m_strName = ini.GetValue("Setup", "Name");
    m_strDescription = ini.GetValue("Setup", "Description");
    m_strVersion = ini.GetValue("Setup", "Version");
    m_bExitImmediately = flag("Setup", "ExitImmediately");
    const int debug = ini.GetInt("Setup", "Debug");
    m_bDebug = debug == 2;
    m_bDebugLog = debug == 1;
    m_bQuiet = flag("Setup", "Quiet");
    m_bCheckWinsockVersion = flag("Setup", "CheckWinsockVersion");

    m_strInstallerJar = ini.GetValue("Java", "InstallerJar");
    m_strClassPath = ini.GetValue("Java", "ClassPath");
    m_strMainClass = ini.GetValue("Java", "MainClass");

    m_nRequiredMajorVersion = ini.GetInt("JVM", "RequiredMajorVersion");
    m_nRequiredMinorVersion = ini.GetInt("JVM", "RequiredMinorVersion");
    m_nRequiredBuildVersion = ini.GetInt("JVM", "RequiredBuildVersion");
    m_bAllowHigherVersions = flag("JVM", "AllowHigherVersions");
    m_strRequiredVendor = ini.GetValue("JVM", "RequiredVendor");
    m_strRequiredType = ini.GetValue("JVM", "RequiredType");
    m_bUseInstalledJVM = flag("JVM", "UseInstalledJVM");
    m_strJVMPath = ini.GetValue("JVM", "Path");
    m_strDestination = ini.GetValue("JVM", "Destination");
    m_strProgramParameters = ini.GetValue("JVM", "ProgramParameters");
    m_strJRESelfExtractorParameters = ini.GetValue("JVM", "JRESelfExtractorParameters");
    m_strJREUninstallRegistryClassID = ini.GetValue("JVM", "JREUninstallRegistryClassID");
    m_strJREInstallerProductID = ini.GetValue("JVM", "JREInstallerProductID");
    m_strJVMOptions = ini.GetValue("JVM", "JVMOptions");
    m_bFindModernRuntimes = flag("JVM", "FindModernRuntimes");
    m_strRequiredArchitecture = ini.GetValue("JVM", "RequiredArchitecture");

    // The value is the caption and the member's name the text.
    if (m_bDebug)
        MessageBoxA(nullptr, "m_strJRESelfExtractorParameters",
                    m_strJRESelfExtractorParameters.c_str(), MB_OK);

    m_bAcrobatInstallationRequired = flag("Acrobat", "InstallationRequired");
    m_strAcrobatSetupPath = ini.GetValue("Acrobat", "SetupPath");
    m_strAllowedWindowsVersions = ini.GetValue("Setup", "AllowedWindowsVersions");
    m_bRebootOnWinsockInstallation = flag("Setup", "RebootOnWinsockInstallation");
    m_bCheckMSVCRTVersion = flag("Setup", "CheckMSVCRTVersion");
    m_bCheckWININET_DLL = flag("Setup", "CheckWININET_DLL");
    m_bCheckDirectX = flag("Setup", "CheckDirectX");
    m_bInstallMSI = flag("Setup", "InstallMSI");

    if (m_bDebug && m_bCheckMSVCRTVersion)
        MessageBoxA(nullptr, "parseini", "m_bCheckMSVCRTVersion is true", MB_OK);

    m_strJreSetupExe = ini.GetValue("SilentJRESetup", "jreSetupExe");
    m_strWsSetupExe = ini.GetValue("SilentJRESetup", "wsSetupExe");
    const std::string playerURL = ini.GetValue("SilentJRESetup", "WebStartPlayerURL");
    if (!playerURL.empty())
        m_strWebStartPlayerURL = playerURL;

    m_arrSilentJRESetupScript.clear();
    ini.GetSection("SilentJRESetupScript", m_arrSilentJRESetupScript);

    m_arrJVMVendors.clear();
    ini.GetSection("JVM_VENDORS", m_arrJVMVendors);
    for (std::string& vendor : m_arrJVMVendors) {
        std::string after;
        SplitAtLastEquals(vendor, vendor, after);
    }

    std::vector<std::string> registryKeys;
    ini.GetSection("JVM_REGISTRY_KEYS", registryKeys);
    for (const std::string& entry : registryKeys) {
        std::string identifier, key;
        SplitAtLastEquals(entry, identifier, key);
        if (m_pRegistry)
            m_pRegistry->AddCandidate(identifier, key);
    }

    // Appended: a second file adds its properties to those of the first.
    ini.GetSection("JVM_PROPERTIES", m_arrJVMProperties);
    return true;
}
