// Helpers shared by the tests: a temporary run directory and whole-file reading and writing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes (kept when TAVRIN_KEEP_TEMP is set, to look at a failed run).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
std::vector<std::string> read_lines(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
// Copies every file of a directory (not recursive) into another.
void copy_dir(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace testing_support
