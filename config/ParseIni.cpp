#include "app/SetupApp.h"

#include "app/Effects.h"

#include "config/IniAdvice.h"
#include "config/IniFile.h"
#include "config/IniSchema.h"
#include "java/JvmLocator.h"
#include "ui/UiText.h"

bool CSetupApp::ParseIni(const std::string& iniFile)
{
    CIniFile ini(iniFile);
    bool utf8 = false;
    if (!ini.ReadSetupIni(utf8)) {
        Effects().Note({"INI file not read (missing or unreadable): ", iniFile.c_str()});
        return false;
    }
    Effects().Note({"INI file read: ", iniFile.c_str(), utf8 ? " (UTF-8)" : ""});
    m_messages = CMediumMessages();
    if (utf8)
        m_messages.Read(ini, nullptr);
    else
        m_messages.Read(ini, Utf8FromAnsi);
    m_bIniFileRead = true;
    for (const std::string& text : UnreadEntryTexts(ini))
        Effects().Note({"in ", iniFile.c_str(), ": ", text.c_str()});

    // Every key is assigned, found or not: a file that is read replaces the
    // defaults (and the values of a file read before) as a whole.
    ReadIniValues(ini, *this);

    // Each box follows the values it names; reading is silent, so nothing
    // shows where among the reads a box falls. The value is the caption and
    // the member's name the text; the log says what the box means.
    Effects().DebugBox(m_bDebug, m_strJRESelfExtractorParameters, "m_strJRESelfExtractorParameters",
                       MB_OK,
                       ("[JVM] JRESelfExtractorParameters is \"" + m_strJRESelfExtractorParameters +
                        "\" (the box shows it as its caption)")
                           .c_str());
    if (m_bCheckMSVCRTVersion)
        DebugBox("m_bCheckMSVCRTVersion is true", "parseini");

    ReadIniLists(ini, *this, [this](const std::string& identifier, const std::string& key) {
        if (m_pRegistry)
            m_pRegistry->AddCandidate(identifier, key);
    });
    return true;
}

void CSetupApp::NoteIniBesideProgram()
{
    const std::string module = GetModulePath(nullptr);
    const std::string beside = IniBesideProgram(module, m_strExeName, GetACP());
    if (!beside.empty() && FileExists(beside))
        Effects().Note({"the INI file is not in the current folder but beside the program: ",
                        beside.c_str(), "; setup.exe reads it from the current folder only"});
}
