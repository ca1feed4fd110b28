// A fresh folder for one test's files: its name is one no other test or run
// takes, so tests that run at once never share a folder, and it goes with
// everything in it when the test ends, also when an assertion ends it early.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
  public:
    // prefix names the folder in the temporary directory ("lvx-serve" gives
    // /tmp/lvx-serve-aB3xYz), so that a folder left by a killed test shows
    // whose it was. A folder that cannot be made fails the test at once.
    explicit TempFolder(const std::string& prefix) : path(Make(prefix)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    operator const std::filesystem::path&() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path / relative; }

    const std::filesystem::path path;

  private:
    static std::filesystem::path Make(const std::string& prefix) {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + name);
        return name;
    }
};
