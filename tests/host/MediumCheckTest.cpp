/*
 * Builds small medium folders under /tmp, runs the checker over them and compares its findings
 * word for word with the expected ones. A table test hands rows to RunRows, which writes a clean
 * medium, applies the row's changes and calls Check. The later tests call Tool, which runs the
 * command-line program inside the test process and yields its exit code, output and error text.
 * Expected findings carry line numbers that follow from the shared INI blocks, so a line added to
 * one of those blocks moves the numbers throughout the tables. Each folder is a real one on disk
 * and goes away with the object that made it.
 */
#include "check/CheckTool.h"
#include "check/MediumCheck.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A medium folder written by the test and removed with everything in it.
class FixtureMedium {
public:
    FixtureMedium()
    {
        // A writable array, not a pointer to a literal: mkdtemp puts the unique name over the X's
        // in place and returns this same buffer, so the name has to be copied into m_dir before
        // the constructor ends.
        char pattern[] = "/tmp/setup-check-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(nullptr, made);
        // A null result becomes the empty string, because a std::string must not be built from a
        // null pointer. The destructor takes the empty name to mean that there is no folder to
        // remove.
        m_dir = made ? made : "";
    }
    ~FixtureMedium()
    {
        // FTW_DEPTH visits the contents before their folder, so remove() finds each folder already
        // empty; without it the walk would fail at the top. FTW_PHYS keeps the walk from following
        // symbolic links out of the fixture. The 16 limits how many folders nftw holds open at
        // once.
        if (!m_dir.empty())
            nftw(m_dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) {
                // A result other than 0 ends the walk, so the first entry that cannot be removed
                // leaves the remaining ones on disk.
                return remove(path);
            }, 16, FTW_DEPTH | FTW_PHYS);
    }
    // A copy would share the folder, and the first of the two to be destroyed would remove it
    // under the other.
    FixtureMedium(const FixtureMedium&) = delete;
    FixtureMedium& operator=(const FixtureMedium&) = delete;

    const std::string& Dir() const { return m_dir; }

    // Folders end in "/"; the parents of a file are made.
    void Write(const std::string& rel, const std::string& bytes = std::string()) const
    {
        // Makes each prefix that ends before a slash: "jre/bin/javaw.exe" gives "jre", then
        // "jre/bin". The result of mkdir is not looked at, so a folder that exists already, as for
        // the second file in jre/bin, is no obstacle.
        for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            mkdir((m_dir + "/" + rel.substr(0, slash)).c_str(), 0755);
        // For "classes/" the loop above has already made the folder, since its last slash counts
        // as well; there is no file left to write. The path must not be empty, because back()
        // needs a last character.
        if (rel.back() == '/')
            return;
        // Opening the stream creates the file even when there are no bytes, and empties one that
        // exists, so a second Write replaces the first. The temporary stream is closed at the end
        // of the statement, which puts the content on disk before a checker opens the file.
        std::ofstream(m_dir + "/" + rel, std::ios::binary) << bytes;
    }
    // remove() takes a file or an empty folder, and a failure goes unnoticed here. Callers that
    // drop a whole folder therefore name its files first, then the folder, then its parent:
    // jre/bin/javaw.exe, jre/bin/java.exe, jre/bin, jre.
    void Remove(const std::string& rel) const { remove((m_dir + "/" + rel).c_str()); }

private:
    // Absolute path without a slash at its end; empty when the folder could not be made.
    std::string m_dir;
};

// Runs the checker as a library call and returns its findings as text, in the order they were
// reported. The arguments are those of the setup under test, not options of the checker; the pairs
// in env are the variables that the checker may resolve. Passing "." as the folder keeps the
// random name under /tmp out of the text, so that the tables can hold fixed lines such as
// "setup.ini:4: ...", or ".: ..." for a finding about the medium as a whole.
std::vector<std::string> Check(const FixtureMedium& medium, const std::vector<std::string>& args = {},
                               const std::vector<std::pair<std::string, std::string>>& env = {})
{
    std::unique_ptr<IMediumFiles> files = OpenMediumFolder(medium.Dir());
    CheckRequest request;
    request.setupArgs = args;
    request.environment = env;
    std::vector<std::string> lines;
    // The temporary result lives as long as the loop because the range binds directly to its data
    // member diagnostics. Were that member replaced by a function that returns a reference, the
    // result would have to be kept in a variable first.
    for (const Diagnostic& d : CheckMedium(*files, request).diagnostics)
        lines.push_back(FormatDiagnostic(d, "."));
    return lines;
}

// Changes the first occurrence only. A fragment that does not occur is a test failure, since the
// row would otherwise check the unchanged text without anybody noticing. It has to be EXPECT here:
// the ASSERT macros return without a value and fit only functions that return void.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A medium that checks clean: every key whose missing value differs from its
// default is written. Line 4 follows [Setup], line 7 [Java], line 14 [JVM].
const std::string kSetup = "[Setup]\nExitImmediately=1\nCheckWinsockVersion=0\n";
const std::string kJava = "[Java]\nInstallerJar=setup*.jar\nClassPath=.\n";
const std::string kJvm =
    "[JVM]\nPath=jre\nRequiredMajorVersion=1\nRequiredMinorVersion=4\nRequiredBuildVersion=2\n"
    "RequiredVendor=SUN\nRequiredType=JRE\n";
// Has to stay below its three parts: these are objects built at start-up in the order of their
// definition, and an earlier kIni would read strings not yet constructed. Since each part ends in
// a line feed, text can be put between them or appended as lines of its own.
const std::string kIni = kSetup + kJava + kJvm;

// The text as UTF-16 with its byte-order mark, as some editors save it.
std::string Utf16(const std::string& ascii)
{
    // Low byte first: the mark FF FE, then for each character its byte and a zero byte, so "A"
    // becomes 41 00. This holds for ASCII only, where the high byte is zero. The zero is appended
    // as a character because a literal "\0" would be taken as an empty string.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Gives the checker what kIni asks for: a jar that fits setup*.jar and a Java home with both
// launchers. The jar and the launchers are empty, since their presence is enough for a clean
// result. Calling it again on the same medium replaces these files and leaves others alone; the
// test of the runtime switch relies on that to keep jre/release while it changes the INI text.
void WriteCleanMedium(const FixtureMedium& m, const std::string& ini)
{
    m.Write("setup.exe", "MZ");  // what Windows takes for a program
    m.Write("setup.ini", ini);
    m.Write("setup.jar");
    m.Write("jre/bin/javaw.exe");
    m.Write("jre/bin/java.exe");
}

// Rows are filled by position, so the order of the members is part of each table: a row that needs
// only a later member gives {} for those before it. For example {}, {"setup.jar"} adds nothing and
// removes the jar. The members with an empty default may be left off at the end of a row.
struct Row {
    const char* name;
    std::string ini;
    // The complete list in the order reported. An extra, a missing or a moved finding fails the
    // row, and {} asserts that there is no finding, not even a note.
    std::vector<std::string> expected;
    std::vector<std::string> add = {};     // files (folders end in "/")
    std::vector<std::string> remove = {};  // files of the clean medium
    // Words after setup.exe on its own command line, such as {"-ini", "other.ini"}.
    std::vector<std::string> args = {};
    // Names and values for %NAME% references, without the percent signs around the name. A value
    // may hold references itself, which is how the row with a cycle is built.
    std::vector<std::pair<std::string, std::string>> env = {};
    std::vector<std::pair<std::string, std::string>> written = {};  // files with content
};

// The order of the steps matters: the clean medium comes first, then additions, then removals, and
// files with content last, so that a row can take away what the clean medium holds and its written
// files are not removed again. A failing row reports its name, and the loop goes on with the next
// one.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        // Made anew for each row, so that no file of an earlier row can change the result of a
        // later one.
        FixtureMedium m;
        WriteCleanMedium(m, row.ini);
        for (const std::string& f : row.add)
            m.Write(f);
        for (const std::string& f : row.remove)
            m.Remove(f);
        for (const auto& f : row.written)
            m.Write(f.first, f.second);
        EXPECT_EQ(row.expected, Check(m, row.args, row.env)) << row.name;
    }
}

}  // namespace

