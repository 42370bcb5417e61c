// The exit code of a run, what each mode does with each kind of effect, and
// how the log writes events.
#include "app/EffectRules.h"
#include "app/ExitCodes.h"

#include <gtest/gtest.h>

TEST(ExitCodes, DocumentedNumbers)
{
    // The table of the command-line reference; deployment scripts test these.
    const struct {
        RunOutcome outcome;
        unsigned long code;
    } cases[] = {
        {RunOutcome::Success, 0},
        {RunOutcome::CommandLineUnusable, 10},
        {RunOutcome::WindowsNotAllowed, 11},
        {RunOutcome::WindowsUnsupported, 12},
        {RunOutcome::NoJava, 13},
        {RunOutcome::WinsockMissing, 14},
        {RunOutcome::FolderUnusable, 15},
        {RunOutcome::InternetExplorerMissing, 16},
        {RunOutcome::WebStartNotConfigured, 17},
        {RunOutcome::NoInstaller, 18},
        {RunOutcome::Cancelled, 1602},
        {RunOutcome::FatalError, 1603},
    };
    for (const auto& c : cases) {
        RunEnd end;
        end.outcome = c.outcome;
        EXPECT_EQ(c.code, FinalExitCode(end));
    }
}

TEST(ExitCodes, OutcomeThenProgramThenRestart)
{
    using R = RestartState;
    const struct {
        RunOutcome outcome;
        bool awaited;
        unsigned long program;
        R restart;
        unsigned long code;
    } cases[] = {
        {RunOutcome::Success, false, 0, R::None, 0},
        // Not awaited: whatever the program returns later is not known.
        {RunOutcome::Success, false, 5, R::None, 0},
        {RunOutcome::Success, true, 0, R::None, 0},
        {RunOutcome::Success, true, 1, R::None, 1},
        {RunOutcome::Success, true, 1619, R::None, 1619},
        {RunOutcome::Success, true, 3010, R::None, 3010},
        {RunOutcome::Success, false, 0, R::Started, 1641},
        {RunOutcome::Success, false, 0, R::Required, 3010},
        // The installer succeeded and a Winsock 2 restart is due.
        {RunOutcome::Success, true, 0, R::Required, 3010},
        {RunOutcome::Success, true, 0, R::Started, 1641},
        // A failed installer says more than the restart.
        {RunOutcome::Success, true, 2, R::Required, 2},
        // An outcome of its own says more than either.
        {RunOutcome::FatalError, true, 2, R::Required, 1603},
        {RunOutcome::Cancelled, false, 0, R::Started, 1602},
        {RunOutcome::NoJava, false, 0, R::Required, 13},
    };
    for (const auto& c : cases) {
        RunEnd end;
        end.outcome = c.outcome;
        end.programAwaited = c.awaited;
        end.programExitCode = c.program;
        end.restart = c.restart;
        EXPECT_EQ(c.code, FinalExitCode(end))
            << static_cast<unsigned long>(c.outcome) << " " << c.awaited << " " << c.program << " "
            << static_cast<int>(c.restart);
    }
}

TEST(ExitCodes, RestartPromptResult)
{
    // SetupPromptReboot: -1 failed, else flags; 4 is "reboot in progress".
    const struct {
        int result;
        RestartState state;
    } cases[] = {
        {-1, RestartState::Required}, {0, RestartState::Required}, {2, RestartState::Required},
        {4, RestartState::Started},   {6, RestartState::Started},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.state, RestartAfterPrompt(c.result)) << c.result;
}

TEST(EffectRules, EachModeDecidesEachKind)
{
    using K = EffectKind;
    using V = Verdict;
    const struct {
        RunMode mode;
        K kind;
        V verdict;
    } cases[] = {
        {RunMode::Normal, K::Start, V::Perform},        {RunMode::Normal, K::Write, V::Perform},
        {RunMode::Normal, K::Restart, V::Perform},      {RunMode::Normal, K::Window, V::Perform},
        {RunMode::Unattended, K::Start, V::Perform},    {RunMode::Unattended, K::Write, V::Perform},
        {RunMode::Unattended, K::Restart, V::Withhold}, {RunMode::Unattended, K::Window, V::Withhold},
        {RunMode::DryRun, K::Start, V::EndRun},         {RunMode::DryRun, K::Write, V::EndRun},
        {RunMode::DryRun, K::Restart, V::EndRun},       {RunMode::DryRun, K::Window, V::Withhold},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.verdict, DecideEffect(c.mode, c.kind))
            << static_cast<int>(c.mode) << " " << static_cast<int>(c.kind);
}

