/*
 * Tests the rules that choose a Java runtime and build the launcher's command line, from version
 * numbers and candidates to the properties and the finished parameters. Quoting is checked as a
 * round trip: the rules build a line, SplitLikeCRuntime takes it apart, and the arguments must
 * equal the original values. The property tests start from PlainFacts and change only the facts
 * they are about. Code pages are passed in because the byte 0x5C is a backslash on its own but may
 * also be the second half of a double-byte character.
 */
#include "config/AnsiText.h"
#include "java/JavaRules.h"

#include <gtest/gtest.h>

namespace {

// Splits a command line as the C runtime does for the Java launcher:
// 2n backslashes before a quote give n and the quote delimits, 2n+1 give n
// and a literal quote, backslashes elsewhere are literal. The second byte of
// a double-byte character is part of it, whatever its value.
std::vector<std::string> SplitLikeCRuntime(const std::string& line, unsigned codePage = 1252)
{
    std::vector<std::string> args;
    std::string::size_type i = 0;
    for (;;) {
        // Blanks at the end of the line are skipped as well, so they add no empty argument.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            return args;
        std::string arg;
        // Blanks end an argument only outside quotes. A quote left open takes in the rest of the
        // line, which is how a wrongly escaped value shows up in the tests.
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            // What a run of backslashes means depends on the character after it, so the run is
            // counted first and written afterwards.
            std::string::size_type n = 0;
            while (i < line.size() && line[i] == '\\') {
                ++n;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash, and the quote opens or closes.
                arg.append(n / 2, '\\');
                if (n % 2) {
                    arg += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(n, '\\');
                // After a run of backslashes the loop condition must be checked again: the line
                // may be at its end, or a blank may follow that ends the argument. With n at 0
                // nothing was consumed, so line[i] is valid and belongs to the argument.
                if (n == 0) {
                    // Both bytes are copied together; otherwise a second byte 0x5C would be
                    // counted as a backslash in the next round.
                    if (IsLeadByte(codePage, static_cast<unsigned char>(line[i])) &&
                        i + 1 < line.size())
                        arg += line[i++];
                    arg += line[i++];
                }
            }
        }
        // An argument that consists only of quotes is kept as an empty one.
        args.push_back(arg);
    }
}

}  // namespace

TEST(JavaVersions, VersionFromText)
{
    // The first three digits count, whatever stands between them, and missing ones are filled with
    // zeros on the right: "1.4" gives 140, "6" gives 600 and "15" gives 150. Zero is no version
    // and gives -1. The last row gives 214 because the cap is 2147483647, whose first three digits
    // are taken.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"j2re1.4.2_03", 142}, {"J2RE1.4.2_05", 142}, {"jre1.5.0_06", 150}, {"1.4", 140},
        {"jdk1.3.1", 131},     {"SUN_JRE_142", 142},  {"6", 600},           {"15", 150},
        {"no digits", -1},     {"", -1},              {"0.0", -1},          {"j2re", -1},
        // "j2re" is skipped only at the very start; the 2 of "j2" counts otherwise.
        {"xj2re1.4", 214},
        // Far more digits than an int holds: capped, never overflowing.
        {"99999999999999999999", 214},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, VersionFromText(c.text)) << c.text;
}

TEST(JavaVersions, RequiredNumberAndIdentifier)
{
    // The parts are weighed 100, 10 and 1, so 1, 2, 0 gives 120. With -1 for each the sum is -100
    // - 10 - 1 = -111.
    EXPECT_EQ(120, RequiredVersionNumber(1, 2, 0));
    EXPECT_EQ(142, RequiredVersionNumber(1, 4, 2));
    // An INI file without the three keys gives -1 for each.
    EXPECT_EQ(-111, RequiredVersionNumber(-1, -1, -1));
    // This is the form in which MatchCandidate compares identifiers.
    EXPECT_EQ("SUN_JRE_142", CandidateIdentifier("SUN", "JRE", 142));
    EXPECT_EQ("SUN_JRE_-111", CandidateIdentifier("SUN", "JRE", -111));
    // Out of range values wrap instead of being undefined.
    EXPECT_EQ(static_cast<int>(100u * 2147483647u), RequiredVersionNumber(2147483647, 0, 0));
}

