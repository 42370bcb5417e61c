/*
 * Stages a Java launcher and installer in a medium and gathers what they log into one
 * JavaClientRun. The medium is filled before the program under test starts; afterwards the
 * launcher's log is polled until it holds an exit record, and only then are the installer's report
 * and the captured output read. Records are lines of tab-separated fields, turned from UTF-8 into
 * the ANSI code page on the way in. Nothing is kept between calls: the log files are the only link
 * to the processes watched.
 */
#include "tests/harness/JavaClient.h"

#include <cstdlib>
#include <sstream>

namespace harness {

const char kSampleMedium[] = "sample-medium\\";
const char kSampleJar[] = "setup-installer.jar";

namespace {

const char kLauncherLog[] = "launcher.log";
const char kOutputLog[] = "java-output.log";
const char kReport[] = "installer-report.txt";

// Sharing for writing lets a log be read while its writer still has it open. A file that does not
// exist yet reads as empty, so pollers need no separate check.
std::string ReadPath(const std::string& path)
{
    std::string content;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return content;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(file, buf, sizeof buf, &got, nullptr) && got)
        content.append(buf, got);
    CloseHandle(file);
    return content;
}

// Goes through UTF-16, calling each API once for the length and once for the text. Lengths are
// passed explicitly, so no terminating null is counted or stored. Characters that the target code
// page lacks are replaced without an error.
std::string Convert(const std::string& text, UINT from, UINT to, DWORD flags)
{
    if (text.empty())
        return text;
    const int wide = MultiByteToWideChar(from, flags, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    if (wide <= 0)
        return text;  // not in that code page: left as it is
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(from, flags, text.data(), static_cast<int>(text.size()), &w[0], wide);
    const int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(to, 0, w.data(), wide, &out[0], n, nullptr, nullptr);
    return out;
}

// The Linux side writes UTF-8 (Wine hands Linux programs text in the
// locale's character set, UTF-8 in our sessions).
std::string FromUtf8(const std::string& text)
{
    // The flag makes malformed UTF-8 fail instead of being patched with replacement characters, so
    // Convert hands such text back byte for byte.
    return Convert(text, CP_UTF8, CP_ACP, MB_ERR_INVALID_CHARS);
}

// Lines of KEY<tab>VALUE[<tab>VALUE], values unescaped and converted.
std::vector<std::vector<std::string>> ReadRecords(const std::string& path)
{
    std::vector<std::vector<std::string>> records;
    std::istringstream in(ReadPath(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (;;) {
            const std::string::size_type tab = line.find('\t', start);
            // Lines and fields are split before unescaping, so a newline restored in a value
            // cannot break its record. For the last field tab is npos and the oversized count is
            // clipped at the line's end: "exec<tab>-jar" gives "exec" from (0, 4), then "-jar"
            // from position 5. An empty line yields one empty field, so callers check the size.
            fields.push_back(FromUtf8(UnescapeLogValue(line.substr(start, tab - start))));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        records.push_back(fields);
    }
    return records;
}

// Reads the last launch of the launcher log into run; true once it ended.
bool ReadLauncherLog(const std::string& folder, JavaClientRun& run, bool& started)
{
    // Every poll rereads the log from its beginning, so run has to start blank or the lists would
    // grow with each call.
    run = JavaClientRun();
    started = false;
    for (const auto& r : ReadRecords(folder + kLauncherLog)) {
        if (r.size() < 2)
            continue;
        const std::string& key = r[0];
        const std::string& value = r[1];
        if (key == "start") {
            // A further launch in the same log discards the one before, including its finished
            // flag, so the wait then goes on until the newer launch has its own exit record.
            run = JavaClientRun();
            started = true;
        } else if (key == "received") {
            run.received.push_back(value);
        } else if (key == "java") {
            run.java = value;
        } else if (key == "exec") {
            run.handedOn.push_back(value);
        } else if (key == "error") {
            run.errors.push_back(value);
        } else if (key == "exit") {
            run.exitCode = std::atoi(value.c_str());
            run.finished = true;
        }
    }
    return run.finished;
}

}  // namespace

std::string AnsiToUtf8(const std::string& text)
{
    return Convert(text, CP_ACP, CP_UTF8, 0);
}

std::string JavaClientMissing()
{
    const std::string dir = BinDir() + kSampleMedium;
    for (const std::string& rel : {std::string(kSampleJar), std::string("jre\\bin\\java.exe")})
        if (GetFileAttributesA((dir + rel).c_str()) == INVALID_FILE_ATTRIBUTES)
            return "the sample medium's Java installer was not built: the build found no JDK "
                   "(javac, jar) or no host C compiler; scripts/deps.sh installs "
                   "default-jdk-headless when run as root";
    return std::string();
}

void AddJavaClient(const Medium& medium)
{
    // The source names keep the sample folder in front and the target names drop it, which puts
    // the jar at the medium's root.
    const std::string dir = kSampleMedium;
    medium.CopyFromBin(dir + "jre\\bin\\java.exe", "jre\\bin\\java.exe");
    medium.CopyFromBin(dir + "jre\\bin\\javaw.exe", "jre\\bin\\javaw.exe");
    medium.CopyFromBin(dir + kSampleJar, kSampleJar);
}

std::string JavaClientRun::Property(const std::string& name) const
{
    // The first match wins when a name was recorded twice; a property received with an empty value
    // gives "", not the marker.
    for (const auto& p : properties)
        if (p.first == name)
            return p.second;
    return "<absent>";
}

JavaClientRun WaitForJavaClient(const Medium& medium, DWORD timeoutMs,
                                const std::string& launcherFolder)
{
    std::string folder = launcherFolder.empty() ? medium.Path("jre\\bin") : launcherFolder;
    // The log names are appended directly, so the backslash is required. back() has a character to
    // read, as either branch above yields a non-empty folder.
    if (folder.back() != '\\')
        folder += '\\';
    // The launcher starts while setup.exe starts it; its log appears at once.
    const DWORD startLimit = 10000;
    JavaClientRun run;
    bool started = false;
    const DWORD begin = GetTickCount();
    while (!ReadLauncherLog(folder, run, started)) {
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero
        // during the wait.
        const DWORD waited = GetTickCount() - begin;
        // Two limits apply: without a start record the wait ends after about 10 seconds, and once
        // there is one only timeoutMs counts. With the default of 60000, a launcher starting at 9
        // s and ending at 40 s is still caught. On giving up, run holds what was logged so far,
        // without the report or the output.
        if (waited > timeoutMs || (!started && waited > startLimit))
            return run;
        Sleep(100);
    }
    for (const auto& r : ReadRecords(medium.Path(kReport))) {
        if (r.size() >= 2 && r[0] == "jvm")
            run.jvm = r[1];
        else if (r.size() >= 3 && r[0] == "property")
            run.properties.emplace_back(r[1], r[2]);
        else if (r.size() >= 2 && r[0] == "argument")
            run.arguments.push_back(r[1]);
    }
    // Converted as one piece, so a single malformed sequence leaves the whole output unconverted.
    run.output = FromUtf8(ReadPath(folder + kOutputLog));
    return run;
}

std::string JavaClientRun::Report() const
{
    std::ostringstream s;
    if (received.empty())
        s << "The launcher did not run.\n";
    for (size_t i = 0; i < received.size(); ++i)
        s << "launcher argv[" << i << "]: " << received[i] << "\n";
    for (const auto& e : errors)
        s << "launcher error: " << e << "\n";
    if (!java.empty()) {
        s << "ran " << java;
        for (const auto& a : handedOn)
            s << " [" << a << "]";
        s << "\n";
    }
    s << (finished ? "exit code " + std::to_string(exitCode) : std::string("not ended")) << "\n";
    if (!jvm.empty())
        s << "installer ran on " << jvm << "\n";
    for (const auto& p : properties)
        s << "received -D" << p.first << "=" << p.second << "\n";
    for (const auto& a : arguments)
        s << "received argument: " << a << "\n";
    if (!output.empty())
        s << "output:\n" << output;
    return s.str();
}

}  // namespace harness
