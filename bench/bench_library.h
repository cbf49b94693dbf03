// A program folder holding a copy of the shipped library files, for the card generator's benches.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/app_dir.h"

class BenchLibrary {
  public:
    BenchLibrary() {
        folder_ = std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const char* source = std::getenv("KVR_SOURCE_DIR");
        std::filesystem::copy(std::filesystem::path(source ? source : KVR_SOURCE_DIR) / "data" / "lib",
                              folder_ / "lib", std::filesystem::copy_options::recursive);
    }
    ~BenchLibrary() { std::filesystem::remove_all(folder_); }
    BenchLibrary(const BenchLibrary&) = delete;
    BenchLibrary& operator=(const BenchLibrary&) = delete;
    std::wstring Base() const { return PathToWide(folder_); }
    std::wstring File(const char* name) const { return PathToWide(folder_ / name); }

  private:
    std::filesystem::path folder_;
};