TEST(JavaVersions, VendorKeys)
{
    // Vendor and type are compared without case. Borland and INPRISE share the runtime key of SUN,
    // and an unknown vendor or type gives an empty key.
    const std::string javaSoftJre = "Software\\JavaSoft\\Java Runtime Environment";
    EXPECT_EQ(javaSoftJre, VendorKeyFor("SUN", "JRE"));
    EXPECT_EQ(javaSoftJre, VendorKeyFor("Sun", "jre"));
    EXPECT_EQ(javaSoftJre, VendorKeyFor("Borland", "JRE"));
    EXPECT_EQ(javaSoftJre, VendorKeyFor("INPRISE", "JRE"));
    EXPECT_EQ("Software\\JavaSoft\\Java Development Kit", VendorKeyFor("sun", "JDK"));
    EXPECT_EQ("Software\\IBM\\Java2 Runtime Environment", VendorKeyFor("IBM", "JRE"));
    EXPECT_EQ("Software\\IBM\\Java Development Kit", VendorKeyFor("ibm", "jdk"));
    EXPECT_EQ("", VendorKeyFor("Other", "JRE"));
    EXPECT_EQ("", VendorKeyFor("SUN", "JVM"));

    EXPECT_EQ("j2re1.4.2_05", LastPathComponent("C:\\Program Files\\Java\\j2re1.4.2_05", 1252));
    EXPECT_EQ("jre", LastPathComponent("jre", 1252));
    // Nothing follows the last backslash, so the component is empty and not "jre".
    EXPECT_EQ("", LastPathComponent("C:\\jre\\", 1252));
    // The 0x5C after 0x95 is the second half of a character. Splitting there would give "jre1.5"
    // without its first character.
    EXPECT_EQ("\x95\x5Cjre1.5", LastPathComponent("C:\\Java\\\x95\x5Cjre1.5", 932));
}

TEST(JavaCandidates, EmptyHomeNamesNoFile)
{
    EXPECT_EQ("C:\\jre\\bin\\javaw.exe", HomeFile("C:\\jre", "\\bin\\javaw.exe"));
    // Joining the parts regardless would give "\bin\javaw.exe", a path from the root of the
    // current drive that might even exist.
    EXPECT_EQ("", HomeFile("", "\\bin\\javaw.exe"));
}

TEST(JavaRegistryWalk, EnumerationEndsAfterErrorsInARow)
{
    // The caller owns the count and passes it to every step, so it must be set to zero before a
    // new key is walked.
    unsigned errors = 0;
    EXPECT_EQ(EnumStep::Visit, NextEnumStep(EnumResult::Item, errors));
    EXPECT_EQ(EnumStep::Stop, NextEnumStep(EnumResult::NoMoreItems, errors));

    // Errors are skipped until the limit; an item in between starts the count anew.
    for (unsigned i = 1; i < kEnumErrorLimit; ++i)
        EXPECT_EQ(EnumStep::Skip, NextEnumStep(EnumResult::Error, errors)) << i;
    EXPECT_EQ(EnumStep::Visit, NextEnumStep(EnumResult::Item, errors));
    EXPECT_EQ(0u, errors);
    // This loop makes one error fewer than the limit. The error after it is the one that reaches
    // the limit and stops the walk.
    for (unsigned i = 1; i < kEnumErrorLimit; ++i)
        EXPECT_EQ(EnumStep::Skip, NextEnumStep(EnumResult::Error, errors)) << i;
    EXPECT_EQ(EnumStep::Stop, NextEnumStep(EnumResult::Error, errors));

    // A key that fails at every index ends the walk of that key in bounded steps.
    errors = 0;
    // The bound keeps a broken rule from hanging the test. It also means that kEnumErrorLimit may
    // not be larger than 1000.
    unsigned steps = 0;
    while (NextEnumStep(EnumResult::Error, errors) != EnumStep::Stop)
        ASSERT_LT(++steps, 1000u);
}

