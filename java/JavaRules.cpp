/*
 * Turns facts its callers have gathered about Java versions, registry candidates, drives and the
 * system into numbers, messages and command-line text. No function keeps state, so a result
 * depends on the arguments alone; NextEnumStep leaves its error count with the caller. Versions
 * are compared on a three-digit scale, which VersionFromText reads from text and MatchCandidate
 * uses to rank candidates. Command-line text is built from pieces that bring their own leading
 * blank, so they can be joined without further separators. Where a backslash or a character
 * boundary matters, the code page goes along, because in double-byte code pages the second byte of
 * a character can equal a backslash.
 */
#include "java/JavaRules.h"

#include "config/AnsiText.h"
#include "process/CommandQuote.h"

#include <climits>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

// Bytes outside A to Z come back unchanged, so the result does not depend on the C locale.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // Equal lengths are also what keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string Trim(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(kWhiteSpace);
    // For empty or all-blank text, substr would throw on a start of npos.
    if (first == std::string::npos)
        return std::string();
    std::string::size_type last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

std::string Decimal(int64_t value)
{
    return std::to_string(static_cast<long long>(value));
}

}  // namespace

// Digits are gathered from anywhere in the text and everything between them is skipped, so a whole
// identifier such as SUN_JRE_142 can be passed and gives 142.
int VersionFromText(const std::string& text)
{
    std::string::size_type start = 0;
    // The 2 in the prefix would otherwise count as a digit: j2re1.4.2 would read as 2142 and end
    // as 214 instead of 142.
    if (text.size() >= 4 && EqualNoCase(text.substr(0, 4), "j2re"))
        start = 4;

    // Read like the C runtime reads a long number: it stops growing at the
    // largest int instead of overflowing.
    int v = 0;
    for (std::string::size_type i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            continue;
        const int digit = c - '0';
        // The test is made before multiplying, as signed overflow is undefined. Once v is INT_MAX
        // it stays there, so 99999999999 becomes 2147483647 and is cut to 214 below.
        v = v > (INT_MAX - digit) / 10 ? INT_MAX : v * 10 + digit;
    }
    if (v <= 0)
        return -1;
    // A single digit has to pass through both steps, in this order: 6 becomes 60, then 600. 15
    // skips the first and becomes 150.
    if (v < 10)
        v *= 10;
    if (v < 100)
        v *= 10;
    // Drops digits from the right until three remain: 1.4.2_05 was read as 14205, then goes to
    // 1420 and 142.
    while (v > 999)
        v /= 10;
    return v;
}

int RequiredVersionNumber(int major, int minor, int build)
{
    // Unsigned, because overflow of signed ints would be undefined. 1, 4, 2 gives 142, the scale
    // of VersionFromText; parts above 9 carry over, so 1, 4, 12 gives 152.
    const unsigned sum = 100u * static_cast<unsigned>(major) + 10u * static_cast<unsigned>(minor) +
                         static_cast<unsigned>(build);
    return static_cast<int>(sum);
}

std::string CandidateIdentifier(const std::string& vendor, const std::string& type, int number)
{
    return vendor + "_" + type + "_" + std::to_string(number);
}

std::string VendorKeyFor(const std::string& vendor, const std::string& type)
{
    const bool jre = EqualNoCase(type, "JRE");
    const bool jdk = EqualNoCase(type, "JDK");
    // These three vendors share the JavaSoft keys. A known vendor with a type other than JRE or
    // JDK falls through to the empty result at the end.
    if (EqualNoCase(vendor, "SUN") || EqualNoCase(vendor, "BORLAND") ||
        EqualNoCase(vendor, "INPRISE")) {
        if (jre)
            return "Software\\JavaSoft\\Java Runtime Environment";
        if (jdk)
            return "Software\\JavaSoft\\Java Development Kit";
    } else if (EqualNoCase(vendor, "IBM")) {
        if (jre)
            return "Software\\IBM\\Java2 Runtime Environment";
        if (jdk)
            return "Software\\IBM\\Java Development Kit";
    }
    return std::string();
}

