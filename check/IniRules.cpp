// The rules of reading an INI file: its lines, sections, keys and values.
#include "check/Checker.h"

#include "config/IniAdvice.h"
#include "config/Messages.h"

#include "java/JavaRules.h"
#include "java/JreJwsRules.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>

namespace check {

namespace {

// An integer written as setup.exe reads it: sign, digits, nothing else, in range.
bool IsPlainInteger(const std::string& v)
{
    // A lone sign fails at the next test: for "-" i starts at 1, which is already the length. An
    // empty text fails there too, with i at 0.
    size_t i = v.empty() || (v[0] != '+' && v[0] != '-') ? 0 : 1;
    if (i >= v.size())
        return false;
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
        // The cap keeps a long row of digits from overflowing. It is INT_MAX + 2, one above the
        // larger of the two limits below, so a capped number fails for either sign.
        n = std::min(n * 10 + (v[i] - '0'), static_cast<long long>(INT_MAX) + 2);
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    return v[0] == '-' ? n <= static_cast<long long>(INT_MAX) + 1 : n <= INT_MAX;
}

// Serves only the wording in ValueRules: such a word still draws the flag warning, which then adds
// that 1 is the value to write.
bool IsWordForOn(const std::string& v)
{
    static const char* const words[] = {"true", "yes", "on", "y", "t", "enabled", "enable"};
    for (const char* w : words)
        if (EqualNoCase(v, w))
            return true;
    return false;
}

// ValueRules stays silent on these words: flags are read as numbers, and a word without digits
// gives the "off" its author meant.
bool IsWordForOff(const std::string& v)
{
    static const char* const words[] = {"false", "no", "off", "n", "f", "disabled", "disable"};
    for (const char* w : words)
        if (EqualNoCase(v, w))
            return true;
    return false;
}

// vendor + "_" + type + "_" + a number, as the setup forms identifiers.
// Bytes above 0x7F that form UTF-8 sequences and nothing else.
bool LooksLikeUtf8(const std::string& text)
{
    // Plain ASCII is the same bytes in UTF-8 and in the ANSI code page, so without at least one
    // byte from 0x80 up there is nothing to warn about.
    bool high = false;
    for (char c : text)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    WideText wide;
    return high && WideFromUtf8(text, wide);
}

// Takes SUN_JRE_142: the last "_" is at 7 with "142" after it, the first at 3, and the gap of 4
// leaves room for a type. SUN_142 fails because both searches find the same "_", SUN__142 because
// the type between them is empty.
bool IsIdentifierForm(const std::string& id)
{
    const std::string::size_type last = id.rfind('_');
    if (last == std::string::npos || last + 1 >= id.size())
        return false;
    // The test above left at least one character after the last "_", so number[0] exists. One
    // minus sign is allowed; a minus with no digits behind it ends up empty and fails.
    std::string number = id.substr(last + 1);
    if (number[0] == '-')
        number.erase(0, 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string::size_type first = id.find('_');
    return first > 0 && first < last && last - first > 1;
}

}  // namespace

// Walks the file once, reports on its lines and fills f on the way. f has to be m_ini[index],
// because HeaderRules reaches the same sections through the index while the walk is still running.
void CChecker::Lint(IniFacts& f, int index, const std::string& bytes)
{
    // Returns before anything is stored, so a UTF-16 file keeps empty sections, lines and values
    // beside its unreadable mark. No line rule could say anything sensible about such bytes.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        f.unreadable = true;
        Add(At(index, 0), Severity::Error, "encoding",
            "the file is UTF-16 text: setup.exe reads bytes in the ANSI code page and finds none "
            "of its settings; save it in the ANSI code page");
        return;
    }
    // With the mark setup.exe reads the file as UTF-8 (config/Messages.h).
    const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // The mark is cut off so that the first line starts with its own first character; a "[" behind
    // three mark bytes would not be seen as the start of a header. The mark holds no line feed, so
    // line numbers stay the same.
    const std::string body = bom ? bytes.substr(3) : bytes;

