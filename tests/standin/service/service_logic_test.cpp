#include "standin/service/service_logic.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/standin/service/temp_dir.h"
#include "tests/standin/service/test_config.h"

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
        config_ = TestConfig(dir_.path());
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
        {"getResources",
         {{"rl", "一年级/上册"}},
         "课文/春天#\t#春(chūn)天(tiān)#\t#课文\n文本/说明#\t#说明#\t#文本"},
        {"getResources", {{"rl", "一年级/下册"}}, ""},
        {"GetTitleType", {{"id", "图片/猫.jpg"}}, "猫#\t#jpg"},
        {"getContent", {{"id", "课文/春天"}}, "~春(chūn)天(tiān)来(lái)了(le)。\n"},
        {"getDpi", {{"id", "图片/猫.jpg"}}, "96,96"},
        {"getDpi", {{"id", "unknown"}}, "72,72"},
        {"getTikaAndAnswerFns",
         {{"tika", "T1"}},
         "T1_q.emf\nT1_a.emf\nhead.wmf\n0.0856353591160221\nbottom.wmf\n0.0743034055727554"},
        {"GetWebUrl", {{"key", "helpInfo"}}, std::string(kBase) + "pages/help.htm"},
        // A character of the level-1 list has its own page; any other shares one.
        {"GetWebUrl", {{"key", "天"}}, std::string(kBase) + "pages/zi_5929.htm"},
        {"GetWebUrl", {{"key", "春"}}, std::string(kBase) + "pages/zi.htm"},
        {"GetWebUrl",
         {{"key", "#MUL#春天"}},
         "#MUL#" + std::string(kBase) + "pages/zi.htm\n" + kBase + "pages/zi_5929.htm\n"},
        {"GetZXCoordsByType",
         {{"str", "天地"}, {"type", "楷体"}},
         "天地#天#0:(1,2) (3,4) (5,6)\r\n1:(7,8) (9,10) (11,12)\r\n#"},
        {"GetMHCoordsByType",
         {{"str", "天"}, {"type", "楷体"}},
         "天#天#0:1 2 3 4 5 6 7 8;\r\n1:9 10 11 12 13 14 15 16;\r\n#"},
        {"GetMHCoordsByType", {{"str", "天"}, {"type", "黑体"}}, "天#"},
        {"GetRules", {}, "规则一\n规则二"},
    };
    for (const auto& c : cases) {
        const auto answer = Call(c.operation, c.fields);
        EXPECT_EQ(answer.kind, ServiceAnswer::Kind::Text) << c.operation;
        EXPECT_EQ(answer.text, c.expected) << c.operation;
    }
}

