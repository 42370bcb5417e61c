/*
 * Holds the setup's English and German texts and works out which wording to show for a message. An
 * INI file passes through TakeUtf8Ini as raw bytes; once it is parsed, ResolveMessage reads its
 * message sections into a CMediumMessages, chooses a language, looks up the text and fills in the
 * placeholders. The stored texts are UTF-8, and language tags are compared in the canonical form
 * that CanonicalLanguageTag gives. Texts from the INI file win over the built-in table, which is
 * indexed by MessageId and so has to keep the order of that enum.
 */
#include "config/Messages.h"

#include "config/AsciiCase.h"
#include "config/IniModel.h"

#include <algorithm>

namespace {

// The English texts are the ones the setup has always shown, letter for
// letter (the "nstall" too): a medium that asks for nothing sees no change.
constexpr MessageEntry kMessages[] = {
    {"NoJava", "Unable to detect any Java(TM) Virtual Machine. Setup will exit.",
     "Es wurde keine Java(TM) Virtual Machine gefunden. Das Setup wird beendet.", "", ""},
    {"NoJavaTitle", "Java(TM) Virtual Machine not found", "Java(TM) Virtual Machine nicht gefunden",
     "", ""},
    {"JavaTooOld",
     "Setup detected a Java(TM) Virtual Machine {found}.\nFor proper setup execution, version "
     "{required} is required",
     "Das Setup hat die Java(TM) Virtual Machine {found} gefunden.\nFür eine ordnungsgemäße "
     "Installation wird Version {required} benötigt.",
     "found required", "required"},
    {"JavaTooOldOrHigher",
     "Setup detected a Java(TM) Virtual Machine {found}.\nFor proper setup execution, version "
     "{required} (or higher) is required",
     "Das Setup hat die Java(TM) Virtual Machine {found} gefunden.\nFür eine ordnungsgemäße "
     "Installation wird Version {required} (oder höher) benötigt.",
     "found required", "required"},
    {"IncompleteMedium",
     "The setup's files are not all there: {program} found neither {ini}, nor the installer, nor a "
     "Java(TM) runtime in\n{folder}\n\nIf you opened {program} from a compressed (ZIP) folder, "
     "extract all files first, then start {program} from the extracted folder.",
     "Die Setup-Dateien sind nicht vollständig: {program} hat in\n{folder}\nweder {ini} noch das "
     "Installationsprogramm noch eine Java(TM)-Laufzeitumgebung gefunden.\n\nWenn Sie {program} "
     "aus einem komprimierten (ZIP-)Ordner geöffnet haben, extrahieren Sie zuerst alle Dateien und "
     "starten Sie {program} dann aus dem extrahierten Ordner.",
     "program ini folder", "folder"},
    {"IncompleteMediumTitle", "Setup Files Incomplete", "Setup-Dateien unvollständig", "", ""},
    {"NoInstallerNoJar", "No installer found: no InstallerJar and no MainClass is set.",
     "Kein Installationsprogramm gefunden: Weder InstallerJar noch MainClass ist angegeben.", "",
     ""},
    {"NoInstallerNoMatch",
     "No installer found: no file matches {pattern} in {folder} and no MainClass is set.",
     "Kein Installationsprogramm gefunden: Keine Datei in {folder} passt zu {pattern}, und "
     "MainClass ist nicht angegeben.",
     "pattern folder", "pattern"},
    {"NoInstallerNoFile", "No installer found: there is no file {file} and no MainClass is set.",
     "Kein Installationsprogramm gefunden: Die Datei {file} ist nicht vorhanden, und MainClass ist "
     "nicht angegeben.",
     "file", "file"},
    {"NoInstallerTitle", "No Installer Found", "Kein Installationsprogramm gefunden", "", ""},
    {"WrongWindows",
     "{product} will not run on {windows}.\nPlease see documentation for a list of allowed target "
     "systems.\nPress OK to exit installation.",
     "{product} kann unter {windows} nicht ausgeführt werden.\nEine Liste der unterstützten "
     "Zielsysteme finden Sie in der Dokumentation.\nKlicken Sie auf OK, um die Installation zu "
     "beenden.",
     "product windows", "windows"},
    {"WrongWindowsTitle", "Wrong Windows Version", "Falsche Windows-Version", "", ""},
    {"UnsupportedWindows", "{windows} is not supported. Setup will exit.",
     "{windows} wird nicht unterstützt. Das Setup wird beendet.", "windows", "windows"},
    {"UnsupportedWindowsTitle", "Unsupported Operating System",
     "Nicht unterstütztes Betriebssystem", "", ""},
    {"DirectXQuestion",
     "{product} requires DirectX(TM) to run on {windows}.\nThe installation of DirectX might "
     "include a system reboot.\n\n- Press OK to nstall DirectX now.\n  Please restart the "
     "{product} setup program after the system reboot.\n\n- Press CANCEL to exit the installation.",
     "{product} benötigt unter {windows} DirectX(TM).\nDie Installation von DirectX kann einen "
     "Neustart des Systems erfordern.\n\n- Klicken Sie auf OK, um DirectX jetzt zu installieren.\n"
     "  Starten Sie das Setup von {product} nach dem Neustart bitte erneut.\n\n- Klicken Sie auf "
     "ABBRECHEN, um die Installation zu beenden.",
     "product windows", ""},
    {"DirectXTitle", "  DirectX Update", "  DirectX-Aktualisierung", "", ""},
    {"CRuntimeQuestion",
     "{product} requires the latest Microsoft(TM) VC-Runtime Environment.\nThe installation of the "
     "Runtime Environment includes a system reboot.\n\n- Press OK to install the Runtime "
     "Environment now and reboot your computer.\n  Please restart the {product} setup program "
     "after the system reboot.\n\n- Press CANCEL to exit the installation.",
     "{product} benötigt die neueste Microsoft(TM) VC-Laufzeitumgebung.\nZur Installation der "
     "Laufzeitumgebung gehört ein Neustart des Systems.\n\n- Klicken Sie auf OK, um die "
     "Laufzeitumgebung jetzt zu installieren und den Computer neu zu starten.\n  Starten Sie das "
     "Setup von {product} nach dem Neustart bitte erneut.\n\n- Klicken Sie auf ABBRECHEN, um die "
     "Installation zu beenden.",
     "product", ""},
    {"CRuntimeTitle", "  VC Runtime Environment Update", "  Aktualisierung der VC-Laufzeitumgebung",
     "", ""},
    {"IeRequired",
     "{product} requires Microsoft Internet Explorer 4.01 SP1\nto run on {windows}. Please install "
     "IE 4.01 SP1 first.\n\nThe setup program will exit now.",
     "{product} benötigt unter {windows}\nMicrosoft Internet Explorer 4.01 SP1. Bitte installieren "
     "Sie zuerst IE 4.01 SP1.\n\nDas Setup wird jetzt beendet.",
     "product windows", ""},
    {"IeRequiredTitle", "  Internet Explorer 4.01 SP1 Required",
     "  Internet Explorer 4.01 SP1 erforderlich", "", ""},
    {"DuplicateEntry",
     "A duplicate entry was found in the configuration file:\n\n{file}\n\n[{section}]\n "
     "{key}={old}\n\n[{section}]\n {key}={new}\n\nThe second value found will be used. Please "
     "correct the\nconfiguration file for the next start. Press OK to continue.",
     "In der Konfigurationsdatei wurde ein doppelter Eintrag gefunden:\n\n{file}\n\n[{section}]\n "
     "{key}={old}\n\n[{section}]\n {key}={new}\n\nDer zweite Wert wird verwendet. Bitte "
     "korrigieren Sie die\nKonfigurationsdatei vor dem nächsten Start. Klicken Sie auf OK, um "
     "fortzufahren.",
     "file section key old new", "key"},
    {"DuplicateEntryTitle", "Warning: Duplicate Entry", "Warnung: Doppelter Eintrag", "", ""},
    {"CannotRunFromFolder",
     "Setup cannot run from the folder\n\n{folder}\n\nIts name holds characters that programs "
     "without Unicode support cannot use on this system, and Windows keeps no short name for "
     "it.\n\nCopy the installation files to a folder with a plain name (letters A to Z and "
     "digits), for example C:\\Setup, and start setup from there.",
     "Das Setup kann nicht aus dem Ordner\n\n{folder}\n\ngestartet werden. Sein Name enthält "
     "Zeichen, die Programme ohne Unicode-Unterstützung auf diesem System nicht verwenden können, "
     "und Windows führt keinen kurzen Namen für ihn.\n\nKopieren Sie die Installationsdateien in "
     "einen Ordner mit einem einfachen Namen (Buchstaben A bis Z und Ziffern), zum Beispiel "
     "C:\\Setup, und starten Sie das Setup von dort.",
     "folder", "folder"},
    {"CannotRunFromFolderTitle", "Setup cannot run from this folder",
     "Das Setup kann nicht aus diesem Ordner gestartet werden", "", ""},
    {"CannotUseFolder",
     "Setup cannot use the folder\n\n{folder}\n\nIts name holds characters that programs without "
     "Unicode support cannot use on this system, and Windows keeps no short name for it. Setup has "
     "left the settings in it unchanged.\n\nRename the folder to a plain name (letters A to Z and "
     "digits), or have short names turned on for its drive, and start setup again.",
     "Das Setup kann den Ordner\n\n{folder}\n\nnicht verwenden. Sein Name enthält Zeichen, die "
     "Programme ohne Unicode-Unterstützung auf diesem System nicht verwenden können, und Windows "
     "führt keinen kurzen Namen für ihn. Das Setup hat die Einstellungen darin nicht "
     "geändert.\n\nBenennen Sie den Ordner in einen einfachen Namen um (Buchstaben A bis Z und "
     "Ziffern) oder lassen Sie kurze Namen für sein Laufwerk einschalten, und starten Sie das Setup "
     "erneut.",
     "folder", "folder"},
    {"CannotUseFolderTitle", "Setup cannot use a folder",
     "Das Setup kann einen Ordner nicht verwenden", "", ""},
    {"ErrorTitle", "Error", "Fehler", "", ""},
    {"ProgressInitializing", "Initializing, please wait...", "Initialisierung, bitte warten...",
     "", ""},
    {"ProgressInstallingJre", "Installing Java Runtime Environment...",
     "Java Runtime Environment wird installiert...", "", ""},
    {"HelpTitle", "Installer for {product} {version}", "Installationsprogramm für {product} {version}",
     "product version", ""},
    {"HelpHeading", "Command Line Parameters", "Befehlszeilenparameter", "", ""},
    {"HelpUnknownOption", "Unknown option: {option}", "Unbekannte Option: {option}", "option",
     "option"},
    {"HelpText",
     "-d  debug mode\n"
     "-q  quiet mode\n"
     "-h|-help  display this help\n"
     "-ini <filename>  use INI file with this name\n"
     "-jvm <path>  path to a Java Virtual Machine (home)\n"
     "-jar <filename>  jar file name to start\n"
     "-cp <path>  Java classpath\n"
     "-main  Java class containing the 'main' method\n"
     "-log <filename>  write a log of the run to this file\n"
     "-unattended  show nothing, answer every question\n"
     "-dryrun  report what would be done, do nothing\n"
     "-findruntimes  also find today's Java runtimes\n"
     "\n"
     "\n"
     "Command line parameters overwrite any setting from INI\n"
     "files, even if the INI file itself is specified by a parameter.\n"
     "\n"
     "Both relativ and absolut paths are allowed.\n"
     "\n"
     "The * wildcard is allowed with the -jar flag.",
     "-d  Debug-Modus\n"
     "-q  stiller Modus\n"
     "-h|-help  diese Hilfe anzeigen\n"
     "-ini <Dateiname>  die INI-Datei dieses Namens verwenden\n"
     "-jvm <Pfad>  Pfad zu einer Java Virtual Machine (Stammordner)\n"
     "-jar <Dateiname>  die zu startende JAR-Datei\n"
     "-cp <Pfad>  Java-Klassenpfad\n"
     "-main  Java-Klasse mit der Methode 'main'\n"
     "-log <Dateiname>  ein Protokoll des Laufs in diese Datei schreiben\n"
     "-unattended  nichts anzeigen, jede Frage selbst beantworten\n"
     "-dryrun  melden, was getan würde, nichts tun\n"
     "-findruntimes  auch aktuelle Java-Laufzeitumgebungen suchen\n"
     "\n"
     "\n"
     "Befehlszeilenparameter haben Vorrang vor allen Einstellungen aus INI-Dateien, auch wenn "
     "die INI-Datei selbst als Parameter angegeben ist.\n"
     "\n"
     "Relative und absolute Pfade sind zulässig.\n"
     "\n"
     "Beim Parameter -jar ist der Platzhalter * zulässig.",
     "", ""},
    {"HelpExtractOption", "-extract <folder>  unpack the setup files there, run nothing\n",
     "-extract <Ordner>  die Setup-Dateien dorthin entpacken, nichts ausführen\n", "", ""},
    {"AboutMenu", "Inf&o über MirelSetup_JVM...", "Inf&o über MirelSetup_JVM...", "", ""},
    {"AboutTitle", "Info über MirelSetup_JVM", "Info über MirelSetup_JVM", "", ""},
    {"AboutName", "MirelSetup_JVM Version 1.0", "MirelSetup_JVM Version 1.0", "", ""},
    {"AboutCopyright", "Copyright (C) Mirel. All rights reserved.",
     "Copyright (C) Mirel. Alle Rechte vorbehalten.", "", ""},
    {"WinsockTitle", "Warning: Winsock2 required", "Warnung: Winsock2 erforderlich", "", ""},
    {"WinsockText",
     "Windows95 requires Winsock2 to run Mirel products properly. Please obtain the update (~1 MB) "
     "from the Microsoft web page:",
     "Windows 95 benötigt Winsock2, damit Mirel-Produkte einwandfrei laufen. Bitte laden Sie das "
     "Update (ca. 1 MB) von der Microsoft-Webseite herunter:",
     "", ""},
    {"WinsockLink", "Microsoft Winsock2 Update", "Microsoft Winsock2-Update", "", ""},
    {"WinsockContinue", "Press OK to continue the installation.",
     "Klicken Sie auf OK, um die Installation fortzusetzen.", "", ""},
    {"WinsockCancel", "Cancel Installation", "Installation abbrechen", "", ""},
    {"StarterTitle", "Setup", "Setup", "", ""},
    {"StarterDamaged", "The setup file is damaged or incomplete. Download it again.",
     "Die Setup-Datei ist beschädigt oder unvollständig. Bitte laden Sie sie erneut herunter.", "",
     ""},
    {"StarterFileExists", "The setup files cannot be written: {file} exists already.",
     "Die Setup-Dateien können nicht geschrieben werden: {file} ist bereits vorhanden.", "file",
     "file"},
    {"StarterCannotMakeFolder", "The folder {folder} cannot be made.",
     "Der Ordner {folder} kann nicht angelegt werden.", "folder", "folder"},
    {"StarterCannotWrite", "The setup files cannot be written to {folder}.",
     "Die Setup-Dateien können nicht in {folder} geschrieben werden.", "folder", "folder"},
    {"StarterNoTempFolder", "The setup finds no temporary folder.",
     "Das Setup findet keinen Ordner für temporäre Dateien.", "", ""},
    {"StarterNoSpace",
     "There is not enough free space for the setup files in {folder}. Free {megabytes} MB and "
     "start the setup again.",
     "In {folder} ist nicht genug Platz für die Setup-Dateien frei. Geben Sie {megabytes} MB frei "
     "und starten Sie das Setup erneut.",
     "folder megabytes", "megabytes"},
    {"StarterCannotMakeOwnFolder", "The setup cannot make its folder in {folder}.",
     "Das Setup kann seinen Ordner in {folder} nicht anlegen.", "folder", "folder"},
    {"StarterNotStarted", "The setup program could not be started.",
     "Das Setup-Programm konnte nicht gestartet werden.", "", ""},
    {"StarterExtractNeedsFolder",
     "The option -extract needs the folder to write the setup files into.",
     "Die Option -extract benötigt den Ordner, in den die Setup-Dateien geschrieben werden.", "",
     ""},
    {"StarterProgress", "Preparing the setup files... {percent} %",
     "Die Setup-Dateien werden vorbereitet... {percent} %", "percent", ""},
    {"StarterLinkInFolder", "The setup files cannot be written to {folder}: {file} is a link to another place.",
     "Die Setup-Dateien können nicht in {folder} geschrieben werden: {file} ist eine Verknüpfung mit "
     "einem anderen Ort.",
     "folder file", "file"},
};
// MessageOf and FindMessageId turn a table index into a MessageId and back by a plain cast. The
// assertion catches a missing or surplus row but not two rows in the wrong order, so a new row
// must go in at the place its identifier has in the enum.
static_assert(sizeof kMessages / sizeof kMessages[0] == static_cast<size_t>(MessageId::Count),
              "one entry per identifier");

// Plain ranges instead of isalpha, so the result does not depend on the locale, and the bytes of a
// UTF-8 letter such as "ü" simply do not count as letters, whether char is signed or not.
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Changes a to z and leaves every other byte as it is: 'd' - 'a' + 'A' is 'D', while digits pass
// through, which the numeric regions of a language tag need.
char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The number of single-character insertions, deletions and replacements that turn a into b, with
// case ignored. It keeps one row of the usual table instead of all of them: "NoJva" against
// "NoJava" gives 1 for the missing letter.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    // The row for an empty start of a: reaching the first j characters of b takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The value one row up and one column left. It has to be saved before row[0] is
        // overwritten, since the row is updated in place.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Keeping or replacing the character: the comparison adds 1 when the two differ and 0
            // when they match.
            const size_t change = diagonal + (LowerAscii(a[i - 1]) != LowerAscii(b[j - 1]));
            // At this point row[j] still holds the row above and row[j - 1] already the current
            // row, so the two terms with + 1 are a deletion and an insertion.
            row[j] = std::min(std::min(above + 1, row[j - 1] + 1), change);
            // The old row[j] becomes the diagonal of the next column. Reading it from row after
            // the assignment above would give the new value instead.
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The language a built-in text exists in for a tag: "de" for any German.
bool BuiltInGerman(const std::string& tag)
{
    return PrimaryLanguage(tag) == "de";
}

// An exact comparison, so both the list and the tag must already be canonical: "de_at" would not
// be found beside "de-AT".
bool Available(const std::vector<std::string>& tags, const std::string& tag)
{
    for (const std::string& t : tags)
        if (t == tag)
            return true;
    return false;
}

// Exact, then the primary language itself, then any tag of that language.
std::string Match(const std::vector<std::string>& tags, const std::string& wanted)
{
    // An empty result stands for no match, so an empty wish must not be looked up as though it
    // were a tag.
    if (wanted.empty())
        return std::string();
    if (Available(tags, wanted))
        return wanted;
    const std::string primary = PrimaryLanguage(wanted);
    if (Available(tags, primary))
        return primary;
    // The first tag in list order wins. With "fr-CA" in the list and "fr-FR" wanted, neither
    // "fr-FR" nor "fr" is there, so "fr-CA" is taken: another region's French is preferred to
    // another language.
    for (const std::string& t : tags)
        if (PrimaryLanguage(t) == primary)
            return t;
    return std::string();
}

}  // namespace