    const size_t eof = bytes.find('\x1a');
    if (eof != std::string::npos) {
        // A Ctrl+Z at the very end, followed by nothing but blanks, line ends or more Ctrl+Z
        // bytes, loses no text and is passed over.
        const std::string rest = bytes.substr(eof + 1);
        if (rest.find_first_not_of(" \t\r\n\x1a") != std::string::npos) {
            const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(eof), '\n'));
            Add(At(index, line), Severity::Warning, "end-of-file",
                "a Ctrl+Z byte ends the file here: setup.exe reads nothing after it");
        }
    }

    std::string section;
    bool sawHeader = false;
    bool reportedBeforeHeader = false;
    // Line where each key was first given, for the duplicate message. f.lines holds the last line
    // instead, the one whose value counts.
    std::map<std::pair<std::string, std::string>, int> first;
    std::vector<std::string> languages;
    // section, sawHeader and the collections outside carry the state from one call to the next: an
    // entry belongs to the header seen last. A line that was cut arrives as several pieces with
    // rising place.piece.
    ForEachIniLinePlace(body, [&](const std::string& text, const IniLinePlace& place) {
        // Tested against 1 rather than "above 0", so a line cut into three or more pieces is
        // reported once.
        if (place.piece == 1)
            Add(At(index, place.number), Severity::Warning, "long-line",
                "the line is longer than 2047 bytes: setup.exe reads the rest as a line of its own");
        // The rest of a cut line is told above.
        const bool told = place.piece > 0;
        if (place.piece == 0 && place.cutAtZero)
            Add(At(index, place.number), Severity::Warning, "zero-byte",
                "the line holds a zero byte: setup.exe ignores the rest of the line");
        if (place.piece == 0 && text.find('\r') != std::string::npos)
            Add(At(index, place.number), Severity::Warning, "line-end",
                "the line holds a carriage return without a line feed: setup.exe reads on to the "
                "next line feed");

        // Later pieces are classified as well. They count as lines of their own for setup.exe, so
        // a header or entry in them has to change section and f even though the rules below stay
        // quiet about it.
        const IniLine l = ClassifyIniLine(text);
        if (l.kind == IniLine::Skip)
            return;
        if (l.kind == IniLine::Header) {
            section = l.name;
            sawHeader = true;
            std::string tag, canonical;
            if (IsMessageSection(l.name, &tag) && CanonicalLanguageTag(tag, canonical))
                languages.push_back(canonical);
            // Has to run before the header is stored below: HeaderRules takes a name already in
            // f.sections for a section opened earlier, and would otherwise do so at the first
            // header too.
            if (!told)
                HeaderRules(index, place.number, l.name);
            // The first header line is kept when a section is opened again. SectionLine and the
            // fallback in LineOf point there.
            if (!f.sections.count(l.name))
                f.sections[l.name] = place.number;
            return;
        }
        const std::pair<std::string, std::string> key(section, l.key);
        if (!told) {
            EntryRules(index, place.number, text, l, section, sawHeader, reportedBeforeHeader);
            // Limited to the message sections. With the mark present the file is read as UTF-8 and
            // the texts come out as written.
            if (!bom && IsMessageSection(section) && LooksLikeUtf8(l.value))
                Add(At(index, place.number), Severity::Warning, "utf8-without-mark",
                    "the text reads as UTF-8, but the file does not begin with the UTF-8 "
                    "byte-order mark: setup.exe reads it in the ANSI code page and shows other "
                    "characters; save the file as UTF-8 with the mark");
            auto earlier = first.find(key);
            if (earlier != first.end())
                Add(At(index, place.number), Severity::Warning, "duplicate-key",
                    (l.key.empty() ? std::string("the entry with the empty key")
                                   : "key " + Quote(l.key)) +
                        " is given again in " +
                        (section.empty() ? std::string("the lines before the first header")
                                         : SectionName(section)) +
                        " (first at line " + std::to_string(earlier->second) +
                        "): setup.exe stops at every start with \"Warning: Duplicate Entry\" "
                        "and takes this later value");
        }
        first.emplace(key, place.number);
        f.lines[key] = place.number;
        f.values[key] = l.value;
    });
    // Waits for the end of the walk, as a message section may come after the Language setting that
    // needs it.
    LanguageRule(f, index, languages);
}