TEST(MediumCheck, ReadingRules)
{
    // The UTF-8 byte-order mark. The row that puts it before kIni expects no finding, so the mark
    // must be passed over before the first header is compared; joined to "[Setup]" it would hide
    // the whole section.
    const std::string bom = "\xEF\xBB\xBF";
    RunRows({
        {"clean", kIni, {}},
        {"key in another case", kSetup + "quiet=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: key \"quiet\" is not recognised; keys are case-sensitive: did "
          "you mean \"Quiet\"?"}},
        {"key of another section", kSetup + kJava + "Path=jre\n" + kJvm,
         {"setup.ini:7: warning: key \"Path\" is not recognised in [Java]; it belongs to [JVM]"}},
        {"key with a letter missing", kSetup + "Qiet=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: key \"Qiet\" is not recognised: did you mean \"Quiet\"?"}},
        {"key with a tab", kSetup + "Quiet\t=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: key \"Quiet\\t\" is not recognised; a tab is part of the key: "
          "did you mean \"Quiet\"?"}},
        {"key of no section", kSetup + "Colour=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: key \"Colour\" is not recognised in [Setup]: setup.exe ignores "
          "it"}},
        {"header in another case hides its keys",
         Replace(kIni, "[Setup]", "[setup]"),
         {"setup.ini: warning: [Setup] has no \"ExitImmediately\": it reads as off, not as its "
          "default on; a file that is read replaces every default",
          "setup.ini: note: [Setup] has no \"CheckWinsockVersion\": it reads as off, not as "
          "its default on; a file that is read replaces every default; that matters only on "
          "Windows 95",
          "setup.ini:1: warning: section \"setup\" is not recognised; section names are "
          "case-sensitive: did you mean \"Setup\"? setup.exe reads none of the keys under it"}},
        {"unknown section", kIni + "[Products]\nA=1\n",
         {"setup.ini:14: warning: section \"Products\" is not recognised: setup.exe reads "
          "nothing from it"}},
        {"section opened again", kIni + "[Setup]\nQuiet=1\n",
         {"setup.ini:14: note: section [Setup] is opened again (first at line 1): its entries "
          "join the first block"}},
        {"duplicate key", kSetup + "ExitImmediately=0\n" + kJava + kJvm,
         {"setup.ini:4: warning: key \"ExitImmediately\" is given again in [Setup] (first at "
          "line 2): setup.exe stops at every start with \"Warning: Duplicate Entry\" and takes "
          "this later value"}},
        {"line longer than the reader takes",
         kSetup + "Name=" + std::string(3000, 'x') + "\n" + kJava + kJvm,
         {"setup.ini:4: warning: the line is longer than 2047 bytes: setup.exe reads the rest "
          "as a line of its own"}},
        {"zero byte", kSetup + std::string("Name=a\0b\n", 9) + kJava + kJvm,
         {"setup.ini:4: warning: the line holds a zero byte: setup.exe ignores the rest of the "
          "line"}},
        {"carriage return alone", kSetup + "Name=a\rb\n" + kJava + kJvm,
         {"setup.ini:4: warning: the line holds a carriage return without a line feed: "
          "setup.exe reads on to the next line feed"}},
        {"Ctrl+Z ends the file", kIni + "\x1a[JVM_PROPERTIES]\na=b\n",
         {"setup.ini:14: warning: a Ctrl+Z byte ends the file here: setup.exe reads nothing "
          "after it"}},
        // setup.exe reads a file with the mark as UTF-8.
        {"byte-order mark", bom + kIni, {}},
        {"UTF-16 text", Utf16(kIni),
         {"setup.ini: error: the file is UTF-16 text: setup.exe reads bytes in the ANSI code "
          "page and finds none of its settings; save it in the ANSI code page",
          "setup.ini: error: [JVM] Path is empty: every run ends with \"Java(TM) Virtual "
          "Machine not found\"",
          "setup.ini: error: InstallerJar is empty and MainClass is empty: setup.exe starts no "
          "installer, says \"No installer found\" and ends with exit code 18"}},
        {"comment after blanks", kSetup + "  # note\n" + kJava + kJvm,
         {"setup.ini:4: warning: the line is no comment: only a \"#\" or \"'\" as its very first "
          "character starts one, so it is an entry"}},
        {"semicolon comment", kSetup + "; note\n" + kJava + kJvm,
         {"setup.ini:4: warning: \";\" does not start a comment: the line is an entry; comments "
          "start with \"#\" or \"'\""}},
        {"line of blanks, twice", kSetup + "  \n" + kJava + "  \n" + kJvm,
         {"setup.ini:4: warning: the line holds only blanks: it is an entry with the empty key, "
          "not an empty line",
          "setup.ini:8: warning: the line holds only blanks: it is an entry with the empty key, "
          "not an empty line"}},
        {"header with a blank after it", kIni + "[Acrobat] \nSetupPath=x\n",
         {"setup.ini:14: warning: \"[Acrobat] \" is no section header: a blank follows \"]\", "
          "so the line is an entry of [JVM]",
          "setup.ini:15: warning: key \"SetupPath\" is not recognised in [JVM]; it belongs to "
          "[Acrobat]"}},
        {"entries before the first header", "Name=x\n" + kIni,
         {"setup.ini:1: warning: the entries before the first section header belong to no "
          "section: setup.exe reads no setting from them"}},
        {"line without equals sign", kSetup + "Quiet\n" + kJava + kJvm,
         {"setup.ini:4: warning: the line has no \"=\": it is read as a value with the empty "
          "key"}},
        {"comment at the end of a value", kSetup + kJava + "MainClass=Main # the class\n" + kJvm,
         {"setup.ini:7: warning: the value includes \"# the class\": setup.exe knows no "
          "comments at the end of a line"}},
    });
}

// How a value is turned into what the setup works with. Digits are read up to the first other
// character, so "1.4" gives 1 and "x" gives 0, while an empty version part gives -1. "Quiet=true"
// and "Quiet=no" both read as 0; only the first is reported, because there the reading is the
// opposite of what the word says.
TEST(MediumCheck, ValueRules)
{
    const std::string installed = kSetup + kJava + kJvm + "UseInstalledJVM=1\n";
    // The number in the version row is 100 x 11 + 10 x 4 + 2 = 1142. With the values of kJvm the
    // same sum is 142, hence the identifier SUN_JRE_142 in the registry rows. A badly formed
    // identifier is reported at its own line, 15 after kIni; a missing one has no line of its own
    // and is reported at the section header, which is also 15 there because UseInstalledJVM=1
    // stands in front of it.
    RunRows({
        {"integer with a decimal point", Replace(kIni, "RequiredMinorVersion=4", "RequiredMinorVersion=1.4"),
         {"setup.ini:10: warning: \"RequiredMinorVersion=1.4\" reads as 1: an integer ends at "
          "the first character that is not a digit"}},
        {"integer without digits", Replace(kIni, "RequiredBuildVersion=2", "RequiredBuildVersion=x"),
         {"setup.ini:11: warning: \"RequiredBuildVersion=x\" reads as 0: an integer ends at the "
          "first character that is not a digit"}},
        {"flag written as a word", kSetup + "Quiet=true\n" + kJava + kJvm,
         {"setup.ini:4: warning: \"Quiet=true\" reads as 0, so the flag is off: flags are "
          "numbers, 1 switches it on"}},
        {"flag written as a word that means off", kSetup + "Quiet=no\n" + kJava + kJvm, {}},
        {"debug level of no meaning", kSetup + "Debug=3\n" + kJava + kJvm,
         {"setup.ini:4: warning: \"Debug=3\" reads as 3: only 2 (debug mode) and 1 (the debug "
          "log) mean something, so both are off"}},
        {"debug mode", kSetup + "Debug=2\n" + kJava + kJvm,
         {"setup.ini:4: note: \"Debug=2\" shows a message box at every step: do not ship the "
          "medium so"}},
        {"key left out", Replace(kIni, "ExitImmediately=1\n", ""),
         {"setup.ini:1: warning: [Setup] has no \"ExitImmediately\": it reads as off, not as "
          "its default on; a file that is read replaces every default"}},
        {"key left empty", Replace(kIni, "RequiredMajorVersion=1", "RequiredMajorVersion="),
         {"setup.ini:9: warning: \"RequiredMajorVersion=\" reads as -1, not as its default 1"}},
        {"vendor for which nothing is walked", Replace(installed, "=SUN", "=Oracle"),
         {"setup.ini:12: warning: no registry tree is walked for RequiredVendor \"Oracle\" and "
          "RequiredType \"JRE\" (known: SUN, BORLAND, INPRISE or IBM with JRE or JDK): only "
          "[JVM_REGISTRY_KEYS] entries can be found"}},
        {"required version beyond one digit", Replace(installed, "RequiredMajorVersion=1", "RequiredMajorVersion=11"),
         {"setup.ini:9: warning: \"RequiredMajorVersion=11\" is more than one digit: the setup "
          "forms 100 x major + 10 x minor + build (1142 here) and reads installed versions as "
          "three digits (11.0.2 as 110)"}},
        {"registry key identifier out of form", kIni + "[JVM_REGISTRY_KEYS]\nJRE142=Software\\JavaSoft\n",
         {"setup.ini:15: warning: the identifier \"JRE142\" is not in the form "
          "vendor_type_version (such as SUN_JRE_142): the setup never asks for it by name"}},
        {"no registry key named as required",
         installed + "[JVM_REGISTRY_KEYS]\nSUN_JRE_150=Software\\JavaSoft\\1.5\n",
         {"setup.ini:15: warning: no [JVM_REGISTRY_KEYS] entry is named SUN_JRE_142, the "
          "identifier of the required version: setup.exe takes the SUN entry with the highest "
          "version instead, whatever the required version"}},
        {"property without equals sign", kIni + "[JVM_PROPERTIES]\nproduct.edition\n",
         {"setup.ini:15: warning: the line has no \"=\": the installer gets it as the value of a "
          "property with the empty name, -D=\"product.edition\""}},
        {"property name with a blank", kIni + "[JVM_PROPERTIES]\nproduct edition=x\n",
         {"setup.ini:15: error: the property name \"product edition\" holds a blank or a quote: "
          "the launcher receives it as more than one word"}},
        {"JVM options with an odd quote", kIni + "JVMOptions=-Dtitle=\"My product\n",
         {"setup.ini:14: error: JVMOptions has an odd number of double quotes: the launcher "
          "reads the rest of the command line as one argument"}},
        {"reference to the environment", kIni + "Destination=%ProgramFilesDir%\\Product\n",
         {"setup.ini:14: note: \"Destination\" refers to %ProgramFilesDir%: the value depends "
          "on the target machine's environment"}},
        {"doubled percent sign", kSetup + "Name=100%% Java\n" + kJava + kJvm,
         {"setup.ini:4: warning: \"%%\" in \"Name\" vanishes: a percent sign cannot be escaped"}},
        {"percent signs around text", kSetup + "Name=50% to 60%\n" + kJava + kJvm,
         {"setup.ini:4: warning: in \"Name\" the text \" to 60\" between two \"%\" signs is "
          "taken as the name of a variable: two \"%\" always form a reference"}},
        {"variables that refer to each other", kIni + "Destination=%APPROOT%\\x\n",
         {"setup.ini:14: error: \"Destination\" refers to a variable that refers to itself "
          "(%APPROOT% -> %BASE% -> %APPROOT%): setup.exe stops expanding after 1000 "
          "substitutions and uses the text as it stands"},
         {}, {}, {}, {{"APPROOT", "%BASE%\\app"}, {"BASE", "%APPROOT%"}}},
    });
}