TEST(JavaCandidates, MatchingAndTheSunFallback)
{
    // The results are indexes into this list, so its order matters. It holds a lower-case entry
    // with the highest version and two pairs of equal versions to test the fallback.
    const std::vector<std::string> ids = {"IBM_JRE_160", "SUN_JRE_142", "sun_jre_170",
                                          "SUN_JRE_150", "SUN_JRE_142", "SUN_JDK_150"};
    const struct {
        const char* name;
        const char* preferred;
        int expected;
    } cases[] = {
        {"SUN_JRE_142", "", 1},   // first of two equal identifiers
        {"ibm_jre_160", "", 0},   // compared without case
        {"", "SUN_JRE_150", 3},   // empty name: the preferred identifier
        {"x", "IBM_JRE_160", 0},  // one character: the preferred identifier
        // No match: the highest SUN candidate (case-sensitive prefix), the
        // first of equal versions; IBM never.
        {"SUN_JRE_999", "", 3},
        {"", "", 3},
    };
    // In the fallback, 150 at index 3 wins: "sun_jre_170" is higher but fails the case-sensitive
    // prefix, and "SUN_JDK_150" at index 5 is only equal and comes later.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, MatchCandidate(ids, c.name, c.preferred))
            << c.name << " / " << c.preferred;

    // The fallback does not take just anything: an IBM runtime and a lower-case identifier are
    // both passed over, although a plain match by name would ignore case.
    EXPECT_EQ(-1, MatchCandidate({"IBM_JRE_160", "sun_jre_150"}, "SUN_JRE_142", ""));
    EXPECT_EQ(-1, MatchCandidate({"SUN_JRE"}, "SUN_JRE_142", ""));  // no version: not weighed
    EXPECT_EQ(-1, MatchCandidate({}, "SUN_JRE_142", ""));
}

TEST(JavaCandidates, FailureTexts)
{
    // The detected version -1 means that nothing was found. The required version and the flag then
    // leave no trace in the text.
    EXPECT_EQ("Unable to detect any Java(TM) Virtual Machine. Setup will exit.",
              JvmNotFoundText(-1, 1, 4, 2, true));
    // The detected number is spelled digit by digit, 131 as 1.3.1, while the required version
    // comes in as three separate parts.
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 1.3.1.\n"
              "For proper setup execution, version 1.4.2 is required",
              JvmNotFoundText(131, 1, 4, 2, false));
    // The last argument adds "(or higher)". The text only reports what it is given; it does not
    // compare the two versions.
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 1.5.0.\n"
              "For proper setup execution, version 1.4.2 (or higher) is required",
              JvmNotFoundText(150, 1, 4, 2, true));
    // The -1 of missing INI keys goes into the message unchanged.
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 1.3.1.\n"
              "For proper setup execution, version -1.-1.-1 is required",
              JvmNotFoundText(131, -1, -1, -1, false));
}

