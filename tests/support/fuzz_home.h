// A private program folder and settings folder for a fuzz target's whole run, with the program
// key created, removed when the process ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/settings/registry.h"

struct FuzzHome {
    explicit FuzzHome(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("kvr-fuzz-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) __builtin_trap();
        path = pattern;
        ::setenv("KVR_HOME", path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        CreateRegKey(g_regKeyPath);
    }
    ~FuzzHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    FuzzHome(const FuzzHome&) = delete;
    FuzzHome& operator=(const FuzzHome&) = delete;

    std::filesystem::path path;
};
