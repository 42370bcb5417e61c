/*
 * Turns one argument into text that the C runtime's rules read back unchanged, and takes a whole
 * line apart into words by the same rules. Both directions step through the text with
 * NextCharacter and stand at the start of a character whenever they test for a backslash or a
 * quote. Quoting holds backslashes back until the next character shows whether they must be
 * doubled. Splitting also records where each byte of a word came from and whether it stood inside
 * quotes.
 */
#include "process/CommandQuote.h"

#include "config/AnsiText.h"

#include <cstring>

std::string QuoteArgument(const std::string& arg, unsigned codePage)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    return QuoteAlways(arg, codePage);
}

std::string QuoteAlways(const std::string& arg, unsigned codePage)
{
    std::string out = "\"";
    std::string::size_type backslashes = 0;
    for (size_t pos = 0; pos < arg.size();) {
        const size_t next = NextCharacter(arg, pos, codePage);
        const char c = arg[pos];
        if (next == pos + 1 && c == '\\') {
            ++backslashes;
            pos = next;
            continue;
        }
        if (next == pos + 1 && c == '"') {
            // A text of a, one backslash, quote, b gets three backslashes before the quote: two
            // are read back as one, the third makes the quote literal.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out.append(arg, pos, next - pos);
        }
        backslashes = 0;
        pos = next;
    }
    // Backslashes at the end stand before the closing quote. Undoubled, an odd number would turn
    // that quote into text and leave the word open.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

namespace {

// Keeps text, from and inQuotes equally long, so that one index serves all three.
void Put(CommandWord& word, char c, size_t from, bool inQuotes)
{
    word.text += c;
    word.from.push_back(from);
    word.inQuotes.push_back(inQuotes ? 1 : 0);
}

}  // namespace

std::vector<CommandWord> SplitCommandWords(const std::string& line, unsigned codePage,
                                           const char* blanks)
{
    // strchr also finds the terminating null, so a null byte is excluded first and counts as text.
    const auto isBlank = [blanks](char c) { return c != '\0' && std::strchr(blanks, c); };
    std::vector<CommandWord> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            return words;
        CommandWord word;
        word.begin = i;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            const size_t slashes = i;
            while (i < line.size() && line[i] == '\\')
                ++i;
            const size_t n = i - slashes;
            if (i < line.size() && line[i] == '"') {
                // Each pair gives one backslash, placed at the first of the two. Three before a
                // quote: n / 2 is 1, and the odd one makes the quote literal.
                for (size_t k = 0; k < n / 2; ++k)
                    Put(word, '\\', slashes + 2 * k, quoted);
                if (n % 2)
                    Put(word, '"', i, quoted);
                else
                    quoted = !quoted;
                ++i;
            } else if (n > 0) {
                for (size_t k = 0; k < n; ++k)
                    Put(word, '\\', slashes + k, quoted);
            } else {
                const size_t next = NextCharacter(line, i, codePage);
                for (; i < next; ++i)
                    Put(word, line[i], i, quoted);
            }
        }
        word.end = i;
        word.endsInQuotes = quoted;
        // An empty pair of quotes adds no byte but still yields a word, with empty text.
        words.push_back(word);
    }
}