TEST_F(ServiceLogicTest, NamesThatLeaveTheContentFolderAreRefused) {
    TempDir copy;
    std::filesystem::copy(FixtureContent().parent_path(), copy.path(),
                          std::filesystem::copy_options::recursive);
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
    EXPECT_EQ(Call("GetPageMargin", {{"id", "图片/猫.jpg"}, {"type", "jpg"}}).numbers,
              (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Call("GetPageMargin", {{"id", "T1"}, {"type", "题卡"}}).numbers, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Call("GetPageMargin", {{"id", "x"}, {"type", "wmf"}}).numbers, (std::vector<int>{20, 20, 20}));

    EXPECT_EQ(Call("GetTip", {{"flag", "version"}, {"version", "3.2.0.1"}}).texts,
              (std::vector<std::string>{"当前已是最新版本"}));
    EXPECT_EQ(Call("GetTip", {{"flag", "version"}, {"version", "1.0.0.0"}}).texts,
              (std::vector<std::string>{"无"}));
    EXPECT_EQ(Call("GetTip", {{"flag", "点数不足"}, {"version", "9"}}).texts.size(), 9u);
}

// Solves "a op b = c" with one "(   )" and returns the three numbers, or an empty list when the line is
// not of that form.
std::vector<int> SolveDrillLine(std::string line) {
    const auto gap = line.find("(   )");
    if (gap == std::string::npos || line.find('(', gap + 1) != std::string::npos) return {};
    line.replace(gap, 5, "?");
    std::istringstream in(line);
    std::string a, op, b, eq, c, rest;
    if (!(in >> a >> op >> b >> eq >> c) || (in >> rest) || eq != "=") return {};
    const auto value = [](const std::string& t) { return t == "?" ? -1 : std::stoi(t); };
    int x = value(a), y = value(b), z = value(c);
    if (op == "+" || op == "×") {
        const bool add = op == "+";
        if (x < 0) x = add ? z - y : z / y;
        if (y < 0) y = add ? z - x : z / x;
        if (z < 0) z = add ? x + y : x * y;
        return {x, y, z};
    }
    if (op == "-") {  // s - a = b, returned as a, b, s
        if (x < 0) x = y + z;
        if (y < 0) y = x - z;
        if (z < 0) z = x - y;
        return {y, z, x};
    }
    return {};
}

TEST_F(ServiceLogicTest, ArithmeticResourcesGetAFreshDrill) {
    const auto sums = Call("getContent", {{"id", "幼儿算术题/二十以内加减法"}});
    ASSERT_EQ(sums.kind, ServiceAnswer::Kind::Text);
    std::vector<std::string> lines;
    std::istringstream in(sums.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(static_cast<int>(lines.size()), kDrillLines);
    EXPECT_NE(sums.text.back(), '\n');
    for (const auto& line : lines) {
        const auto numbers = SolveDrillLine(line);
        ASSERT_EQ(numbers.size(), 3u) << line;
        EXPECT_GE(numbers[0], 1) << line;
        EXPECT_GE(numbers[1], 1) << line;
        EXPECT_EQ(numbers[0] + numbers[1], numbers[2]) << line;
        EXPECT_TRUE(numbers[2] >= 11 && numbers[2] <= 20) << line;
    }
    const auto table = Call("getContent", {{"id", "幼儿算术题/九九乘法表练习题"}});
    std::istringstream tableIn(table.text);
    for (std::string line; std::getline(tableIn, line);) {
        const auto numbers = SolveDrillLine(line);
        ASSERT_EQ(numbers.size(), 3u) << line;
        EXPECT_TRUE(numbers[0] >= 1 && numbers[0] <= 9 && numbers[1] >= 1 && numbers[1] <= 9) << line;
        EXPECT_EQ(numbers[0] * numbers[1], numbers[2]) << line;
    }
    EXPECT_EQ(Call("getContent", {{"id", "幼儿算术题/不存在"}}).kind, ServiceAnswer::Kind::Fault);
}

TEST_F(ServiceLogicTest, AdsComeRoundInTurn) {
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第一条广告");
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第二条广告");
    EXPECT_EQ(Call("GetAD", {{"name", "demo"}}).text, "第一条广告");
}

TEST_F(ServiceLogicTest, AccountAnswersInTheProgramsFormats) {
    EXPECT_EQ(Call("CheckLogin", {{"name", "demo"}, {"pw", "secret99"}}).text, "1\t登录成功");
    EXPECT_EQ(Call("CheckLogin", {{"name", "demo"}, {"pw", "nope"}}).text.rfind("0\t", 0), 0u);

    EXPECT_EQ(Call("UpdateUserInfo", {{"userName", "demo"},
                                      {"realName", "王小明"},
                                      {"email", "a@b.c"},
                                      {"address", "北京"},
                                      {"postcode", "100000"},
                                      {"telephone", "123"}})
                  .number,
              1);
    EXPECT_EQ(Call("GetUserInfo", {{"userName", "demo"}}).text, "王小明\ta@b.c\t北京\t100000\t123\t\tYQ7");
    EXPECT_EQ(Call("GetUserInfo", {{"userName", "nobody"}}).kind, ServiceAnswer::Kind::Fault);

    EXPECT_EQ(Call("ChargePoint", {{"name", "demo"}, {"code", kTestCode}}).number, kChargeOk);
    EXPECT_EQ(Call("GetPoint", {{"name", "demo"}}).number, 130);
    EXPECT_EQ(Call("ExchangeJifenPoint", {{"name", "demo"}}, {{"jifen", 450}, {"point", 50}}).number, 0);
    EXPECT_EQ(Call("ExchangeJifenPoint", {{"name", "demo"}}, {{"jifen", 1LL << 40}, {"point", 10}}).number,
              0);
    EXPECT_EQ(Call("writePrintLog", {{"id", "课文/春天"}, {"username", "demo"}}, {{"ncopy", 1}, {"npage", 5}})
                  .number,
              1);
    EXPECT_EQ(Call("GetPoint", {{"name", "demo"}}).number, 125);
    EXPECT_EQ(Call("UpdatePw", {{"userName", "demo"}, {"oldPw", "secret99"}, {"newPw", "newpass1"}}).number,
              1);
}

TEST_F(ServiceLogicTest, TableContentComesBackWithPinyin) {
    const auto reply = Call("RegisterZidingYi", {{"userName", "demo"},
                                                 {"title", "春天"},
                                                 {"content", "春天x"},
                                                 {"type", "自定义生字表"},
                                                 {"tag", ""}});
    ASSERT_EQ(reply.text, "1#\t#春天");
    EXPECT_EQ(Call("GetZDYResources", {{"userName", "demo"}, {"type", "自定义生字表"}}).text,
              "1#\t#春天#\t#自定义生字表");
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
