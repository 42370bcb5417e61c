#include "app/EffectRules.h"

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The end of a quoted value that starts at the opening quote: the position
// of the closing quote (or the text's end). A quote after an odd number of
// backslashes is part of the value.
size_t ClosingQuote(const std::string& text, size_t open)
{
    size_t i = open + 1;
    while (i < text.size()) {
        size_t backslashes = 0;
        while (i < text.size() && text[i] == '\\') {
            ++backslashes;
            ++i;
        }
        if (i >= text.size())
            break;
        if (text[i] == '"' && backslashes % 2 == 0)
            return i;
        ++i;
    }
    return text.size();
}

// At least `digits` digits, zeros in front; a negative value gets its sign.
void AppendNumber(std::string& out, long long value, int digits)
{
    if (value < 0)
        out += '-';
    unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < digits)
        buf[n++] = '0';
    while (n > 0)
        out += buf[--n];
}

}  // namespace

Verdict DecideEffect(RunMode mode, EffectKind kind)
{
    switch (mode) {
    case RunMode::Normal:
        return Verdict::Perform;
    case RunMode::Unattended:
        return kind == EffectKind::Start || kind == EffectKind::Write ? Verdict::Perform
                                                                      : Verdict::Withhold;
    case RunMode::DryRun:
        return kind == EffectKind::Window ? Verdict::Withhold : Verdict::EndRun;
    }
    return Verdict::Perform;
}

bool IsSecretName(const std::string& name)
{
    std::string lower;
    lower.reserve(name.size());
    for (char c : name)
        lower += Lower(c);
    for (const char* word : {"password", "secret", "token", "key"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

std::string MaskSecrets(const std::string& text, SecretEnd end)
{
    std::string out;
    size_t copied = 0;
    size_t eq = text.find('=');
    while (eq != std::string::npos) {
        size_t nameStart = eq;
        while (nameStart > 0 && !IsWhite(text[nameStart - 1]) && text[nameStart - 1] != '"' &&
               text[nameStart - 1] != '=')
            --nameStart;
        size_t next = eq + 1;
        if (IsSecretName(text.substr(nameStart, eq - nameStart))) {
            size_t valueStart = eq + 1;
            size_t valueEnd = valueStart;
            // A quote right before the name opens a word when it starts the
            // text or follows white space; a closing one follows a value.
            const bool quotedWord = nameStart > 0 && text[nameStart - 1] == '"' &&
                                    (nameStart == 1 || IsWhite(text[nameStart - 2]));
            if (valueStart < text.size() && text[valueStart] == '"') {
                ++valueStart;
                valueEnd = ClosingQuote(text, valueStart - 1);
            } else if (quotedWord) {
                valueEnd = ClosingQuote(text, nameStart - 1);
            } else if (end == SecretEnd::Line) {
                while (valueEnd < text.size() && text[valueEnd] != '\n' && text[valueEnd] != '\r')
                    ++valueEnd;
            } else {
                while (valueEnd < text.size() && !IsWhite(text[valueEnd]))
                    ++valueEnd;
            }
            if (valueEnd > valueStart) {
                out.append(text, copied, valueStart - copied);
                out += "***";
                copied = valueEnd;
            }
            next = valueEnd;
        }
        eq = next < text.size() ? text.find('=', next) : std::string::npos;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

std::string StartDescription(bool shell, bool wait, bool hidden, const std::string& file,
                             const std::string& parameters)
{
    std::string text = shell ? "start (shell" : "start (process";
    if (hidden)
        text += ", hidden";
    text += wait ? ", awaited): " : ", not awaited): ";
    text += file;
    if (!parameters.empty())
        text += (shell ? " " : "") + parameters;
    return text;
}

std::string LogLineText(const std::string& event)
{
    const std::string masked = MaskSecrets(event);
    std::string out;
    out.reserve(masked.size());
    for (size_t i = 0; i < masked.size(); ++i) {
        if (masked[i] == '\r' && i + 1 < masked.size() && masked[i + 1] == '\n')
            continue;
        if (masked[i] == '\n' || masked[i] == '\r')
            out += "\\n";
        else
            out += masked[i];
    }
    return out;
}

std::string NumberText(long long value)
{
    std::string out;
    AppendNumber(out, value, 1);
    return out;
}

std::string LogTimeStamp(const LogTime& t)
{
    std::string out;
    AppendNumber(out, t.year, 4);
    out += '-';
    AppendNumber(out, t.month, 2);
    out += '-';
    AppendNumber(out, t.day, 2);
    out += ' ';
    AppendNumber(out, t.hour, 2);
    out += ':';
    AppendNumber(out, t.minute, 2);
    out += ':';
    AppendNumber(out, t.second, 2);
    out += '.';
    AppendNumber(out, t.milliseconds, 3);
    return out;
}
