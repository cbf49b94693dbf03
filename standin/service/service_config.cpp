#include "standin/service/service_config.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/files/app_dir.h"

namespace kvr::standin {
namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "\n", "\t" and "\\" let a one-line value hold multi-line texts.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool ParseInt(const std::string& text, int& out) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), out);
    return result.ec == std::errc() && result.ptr == t.data() + t.size();
}

std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::stringstream stream(text);
    std::string field;
    while (std::getline(stream, field, separator)) fields.push_back(Trim(field));
    return fields;
}

bool ParsePort(const std::string& text, int& port) {
    return ParseInt(text, port) && port >= 0 && port <= 65535;
}

bool ParseRechargeCode(const std::string& value, RechargeCodeSeed& seed) {
    const auto fields = SplitFields(value, ',');
    return fields.size() == 4 && fields[0].size() == 16 && ParseInt(fields[1], seed.points) &&
           ParseInt(fields[2], seed.amount) && ParseInt(fields[3], seed.jifen) && seed.points >= 0 &&
           seed.jifen >= 0 && (seed.code = fields[0], true);
}

bool ParseInvitation(const std::string& value, InvitationSeed& seed) {
    const auto fields = SplitFields(value, ',');
    return fields.size() == 5 && !fields[0].empty() && ParseInt(fields[1], seed.regJifen) &&
           ParseInt(fields[2], seed.regPoints) && ParseInt(fields[3], seed.chargeJifen) &&
           ParseInt(fields[4], seed.chargePoints) && (seed.invitee = fields[0], true);
}

std::filesystem::path ResolvePath(const std::filesystem::path& base, const std::string& value) {
    std::filesystem::path path(value);
    return path.is_relative() ? base / path : path;
}

using Setter = std::function<bool(ServiceConfig&, const std::string&, const std::filesystem::path&)>;

// Appends one parsed record per line of the key.
template <typename Seed>
Setter SeedAppender(bool (*parse)(const std::string&, Seed&), std::vector<Seed> ServiceConfig::*list) {
    return [parse, list](ServiceConfig& c, const std::string& v, const std::filesystem::path&) {
        Seed seed;
        if (!parse(v, seed)) return false;
        (c.*list).push_back(std::move(seed));
        return true;
    };
}

Setter TextSetter(std::string ServiceConfig::*field) {
    return [field](ServiceConfig& c, const std::string& v, const std::filesystem::path&) {
        c.*field = Unescape(v);
        return true;
    };
}

Setter IntSetter(int ServiceConfig::*field) {
    return [field](ServiceConfig& c, const std::string& v, const std::filesystem::path&) {
        return ParseInt(v, c.*field);
    };
}

const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = {
        {"port", [](ServiceConfig& c, const std::string& v,
                    const std::filesystem::path&) { return ParsePort(v, c.port); }},
        {"db",
         [](ServiceConfig& c, const std::string& v, const std::filesystem::path& base) {
             return !v.empty() && (c.database = ResolvePath(base, v), true);
         }},
        {"data",
         [](ServiceConfig& c, const std::string& v, const std::filesystem::path& base) {
             return !v.empty() && (c.contentDir = ResolvePath(base, v), true);
         }},
        {"password_hash",
         [](ServiceConfig& c, const std::string& v, const std::filesystem::path&) {
             if (v == "interactive")
                 c.hashStrength = HashStrength::Interactive;
             else if (v == "min")
                 c.hashStrength = HashStrength::Min;
             else
                 return false;
             return true;
         }},
        {"demo_user", TextSetter(&ServiceConfig::demoUser)},
        {"demo_password", TextSetter(&ServiceConfig::demoPassword)},
        {"demo_points", IntSetter(&ServiceConfig::demoPoints)},
        {"demo_jifen", IntSetter(&ServiceConfig::demoJifen)},
        {"demo_real_name", TextSetter(&ServiceConfig::demoRealName)},
        {"demo_email", TextSetter(&ServiceConfig::demoEmail)},
        {"demo_invitation_code", TextSetter(&ServiceConfig::demoInvitationCode)},
        {"demo_reward_id", TextSetter(&ServiceConfig::demoRewardId)},
        {"demo_reward_info", TextSetter(&ServiceConfig::demoRewardInfo)},
        {"demo_invitation", SeedAppender(ParseInvitation, &ServiceConfig::demoInvitations)},
        {"recharge_code", SeedAppender(ParseRechargeCode, &ServiceConfig::rechargeCodes)},
        {"jifen_point_scale", TextSetter(&ServiceConfig::jifenPointScale)},
        {"rules", TextSetter(&ServiceConfig::rules)},
        {"yaoqing_rule", TextSetter(&ServiceConfig::yaoQingRule)},
        {"yaoqing_link", TextSetter(&ServiceConfig::yaoQingLink)},
        {"reward_content", TextSetter(&ServiceConfig::rewardContent)},
    };
    return setters;
}

// The repository's data folder: beside the build tree of the executable, else the source tree.
std::filesystem::path DefaultDataRoot() {
    std::error_code ec;
    const auto fromExe = ExecutableDir() / ".." / ".." / "data";
    if (std::filesystem::is_directory(fromExe / "standin", ec)) return fromExe.lexically_normal();
    return std::filesystem::path(KVR_SOURCE_DIR) / "data";
}

std::filesystem::path DefaultDatabase() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                                 : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                                 : std::filesystem::temp_directory_path();
    return base / "kvr-content-service" / "service.db";
}

}  // namespace

bool LoadServiceConfig(const std::filesystem::path& file, ServiceConfig& config, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the configuration file " + file.string();
        return false;
    }
    const auto base = file.parent_path();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const auto eq = trimmed.find('=');
        const std::string key = eq == std::string::npos ? trimmed : Trim(trimmed.substr(0, eq));
        const auto setter = Setters().find(key);
        if (eq == std::string::npos || setter == Setters().end() ||
            !setter->second(config, Trim(trimmed.substr(eq + 1)), base)) {
            error = file.string() + ":" + std::to_string(number) + ": bad setting \"" + key + "\"";
            return false;
        }
    }
    return true;
}

bool ParseServiceArgs(int argc, const char* const* argv, ServiceConfig& config, std::string& error) {
    static const char* const kUsage =
        "usage: kvr-content-service [--config FILE] [--port N] [--db FILE] [--data DIR]";
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if ((name != "--config" && name != "--port" && name != "--db" && name != "--data") || i + 1 >= argc) {
            error = kUsage;
            return false;
        }
        options[name] = argv[++i];
    }
    const auto dataRoot = DefaultDataRoot();
    config.database = DefaultDatabase();
    config.contentDir = dataRoot / "content";
    std::filesystem::path configFile = dataRoot / "standin" / "kvr-content-service.conf";
    if (options.count("--config")) configFile = options["--config"];
    std::error_code ec;
    if ((options.count("--config") || std::filesystem::exists(configFile, ec)) &&
        !LoadServiceConfig(configFile, config, error)) {
        return false;
    }
    if (options.count("--port") && !ParsePort(options["--port"], config.port)) {
        error = kUsage;
        return false;
    }
    if (options.count("--db")) config.database = options["--db"];
    if (options.count("--data")) config.contentDir = options["--data"];
    return true;
}

}  // namespace kvr::standin
