/*
 * Runs the account store against a real database file in a temporary folder, seeded from the test
 * config. Each test gets a fresh store from the fixture, so balances start from the seed: 30
 * points and 120 jifen for "demo". The tests cover login and password rules, point cards
 * (including a race between threads), jifen exchange, rewards, print charges and per-user tables,
 * and each check's numbers follow from those seeds.
 */
#include "standin/service/account_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/standin/service/temp_dir.h"
#include "tests/standin/service/test_config.h"

namespace kvr::standin {
namespace {

class AccountStoreTest : public ::testing::Test {
  protected:
    // A failed open or seed stops the test here, so no test body runs against an empty store.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.Open(dir_.path() / "service.db", HashStrength::Min, error)) << error;
        ASSERT_TRUE(store_.SeedIfEmpty(TestConfig(dir_.path()), error)) << error;
    }
    TempDir dir_;
    AccountStore store_;
};

// A matching password gives a positive result; a wrong, empty or unknown-user login gives 0.
TEST_F(AccountStoreTest, LoginChecksThePasswordAndTheFileHoldsOnlyItsHash) {
    EXPECT_GT(store_.CheckLogin("demo", "secret99"), 0);
    EXPECT_EQ(store_.CheckLogin("demo", "secret98"), 0);
    EXPECT_EQ(store_.CheckLogin("demo", ""), 0);
    EXPECT_EQ(store_.CheckLogin("nobody", "secret99"), 0);

    // The database file carries no group or other permission bits.
    const auto perms = std::filesystem::status(dir_.path() / "service.db").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    // The raw bytes of the database and its WAL file must contain neither the password nor the
    // card code. A missing WAL reads as empty and passes trivially.
    std::ifstream db(dir_.path() / "service.db", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(db)), std::istreambuf_iterator<char>());
    std::ifstream wal(dir_.path() / "service.db-wal", std::ios::binary);
    const std::string walBytes((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    for (const std::string& secret : {std::string("secret99"), std::string(kTestCode)}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
        EXPECT_EQ(walBytes.find(secret), std::string::npos) << secret;
    }
}

// The second seed with a changed password is ignored: the old password, the points and the
// invitation history all stay as first seeded.
TEST_F(AccountStoreTest, SeedingRunsOnlyOnFirstStart) {
    std::string error;
    ServiceConfig other = TestConfig(dir_.path());
    other.demoPassword = "changed1";
    ASSERT_TRUE(store_.SeedIfEmpty(other, error));
    EXPECT_GT(store_.CheckLogin("demo", "secret99"), 0);
    EXPECT_EQ(store_.GetPoints("demo"), 30);
    EXPECT_EQ(store_.InvitationHistory("demo"), "100\t10\t50\t5");
}

// All the cases run in order on one account. Only the last case, 20 characters long, succeeds and
// changes the password, which is why the old one fails afterwards. Lengths 5 and 21, an underscore
// and a blank are all rejected.
TEST_F(AccountStoreTest, PasswordChangeNeedsTheOldPasswordAndAValidNewOne) {
    struct Case {
        const char* oldPw;
        const char* newPw;
        int expected;
    };
    const Case cases[] = {
        {"wrong999", "newpass1", kPasswordOldWrong},  // old password does not match
        {"secret99", "short", 0},                     // five characters
        {"secret99", "abcdefghij0123456789x", 0},     // 21 characters
        {"secret99", "with_underscore", 0},
        {"secret99", "with blank", 0},
        {"secret99", "abcdefghij0123456789", 1},  // 20 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(store_.UpdatePassword("demo", c.oldPw, c.newPw), c.expected) << c.newPw;
    EXPECT_EQ(store_.CheckLogin("demo", "secret99"), 0);
    EXPECT_GT(store_.CheckLogin("demo", "abcdefghij0123456789"), 0);
}

// Badly formed codes are invalid, an unknown user gets 0, and a second use of the same code is
// refused. The one good charge raises points from 30 to 130 and jifen from 120 to 140.
TEST_F(AccountStoreTest, PointCardWorksOnceAndHistoryHidesTheCode) {
    EXPECT_EQ(store_.ChargePoint("demo", "NOTACODE12345678"), kChargeInvalidCode);
    EXPECT_EQ(store_.ChargePoint("demo", "SHORT"), kChargeInvalidCode);
    EXPECT_EQ(store_.ChargePoint("nobody", kTestCode), 0);
    EXPECT_EQ(store_.ChargePoint("demo", kTestCode), kChargeOk);
    EXPECT_EQ(store_.ChargePoint("demo", kTestCode), kChargeUsedCode);
    EXPECT_EQ(store_.GetPoints("demo"), 130);
    EXPECT_EQ(store_.GetJifen("demo"), 140);

    const std::string history = store_.ChargeHistory("demo");
    EXPECT_EQ(history.find(kTestCode), std::string::npos);
    // The history shows only the first and last four characters of the code, and it holds exactly
    // one line.
    EXPECT_EQ(history.rfind("ABCD********5678\t10\t20\t100\t", 0), 0u) << history;
    EXPECT_EQ(history.find('\n'), std::string::npos);
}

// Eight threads race to use the same code; exactly one succeeds, giving 30 + 50 = 80 points.
TEST_F(AccountStoreTest, PointCardUsedFromManyConnectionsAtOnceCountsOnce) {
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (store_.ChargePoint("demo", kSecondTestCode) == kChargeOk) ++successes;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(successes.load(), 1);
    EXPECT_EQ(store_.GetPoints("demo"), 80);
}

// The cases share one account in order. 120:12 spends the whole jifen balance and raises points
// from 30 to 42, so the final 100:10 finds nothing left. 0:0 and negative amounts are rejected.
TEST_F(AccountStoreTest, ExchangeTakesOnlyOfferedPairsWithinTheBalance) {
    const std::string scale = TestConfig(dir_.path()).jifenPointScale;
    struct Case {
        int jifen;
        int points;
        int expected;
    };
    const Case cases[] = {
        {450, 50, 0},                  // beyond the balance of 120
        {100, 11, 0},                  // not an offered pair
        {-100, -10, 0},                // negative amounts
        {0, 0, 0},      {120, 12, 1},  // exactly the balance
        {100, 10, 0},                  // nothing left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store_.ExchangeJifen("demo", c.jifen, c.points, scale), c.expected)
            << c.jifen << ":" << c.points;
    }
    EXPECT_EQ(store_.GetJifen("demo"), 0);
    EXPECT_EQ(store_.GetPoints("demo"), 42);
    EXPECT_EQ(store_.ExchangeHistory("demo").rfind("120\t12\t", 0), 0u);
}

// A wrong reward id returns 0, and the first claim of R1 succeeds. The second claim returns 0 and
// leaves no pending reward, and the claim is logged with zero amounts.
TEST_F(AccountStoreTest, RewardIsClaimedOnce) {
    EXPECT_EQ(store_.PendingReward("demo"), "R1\t三等奖");
    EXPECT_EQ(store_.ClaimReward("demo", "R2"), 0);
    EXPECT_EQ(store_.ClaimReward("demo", "R1"), kRewardClaimed);
    EXPECT_EQ(store_.ClaimReward("demo", "R1"), 0);
    EXPECT_EQ(store_.PendingReward("demo"), "");
    EXPECT_EQ(store_.OtherExchanges("demo").rfind("领奖\t0\t0\t", 0), 0u);
}

// The first entry costs 2 × 3 = 6 points (30 to 24). The 100-page entry costs more than the
// remaining 24, so the balance stops at 0 while the log is still written. Negative pages or an
// unknown user write nothing.
TEST_F(AccountStoreTest, PrintLogTakesPointsButNeverBelowZero) {
    PrintLogEntry job{"课文/春天", 2, 3, "127.0.0.1", "", "PDF", "demo"};
    EXPECT_EQ(store_.WritePrintLog(job), 1);
    EXPECT_EQ(store_.GetPoints("demo"), 24);
    job.pages = 100;
    EXPECT_EQ(store_.WritePrintLog(job), 1);
    EXPECT_EQ(store_.GetPoints("demo"), 0);
    job.pages = -1;
    EXPECT_EQ(store_.WritePrintLog(job), 0);
    job.pages = 1;
    job.userName = "nobody";
    EXPECT_EQ(store_.WritePrintLog(job), 0);
}

// Adding a duplicate user returns 0. Table ids count from 1 per save, and a reply is "id#\t#name".
// An empty name or an unknown user saves nothing.
TEST_F(AccountStoreTest, TablesBelongToTheirOwner) {
    ASSERT_GT(store_.AddUser("other", "otherpw1", 0, 0), 0);
    EXPECT_EQ(store_.AddUser("other", "otherpw1", 0, 0), 0);
    const std::string reply = store_.SaveTable("demo", "春天", "春天来了", "自定义生字表");
    ASSERT_EQ(reply, "1#\t#春天");
    EXPECT_EQ(store_.SaveTable("demo", "夏天", "夏天", "自定义生字表"), "2#\t#夏天");
    EXPECT_EQ(store_.SaveTable("demo", "", "x", "自定义生字表"), "");
    EXPECT_EQ(store_.SaveTable("nobody", "t", "x", "自定义生字表"), "");
    EXPECT_EQ(store_.ListTables("demo", "自定义生字表"),
              "1#\t#春天#\t#自定义生字表\n2#\t#夏天#\t#自定义生字表");
    EXPECT_EQ(store_.ListTables("other", "自定义生字表"), "");

    std::string content;
    EXPECT_TRUE(store_.GetTable("demo", "1", content));
    EXPECT_EQ(content, "春天来了");
    EXPECT_FALSE(store_.GetTable("other", "1", content));
    // Another user cannot read id 1, and a text that is not a plain id matches nothing.
    EXPECT_FALSE(store_.GetTable("demo", "1 OR 1=1", content));

    // The delete list is quoted and comma-separated. Another user's list deletes nothing; for
    // "demo", only '1' matches, while the non-numeric, missing and empty entries are passed over.
    EXPECT_EQ(store_.DeleteTables("other", "'1','2',''"), 0);
    EXPECT_EQ(store_.DeleteTables("demo", "'1','local_秋天','9',''"), 1);
    EXPECT_EQ(store_.ListTables("demo", "自定义生字表"), "2#\t#夏天#\t#自定义生字表");
}

// Pairs are "points:jifen" separated by semicolons. A piece without a colon is dropped, and an
// empty text gives no options.
TEST(JifenScaleTest, ParsesPairsAndSkipsBrokenOnes) {
    const auto options = ParseJifenScale("10:100;bad;50:450");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1].points, 50);
    EXPECT_EQ(options[1].jifen, 450);
    EXPECT_TRUE(ParseJifenScale("").empty());
}

}  // namespace
}  // namespace kvr::standin
