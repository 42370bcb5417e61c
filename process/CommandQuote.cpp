#include "process/CommandQuote.h"

#include "config/AnsiText.h"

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
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out.append(arg, pos, next - pos);
        }
        backslashes = 0;
        pos = next;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}
