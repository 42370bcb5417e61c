/*
 * Puts the settings record into the state a run starts from, before other sources fill it. These
 * values differ from the member initializers in places: m_bExitImmediately is false after
 * construction and true after this call. Members not assigned here, such as m_strLogFile and
 * m_bDryRun, keep what they held.
 */
#include "config/Settings.h"

#include "java/JreJwsRules.h"

void CSetupSettings::SetDefaults()
{
    m_strName.clear();
    m_strDescription.clear();
    m_strVersion.clear();
    m_bExitImmediately = true;
    m_bDebug = false;
    m_bDebugLog = false;
    m_bQuiet = false;
    m_bCheckWinsockVersion = true;
    m_strAllowedWindowsVersions.clear();
    m_bRebootOnWinsockInstallation = false;
    m_bCheckMSVCRTVersion = false;
    m_bCheckWININET_DLL = false;
    m_bCheckDirectX = false;
    m_bInstallMSI = false;

    m_strInstallerJar = "setup*.jar";
    m_strClassPath = ".";
    m_strMainClass.clear();

    // The three numbers together make version 1.2.0.
    m_nRequiredMajorVersion = 1;
    m_nRequiredMinorVersion = 2;
    m_nRequiredBuildVersion = 0;
    m_bAllowHigherVersions = false;
    m_strRequiredVendor = "SUN";
    m_strRequiredType = "JRE";
    m_bUseInstalledJVM = false;
    m_strJVMPath = ".\\jre";
    m_strDestination.clear();
    m_strProgramParameters.clear();
    m_strJRESelfExtractorParameters.clear();
    m_strJREUninstallRegistryClassID.clear();
    m_strJREInstallerProductID.clear();
    m_strJVMOptions.clear();
    m_bFindModernRuntimes = false;
    m_strRequiredArchitecture.clear();

    m_bAcrobatInstallationRequired = false;
    m_strAcrobatSetupPath.clear();

    m_strJreSetupExe.clear();
    m_strWsSetupExe.clear();
    m_strWebStartPlayerURL = kDefaultWebStartPlayerURL;

    m_arrSilentJRESetupScript.clear();
    // Replaces the whole list, so a repeated call still leaves exactly one vendor, the same as
    // m_strRequiredVendor above.
    m_arrJVMVendors.assign(1, "SUN");
    m_arrJVMProperties.clear();

    m_bDebugJex = false;
    m_bUpdateEnvironment = false;
    m_bStopMySQL = false;
    m_bWebStart = false;
    m_bJreJws = false;
    m_bMsiPackage = false;
    m_strMsiPackage.clear();
}
