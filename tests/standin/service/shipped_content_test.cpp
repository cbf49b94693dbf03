// The service over the content the repository ships: every folder is reachable from the root, and every
// resource a parent can pick is answered (texts, pictures, exercise-book pages), as the program asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "standin/service/service_logic.h"
#include "tests/standin/service/temp_dir.h"

namespace kvr::standin {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ShippedContentTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        library_ = new ContentLibrary;
        std::string error;
        ASSERT_TRUE(library_->Load(std::filesystem::path(KVR_TEST_SOURCE) / "data" / "content", error))
            << error;
    }
    static void TearDownTestSuite() { delete library_; }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.Open(dir_.path() / "s.db", HashStrength::Min, error));
        logic_ = std::make_unique<ServiceLogic>(store_, *library_, config_, "http://127.0.0.1:1/kelvaronWS/");
    }
    ServiceAnswer Call(const std::string& operation, std::map<std::string, std::string> texts) {
        return logic_->Handle({operation, std::move(texts), {}});
    }

    static ContentLibrary* library_;
    TempDir dir_;
    ServiceConfig config_;
    AccountStore store_;
    std::unique_ptr<ServiceLogic> logic_;
};
ContentLibrary* ShippedContentTest::library_ = nullptr;

TEST_F(ShippedContentTest, EveryFolderAndResourceIsAnswered) {
    static const std::set<std::string> kTextTypes = {"课文",     "唐诗", "生字表",     "文本",
                                                     "舒尔特表", "book", "算术练习题", "题卡集"};
    static const std::set<std::string> kPictureTypes = {"jpg", "简笔画"};
    std::set<std::string> types;
    std::vector<std::string> pending = {""};
    int folders = 0;
    while (!pending.empty() && folders < 1000) {
        const std::string folder = pending.back();
        pending.pop_back();
        ++folders;
        for (const auto& name : Lines(Call("getNextOptions", {{"k", folder}}).text)) {
            ASSERT_FALSE(name.empty()) << "an empty folder name under \"" << folder << "\"";
            pending.push_back(folder.empty() ? name : folder + "/" + name);
        }
        for (const auto& line : Lines(Call("getResources", {{"rl", folder}}).text)) {
            const auto first = line.find("#\t#"), second = line.find("#\t#", first + 3);
            ASSERT_NE(second, std::string::npos) << line;
            const std::string id = line.substr(0, first), type = line.substr(second + 3);
            types.insert(type);
            EXPECT_EQ(Call("GetTitleType", {{"id", id}}).text, line.substr(first + 3)) << id;
            if (kTextTypes.count(type)) {
                const auto content = Call("getContent", {{"id", id}});
                EXPECT_EQ(content.kind, ServiceAnswer::Kind::Text) << id;
                EXPECT_FALSE(content.text.empty()) << id;
                if (type == "课文" || type == "唐诗" || type == "生字表") {
                    EXPECT_EQ(content.text.rfind("~", 0), 0u) << id;
                }
            }
            if (kPictureTypes.count(type)) {
                const auto file = Call("getSysBinFile", {{"filename", id}});
                ASSERT_EQ(file.kind, ServiceAnswer::Kind::Bytes) << id;
                EXPECT_EQ(file.text.rfind("\xFF\xD8", 0), 0u) << id;
            }
            if (type == "作业本") {
                const std::string title = line.substr(first + 3, second - first - 3);
                EXPECT_EQ(Call("getSysBinFile", {{"filename", title + ".jpg"}}).kind,
                          ServiceAnswer::Kind::Bytes)
                    << title;
            }
        }
    }
    std::ifstream listed(std::filesystem::path(KVR_TEST_SOURCE) / "data" / "content" / "folders.tsv");
    int listedFolders = 0;
    for (std::string line; std::getline(listed, line);) listedFolders += !line.empty() && line[0] != '#';
    EXPECT_EQ(folders, listedFolders + 1);  // the root as well
    for (const char* type : {"课文", "唐诗", "生字表", "文本", "舒尔特表", "算术练习题", "作业本", "简笔画",
                             "jpg", "题卡", "题卡集", "book", "成语填空"}) {
        EXPECT_TRUE(types.count(type)) << type;
    }
}

