#include "config/Settings.h"

#include "config/IniSchema.h"

void CSetupSettings::SetDefaults()
{
    for (const IniKey& key : IniKeys())
        ApplyIniValue(key, key.defaultText, *this);

    m_arrSilentJRESetupScript.clear();
    m_arrJVMVendors.assign(1, "SUN");
    m_arrJVMProperties.clear();

    m_bDebugJex = false;
    m_bUpdateEnvironment = false;
    m_bStopMySQL = false;
    m_bWebStart = false;
    m_bJreJws = false;
    m_bMsiPackage = false;
    m_strMsiPackage.clear();
    m_bDryRun = false;
    m_bHelpRequested = false;
}