// A file that is read replaces every default; a key left out is told as a
// warning only where its reading changes what this medium does.
TEST(MediumCheck, KeysLeftOut)
{
    // The tail of the findings that are mere notes. The condition follows it in each row, so that
    // a row shows which setting would turn the note into a warning.
    const std::string note = "; a file that is read replaces every default; that matters only ";
    const std::string jvmLeftOut = "[JVM]\nPath=jre\n";
    // Leaves out the same keys as jvmLeftOut, but with the search for an installed Java switched
    // on. That one line makes the missing version parts warnings instead of notes.
    const std::string installed = jvmLeftOut + "UseInstalledJVM=1\n";
    // Findings about a missing key name the line of the section header: 6 for [JVM] in the first
    // row, whose [Java] block is one line shorter, and 7 behind the full kJava. The InstallerJar
    // rows show the same omission judged by its effect: with setup.jar present the default would
    // have worked, so it is a warning; with the jar removed and a MainClass given it is a note.
    RunRows({
        {"what a jar medium leaves out", kSetup + "[Java]\nInstallerJar=setup*.jar\n" + jvmLeftOut,
         {"setup.ini:4: note: [Java] has no \"ClassPath\": it reads as \"\", not as its default "
          "\".\"" + note + "when the installer is started by its MainClass",
          "setup.ini:6: note: [JVM] has no \"RequiredMajorVersion\": it reads as -1, not as its "
          "default 1" + note + "with UseInstalledJVM=1",
          "setup.ini:6: note: [JVM] has no \"RequiredMinorVersion\": it reads as -1, not as its "
          "default 2" + note + "with UseInstalledJVM=1",
          "setup.ini:6: note: [JVM] has no \"RequiredBuildVersion\": it reads as -1, not as its "
          "default 0" + note + "with UseInstalledJVM=1",
          "setup.ini:6: note: [JVM] has no \"RequiredVendor\": it reads as \"\", not as its default "
          "\"SUN\"" + note + "with UseInstalledJVM=1",
          "setup.ini:6: note: [JVM] has no \"RequiredType\": it reads as \"\", not as its default "
          "\"JRE\"" + note + "with UseInstalledJVM=1"}},
        {"the class form needs its class path",
         kSetup + "[Java]\nInstallerJar=\nMainClass=com.example.Main\n" + kJvm,
         {"setup.ini:4: error: ClassPath is empty: in the class form the launcher takes the next "
          "word of the command line as the class path",
          "setup.ini:4: warning: [Java] has no \"ClassPath\": it reads as \"\", not as its "
          "default \".\"; a file that is read replaces every default"},
         {}, {"setup.jar"}},
        {"an installed Java needs the version",
         kSetup + kJava + installed + "RequiredVendor=SUN\nRequiredType=JRE\n",
         {"setup.ini:7: warning: [JVM] has no \"RequiredMajorVersion\": it reads as -1, not as "
          "its default 1; a file that is read replaces every default",
          "setup.ini:7: warning: [JVM] has no \"RequiredMinorVersion\": it reads as -1, not as "
          "its default 2; a file that is read replaces every default",
          "setup.ini:7: warning: [JVM] has no \"RequiredBuildVersion\": it reads as -1, not as "
          "its default 0; a file that is read replaces every default"}},
        {"the jar left out where the default matches a jar", Replace(kIni, "InstallerJar=setup*.jar\n", ""),
         {"setup.ini:4: error: InstallerJar is empty and MainClass is empty: setup.exe starts no "
          "installer, says \"No installer found\" and ends with exit code 18",
          "setup.ini:4: warning: [Java] has no \"InstallerJar\": it reads as \"\", not as its "
          "default \"setup*.jar\"; a file that is read replaces every default"}},
        {"the class form where the default matches nothing",
         Replace(kIni, "InstallerJar=setup*.jar\n", "MainClass=com.example.Main\n"),
         {"setup.ini:4: note: [Java] has no \"InstallerJar\": it reads as \"\", not as its "
          "default \"setup*.jar\"; a file that is read replaces every default; no file of the "
          "medium's folder matches the default either"},
         {}, {"setup.jar"}},
        {"Winsock only on Windows 95", Replace(kIni, "CheckWinsockVersion=0\n", ""),
         {"setup.ini:1: note: [Setup] has no \"CheckWinsockVersion\": it reads as off, not as its "
          "default on" + note + "on Windows 95"}},
    });
}

