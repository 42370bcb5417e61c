#include "config/PropertiesText.h"

#include <unordered_map>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f';
}

// One line of the file: its text, then its line end (none at the end).
struct Line {
    size_t begin, textEnd, end;
};

Line LineAt(const std::string& s, size_t pos)
{
    size_t i = pos;
    while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    size_t end = i;
    if (i < s.size()) {
        end = i + 1;
        if (s[i] == '\r' && end < s.size() && s[end] == '\n')
            ++end;
    }
    return {pos, i, end};
}

size_t SkipBlanks(const std::string& s, size_t pos, size_t end)
{
    while (pos < end && IsBlank(s[pos]))
        ++pos;
    return pos;
}

bool EndsInOddBackslashes(const std::string& s, size_t begin, size_t end)
{
    size_t n = 0;
    while (end > begin && s[end - 1] == '\\') {
        --end;
        ++n;
    }
    return n % 2 == 1;
}

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The key as Java compares it. A malformed "\u" makes Java refuse the whole
// file; such a key is kept apart from every well-formed one.
std::string KeyAsRead(const std::string& raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\\' && i + 1 < raw.size()) {
            c = static_cast<unsigned char>(raw[++i]);
            if (c == 'u') {
                unsigned code = 0;
                for (int d = 0; d < 4; ++d) {
                    const int digit = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
                    if (digit < 0)
                        return "\xFF" + raw;  // never valid UTF-8
                    code = code * 16 + static_cast<unsigned>(digit);
                    ++i;
                }
                AppendUtf8(out, code);
                continue;
            }
            c = c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'f' ? '\f' : c;
        } else if (c == '\\') {
            break;  // a lone backslash at the end stands for nothing
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Splits a setting's text (continuations joined, leading blanks gone).
void SplitSetting(const std::string& text, std::string& key, std::string& value)
{
    size_t keyEnd = 0;
    bool escaped = false;
    for (; keyEnd < text.size(); ++keyEnd) {
        const char c = text[keyEnd];
        if (!escaped && (c == '=' || c == ':' || IsBlank(c)))
            break;
        escaped = c == '\\' && !escaped;
    }
    size_t valueStart = keyEnd;
    bool separator = false;
    for (; valueStart < text.size(); ++valueStart) {
        const char c = text[valueStart];
        if (IsBlank(c))
            continue;
        if (separator || (c != '=' && c != ':'))
            break;
        separator = true;
    }
    key.assign(text, 0, keyEnd);
    value.assign(text, valueStart, std::string::npos);
}

}  // namespace

std::vector<PropertySetting> ParsePropertiesText(const std::string& bytes)
{
    std::vector<PropertySetting> settings;
    size_t pos = 0;
    while (pos < bytes.size()) {
        Line line = LineAt(bytes, pos);
        size_t from = SkipBlanks(bytes, line.begin, line.textEnd);
        pos = line.end;
        if (from == line.textEnd || bytes[from] == '#' || bytes[from] == '!')
            continue;

        PropertySetting setting;
        setting.begin = line.begin;
        std::string text;
        bool setsNothing = false;
        for (;;) {
            const bool goesOn = EndsInOddBackslashes(bytes, from, line.textEnd);
            text.append(bytes, from, line.textEnd - from - (goesOn ? 1 : 0));
            setting.end = line.end;
            if (!goesOn)
                break;
            if (line.end == bytes.size()) {
                // Java's reader sees the end of the file before it looks
                // for a next line, except after CR LF: there a lone
                // backslash sets nothing, anywhere else the empty key.
                setsNothing = text.empty() && line.end - line.textEnd == 2;
                setting.continuedAtEnd = true;
                setting.emptyAtEnd = text.empty();
                break;
            }
            // The next line belongs to this setting whatever it holds; one
            // of blanks alone ends it.
            line = LineAt(bytes, line.end);
            from = SkipBlanks(bytes, line.begin, line.textEnd);
            // Unless nothing is read yet (a lone backslash): Java then takes
            // the next line afresh, so blank lines and comments set nothing.
            while (text.empty() &&
                   (from == line.textEnd || bytes[from] == '#' || bytes[from] == '!')) {
                setting.end = line.end;
                if (line.end == bytes.size()) {
                    setsNothing = true;
                    break;
                }
                line = LineAt(bytes, line.end);
                from = SkipBlanks(bytes, line.begin, line.textEnd);
            }
            if (setsNothing)
                break;
        }
        pos = setting.end;
        if (setsNothing)
            continue;
        SplitSetting(text, setting.rawKey, setting.rawValue);
        setting.key = KeyAsRead(setting.rawKey);
        settings.push_back(std::move(setting));
    }
    return settings;
}

std::vector<DuplicateProperty> FindDuplicateProperties(const std::vector<PropertySetting>& settings)
{
    std::vector<DuplicateProperty> duplicates;
    std::unordered_map<std::string, int> last;  // key: the setting that set it last
    for (size_t i = 0; i < settings.size(); ++i) {
        auto found = last.find(settings[i].key);
        if (found == last.end()) {
            last.emplace(settings[i].key, static_cast<int>(i));
            continue;
        }
        duplicates.push_back({settings[i].rawKey,
                              settings[static_cast<size_t>(found->second)].rawValue,
                              settings[i].rawValue});
        found->second = static_cast<int>(i);
    }
    return duplicates;
}

std::string ReplacePropertySettings(const std::string& bytes, const PropertyList& ours)
{
    std::string out;
    out.reserve(bytes.size() + 1024);
    for (const PropertySetting& setting : ParsePropertiesText(bytes)) {
        bool isOurs = false;
        for (const auto& our : ours)
            isOurs = isOurs || our.first == setting.key;
        if (isOurs)
            continue;
        out.append(bytes, setting.begin, setting.end - setting.begin);
        // The last line of the file may lack its line end; one that asked
        // for a next line gets an empty one, so ours stay settings of their own.
        const char last = out.back();
        if (last != '\n' && last != '\r')
            out += "\r\n";
        // An empty line ends nothing after a lone backslash: the empty key
        // it set is written out.
        if (setting.continuedAtEnd)
            out += setting.emptyAtEnd ? "=\r\n" : "\r\n";
    }
    for (const auto& setting : ours)
        out += setting.first + "=" + setting.second + "\r\n";
    out += "\r\n";
    return out;
}
