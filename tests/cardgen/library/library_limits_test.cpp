// Counts from the library files beyond what a page holds: the records are rejected before anything
// is generated, so the card fails at once instead of crashing, stalling or writing a huge page.
#include "cardgen/library/library_limits.h"

#include <gtest/gtest.h>

#include "cardgen/card_driver.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pages/attention_generators.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/lib_fixture.h"

namespace pelgrum {
namespace {

class OversizedRecords : public LibFolder {
  protected:
    bool MakeCard(const std::wstring& card) {
        CardRequest request;
        request.questionPath = PathToWide(Folder() / "q.wmf");
        request.answerPath = PathToWide(Folder() / "a.wmf");
        request.pageWidth = 496;
        request.pageHeight = 702;
        return GenerateTikaCard(BaseDir(), card, request);
    }
};

TEST_F(OversizedRecords, CardsFailCleanly) {
    WriteLib("TiKaInfor.txt", {"$提高注意力-宫格;4;4;1;1;;;170;0;规则;宫格填数字;1;宫格;",
                               "$提高注意力-读数字;0;0;1;1;;;110;0;规则;单表字符串;1;读数字;",
                               "$提高注意力-数字串;0;0;1;1;;;110;0;规则;双表字符串;1;数字串;",
                               "$提高注意力-连加;3;100000;1;3;;;120;0;规则;单行加减法;1;连加;",
                               "$小学数学题-连加;0;0;1;1;;;120;0;连加;填空;1;连加算式;",
                               "$小学数学题-多列;0;0;1000;10;;;120;0;多列;填空;1;连加算式;"});
    WriteLib("ConcentrationLib.txt",
             {"宫格;0;;1;视觉分辨/填数字;46341;46341;;;", "读数字;10000000;;0;读数字;0;0;;;",
              "数字串;10;;0;视觉分辨/数字串数目;3000;3000;;;", "连加;0;;0;加减法;1;0;加法;;"});
    WriteLib("TikaLib.txt",
             {"连加算式;0;0;100;0;0;100000;100;1;3;0;0;0;0;0;0;算式;整数;加法运算;普通加法;挖空填空;;;;;;;;"
              ";;;;;;从大到小;真分数;无括号;;;;;;;;;;\\lib\\ShengZiBiao.txt;;"});
    WriteLib("TiXingShuoMing.txt", {"规则", "第一条", "第二条", "$"});
    for (const wchar_t* card : {L"$提高注意力-宫格", L"$提高注意力-读数字", L"$提高注意力-数字串",
                                L"$提高注意力-连加", L"$小学数学题-连加", L"$小学数学题-多列"}) {
        EXPECT_FALSE(MakeCard(card)) << kvr::WideToUtf8(card);
        EXPECT_FALSE(std::filesystem::exists(Folder() / "q.wmf"));
    }
}

TEST(GridSizes, ProductsBeyondIntegersAreRefused) {
    AttentionItem item;
    item.integer = {0, 1, 46341, 46341};
    AttentionQuestion out;
    EXPECT_FALSE(GenerateNumberGridFill(item, out));
    item.integer = {10, 0, 46341, 46341};
    EXPECT_FALSE(GenerateDigitPairCount(item, out));
}

TEST(LibraryLimits, ShippedSizesPassAndPageSizesAreNamed) {
    AttentionItem item;
    item.text[1] = L"视觉分辨/填数字";
    item.integer = {0, 1, 4, 4};
    EXPECT_EQ(AttentionItemLimitProblem(item), "");
    item.integer = {0, 1, 46341, 4};
    EXPECT_EQ(AttentionItemLimitProblem(item), "rows 46341 is outside 0..12");
    CardInfo card;
    card.questionCount = 20;
    card.columns = 2;
    EXPECT_EQ(CardLimitProblem(card, false), "");
    card.columns = 1000;
    EXPECT_EQ(CardLimitProblem(card, false), "columns 1000 is outside 1..6");
    card.integer = {3, 100000};
    EXPECT_EQ(CardLimitProblem(card, true), "integer 1 100000 is outside 0..32");
}

}  // namespace
}  // namespace pelgrum