TEST(EffectRules, SecretValuesAreMasked)
{
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        // Property items as the Java command line carries them.
        {" -Ddb.password=\"s3cr3t\" -Dport=\"80\"", " -Ddb.password=\"***\" -Dport=\"80\""},
        {"-DAPI_TOKEN=\"a b\" -Dx=\"1\"", "-DAPI_TOKEN=\"***\" -Dx=\"1\""},
        {"-Dclient.Secret=plain next", "-Dclient.Secret=*** next"},
        {"-Dlicense.key=\"k\" -DmyKeyStore=\"ks\"", "-Dlicense.key=\"***\" -DmyKeyStore=\"***\""},
        // The quoted value ends at its closing quote by the C runtime's rules.
        {"-Dpassword=\"a\\\"b c\" -Dx=\"y\"", "-Dpassword=\"***\" -Dx=\"y\""},
        {"-Dpassword=\"a\\\\\" -Dx=\"y\"", "-Dpassword=\"***\" -Dx=\"y\""},
        {"-Dpassword=\"unclosed", "-Dpassword=\"***"},
        // An "=" inside a masked value is not read as another name.
        {"-Dtoken=a=b -Dpassword2=c", "-Dtoken=*** -Dpassword2=***"},
        // The lines of the duplicate-entry warning.
        {"[JVM_PROPERTIES]\n password=old\n\n[JVM_PROPERTIES]\n password=new\n",
         "[JVM_PROPERTIES]\n password=***\n\n[JVM_PROPERTIES]\n password=***\n"},
        // Nothing to hide, or nothing secret.
        {"-Dpassword=\"\" -Dtoken= x", "-Dpassword=\"\" -Dtoken= x"},
        {"-Dcom.orbelta.system.os=\"Windows XP\" a=b", "-Dcom.orbelta.system.os=\"Windows XP\" a=b"},
        {"C:\\keys\\setup.exe -jar x.jar", "C:\\keys\\setup.exe -jar x.jar"},
        {"", ""},
        // A quote that opened before the name closes the value: a JVMOptions
        // word with a blank in its value.
        {"x \"-Dproxy.password=my secret\" -Dport=\"80\"",
         "x \"-Dproxy.password=***\" -Dport=\"80\""},
        {"\"-Dproxy.password=a \\\"b\\\" c\"", "\"-Dproxy.password=***\""},
        // The name is the one the launcher receives: here "-Dx", whose value
        // "apassword=b" holds no secret of its own.
        {"-Dx=\"a\"password=b c", "-Dx=\"a\"password=b c"},
        // The whole value goes, however it is quoted.
        {"-Ddb.password=ab\"c d\" -Dx=1", "-Ddb.password=*** -Dx=1"},
        {"\"-Ddb.password=a b\"c -Dx=1", "\"-Ddb.password=***\" -Dx=1"},
        {"-Ddb.password=\"a b\"\"c d\" -Dx=1", "-Ddb.password=\"***\" -Dx=1"},
        {"-Ddb.password=a\\\"b\\\" -Dx=1", "-Ddb.password=*** -Dx=1"},
        {"-Ddb.password=a\\\\\"b c\" -Dx=1", "-Ddb.password=*** -Dx=1"},
        {"\"-Dpassword=a\"b\"c d", "\"-Dpassword=***"},
        // A name in quotes, or partly so.
        {"-D\"db.password\"=x -Dx=1", "-D\"db.password\"=*** -Dx=1"},
        {"-Ddb.\"pass\"word=\"a b\"", "-Ddb.\"pass\"word=\"***\""},
        {"\"-Ddb.password\"=\"a b\"", "\"-Ddb.password\"=\"***\""},
        // The words that name secrets, in any case.
        {"-Ddb.passwd=a -Duser.PWD=b -Dsso.credentials=c -Dapi_key=d -Dapi-key=e",
         "-Ddb.passwd=*** -Duser.PWD=*** -Dsso.credentials=*** -Dapi_key=*** -Dapi-key=***"},
        {"-Dapi.key=a -DApiKey=b -Doauth.Token=c -DCredential=d",
         "-Dapi.key=*** -DApiKey=*** -Doauth.Token=*** -DCredential=***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.masked, MaskSecrets(c.text)) << c.text;

    // A second byte 0x5C of code page 932 is no backslash: the quote after
    // it closes the value. Byte by byte it escapes the quote, and the value
    // runs on to the end.
    EXPECT_EQ("\"-Dpassword=***\" rest",
              MaskSecrets("\"-Dpassword=\x83\x5C\" rest", SecretEnd::Blank, 932));
    EXPECT_EQ("\"-Dpassword=***", MaskSecrets("\"-Dpassword=\x83\x5C\" rest"));

    // In a box, each entry stands on a line of its own: an unquoted value
    // runs to the end of its line.
    const struct {
        const char* text;
        const char* masked;
    } boxes[] = {
        {"[JVM_PROPERTIES]\n db.password=correct horse battery\n\n[JVM_PROPERTIES]\n "
         "db.password=staple\r\nPress OK",
         "[JVM_PROPERTIES]\n db.password=***\n\n[JVM_PROPERTIES]\n db.password=***\r\nPress OK"},
        {"-Ddb.password=\"a b\" -Dport=\"80\"", "-Ddb.password=\"***\" -Dport=\"80\""},
        {"token=last line", "token=***"},
        {"[P]\n db.passwd=a b\n api_key=\"c d\"e f\n", "[P]\n db.passwd=***\n api_key=\"***\" f\n"},
        {"-D\"db.pwd\"=x y\r\nnext=1", "-D\"db.pwd\"=***\r\nnext=1"},
        {"[P]\n db.token= spaced value\n", "[P]\n db.token=***\n"},
    };
    for (const auto& c : boxes)
        EXPECT_EQ(c.masked, MaskSecrets(c.text, SecretEnd::Line)) << c.text;
}

TEST(EffectRules, LogLinesAndTimeStamps)
{
    EXPECT_EQ("box: a\\nb\\nc -Dpassword=\"***\"",
              LogLineText("box: a\r\nb\nc -Dpassword=\"x\ny\""));
    EXPECT_EQ("2026-01-05 07:08:09.004", LogTimeStamp(LogTime{2026, 1, 5, 7, 8, 9, 4}));
    EXPECT_EQ("1999-12-31 23:59:59.999", LogTimeStamp(LogTime{1999, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ("-1", NumberText(-1));
    EXPECT_EQ("0", NumberText(0));
    EXPECT_EQ("4294967295", NumberText(4294967295LL));

    EXPECT_EQ("start (process, not awaited): \"C:\\a b\\java.exe\" -jar x.jar",
              StartDescription(false, false, false, "\"C:\\a b\\java.exe\" -jar x.jar", ""));
    EXPECT_EQ("start (shell, hidden, awaited): net stop mysql /Y",
              StartDescription(true, true, true, "net", "stop mysql /Y"));
    EXPECT_EQ("start (shell, awaited): WSSetup.exe", StartDescription(true, true, false, "WSSetup.exe", ""));
}

TEST(EffectRules, SummaryEndsTheLog)
{
    RunSummary jar;
    jar.start = InstallerStart::Started;
    jar.launcher = "D:\\JRE\\BIN\\JAVAW.EXE";
    jar.jarForm = true;
    jar.target = "D:\\SETUP_~1.JAR";
    RunSummary awaitedClass = jar;
    awaitedClass.jarForm = false;
    awaitedClass.target = "com.example.Setup";
    awaitedClass.awaited = true;
    RunSummary dry = jar;
    dry.start = InstallerStart::Announced;
    RunSummary failed = jar;
    failed.start = InstallerStart::Failed;
    const struct {
        RunSummary summary;
        unsigned long code;
        const char* expected;
    } cases[] = {
        {jar, 0, "summary: launcher D:\\JRE\\BIN\\JAVAW.EXE, jar D:\\SETUP_~1.JAR, not awaited, "
                 "exit code 0"},
        {awaitedClass, 5, "summary: launcher D:\\JRE\\BIN\\JAVAW.EXE, class com.example.Setup, "
                          "awaited, exit code 5"},
        {dry, 0, "summary: launcher D:\\JRE\\BIN\\JAVAW.EXE, jar D:\\SETUP_~1.JAR, not started "
                 "(dry run), exit code 0"},
        {failed, 1603, "summary: launcher D:\\JRE\\BIN\\JAVAW.EXE, jar D:\\SETUP_~1.JAR, not "
                       "started, exit code 1603"},
        {RunSummary(), 18, "summary: no Java installer started, exit code 18"},
        {RunSummary(), 3010, "summary: no Java installer started, exit code 3010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SummaryText(c.summary, c.code));
}