// The switch for today's runtimes has its own version scale, vendor names and
// three more properties; it is on in the file or by -findruntimes.
TEST(MediumCheck, ModernRuntimeSwitch)
{
    // The [JVM] block of the runtimes page, RequiredType left out.
    const std::string modern = kSetup + kJava +
                               "[JVM]\nPath=jre\nUseInstalledJVM=1\nFindModernRuntimes=1\n"
                               "RequiredVendor=ANY\nRequiredMajorVersion=17\n";
    // Tail of the notes given while the switch is on. A missing version part still reads as -1,
    // yet counts as 0 in this search, so a required 17 means 17.0.0 and no warning is due.
    const std::string note = "; a file that is read replaces every default; with "
                             "FindModernRuntimes=1 ";
    // The two findings expected in each row whose switch is on and whose version stops at the
    // major number. RequiredType is missing from the block too, but has no entry here: it gets a
    // finding only when the switch is off.
    const std::vector<std::string> leftOut = {
        "setup.ini:7: note: [JVM] has no \"RequiredMinorVersion\": it reads as -1, not as its "
        "default 2" + note + "a version part left out counts as 0",
        "setup.ini:7: note: [JVM] has no \"RequiredBuildVersion\": it reads as -1, not as its "
        "default 0" + note + "a version part left out counts as 0"};
    const std::string off = Replace(modern, "FindModernRuntimes=1\n", "");
    // "Oracel" is misspelt on purpose. The correct name is among those the search knows and would
    // give no such finding.
    const std::string vendorWarning =
        "setup.ini:11: warning: RequiredVendor \"Oracel\" names no vendor the search for "
        "today's runtimes knows (ANY, TEMURIN, MICROSOFT, SEMERU, ZULU, LIBERICA, SAPMACHINE, "
        "ORACLE, SUN, IBM and their other names): it finds no installed runtime";
    auto plus = [&leftOut](std::vector<std::string> more) {
        std::vector<std::string> all = leftOut;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // With the switch off the three-digit scale applies to the same block. The parts left out
    // enter the sum as -1, so 17 becomes 100 x 17 - 10 - 1 = 1689, the number in the expected
    // warning.
    RunRows({
        {"the recommended block", modern, leftOut},
        {"the recommended block in full",
         modern + "RequiredMinorVersion=0\nRequiredBuildVersion=0\nRequiredType=JRE\n", {}},
        {"switch off: the walk's scale and vendors", off,
         {"setup.ini:7: warning: [JVM] has no \"RequiredMinorVersion\": it reads as -1, not as "
          "its default 2; a file that is read replaces every default",
          "setup.ini:7: warning: [JVM] has no \"RequiredBuildVersion\": it reads as -1, not as "
          "its default 0; a file that is read replaces every default",
          "setup.ini:7: warning: [JVM] has no \"RequiredType\": it reads as \"\", not as its "
          "default \"JRE\"; a file that is read replaces every default",
          "setup.ini:10: warning: no registry tree is walked for RequiredVendor \"ANY\" and "
          "RequiredType \"\" (known: SUN, BORLAND, INPRISE or IBM with JRE or JDK): only "
          "[JVM_REGISTRY_KEYS] entries can be found",
          "setup.ini:11: warning: \"RequiredMajorVersion=17\" is more than one digit: the setup "
          "forms 100 x major + 10 x minor + build (1689 here) and reads installed versions as "
          "three digits (11.0.2 as 110)"}},
        {"switch on the command line", off, leftOut, {}, {}, {"-findruntimes"}},
        {"vendor the search does not know", Replace(modern, "=ANY", "=Oracel"),
         {leftOut[0], leftOut[1], vendorWarning}},
        {"vendor names of the search", Replace(modern, "=ANY", "=temurin"), leftOut},
        {"architecture", modern + "RequiredArchitecture=x64\n", leftOut},
        {"architecture it does not know", modern + "RequiredArchitecture=sparc\n",
         plus({"setup.ini:13: warning: RequiredArchitecture \"sparc\" is no architecture "
               "setup.exe knows (x64, x86, arm64): runtimes of every architecture are taken"})},
    });
}

// A Windows version is admitted when its token occurs anywhere in the list, without regard to
// letter case or separators. So "xp2000" admits two versions, "98SE" admits Windows 98 as well,
// and "98" does not admit Windows 98 SE, whose longer token does not occur in it.
TEST(MediumCheck, AllowedWindowsVersions)
{
    auto row = [](const char* name, const std::string& list, std::vector<std::string> expected) {
        for (std::string& e : expected)
            e = "setup.ini:4: " + e;
        return Row{name, kSetup + "AllowedWindowsVersions=" + list + "\n" + kJava + kJvm, expected};
    };
    // "WIN95" is an unknown token, yet it admits Windows 95 through the "95" inside it. "Win7"
    // contains no known token at all, so its warning is joined by an error that nothing is
    // admitted. The messages show tokens in capitals however they were written.
    RunRows({
        row("every token, no separator needed", "xp2000, Vista", {}),
        row("98 without 98SE", "98, XP, VISTA",
            {"warning: AllowedWindowsVersions admits Windows 98 but not Windows 98 SE: list "
             "\"98SE\" as well"}),
        row("98SE admits 98", "98SE, XP, VISTA",
            {"warning: AllowedWindowsVersions also admits Windows 98: \"98\" occurs inside "
             "\"98SE\""}),
        row("95 without 95B, and ME", "95, ME, VISTA",
            {"note: the token \"ME\" of AllowedWindowsVersions does nothing: Windows ME is always "
             "admitted",
             "warning: AllowedWindowsVersions admits Windows 95 but not Windows 95 OSR2: list "
             "\"95B\" as well"}),
        row("no VISTA", "2000,XP",
            {"warning: AllowedWindowsVersions lacks \"VISTA\": Windows Vista and every later "
             "Windows (7, 8, 10, 11) report themselves as VISTA and are refused"}),
        row("an unknown token", "XP, VISTA, WIN95",
            {"warning: the token \"WIN95\" of AllowedWindowsVersions is no Windows version "
             "setup.exe knows (95, 95B, 98, 98SE, NT35, NT40, 2000, XP, 2003, VISTA): it admits "
             "Windows 95 by the token inside it"}),
        row("nothing admitted", "Win7",
            {"warning: the token \"WIN7\" of AllowedWindowsVersions is no Windows version "
             "setup.exe knows (95, 95B, 98, 98SE, NT35, NT40, 2000, XP, 2003, VISTA): it admits "
             "nothing",
             "error: AllowedWindowsVersions admits no Windows version but ME and unrecognised "
             "ones: every other system sees \"Wrong Windows Version\""}),
    });
    // With the newer systems told apart, their tokens are known and VISTA is Vista alone.
    auto newer = [](const char* name, const std::string& list, std::vector<std::string> expected) {
        for (std::string& e : expected)
            e = "setup.ini:5: " + e;
        return Row{name,
                   kSetup + "IdentifyNewerWindows=1\nAllowedWindowsVersions=" + list + "\n" +
                       kJava + kJvm,
                   expected};
    };
    // "WIN8" admits nothing because the known tokens are WIN80 and WIN81, and neither occurs
    // inside the shorter text. "XP" alone is a warning and not an error, since one known version
    // is still admitted.
    RunRows({
        newer("newer tokens", "WIN10, WIN11, SERVER2022", {}),
        newer("WIN8 is no token", "WIN8, WIN10",
              {"warning: the token \"WIN8\" of AllowedWindowsVersions is no Windows version "
               "setup.exe knows (95, 95B, 98, 98SE, NT35, NT40, 2000, XP, 2003, VISTA, WIN7, "
               "WIN80, WIN81, WIN10, WIN11, SERVER2008R1, SERVER2008R2, SERVER2012R1, "
               "SERVER2012R2, SERVER2016, SERVER2019, SERVER2022, SERVER2025): it admits "
               "nothing"}),
        newer("nothing from Vista on", "XP",
              {"warning: AllowedWindowsVersions admits no Windows from Vista on: with "
               "IdentifyNewerWindows each of them needs its own token (VISTA, WIN7, WIN80, "
               "WIN81, WIN10, WIN11, SERVER...)"}),
    });
}

// Whether the files that the settings name are there, and what setup.exe does when they are not.
// The severity follows that outcome: an error where the run fails, a warning where it goes on
// differently or skips something, a note where the result depends on the target machine or on a
// later step.
TEST(MediumCheck, FileRules)
{
    const std::string withMain = kSetup + kJava + "MainClass=com.example.Main\n" + kJvm;
    // The rows on letter case rest on a comparison that ignores case and then looks at the real
    // spelling: on a case-sensitive file system, opening "Setup.jar" directly would simply find
    // nothing. The two jars for the wildcard are expected in byte order, "-" before ".". In the
    // class path row the entries are split at ";", and the folder "classes" is made so that only
    // the second entry is missing.
    RunRows({
        {"no jar and no class", kIni,
         {"setup.ini:5: error: InstallerJar \"setup*.jar\" matches no file on the medium and "
          "MainClass is empty: setup.exe starts no installer, says \"No installer found\" and ends "
          "with exit code 18"},
         {}, {"setup.jar"}},
        {"no jar, the class instead", withMain,
         {"setup.ini:5: warning: InstallerJar \"setup*.jar\" matches no file on the medium: "
          "setup.exe starts the class \"com.example.Main\" instead"},
         {}, {"setup.jar"}},
        {"two jars for the wildcard", kIni,
         {"setup.ini:5: warning: InstallerJar \"setup*.jar\" matches 2 files (setup-old.jar, "
          "setup.jar): setup.exe takes whichever the file system lists first; keep one"},
         {"setup-old.jar"}},
        {"wildcard in a folder name", Replace(withMain, "setup*.jar", "jar*\\setup.jar"),
         {"setup.ini:5: error: InstallerJar \"jar*\\setup.jar\" has a wildcard in a folder name: "
          "the setup's search finds nothing there",
          "setup.ini:5: warning: InstallerJar \"jar*\\setup.jar\" matches no file on the medium: "
          "setup.exe starts the class \"com.example.Main\" instead"},
         {"jars/setup.jar"}},
        {"jar that is a folder", Replace(kIni, "setup*.jar", "installer"),
         {"setup.ini:5: error: InstallerJar \"installer\" is a folder: the setup starts the "
          "launcher with -jar and the folder"},
         {"installer/"}},
        {"question mark without a star", Replace(kIni, "setup*.jar", "setup?.jar"),
         {"setup.ini:5: error: InstallerJar \"setup?.jar\" holds a \"?\" but no \"*\": the "
          "setup hands the name with the \"?\" to the launcher, which cannot open it"},
         {"setup1.jar"}},
        {"jar in another letter case", Replace(kIni, "setup*.jar", "Setup.jar"),
         {"setup.ini:5: warning: the medium has \"setup.jar\" where setup.exe asks for "
          "\"Setup.jar\": Windows finds it, a case-sensitive copy of the medium does not"}},
        {"wildcard that matches only in another case", Replace(kIni, "setup*.jar", "SETUP*.JAR"),
         {"setup.ini:5: warning: the medium has \"setup.jar\" where setup.exe asks for "
          "\"SETUP*.JAR\": Windows finds it, a case-sensitive copy of the medium does not"}},
        {"class form without a class path", Replace(withMain, "ClassPath=.", "ClassPath="),
         {"setup.ini:5: warning: InstallerJar \"setup*.jar\" matches no file on the medium: "
          "setup.exe starts the class \"com.example.Main\" instead",
          "setup.ini:6: error: ClassPath is empty: in the class form the launcher takes the next "
          "word of the command line as the class path"},
         {}, {"setup.jar"}},
        {"class path entry missing", Replace(Replace(withMain, "ClassPath=.", "ClassPath=classes;lib\\missing.jar"), "setup*.jar", ""),
         {"setup.ini:6: warning: the class path entry \"lib\\missing.jar\" is not on the medium"},
         {"classes/"}},
        {"Java home missing", kIni,
         {"setup.ini:8: error: [JVM] Path \"jre\" is not on the medium and there is no jre.exe: "
          "every run ends with \"Java(TM) Virtual Machine not found\""},
         {}, {"jre/bin/javaw.exe", "jre/bin/java.exe", "jre/bin", "jre"}},
        {"Java home unpacked by jre.exe", kIni,
         {"setup.ini:8: note: [JVM] Path \"jre\" is not on the medium: jre.exe runs first and "
          "must unpack the runtime there"},
         {"jre.exe"}, {"jre/bin/javaw.exe", "jre/bin/java.exe", "jre/bin", "jre"}},
        {"Java home without javaw.exe", kIni,
         {"setup.ini:8: warning: [JVM] Path \"jre\" holds bin\\java.exe but no bin\\javaw.exe: "
          "the installer runs with a console window"},
         {}, {"jre/bin/javaw.exe"}},
        {"debug log without java.exe", kSetup + "Debug=1\n" + kJava + kJvm,
         {"setup.ini:4: note: \"Debug=1\" starts the installer with java.exe in a console window "
          "and asks it for a debug log",
          "setup.ini:9: error: [JVM] Path \"jre\" holds bin\\javaw.exe but no bin\\java.exe, "
          "which the debug modes start: every run ends with \"Java(TM) Virtual Machine not "
          "found\""},
         {}, {"jre/bin/java.exe"}},
        {"Java home outside the medium", Replace(kIni, "Path=jre", "Path=C:\\Java\\jre"),
         {"setup.ini:8: note: [JVM] Path \"C:\\Java\\jre\" lies outside the medium: whether it "
          "holds a Java depends on the target machine"}},
        {"Java home in another letter case", Replace(kIni, "Path=jre", "Path=JRE"),
         {"setup.ini:8: warning: the medium has \"jre\" where setup.exe asks for \"JRE\": "
          "Windows finds it, a case-sensitive copy of the medium does not"}},
        {"prerequisites without their installers",
         kSetup + "InstallMSI=1\nCheckDirectX=1\nCheckMSVCRTVersion=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: InstallMSI is on but InstMsi_Win9x.exe is not on the medium: on "
          "every Windows but NT 4.0 and 2000 the step is skipped without a word",
          "setup.ini:4: warning: InstallMSI is on but InstMsi_WinNT.exe is not on the medium: on "
          "Windows NT 4.0 and 2000 the step is skipped without a word",
          "setup.ini:5: warning: CheckDirectX is on but DirectX6_W98.exe is not on the medium: on "
          "Windows 95 and 98 without DirectX 4.06 the step is skipped without a word",
          "setup.ini:6: warning: CheckMSVCRTVersion is on but vcredist_enu.exe is not on the "
          "medium: where the C runtime is older than 6.0.8797 the step is skipped without a "
          "word"}},
        {"prerequisite installer in another letter case", kSetup + "CheckDirectX=1\n" + kJava + kJvm,
         {"setup.ini:4: warning: the medium has \"DIRECTX6_W98.EXE\" where setup.exe asks for "
          "\"DirectX6_W98.exe\": Windows finds it, a case-sensitive copy of the medium does not"},
         {"DIRECTX6_W98.EXE"}},
        {"Winsock check without its installer", Replace(kIni, "CheckWinsockVersion=0", "CheckWinsockVersion=1"),
         {"setup.ini:3: note: CheckWinsockVersion is on and w95ws2setup.exe is not on the "
          "medium: on Windows 95 without Winsock 2 setup.exe shows its Winsock 2 warning "
          "instead"}},
        {"Acrobat", kIni + "[Acrobat]\nInstallationRequired=1\n",
         {"setup.ini:15: warning: InstallationRequired of [Acrobat] is read and kept, but no "
          "step of setup.exe installs anything for it"}},
        {"runtime installer of -jrejws missing", kIni + "[SilentJRESetup]\njreSetupExe=jre-setup.exe\n",
         {"setup.ini:15: warning: jreSetupExe \"jre-setup.exe\" is not on the medium: setup.exe "
          "-jrejws cannot start the runtime installer"}},
        {"answer script line without equals sign",
         kIni + "[SilentJRESetup]\njreSetupExe=jre-setup.exe\n[SilentJRESetupScript]\nMode\n",
         {"setup.ini:17: warning: the line has no \"=\": the answer script gets it as \"=Mode\""},
         {"jre-setup.exe"}},
    });
}

