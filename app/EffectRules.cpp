/*
 * Turns a run mode and an effect into a verdict, and events, times and results into log text, with
 * no state kept between calls. An event passes through LogLineText, which has MaskSecrets hide
 * secret values before it flattens line breaks; the order matters, since the masker finds the end
 * of a value by those breaks. MaskSecrets works on the words from SplitCommandWords and asks
 * IsSecretName about each name. Numbers in stamps and summaries go through AppendNumber.
 */
#include "app/EffectRules.h"

#include "process/CommandQuote.h"

#include <algorithm>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// At least `digits` digits, zeros in front; a negative value gets its sign.
void AppendNumber(std::string& out, long long value, int digits)
{
    if (value < 0)
        out += '-';
    // Negated as unsigned, because the smallest long long has no positive counterpart and -value
    // would overflow.
    unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    // Filled from the last digit backwards: 7 with three digits is stored as 7, 0, 0 and read out
    // as "007". A 64-bit value needs at most 20 places; the padding is bound only by digits, which
    // must not exceed 24.
    char buf[24];
    int n = 0;
    // Runs at least once, so 0 still gives a digit.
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
    // Reached only by a value outside the enumerators, which then acts like Normal.
    return Verdict::Perform;
}

bool IsSecretName(const std::string& name)
{
    std::string lower;
    lower.reserve(name.size());
    for (char c : name)
        lower += Lower(c);
    // Matches anywhere in the name, so "monkey" counts too, through "key".
    for (const char* word : {"password", "passwd", "pwd", "secret", "token", "credential", "key"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

std::string MaskSecrets(const std::string& text, SecretEnd end, unsigned codePage)
{
    // A line feed never stands unquoted inside an argument we build
    // (QuoteArgument quotes it), so it ends a word in a command line too; a
    // box's entries end at either line break.
    const char* blanks = end == SecretEnd::Line ? " \t\r\n" : " \t\n";
    std::string out;
    size_t copied = 0;
    for (const CommandWord& word : SplitCommandWords(text, codePage, blanks)) {
        if (word.begin < copied)
            continue;  // inside a value masked to its line's end
        const size_t equals = word.text.find('=');
        if (equals == std::string::npos || !IsSecretName(word.text.substr(0, equals)))
            continue;
        // The name is tested on the unquoted word, but the cut is made in the source text, so from
        // maps the index back: in -D"x.password"=v the "=" is at 12 in the word and at 14 in the
        // text, and the value starts at 15.
        const size_t value = word.from[equals] + 1;
        const bool inside = word.inQuotes[equals] != 0;
        const bool opens = !inside && value < text.size() && text[value] == '"';
        size_t valueEnd = word.end;
        // Judged on the unquoted word, so password="" is empty too and keeps its quotes.
        bool empty = equals + 1 == word.text.size();
        if (end == SecretEnd::Line && !inside && !opens) {
            // Blanks too: "name= value" is one entry.
            const size_t lineEnd = text.find_first_of("\r\n", value);
            // The larger of the two, because a quote opened later in the value can carry the word
            // past the line break.
            valueEnd = std::max(valueEnd, lineEnd == std::string::npos ? text.size() : lineEnd);
            empty = valueEnd == value;
        }
        if (empty)
            continue;
        out.append(text, copied, value - copied);
        out += opens ? "\"***" : "***";
        // The replaced stretch includes the closing quote, so it is written again; a word with
        // endsInQuotes set gets none.
        if ((inside || opens) && !word.endsInQuotes)
            out += '"';
        copied = valueEnd;
    }
    // With nothing masked, copied is still 0 and the whole text is returned unchanged.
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
    // For a process the parameters follow the file directly, so any blank between them must lead
    // the parameters.
    if (!parameters.empty())
        text += (shell ? " " : "") + parameters;
    return text;
}

std::string LogLineText(const std::string& event, unsigned codePage)
{
    const std::string masked = MaskSecrets(event, SecretEnd::Blank, codePage);
    std::string out;
    out.reserve(masked.size());
    for (size_t i = 0; i < masked.size(); ++i) {
        // The line feed that follows writes the mark, so a CR LF pair gives one \n and not two.
        if (masked[i] == '\r' && i + 1 < masked.size() && masked[i + 1] == '\n')
            continue;
        if (masked[i] == '\n' || masked[i] == '\r')
            out += "\\n";
        else
            out += masked[i];
    }
    return out;
}

std::string SummaryText(const RunSummary& summary, unsigned long exitCode)
{
    std::string text = "summary: ";
    if (summary.start == InstallerStart::NotReached) {
        text += "no Java installer started";
    } else {
        text += "launcher " + summary.launcher + (summary.jarForm ? ", jar " : ", class ") +
                summary.target;
        switch (summary.start) {
        case InstallerStart::Announced:
            text += ", not started (dry run)";
            break;
        case InstallerStart::Failed:
            text += ", not started";
            break;
        default:
            text += summary.awaited ? ", awaited" : ", not awaited";
            break;
        }
    }
    // An exit code such as 0xC0000005 prints as 3221225477, not as a negative number.
    return text + ", exit code " + NumberText(static_cast<long long>(exitCode));
}

std::string NumberText(long long value)
{
    std::string out;
    AppendNumber(out, value, 1);
    return out;
}

std::string LogTimeStamp(const LogTime& t)
{
    // The fixed widths add up to 23 characters; CEffects::Output cuts off 25, the stamp and two
    // blanks, so a change here must be matched there.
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
