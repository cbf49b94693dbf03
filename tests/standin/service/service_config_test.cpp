#include "standin/service/service_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/standin/service/temp_dir.h"

namespace kvr::standin {
namespace {

TEST(ServiceConfigTest, TheShippedFileNamesTheDemoAccountAndItsCards) {
    ServiceConfig config;
    std::string error;
    const auto file =
        std::filesystem::path(KVR_TEST_SOURCE) / "data" / "standin" / "kvr-content-service.conf";
    ASSERT_TRUE(LoadServiceConfig(file, config, error)) << error;
    EXPECT_EQ(config.demoUser, "demo");
    EXPECT_FALSE(config.demoPassword.empty());
    EXPECT_EQ(config.rechargeCodes.size(), 10u);
    EXPECT_EQ(config.demoInvitations.size(), 2u);
    EXPECT_NE(config.rules.find('\n'), std::string::npos);
    EXPECT_EQ(config.hashStrength, HashStrength::Interactive);
}

TEST(ServiceConfigTest, BadLinesAreReportedWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"port = 70000", ":1:"},
        {"# comment\nunknown_key = 1", ":2:"},
        {"recharge_code = SHORT,1,1,1", ":1:"},
        {"demo_points = many", ":1:"},
        {"no equals sign", ":1:"},
    };
    TempDir dir;
    for (const auto& [text, where] : cases) {
        std::ofstream(dir.path() / "bad.conf") << text << "\n";
        ServiceConfig config;
        std::string error;
        EXPECT_FALSE(LoadServiceConfig(dir.path() / "bad.conf", config, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(ServiceConfigTest, CommandLineOverridesTheFile) {
    TempDir dir;
    std::ofstream(dir.path() / "a.conf")
        << "port = 1234\ndb = sub/x.db\ndata = content\ndemo_password = abcdef1\n";
    const std::string conf = (dir.path() / "a.conf").string();
    {
        const char* argv[] = {"kvr-content-service", "--config", conf.c_str()};
        ServiceConfig config;
        std::string error;
        ASSERT_TRUE(ParseServiceArgs(3, argv, config, error)) << error;
        EXPECT_EQ(config.port, 1234);
        EXPECT_EQ(config.database, dir.path() / "sub" / "x.db");
        EXPECT_EQ(config.contentDir, dir.path() / "content");
    }
    {
        const char* argv[] = {"kvr-content-service", "--port", "0",        "--config",
                              conf.c_str(),          "--db",   "/tmp/y.db"};
        ServiceConfig config;
        std::string error;
        ASSERT_TRUE(ParseServiceArgs(7, argv, config, error)) << error;
        EXPECT_EQ(config.port, 0);
        EXPECT_EQ(config.database, "/tmp/y.db");
    }
    for (const std::vector<const char*>& argv :
         {std::vector<const char*>{"s", "--port"}, std::vector<const char*>{"s", "--port", "x"},
          std::vector<const char*>{"s", "--verbose", "1"}}) {
        ServiceConfig config;
        std::string error;
        EXPECT_FALSE(ParseServiceArgs(static_cast<int>(argv.size()), argv.data(), config, error));
        EXPECT_NE(error.find("usage"), std::string::npos);
    }
}

}  // namespace
}  // namespace kvr::standin