// Words given to setup.exe override or add to what the INI file says, and findings about them
// start with "command line" because there is no line to point to. A word that leads to the help
// text ends the check of the medium's content, since the setup would do nothing else.
TEST(MediumCheck, CommandLineRules)
{
    // The -jar row leaves setup.jar on the medium: the name from the command line replaces the
    // wildcard, so the jar that would have matched does not help. In the row with a second INI
    // file the finding carries that file's name and its own line count. The -u row names a Java
    // home that does not exist and expects no finding, because that mode needs neither jar nor
    // Java.
    RunRows({
        {"an unknown word", kIni,
         {"command line: error: the word \"-silent\" is no option of setup.exe: setup.exe shows "
          "its help and does nothing else"},
         {}, {}, {"-silent"}},
        {"an option without its argument", kIni,
         {"command line: error: an option lacks its argument, or help is asked for: setup.exe "
          "shows its help and does nothing else"},
         {}, {}, {"-q", "-jar"}},
        {"a jar named on the command line", kIni,
         {"command line: error: -jar \"other.jar\" matches no file on the medium and MainClass "
          "is empty: setup.exe starts no installer, says \"No installer found\" and ends with exit "
          "code 18"},
         {}, {}, {"-jar", "other.jar"}},
        {"a second INI file", kIni,
         {"other.ini:4: warning: \"Quiet=yes please\" reads as 0, so the flag is off: flags "
          "are numbers"},
         {}, {}, {"-ini", "other.ini"}, {},
         {{"other.ini", kSetup + "Quiet=yes please\n" + kJava + kJvm}}},
        {"the INI file named again", kIni + "[JVM_PROPERTIES]\na=b\n",
         {"command line: note: -ini \"SETUP.INI\" names setup.ini, which is read already: "
          "setup.exe reads it again, shows its duplicate warnings again and hands its "
          "[JVM_PROPERTIES] to the installer twice",
          "command line: warning: the medium has \"setup.ini\" where setup.exe asks for "
          "\"SETUP.INI\": Windows finds it, a case-sensitive copy of the medium does not"},
         {}, {}, {"-ini", "SETUP.INI"}},
        {"a second INI file that is missing", kIni,
         {"command line: warning: -ini \"missing.ini\" is not on the medium: setup.exe goes on "
          "with the values it has"},
         {}, {}, {"-ini", "missing.ini"}},
        {"-webstart without its installers", kIni,
         {"command line: error: -webstart: WSSetup.exe is not on the medium: the Web Start "
          "component cannot be installed",
          "command line: warning: -webstart: WSSetupNU.exe is not on the medium: on Windows NT "
          "and later without a logged-on administrator nothing is installed"},
         {}, {}, {"-webstart"}},
        {"-jrejws without a runtime installer", kIni,
         {"setup.ini: error: -jrejws is given but jreSetupExe of [SilentJRESetup] is empty: "
          "there is no runtime installer to start"},
         {}, {}, {"-jrejws"}},
        {"-jrejws with an absolute name", kIni + "[SilentJRESetup]\njreSetupExe=C:\\jre.exe\n",
         {"setup.ini:15: error: jreSetupExe \"C:\\jre.exe\" is put after the setup's folder, so "
          "the program started is \"X:\\<medium>\\C:\\jre.exe\": name a file of the medium"},
         {}, {}, {"-jrejws"}},
        {"-msi with a missing package", kIni,
         {"command line: error: -msi \"product.msi\" is not on the medium"},
         {}, {}, {"-msi", "product.msi"}},
        {"-u uses nothing of the medium", Replace(kIni, "Path=jre", "Path=missing"), {}, {}, {},
         {"-u"}},
    });
}

