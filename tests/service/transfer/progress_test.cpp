// Progress weights and kinds, the progress description writers, the progress model fed by them, and
// the download window's display texts.
#include <gtest/gtest.h>

#include "service/transfer/download_wnd.h"
#include "service/transfer/progress_info.h"
#include "service/transfer/progress_model.h"
#include "service/transfer/trans_operation.h"

namespace {

struct Ops {
    explicit Ops(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names)
            owned.push_back(std::make_unique<WSTransOperation>(name, L"", nullptr));
        for (auto& op : owned) list.push_back(op.get());
    }
    std::vector<std::unique_ptr<WSTransOperation>> owned;
    std::vector<WSTransOperation*> list;
};

kvr::RECT Client() {
    kvr::RECT r;
    r.right = 502;
    r.bottom = 107;
    return r;
}

}  // namespace

TEST(ProgressTables, WeightsAndTypeCodes) {
    struct Row {
        const wchar_t* name;
        int weight;
        int code;
    };
    const Row rows[] = {
        {L"GetImgDpi", 1, 0},        {L"GetPageMargin", 1, 0},
        {L"GetWmfPageMargin", 1, 6}, {L"GetTikaFileName", 1, 6},
        {L"PrintPuzzle", 2, 7},      {L"PrintWenBen", 2, 1},
        {L"PrintSuanShu", 2, 9},     {L"PrintWmf", 10, 5},
        {L"PrintPictrue", 50, 4},    {L"GetCoordsByWS", 50, 2},
        {L"PrintJpg", 100, 3},       {L"PrintBook", 100, 0},
        {L"笔记本", 100, 10},        {L"数学作业本", 100, 11},
        {L"作文本", 100, 12},        {L"生字本", 100, 13},
        {L"拼音本", 100, 14},        {L"英文本", 100, 15},
        {L"五线谱", 100, 16},        {L"田字格练习本", 100, 17},
        {L"printjpg", 1, 0},         {L"", 1, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetOperationWeight(row.name), row.weight) << std::wstring(row.name).size();
        EXPECT_EQ(GetOperationTypeCode(row.name), row.code);
    }
    EXPECT_EQ(SumOperationWeights(Ops({L"PrintJpg", L"PrintWmf", L"x"}).list), 111);
    EXPECT_EQ(SumOperationWeights({}), 0);
}

TEST(ProgressText, GroupTextRatiosAddUpAndOperationsLearnTheirGroup) {
    std::wstring text;
    Ops one({L"PrintJpg"});
    BuildGroupProgressText(text, 0, 0, -1, -1, one.list, L"'t'");
    EXPECT_EQ(
        text,
        L"progress=((level=0,id=0,parentPgID=-1,parentSegID=-1,comment='t',seg=(id=(0),ratio=(1.000))))");

    Ops three({L"PrintJpg", L"PrintWmf", L"PrintWmf"});
    BuildGroupProgressText(text, 4, 1, 0, 2, three.list, L"' '");
    EXPECT_EQ(text,
              L"progress=((level=1,id=4,parentPgID=0,parentSegID=2,comment=' ',seg=(id=(0,1,2),"
              L"ratio=(0.833,0.083,0.083))))");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three.list[i]->segID, i);
        EXPECT_EQ(three.list[i]->pgID, 4);
        EXPECT_EQ(three.list[i]->parentPgID, 0);
        EXPECT_EQ(three.list[i]->parentSegID, 2);
        EXPECT_EQ(three.list[i]->level, 1);
    }
    BuildGroupProgressText(text, 0, 0, -1, -1, {}, L"''");
    EXPECT_TRUE(text.empty());
}

// Titles come from the service: any character in them must leave the description readable.
TEST(ProgressText, HostileTitleKeepsEverySegment) {
    Ops three({L"PrintJpg", L"PrintJpg", L"PrintJpg"});
    const std::wstring title = L"a,b=c(d)e)'f\"g\\h";
    std::wstring text;
    BuildGroupProgressText(text, 0, 0, -1, -1, three.list, QuoteProgressComment(title));
    ProgressModel model(2, false);
    model.Layout(Client());
    model.AddGroups(text);
    const auto bar = model.Bar(0);
    ASSERT_EQ(bar.segments.size(), 3u);
    EXPECT_EQ(bar.comment, L"a，b＝c（d）e）＇f＂g＼h");
    EXPECT_EQ(model.NextGroupId(), 1);
}

TEST(ProgressModel, SegmentsCoverTheBarAndFillTheirParents) {
    ProgressModel model(2, false);
    model.Layout(Client());
    model.AddGroups(
        L"progress=((level=0,id=0,parentPgID=-1,parentSegID=-1,comment='',"
        L"seg=(id=(0,1,2),ratio=(0.333,0.333,0.333))))");
    const auto root = model.Bar(0);
    ASSERT_EQ(root.segments.size(), 3u);
    EXPECT_EQ(root.segments.front().left, root.bar.left + 2);
    EXPECT_EQ(root.segments.back().right, root.bar.right - 2);
    EXPECT_EQ(root.segments[1].left, root.segments[0].right);

    // A child group under segment 1 fills it by its own weighted fraction, clamped.
    model.AddGroups(
        L"progress=((level=1,id=1,parentPgID=0,parentSegID=1,comment='',"
        L"seg=(id=(0,1),ratio=(0.5,0.5))))");
    model.SetItemProgress(1, 0, L"", 7.0);
    auto child = model.Bar(1);
    EXPECT_EQ(child.segments[0].fill, child.segments[0].right);
    EXPECT_NEAR(model.GroupPercent(1), 50.0, 1.0);
    auto parent = model.Bar(0).segments[1];
    EXPECT_NEAR(parent.fill - parent.left, (parent.right - parent.left) / 2, 1);
    model.SetItemProgress(1, 1, L"", 1.0);
    parent = model.Bar(0).segments[1];
    EXPECT_EQ(parent.fill, parent.right);
    model.SetItemProgress(1, 1, L"", -3.0);
    EXPECT_EQ(model.Bar(1).segments[1].fill, model.Bar(1).segments[1].left);
    EXPECT_NEAR(model.GroupPercent(0), 16.7, 1.0);
}

