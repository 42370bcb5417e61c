/*
 * Maps INI sections and keys to members of CSetupSettings through two constant tables, and fills
 * the settings by walking them. ReadIniValues takes one value per row of kKeys and lets
 * ApplyIniValue convert it by type; ReadIniLists takes whole sections by the rows of kLists. Both
 * read through CIniModel, so values arrive with their %NAME% references expanded. The Find
 * functions and IsIniSection search the same tables, so a new row is known to them at once.
 */
#include "config/IniSchema.h"

#include "config/IniModel.h"

namespace {

using S = CSetupSettings;

// These helpers set the one member pointer that fits the type and leave the others null.
// ApplyIniValue chooses the pointer by type alone, so a row whose type and pointer disagree would
// go through a null member pointer.
constexpr IniKey Text(const char* section, const char* key, std::string S::*member,
                      const char* defaultText = "")
{
    return IniKey{section, key, IniType::String, defaultText, member, nullptr, nullptr, false};
}

constexpr IniKey Flag(const char* section, const char* key, bool S::*member,
                      const char* defaultText = "0")
{
    return IniKey{section, key, IniType::Flag, defaultText, nullptr, member, nullptr, false};
}

constexpr IniKey Number(const char* section, const char* key, int S::*member,
                        const char* defaultText)
{
    return IniKey{section, key, IniType::Integer, defaultText, nullptr, nullptr, member, false};
}

// As Text, but with keepWhenEmpty set: an empty or missing value leaves the member as it was.
constexpr IniKey KeptText(const char* section, const char* key, std::string S::*member,
                          const char* defaultText)
{
    return IniKey{section, key, IniType::String, defaultText, member, nullptr, nullptr, true};
}

// To add a key: its member in CSetupSettings and one row here, at the place
// where the setup is to read it.
constexpr IniKey kKeys[] = {
    Text("Setup", "Name", &S::m_strName),
    Text("Setup", "Description", &S::m_strDescription),
    Text("Setup", "Version", &S::m_strVersion),
    Flag("Setup", "ExitImmediately", &S::m_bExitImmediately, "1"),
    IniKey{"Setup", "Debug", IniType::Debug, "0", nullptr, nullptr, nullptr, false},
    Flag("Setup", "Quiet", &S::m_bQuiet),
    Flag("Setup", "CheckWinsockVersion", &S::m_bCheckWinsockVersion, "1"),

    Text("Java", "InstallerJar", &S::m_strInstallerJar, "setup*.jar"),
    Text("Java", "ClassPath", &S::m_strClassPath, "."),
    Text("Java", "MainClass", &S::m_strMainClass),

    Number("JVM", "RequiredMajorVersion", &S::m_nRequiredMajorVersion, "1"),
    Number("JVM", "RequiredMinorVersion", &S::m_nRequiredMinorVersion, "2"),
    Number("JVM", "RequiredBuildVersion", &S::m_nRequiredBuildVersion, "0"),
    Flag("JVM", "AllowHigherVersions", &S::m_bAllowHigherVersions),
    Text("JVM", "RequiredVendor", &S::m_strRequiredVendor, "SUN"),
    Text("JVM", "RequiredType", &S::m_strRequiredType, "JRE"),
    Flag("JVM", "UseInstalledJVM", &S::m_bUseInstalledJVM),
    Text("JVM", "Path", &S::m_strJVMPath, ".\\jre"),
    Text("JVM", "Destination", &S::m_strDestination),
    Text("JVM", "ProgramParameters", &S::m_strProgramParameters),
    Text("JVM", "JRESelfExtractorParameters", &S::m_strJRESelfExtractorParameters),
    Text("JVM", "JREUninstallRegistryClassID", &S::m_strJREUninstallRegistryClassID),
    Text("JVM", "JREInstallerProductID", &S::m_strJREInstallerProductID),
    Text("JVM", "JVMOptions", &S::m_strJVMOptions),
    Flag("JVM", "FindModernRuntimes", &S::m_bFindModernRuntimes),
    Text("JVM", "RequiredArchitecture", &S::m_strRequiredArchitecture),

    Flag("Acrobat", "InstallationRequired", &S::m_bAcrobatInstallationRequired),
    Text("Acrobat", "SetupPath", &S::m_strAcrobatSetupPath),

    Text("Setup", "AllowedWindowsVersions", &S::m_strAllowedWindowsVersions),
    Flag("Setup", "RebootOnWinsockInstallation", &S::m_bRebootOnWinsockInstallation),
    Flag("Setup", "CheckMSVCRTVersion", &S::m_bCheckMSVCRTVersion),
    Flag("Setup", "CheckWININET_DLL", &S::m_bCheckWININET_DLL),
    Flag("Setup", "CheckDirectX", &S::m_bCheckDirectX),
    Flag("Setup", "InstallMSI", &S::m_bInstallMSI),
    Flag("Setup", "IdentifyNewerWindows", &S::m_bIdentifyNewerWindows),
    Text("Setup", "LogFile", &S::m_strLogFile),
    Flag("Setup", "Unattended", &S::m_bUnattended),
    Text("Setup", "Language", &S::m_strLanguage),

    Text("SilentJRESetup", "jreSetupExe", &S::m_strJreSetupExe),
    Text("SilentJRESetup", "wsSetupExe", &S::m_strWsSetupExe),
    KeptText("SilentJRESetup", "WebStartPlayerURL", &S::m_strWebStartPlayerURL, ""),
};

// The Candidates row has no list member, because its entries go to the callback of ReadIniLists.
constexpr IniList kLists[] = {
    {"SilentJRESetupScript", IniListUse::Replace, &S::m_arrSilentJRESetupScript},
    {"JVM_VENDORS", IniListUse::CutAtLastEquals, &S::m_arrJVMVendors},
    {"JVM_REGISTRY_KEYS", IniListUse::Candidates, nullptr},
    {"JVM_PROPERTIES", IniListUse::Append, &S::m_arrJVMProperties},
};

// The same rule as CIniModel::GetInt, for a value already fetched: empty gives -1, so it differs
// from a written 0.
int IntegerOf(const std::string& value)
{
    return value.empty() ? -1 : AtoiValue(value);
}

}  // namespace

