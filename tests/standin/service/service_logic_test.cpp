#include "standin/service/service_logic.h"

#include <gtest/gtest.h>

#include "tests/standin/service/temp_dir.h"

namespace kvr::standin {
namespace {

constexpr const char* kBase = "http://127.0.0.1:9/kelvaronWS/";

std::filesystem::path FixtureContent() {
    return std::filesystem::path(KVR_TEST_FIXTURES) / "data" / "content";
}

ServiceRequest Request(std::string operation, std::map<std::string, std::string> texts = {},
                       std::map<std::string, int64_t> numbers = {}) {
    return {std::move(operation), std::move(texts), std::move(numbers)};
}

class ServiceLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        config_.hashStrength = HashStrength::Min;
        config_.demoPassword = "secret99";
        config_.demoPoints = 5;
        config_.demoInvitationCode = "YQ0001";
        config_.demoRealName = "王小明";
        config_.rechargeCodes = {{"ABCD1234EFGH5678", 100, 10, 30}};
        config_.rules = "规则";
        ASSERT_TRUE(store_.Open(dir_.path() / "service.db", HashStrength::Min, error)) << error;
        ASSERT_TRUE(store_.SeedIfEmpty(config_, error)) << error;
        ASSERT_TRUE(content_.Load(FixtureContent(), error)) << error;
        logic_ = std::make_unique<ServiceLogic>(store_, content_, config_, kBase);
    }
    ServiceAnswer Call(std::string operation, std::map<std::string, std::string> texts = {},
                       std::map<std::string, int64_t> numbers = {}) {
        return logic_->Handle(Request(std::move(operation), std::move(texts), std::move(numbers)));
    }

    TempDir dir_;
    ServiceConfig config_;
    AccountStore store_;
    ContentLibrary content_;
    std::unique_ptr<ServiceLogic> logic_;
};

TEST_F(ServiceLogicTest, TextAnswersOfTheContentOperations) {
    struct Case {
        const char* operation;
        std::map<std::string, std::string> fields;
        std::string expected;
    };
    const Case cases[] = {
        {"getNextOptions", {{"k", ""}}, "一年级\n自定义生字表"},
        {"getNextOptions", {{"k", "一年级"}}, "上册\n下册"},
        {"getNextOptions", {{"k", "一年级/上册"}}, ""},
        {"getResources", {{"rl", "一年级/上册"}}, "课文/春天#\t#春(chūn)天(tiān)#\t#课文\n文本/说明#\t#说明#\t#文本"},
        {"getResources", {{"rl", "一年级/下册"}}, ""},
        {"GetTitleType", {{"id", "图片/猫.jpg"}}, "猫#\t#jpg"},
        {"getContent", {{"id", "课文/春天"}}, "~春(chūn)天(tiān)来(lái)了(le)。\n"},
        {"getDpi", {{"id", "图片/猫.jpg"}}, "96,96"},
        {"getDpi", {{"id", "unknown"}}, "72,72"},
        {"getTikaAndAnswerFns", {{"tika", "T1"}},
         "T1_q.emf\nT1_a.emf\nhead.wmf\n0.0856353591160221\nbottom.wmf\n0.0743034055727554"},
        {"GetWebUrl", {{"key", "helpInfo"}}, std::string(kBase) + "pages/help.htm"},
        {"GetWebUrl", {{"key", "春"}}, std::string(kBase) + "pages/zi.htm"},
        {"GetWebUrl", {{"key", "#MUL#春天"}},
         "#MUL#" + std::string(kBase) + "pages/zi.htm\n" + kBase + "pages/zi.htm\n"},
        {"GetZXCoordsByType", {{"str", "天地"}, {"type", "楷体"}}, "天地#天#0:(1,2) (3,4) (5,6)\r\n1:(7,8) (9,10) (11,12)\r\n#"},
        {"GetMHCoordsByType", {{"str", "天"}, {"type", "楷体"}}, "天#天#0:1 2 3 4 5 6 7 8;\r\n1:9 10 11 12 13 14 15 16;\r\n#"},
        {"GetMHCoordsByType", {{"str", "天"}, {"type", "黑体"}}, "天#"},
        {"GetRules", {}, "规则"},
    };
    for (const auto& c : cases) {
        const auto answer = Call(c.operation, c.fields);
        EXPECT_EQ(answer.kind, ServiceAnswer::Kind::Text) << c.operation;
        EXPECT_EQ(answer.text, c.expected) << c.operation;
    }
}

