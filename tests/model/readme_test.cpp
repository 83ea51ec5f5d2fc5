// The user guide against the tree: the two commands it gives are scripts that exist, every path
// it names under examples/ or scripts/ exists, every input file it lists for the example is in
// the example's directory, and a run of the example makes every output file it lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/driver/run.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path EXAMPLES = TAVRIN_EXAMPLES;
const fs::path ROOT = EXAMPLES.parent_path();
const fs::path EXAMPLE = EXAMPLES / "reservoir";

std::vector<std::string> readme() { return testing_support::read_lines(ROOT / "README.md"); }

// The texts between backquotes on a line.
std::vector<std::string> quoted(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t a = line.find('`'); a != std::string::npos; a = line.find('`', a + 1)) {
        const std::size_t b = line.find('`', a + 1);
        if (b == std::string::npos) break;
        out.push_back(line.substr(a + 1, b - a - 1));
        a = b;
    }
    return out;
}

// The file names in the first column of the table under the heading `heading`.
std::vector<std::string> listed_files(const std::string& heading) {
    std::vector<std::string> names;
    bool inside = false;
    for (const std::string& line : readme()) {
        if (line.rfind("#", 0) == 0) {
            inside = line == heading;
            continue;
        }
        if (!inside || line.rfind("| `", 0) != 0) continue;
        names.push_back(quoted(line.substr(0, line.find('|', 1))).front());
    }
    return names;
}

TEST(Readme, CommandsAndPathsExist) {
    const auto lines = readme();
    int commands = 0;
    for (const std::string& line : lines) {
        if (line == "    scripts/run-example" || line == "    scripts/test") {
            ++commands;
            const fs::path script = ROOT / line.substr(4);
            ASSERT_TRUE(fs::exists(script)) << line;
            EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none) << line;
        }
        for (const std::string& q : quoted(line)) {
            if (q.rfind("examples/", 0) != 0 && q.rfind("scripts/", 0) != 0) continue;
            if (q.find(' ') != std::string::npos) continue;  // a command, not a path
            EXPECT_TRUE(fs::exists(ROOT / q)) << q;
        }
    }
    EXPECT_EQ(commands, 2) << "the build-and-run-the-example and the run-every-test commands";
}

TEST(Readme, ExampleFileListsMatchTheExample) {
    const auto inputs = listed_files("### The example's input files");
    ASSERT_FALSE(inputs.empty());
    for (const std::string& name : inputs) EXPECT_TRUE(fs::exists(EXAMPLE / name)) << name;

    const auto outputs = listed_files("### The example's output files");
    ASSERT_FALSE(outputs.empty());
    testing_support::TempDir dir;
    testing_support::copy_dir(EXAMPLE, dir.path());
    rt::Screen screen;
    ASSERT_EQ(y4::run_model(dir.path(), rt::FixedClock(), screen), 0);
    for (const std::string& name : outputs) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

}  // namespace