// given holds the canonical tags of the file's message sections. A missing, empty or "auto" value
// asks for no particular language, so there is nothing to test.
void CChecker::LanguageRule(const IniFacts& f, int index, const std::vector<std::string>& given)
{
    const std::string* value = f.ValueOf("Setup", "Language");
    if (!value || value->empty() || EqualNoCase(*value, "auto"))
        return;
    const Where here = At(index, f.LineOf("Setup", "Language"));
    std::string tag;
    if (!CanonicalLanguageTag(*value, tag)) {
        Add(here, Severity::Warning, "language",
            "Language=" + *value + " is no language tag (a language such as \"de\", with an "
            "optional region, \"pt-BR\"), nor \"auto\": setup.exe chooses as for auto");
        return;
    }
    // English and German are built into setup.exe and count as given even when the file has no
    // section for them.
    std::vector<std::string> shown = given;
    shown.push_back("en");
    shown.push_back("de");
    // The primary language is enough: pt-BR is satisfied by a section for pt or for pt-PT. Both
    // sides are canonical tags, so a plain comparison will do.
    for (const std::string& t : shown)
        if (t == tag || t == PrimaryLanguage(tag) || PrimaryLanguage(t) == PrimaryLanguage(tag))
            return;
    Add(here, Severity::Warning, "language",
        "Language=" + *value + " names a language the medium cannot show: it gives no "
        "[Messages." + tag + "] and setup.exe has only English and German built in; it "
        "chooses as for auto");
}

void CChecker::MessageRules(const Where& here, const IniLine& l)
{
    // An unknown name ends the rule here, because the placeholder tests need the table entry that
    // belongs to the id.
    MessageId id;
    if (!FindMessageId(l.key, id)) {
        const std::string near = NearestMessageName(l.key);
        Add(here, Severity::Warning, "unknown-message",
            "message " + Quote(l.key) + " is not known" +
                (near.empty() ? std::string(": setup.exe passes it over")
                              : ": did you mean " + Quote(near) + "?"));
        return;
    }
    const MessageEntry& m = MessageOf(id);
    // The blanks at both ends let the search below match whole names: " product " is not found
    // inside " productname ".
    const std::string known = std::string(" ") + m.placeholders + " ";
    std::vector<std::string> used = PlaceholdersIn(l.value);
    std::string list;  // "{product}, {windows}"
    // Each blank becomes "}, {" and the outer braces follow after the loop: "product windows"
    // turns into "{product}, {windows}". An empty list gets no braces, which lets the message say
    // that there are none.
    for (const char* p = m.placeholders; *p; ++p)
        list += *p == ' ' ? std::string("}, {") : std::string(1, *p);
    if (!list.empty())
        list = "{" + list + "}";
    for (const std::string& name : used)
        if (known.find(" " + name + " ") == std::string::npos)
            Add(here, Severity::Warning, "unknown-placeholder",
                "{" + name + "} is no placeholder of " + m.name + ": it is shown as it stands" +
                    (list.empty() ? std::string("; it has none") : "; it knows " + list));
    // Cuts the list at blanks: for "a b" the first name ends at 1, the second starts at 2 and ends
    // at the length 3, and a = 4 ends the loop. Names must be parted by single blanks; a double
    // one would yield an empty name and a false warning.
    const std::string required = m.required;
    for (size_t a = 0; a < required.size();) {
        size_t b = required.find(' ', a);
        if (b == std::string::npos)
            b = required.size();
        const std::string name = required.substr(a, b - a);
        if (std::find(used.begin(), used.end(), name) == used.end())
            Add(here, Severity::Warning, "missing-placeholder",
                std::string("the text of ") + m.name + " leaves out {" + name +
                    "}: the message loses what it is about");
        a = b + 1;
    }
}