TEST_F(ServiceLogicTest, NamesThatLeaveTheContentFolderAreRefused) {
    TempDir copy;
    std::filesystem::copy(FixtureContent().parent_path(), copy.path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directory_symlink("/etc", copy.path() / "content" / "files" / "outside");
    ContentLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(copy.path() / "content", error));
    ServiceLogic logic(store_, library, config_, kBase);

    for (const char* name : {"../resources.tsv", "/etc/passwd", "图片/../../folders.tsv", "outside/passwd",
                             "..\\folders.tsv", "", "图片//猫.jpg"}) {
        const auto file = logic.Handle(Request("getSysBinFile", {{"filename", name}}));
        EXPECT_EQ(file.kind, ServiceAnswer::Kind::Fault) << name;
        const auto part = logic.Handle(Request("GetPartBinFile", {{"inputFilename", name}}, {{"len", 10}}));
        EXPECT_EQ(part.kind, ServiceAnswer::Kind::Fault) << name;
    }
    for (const char* id : {"../folders", "课文/../../content/folders", "/etc/passwd"}) {
        EXPECT_EQ(logic.Handle(Request("getContent", {{"id", id}})).kind, ServiceAnswer::Kind::Fault) << id;
    }
    EXPECT_EQ(logic.Handle(Request("getSysBinFile", {{"filename", "图片/猫.jpg"}})).text, "cat");
}

TEST_F(ServiceLogicTest, PartsOfAFileCarryTheTotalSizeFirst) {
    struct Case {
        int64_t offset;
        int64_t length;
        std::string expectedTail;  // after the four size bytes
    };
    const Case cases[] = {{0, 4, "JPEG"}, {15, 100, "56789"}, {20, 10, ""}};
    for (const auto& c : cases) {
        const auto answer = Call("GetPartBinFile", {{"inputFilename", "home.jpg"}},
                                 {{"offset", c.offset}, {"len", c.length}, {"bType", 1}});
        ASSERT_EQ(answer.kind, ServiceAnswer::Kind::Bytes);
        EXPECT_EQ(answer.text, std::string("\x14\0\0\0", 4) + c.expectedTail) << c.offset;
    }
    for (const auto& bad : {std::pair<int64_t, int64_t>{-1, 4}, {21, 4}, {0, 0}, {0, kMaxBlock + 1}}) {
        const auto answer = Call("GetPartBinFile", {{"inputFilename", "home.jpg"}},
                                 {{"offset", bad.first}, {"len", bad.second}});
        EXPECT_EQ(answer.kind, ServiceAnswer::Kind::Fault) << bad.first << "," << bad.second;
    }
}

TEST_F(ServiceLogicTest, ArraysForMarginsAndTips) {
    EXPECT_EQ(Call("GetPageMargin", {{"id", "图片/猫.jpg"}, {"type", "jpg"}}).numbers, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Call("GetPageMargin", {{"id", "T1"}, {"type", "题卡"}}).numbers, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Call("GetPageMargin", {{"id", "x"}, {"type", "wmf"}}).numbers, (std::vector<int>{20, 20, 20}));

    EXPECT_EQ(Call("GetTip", {{"flag", "version"}, {"version", "3.2.0.1"}}).texts,
              (std::vector<std::string>{"当前已是最新版本"}));
    EXPECT_EQ(Call("GetTip", {{"flag", "version"}, {"version", "1.0.0.0"}}).texts, (std::vector<std::string>{"无"}));
    EXPECT_EQ(Call("GetTip", {{"flag", "点数不足"}, {"version", "9"}}).texts.size(), 9u);
}

