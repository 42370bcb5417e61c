// The medium checker's inside, shared by its source files: the checker
// object, what it knows of the medium and of each INI file, small text
// helpers. Not for use outside check/.
#pragma once

#include "check/MediumCheck.h"
#include "config/AsciiCase.h"
#include "config/IniModel.h"
#include "config/IniSchema.h"
#include "pack/ProgramIdentity.h"

#include <map>
#include <string>
#include <vector>

namespace check {

// The medium's folder as the setup's paths are resolved against it.
extern const std::string kBase;

// Letters compared and lowered as ASCII, as the setup compares names.
inline char Lower(char c) { return LowerAscii(c); }
using ::EqualNoCase;
std::string LowerText(std::string s);
bool IsBlank(char c);  // a blank or a tab

// A text for a message, in double quotes, control bytes made visible.
std::string Quote(const std::string& text);
// "[name]"
std::string SectionName(const std::string& section);

// A setting's value as a message tells it: text in quotes, on or off, a number.
std::string SettingText(const IniKey& key, const CSetupSettings& s);

// The environment the checker assumes for the target machine. A variable it
// does not know is shown as a placeholder: its value is the machine's.
class CTargetHost : public IIniHost {
public:
    explicit CTargetHost(const std::vector<std::pair<std::string, std::string>>& environment)
        : m_environment(environment)
    {
    }

    const std::string* Find(const std::string& name) const
    {
        for (const auto& v : m_environment)
            if (EqualNoCase(v.first, name))
                return &v.second;
        return nullptr;
    }

    // One pass, as the system expands: known names are replaced, others stay.
    std::string ExpandProcessEnvironment(const std::string& text) override;
    std::string GetEnvironmentValue(const std::string& name) override
    {
        if (const std::string* value = Find(name))
            return *value;
        return name.empty() ? name : "<" + name + ">";
    }

    bool IsExistingPath(const std::string&) override { return false; }
    std::string GetShortPath(const std::string&) override { return std::string(); }
    void WarnDuplicate(const std::string&) override {}

private:
    const std::vector<std::pair<std::string, std::string>>& m_environment;
};

// What the checker knows of one INI file it read.
struct IniFacts {
    std::string file;  // as the medium spells it
    bool unreadable = false;
    std::map<std::string, int> sections;  // first header line
    std::map<std::pair<std::string, std::string>, int> lines;  // line of the value that counts
    std::map<std::pair<std::string, std::string>, std::string> values;  // as written

    int LineOf(const std::string& section, const std::string& key) const
    {
        auto k = lines.find({section, key});
        if (k != lines.end())
            return k->second;
        return SectionLine(section);
    }
    int SectionLine(const std::string& section) const
    {
        auto s = sections.find(section);
        return s == sections.end() ? 0 : s->second;
    }
    const std::string* ValueOf(const std::string& section, const std::string& key) const
    {
        auto v = values.find({section, key});
        return v == values.end() ? nullptr : &v->second;
    }
};

struct Where {
    Diagnostic::Origin origin = Diagnostic::Medium;
    int file = -1;  // index of the IniFacts
    int line = 0;
};

struct Found {
    bool exists = false;
    bool folder = false;
    bool outside = false;  // the path climbs out of the medium
    std::string asked;     // the path as asked for, tidied
    std::string actual;    // the path as the medium spells it
    bool caseDiffers = false;
};

struct Candidate {
    std::string identifier;
    Where where;
};

class CChecker {
public:
    CChecker(IMediumFiles& files, const CheckRequest& request)
        : m_files(files), m_request(request), m_host(request.environment)
    {
    }

    CheckResult Run();

private:
    // --- The medium
    const std::vector<MediumEntry>* Listing(const std::string& folder);
    Found Lookup(const std::string& rel);
    // A path of the settings made absolute as the setup does; false when it
    // lies outside the medium, rel then empty.
    static bool InMedium(const std::string& path, std::string& rel);
    std::string ChooseExe();

    // --- Diagnostics
    void Add(const Where& where, Severity severity, const char* rule, const std::string& message);
    Where At(int file, int line) const;
    Where WhereOf(const char* section, const char* key, bool fromOption) const;
    void CaseRule(const Where& where, const Found& found);

    // --- The INI files
    bool ReadIni(const std::string& name);
    int FileIndex(const std::string& actual) const;  // -1 for a file not read
    void Lint(IniFacts& f, int index, const std::string& bytes);
    void HeaderRules(int index, int line, const std::string& name);
    void EntryRules(int index, int line, const std::string& text, const IniLine& l,
                    const std::string& section, bool sawHeader, bool& reportedBeforeHeader);
    void ValueRules(const IniFacts& f, int index);
    void ListRules(CIniModel& model, const IniFacts& f, int index);
    void PercentRule(const Where& where, const std::string& label, const std::string& text);
    // The [Pack] section of the medium's own file: what setup-pack writes
    // onto the one-file program.
    void PackRules(const IniFacts& f, int index, ProgramIdentity& identity);
    // The message sections: identifiers, placeholders, tags, Language.
    void MessageRules(const Where& here, const IniLine& l);
    void LanguageRule(const IniFacts& f, int index, const std::vector<std::string>& given);

    // --- The settings
    void WindowsListRule();
    void JavaVersionRules();
    // early: the stages before the single-task modes run; normal: the run
    // goes on to the Java installer.
    void PrerequisiteRules(bool early, bool normal);
    void JreJwsRules(bool given);
    void WebStartRules();
    void JvmRules();
    // True for the jar form, jarPath then the jar as the command line names it.
    bool JarRules(std::string& jarPath);
    void ClassFormRules();
    void QuoteRules();
    std::string BuildCommand(bool jarForm, const std::string& jarPath);

    // Keys left out of a file that is read, told once the run is known:
    // a warning where the reading changes what this medium does.
    struct MissingKey {
        Where where;
        const IniKey* key;
        std::string message;
    };
    void MissingKeyRules(bool classForm);
    // A file of the medium's folder matches the jar pattern.
    bool DefaultMatchesAFile(const std::string& pattern);
    std::vector<MissingKey> m_missing;

    IMediumFiles& m_files;
    const CheckRequest& m_request;
    CTargetHost m_host;
    std::map<std::string, std::pair<bool, std::vector<MediumEntry>>> m_listings;
    std::vector<IniFacts> m_ini;
    int m_last = -1;  // the file whose values count
    std::vector<Diagnostic> m_out;
    CSetupSettings m_settings;
    CSetupSettings m_beforeOptions;
    std::vector<Candidate> m_candidates;
    std::string m_exeName;
    std::string m_launcher;  // the delivered launcher found, as a path of the medium
    ProgramIdentity m_identity;
    CMediumMessages m_messages;
};

}  // namespace check