// An identifier outside the table, Count included, gives the first row, so callers get a valid
// reference without having to test for null.
const MessageEntry& MessageOf(MessageId id)
{
    return kMessages[static_cast<size_t>(id) < static_cast<size_t>(MessageId::Count)
                         ? static_cast<size_t>(id)
                         : 0];
}

// Looks a key of a message section up in the table, ignoring case. When it returns false, id is
// left unassigned, so the caller must test the result before using it.
bool FindMessageId(const std::string& name, MessageId& id)
{
    for (size_t i = 0; i < static_cast<size_t>(MessageId::Count); ++i) {
        if (EqualNoCase(name, kMessages[i].name)) {
            id = static_cast<MessageId>(i);
            return true;
        }
    }
    return false;
}

// Suggests the table name closest to a misspelt one, or gives "" when none is close enough. On a
// tie the earlier row stays, because a later one has to be strictly nearer.
std::string NearestMessageName(const std::string& name)
{
    std::string best;
    // The limit is a third of the name's length but at least 2 edits, plus 1 because the test
    // below is strict. A name of 5 characters may differ by 2 edits, one of 12 characters by 4.
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (const MessageEntry& m : kMessages) {
        const size_t d = EditDistance(name, m.name);
        if (d < bestDistance) {
            bestDistance = d;
            best = m.name;
        }
    }
    return best;
}

