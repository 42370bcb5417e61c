/*
 * Splits a command line into words and applies the options found among them to the settings.
 * GetOption removes what it finds, so ApplyOptions hands one shared vector first to
 * ApplyTableOptions and then to the lookups of the run options, and a word still left after a full
 * parse was not recognised. The order of the lookups decides, not that of the words: -ini calls
 * loadIni before -jvm, -jar and the like are stored.
 */
#include "config/Options.h"

namespace {

bool IsWhite(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, by hand, so the locale has no say and other bytes must match
        // exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

CCommandLine::CCommandLine(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        while (i < n && IsWhite(text[i]))
            ++i;
        // After a closing quote that is the last byte, the index stands at n + 1, hence >= and not
        // ==.
        if (i >= n)
            break;
        if (text[i] == '"') {
            size_t start = ++i;
            size_t end = n;
            // A quote inside the word does not end it: "a b"c" d gives the words a b"c and d.
            // Without a closing quote the word runs to the end of the text.
            for (size_t j = start; j < n; ++j) {
                if (text[j] == '"' && (j + 1 == n || IsWhite(text[j + 1]))) {
                    end = j;
                    break;
                }
            }
            m_arrTokens.push_back(text.substr(start, end - start));
            // The closing quote and the byte after it are passed over.
            i = end >= n ? n : end + 2;
        } else {
            size_t start = i;
            while (i < n && !IsWhite(text[i]))
                ++i;
            m_arrTokens.push_back(text.substr(start, i - start));
            if (i < n)
                ++i;
        }
    }
}

std::string GetOption(const std::string& option, std::vector<std::string>& args,
                      bool takesArgument)
{
    std::string result = "-2";
    size_t i = 0;
    while (i < args.size()) {
        if (!EqualsNoCase(args[i], option)) {
            ++i;
            continue;
        }
        if (takesArgument) {
            // The following word is the argument even when it begins with a dash: -ini -q names a
            // file "-q".
            bool hasArgument = i + 1 < args.size();
            result = hasArgument ? args[i + 1] : "-1";
            // The index stays put, because the next unread word has moved into its place. With
            // -log a -log b the second pass overwrites a with b.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i + (hasArgument ? 2 : 1)));
        } else {
            result = "0";
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return result;
}

namespace {

enum class Parse { GoOn, EndTrue, EndFalse };

// The options of the table up to -main, in their order.
Parse ApplyTableOptions(std::vector<std::string>& args, CSetupSettings& s,
                        const std::function<void(const std::string&)>& loadIni)
{
    auto present = [&args](const char* option) { return GetOption(option, args, false) == "0"; };
    // Returns false when the option is there without its argument.
    auto withArgument = [&args](const char* option, std::string& value, bool& given) {
        // The result goes through a local, so a setting keeps its earlier value when the option is
        // absent or lacks its argument.
        std::string r = GetOption(option, args, true);
        given = r != "-2" && r != "-1";
        if (given)
            value = r;
        return r != "-1";
    };

    // This ends the table at once: later table options are neither applied nor removed from the
    // words.
    if (present("-u")) {
        s.m_bUpdateEnvironment = true;
        return Parse::EndTrue;
    }
    if (present("-stopmysql")) {
        s.m_bStopMySQL = true;
        return Parse::EndTrue;
    }
    if (present("-webstart"))
        s.m_bWebStart = true;
    if (present("-jrejws"))
        s.m_bJreJws = true;
    if (present("-h") || present("-help")) {
        s.m_bHelpRequested = true;
        return Parse::EndFalse;
    }

    std::string value;
    bool given = false;
    if (!withArgument("-ini", value, given))
        return Parse::EndFalse;
    if (given)
        loadIni(value);

    if (present("-q"))
        s.m_bQuiet = true;
    if (present("-d"))
        s.m_bDebug = true;
    if (present("-debugjex"))
        s.m_bDebugJex = true;
    if (present("-findruntimes"))
        s.m_bFindModernRuntimes = true;

    if (!withArgument("-jvm", s.m_strJVMPath, given))
        return Parse::EndFalse;
    if (!withArgument("-msi", s.m_strMsiPackage, given))
        return Parse::EndFalse;
    // The flag still belongs to -msi here; the next withArgument call overwrites it.
    if (given)
        s.m_bMsiPackage = true;
    if (!withArgument("-jar", s.m_strInstallerJar, given))
        return Parse::EndFalse;
    if (!withArgument("-cp", s.m_strClassPath, given))
        return Parse::EndFalse;
    if (!withArgument("-main", s.m_strMainClass, given))
        return Parse::EndFalse;

    return Parse::GoOn;
}

}  // namespace

bool ApplyOptions(std::vector<std::string>& args, CSetupSettings& s,
                  const std::function<void(const std::string&)>& loadIni)
{
    if (args.empty())
        return true;
    const Parse table = ApplyTableOptions(args, s, loadIni);

    // The options of the run itself come after the table, and are looked up
    // also when the parse ended early: a deployment that mistyped an option
    // still gets its log and no window.
    const std::string log = GetOption("-log", args, true);
    if (log != "-2" && log != "-1")
        s.m_strLogFile = log;
    if (GetOption("-unattended", args, false) == "0")
        s.m_bUnattended = true;
    if (GetOption("-dryrun", args, false) == "0")
        s.m_bDryRun = true;
    const std::string language = GetOption("-lang", args, true);
    if (language != "-2" && language != "-1")
        s.m_strLanguage = language;

    // An early end settles the result without looking at the words left, so -u followed by an
    // unknown word still returns true.
    if (table != Parse::GoOn)
        return table == Parse::EndTrue;
    // After a full table, a missing argument or any leftover word gives false.
    return log != "-1" && language != "-1" && args.empty();
}
