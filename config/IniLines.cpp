// The line rules of the INI reader, apart from the model: the one-file
// starter reads its two settings with them and nothing else.
#include "config/IniModel.h"

#include <algorithm>
#include <climits>

namespace {

std::string TrimSpaces(const std::string& s)
{
    // Only the blank: a tab stays part of the key or the value.
    std::string::size_type first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    std::string::size_type last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

}  // namespace

void ForEachIniLine(const std::string& bytes, const std::function<void(const std::string&)>& onLine)
{
    ForEachIniLinePlace(bytes, [&onLine](const std::string& line, const IniLinePlace&) {
        onLine(line);
    });
}

void ForEachIniLinePlace(
    const std::string& bytes,
    const std::function<void(const std::string&, const IniLinePlace&)>& onLine)
{
    // What a text-mode stream hands over: CR LF becomes LF, Ctrl+Z ends it.
    const size_t size = std::min(bytes.size(), bytes.find('\x1a'));
    std::string line;
    IniLinePlace place;
    size_t pos = 0;
    while (pos < size) {
        size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos || lf > size)
            lf = size;
        size_t end = lf;
        // Only a CR right before the LF goes; the last line has none.
        const bool crlf = lf < size && end > pos && bytes[end - 1] == '\r';
        if (crlf)
            --end;
        ++place.number;
        place.piece = 0;
        // The 2048-byte buffer takes 2047 bytes; the rest comes as the next line.
        size_t start = pos;
        do {
            size_t n = std::min(CIniModel::kMaxLine, end - start);
            line.assign(bytes, start, n);
            // The buffer is read as a C string.
            std::string::size_type nul = line.find('\0');
            place.cutAtZero = nul != std::string::npos;
            if (place.cutAtZero)
                line.erase(nul);
            onLine(line, place);
            ++place.piece;
            start += n;
        } while (start < end);
        pos = lf + 1;
    }
}

IniLine ClassifyIniLine(const std::string& line)
{
    IniLine out;
    if (line.empty())
        return out;
    if (line.front() == '[' && line.back() == ']') {
        std::string::size_type first = line.find_first_not_of('[');
        std::string::size_type last = line.find_last_not_of(']');
        out.kind = IniLine::Header;
        out.name = first == std::string::npos || last == std::string::npos || last < first
                       ? std::string()
                       : line.substr(first, last - first + 1);
        return out;
    }
    if (line.front() == '#' || line.front() == '\'')
        return out;
    out.kind = IniLine::Entry;
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos) {
        out.value = TrimSpaces(line);
    } else {
        out.key = TrimSpaces(line.substr(0, eq));
        out.value = TrimSpaces(line.substr(eq + 1));
    }
    return out;
}

int AtoiValue(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;  // saturate, keep reading the digits
    }
    if (negative)
        return n > INT_MAX ? INT_MIN : -static_cast<int>(n);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

std::string DuplicateEntryMessage(const std::string& fileName, const std::string& section,
                                  const std::string& key, const std::string& oldValue,
                                  const std::string& newValue)
{
    // Joined rather than formatted: any byte of a value is shown as it is.
    return "A duplicate entry was found in the configuration file:\n\n" + fileName + "\n\n[" +
           section + "]\n " + key + "=" + oldValue + "\n\n[" + section + "]\n " + key + "=" +
           newValue +
           "\n\nThe second value found will be used. Please correct the\nconfiguration file "
           "for the next start. Press OK to continue.";
}