// Replaces {name} by the argument of that name in a single pass. Inserted values are not scanned
// again, so a folder whose own name contains "{file}" is shown as it is. A name without an
// argument stays in the text with its braces.
std::string FillPlaceholders(const std::string& text, const MessageArgs& args)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // A doubled opening brace stands for one literal brace: "{{file}" comes out as "{file}"
        // and is not filled in. Closing braces have no such rule and are copied one by one.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        bool replaced = false;
        if (close != std::string::npos) {
            const std::string name = text.substr(i + 1, close - i - 1);
            // Should two arguments carry the same name, the first one is used. The comparison is
            // exact, so case matters here, unlike in the lookup of message names.
            for (const auto& arg : args) {
                if (name == arg.first) {
                    out += arg.second;
                    i = close + 1;
                    replaced = true;
                    break;
                }
            }
        }
        // Only the brace itself is copied, not the text up to the closing one. In "{a {file}" the
        // first brace leads to the name "a {file", which matches nothing; moving on by one
        // character lets the inner {file} still be found.
        if (!replaced) {
            out += c;
            ++i;
        }
    }
    return out;
}

// The built-in English wording with its arguments filled in, whatever language is chosen and
// whatever texts the INI file brings.
std::string EnglishText(const Message& message)
{
    return FillPlaceholders(MessageOf(message.id).english, message.args);
}

