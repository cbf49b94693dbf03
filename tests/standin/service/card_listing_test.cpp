// The cards of the generator's catalogue as the service lists them: the folders their names make, in
// the tree's order, the names a listing cannot carry left out, and a card set per grade.
#include <gtest/gtest.h>

#include "standin/service/card_listing.h"

namespace kvr::standin {
namespace {

std::vector<std::string> Ids(const std::vector<ContentResource>& resources) {
    std::vector<std::string> ids;
    for (const auto& r : resources) ids.push_back(r.id);
    return ids;
}

TEST(CatalogueCards, FoldersAndTitlesFromTheNamesParts) {
    // Byte-order mark, CR LF, a repeated name (the first wins, as in the generator), a line that is no
    // card, and names that would break the listing or leave an empty folder name.
    const std::string catalogue =
        "\xEF\xBB\xBF$小学数学题-一年级-比较大小;0;0;2;20;一年级;比较大小;120;0;比较大小;比较;1;k;\r\n"
        "$提高注意力-宫格填数字4x4;4;4;1;2;注意力;视觉分辨;170;0;【宫格填数字】;宫格填数字;1;g;\r\n"
        "$小学数学题-一年级-比较大小;0;0;1;1;;;0;0;;;1;other;\r\n"
        "小学数学题-一年级-无标记;0;\r\n"
        "$汉字笔画-一年级上册;0;0;1;4;一年级;笔画;110;0;数一数笔画;填空;1;s;\n"
        "$坏#名;0;\r\n"
        "$坏\t名;0;\r\n"
        "$小学数学题--空;0;\r\n"
        "$结尾-;0;\r\n"
        "$;0;\r\n"
        "$没有分号\r\n"
        "$单名;0;\r\n";
    const auto cards = CatalogueCards(catalogue);
    ASSERT_EQ(cards.size(), 4u);
    const ContentResource expected[] = {
        {"题卡/小学数学题/一年级", "小学数学题-一年级-比较大小", "比较大小", "题卡"},
        {"题卡/提高注意力", "提高注意力-宫格填数字4x4", "宫格填数字4x4", "题卡"},
        {"题卡/汉字笔画", "汉字笔画-一年级上册", "一年级上册", "题卡"},
        {"题卡", "单名", "单名", "题卡"},
    };
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].folder, expected[i].folder) << i;
        EXPECT_EQ(cards[i].id, expected[i].id) << i;
        EXPECT_EQ(cards[i].title, expected[i].title) << i;
        EXPECT_EQ(cards[i].type, expected[i].type) << i;
    }
}

// New folders go after the sub-folders their parent lists already, so grades and kinds keep the
// tree's order; a card the resources list already keeps its place and title.
TEST(CatalogueCards, MergeKeepsTheTreesOrderAndTheListedCards) {
    std::vector<std::string> folders = {"作业本",        "题卡",  "题卡/小学数学题", "题卡/小学数学题/一年级",
                                        "题卡/汉字笔画", "合订本"};
    std::vector<ContentResource> resources = {
        {"作业本", "作业本/笔记本", "笔记本", "作业本"},
        {"题卡/小学数学题/一年级", "小学数学题-一年级-甲", "自己的标题", "题卡"},
    };
    const std::string catalogue =
        "$小学数学题-一年级-甲;\r\n"
        "$小学数学题-二年级-乙;\r\n"
        "$新类-丙;\r\n"
        "$汉字笔画-丁;\r\n"
        "$新类-子类-戊;\r\n";
    const auto sets = AddCatalogueCards(catalogue, folders, resources);
    EXPECT_TRUE(sets.empty()) << "no grade holds two cards";
    EXPECT_EQ(folders, (std::vector<std::string>{"作业本", "题卡", "题卡/小学数学题",
                                                 "题卡/小学数学题/一年级", "题卡/小学数学题/二年级",
                                                 "题卡/汉字笔画", "题卡/新类", "题卡/新类/子类", "合订本"}));
    EXPECT_EQ(Ids(resources),
              (std::vector<std::string>{"作业本/笔记本", "小学数学题-一年级-甲", "小学数学题-二年级-乙",
                                        "新类-丙", "汉字笔画-丁", "新类-子类-戊"}));
    EXPECT_EQ(resources[1].title, "自己的标题");
    EXPECT_EQ(resources[3].folder, "题卡/新类");
}

// Every grade folder of two cards or more gets a set of all its cards, the service's own included,
// at the top of the folder; a set the resources list already stays as it is.
TEST(CatalogueCards, ACardSetPerGrade) {
    std::vector<std::string> folders = {"题卡", "题卡/小学数学题", "题卡/小学数学题/二年级"};
    std::vector<ContentResource> resources = {
        {"题卡/小学数学题/二年级", "自己的卡", "自己的卡", "题卡"},
    };
    const std::string catalogue =
        "$小学数学题-一年级-甲;\r\n"
        "$小学数学题-二年级-乙;\r\n"
        "$小学数学题-一年级-丙;\r\n"
        "$小学数学题-三年级-丁;\r\n"
        "$提高注意力-戊;\r\n"
        "$提高注意力-己;\r\n";
    const auto sets = AddCatalogueCards(catalogue, folders, resources);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets.at("题卡/一年级数学题卡集"), "小学数学题-一年级-甲\n小学数学题-一年级-丙\n");
    EXPECT_EQ(sets.at("题卡/二年级数学题卡集"), "自己的卡\n小学数学题-二年级-乙\n");
    EXPECT_EQ(Ids(resources), (std::vector<std::string>{
                                  "题卡/二年级数学题卡集", "自己的卡", "题卡/一年级数学题卡集",
                                  "小学数学题-一年级-甲", "小学数学题-二年级-乙", "小学数学题-一年级-丙",
                                  "小学数学题-三年级-丁", "提高注意力-戊", "提高注意力-己"}));
    EXPECT_EQ(resources[0].folder, "题卡/小学数学题/二年级");
    EXPECT_EQ(resources[0].title, "二年级数学题卡集");
    EXPECT_EQ(resources[0].type, "题卡集");

    std::vector<ContentResource> listed = {{"题卡", "题卡/一年级数学题卡集", "我的集", "题卡集"}};
    std::vector<std::string> tree = {"题卡"};
    EXPECT_TRUE(AddCatalogueCards(catalogue, tree, listed).count("题卡/一年级数学题卡集") == 0);
    EXPECT_EQ(listed[0].title, "我的集");
}

}  // namespace
}  // namespace kvr::standin