// Media that must pass in full, as a guard against rules that report too much: the shipped sample,
// one that uses many of the settings together, and one that starts a class.
TEST(MediumCheck, WholeMediaThatCheckClean)
{
    // The sample medium as the build stages it beside setup.exe.
    {
        FixtureMedium m;
        std::ifstream in(SETUP_SOURCE_DIR "/examples/medium/setup.ini", std::ios::binary);
        std::ostringstream ini;
        ini << in.rdbuf();
        // A file that cannot be opened leaves the text empty. Without this stop the check would
        // run on an empty INI file and fail with findings that hide the real cause. ASSERT may be
        // used here because the body of a test returns nothing.
        ASSERT_FALSE(ini.str().empty());
        m.Write("setup.exe");
        m.Write("setup.ini", ini.str());
        m.Write("setup-installer.jar");
        m.Write("jre/bin/javaw.exe");
        m.Write("jre/bin/java.exe");
        std::unique_ptr<IMediumFiles> files = OpenMediumFolder(m.Dir());
        const CheckResult result = CheckMedium(*files, CheckRequest());
        EXPECT_EQ(0, result.Count(Severity::Error));
        EXPECT_EQ(0, result.Count(Severity::Warning));
        // Notes are allowed in this medium. The loop repeats what the two counts assert, but a
        // failure prints the text of the finding, which a count cannot do.
        for (const Diagnostic& d : result.diagnostics)  // facts of the target only
            EXPECT_EQ(Severity::Note, d.severity) << FormatDiagnostic(d, ".");
    }

    // Every prerequisite, an installed Java preferred, a jar in a folder, the
    // single-task modes with their installers.
    const std::string full =
        "[Setup]\nName=Full Product\nVersion=2.0\nExitImmediately=0\nDebug=0\nQuiet=1\n"
        "CheckWinsockVersion=1\nAllowedWindowsVersions=95,95B,98,98SE,NT40,2000,XP,2003,VISTA\n"
        "RebootOnWinsockInstallation=1\nCheckMSVCRTVersion=1\nCheckDirectX=1\nInstallMSI=1\n"
        "# The installer\n'  and its Java\n\n"
        "[Java]\nInstallerJar=installer\\product-*.jar\nClassPath=.\nMainClass=\n"
        "[JVM]\nPath=runtime\nRequiredMajorVersion=1\nRequiredMinorVersion=5\n"
        "RequiredBuildVersion=0\nRequiredVendor=Sun\nRequiredType=jre\nUseInstalledJVM=1\n"
        "AllowHigherVersions=1\nJVMOptions=-Xmx512m \"-Dtitle=Full Product\"\n"
        "ProgramParameters= -mode silent\nDestination=C:\\Program Files\\Full Product\n"
        "[JVM_REGISTRY_KEYS]\nSun_JRE_150=Software\\JavaSoft\\Java Runtime Environment\\1.5\n"
        "[JVM_PROPERTIES]\nproduct.edition=Enterprise\n"
        "[SilentJRESetup]\njreSetupExe=jre-1_5_0-windows-i586.exe\n"
        "[SilentJRESetupScript]\n1=[Settings]\n2=Silent=1\n";
    // The union of what the command lines below need: the runtime installer for -jrejws, the two
    // WSSetup programs for -webstart, product.msi for -msi, and the prerequisite installers for
    // the checks that the INI text switches on. Taking one away brings a finding in at least one
    // of the runs.
    const char* files[] = {"setup.exe", "installer/product-2.0.jar", "runtime/bin/javaw.exe",
                           "runtime/bin/java.exe", "w95ws2setup.exe", "vcredist_enu.exe",
                           "vcredist_deu.exe", "DirectX6_W98.exe", "InstMsi_Win9x.exe",
                           "InstMsi_WinNT.exe", "jre-1_5_0-windows-i586.exe", "WSSetup.exe",
                           "WSSetupNU.exe", "product.msi"};
    // The first entry is the run without options. In the others the mode changes which files are
    // needed, and the same medium has to satisfy each of them.
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"-jrejws"}, {"-webstart", "-q"}, {"-u"}, {"-msi", "product.msi"}};
    for (const auto& args : commandLines) {
        FixtureMedium m;
        m.Write("setup.ini", full);
        for (const char* f : files)
            m.Write(f);
        // The guard before args[0] is needed for the run without options, where there is no first
        // element.
        EXPECT_EQ(std::vector<std::string>(), Check(m, args)) << (args.empty() ? "" : args[0]);
    }

    // A class on a class path instead of a jar.
    {
        FixtureMedium m;
        // InstallerJar stays in the text with an empty value; taking the whole line out would
        // bring a finding about a missing key. The second replacement adds MainClass as a new line
        // behind ClassPath.
        WriteCleanMedium(m, Replace(Replace(kIni, "setup*.jar", ""), "ClassPath=.",
                                    "ClassPath=classes;lib\\util.jar\nMainClass=com.example.Main"));
        m.Remove("setup.jar");
        m.Write("classes/com/example/Main.class");
        m.Write("lib/util.jar");
        EXPECT_EQ(std::vector<std::string>(), Check(m));
    }
}

// The INI file is found by the name of the executable. If exactly one program has an INI file of
// its own name, that one is checked; with several the checker says so and falls back to setup.exe,
// and without an INI file it goes on with the built-in defaults.
TEST(MediumCheck, TheInstallerFollowsTheExecutable)
{
    // Without an INI file the defaults hold; a renamed setup reads its own.
    FixtureMedium plain;
    plain.Write("setup.exe");
    plain.Write("setup.jar");
    plain.Write("jre/bin/javaw.exe");
    plain.Write("jre/bin/java.exe");
    // The Winsock note appears here and not for kIni because the built-in default is on, while
    // kIni switches the check off. Neither finding has a file to name, so both start with the
    // folder.
    EXPECT_EQ((std::vector<std::string>{
                  ".: note: there is no setup.ini: setup.exe runs on its built-in defaults",
                  ".: note: CheckWinsockVersion is on and w95ws2setup.exe is not on the medium: "
                  "on Windows 95 without Winsock 2 setup.exe shows its Winsock 2 warning instead"}),
              Check(plain));

    FixtureMedium two;
    WriteCleanMedium(two, kIni);
    two.Remove("setup.exe");
    two.Remove("setup.ini");
    // The INI text goes into the programs as well; for the choice between them only the names
    // count in this case. setup.exe is gone from this medium, and the checker still falls back to
    // that name.
    for (const char* f : {"install.exe", "install.ini", "update.exe", "update.ini"})
        two.Write(f, kIni);
    EXPECT_EQ((std::vector<std::string>{
                  ".: warning: the medium holds several programs with an INI file of their name "
                  "(install.exe, update.exe): checked as setup.exe; name the one to check with "
                  "--exe",
                  ".: note: there is no setup.ini: setup.exe runs on its built-in defaults",
                  ".: note: CheckWinsockVersion is on and w95ws2setup.exe is not on the medium: "
                  "on Windows 95 without Winsock 2 setup.exe shows its Winsock 2 warning instead"}),
              Check(two));

    FixtureMedium renamed;
    WriteCleanMedium(renamed, kIni);
    renamed.Remove("setup.exe");
    renamed.Remove("setup.ini");
    renamed.Write("install.exe");
    // Must not make the choice ambiguous: there is no jre.ini, so install.exe remains the only
    // candidate.
    renamed.Write("jre.exe");  // another program, without an INI file
    // Written in capitals to show that the INI file is matched without regard to case. The
    // expected messages use the real spelling of the file and still say setup.exe for the program.
    renamed.Write("INSTALL.INI", kSetup + "quiet=1\n" + kJava + kJvm);
    EXPECT_EQ((std::vector<std::string>{
                  "INSTALL.INI: warning: the medium has \"INSTALL.INI\" where setup.exe asks for "
                  "\"install.ini\": Windows finds it, a case-sensitive copy of the medium does not",
                  "INSTALL.INI:4: warning: key \"quiet\" is not recognised; keys are "
                  "case-sensitive: did you mean \"Quiet\"?"}),
              Check(renamed));
}

namespace {

// Takes the arguments without a program name, so the first element is already an option or the
// folder. The two strings are overwritten, not added to, which lets a test use the same pair for
// one call after another.
int Tool(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    std::ostringstream o, e;
    const int code = RunCheckTool(args, o, e, OpenMediumFolder);
    out = o.str();
    err = e.str();
    return code;
}

}  // namespace

// The release's example for a Java 17 product with a jlink runtime, as its
// comments describe the medium: nothing to warn about, not even a note.
TEST(MediumCheck, TheJava17ExampleChecksClean)
{
    FixtureMedium m;
    std::ifstream in(SETUP_SOURCE_DIR "/examples/java17/setup.ini", std::ios::binary);
    std::ostringstream ini;
    ini << in.rdbuf();
    ASSERT_FALSE(ini.str().empty());
    m.Write("setup.exe", "MZ");
    m.Write("setup.ini", ini.str());
    m.Write("product-installer.jar");
    m.Write("jre/bin/javaw.exe");
    m.Write("jre/bin/java.exe");
    // The runtime's own description; the command line display reads the version and vendor from a
    // file of this name.
    m.Write("jre/release", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.9\"\n");
    EXPECT_EQ(std::vector<std::string>(), Check(m));
    std::string out, err;
    // --strict turns a warning into the failing exit code, so a clean result here says more than
    // it would without the option.
    EXPECT_EQ(kCheckClean, Tool({"--strict", m.Dir()}, out, err)) << out << err;
}