TEST(JavaCandidates, OnlyAMediumWithNothingFoundIsCalledIncomplete)
{
    // setup.exe extracted alone from a ZIP archive finds nothing at all.
    EXPECT_TRUE(MediumLooksIncomplete(MediumParts{}));

    // Any one part found means the medium is there and something else is
    // wrong: today's message, which names the Java runtime, stays.
    struct Case {
        const char* name;
        // A pointer to the member lets each row name the one flag it sets, so that a single loop
        // covers them.
        bool MediumParts::*part;
    };
    const Case cases[] = {
        {"INI file", &MediumParts::iniFileRead},
        {"installer jar", &MediumParts::installerFound},
        {"main class", &MediumParts::mainClassGiven},
        {"delivered runtime folder", &MediumParts::deliveredHomeFound},
        {"self-extracting runtime", &MediumParts::selfExtractorFound},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that exactly one part is set when the rule is asked.
        MediumParts parts;
        parts.*c.part = true;
        EXPECT_FALSE(MediumLooksIncomplete(parts)) << c.name;
    }

    // Program and INI names are parameters, so a renamed setup names itself correctly. The folder
    // is printed as given, with its closing backslash.
    EXPECT_EQ("The setup's files are not all there: install.exe found neither install.ini, nor "
              "the installer, nor a Java(TM) runtime in\n"
              "C:\\Temp\\Temp1_product.zip\\\n\n"
              "If you opened install.exe from a compressed (ZIP) folder, extract all files "
              "first, then start install.exe from the extracted folder.",
              IncompleteMediumText("install.exe", "install.ini", "C:\\Temp\\Temp1_product.zip\\"));
}

TEST(JavaProperties, ValuesReachTheLauncherExactly)
{
    // The hard values end in backslashes or hold quotes. Written as they are, "C:\Apps\" would
    // turn the closing quote into a literal one.
    const char* values[] = {
        "",        "plain",        "x y",         "C:\\Apps\\",     "C:\\Program Files\\",
        "a\"b",    "a\\\"b",       "\\\\server\\", "tab\there",      "end\\\\",
        "\"",      "trailing \\ ",
    };
    for (const char* value : values) {
        // The "-jar x.jar" after the property is part of the check: if the quote does not close,
        // both words are swallowed into the value and the argument count is wrong.
        const std::string line = "java" + PropertyItem("p", value, 1252) + " -jar x.jar";
        const std::vector<std::string> expected = {"java", std::string("-Dp=") + value, "-jar",
                                                   "x.jar"};
        EXPECT_EQ(expected, SplitLikeCRuntime(line)) << line;
    }
    // Code page 932: values that end in, or put a quote after, a character
    // whose second byte is 0x5C (the Java launcher splits by character).
    const char* doubleByte[] = {"C:\\\x95\x5C", "a \x83\x5C", "\x95\x5C\"x", "\x95\x5C\\",
                                "C:\\\x95\x5C\\a b"};
    for (const char* value : doubleByte) {
        // Both directions must use code page 932. In the first value the last byte is half of a
        // character and may not be doubled, or the closing quote would become literal. In
        // "\x95\x5C\\" only the final byte is a real backslash and needs doubling.
        const std::string line = "java" + PropertyItem("p", value, 932) + " -jar x.jar";
        const std::vector<std::string> expected = {"java", std::string("-Dp=") + value, "-jar",
                                                   "x.jar"};
        EXPECT_EQ(expected, SplitLikeCRuntime(line, 932)) << line;
    }
    // Text without quotes or trailing backslashes stays as it was built.
    EXPECT_EQ(" -Da.b=\"x y\"", PropertyItem("a.b", "x y", 1252));
    // Backslashes inside the value stay single, because no quote follows them.
    EXPECT_EQ(" -Dp=\"C:\\a\\b.jar\"", PropertyItem("p", "C:\\a\\b.jar", 1252));
    // The one at the end stands before the closing quote and is therefore doubled.
    EXPECT_EQ(" -Dp=\"C:\\Apps\\\\\"", PropertyItem("p", "C:\\Apps\\", 1252));
}

namespace {

// Facts with no optional part set. The values appear literally in the expected texts of several
// tests, so a change here has to be made there too.
SystemFacts PlainFacts()
{
    SystemFacts f;
    f.jvmLocation = "C:\\medium\\jre";
    f.processorVendor = "GenuineIntel";
    f.speedMHz = 2001;
    f.memoryMB = 1024;
    f.osName = "Windows XP";
    // Size and free space are given in bytes and printed in whole megabytes: 3221225472 / 1048576
    // = 3072. The free space is one byte short of a megabyte and must come out as 0, which shows
    // that it is rounded down.
    f.drives = {{"C:\\", "harddisk", "SYSTEM", true, 3221225472LL, 1048575}};
    f.screenWidth = 1024;
    f.screenHeight = 768;
    f.colorDepth = 32;
    f.exeFile = "C:\\medium\\setup.exe";
    return f;
}

}  // namespace