TEST(ProgressModel, GroupsRowsTitlesAndBadDescriptions) {
    ProgressModel model(2, false);
    model.Layout(Client());
    model.AddGroups(
        L"progress=((level=0,id=0,parentPgID=-1,parentSegID=-1,comment='root',seg=(id=(0),ratio=(1.0))))");
    model.AddGroups(
        L"progress=((level=1,id=1,parentPgID=0,parentSegID=0,comment=' ',seg=(id=(0),ratio=(1.0))))");
    model.AddGroups(
        L"progress=((level=3,id=2,parentPgID=1,parentSegID=0,comment='',seg=(id=(0,1,2),ratio=(1.0))))");
    // An id already known keeps its first group.
    model.AddGroups(
        L"progress=((level=0,id=1,parentPgID=-1,parentSegID=-1,comment='x',seg=(id=(0),ratio=(1.0))))");
    EXPECT_EQ(model.NextGroupId(), 3);
    EXPECT_EQ(model.GetGroupLevel(1), 1);
    EXPECT_EQ(model.GetGroupLevel(9), -1);
    EXPECT_EQ(model.RootGroupId(), 0);
    EXPECT_EQ(model.ParentGroupId(2), 1);
    EXPECT_EQ(model.ParentGroupId(0), -1);
    // Level 3 of a two-row control sits on the last row.
    EXPECT_EQ(model.Bar(2).bar.top, model.RowRect(1).top + ProgressModel::kTitleHeight);
    // Fewer ratios than ids: the missing weights are 0 and nothing is read past the list.
    EXPECT_EQ(model.Bar(2).segments.size(), 3u);
    EXPECT_EQ(model.Bar(2).segments.back().right, model.Bar(2).bar.right - 2);

    // An item's text titles its parent unless that is the tree's root.
    model.SetItemProgress(2, 0, L"inner item", 0.5);
    EXPECT_EQ(model.Bar(1).comment, L"inner item");
    model.SetItemProgress(1, 0, L"outer item", 0.5);
    EXPECT_EQ(model.Bar(1).comment, L"outer item");
    EXPECT_EQ(model.Bar(0).comment, L"root");

    model.AddGroups(L"progress=((level=0,id=7,comment='open");
    model.AddGroups(L"nonsense");
    EXPECT_EQ(model.NextGroupId(), 3);
}

TEST(ProgressModel, SpeedAndDurations) {
    const std::pair<long long, const wchar_t*> durations[] = {
        {3725, L"1时2分5秒"}, {65, L"1分5秒"}, {5, L"5秒"}, {0, L"0秒"}, {3600, L"1时0分0秒"}, {-1, L""}};
    for (const auto& [seconds, text] : durations) EXPECT_EQ(DurationText(seconds), text) << seconds;

    ProgressModel model(2, false);
    model.Layout(Client());
    model.AddGroups(
        L"progress=((level=0,id=0,parentPgID=-1,parentSegID=-1,comment='',seg=(id=(0),ratio=(1.0))))");
    auto texts = model.UpdateSpeed(10);
    EXPECT_EQ(texts.speed, L"10 KB/s(平均:10 KB/s)");
    EXPECT_EQ(texts.elapsed, L"0秒");
    EXPECT_EQ(texts.remaining, L"0秒");
    model.SetItemProgress(0, 0, L"", 0.25);
    texts = model.UpdateSpeed(20);
    EXPECT_EQ(texts.speed, L"20 KB/s(平均:15 KB/s)");
    EXPECT_EQ(texts.elapsed, L"2秒");
    EXPECT_EQ(texts.remaining, L"6秒");
}

TEST(DownloadTexts, ItemDisplayTextSizeTextAndShortening) {
    struct Row {
        const wchar_t* text;
        int code;
        bool withSize;
        long long size;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"pics/a/b.jpg", 3, false, 0, L"获取“b.jpg”"},
        {L"pics/a/b.jpg", 5, false, 0, L"pics/a/b.jpg"},
        {L"pics/a/b.jpg", 6, true, 0, L"pics/a/b.jpg"},
        {L"line\none", 0, true, 1023, L"lineone(1023 B)"},
        {L"x", 0, true, 1024, L"x(1.0 KB)"},
        {L"x", 0, true, 1048576, L"x(1.0 MB)"},
        {L"x", 0, true, 70000, L"x(68.4 KB)"},
        {L"x", 0, false, 70000, L"x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ItemDisplayText(row.text, row.code, row.withSize, row.size), row.expected) << row.expected;

    // 40 characters, 10 of them quoted: 4 go from the start of the quoted part.
    const std::wstring forty = std::wstring(20, L'a') + L"“0123456789”" + std::wstring(8, L'b');
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(ShortenQuotedName(forty), std::wstring(20, L'a') + L"“…456789”" + std::wstring(8, L'b'));
    // A quoted part shorter than the excess is emptied; nothing outside it is cut.
    const std::wstring longRest = std::wstring(50, L'a') + L"“xy”";
    EXPECT_EQ(ShortenQuotedName(longRest), std::wstring(50, L'a') + L"“…”");
    const std::wstring plain(50, L'c');
    EXPECT_EQ(ShortenQuotedName(plain), plain);
    EXPECT_EQ(ShortenQuotedName(L"“short”"), L"“short”");
}