void CChecker::HeaderRules(int index, int line, const std::string& name)
{
    IniFacts& f = m_ini[static_cast<size_t>(index)];
    // Looks at the headers before this one, as Lint stores the name only after this call.
    auto seen = f.sections.find(name);
    std::string tag, canonical;
    if (IsMessageSection(name, &tag)) {
        // A header with an empty tag is accepted. A bad tag is told at its first header and not at
        // repeats.
        if (!tag.empty() && !CanonicalLanguageTag(tag, canonical) && seen == f.sections.end())
            Add(At(index, line), Severity::Warning, "message-section",
                "section " + SectionName(name) + " names no language: after \"Messages.\" "
                "comes a tag such as \"fr\" or \"pt-BR\"; setup.exe reads none of its texts");
        return;
    }
    // Opening a known section twice is only a note, because no entry is lost: both blocks are read
    // as one section.
    if (IsIniSection(name) || name == kPackSection) {
        if (seen != f.sections.end())
            Add(At(index, line), Severity::Note, "section-again",
                "section " + SectionName(name) + " is opened again (first at line " +
                    std::to_string(seen->second) + "): its entries join the first block");
        return;
    }
    // An unknown section is told once, at its first header. EntryRules relies on this and passes
    // over the entries in it.
    if (seen != f.sections.end())
        return;

    Add(At(index, line), Severity::Warning, "unknown-section", UnknownSectionText(name));
}

// The tests run from the shape of the line to its meaning, and most findings return at once, so a
// line that is misread as a whole does not also draw an unknown-key warning. reportedBeforeHeader
// belongs to Lint and lasts for the whole file.
void CChecker::EntryRules(int index, int line, const std::string& text,
                          const IniLine& l, const std::string& section, bool sawHeader,
                          bool& reportedBeforeHeader)
{
    const Where here = At(index, line);
    const size_t firstText = text.find_first_not_of(" \t");
    std::string trimmed = text;
    // Trailing blanks are dropped in a copy, which serves the header test below; the messages show
    // the line as it stands.
    while (!trimmed.empty() && IsBlank(trimmed.back()))
        trimmed.pop_back();
    if (text[0] == ';') {
        Add(here, Severity::Warning, "comment",
            "\";\" does not start a comment: the line is an entry; comments start with \"#\" "
            "or \"'\"");
        return;
    }
    if (firstText == std::string::npos) {
        Add(here, Severity::Warning, "blank-line",
            "the line holds only blanks: it is an entry with the empty key, not an empty line");
        return;
    }
    if (firstText > 0 && (text[firstText] == '#' || text[firstText] == '\'')) {
        Add(here, Severity::Warning, "comment",
            "the line is no comment: only a \"#\" or \"'\" as its very first character starts "
            "one, so it is an entry");
        return;
    }
    // For "[Setup] " the trimmed copy ends in "]" while the line itself does not, which is why it
    // was classified as an entry. Lines of blanks have returned above, so back() has a character
    // to look at.
    if (text[0] == '[' && trimmed.back() == ']') {
        Add(here, Severity::Warning, "header",
            Quote(text) + " is no section header: a blank follows \"]\", so the line is an entry" +
                (section.empty() ? std::string() : " of " + SectionName(section)));
        return;
    }
    if (!sawHeader) {
        // One warning stands for the whole block before the first header, however many entries it
        // has.
        if (!reportedBeforeHeader)
            Add(here, Severity::Warning, "before-header", kEntriesBeforeHeaderText);
        reportedBeforeHeader = true;
        return;
    }

    // Looks at the raw line, because an empty key alone does not tell "text" from "=text".
    const bool noEquals = text.find('=') == std::string::npos;
    const IniList* list = FindIniList(section);
    if (list) {
        if (noEquals && list->use == IniListUse::Append)
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": the installer gets it as the value of a property with "
                "the empty name, -D=" + QuotedPropertyValue(l.value, kMediumCodePage));
        else if (noEquals && list->use == IniListUse::Candidates)
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": it names no registry key, so no Java is registered");
        else if (noEquals && list->use == IniListUse::Replace) {
            // Built by the function that makes the answer script's text, so that the message shows
            // the line in its form. Cutting two characters relies on that text ending in a
            // two-character line end.
            std::string scriptLine = SilentScriptText({"=" + l.value});
            scriptLine.resize(scriptLine.size() - 2);  // the line end
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": the answer script gets it as " + Quote(scriptLine));
        }
    } else if (IsIniSection(section)) {
        if (noEquals) {
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": it is read as a value with the empty key");
            return;
        }
        // An empty answer means that the key is known. For an unknown key the value does not
        // matter, so the comment test below is skipped.
        const std::string unknown = UnknownKeyText(section, l.key);
        if (!unknown.empty()) {
            Add(here, Severity::Warning, "unknown-key", unknown);
            return;
        }
    } else if (IsMessageSection(section)) {
        if (!noEquals)
            MessageRules(here, l);
        return;
    } else {
        return;  // told once at the header
    }

    // Reached by list entries and known keys. A blank or tab must stand before the sign, so "a#b"
    // passes; for "1 # on" the match is at 1 and the message shows "# on". The first pattern that
    // matches ends the search, which keeps it to one warning a line.
    for (const char* comment : {" #", "\t#", " ;", "\t;"}) {
        const size_t at = l.value.find(comment);
        if (at != std::string::npos) {
            Add(here, Severity::Warning, "comment",
                "the value includes " + Quote(l.value.substr(at + 1)) +
                    ": setup.exe knows no comments at the end of a line");
            break;
        }
    }
}