TEST(JavaProperties, PlainRunInOrder)
{
    // The blank in front belongs to each property, so the items can be joined without a separator.
    const std::string p = " -Dcom.orbelta.";
    // The whole text is compared, so an additional property or a changed order fails here. The
    // processor count of 1 and the merge setting "true" are not set in PlainFacts; they are what
    // comes out when nobody sets them. The destination is written even when empty.
    EXPECT_EQ(p + "install.jvmlocation=\"C:\\medium\\jre\"" + p +
                  "system.processor.type=\"GenuineIntel\"" + p +
                  "system.processor.speed=\"2001\"" + p + "system.memory=\"1024\"" + p +
                  "system.processor.count=\"1\"" + p + "system.os=\"Windows XP\"" + p +
                  "install.mergeconfig=\"true\"" + p + "system.drives.c.free=\"0\"" + p +
                  "system.drives.c.size=\"3072\"" + p + "system.drives.c.name=\"SYSTEM\"" + p +
                  "system.drives.c.type=\"harddisk\"" + p + "system.drives.c.status=\"ready\"" +
                  p + "system.drives=\"c\"" + p + "system.screen.x=\"1024\"" + p +
                  "system.screen.y=\"768\"" + p + "system.screen.bpp=\"32\"" + p +
                  "native.setup.path=\"C:\\medium\\setup.exe\"" + p +
                  "install.jvmdestination=\"\"" + p + "system.administratorprivilegs=\"false\"",
              BuildSystemProperties(PlainFacts()));
}

TEST(JavaProperties, EveryConditionOn)
{
    SystemFacts f = PlainFacts();
    f.jvmOptions = "-Xmx256m";
    f.quiet = f.debugJex = f.debugLog = f.installedJvm = f.administrator = true;
    // The first equals sign splits a property, so "c=d=e" becomes c with the value "d=e". An item
    // without one is quoted as a whole.
    f.jvmProperties = {"a.b=x y", "c=d=e", "bare"};
    f.mergeConfigSet = true;
    // In capitals on purpose: the output must be the lower-case "false".
    f.mergeConfig = "FALSE";
    f.name = "Prod";
    f.description = "Desc";
    f.version = "2.0";
    f.destination = "C:\\Apps\\";
    // A: is left out although it is ready, while the removable d: stays, so the type is not the
    // reason. Letters are printed in lower case. A drive that is not ready is still listed, with
    // the status "error", and Z: shows 10 and 5 megabytes.
    f.drives = {{"A:\\", "removeable", "", true, 0, 0},
                {"C:\\", "harddisk", "", true, 0, 0},
                {"d:\\", "removeable", "", false, 0, 0},
                {"Z:\\", "network", "SHARE", true, 10485760, 5242880}};
    const std::string text = BuildSystemProperties(f);
    const std::string p = " -Dcom.orbelta.";

    // The parts leave out stretches that the test of the plain run already compares in full.
    const std::vector<std::string> inOrder = {
        "-Xmx256m" + p + "install.jvmlocation=",
        p + "system.os=\"Windows XP\"" + p + "mirel.installer.silent=\"true\" -Ddebug=\"true\"" +
            p + "mirel.installer.debuglog=\"true\" -Da.b=\"x y\" -Dc=\"d=e\" -D\"bare\"" + p +
            "install.validlocaljvm=\"true\"" + p + "install.mergeconfig=\"false\"" + p +
            "system.drives.c.free=",
        p + "system.drives.d.free=\"0\"" + p + "system.drives.d.size=\"0\"" + p +
            "system.drives.d.name=\"\"" + p + "system.drives.d.type=\"removeable\"" + p +
            "system.drives.d.status=\"error\"" + p + "system.drives.z.free=\"5\"" + p +
            "system.drives.z.size=\"10\"" + p + "system.drives.z.name=\"SHARE\"" + p +
            "system.drives.z.type=\"network\"" + p + "system.drives.z.status=\"ready\"" + p +
            "system.drives=\"c|d|z\"" + p + "application.name=\"Prod\"" + p +
            "application.description=\"Desc\"" + p + "application.version=\"2.0\"" + p +
            "system.screen.x=",
        p + "install.jvmdestination=\"C:\\Apps\\\\\"" + p +
            "system.administratorprivilegs=\"true\"",
    };
    std::string::size_type at = 0;
    for (const std::string& part : inOrder) {
        // The search starts where the previous part ended, so the parts must appear in this order
        // and cannot overlap.
        std::string::size_type found = text.find(part, at);
        // The test has to end here on a failure, because adding a length to npos would wrap and
        // the next search would start at a meaningless place.
        ASSERT_NE(std::string::npos, found) << part << "\n in \n" << text;
        at = found + part.size();
    }
    // The last part must also be the end of the text, so nothing may follow the administrator
    // property.
    EXPECT_EQ(text.size(), at);
    // The launcher's own options come first, and just one blank separates them from the
    // properties.
    EXPECT_EQ(0u, text.find("-Xmx256m -D"));
    EXPECT_EQ(std::string::npos, text.find("drives.a."));
}