TEST_F(ShippedContentTest, StartUpPicturesTipsAndGlyphsAreThere) {
    for (const char* name : {"home.jpg", "预览_缺省图片.jpg", "预览_笔记本.jpg", "预览_拼音本.jpg",
                             "预览_作文本.jpg", "预览_数学作业本.jpg", "预览_五线谱.jpg", "预览_英文本.jpg",
                             "预览_田字格练习本.jpg", "预览_生字本.jpg"}) {
        EXPECT_EQ(Call("getSysBinFile", {{"filename", name}}).kind, ServiceAnswer::Kind::Bytes) << name;
    }
    const auto version = Call("GetTip", {{"flag", "version"}, {"version", "3.2.0.0"}}).texts;
    ASSERT_EQ(version.size(), 1u);
    EXPECT_FALSE(version[0].empty());
    EXPECT_EQ(Call("GetTip", {{"flag", "点数不足"}, {"version", "3.2.0.0"}}).texts.size(), 9u);
    EXPECT_FALSE(Call("GetAD", {{"name", "demo"}}).text.empty());
    for (const char* face : {"楷体", "仿宋"}) {
        for (const char* kind : {"GetZXCoordsByType", "GetMHCoordsByType"}) {
            const std::string answer = Call(kind, {{"str", "永"}, {"type", face}}).text;
            EXPECT_EQ(answer.rfind("永#永#", 0), 0u) << face << kind;
            EXPECT_NE(answer.find("\r\n"), std::string::npos) << face << kind;
        }
    }
}

// The program shows the service's pages from its own copies, by the file name the address ends in.
TEST_F(ShippedContentTest, EveryInformationPageTheServiceNamesShipsWithTheProgram) {
    const std::filesystem::path shipped = KVR_WEB_PAGE_DIR;
    const auto page = [&](const std::string& address) {
        std::ifstream in(shipped / address.substr(address.rfind('/') + 1), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* key : {"helpInfo", "webInfo", "default", "永", "\xF0\xA0\x80\x80"}) {
        EXPECT_FALSE(page(Call("GetWebUrl", {{"key", key}}).text).empty()) << key;
    }
    EXPECT_FALSE(page("error.htm").empty());

    struct Case {
        const char* character;
        const char* pinyin;
        const char* strokes;
    };
    const Case cases[] = {{"天", "tiān", "<td>4</td></tr>\n<tr><td>笔画</td><td>横、横、撇、点</td>"},
                          {"地", "dì", "<td>6</td></tr>\n<tr><td>笔画</td><td>横、竖、横、折、竖、折</td>"}};
    std::set<std::string> names;
    for (const Case& c : cases) {
        const std::string address = Call("GetWebUrl", {{"key", c.character}}).text;
        names.insert(address);
        const std::string text = page(address);
        EXPECT_NE(text.find(std::string(">") + c.character + "</p>"), std::string::npos) << c.character;
        EXPECT_NE(text.find(c.pinyin), std::string::npos) << c.character;
        EXPECT_NE(text.find(c.strokes), std::string::npos) << text;
    }
    EXPECT_EQ(names.size(), 2u) << "each character has its own page";
}

// Every card of the card generator's catalogue is listed once, in the folder a parent looks in, and
// every grade of the mathematics cards has a card set of all its cards.
TEST_F(ShippedContentTest, EveryCatalogueCardIsListedWhereAParentLooks) {
    std::ifstream catalogue(std::filesystem::path(KVR_TEST_SOURCE) / "data" / "lib" / "TiKaInfor.txt");
    std::vector<std::string> ids;
    for (std::string line; std::getline(catalogue, line);) {
        const size_t dollar = line.find('$');
        if (dollar != std::string::npos && dollar <= 3)
            ids.push_back(line.substr(dollar + 1, line.find(';') - dollar - 1));
    }
    ASSERT_EQ(ids.size(), 51u);
    EXPECT_EQ(Lines(Call("getNextOptions", {{"k", "题卡"}}).text),
              (std::vector<std::string>{"小学数学题", "汉字笔画", "提高注意力"}));
    EXPECT_EQ(Lines(Call("getNextOptions", {{"k", "题卡/小学数学题"}}).text),
              (std::vector<std::string>{"一年级", "二年级", "三年级", "四年级", "五年级", "六年级"}));
    for (const std::string& id : ids) {
        const size_t dash = id.rfind('-');
        std::string folder = "题卡/" + id.substr(0, dash);
        for (char& c : folder) c = c == '-' ? '/' : c;
        const std::string title = id.substr(dash + 1);
        EXPECT_EQ(Call("GetTitleType", {{"id", id}}).text, title + "#\t#题卡") << id;
        const auto listed = Lines(Call("getResources", {{"rl", folder}}).text);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id + "#\t#" + title + "#\t#题卡"), 1) << id;
    }
    for (const char* grade : {"一年级", "二年级", "三年级", "四年级", "五年级", "六年级"}) {
        const std::string folder = std::string("题卡/小学数学题/") + grade;
        const auto listed = Lines(Call("getResources", {{"rl", folder}}).text);
        ASSERT_FALSE(listed.empty()) << grade;
        const std::string set = std::string("题卡/") + grade + "数学题卡集";
        EXPECT_EQ(listed.front(), set + "#\t#" + grade + "数学题卡集#\t#题卡集");
        std::string cards;
        for (size_t i = 1; i < listed.size(); ++i)
            cards += listed[i].substr(0, listed[i].find("#\t#")) + "\n";
        EXPECT_EQ(Call("getContent", {{"id", set}}).text, cards) << grade;
    }
}

}  // namespace
}  // namespace kvr::standin
