/*
 * The launcher of the sample medium's Java home, installed there as
 * jre\bin\java.exe and jre\bin\javaw.exe. It is a Linux program: Wine runs
 * a Linux executable natively whatever its name, with the command line split
 * into argv by the Windows rules. It hands the command line on to the
 * machine's own Java virtual machine:
 *
 *   - the jar after -jar and the entries of -classpath/-cp are Windows paths
 *     (drive Z: is the Linux root, other drives live in the Wine prefix's
 *     dosdevices folder, and components may be short 8.3 names Wine
 *     invented); they become Linux paths;
 *   - everything else (JVM options, -D properties, the main class and the
 *     program's arguments) goes through unchanged, so the Java program sees
 *     exactly what the setup meant, Windows paths included.
 *
 * What it received and what it ran goes to "launcher.log" beside it, the
 * JVM's output to "java-output.log" (javaw has no console). Log lines are
 * KEY<tab>VALUE with %, CR, LF and tab written as %XX:
 *   start <pid>, received <argv[i]> ..., java <path>, exec <arg> ...,
 *   error <text>, exit <code>
 * The "exit" line comes last, when the JVM has ended: Wine does not let a
 * Windows program wait for a Linux one, so whoever needs the end waits for it.
 */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static FILE* g_log;

static void Log(const char* key, const char* value)
{
    if (!g_log)
        return;
    fprintf(g_log, "%s\t", key);
    for (const char* p = value; *p; ++p) {
        if (*p == '%' || *p == '\r' || *p == '\n' || *p == '\t')
            fprintf(g_log, "%%%02X", (unsigned char)*p);
        else
            fputc(*p, g_log);
    }
    fputc('\n', g_log);
    fflush(g_log);
}

static void LogError(const char* format, ...)
{
    char text[PATH_MAX + 256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log("error", text);
    fprintf(stderr, "launcher: %s\n", text);
}

static char* Concat(const char* a, const char* b)
{
    const size_t la = strlen(a), lb = strlen(b);
    char* s = malloc(la + lb + 1);
    if (!s)
        abort();
    memcpy(s, a, la);
    memcpy(s + la, b, lb + 1);
    return s;
}

static char* Copy(const char* s, size_t n)
{
    char* c = malloc(n + 1);
    if (!c)
        abort();
    memcpy(c, s, n);
    c[n] = '\0';
    return c;
}

/* ------------------------------------------------------------ short names */

/* Short names learned from our own path: argv[0] is how the setup named us
 * (short form), /proc/self/exe is where we really are. */
#define MAX_LEARNED 32
static struct {
    char* shortName;
    char* longName;
} g_learned[MAX_LEARNED];
static int g_learnedCount;

static int EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

/* Whether a character of an invented short name stands for this character
 * of the long name: the same letter in upper case, or "_", which replaces a
 * blank, a dot and anything not allowed in short names. */
static int ShortCharMatches(char s, char l)
{
    return s == '_' || s == toupper((unsigned char)l);
}

/* Whether shortName (with a "~", as Wine invents them: a few leading
 * characters of the name, "~", a tail of its own, then up to three
 * characters of the last extension) may stand for longName. */
static int MayAbbreviate(const char* shortName, const char* longName)
{
    const char* tilde = strchr(shortName, '~');
    if (!tilde)
        return 0;
    const char* shortDot = strchr(tilde, '.');
    const char* longDot = strrchr(longName, '.');
    if (longDot == longName)
        longDot = NULL;  /* a leading dot starts no extension */
    const size_t longBase = longDot ? (size_t)(longDot - longName) : strlen(longName);
    const size_t prefix = (size_t)(tilde - shortName);
    if (prefix > longBase)
        return 0;
    for (size_t i = 0; i < prefix; ++i)
        if (!ShortCharMatches(shortName[i], longName[i]))
            return 0;
    const char* shortExt = shortDot ? shortDot + 1 : "";
    const char* longExt = longDot ? longDot + 1 : "";
    const size_t extLen = strlen(longExt) < 3 ? strlen(longExt) : 3;
    if (strlen(shortExt) != extLen)
        return 0;
    for (size_t i = 0; i < extLen; ++i)
        if (!ShortCharMatches(shortExt[i], longExt[i]))
            return 0;
    return 1;
}

/* The entry of dir that the component names: itself, the same name in other
 * letter case, a short name learned from our own path, or the only entry
 * that the short name may abbreviate. NULL when none or several fit. */
static char* FindEntry(const char* dir, const char* component)
{
    char* path = Concat(dir, component);
    struct stat st;
    const int exists = stat(path, &st) == 0;
    free(path);
    if (exists)
        return strdup(component);

    if (strchr(component, '~')) {
        for (int i = 0; i < g_learnedCount; ++i) {
            if (!EqualNoCase(g_learned[i].shortName, component))
                continue;
            path = Concat(dir, g_learned[i].longName);
            const int found = stat(path, &st) == 0;
            free(path);
            if (found)
                return strdup(g_learned[i].longName);
        }
    }

    DIR* d = opendir(dir);
    if (!d)
        return NULL;
    char* match = NULL;
    int matches = 0;
    for (struct dirent* e; (e = readdir(d)) != NULL;) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        int fits = EqualNoCase(e->d_name, component);
        if (!fits && strchr(component, '~'))
            fits = MayAbbreviate(component, e->d_name) ? 2 : 0;
        if (fits == 1) {  /* the name itself wins over any abbreviation */
            free(match);
            match = strdup(e->d_name);
            matches = 1;
            break;
        }
        if (fits) {
            if (!matches++)
                match = strdup(e->d_name);
        }
    }
    closedir(d);
    if (matches != 1) {
        free(match);
        return NULL;
    }
    return match;
}