TEST(JavaProperties, WindowsDetailsFollowTheNameWhenAskedFor)
{
    SystemFacts f = PlainFacts();
    // The sign 0xAE and the "(TM)" must pass through to the property unchanged.
    f.osName = "Microsoft\xAE Windows 10(TM)";
    f.osVersion = "10.0.19045";
    f.osProductType = "workstation";
    f.osArchitecture = "x64";
    const std::string p = " -Dcom.orbelta.";
    const std::string name = p + "system.os=\"Microsoft\xAE Windows 10(TM)\"";
    // The three details are filled in but not asked for: the flag decides, not whether the values
    // are empty.
    const std::string off = BuildSystemProperties(f);
    EXPECT_NE(std::string::npos, off.find(name + p + "install.mergeconfig="));
    // The dot at the end matters: "system.os=" itself is present and must not be found by this
    // search.
    EXPECT_EQ(std::string::npos, off.find("system.os."));

    // With the flag on, the details stand between the name and the merge setting, and the name
    // itself stays the same.
    f.osDetails = true;
    EXPECT_NE(std::string::npos,
              BuildSystemProperties(f).find(name + p + "system.os.version=\"10.0.19045\"" + p +
                                            "system.os.producttype=\"workstation\"" + p +
                                            "system.os.architecture=\"x64\"" + p +
                                            "install.mergeconfig="));
}

TEST(JavaProperties, RuntimeFactsBesideTheInstalledFlag)
{
    SystemFacts f = PlainFacts();
    f.installedJvm = true;
    f.describeRuntime = true;
    f.runtimeVersion = "17.0.9";
    f.runtimeVendor = "Eclipse Adoptium";
    f.runtimeArch = "amd64";
    const std::string p = " -Dcom.orbelta.";
    // One search string covers all five properties, so nothing may come between the installed flag
    // and the merge setting except the three facts.
    EXPECT_NE(std::string::npos,
              BuildSystemProperties(f).find(
                  p + "install.validlocaljvm=\"true\"" + p + "install.jvmversion=\"17.0.9\"" + p +
                  "install.jvmvendor=\"Eclipse Adoptium\"" + p + "install.jvmarch=\"amd64\"" + p +
                  "install.mergeconfig="));
    // A runtime that tells nothing of itself still gets the three, empty.
    f.installedJvm = false;
    // The flag for an installed runtime disappears from the text, but the three facts stay,
    // because describeRuntime alone controls them.
    f.runtimeVersion = f.runtimeVendor = f.runtimeArch = "";
    EXPECT_NE(std::string::npos,
              BuildSystemProperties(f).find(p + "system.os=\"Windows XP\"" + p +
                                            "install.jvmversion=\"\"" + p + "install.jvmvendor=\"\"" +
                                            p + "install.jvmarch=\"\"" + p + "install.mergeconfig="));
}

