// The configuration every stand-in test starts from: quick password hashes, the fixture content and a
// demo account with known balances, point cards, an invitation and a pending reward.
#pragma once

#include <filesystem>

#include "standin/service/service_config.h"

namespace kvr::standin {

inline constexpr const char* kTestCode = "ABCD1234EFGH5678";        // 100 points, price 10, 20 reward points
inline constexpr const char* kSecondTestCode = "ZZZZ1234YYYY5678";  // 50 points, price 5

inline ServiceConfig TestConfig(const std::filesystem::path& dir) {
    ServiceConfig config;
    config.hashStrength = HashStrength::Min;
    config.database = dir / "service.db";
    config.contentDir = std::filesystem::path(KVR_TEST_FIXTURES) / "data" / "content";
    config.demoUser = "demo";
    config.demoPassword = "secret99";
    config.demoPoints = 30;
    config.demoJifen = 120;
    config.demoInvitationCode = "YQ7";
    config.demoRewardId = "R1";
    config.demoRewardInfo = "三等奖";
    config.demoInvitations = {{"小红", 100, 10, 50, 5}};
    config.rechargeCodes = {{kTestCode, 100, 10, 20}, {kSecondTestCode, 50, 5, 0}};
    config.jifenPointScale = "10:100;50:450;12:120;";
    config.rules = "规则一\n规则二";
    config.yaoQingRule = "邀请规则";
    config.yaoQingLink = "http://127.0.0.1/r?yq=";
    config.rewardContent = "开奖信息";
    return config;
}

}  // namespace kvr::standin
