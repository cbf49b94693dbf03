// Fetching a text's glyph coordinates: its steps of six distinct characters, their title and
// comments, and what each step asks the service for.
#include "service/session/glyph_coords.h"

#include <memory>

#include "platform/text/text_codec.h"
#include "service/remote/remote_content.h"
#include "tests/service/session/session_fixture.h"

namespace {

TEST(GlyphCoordPlan, GroupsDistinctCharactersBySixInAscendingOrder) {
    const GlyphCoordPlan plan = PlanGlyphCoordFetch(L"春(chūn)天(tiān)", L"mlkjihgfedcbamlk", true);
    EXPECT_EQ(plan.title, L"获取“春天”");
    EXPECT_TRUE(plan.twoRows);
    ASSERT_EQ(plan.steps.size(), 3u);
    EXPECT_EQ(plan.steps[0].characters, L"abcdef");
    EXPECT_EQ(plan.steps[1].characters, L"ghijkl");
    EXPECT_EQ(plan.steps[2].characters, L"m");
    EXPECT_EQ(plan.steps[2].name, L"GetCoordsByWS");
    EXPECT_EQ(plan.steps[2].comment, L"获取字形坐标：m");

    EXPECT_EQ(PlanGlyphCoordFetch(L"~春(chūn)天(tiān", L"x", false).title, L"获取“~春天”");

    const GlyphCoordPlan repeated = PlanGlyphCoordFetch(L"", L"天天上", false);
    ASSERT_EQ(repeated.steps.size(), 1u);
    EXPECT_EQ(repeated.steps[0].characters, L"上天");
    EXPECT_EQ(repeated.title, L"获取“”");
}

TEST_F(SessionTest, AnEmptyTextSucceedsWithoutRunningSteps) {
    int runs = 0;
    const GlyphStepRunner previous =
        SetGlyphStepRunner([&](QWidget*, const GlyphCoordPlan&, int) { return ++runs, 1; });
    EXPECT_EQ(FetchGlyphCoords(nullptr, L"x", L"", -1, true), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(FetchGlyphCoords(nullptr, L"x", L"天", -1, true), 1);
    EXPECT_EQ(runs, 1);
    SetGlyphStepRunner(previous);
}

TEST_F(SessionTest, StepsFetchStrokesThenOutlinesAndOnlyWhatIsMissing) {
    SetGlyphFontFaceSource(nullptr);
    EXPECT_EQ(ExecuteGlyphCoordStep(*session_, L"天"), 1);
    EXPECT_EQ(Calls("GetMHCoordsByType"), 1);
    EXPECT_EQ(Calls("GetZXCoordsByType"), 1);
    std::wstring text;
    EXPECT_EQ(Local_GetCoords(*lib_, L'天', text, kResMh, L"楷体"), 1);
    EXPECT_EQ(text, L"0:1 2 3 4 5 6 7 8;\r\n1:9 10 11 12 13 14 15 16;\r\n");

    // Everything cached and current: the whole fetch runs and asks for nothing.
    const GlyphStepRunner previous = SetGlyphStepRunner([this](QWidget*, const GlyphCoordPlan& plan, int) {
        return RunGlyphStepsInOrder(plan, [this] { return std::make_unique<ServiceSession>(pool_, *lib_); });
    });
    EXPECT_EQ(FetchGlyphCoords(nullptr, L"天", L"天天", -1, false), 1);
    EXPECT_EQ(Control().TotalCalls(), 2);
    SetGlyphStepRunner(previous);

    // The strokes cannot be had: the outlines are not asked for and the fetch fails.
    TakeDown("GetMHCoordsByType");
    session_->Proxy()->interactive = false;
    EXPECT_EQ(ExecuteGlyphCoordStep(*session_, L"人"), 0);
    EXPECT_EQ(Calls("GetZXCoordsByType"), 1);
}

TEST_F(SessionTest, AFaceSwitchDuringAStepFilesTheAnswerUnderTheFaceItWasAskedFor) {
    // Every read of the setting gives the other face, as if the user switched it meanwhile.
    auto reads = std::make_shared<int>(0);
    SetGlyphFontFaceSource([reads] { return std::wstring(++*reads % 2 ? L"楷体" : L"仿宋"); });
    EXPECT_EQ(session_->FetchCoords(L"天", kResMh), 1);
    SetGlyphFontFaceSource(nullptr);
    const auto sent = Control().Captured("GetMHCoordsByType");
    ASSERT_EQ(sent.size(), 1u);
    std::wstring text;
    EXPECT_EQ(Local_GetCoords(*lib_, L'天', text, kResMh, kvr::Utf8ToWide(sent[0].request.Text("type"))), 1)
        << "the answer is filed under the face the request named";
}

}  // namespace
