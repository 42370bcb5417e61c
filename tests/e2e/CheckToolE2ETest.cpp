// The medium checker's Windows console build, run on media of the table of
// the host tests: the same diagnostics, names as Windows lists them.
#include "tests/harness/Harness.h"

#include "framework/Handles.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

// When the program cannot be started, this comes back as it is here, exitCode 0 and no output,
// with the test failure already recorded.
struct Console {
    DWORD exitCode = 0;
    std::string output;  // standard output, line ends as written
};

// Runs setup-check.exe with the arguments, its output going to a file.
Console RunChecker(const Medium& medium, const std::string& args)
{
    Console result;
    // A file of its own per run: the console host Wine starts for the
    // program may hold the last one a little longer.
    static int runs = 0;
    const std::string outName = "check" + std::to_string(++runs) + ".out";
    // The handle must be inheritable and CreateProcessA must be told to inherit; without either,
    // the child could not write to the file.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    CHandle out(CreateFileA(medium.Path(outName).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(out.IsValid());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.Get();
    startup.hStdError = out.Get();
    // With no application name given, CreateProcessA takes the program from this line, so its path
    // is quoted in case the folder holds a blank.
    std::string commandLine = "\"" + BinDir() + "setup-check.exe\" " + args;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "setup-check.exe not started: " << GetLastError();
        return result;
    }
    CloseHandle(process.hThread);
    CHandle running(process.hProcess);
    // A timeout is recorded but does not return: the exit code read next is then STILL_ACTIVE
    // (259).
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(running.Get(), 60000));
    GetExitCodeProcess(running.Get(), &result.exitCode);
    out.Close();
    result.output = medium.ReadFile(outName);
    return result;
}

const char kIni[] =
    "[Setup]\r\nExitImmediately=1\r\nCheckWinsockVersion=0\r\nquiet=1\r\n"
    "[Java]\r\nInstallerJar=Setup*.jar\r\nClassPath=.\r\n"
    "[JVM]\r\nPath=jre\r\nRequiredMajorVersion=1\r\nRequiredMinorVersion=4\r\n"
    "RequiredBuildVersion=2\r\nRequiredVendor=SUN\r\nRequiredType=JRE\r\n";

}  // namespace

TEST(CheckToolRun, DiagnosticsAndExitCodes)
{
    Medium medium;
    medium.WriteFile("setup.ini", kIni);
    medium.WriteFile("setup.jar", "");
    medium.WriteFile("jre\\bin\\javaw.exe", "");
    medium.WriteFile("jre\\bin\\java.exe", "");
    const std::string dir = medium.Dir();  // ends in a backslash
    // The final backslash is dropped, since before the closing quote it would escape that quote
    // when the program splits its arguments.
    const std::string quoted = "\"" + dir.substr(0, dir.size() - 1) + "\"";

    Console plain = RunChecker(medium, quoted);
    EXPECT_EQ(0u, plain.exitCode);
    // The whole output is compared, standard error included, so the order of the warnings and the
    // line ends count too.
    EXPECT_EQ(dir.substr(0, dir.size() - 1) + "\\setup.ini:4: warning: key \"quiet\" is not "
              "recognised; keys are case-sensitive: did you mean \"Quiet\"?\r\n" +
              dir.substr(0, dir.size() - 1) + "\\setup.ini:6: warning: the medium has "
              "\"setup.jar\" where setup.exe asks for \"Setup*.jar\": Windows finds it, a "
              "case-sensitive copy of the medium does not\r\n"
              "setup-check: " + dir.substr(0, dir.size() - 1) +
              " (setup.ini): 0 errors, 2 warnings, 0 notes\r\n",
              plain.output);

    // The same two warnings that gave 0 above give 1 here.
    EXPECT_EQ(1u, RunChecker(medium, "--strict " + quoted).exitCode);
    // The word after "--" is judged as an option for setup.exe; an unknown one is an error, so the
    // code is 1 without --strict.
    Console help = RunChecker(medium, quoted + " -- -silent");
    EXPECT_EQ(1u, help.exitCode);
    EXPECT_NE(std::string::npos, help.output.find("command line: error: the word \"-silent\" is "
                                                  "no option of setup.exe"))
        << help.output;
    EXPECT_EQ(2u, RunChecker(medium, "\"" + dir + "nothing\"").exitCode);
}

TEST(CheckToolRun, CommandLineOfARun)
{
    Medium medium;
    medium.WriteFile("setup.ini", std::string(kIni) + "JVMOptions=-Xmx64m\r\n"
                                                      "ProgramParameters=-mode gui\r\n");
    medium.WriteFile("setup-1.jar", "");
    medium.WriteFile("jre\\bin\\javaw.exe", "");
    // The added "." keeps the folder's final backslash away from the closing quote.
    Console c = RunChecker(medium, "--show-command --format=json \"" + medium.Dir() + ".\"");
    EXPECT_EQ(0u, c.exitCode);
    // Backslashes are escaped twice, for JSON and for C++: four here are two in the output and one
    // in the path. The output names the medium's folder as X:\<medium>.
    EXPECT_NE(std::string::npos,
              c.output.find("\"command\": \"X:\\\\<medium>\\\\jre\\\\bin\\\\javaw.exe -Xmx64m "
                            "-Dcom.orbelta.install.jvmlocation=\\\"X:\\\\<medium>\\\\jre\\\""))
        << c.output;
    // The closing quote and brace show that ProgramParameters end the command and that the command
    // is the last member of its object.
    EXPECT_NE(std::string::npos,
              c.output.find(" -jar X:\\\\<medium>\\\\setup-1.jar -mode gui\"}"))
        << c.output;
}