// Exit codes form the contract for build scripts: clean, failed and wrong usage. A warning alone
// leaves the code at clean unless --strict is given, while an error fails in either case.
TEST(CheckTool, ExitCodesAndTextOutput)
{
    FixtureMedium clean, warned, failed;
    WriteCleanMedium(clean, kIni);
    WriteCleanMedium(warned, kSetup + "quiet=1\n" + kJava + kJvm);
    WriteCleanMedium(failed, kIni);
    // Takes away the only file that the wildcard matches. With no MainClass in kIni that is an
    // error, not a warning.
    failed.Remove("setup.jar");
    std::string out, err;

    EXPECT_EQ(kCheckClean, Tool({clean.Dir()}, out, err));
    // In the text form a medium without findings gives only the summary line. It names the folder
    // and the INI file that was read, so that a check of the wrong file can be noticed.
    EXPECT_EQ("setup-check: " + clean.Dir() + " (setup.ini): 0 errors, 0 warnings, 0 notes\n", out);
    EXPECT_EQ(kCheckClean, Tool({warned.Dir()}, out, err));
    EXPECT_EQ(warned.Dir() + "/setup.ini:4: warning: key \"quiet\" is not recognised; keys are "
                             "case-sensitive: did you mean \"Quiet\"?\n"
                             "setup-check: " + warned.Dir() +
                  " (setup.ini): 0 errors, 1 warning, 0 notes\n",
              out);
    EXPECT_EQ(kCheckFailed, Tool({"--strict", warned.Dir()}, out, err));
    EXPECT_EQ(kCheckFailed, Tool({failed.Dir()}, out, err));
    // The setup's own options follow "--", so they are no options of the checker.
    EXPECT_EQ(kCheckFailed, Tool({clean.Dir(), "--", "-jar", "other.jar"}, out, err));
    EXPECT_EQ(kCheckClean, Tool({clean.Dir(), "--", "-q"}, out, err));

    EXPECT_EQ(kCheckClean, Tool({"--help"}, out, err));
    EXPECT_NE(std::string::npos, out.find("usage: setup-check"));
    // One call for each mistake, in this order: no folder, an unknown option, two folders, a file
    // where a folder is expected, an unknown format, and a variable without a value.
    const std::vector<std::vector<std::string>> usageErrors = {
        {}, {"--color", clean.Dir()}, {clean.Dir(), clean.Dir()}, {clean.Dir() + "/setup.ini"},
        {"--format=xml", clean.Dir()}, {"--env=NOVALUE", clean.Dir()}};
    for (const auto& args : usageErrors) {
        EXPECT_EQ(kCheckUsage, Tool(args, out, err)) << (args.empty() ? "" : args[0]);
        // Wrong usage must leave the output empty, so that a program reading the JSON does not
        // take a usage message for a result; the message goes to the error text.
        EXPECT_EQ("", out);
        EXPECT_EQ(0u, err.find("setup-check: "));
    }
}

TEST(CheckTool, JsonOutput)
{
    FixtureMedium m;
    WriteCleanMedium(m, kSetup + "Quiet=on\n" + kJava + kJvm);
    std::string out, err;
    // With -u the setup needs nothing of the medium, yet the INI file is read and its values are
    // judged, so the finding about Quiet remains.
    EXPECT_EQ(kCheckClean, Tool({"--format=json", m.Dir(), "--", "-u"}, out, err));
    // The quotes inside the message appear escaped. The folder name is put into the expected text
    // as it is, which works because a name from the fixture holds neither a quote nor a backslash.
    EXPECT_EQ("{\"medium\": \"" + m.Dir() + "\", \"exe\": \"setup.exe\", \"ini\": \"setup.ini\",\n"
              " \"diagnostics\": [\n"
              "  {\"origin\": \"file\", \"file\": \"setup.ini\", \"line\": 4, \"severity\": "
              "\"warning\", \"rule\": \"flag\", \"message\": \"\\\"Quiet=on\\\" reads as 0, so the "
              "flag is off: flags are numbers, 1 switches it on\"}],\n"
              " \"errors\": 0, \"warnings\": 1, \"notes\": 0}\n",
              out);
    EXPECT_EQ(kCheckClean, Tool({"--format=json", "--show-command", m.Dir(), "--", "-u"}, out, err));
    // -u starts no installer, so the command is null. The member is there because --show-command
    // asked for it; the output above, without that option, ends after the notes.
    EXPECT_NE(std::string::npos, out.find("\"notes\": 0,\n \"command\": null}\n")) << out;
}

TEST(CheckTool, ShowCommand)
{
    FixtureMedium m;
    // Chosen for the hard cases of quoting: blanks around the program parameters, a folder that
    // ends in a backslash, and a property value with quotes in it.
    WriteCleanMedium(m, kIni + "JVMOptions=-Xmx256m\nProgramParameters=  -mode gui  \n"
                               "Destination=C:\\Program Files\\P\\\n"
                               "[JVM_PROPERTIES]\np.name=a \"b\"\n");
    std::string out, err;
    EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir()}, out, err));
    // Values in angle brackets stand for what only the target machine can tell, and X:\<medium>
    // for wherever the medium lies there. The order is part of the expectation: JVM options first,
    // and the INI file's own property between the operating system and mergeconfig. The backslash
    // at the end of the destination is doubled, since a single one before the closing quote would
    // escape that quote and let the argument run on.
    const std::string properties =
        "-Xmx256m -Dcom.orbelta.install.jvmlocation=\"X:\\<medium>\\jre\""
        " -Dcom.orbelta.system.processor.type=\"<processor vendor>\""
        " -Dcom.orbelta.system.processor.speed=\"<MHz>\""
        " -Dcom.orbelta.system.memory=\"<memory MB>\""
        " -Dcom.orbelta.system.processor.count=\"1\""
        " -Dcom.orbelta.system.os=\"<Windows name>\""
        " -Dp.name=\"a \\\"b\\\"\""
        " -Dcom.orbelta.install.mergeconfig=\"true\""
        " -Dcom.orbelta.system.drives.c.free=\"<free MB>\""
        " -Dcom.orbelta.system.drives.c.size=\"<size MB>\""
        " -Dcom.orbelta.system.drives.c.name=\"<volume label>\""
        " -Dcom.orbelta.system.drives.c.type=\"<drive type>\""
        " -Dcom.orbelta.system.drives.c.status=\"ready\""
        " -Dcom.orbelta.system.drives=\"c\""
        " -Dcom.orbelta.system.screen.x=\"<screen width>\""
        " -Dcom.orbelta.system.screen.y=\"<screen height>\""
        " -Dcom.orbelta.system.screen.bpp=\"<bits per pixel>\""
        " -Dcom.orbelta.native.setup.path=\"X:\\<medium>\\setup.exe\""
        " -Dcom.orbelta.install.jvmdestination=\"C:\\Program Files\\P\\\\\""
        " -Dcom.orbelta.system.administratorprivilegs=\"<true or false>\"";
    // The wildcard setup*.jar is shown as the file it matched, and the blanks around "-mode gui"
    // are gone. The line feed and two blanks in front of the command make sure that it starts a
    // line of its own.
    EXPECT_NE(std::string::npos,
              out.find("\n  X:\\<medium>\\jre\\bin\\javaw.exe " + properties +
                       " -jar X:\\<medium>\\setup.jar -mode gui\n"))
        << out;

    // The class form, quiet, with the console launcher and a known variable.
    EXPECT_EQ(kCheckClean, Tool({"--show-command", "--env=MERGECONFIG=False", m.Dir(), "--", "-q",
                                 "-d", "-jar", "", "-main", "com.example.Main"},
                                out, err));
    // The empty -jar removes the jar that the INI file names; without it the jar would win over
    // the class given by -main. -d brings java.exe in place of javaw.exe, and the class path comes
    // before the JVM options.
    EXPECT_NE(std::string::npos, out.find("\n  X:\\<medium>\\jre\\bin\\java.exe -classpath . "
                                          "-Xmx256m -Dcom.orbelta.install.jvmlocation="))
        << out;
    EXPECT_NE(std::string::npos, out.find(" -Dcom.orbelta.mirel.installer.silent=\"true\" "));
    // The variable was given as "False" and arrives in lower case. Without the variable the same
    // property reads "true", as in the first command above.
    EXPECT_NE(std::string::npos, out.find(" -Dcom.orbelta.install.mergeconfig=\"false\" "));
    // The class name takes the place of -jar and the file, after the last property and before the
    // program parameters.
    EXPECT_NE(std::string::npos, out.find("=\"<true or false>\" com.example.Main -mode gui\n"));
}

