// End-to-end harness: runs a program (setup.exe by default) from a staged
// medium folder under Wine and records what a user or a peer program would
// observe: the dialogs and message boxes shown, the programs started.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace harness {

// How many times slower than natively the programs under test may run: the
// environment variable HARNESS_PATIENCE (1 to 20, default 1), which the i686
// tier sets, as qemu-i386 emulates every instruction there. The driver's
// waits and RunOptions' time limits are multiplied by it.
DWORD Patience();

// Folder of the harness binaries (setup.exe, fakeprog.exe, ...), with a
// trailing backslash.
std::string BinDir();

// A temporary medium folder, deleted with everything in it at the end
// (kept when the environment variable HARNESS_KEEP is set).
class Medium {
public:
    // Copies setup.exe (or another program of BinDir) into the folder under
    // the name exeName.
    explicit Medium(const std::string& exeName = "setup.exe",
                    const std::string& sourceExe = "setup.exe");
    // The same in a folder of that name inside a temporary folder; the name
    // may hold characters that the ANSI code page lacks. The program is
    // started from that folder by its long name; Dir() names it as AnsiName
    // does.
    explicit Medium(const std::wstring& folderName, const std::string& exeName = "setup.exe");
    ~Medium();
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    const std::string& Dir() const { return m_dir; }   // ends in a backslash
    const std::wstring& LongDir() const { return m_longDir; }  // empty for a plain medium
    const std::string& ExeName() const { return m_exeName; }
    std::string Path(const std::string& rel) const { return m_dir + rel; }

    void WriteFile(const std::string& rel, const std::string& content) const;
    std::string ReadFile(const std::string& rel) const;
    bool Exists(const std::string& rel) const;
    // Copies a binary of BinDir into the medium (folders are created).
    void CopyFromBin(const std::string& binName, const std::string& rel) const;
    // Copies a folder's content (from ends in a backslash) into rel.
    void CopyFolder(const std::string& from, const std::string& rel = "") const;
    // Places the fake program under rel. Its sidecar (rel + ".fake") gets
    // the lines given plus "log=" the medium's fake log, unless they name one.
    void AddFake(const std::string& rel, const std::vector<std::string>& sidecar = {}) const;
    std::string FakeLog() const { return m_dir + "fakes.log"; }

private:
    std::string m_root;  // what is deleted at the end
    std::string m_dir;
    std::wstring m_longDir;
    std::string m_exeName;
};

// Deletes a folder (ending in a backslash) with everything in it, for files
// a program under test leaves outside its medium.
void RemoveFolder(const std::string& dir);
// The system's own security descriptor of a text in its description
// language (self-relative, as bytes); empty when the system refuses the text.
std::vector<unsigned char> DescriptorOfText(const std::string& sddl);
// Starts a program of /usr/bin natively with the words given (those that do
// not start with "-" are Windows paths, passed by their Linux names); true
// when it started. Wine can neither wait for it nor tell its exit code.
bool RunLinuxTool(const std::string& tool, const std::vector<std::string>& args);
// Makes link a symbolic link to the folder target, which Wine shows as a
// reparse point (as Windows shows a junction); false when it cannot.
bool MakeFolderLink(const std::string& link, const std::string& target);
// Removes a link to a folder, never the folder (Wine's RemoveDirectory on a
// link removes the folder it points to).
void RemoveLink(const std::string& path);
// The Linux name of a path (Wine's view of it); "" when it has none.
std::string UnixPath(const std::string& path);

// A whole file's bytes ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// The paths Windows moves or removes at the next restart, one to a line
// (PendingFileRenameOperations holds pairs of names; an empty second name
// means remove; characters outside ASCII read as '?').
std::string PendingRestartOperations();

// The short (8.3) form of an existing path, as the setup hands it on; the
// path itself when there is none.
std::string ShortPath(const std::string& path);

// An existing path as an ANSI program can name it: in the ANSI code page
// when every character survives (no default character, no best fit), else by
// its short form; empty when neither works.
std::string AnsiName(const std::wstring& path);

// ANSI text in wide form.
std::wstring Widen(const std::string& text);

// Registry content for one test; everything written is removed again: keys
// it created are deleted, values it wrote into keys that existed already get
// their former content back (or are deleted when they did not exist).
class RegistryStage {
public:
    RegistryStage() = default;
    ~RegistryStage();
    RegistryStage(const RegistryStage&) = delete;
    RegistryStage& operator=(const RegistryStage&) = delete;

    // root is HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE; the key is created.
    void SetString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& value);
    // The same for text that the ANSI code page may not hold.
    void SetString(HKEY root, const std::string& key, const std::string& name,
                   const std::wstring& value);
    void SetDword(HKEY root, const std::string& key, const std::string& name, DWORD value);
    // Removes the whole key now (and it stays removed afterwards).
    void DeleteKey(HKEY root, const std::string& key);
    // Removes one value of an existing key now; its former content comes
    // back at the end (or it is removed again, also when the program under
    // test wrote it meanwhile).
    void DeleteValue(HKEY root, const std::string& key, const std::string& name);

