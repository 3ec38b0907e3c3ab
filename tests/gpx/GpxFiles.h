#pragma once
// Files and outside tools for the GPX tests: a scratch folder, whole-file reads and writes,
// and the checks by xmllint (the GPX 1.1 schema) and gpsbabel, which skip where absent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace marvenna::gpx::gpxtest {

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Output and exit status of a shell command.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output)
        *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTool(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null") == 0;
}

// The schema fetched by scripts/fetch-gpx-schema.sh; empty when it is not there.
inline std::string SchemaPath() {
    const char* cache = std::getenv("MARVENNA_TEST_CACHE");
    std::string dir;
    if (cache && *cache) {
        dir = cache;
    } else {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        dir = xdg && *xdg ? std::string(xdg) + "/marvenna-test"
                          : std::string(home ? home : "") + "/.cache/marvenna-test";
    }
    const std::string path = dir + "/gpx11.xsd";
    return std::filesystem::exists(path) && HaveTool("xmllint") ? path : std::string();
}

// Fails the test when `gpx` is not valid against the GPX 1.1 schema; true when checked.
inline bool ExpectSchemaValid(const std::string& gpx) {
    const std::string schema = SchemaPath();
    if (schema.empty())
        return false;
    std::string out;
    EXPECT_EQ(RunCommand("xmllint --noout --schema '" + schema + "' '" + gpx + "'", &out), 0)
        << out;
    return true;
}

class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/marvenna-gpx-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

}  // namespace marvenna::gpx::gpxtest