std::string LastPathComponent(const std::string& path, unsigned codePage)
{
    // A path ending in a backslash gives an empty component, since substr may start exactly at the
    // end.
    std::string::size_type slash = FindLastCharacterOf(path, "\\", codePage);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One pass does both jobs: an equal identifier returns at once, while the best SUN entry is
// remembered in case none is equal. With SUN_JRE_142, SUN_JRE_150 and IBM_JRE_160 and no equal
// text, the answer is index 1.
int MatchCandidate(const std::vector<std::string>& identifiers, const std::string& name,
                   const std::string& preferredID)
{
    const std::string& match = name.size() > 1 ? name : preferredID;
    int highest = 0;
    int highestIndex = -1;
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        const std::string& id = identifiers[i];
        if (EqualNoCase(id, match))
            return static_cast<int>(i);
        // Unlike the comparison above, this one minds case, so an identifier starting with "sun"
        // can be matched by its text but not by its version. Identifiers shorter than three
        // characters simply differ.
        if (id.compare(0, 3, "SUN") == 0) {
            const int v = VersionFromText(id);
            // Starting from 0 rules out the -1 of an identifier without a version, and the strict
            // comparison keeps the earlier of two equal versions.
            if (v > highest) {
                highest = v;
                highestIndex = static_cast<int>(i);
            }
        }
    }
    return highestIndex;
}

std::string HomeFile(const std::string& home, const std::string& file)
{
    // No separator is added, so file has to begin with its own backslash.
    return home.empty() ? std::string() : home + file;
}

EnumStep NextEnumStep(EnumResult result, unsigned& errorsInARow)
{
    switch (result) {
    case EnumResult::Item:
        errorsInARow = 0;
        return EnumStep::Visit;
    case EnumResult::NoMoreItems:
        return EnumStep::Stop;
    case EnumResult::Error:
        break;
    }
    // Counts first, then compares: fifteen errors in a row are skipped and the sixteenth stops the
    // walk. An item in between sets the count back to 0.
    return ++errorsInARow >= kEnumErrorLimit ? EnumStep::Stop : EnumStep::Skip;
}

Message JvmNotFoundMessage(int detected, int major, int minor, int build, bool allowHigher)
{
    std::string dotted = detected > 0 ? std::to_string(detected) : std::string();
    // The dot further right goes in first, so that it does not shift the other position: 142
    // becomes 14.2, then 1.4.2. Two digits get one dot, 15 becoming 1.5.
    if (dotted.size() > 2)
        dotted.insert(2, ".");
    if (dotted.size() > 1)
        dotted.insert(1, ".");
    const std::string required =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    // With strings as arguments this picks the overload below, which takes an empty dotted text as
    // no Java found.
    return JvmNotFoundMessage(dotted, required, allowHigher);
}

Message JvmNotFoundMessage(const std::string& detected, const std::string& required,
                           bool allowHigher)
{
    if (detected.empty())
        return Message{MessageId::NoJava, {}};
    return Message{allowHigher ? MessageId::JavaTooOldOrHigher : MessageId::JavaTooOld,
                   {{"found", detected}, {"required", required}}};
}

std::string JvmNotFoundText(int detected, int major, int minor, int build, bool allowHigher)
{
    return EnglishText(JvmNotFoundMessage(detected, major, minor, build, allowHigher));
}

std::string JvmNotFoundText(const std::string& detected, const std::string& required,
                            bool allowHigher)
{
    return EnglishText(JvmNotFoundMessage(detected, required, allowHigher));
}

bool MediumLooksIncomplete(const MediumParts& parts)
{
    // A single part found is enough to make this false.
    return !parts.iniFileRead && !parts.installerFound && !parts.mainClassGiven &&
           !parts.deliveredHomeFound && !parts.selfExtractorFound;
}

Message IncompleteMediumMessage(const std::string& programName, const std::string& iniName,
                                const std::string& folder)
{
    return Message{MessageId::IncompleteMedium,
                   {{"program", programName}, {"ini", iniName}, {"folder", folder}}};
}

