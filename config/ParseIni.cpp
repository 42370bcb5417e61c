#include "app/SetupApp.h"

#include "config/IniFile.h"
#include "config/IniSchema.h"
#include "java/JvmLocator.h"

bool CSetupApp::ParseIni(const std::string& iniFile)
{
    CIniFile ini(iniFile);
    if (!ini.Read())
        return false;

    // Every key is assigned, found or not: a file that is read replaces the
    // defaults (and the values of a file read before) as a whole.
    ReadIniValues(ini, *this);

    // Each box follows the values it names; reading is silent, so nothing
    // shows where among the reads a box falls. The value is the caption and
    // the member's name the text.
    if (m_bDebug)
        MessageBoxA(nullptr, "m_strJRESelfExtractorParameters",
                    m_strJRESelfExtractorParameters.c_str(), MB_OK);
    if (m_bDebug && m_bCheckMSVCRTVersion)
        MessageBoxA(nullptr, "parseini", "m_bCheckMSVCRTVersion is true", MB_OK);

    ReadIniLists(ini, *this, [this](const std::string& identifier, const std::string& key) {
        if (m_pRegistry)
            m_pRegistry->AddCandidate(identifier, key);
    });
    return true;
}