std::string SettingText(const IniKey& key, const CSetupSettings& s)
{
    // text, flag and number in the key are pointers to members, so s.*key.text reads the very
    // field that the key sets. Debug has two fields behind it, and debug mode is named before the
    // log when both are on.
    switch (key.type) {
    case IniType::String: return Quote(s.*key.text);
    case IniType::Flag: return s.*key.flag ? "on" : "off";
    case IniType::Integer: return std::to_string(s.*key.number);
    case IniType::Debug: return s.m_bDebug ? "debug mode" : s.m_bDebugLog ? "the debug log" : "off";
    }
    return std::string();
}

void CChecker::ValueRules(const IniFacts& f, int index)
{
    // Goes through the table of known keys, not through the file, since a key that was left out
    // can be noticed no other way.
    for (const IniKey& key : IniKeys()) {
        const std::string* value = f.ValueOf(key.section, key.key);
        // For a key that is not in the file this is the section's first header line, or 0 if the
        // section is missing as well.
        const Where where = At(index, f.LineOf(key.section, key.key));
        const std::string written = std::string(key.key) + "=" + (value ? *value : "");
        // An empty text is what an author means by it; an empty number or
        // flag reads as -1, which nobody writes on purpose.
        if (!value || (value->empty() && key.type != IniType::String)) {
            // Both copies start from the defaults and differ only in this key: one reads an empty
            // text, the other the key's default text. Comparing what they show keeps harmless gaps
            // quiet: an integer with default 5 reads as -1 and is told, one with default -1 is
            // not.
            CSetupSettings missing, byDefault;
            missing.SetDefaults();
            byDefault.SetDefaults();
            ApplyIniValue(key, "", missing);
            ApplyIniValue(key, key.defaultText, byDefault);
            const std::string now = SettingText(key, missing), def = SettingText(key, byDefault);
            // A value that is present but empty is told at once; a missing key goes to m_missing
            // for later. That entry keeps the address of key, so the table behind IniKeys() has to
            // outlive it.
            const std::string message =
                (value ? Quote(written) + " reads as "
                       : SectionName(key.section) + " has no " + Quote(key.key) +
                             ": it reads as ") +
                now + ", not as its default " + def +
                (value ? "" : "; a file that is read replaces every default");
            // Whether a key left out changes this medium's run is known once
            // every file and option is read.
            if (now != def && value)
                Add(where, Severity::Warning, "missing-key", message);
            else if (now != def)
                m_missing.push_back(MissingKey{where, &key, message});
            continue;
        }
        // A text needs no number test, and a value with "%" has its number only after the
        // variables are replaced.
        if (key.type == IniType::String || value->empty() || value->find('%') != std::string::npos)
            continue;
        CSetupSettings read;
        ApplyIniValue(key, *value, read);
        const int number = AtoiValue(*value);
        // number is what a lenient read gives, plain whether the whole text is a number. "10MB"
        // gives 10 but is not plain, and that gap is what the integer and flag warnings are about.
        const bool plain = IsPlainInteger(*value);
        if (key.type == IniType::Integer && !plain) {
            Add(where, Severity::Warning, "integer",
                Quote(written) + " reads as " + std::to_string(number) +
                    ": an integer ends at the first character that is not a digit");
        } else if (key.type == IniType::Flag && !plain && !IsWordForOff(*value)) {
            Add(where, Severity::Warning, "flag",
                Quote(written) + " reads as " + std::to_string(number) + ", so the flag is " +
                    SettingText(key, read) + ": flags are numbers" +
                    (IsWordForOn(*value) ? ", 1 switches it on" : ""));
        } else if (key.type == IniType::Debug) {
            // Words for off are not excused here as they are for flags. "2x" is not plain but
            // still reads as 2, so the warning says that debug mode is on; a plain 0 draws no
            // message.
            if (!plain || (number != 0 && number != 1 && number != 2))
                Add(where, Severity::Warning, "flag",
                    Quote(written) + " reads as " + std::to_string(number) +
                        ": only 2 (debug mode) and 1 (the debug log) mean something, so " +
                        (number == 2 ? "debug mode is on"
                         : number == 1 ? "the debug log is on"
                                       : "both are off"));
            else if (number == 2)
                Add(where, Severity::Note, "debug",
                    Quote(written) + " shows a message box at every step: do not ship the "
                                     "medium so");
            else if (number == 1)
                Add(where, Severity::Note, "debug",
                    Quote(written) + " starts the installer with java.exe in a console window "
                                     "and asks it for a debug log");
        }
    }

    // References to environment variables, in every setting and list entry.
    for (const auto& entry : f.values) {
        const std::string& section = entry.first.first;
        const std::string& key = entry.first.second;
        // A list entry is tested as name and value together, so a reference may open in the name
        // and close in the value: "A%B=C%" refers to "B=C". Entries of sections outside the lists
        // and the known keys are not tested.
        if (FindIniList(section)) {
            PercentRule(At(index, f.LineOf(section, key)), "the entry",
                        key + "=" + entry.second);
        } else if (FindIniKey(section, key)) {
            PercentRule(At(index, f.LineOf(section, key)), Quote(key), entry.second);
        }
    }
}