std::string IncompleteMediumText(const std::string& programName, const std::string& iniName,
                                 const std::string& folder)
{
    return EnglishText(IncompleteMediumMessage(programName, iniName, folder));
}

std::string QuotedPropertyValue(const std::string& value, unsigned codePage)
{
    return QuoteAlways(value, codePage);
}

std::string PropertyItem(const std::string& name, const std::string& value, unsigned codePage)
{
    // The leading blank lets items be appended one after another. The name is not quoted, so it
    // must hold no blanks.
    return " -D" + name + "=" + QuotedPropertyValue(value, codePage);
}

std::string DriveLetters(const std::vector<DriveFacts>& drives)
{
    std::string letters;
    for (const DriveFacts& drive : drives) {
        const char letter = drive.root.empty() ? '\0' : AsciiLower(drive.root[0]);
        // Leaves out a and b, and also an empty root, which was mapped to a zero character.
        // BuildSystemProperties filters its per-drive items the same way; the two must stay in
        // step, or the list would name drives that have no items.
        if (letter >= 'c' && letter <= 'z') {
            letters += letter;
            letters += '|';
        }
    }
    // Each letter brought its own separator, so the last one is surplus: "c|d|" becomes "c|d".
    if (!letters.empty())
        letters.pop_back();
    return letters;
}

std::string BuildSystemProperties(const SystemFacts& f)
{
    const std::string prefix = "com.orbelta.";
    const auto item = [&f](const std::string& name, const std::string& value) {
        return PropertyItem(name, value, f.codePage);
    };
    // The options are taken over as they stand, without quoting; the items follow with their own
    // leading blanks.
    std::string text = f.jvmOptions;
    text += item(prefix + "install.jvmlocation", f.jvmLocation);
    text += item(prefix + "system.processor.type", f.processorVendor);
    text += item(prefix + "system.processor.speed", Decimal(f.speedMHz));
    text += item(prefix + "system.memory", Decimal(f.memoryMB));
    // The installer has always been told of one processor.
    text += item(prefix + "system.processor.count", "1");
    text += item(prefix + "system.os", f.osName);
    if (f.osDetails) {
        text += item(prefix + "system.os.version", f.osVersion);
        text += item(prefix + "system.os.producttype", f.osProductType);
        text += item(prefix + "system.os.architecture", f.osArchitecture);
    }
    if (f.quiet)
        text += item(prefix + "mirel.installer.silent", "true");
    if (f.debugJex)
        text += item("debug", "true");
    if (f.debugLog)
        text += item(prefix + "mirel.installer.debuglog", "true");

    for (const std::string& entry : f.jvmProperties) {
        // Splits at the first equals sign, so a=b=c defines a as b=c. An entry without one is
        // quoted whole and gets no value.
        std::string::size_type eq = entry.find('=');
        if (eq == std::string::npos)
            text += " -D" + QuotedPropertyValue(entry, f.codePage);
        else
            text += item(entry.substr(0, eq), entry.substr(eq + 1));
    }

    if (f.installedJvm)
        text += item(prefix + "install.validlocaljvm", "true");
    if (f.describeRuntime) {
        text += item(prefix + "install.jvmversion", f.runtimeVersion);
        text += item(prefix + "install.jvmvendor", f.runtimeVendor);
        text += item(prefix + "install.jvmarch", f.runtimeArch);
    }
    if (f.languageSet) {
        text += item(prefix + "mirel.installer.language", f.installerLanguage);
        text += item(prefix + "system.language", f.systemLanguage);
    }
    // The property is passed in either case. Just the word false, in any case, turns merging off;
    // an unset variable or another value such as 0 gives true.
    const bool noMerge = f.mergeConfigSet && EqualNoCase(f.mergeConfig, "false");
    text += item(prefix + "install.mergeconfig", noMerge ? "false" : "true");

    for (const DriveFacts& drive : f.drives) {
        const char letter = drive.root.empty() ? '\0' : AsciiLower(drive.root[0]);
        if (letter < 'c' || letter > 'z')
            continue;
        const std::string name = prefix + "system.drives." + letter;
        // Bytes to units of 1048576, rounded down: 1572864 bytes give 1.
        text += item(name + ".free", Decimal(drive.freeBytes / 1048576));
        text += item(name + ".size", Decimal(drive.totalBytes / 1048576));
        text += item(name + ".name", drive.label);
        text += item(name + ".type", drive.kindWord);
        text += item(name + ".status", drive.ready ? "ready" : "error");
    }
    text += item(prefix + "system.drives", DriveLetters(f.drives));

    if (!f.name.empty())
        text += item(prefix + "application.name", f.name);
    if (!f.description.empty())
        text += item(prefix + "application.description", f.description);
    if (!f.version.empty())
        text += item(prefix + "application.version", f.version);

    text += item(prefix + "system.screen.x", Decimal(f.screenWidth));
    text += item(prefix + "system.screen.y", Decimal(f.screenHeight));
    text += item(prefix + "system.screen.bpp", Decimal(f.colorDepth));
    text += item(prefix + "native.setup.path", f.exeFile);
    text += item(prefix + "install.jvmdestination", f.destination);
    // The installer reads the property under this spelling.
    text += item(prefix + "system.administratorprivilegs", f.administrator ? "true" : "false");
    return text;
}

