#include <gtest/gtest.h>

#include "cardgen/library/content_texts.h"

using namespace pelgrum;

TEST(ContentKind, WholeIdsOnly) {
    struct Case {
        std::wstring id;
        std::wstring kind;
    } cases[] = {
        {L"小学成语填空练习题/成语填空", L"成语填空"},
        {L"益智—提高注意力/舒尔特表", L"舒尔特表"},
        {L"益智—提高注意力/舒尔特表使用说明", L"文本"},
        {L"作业本/田字格练习本", L"作业本"},
        {L"幼儿算术题/九九乘法表练习题", L"算术练习题"},
        {L"幼儿算术题/十以内加减法 ", L""},
        {L"益智-提高注意力/舒尔特表", L""},  // ASCII hyphen instead of the dash
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentKindOf(c.id), c.kind);
    EXPECT_EQ(GetLibContent(L"作业本/笔记本", L"/base"), L"");
    EXPECT_EQ(GetLibContent(L"unknown", L"/base"), L"");
}