void CChecker::PercentRule(const Where& where, const std::string& label, const std::string& text)
{
    std::vector<std::string> unknown;
    size_t i = 0;
    for (;;) {
        const size_t open = text.find('%', i);
        // Without an opening sign npos is passed on. Searching from npos + 1 would wrap to 0 and
        // start again at the beginning of the text.
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(open + 1, close - open - 1);
        // A closing sign does not open the next reference: "%A%B%C%" refers to A and C, and B is
        // plain text. A single sign left over, as in "100%", ends the loop without a message.
        i = close + 1;
        if (name.empty()) {
            Add(where, Severity::Warning, "percent",
                "\"%%\" in " + label + " vanishes: a percent sign cannot be escaped");
            continue;
        }
        if (name.find_first_of(" \t") != std::string::npos) {
            Add(where, Severity::Warning, "percent",
                "in " + label + " the text " + Quote(name) +
                    " between two \"%\" signs is taken as the name of a variable: two \"%\" "
                    "always form a reference");
            continue;
        }
        // Unknown names are gathered for one note at the end. Find ignores case but the list
        // compares exactly, so two spellings of one name are both shown.
        if (!m_host.Find(name)) {
            if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
            continue;
        }
        // A variable the target is assumed to have: its value must not lead back to it.
        std::vector<std::string> path{name};
        // Variables already followed to their end without meeting a loop. Skipping them saves
        // walking a shared variable again for each reference to it.
        std::set<std::string> done;
        // Depth-first search along the references in the variables' values; path is the chain from
        // name to the variable being read. It is a std::function because a lambda cannot call
        // itself by its own name.
        std::function<bool(const std::string&)> loops = [&](const std::string& var) {
            const std::string* value = m_host.Find(var);
            if (!value)
                return false;
            for (size_t j = 0;;) {
                const size_t a = value->find('%', j);
                const size_t b = a == std::string::npos ? a : value->find('%', a + 1);
                if (b == std::string::npos)
                    return false;
                const std::string next = value->substr(a + 1, b - a - 1);
                j = b + 1;
                // Compared without case, as Find looks names up. This comes before the test of
                // done, so a reference back into the current chain is recognised first.
                for (const std::string& p : path)
                    if (EqualNoCase(p, next)) {
                        // The repeated name is added to close the chain for the message: A
                        // referring to B and B to A prints as "%A% -> %B% -> %A%".
                        path.push_back(next);
                        return true;
                    }
                if (next.empty() || done.count(LowerText(next)))
                    continue;
                path.push_back(next);
                // On a loop path is left as it is, since the message is made from it. A branch
                // without a loop is taken off again below and remembered in done.
                if (loops(next))
                    return true;
                path.pop_back();
                done.insert(LowerText(next));
            }
        };
        if (loops(name)) {
            std::string chain;
            for (const std::string& p : path)
                chain += (chain.empty() ? "%" : " -> %") + p + "%";
            Add(where, Severity::Error, "percent",
                label + " refers to a variable that refers to itself (" + chain +
                    "): setup.exe stops expanding after " +
                    std::to_string(CIniModel::kMaxSubstitutions) +
                    " substitutions and uses the text as it stands");
        }
    }
    if (!unknown.empty()) {
        std::string names;
        for (const std::string& n : unknown)
            names += (names.empty() ? "%" : ", %") + n + "%";
        Add(where, Severity::Note, "percent",
            label + " refers to " + names +
                ": the value depends on the target machine's environment");
    }
}

