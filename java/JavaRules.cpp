#include "java/JavaRules.h"

#include "process/CommandQuote.h"

#include <climits>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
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

int VersionFromText(const std::string& text)
{
    std::string::size_type start = 0;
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
        v = v > (INT_MAX - digit) / 10 ? INT_MAX : v * 10 + digit;
    }
    if (v <= 0)
        return -1;
    if (v < 10)
        v *= 10;
    if (v < 100)
        v *= 10;
    while (v > 999)
        v /= 10;
    return v;
}

int RequiredVersionNumber(int major, int minor, int build)
{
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

std::string LastPathComponent(const std::string& path)
{
    std::string::size_type slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
        if (id.compare(0, 3, "SUN") == 0) {
            const int v = VersionFromText(id);
            if (v > highest) {
                highest = v;
                highestIndex = static_cast<int>(i);
            }
        }
    }
    return highestIndex;
}

std::string JvmNotFoundText(int detected, int major, int minor, int build, bool allowHigher)
{
    std::string dotted = detected > 0 ? std::to_string(detected) : std::string();
    if (dotted.size() > 2)
        dotted.insert(2, ".");
    if (dotted.size() > 1)
        dotted.insert(1, ".");
    const std::string required =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    return JvmNotFoundText(dotted, required, allowHigher);
}

std::string JvmNotFoundText(const std::string& detected, const std::string& required,
                            bool allowHigher)
{
    if (detected.empty())
        return "Unable to detect any Java(TM) Virtual Machine. Setup will exit.";
    const std::string suffix = allowHigher ? "(or higher) " : "";
    return "Setup detected a Java(TM) Virtual Machine " + detected +
           ".\nFor proper setup execution, version " + required + " " + suffix + "is required";
}

std::string QuotedPropertyValue(const std::string& value)
{
    return QuoteAlways(value);
}

std::string PropertyItem(const std::string& name, const std::string& value)
{
    return " -D" + name + "=" + QuotedPropertyValue(value);
}

std::string DriveLetters(const std::vector<DriveFacts>& drives)
{
    std::string letters;
    for (const DriveFacts& drive : drives) {
        const char letter = drive.root.empty() ? '\0' : AsciiLower(drive.root[0]);
        if (letter >= 'c' && letter <= 'z') {
            letters += letter;
            letters += '|';
        }
    }
    if (!letters.empty())
        letters.pop_back();
    return letters;
}

std::string BuildSystemProperties(const SystemFacts& f)
{
    const std::string prefix = "com.orbelta.";
    std::string text = f.jvmOptions;
    text += PropertyItem(prefix + "install.jvmlocation", f.jvmLocation);
    text += PropertyItem(prefix + "system.processor.type", f.processorVendor);
    text += PropertyItem(prefix + "system.processor.speed", Decimal(f.speedMHz));
    text += PropertyItem(prefix + "system.memory", Decimal(f.memoryMB));
    // The installer has always been told of one processor.
    text += PropertyItem(prefix + "system.processor.count", "1");
    text += PropertyItem(prefix + "system.os", f.osName);
    if (f.quiet)
        text += PropertyItem(prefix + "mirel.installer.silent", "true");
    if (f.debugJex)
        text += PropertyItem("debug", "true");
    if (f.debugLog)
        text += PropertyItem(prefix + "mirel.installer.debuglog", "true");

    for (const std::string& entry : f.jvmProperties) {
        std::string::size_type eq = entry.find('=');
        if (eq == std::string::npos)
            text += " -D" + QuotedPropertyValue(entry);
        else
            text += PropertyItem(entry.substr(0, eq), entry.substr(eq + 1));
    }

    if (f.installedJvm)
        text += PropertyItem(prefix + "install.validlocaljvm", "true");
    if (f.describeRuntime) {
        text += PropertyItem(prefix + "install.jvmversion", f.runtimeVersion);
        text += PropertyItem(prefix + "install.jvmvendor", f.runtimeVendor);
        text += PropertyItem(prefix + "install.jvmarch", f.runtimeArch);
    }
    const bool noMerge = f.mergeConfigSet && EqualNoCase(f.mergeConfig, "false");
    text += PropertyItem(prefix + "install.mergeconfig", noMerge ? "false" : "true");

    for (const DriveFacts& drive : f.drives) {
        const char letter = drive.root.empty() ? '\0' : AsciiLower(drive.root[0]);
        if (letter < 'c' || letter > 'z')
            continue;
        const std::string name = prefix + "system.drives." + letter;
        text += PropertyItem(name + ".free", Decimal(drive.freeBytes / 1048576));
        text += PropertyItem(name + ".size", Decimal(drive.totalBytes / 1048576));
        text += PropertyItem(name + ".name", drive.label);
        text += PropertyItem(name + ".type", drive.kindWord);
        text += PropertyItem(name + ".status", drive.ready ? "ready" : "error");
    }
    text += PropertyItem(prefix + "system.drives", DriveLetters(f.drives));

    if (!f.name.empty())
        text += PropertyItem(prefix + "application.name", f.name);
    if (!f.description.empty())
        text += PropertyItem(prefix + "application.description", f.description);
    if (!f.version.empty())
        text += PropertyItem(prefix + "application.version", f.version);

    text += PropertyItem(prefix + "system.screen.x", Decimal(f.screenWidth));
    text += PropertyItem(prefix + "system.screen.y", Decimal(f.screenHeight));
    text += PropertyItem(prefix + "system.screen.bpp", Decimal(f.colorDepth));
    text += PropertyItem(prefix + "native.setup.path", f.exeFile);
    text += PropertyItem(prefix + "install.jvmdestination", f.destination);
    // The installer reads the property under this spelling.
    text += PropertyItem(prefix + "system.administratorprivilegs",
                         f.administrator ? "true" : "false");
    return text;
}

std::string ReplaceNoBreakSpaces(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0xA0)
            c = ' ';
    return text;
}

std::string ProgramParametersForm(const std::string& programParameters)
{
    const std::string trimmed = Trim(programParameters);
    return trimmed.empty() ? trimmed : " " + trimmed;
}

std::string QuotePathIfBlank(const std::string& path)
{
    if (path.find_first_of(" \t") == std::string::npos || path.find('"') != std::string::npos)
        return path;
    return QuotedPropertyValue(path);
}

std::string JarFormParameters(const std::string& properties, const std::string& jar,
                              const std::string& parameters)
{
    return " " + properties + " -jar " + QuotePathIfBlank(jar) + parameters;
}

std::string ClassFormParameters(const std::string& classPath, const std::string& properties,
                                const std::string& mainClass, const std::string& parameters)
{
    return " -classpath " + QuotePathIfBlank(classPath) + " " + properties + " " + mainClass +
           parameters;
}

void SplitWildcardPath(const std::string& path, std::string& directory, std::string& pattern)
{
    std::string::size_type slash = path.rfind('\\');
    if (slash == std::string::npos) {
        directory.clear();
        pattern = path;
    } else {
        directory = path.substr(0, slash);
        pattern = path.substr(slash + 1);
    }
}

std::string MatchingFileSearch(const std::string& directory, const std::string& pattern)
{
    std::string search = Trim(directory);
    if (!search.empty() && search.back() != '\\')
        search += '\\';
    return search + pattern;
}