TEST(JavaProperties, MergeConfigAndEmptyDriveList)
{
    // Only the exact word "false", in any case, turns merging off. Everything else counts as
    // "true", even "no", an empty value or "false " with a blank behind it.
    const struct {
        bool set;
        const char* value;
        const char* expected;
    } cases[] = {
        {false, "", "true"},  {true, "false", "false"}, {true, "FaLsE", "false"},
        {true, "no", "true"}, {true, "", "true"},       {true, "false ", "true"},
    };
    for (const auto& c : cases) {
        SystemFacts f = PlainFacts();
        f.mergeConfigSet = c.set;
        f.mergeConfig = c.value;
        EXPECT_NE(std::string::npos,
                  BuildSystemProperties(f).find(std::string("mergeconfig=\"") + c.expected + "\""))
            << c.value;
    }

    SystemFacts f = PlainFacts();
    f.drives.clear();
    const std::string text = BuildSystemProperties(f);
    // Without drives there are no properties for single letters, but the list itself is still
    // written with an empty value.
    EXPECT_EQ(std::string::npos, text.find("drives.c"));
    EXPECT_NE(std::string::npos, text.find(" -Dcom.orbelta.system.drives=\"\""));
    EXPECT_EQ(std::string::npos, text.find("application."));
}

TEST(JavaCommandLine, FormsAndParameters)
{
    // Blanks and tabs at the ends are removed and one blank is put in front, so the result can be
    // appended directly. Nothing but blanks gives an empty text, and blanks between parameters
    // stay.
    EXPECT_EQ("", ProgramParametersForm(""));
    EXPECT_EQ("", ProgramParametersForm(" \t "));
    EXPECT_EQ(" -x", ProgramParametersForm("  -x  "));
    EXPECT_EQ(" -x  -y", ProgramParametersForm("-x  -y\t"));

    // Two blanks at the start are expected: one comes from the form and one from the property. The
    // short path holds no blank and so gets no quotes.
    EXPECT_EQ("  -Dp=\"v\" -jar C:\\SETUP~1.JAR -x",
              JarFormParameters(" -Dp=\"v\"", "C:\\SETUP~1.JAR", " -x", 1252));
    EXPECT_EQ(" -Xmx256m -Dp=\"v\" -jar \"C:\\a b\\setup.jar\"",
              JarFormParameters("-Xmx256m -Dp=\"v\"", "C:\\a b\\setup.jar", "", 1252));
    EXPECT_EQ(" -classpath .  -Dp=\"v\" com.x.Main -x",
              ClassFormParameters(".", " -Dp=\"v\"", "com.x.Main", " -x", 1252));
    // Without a main class and parameters the blank before the class name remains at the end.
    EXPECT_EQ(" -classpath \"a b;c\"  -Dp=\"v\" ",
              ClassFormParameters("a b;c", " -Dp=\"v\"", "", "", 1252));
    // An empty class path is still the argument of -classpath.
    EXPECT_EQ(" -classpath \"\"  -Dp=\"v\" com.x.Main",
              ClassFormParameters("", " -Dp=\"v\"", "com.x.Main", "", 1252));
    // A class path the author quoted already is left alone.
    EXPECT_EQ("\"a b\"", QuotePathIfBlank("\"a b\"", 1252));
    // The added closing quote would be escaped by the final backslash, so that one is doubled.
    EXPECT_EQ("\"C:\\a b\\\\\"", QuotePathIfBlank("C:\\a b\\", 1252));
    // Here the last byte belongs to a double-byte character, and doubling it would damage the
    // path.
    EXPECT_EQ("\"C:\\a \x95\x5C\"", QuotePathIfBlank("C:\\a \x95\x5C", 932));

    // The no-break space of a single-byte code page; on a double-byte one
    // 0xA0 may be a second byte (932: 0x81 0xA0) or a first one (936).
    const struct {
        // The same bytes give different results by code page. On 936, "\xB0\xA0 \xA0" starts with
        // a pair that stays; the last 0xA0 has no second byte after it and becomes a blank. On
        // 1252 there are no pairs, so the 0xA0 after 0x81 is replaced.
        unsigned codePage;
        const char* text;
        const char* expected;
    } spaces[] = {
        {1252, "Prod\xA0uct\xA0\x01", "Prod uct \x01"},
        {932, "Prod\xA0uct\xA0\x01", "Prod uct \x01"},
        {932, "\x81\xA0\xA0", "\x81\xA0 "},
        {936, "\xA0\xA0", "\xA0\xA0"},
        {936, "\xB0\xA0 \xA0", "\xB0\xA0  "},  // a first byte at the end stands alone
        {1252, "\x81\xA0", "\x81 "},
    };
    for (const auto& c : spaces)
        EXPECT_EQ(c.expected, ReplaceNoBreakSpaces(c.text, c.codePage)) << c.codePage << " " << c.text;
}