void CChecker::ListRules(CIniModel& model, const IniFacts& f, int index)
{
    // The entries come from the model and their line numbers from f, so both must stem from the
    // same file. Lists of the Replace kind have no test here.
    for (const IniList& list : IniLists()) {
        const int section = model.FindSection(list.section);
        for (const auto& entry : model.RawEntries(section)) {
            const Where where = At(index, f.LineOf(list.section, entry.first));
            if (list.use == IniListUse::Append) {
                // The name goes on the command line unquoted.
                const std::string name = (entry.first + "=" + entry.second).substr(
                    0, (entry.first + "=" + entry.second).find('='));
                // The name is the joined entry up to its first "=", and the joining guarantees
                // that there is one. A name such as "my prop" would reach the command line as two
                // words.
                if (name.find_first_of(" \t\"") != std::string::npos)
                    Add(where, Severity::Error, "property-name",
                        "the property name " + Quote(name) +
                            " holds a blank or a quote: the launcher receives it as more than "
                            "one word");
            } else if (list.use == IniListUse::Candidates && !entry.first.empty()) {
                std::string identifier, key;
                // The entry is put together again because identifier and registry key part at the
                // last "=", which need not be where the INI line was split.
                SplitAtLastEquals(entry.first + "=" + entry.second, identifier, key);
                // An identifier with a variable in it has its final form only on the target
                // machine, so its form cannot be judged here.
                if (identifier.find('%') != std::string::npos)
                    continue;
                // Tested before the identifier's form, so an entry without a registry key gets one
                // message, not two.
                if (key.empty())
                    Add(where, Severity::Warning, "registry-key",
                        "the entry names no registry key: no Java is registered for " +
                            Quote(identifier));
                else if (!IsIdentifierForm(identifier))
                    Add(where, Severity::Warning, "registry-key",
                        "the identifier " + Quote(identifier) +
                            " is not in the form vendor_type_version (such as SUN_JRE_142): "
                            "the setup never asks for it by name");
            }
        }
    }
}

}  // namespace check