// The count comes from the array itself, so a new row needs no change here. The table lives as
// long as the program, and pointers to its rows stay valid.
IniTable<IniKey> IniKeys()
{
    return {kKeys, sizeof kKeys / sizeof kKeys[0]};
}

IniTable<IniList> IniLists()
{
    return {kLists, sizeof kLists / sizeof kLists[0]};
}

// Exact comparison, case included; null when no row matches. The result points into the table and
// is not to be freed.
const IniKey* FindIniKey(const std::string& section, const std::string& key)
{
    for (const IniKey& k : IniKeys())
        if (section == k.section && key == k.key)
            return &k;
    return nullptr;
}

const IniList* FindIniList(const std::string& section)
{
    for (const IniList& l : IniLists())
        if (section == l.section)
            return &l;
    return nullptr;
}

// A section counts as known when it is read as a list or has at least one row in kKeys.
bool IsIniSection(const std::string& section)
{
    if (FindIniList(section))
        return true;
    for (const IniKey& k : IniKeys())
        if (section == k.section)
            return true;
    return false;
}

void ApplyIniValue(const IniKey& key, const std::string& value, CSetupSettings& s)
{
    switch (key.type) {
    case IniType::String:
        // Without keepWhenEmpty, an empty value overwrites the member's earlier text.
        if (!(key.keepWhenEmpty && value.empty()))
            s.*key.text = value;
        break;
    case IniType::Flag:
        // Any positive number sets the flag: "2" gives true. "0", "yes" (read as 0) and an empty
        // value (-1) give false.
        s.*key.flag = IntegerOf(value) > 0;
        break;
    case IniType::Integer:
        // An empty value stores -1, not 0.
        s.*key.number = IntegerOf(value);
        break;
    // One key drives two members, which is why its row has no member pointer. 2 sets m_bDebug, 1
    // sets m_bDebugLog, and any other level, such as 3 or the -1 of an empty value, clears both;
    // they are never set together here.
    case IniType::Debug: {
        const int level = IntegerOf(value);
        s.m_bDebug = level == 2;
        s.m_bDebugLog = level == 1;
        break;
    }
    }
}

// Goes through the rows in table order. A key the model lacks arrives as "", which makes a flag
// false and an integer -1; the row's defaultText plays no part in this step.
void ReadIniValues(CIniModel& ini, CSetupSettings& settings)
{
    for (const IniKey& key : IniKeys())
        ApplyIniValue(key, ini.GetValue(key.section, key.key), settings);
}

// Each candidate is handed to addCandidate at once, in file order; the other lists are stored in
// the settings.
void ReadIniLists(CIniModel& ini, CSetupSettings& settings,
                  const std::function<void(const std::string&, const std::string&)>& addCandidate)
{
    for (const IniList& l : IniLists()) {
        // Must come before settings.*l.list is formed, since the member pointer of this row is
        // null.
        if (l.use == IniListUse::Candidates) {
            std::vector<std::string> entries;
            ini.GetSection(l.section, entries);
            for (const std::string& entry : entries) {
                std::string identifier, key;
                // The last '=' divides the entry, so the identifier may contain others: "a=b=c"
                // gives "a=b" and "c".
                SplitAtLastEquals(entry, identifier, key);
                addCandidate(identifier, key);
            }
            continue;
        }
        std::vector<std::string>& list = settings.*l.list;
        // GetSection only appends, so old contents must go first. Append keeps them, and reading
        // twice would therefore add the entries twice. For the cleared lists a missing section
        // means an empty list.
        if (l.use != IniListUse::Append)
            list.clear();
        ini.GetSection(l.section, list);
        if (l.use == IniListUse::CutAtLastEquals) {
            for (std::string& entry : list) {
                std::string after;
                // The entry is both the input and the first result; SplitAtLastEquals allows this.
                // The part after the '=' is dropped, so "x=y=1" stays in the list as "x=y".
                SplitAtLastEquals(entry, entry, after);
            }
        }
    }
}

// Without an '=' the whole entry becomes before, and after is empty.
void SplitAtLastEquals(const std::string& entry, std::string& before, std::string& after)
{
    std::string::size_type eq = entry.rfind('=');
    // Both parts are built before either result is touched, because before or after may be the
    // same string as entry. Assigning before directly would cut the entry while the tail still has
    // to be read from it.
    std::string head = eq == std::string::npos ? entry : entry.substr(0, eq);
    std::string tail = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    before.swap(head);
    after.swap(tail);
}