// Lists the placeholder names of a text in order of appearance, with repeats kept: a text that
// uses {product} twice gives the name twice. It accepts letters, digits and underscores in a name,
// which is narrower than FillPlaceholders, where anything up to the next closing brace can match
// an argument.
std::vector<std::string> PlaceholdersIn(const std::string& text)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        // The same rule as in FillPlaceholders: a doubled brace is literal text, so what follows
        // it is not reported as a placeholder.
        if (i + 1 < text.size() && text[i + 1] == '{') {
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && (IsAlpha(text[j]) || IsDigit(text[j]) || text[j] == '_'))
            ++j;
        // The last condition refuses "{}", which has no name. A name cut off by a blank or by the
        // end of the text is refused as well.
        if (j < text.size() && text[j] == '}' && j > i + 1) {
            names.push_back(text.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            // Steps over the brace alone, so that a placeholder starting right after it is still
            // seen.
            ++i;
        }
    }
    return names;
}

// Converts strictly: the first malformed sequence ends the conversion with false. By then wide may
// already hold the characters before it, so its content counts only when the result is true. An
// empty text gives true and an empty result.
bool WideFromUtf8(const std::string& utf8, WideText& wide)
{
    wide.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The code point is gathered here from the payload bits of the lead byte; more is the
        // number of continuation bytes that must follow. The lead ranges leave out C0 and C1,
        // which could only begin overlong forms, and F5 and above, which lie beyond Unicode.
        unsigned long code;
        size_t more;
        if (c < 0x80) {
            code = c;
            more = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            code = c & 0x1F;
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            code = c & 0x0F;
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            code = c & 0x07;
            more = 3;
        } else {
            return false;
        }
        // Checked before the loop reads ahead, so a sequence cut off by the end of the text is
        // refused. The subtraction cannot wrap, because i is below the size here.
        if (more > utf8.size() - i - 1)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(utf8[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits. For "ü", the bytes C3 BC, the lead gives 3,
            // and 3 shifted by six plus 3C is FC.
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Code points above FFFF need a surrogate pair in UTF-16. For 1F600 the rest is F600; its
        // upper ten bits, 3D, give D83D and its lower ten, 200, give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (code >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(code);
        }
        i += more + 1;
    }
    return true;
}