private:
    struct SavedValue {
        HKEY root;
        std::string key, name;
        bool existed;
        DWORD type;
        std::vector<BYTE> data;
    };
    void Remember(HKEY root, const std::string& key, const std::string& name);
    std::vector<std::pair<HKEY, std::string>> m_created;
    std::vector<SavedValue> m_saved;
};

// The Windows that a tier stands for: the x86_64 tier (a 64-bit build in a
// 64-bit prefix) for 64-bit Windows, the i686 tier (a 32-bit prefix) for
// 32-bit Windows, where there is no Wow6432Node and no 64-bit runtime runs.
inline bool Windows64() { return sizeof(void*) == 8; }

// The system directory of the programs under test, ending in a backslash.
std::string SystemDir();

// A fake program placed outside the medium for the lifetime of the object
// (at a drive root, or in the system directory as a system program), logging
// to the medium's fake log. A file it replaces comes back at the end; folders
// it had to create go again. In the system directory Wine runs its own
// built-in program of that name in place of any file, so the fake's name gets
// a load-order override ("native") for the same time.
class PlacedFake {
public:
    PlacedFake(const Medium& medium, const std::string& path,
               const std::vector<std::string>& sidecar = {});
    ~PlacedFake();
    PlacedFake(const PlacedFake&) = delete;
    PlacedFake& operator=(const PlacedFake&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_backup;        // the replaced file, while the fake stands in
    std::string m_createdFolder; // the topmost folder created for it (ends in a backslash)
    RegistryStage m_registry;
};

// Makes a library of the system fail to load for one program, for as long as
// the stage lives (Wine's per-program override; WINEDLLOVERRIDES reaches only
// a session's first program).
void DisableWineLibrary(RegistryStage& registry, const std::string& exeName,
                        const std::string& library);

// A dialog or message box seen while the program ran.
struct Dialog {
    std::string caption;
    std::string text;                  // message text, or the dialog's static texts joined by \n
    std::vector<std::string> buttons;  // visible buttons, '&' removed
    std::string owner;                 // caption of the owner window; empty without owner
    bool ownerless = true;
    std::string answer;                // what the driver did: "pressed OK", "closed", ...
    // Caption and message text read with the wide calls, in UTF-8: what a
    // box shows whatever the code page (the text is empty for a dialog).
    std::string captionUtf8;
    std::string textUtf8;
};

// How the driver answers a dialog whose caption contains `caption`
// (empty matches every dialog): press the button with text `press`,
// or with action "close" (WM_CLOSE), "leave" (let it be), "escape" (the
// Escape key), "quit" (a quit message posted to the thread that owns the
// dialog, as another program can post it; the dialog is then left) or
// "syscommand" (the system-menu command whose number is `press`; the dialog
// stays and is answered as usual after two seconds, times Patience()).
struct Rule {
    std::string caption;
    std::string press;
    std::string action;
};

// One start of a fake program.
struct FakeRun {
    std::string pid;
    std::string program;       // module path
    std::string cmdline;       // raw command line
    std::vector<std::string> argv;  // as the C runtime splits it
    std::string cwd;
    DWORD startFlags = 0;      // STARTUPINFO dwFlags
    int showWindow = -1;       // STARTUPINFO wShowWindow
    std::string startTitle;    // STARTUPINFO lpTitle (a console's title)
    std::vector<std::string> env;     // NAME=VALUE
    std::vector<std::string> events;  // messages that reached its window

    std::string Name() const;  // file name of the program, lower case
    std::string Env(const std::string& name) const;
};

// The value of the system property given as -Dname=... among a Java
// launcher's arguments; "<absent>" when it is not there.
std::string PropertySent(const std::vector<std::string>& argv, const std::string& name);

struct RunOptions {
    std::string args;               // text after the program path on the command line
    std::string windowsVersion;     // Wine version name: win95, win98, winme, nt40, win2k, winxp, ...
    std::vector<std::pair<std::string, std::string>> env;  // overrides; empty value removes
    std::vector<Rule> rules;
    std::string cwd;                // default: the medium folder
    DWORD timeoutMs = 60000;        // the program is killed after this
    DWORD settleMs = 10000;         // wait for programs it started, after it ended
    bool captureOutput = false;     // give it a file as standard output (RunResult::output)
    std::wstring program;           // start this file of the medium's folder instead of its
                                    // program, by its long name (one the code page lacks)
};

struct RunResult {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::vector<Dialog> dialogs;
    std::vector<FakeRun> fakes;     // in the order they started
    std::string output;             // what it wrote to its standard output (captureOutput)

    const FakeRun* Fake(const std::string& name) const;  // first run of that file name
    std::string Report() const;     // readable summary for failure messages and the demo
};

RunResult RunMedium(const Medium& medium, const RunOptions& options = RunOptions());

// Splits a command line (ASCII) as CommandLineToArgvW and the C runtime do.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Reads the records of a fake log.
std::vector<FakeRun> ReadFakeLog(const std::string& path);

// The fake's own escaping of values in its log (newlines and backslash-n).
std::string UnescapeLogValue(const std::string& value);

}  // namespace harness
