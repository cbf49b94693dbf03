// The stand-in service a scripted run of the real program logs in to, and the settings file that
// points the program at it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/service/content_service.h"

namespace kvr::test {

// The user demo with the password the scripts type, over the shipped content.
inline standin::ServiceConfig ProgramServiceConfig(const std::filesystem::path& database) {
    standin::ServiceConfig config;
    config.hashStrength = standin::HashStrength::Min;
    config.database = database;
    config.contentDir = std::filesystem::path(KVR_SOURCE_DIR) / "data" / "content";
    config.demoPassword = "kvr2011";
    return config;
}

// The settings file the program reads under `configFolder`: the service's endpoint, then `more`
// lines ("qorv\qokvr\name=value").
inline void WriteProgramSettings(const std::filesystem::path& configFolder, const std::string& endpoint,
                                 const std::vector<std::string>& more = {}) {
    std::filesystem::create_directories(configFolder / "qorv");
    std::ofstream ini(configFolder / "qorv" / "registry.ini");
    ini << "[Software]\nqorv\\qokvr\\serviceEndpoint=" << endpoint << "\n";
    for (const std::string& line : more) ini << line << "\n";
}

}  // namespace kvr::test
