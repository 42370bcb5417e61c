// A Java properties file from arbitrary bytes, rewritten with our settings.
// Three checks: every setting outside our keys comes back byte for byte in
// its order; the settings found are the ones Java reads from the input; and
// what Java reads from the result is what it read from the input without our
// keys, followed by ours. Java's reading is modelled apart from
// the code under test, after java.util.Properties (LineReader.readLine,
// load0, loadConvert), so the two cannot share a mistake.
#include "config/PropertiesText.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const PropertyList kOurs = {{"k", "v"}, {"deployment.proxy.type", "0"}, {"a.b", "C\\:\\\\x"}};

using Entries = std::vector<std::pair<std::string, std::string>>;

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

// loadConvert; false where Java throws (a malformed \uxxxx).
bool Convert(const std::string& in, std::string& out)
{
    out.clear();
    size_t off = 0;
    while (off < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[off++]);
        if (c != '\\') {
            AppendUtf8(out, c);
            continue;
        }
        if (off >= in.size())
            break;  // readLine leaves no unescaped backslash at the end
        c = static_cast<unsigned char>(in[off++]);
        if (c == 'u') {
            if (off + 4 > in.size())
                return false;
            unsigned value = 0;
            for (int i = 0; i < 4; ++i) {
                const char h = in[off++];
                if (h >= '0' && h <= '9')
                    value = (value << 4) + static_cast<unsigned>(h - '0');
                else if (h >= 'a' && h <= 'f')
                    value = (value << 4) + 10 + static_cast<unsigned>(h - 'a');
                else if (h >= 'A' && h <= 'F')
                    value = (value << 4) + 10 + static_cast<unsigned>(h - 'A');
                else
                    return false;
            }
            AppendUtf8(out, value);
            continue;
        }
        AppendUtf8(out, c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c == 'f' ? '\f' : c);
    }
    return true;
}

// LineReader.readLine: the next logical line, or false at the end.
bool ReadLine(const std::string& in, size_t& off, std::string& line)
{
    line.clear();
    bool skipWhiteSpace = true, appendedLineBegin = false, precedingBackslash = false;
    for (;;) {
        if (off >= in.size()) {
            if (line.empty())
                return false;
            if (precedingBackslash)
                line.pop_back();
            return true;
        }
        char c = in[off++];
        if (skipWhiteSpace) {
            if (c == ' ' || c == '\t' || c == '\f')
                continue;
            if (!appendedLineBegin && (c == '\r' || c == '\n'))
                continue;
            skipWhiteSpace = false;
            appendedLineBegin = false;
        }
        if (line.empty() && (c == '#' || c == '!')) {
            while (off < in.size() && in[off] != '\n' && in[off] != '\r')
                ++off;
            skipWhiteSpace = true;
            continue;
        }
        if (c != '\n' && c != '\r') {
            line += c;
            precedingBackslash = c == '\\' ? !precedingBackslash : false;
            continue;
        }
        if (line.empty()) {
            skipWhiteSpace = true;
            continue;
        }
        if (off >= in.size()) {
            if (precedingBackslash)
                line.pop_back();
            return true;
        }
        if (!precedingBackslash)
            return true;
        line.pop_back();
        skipWhiteSpace = true;
        appendedLineBegin = true;
        precedingBackslash = false;
        if (c == '\r' && in[off] == '\n')
            ++off;
    }
}

// load0; false where Java's load throws.
bool Load(const std::string& in, Entries& entries)
{
    entries.clear();
    size_t off = 0;
    std::string line;
    while (ReadLine(in, off, line)) {
        size_t keyLen = 0, valueStart = line.size();
        bool hasSep = false, precedingBackslash = false;
        while (keyLen < line.size()) {
            const char c = line[keyLen];
            if ((c == '=' || c == ':') && !precedingBackslash) {
                valueStart = keyLen + 1;
                hasSep = true;
                break;
            }
            if ((c == ' ' || c == '\t' || c == '\f') && !precedingBackslash) {
                valueStart = keyLen + 1;
                break;
            }
            precedingBackslash = c == '\\' ? !precedingBackslash : false;
            ++keyLen;
        }
        while (valueStart < line.size()) {
            const char c = line[valueStart];
            if (c != ' ' && c != '\t' && c != '\f') {
                if (!hasSep && (c == '=' || c == ':'))
                    hasSep = true;
                else
                    break;
            }
            ++valueStart;
        }
        std::string key, value;
        if (!Convert(line.substr(0, keyLen), key) || !Convert(line.substr(valueStart), value))
            return false;
        entries.emplace_back(key, value);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string out = ReplacePropertySettings(in, kOurs);
    std::set<std::string> ourKeys;
    for (const auto& s : kOurs)
        ourKeys.insert(s.first);

    // Byte for byte: the settings kept, each perhaps followed by the line
    // ends that close the file's last line.
    size_t pos = 0;
    const std::vector<PropertySetting> settings = ParsePropertiesText(in);
    for (const PropertySetting& s : settings) {
        if (ourKeys.count(s.key))
            continue;
        const size_t n = s.end - s.begin;
        if (out.compare(pos, n, in, s.begin, n) != 0)
            abort();
        pos += n;
        // Only the file's last line may lack its line end, or ask for a next
        // (closed by an empty line, or by one setting the empty key).
        if (s.end == in.size()) {
            for (const char* fill : {"\r\n", "\r\n", "=\r\n"})
                if (out.compare(pos, strlen(fill), fill) == 0)
                    pos += strlen(fill);
        }
    }
    std::string ours;
    for (const auto& s : kOurs)
        ours += s.first + "=" + s.second + "\r\n";
    if (out.compare(pos, std::string::npos, ours + "\r\n") != 0)
        abort();

    // As Java reads them.
    Entries before, after;
    if (!Load(in, before))
        return 0;  // Java cannot read the input at all
    if (!Load(out, after))
        abort();
    // The settings found are the ones Java reads, so duplicates are too.
    if (settings.size() != before.size())
        abort();
    for (size_t i = 0; i < settings.size(); ++i) {
        std::string value;
        if (settings[i].key != before[i].first || !Convert(settings[i].rawValue, value) ||
            value != before[i].second)
            abort();
    }
    Entries expected;
    for (const auto& e : before)
        if (!ourKeys.count(e.first))
            expected.push_back(e);
    for (const auto& s : kOurs) {
        std::string value;
        Convert(s.second, value);
        expected.emplace_back(s.first, value);
    }
    if (after != expected)
        abort();
    return 0;
}
