/*
 * Gives tests a scratch directory owned by an object, plus whole-file reads and writes in binary
 * mode, so bytes pass unchanged. A file that cannot be opened throws std::runtime_error with its
 * path. Line reading goes through the whole-file read and fails the same way.
 */
#include "support/test_support.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = base / ("tavrin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // False means the directory already exists, perhaps kept from an earlier run with the same
        // process id, so the next counter value is tried.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    if (std::getenv("TAVRIN_KEEP_TEMP")) return;
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor,
    // which would terminate the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of a CRLF ending: "a\r\nb\n" gives "a" and "b", with no empty last line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out << text;
}

void copy_dir(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The target directory must already exist, since copy_file does not create it.
    for (const auto& e : std::filesystem::directory_iterator(from))
        if (e.is_regular_file())
            std::filesystem::copy_file(e.path(), to / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

}  // namespace testing_support