static void Learn(const char* argv0, const char* self)
{
    /* Compare the components from the end; a short one that differs from its
     * real counterpart is remembered. */
    char* w = strdup(argv0);
    char* u = strdup(self);
    for (;;) {
        char* ws = strrchr(w, '\\');
        char* us = strrchr(u, '/');
        if (!ws || !us)
            break;
        const char* wc = ws + 1;
        const char* uc = us + 1;
        if (strchr(wc, '~') && !EqualNoCase(wc, uc) && g_learnedCount < MAX_LEARNED) {
            g_learned[g_learnedCount].shortName = strdup(wc);
            g_learned[g_learnedCount].longName = strdup(uc);
            ++g_learnedCount;
        }
        *ws = '\0';
        *us = '\0';
    }
    free(w);
    free(u);
}

/* ------------------------------------------------------------- Windows paths */

static const char* WinePrefix(void)
{
    static char buf[PATH_MAX];
    const char* prefix = getenv("WINEPREFIX");
    if (prefix && *prefix)
        return prefix;
    const char* home = getenv("HOME");
    snprintf(buf, sizeof buf, "%s/.wine", home ? home : "");
    return buf;
}

/* The path without symbolic links where it exists, so without the drive
 * links "c:" of the Wine prefix: Java takes a colon in a class path, and
 * in the jar path of -jar, for a separator. */
static char* Canonical(char* path)
{
    char real[PATH_MAX];
    if (realpath(path, real)) {
        free(path);
        return strdup(real);
    }
    char* slash = strrchr(path, '/');
    if (!slash || slash == path)
        return path;
    *slash = '\0';
    const int found = realpath(path, real) != NULL;
    *slash = '/';
    if (!found)
        return path;
    char* joined = Concat(real, slash);
    free(path);
    return joined;
}

/* Asks Wine itself; NULL when that does not work either. */
static char* AskWine(const char* winPath)
{
    const char* loader = getenv("WINELOADER");
    const char* loaders[] = {loader, "/usr/lib/wine/wine64", "/usr/lib/wine/wine", "wine64", "wine"};
    for (size_t i = 0; i < sizeof loaders / sizeof *loaders; ++i) {
        if (!loaders[i] || !*loaders[i])
            continue;
        if (strchr(loaders[i], '/') && access(loaders[i], X_OK) != 0)
            continue;
        int fds[2];
        if (pipe(fds) != 0)
            return NULL;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
                dup2(null, 2);
            execlp(loaders[i], loaders[i], "winepath.exe", "-u", winPath, (char*)NULL);
            _exit(127);
        }
        close(fds[1]);
        char out[PATH_MAX + 2];
        size_t n = 0;
        for (ssize_t got; n < sizeof out - 1 && (got = read(fds[0], out + n, sizeof out - 1 - n)) > 0;)
            n += (size_t)got;
        close(fds[0]);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            continue;
        while (n && (out[n - 1] == '\n' || out[n - 1] == '\r'))
            --n;
        if (n && out[0] == '/')
            return Canonical(Copy(out, n));
    }
    return NULL;
}

/* The Linux path of a Windows path; relative paths stay relative (to the
 * current folder, which Wine sets for us). */