std::string ReplaceNoBreakSpaces(std::string text, unsigned codePage)
{
    for (size_t pos = 0; pos < text.size(); pos = NextCharacter(text, pos, codePage))
        if (static_cast<unsigned char>(text[pos]) == 0xA0 &&
            NextCharacter(text, pos, codePage) == pos + 1)
            text[pos] = ' ';
    return text;
}

std::string ProgramParametersForm(const std::string& programParameters)
{
    const std::string trimmed = Trim(programParameters);
    // The blank in front separates the parameters from the jar or main class, because the two
    // command-line forms below append them directly. Blanks between parameters stay.
    return trimmed.empty() ? trimmed : " " + trimmed;
}

std::string QuotePathIfBlank(const std::string& path, unsigned codePage)
{
    // An empty value is still an argument: without the quotes the launcher
    // would take the next option for it.
    if (path.empty())
        return "\"\"";
    // A path that already holds a quote is left alone even with blanks in it, so that a value
    // quoted beforehand is not quoted again.
    if (path.find_first_of(" \t") == std::string::npos || path.find('"') != std::string::npos)
        return path;
    return QuotedPropertyValue(path, codePage);
}

std::string JarFormParameters(const std::string& properties, const std::string& jar,
                              const std::string& parameters, unsigned codePage)
{
    return " " + properties + " -jar " + QuotePathIfBlank(jar, codePage) + parameters;
}

std::string ClassFormParameters(const std::string& classPath, const std::string& properties,
                                const std::string& mainClass, const std::string& parameters,
                                unsigned codePage)
{
    // The properties have to stand before the main class, since the Java launcher hands whatever
    // follows the class name to the program as arguments.
    return " -classpath " + QuotePathIfBlank(classPath, codePage) + " " + properties + " " +
           mainClass + parameters;
}

void SplitWildcardPath(const std::string& path, std::string& directory, std::string& pattern,
                       unsigned codePage)
{
    // The backslash itself goes into neither part: C:\lib\*.jar gives C:\lib and *.jar. The
    // directory is written before the pattern is read from path, so path and directory must not be
    // the same string.
    std::string::size_type slash = FindLastCharacterOf(path, "\\", codePage);
    if (slash == std::string::npos) {
        directory.clear();
        pattern = path;
    } else {
        directory = path.substr(0, slash);
        pattern = path.substr(slash + 1);
    }
}

std::string MatchingFileSearch(const std::string& directory, const std::string& pattern,
                               unsigned codePage)
{
    std::string search = Trim(directory);
    // An empty directory gets no backslash: the search then stays in the current folder, where a
    // leading backslash would move it to the root of the drive.
    if (!search.empty() && !EndsWithCharacter(search, '\\', codePage))
        search += '\\';
    return search + pattern;
}
