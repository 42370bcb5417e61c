// The one version: what the build made of the file VERSION, what the tools
// print and what the list of changes starts with all agree.
#include "SetupVersion.h"
#include "check/CheckTool.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

std::string FirstLine(const std::string& path, const std::string& prefix = "")
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return "<none in " + path + ">";
}

}  // namespace

TEST(Version, TextAndNumbersComeFromTheVersionFile)
{
    const std::string version = FirstLine(SETUP_SOURCE_DIR "/VERSION");
    EXPECT_EQ(version, SETUP_VERSION_TEXT);
    // The resource's four numbers: the text's, missing ones as 0.
    const int numbers[] = {SETUP_VERSION_NUMBERS};
    std::string joined;
    for (int n : numbers)
        joined += (joined.empty() ? "" : ".") + std::to_string(n);
    EXPECT_EQ(0u, (joined + ".").rfind(version + ".", 0)) << joined << " from " << version;
}

TEST(Version, SetupCheckPrintsIt)
{
    std::ostringstream out, err;
    const auto noMedium = [](const std::string&) { return std::unique_ptr<IMediumFiles>(); };
    const int code = RunCheckTool({"--version"}, out, err, noMedium);
    EXPECT_EQ(kCheckClean, code);
    EXPECT_EQ("setup-check " SETUP_VERSION_TEXT "\n", out.str());
    EXPECT_EQ("", err.str());
}

TEST(Version, TheListOfChangesStartsWithIt)
{
    EXPECT_EQ(SETUP_VERSION_TEXT, FirstLine(SETUP_SOURCE_DIR "/docs/changes.md", "## "));
}

// Where the pages name the current version (a log line, the release's file
// name, the checker's answer), they name the one in VERSION. The list of
// changes names earlier versions too and is left out.
TEST(Version, ThePagesNameIt)
{
    const std::regex mention(R"((setup |setup-|setup-check )([0-9]+(\.[0-9]+)+)\b)");
    std::vector<std::string> pages = {SETUP_SOURCE_DIR "/README.md"};
    DIR* dir = opendir(SETUP_SOURCE_DIR "/docs");
    ASSERT_NE(nullptr, dir);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0 && name != "changes.md")
            pages.push_back(SETUP_SOURCE_DIR "/docs/" + name);
    }
    closedir(dir);
    int seen = 0;
    for (const std::string& page : pages) {
        std::ifstream in(page);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (std::sregex_iterator m(line.begin(), line.end(), mention), end; m != end;
                 ++m, ++seen)
                EXPECT_EQ(SETUP_VERSION_TEXT, (*m)[2].str()) << page << ":" << n << ": " << line;
    }
    // The log's first line in the diagnosing page at least.
    EXPECT_GT(seen, 0);
}