static char* ToLinuxPath(const char* winPath)
{
    char* dir;
    const char* rest = winPath;
    if (isalpha((unsigned char)winPath[0]) && winPath[1] == ':' &&
        (winPath[2] == '\\' || winPath[2] == '/')) {
        char drive[32];
        snprintf(drive, sizeof drive, "/dosdevices/%c:/", tolower((unsigned char)winPath[0]));
        dir = Concat(WinePrefix(), drive);
        rest = winPath + 3;
    } else if (winPath[0] == '\\' || winPath[0] == '/') {
        char* asked = AskWine(winPath);  /* UNC or rooted on the current drive */
        if (asked)
            return asked;
        LogError("cannot map %s", winPath);
        return strdup(winPath);
    } else {
        dir = strdup("./");
    }

    while (*rest) {
        size_t len = strcspn(rest, "\\/");
        char* component = Copy(rest, len);
        rest += len;
        while (*rest == '\\' || *rest == '/')
            ++rest;
        if (len == 0) {
            free(component);
            continue;
        }
        char* entry = FindEntry(dir, component);
        if (!entry) {
            if (strchr(component, '~')) {
                /* A short name we cannot tell apart: Wine knows. */
                free(component);
                free(dir);
                char* asked = AskWine(winPath);
                if (asked)
                    return asked;
                LogError("cannot map %s", winPath);
                return strdup(winPath);
            }
            entry = component;  /* not there (yet): taken as written */
            component = NULL;
        }
        free(component);
        char* next = Concat(dir, entry);
        free(dir);
        free(entry);
        dir = *rest ? Concat(next, "/") : strdup(next);
        free(next);
    }
    if (dir[0] == '/')
        return Canonical(dir);
    if (strncmp(dir, "./", 2) == 0 && dir[2]) {
        char* relative = strdup(dir + 2);
        free(dir);
        return relative;
    }
    return dir;
}

/* A Windows class path ("a.jar;lib\b.jar") as a Linux one. */
static char* ToLinuxClassPath(const char* winList)
{
    char* out = strdup("");
    const char* p = winList;
    for (;;) {
        size_t len = strcspn(p, ";");
        char* entry = Copy(p, len);
        char* mapped = len ? ToLinuxPath(entry) : strdup("");
        char* joined = Concat(out, *out ? ":" : "");
        free(out);
        out = Concat(joined, mapped);
        free(joined);
        free(mapped);
        free(entry);
        if (!p[len])
            break;
        p += len + 1;
    }
    return out;
}

/* ------------------------------------------------------------------ the JVM */

static char* FindJava(void)
{
    const char* home = getenv("JAVA_HOME");
    if (home && *home) {
        char* java = Concat(home, "/bin/java");
        if (access(java, X_OK) == 0)
            return java;
        free(java);
    }
    const char* path = getenv("PATH");
    for (const char* p = path ? path : ""; *p;) {
        size_t len = strcspn(p, ":");
        if (len) {
            char* dir = Copy(p, len);
            char* java = Concat(dir, "/java");
            free(dir);
            if (access(java, X_OK) == 0)
                return java;
            free(java);
        }
        p += len;
        if (*p)
            ++p;
    }
    if (access("/usr/bin/java", X_OK) == 0)
        return strdup("/usr/bin/java");
    return NULL;
}

int main(int argc, char** argv)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "launcher: cannot tell where it is\n");
        return 1;
    }
    self[n] = '\0';
    const char* slash = strrchr(self, '/');
    char* home = Copy(self, (size_t)(slash - self) + 1);
    char* logPath = Concat(home, "launcher.log");
    char* outPath = Concat(home, "java-output.log");
    g_log = fopen(logPath, "a");

    char pid[32];
    snprintf(pid, sizeof pid, "%ld", (long)getpid());
    Log("start", pid);
    for (int i = 0; i < argc; ++i)
        Log("received", argv[i]);
    if (argc > 0)
        Learn(argv[0], self);

    char* java = FindJava();
    if (!java) {
        LogError("no Java virtual machine found (JAVA_HOME, PATH, /usr/bin/java)");
        Log("exit", "1");
        return 1;
    }

    char** args = calloc((size_t)argc + 2, sizeof *args);
    if (!args)
        abort();
    int out = 0;
    args[out++] = java;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "-jar") == 0 && i + 1 < argc) {
            args[out++] = argv[i];
            args[out++] = ToLinuxPath(argv[++i]);
            for (++i; i < argc; ++i)
                args[out++] = argv[i];
            break;
        }
        if ((strcmp(a, "-classpath") == 0 || strcmp(a, "-cp") == 0) && i + 1 < argc) {
            args[out++] = argv[i];
            args[out++] = ToLinuxClassPath(argv[++i]);
            continue;
        }
        if (a[0] == '-') {
            args[out++] = argv[i];
            continue;
        }
        for (; i < argc; ++i)  /* the main class and the program's arguments */
            args[out++] = argv[i];
        break;
    }
    args[out] = NULL;
    Log("java", java);
    for (int i = 1; i < out; ++i)
        Log("exec", args[i]);

    pid_t child = fork();
    if (child == 0) {
        int fd = open(outPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (g_log)
            close(fileno(g_log));
        execv(java, args);
        _exit(127);
    }
    int status = 0;
    int code = 1;
    if (child < 0)
        LogError("cannot start %s: %s", java, strerror(errno));
    else if (waitpid(child, &status, 0) == child)
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code == 127)
        LogError("cannot run %s", java);
    char codeText[16];
    snprintf(codeText, sizeof codeText, "%d", code);
    Log("exit", codeText);
    return code;
}