TEST(JavaCommandLine, WildcardSearch)
{
    std::string dir, pattern;
    SplitWildcardPath("C:\\medium\\setup*.jar", dir, pattern, 1252);
    EXPECT_EQ("C:\\medium", dir);
    EXPECT_EQ("setup*.jar", pattern);
    SplitWildcardPath("setup*.jar", dir, pattern, 1252);
    // The folder from the call before must be overwritten with an empty one, since the same
    // strings are passed again.
    EXPECT_EQ("", dir);
    EXPECT_EQ("setup*.jar", pattern);
    SplitWildcardPath("C:\\\x95\x5Csetup*.jar", dir, pattern, 932);
    // The split is at the real backslash after the drive; the 0x5C that follows 0x95 stays in the
    // pattern.
    EXPECT_EQ("C:", dir);
    EXPECT_EQ("\x95\x5Csetup*.jar", pattern);

    // Blanks around the folder are removed, and a backslash is added only if none is there yet.
    EXPECT_EQ("C:\\medium\\setup*.jar", MatchingFileSearch(" C:\\medium ", "setup*.jar", 1252));
    EXPECT_EQ("C:\\medium\\setup*.jar", MatchingFileSearch("C:\\medium\\", "setup*.jar", 1252));
    // An empty folder gets no backslash, which would turn the relative search into one at the root
    // of the drive.
    EXPECT_EQ("setup*.jar", MatchingFileSearch("", "setup*.jar", 1252));
    // The folder ends in the byte 0x5C, but as half of a character, so the separator still has to
    // be added.
    EXPECT_EQ("C:\\\x83\x5C\\setup*.jar", MatchingFileSearch("C:\\\x83\x5C", "setup*.jar", 932));
}

TEST(JavaProperties, LanguagesOnlyWhenALanguageIsSet)
{
    SystemFacts f = PlainFacts();
    const std::string p = " -Dcom.orbelta.";
    // The word alone is searched for, so neither of the two language properties may appear by
    // default.
    EXPECT_EQ(std::string::npos, BuildSystemProperties(f).find("language"));
    f.languageSet = true;
    f.installerLanguage = "pt-BR";
    f.systemLanguage = "de-DE";
    // Both languages are written together, the installer's first, directly before the merge
    // setting.
    EXPECT_NE(std::string::npos,
              BuildSystemProperties(f).find(p + "mirel.installer.language=\"pt-BR\"" + p +
                                            "system.language=\"de-DE\"" + p +
                                            "install.mergeconfig="));
}