// The way back from UTF-16 to UTF-8. It has no failure result: half of a surrogate pair standing
// alone is written as a three-byte sequence, which WideFromUtf8 would refuse.
std::string Utf8FromWide(const WideText& wide)
{
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        // The mask keeps the value a single 16-bit unit even where wchar_t is wider or signed, so
        // that the range tests below hold.
        unsigned long code = static_cast<unsigned long>(wide[i]) & 0xFFFF;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size()) {
            const unsigned long low = static_cast<unsigned long>(wide[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Undoes the split made in WideFromUtf8: D83D and DE00 give 10000 + F400 + 200,
                // which is 1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // The low half has been used up; without this step the loop would write it a
                // second time as a character of its own.
                ++i;
            }
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes carry five and six bits: FC becomes C3 BC.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Brings a language tag into the one form that the rest of the code compares: the language in
// lower case, a hyphen, the region in upper case, so "DE_at" becomes "de-AT". On failure tag keeps
// its old value.
bool CanonicalLanguageTag(const std::string& text, std::string& tag)
{
    size_t i = 0;
    while (i < text.size() && IsAlpha(text[i]))
        ++i;
    // Two or three letters make a language. This also refuses an empty text and words such as
    // "auto" or "german".
    if (i < 2 || i > 3)
        return false;
    std::string result;
    for (size_t k = 0; k < i; ++k)
        result += LowerAscii(text[k]);
    if (i < text.size()) {
        if (text[i] != '-' && text[i] != '_')
            return false;
        // Everything after the separator has to be the region, either two letters or three digits.
        // "es-419" passes, while "de-", "zh-Hant" and "de-DE-1996" are refused.
        const std::string region = text.substr(i + 1);
        const bool letters = region.size() == 2 && IsAlpha(region[0]) && IsAlpha(region[1]);
        const bool digits =
            region.size() == 3 && IsDigit(region[0]) && IsDigit(region[1]) && IsDigit(region[2]);
        if (!letters && !digits)
            return false;
        result += '-';
        for (char c : region)
            result += UpperAscii(c);
    }
    // Assigned at the very end, so a caller never sees a half-built tag.
    tag = result;
    return true;
}

// Without a hyphen, find gives npos and the whole tag is returned. An underscore is not recognised
// here, so the tag has to be canonical already.
std::string PrimaryLanguage(const std::string& tag)
{
    return tag.substr(0, tag.find('-'));
}

// Turns a Windows language identifier into a canonical tag. The low ten bits name the language and
// the whole value names the region: 0C07 has the low bits 07, so "de", and its own region row, so
// "de-AT". A known language without a region row gives the language alone, an unknown language
// gives "".
std::string LanguageTagOfLangId(unsigned langId)
{
    struct Primary {
        unsigned short id;
        char tag[4];
    };
    static const Primary kPrimaries[] = {
        {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"},
        {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"},
        {0x0D, "he"}, {0x0E, "hu"}, {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"},
        {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"},
        {0x1A, "hr"}, {0x1B, "sk"}, {0x1C, "sq"}, {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"},
        {0x21, "id"}, {0x22, "uk"}, {0x23, "be"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"},
        {0x27, "lt"}, {0x29, "fa"}, {0x2A, "vi"}, {0x2D, "eu"}, {0x36, "af"}, {0x39, "hi"},
    };
    // The regions of the sublanguages that Windows numbers; others give the
    // language alone.
    struct Region {
        unsigned short id;
        char region[3];
    };
    // The rows are keyed by the full identifier, because a region belongs to one language here:
    // "CH" appears for German, French and Italian under three different values.
    static const Region kRegions[] = {
        {0x0407, "DE"}, {0x0807, "CH"}, {0x0C07, "AT"}, {0x1007, "LU"}, {0x1407, "LI"},
        {0x0409, "US"}, {0x0809, "GB"}, {0x0C09, "AU"}, {0x1009, "CA"}, {0x1409, "NZ"},
        {0x1809, "IE"}, {0x040C, "FR"}, {0x080C, "BE"}, {0x0C0C, "CA"}, {0x100C, "CH"},
        {0x140C, "LU"}, {0x0416, "BR"}, {0x0816, "PT"}, {0x0410, "IT"}, {0x0810, "CH"},
        {0x0411, "JP"}, {0x0412, "KR"}, {0x0804, "CN"}, {0x0404, "TW"}, {0x0C04, "HK"},
        {0x040A, "ES"}, {0x0C0A, "ES"}, {0x080A, "MX"}, {0x0419, "RU"}, {0x0413, "NL"},
        {0x0813, "BE"}, {0x0415, "PL"}, {0x041D, "SE"}, {0x0406, "DK"}, {0x0414, "NO"},
        {0x040B, "FI"}, {0x0405, "CZ"}, {0x040E, "HU"}, {0x041F, "TR"}, {0x0408, "GR"},
    };
    std::string tag;
    for (const Primary& p : kPrimaries)
        if (p.id == (langId & 0x3FF))
            tag = p.tag;
    // Has to come before the region search, which would otherwise be able to return a tag with a
    // region and no language.
    if (tag.empty())
        return tag;
    for (const Region& r : kRegions)
        if (r.id == langId)
            return tag + "-" + r.region;
    return tag;
}

// Accepts "Messages" and "Messages.<tag>" in any case. The tag is handed back as written, without
// a check of its form; tag may be null when the caller needs only the yes or no, and it is
// untouched when the answer is false.
bool IsMessageSection(const std::string& section, std::string* tag)
{
    static const char kName[] = "Messages";
    // Less the closing null, so 8 for this name.
    const size_t n = sizeof kName - 1;
    if (section.size() < n || !EqualNoCase(section.substr(0, n), kName))
        return false;
    if (section.size() == n) {
        if (tag)
            tag->clear();
        return true;
    }
    // Refuses sections that merely begin with the same word, such as "MessagesOld".
    if (section[n] != '.')
        return false;
    if (tag)
        *tag = section.substr(n + 1);
    return true;
}

// Adds the texts of all message sections to those already held; nothing is cleared first. A null
// toUtf8 means that the entries are UTF-8 already and are taken unchanged.
void CMediumMessages::Read(const CIniModel& ini,
                           TextConversion toUtf8)
{
    const std::vector<std::string>& sections = ini.SectionNames();
    for (size_t s = 0; s < sections.size(); ++s) {
        std::string rawTag, tag;
        if (!IsMessageSection(sections[s], &rawTag))
            continue;
        // For the plain section rawTag is empty and tag stays empty too, which marks texts that
        // serve every language.
        if (!rawTag.empty() && !CanonicalLanguageTag(rawTag, tag))
            continue;  // setup-check reports it; no language can be meant
        const int index = ini.FindSection(sections[s]);
        if (index < 0)
            continue;
        // Keys that name no message are passed over without a word.
        for (const auto& entry : ini.RawEntries(index)) {
            MessageId id;
            if (FindMessageId(entry.first, id))
                Add(tag, id, toUtf8 ? toUtf8(entry.second) : entry.second);
        }
    }
}

// Keeps at most one text for a tag and identifier. Find returns the first match, so a second entry
// pushed behind it would never be shown. Since tags are canonical, [Messages.de] and [messages.DE]
// fill the same entries.
void CMediumMessages::Add(const std::string& tag, MessageId id, const std::string& text)
{
    for (Entry& e : m_texts) {
        if (e.tag == tag && e.id == id) {
            e.text = text;  // the later line, as the INI reader keeps it
            return;
        }
    }
    m_texts.push_back(Entry{tag, id, text});
}

// The languages for which the INI file brings at least one text, in order of first appearance.
// Texts with an empty tag are left out, as they belong to no language.
std::vector<std::string> CMediumMessages::Languages() const
{
    std::vector<std::string> tags;
    for (const Entry& e : m_texts)
        if (!e.tag.empty() && !Available(tags, e.tag))
            tags.push_back(e.tag);
    return tags;
}

// Picks the language tag to pass to Text. A blank setting gives "", which leads to the
// language-neutral or English texts; "auto" follows uiTag; a setting that matches nothing also
// falls back to uiTag and sets unknown. The last resort is "en". The pointer unknown may be null.
std::string CMediumMessages::Choose(const std::string& setting, const std::string& uiTag,
                                    bool* unknown) const
{
    if (unknown)
        *unknown = false;
    size_t first = setting.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // Trims blanks and tabs at both ends: for " de " the first character kept is at 1 and the last
    // at 2, so the length is 2 - 1 + 1 = 2.
    const std::string value = setting.substr(first, setting.find_last_not_of(" \t") - first + 1);
    std::vector<std::string> tags = Languages();
    // The built-in languages can always be chosen. Because Match tries the bare language before
    // other regions, a file that brings just "de-AT" does not serve a user with "de-CH": that user
    // gets "de" and the built-in German.
    tags.push_back("en");
    tags.push_back("de");
    if (!EqualNoCase(value, "auto")) {
        std::string wanted;
        if (CanonicalLanguageTag(value, wanted)) {
            const std::string found = Match(tags, wanted);
            if (!found.empty())
                return found;
        }
        // Reached both for a value that is no language tag and for a proper tag without texts. The
        // search still goes on with the language of the user interface.
        if (unknown)
            *unknown = true;
    }
    std::string ui;
    // An empty or malformed uiTag fails here and ends in "en", without being reported through
    // unknown.
    if (CanonicalLanguageTag(uiTag, ui)) {
        const std::string found = Match(tags, ui);
        if (!found.empty())
            return found;
    }
    return "en";
}

// Null means that there is no such entry. An entry with an empty text is still found and still
// counts. The pointer leads into the stored list, so it must not be kept across a later Add.
const std::string* CMediumMessages::Find(const std::string& tag, MessageId id) const
{
    for (const Entry& e : m_texts)
        if (e.tag == tag && e.id == id)
            return &e.text;
    return nullptr;
}

// Looks in three places: the text for exactly this language, the language-neutral text of the INI
// file, then the built-in table. A neutral text therefore also replaces the built-in German one.
std::string CMediumMessages::Text(MessageId id, const std::string& language) const
{
    if (!language.empty())
        if (const std::string* own = Find(language, id))
            return *own;
    if (const std::string* all = Find(std::string(), id))
        return *all;
    const MessageEntry& m = MessageOf(id);
    // A language known only from the INI file, such as "fr", gets English for messages that the
    // file does not translate.
    return BuiltInGerman(language) ? m.german : m.english;
}

// The whole way from a parsed INI file to the finished text in one call. It reads the message
// sections anew each time and keeps nothing between calls. The arguments are inserted unconverted,
// so they have to be UTF-8 like the text around them.
std::string ResolveMessage(const CIniModel& ini, bool iniIsUtf8,
                           TextConversion ansiToUtf8,
                           const std::string& languageSetting, const std::string& uiTag,
                           MessageId id, const MessageArgs& args)
{
    CMediumMessages messages;
    // iniIsUtf8 fits a file for which TakeUtf8Ini returned true: its message sections are still
    // UTF-8, and converting them a second time would garble the umlauts.
    messages.Read(ini, iniIsUtf8 ? nullptr : ansiToUtf8);
    const std::string language = messages.Choose(languageSetting, uiTag, nullptr);
    return FillPlaceholders(messages.Text(id, language), args);
}

// Prepares the raw bytes of an INI file that starts with the UTF-8 byte order mark: the mark is
// dropped, message sections stay UTF-8 and all other lines go through toAnsi. Without the mark it
// returns false and leaves bytes alone. toAnsi is called without a null test, so it must be set.
bool TakeUtf8Ini(std::string& bytes, TextConversion toAnsi)
{
    // A file shorter than three bytes compares as different, so it needs no length check of its
    // own.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return false;
    std::string out;
    out.reserve(bytes.size());
    bool inMessages = false;
    size_t start = 3;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The line break stays part of the line, so the output keeps the line ends of the file;
        // the last line may have none.
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(start, end - start);
        // A copy without the line end, made just for the classification. The line that is written
        // out keeps its break.
        std::string bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
            bare.pop_back();
        const IniLine kind = ClassifyIniLine(bare);
        // Any line that is not a header leaves the state as it was, so it lasts until the next
        // section begins. Lines before the first header count as outside the messages.
        if (kind.kind == IniLine::Header)
            inMessages = IsMessageSection(kind.name);
        // Decided after the state is updated, so a header is treated like the section it opens:
        // the header that ends a message section is already converted.
        out += inMessages ? line : toAnsi(line);
        start = end;
    }
    bytes.swap(out);
    return true;
}