// The command line is shown as the log shows a program start: a secret's
// value masked however it is written, the rest as it stands.
TEST(CheckTool, ShowCommandMasksSecrets)
{
    // Each row gives the INI lines, the masked text that must be shown and the value that must not
    // be. The lines are appended to kIni, so they begin inside [JVM]. The second row has a blank
    // in its value, so the mask has to reach to the closing quote and not just to the next blank.
    const struct {
        const char* ini;
        const char* shown;
        const char* hidden;
    } rows[] = {
        {"JVMOptions=-Ddb.password=hunter2 -Xmx64m\n", "-Ddb.password=*** -Xmx64m", "hunter2"},
        {"JVMOptions=\"-Dproxy.pwd=a b\"\n", "\"-Dproxy.pwd=***\"", "a b"},
        {"ProgramParameters=-mode gui\n[JVM_PROPERTIES]\nlicence.secret=s3cr3t\n",
         "-Dlicence.secret=\"***\"", "s3cr3t"},
    };
    for (const auto& row : rows) {
        FixtureMedium m;
        WriteCleanMedium(m, kIni + row.ini);
        std::string out, err;
        // Both formats are searched, so that a value masked in the one cannot slip through in the
        // other.
        for (const char* format : {"--format=text", "--format=json"}) {
            EXPECT_EQ(kCheckClean, Tool({"--show-command", format, m.Dir()}, out, err));
            EXPECT_EQ(std::string::npos, out.find(row.hidden)) << format << "\n" << out;
        }
        // This relies on the JSON run being the last of the loop: its strings double the
        // backslashes. It shows that masking has left the rest of the command line intact.
        EXPECT_NE(std::string::npos, out.find(" -jar X:\\\\<medium>\\\\setup.jar")) << out;
        // Run once more as text because the JSON form escapes quotes, and two of the expected
        // fragments contain them.
        EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir()}, out, err));
        EXPECT_NE(std::string::npos, out.find(row.shown)) << out;
    }
}

TEST(CheckTool, ShowCommandWithTheModernRuntimeSwitch)
{
    FixtureMedium m;
    WriteCleanMedium(m, kIni + "FindModernRuntimes=1\n");
    std::string out, err;
    // The three properties the switch adds, directly in front of mergeconfig. They show
    // placeholders because this medium has no release file yet.
    const std::string runtime = " -Dcom.orbelta.install.jvmversion=\"<runtime version>\""
                                " -Dcom.orbelta.install.jvmvendor=\"<runtime vendor>\""
                                " -Dcom.orbelta.install.jvmarch=\"<runtime architecture>\""
                                " -Dcom.orbelta.install.mergeconfig=";
    EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir()}, out, err));
    EXPECT_NE(std::string::npos, out.find(runtime)) << out;
    // The delivered runtime tells what its release file says.
    m.Write("jre/release", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.9\"\n"
                           "OS_ARCH=\"amd64\"\n");
    EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir()}, out, err));
    // With the release file in place the values come from it: JAVA_VERSION, IMPLEMENTOR and
    // OS_ARCH, in that order.
    EXPECT_NE(std::string::npos,
              out.find(" -Dcom.orbelta.install.jvmversion=\"17.0.9\""
                       " -Dcom.orbelta.install.jvmvendor=\"Eclipse Adoptium\""
                       " -Dcom.orbelta.install.jvmarch=\"amd64\" "))
        << out;
    // Off, the properties are not sent; on by the option, they are.
    WriteCleanMedium(m, kIni);
    EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir()}, out, err));
    // The release file is still on the medium, so its presence alone must not bring the properties
    // in.
    EXPECT_EQ(std::string::npos, out.find("jvmversion")) << out;
    EXPECT_EQ(kCheckClean, Tool({"--show-command", m.Dir(), "--", "-findruntimes"}, out, err));
    // Gets its version from the release file written earlier, which the second call of
    // WriteCleanMedium did not touch.
    EXPECT_NE(std::string::npos, out.find(" -Dcom.orbelta.install.jvmversion=\"17.0.9\"")) << out;
}

TEST(CheckTool, NoInstallerNoCommand)
{
    FixtureMedium m;
    WriteCleanMedium(m, kIni);
    m.Remove("setup.jar");
    std::string out, err;
    EXPECT_EQ(kCheckFailed, Tool({"--show-command", m.Dir()}, out, err));
    // A sentence takes the place of the command when there is nothing to start, so that
    // --show-command does not print a line that setup.exe would not run.
    EXPECT_NE(std::string::npos,
              out.find("no Java command line: setup.exe finds no installer to start and ends "
                       "with exit code 18"))
        << out;
}

TEST(MediumCheck, FuzzCorpusNeverCrashes)
{
    // Every input of the INI fuzz target, as the medium's INI file and again
    // as a second one, through every output form.
    FixtureMedium m;
    WriteCleanMedium(m, kIni);
    int inputs = 0;
    // The first folder belongs to the sources, the second to the build. One that cannot be opened
    // is passed over, so the test also runs where the second has not been made.
    for (const std::string dir : {SETUP_SOURCE_DIR "/fuzz/corpus/ini", SETUP_BINARY_DIR "/fuzz/corpus-ini"}) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            const std::string path = dir + "/" + e->d_name;
            struct stat st;
            // Passes over "." and ".." and other folders; reading one of them as a file would not
            // give an input.
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            m.Write("setup.ini", bytes.str());
            std::string out, err;
            // The variables are built to have no end: R contains itself and grows with each
            // replacement, and A and B refer to each other. An input that mentions one of them
            // therefore tests the limit on substitutions. Naming setup.ini with -ini makes the
            // checker read the same bytes a second time.
            const int code = Tool({"--format=json", "--show-command", "--env=R=%R%x",
                                   "--env=A=%B%", "--env=B=%A%", m.Dir(), "--", "-ini",
                                   "setup.ini"},
                                  out, err);
            // Findings are expected for such inputs, a usage error is not: the arguments are
            // valid, so that code would mean that the input was not checked at all.
            EXPECT_TRUE(code == kCheckClean || code == kCheckFailed) << path;
            // The JSON ends in "}" and a line feed, so the brace is the last character but one.
            // Empty output is compared as a blank, which fails the check without reading outside
            // the string.
            EXPECT_EQ('}', out.empty() ? ' ' : out[out.size() - 2]) << path;
            ++inputs;
        }
        closedir(d);
    }
    // Without a lower limit the test would pass with both folders missing and nothing checked.
    EXPECT_GE(inputs, 2);
}

TEST(MediumCheck, MessageRules)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The two umlaut rows differ in their bytes only: C3 A4 is a valid UTF-8 sequence, so a
    // missing mark is reported, while a lone E4 is not valid UTF-8 and is taken as ANSI text
    // without a finding. For Language, fr-CA is served by [Messages.fr] and de-AT by the built-in
    // German, but for ja the medium has neither. In the clean row "{{ok}" and "%s" must not be
    // taken for placeholders.
    RunRows({
        {"clean translations", bom + kIni + "[Messages]\nNoJavaTitle=No Java\n[Messages.fr]\n"
                                            "WrongWindows={product} ne fonctionne pas sous "
                                            "{windows} {{ok} %s\n",
         {}},
        {"a misspelt identifier", kIni + "[Messages]\nNoJav=x\nNothingLikeIt=y\n",
         {"setup.ini:15: warning: message \"NoJav\" is not known: did you mean \"NoJava\"?",
          "setup.ini:16: warning: message \"NothingLikeIt\" is not known: setup.exe passes it "
          "over"}},
        {"placeholders unknown and left out",
         kIni + "[Messages.de]\nWrongWindows=Nicht unter {system}.\nNoJava={product}\n",
         {"setup.ini:15: warning: {system} is no placeholder of WrongWindows: it is shown as it "
          "stands; it knows {product}, {windows}",
          "setup.ini:15: warning: the text of WrongWindows leaves out {windows}: the message "
          "loses what it is about",
          "setup.ini:16: warning: {product} is no placeholder of NoJava: it is shown as it "
          "stands; it has none"}},
        {"a malformed tag", kIni + "[Messages.french]\nNoJava=x\n",
         {"setup.ini:14: warning: section [Messages.french] names no language: after "
          "\"Messages.\" comes a tag such as \"fr\" or \"pt-BR\"; setup.exe reads none of its "
          "texts"}},
        {"UTF-8 without the mark", kIni + "[Messages.de]\nNoJava=Kein Java gefunden \xC3\xA4\n",
         {"setup.ini:15: warning: the text reads as UTF-8, but the file does not begin with the "
          "UTF-8 byte-order mark: setup.exe reads it in the ANSI code page and shows other "
          "characters; save the file as UTF-8 with the mark"}},
        {"ANSI text without the mark", kIni + "[Messages.de]\nNoJava=Kein Java gefunden \xE4\n",
         {}},
        {"a language the medium can show", kSetup + "Language=fr-CA\n" + kJava + kJvm +
                                               "[Messages.fr]\nNoJava=x\n",
         {}},
        {"built-in languages and auto", kSetup + "Language=de-AT\n" + kJava + kJvm, {}},
        {"a language the medium cannot show", kSetup + "Language=ja\n" + kJava + kJvm,
         {"setup.ini:4: warning: Language=ja names a language the medium cannot show: it gives "
          "no [Messages.ja] and setup.exe has only English and German built in; it chooses as "
          "for auto"}},
        {"no tag", kSetup + "Language=Deutsch\n" + kJava + kJvm,
         {"setup.ini:4: warning: Language=Deutsch is no language tag (a language such as "
          "\"de\", with an optional region, \"pt-BR\"), nor \"auto\": setup.exe chooses as for "
          "auto"}},
    });
}
