// Settings of the stand-in content service: read from its configuration file ("key = value" lines)
// and overridden by the command line. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvr::standin {

// A point card: its 16-character code and what it brings.
struct RechargeCodeSeed {
    std::string code;
    int points = 0;
    int amount = 0;  // price paid, shown in the history
    int jifen = 0;   // reward points that come with it
};

// A record of a user invited by the demo account.
struct InvitationSeed {
    std::string invitee;
    int regJifen = 0;
    int regPoints = 0;
    int chargeJifen = 0;
    int chargePoints = 0;
};

// How hard the password hashes are: "interactive" (the default) or "min" (tests only).
enum class HashStrength { Interactive, Min };

struct ServiceConfig {
    int port = 0;
    std::filesystem::path database;
    std::filesystem::path contentDir;
    HashStrength hashStrength = HashStrength::Interactive;

    std::string demoUser = "demo";
    std::string demoPassword;
    int demoPoints = 0;
    int demoJifen = 0;
    std::string demoRealName;
    std::string demoEmail;
    std::string demoInvitationCode;
    std::string demoRewardId;
    std::string demoRewardInfo;
    std::vector<InvitationSeed> demoInvitations;
    std::vector<RechargeCodeSeed> rechargeCodes;

    std::string jifenPointScale = "10:100;50:450;100:800;";
    std::string rules;
    std::string yaoQingRule;
    std::string yaoQingLink;
    std::string rewardContent;
};

// Reads the file into config; keys not in the file keep their values. Relative paths in the file
// are taken relative to the file's folder. False with a message in error on a bad line.
bool LoadServiceConfig(const std::filesystem::path& file, ServiceConfig& config, std::string& error);

// Parses "--config FILE --port N --db FILE --data DIR". The config file is read first, then the
// other options override it. False with a message (usage) in error.
bool ParseServiceArgs(int argc, const char* const* argv, ServiceConfig& config, std::string& error);

}  // namespace kvr::standin