TEST_F(ServiceLogicTest, AdsComeRoundInTurn) {
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第一条广告");
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第二条广告");
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第一条广告");
}

TEST_F(ServiceLogicTest, AccountAnswersInTheProgramsFormats) {
    EXPECT_EQ(Call("CheckLogin", {{"name", "demo"}, {"pw", "secret99"}}).text, "1\t登录成功");
    EXPECT_EQ(Call("CheckLogin", {{"name", "demo"}, {"pw", "nope"}}).text.rfind("0\t", 0), 0u);

    EXPECT_EQ(Call("UpdateUserInfo", {{"userName", "demo"}, {"realName", "王小明"}, {"email", "a@b.c"},
                                      {"address", "北京"}, {"postcode", "100000"}, {"telephone", "123"}})
                  .number,
              1);
    EXPECT_EQ(Call("GetUserInfo", {{"userName", "demo"}}).text, "王小明\ta@b.c\t北京\t100000\t123\t\tYQ0001");
    EXPECT_EQ(Call("GetUserInfo", {{"userName", "nobody"}}).kind, ServiceAnswer::Kind::Fault);

    EXPECT_EQ(Call("ChargePoint", {{"name", "demo"}, {"code", "ABCD1234EFGH5678"}}).number, kChargeOk);
    EXPECT_EQ(Call("GetPoint", {{"name", "demo"}}).number, 105);
    EXPECT_EQ(Call("ExchangeJifenPoint", {{"name", "demo"}}, {{"jifen", 100}, {"point", 10}}).number, 0);
    EXPECT_EQ(Call("ExchangeJifenPoint", {{"name", "demo"}}, {{"jifen", 1LL << 40}, {"point", 10}}).number, 0);
    EXPECT_EQ(Call("writePrintLog", {{"id", "课文/春天"}, {"username", "demo"}}, {{"ncopy", 1}, {"npage", 5}}).number, 1);
    EXPECT_EQ(Call("GetPoint", {{"name", "demo"}}).number, 100);
    EXPECT_EQ(Call("UpdatePw", {{"userName", "demo"}, {"oldPw", "secret99"}, {"newPw", "newpass1"}}).number, 1);
}

TEST_F(ServiceLogicTest, TableContentComesBackWithPinyin) {
    const auto reply = Call("RegisterZidingYi", {{"userName", "demo"}, {"title", "春天"}, {"content", "春天x"},
                                                 {"type", "自定义生字表"}, {"tag", ""}});
    ASSERT_EQ(reply.text, "1#\t#春天");
    EXPECT_EQ(Call("GetZDYResources", {{"userName", "demo"}, {"type", "自定义生字表"}}).text, "1#\t#春天#\t#自定义生字表");
    EXPECT_EQ(Call("GetZDYContent", {{"userName", "demo"}, {"id", "1"}}).text, "\n春(chūn)天(tiān)x()");
    EXPECT_EQ(Call("GetZDYContent", {{"userName", "demo"}, {"id", "2"}}).kind, ServiceAnswer::Kind::Fault);
    EXPECT_EQ(Call("DeleteZDYResources", {{"userName", "demo"}, {"idStr", "'1',''"}}).number, 1);
}

TEST_F(ServiceLogicTest, OperationsNotServedAnswerWithASenderFault) {
    for (const char* operation : {"GetJfPaiHang", "TEST", ""}) {
        const auto answer = Call(operation);
        EXPECT_EQ(answer.kind, ServiceAnswer::Kind::Fault) << operation;
        EXPECT_EQ(answer.fault, FaultCode::Sender) << operation;
    }
}

}  // namespace
}  // namespace kvr::standin
