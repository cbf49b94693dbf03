/*
 * Plans and runs the fetch of a text's glyph coordinates. PlanGlyphCoordFetch sorts the distinct
 * characters into groups of kGlyphCharsPerStep. FetchGlyphCoords hands the plan to the installed
 * runner or, when none is installed, runs each step in order on a fresh ServiceSession. The runner
 * is process-wide state guarded by g_runnerLock.
 */
#include "service/session/glyph_coords.h"

#include <mutex>

#include "service/session/local_cache.h"
#include "service/session/service_session.h"

namespace {

std::mutex g_runnerLock;
GlyphStepRunner g_runner;

// Every "(…)" that follows a character is its annotation; an unclosed one runs to the end.
std::wstring PlainName(const std::wstring& displayName) {
    std::wstring plain;
    for (size_t i = 0; i < displayName.size(); ++i) {
        // A "(" at position 0 is kept as text; any later "(" starts an annotation that is skipped
        // through its ")". Examples: "Name(a)B" gives "NameB", "(x)y" stays whole, and "A(b" gives
        // "A".
        if (displayName[i] != L'(' || i == 0) {
            plain += displayName[i];
            continue;
        }
        const size_t close = displayName.find(L')', i);
        if (close == std::wstring::npos) break;
        i = close;
    }
    return plain;
}

}  // namespace

GlyphCoordPlan PlanGlyphCoordFetch(const std::wstring& displayName, const std::wstring& characters,
                                   bool twoRows) {
    GlyphCoordPlan plan;
    plan.title = L"获取“" + PlainName(displayName) + L"”";
    plan.twoRows = twoRows;
    std::wstring distinct = characters;
    // Example: "cabac" becomes "abc", one step; thirteen distinct characters make steps of 6, 6
    // and 1.
    SortUniqueChars(distinct);
    for (size_t at = 0; at < distinct.size(); at += kGlyphCharsPerStep) {
        const std::wstring group = distinct.substr(at, kGlyphCharsPerStep);
        plan.steps.push_back({L"GetCoordsByWS", L"获取字形坐标：" + group, group});
    }
    return plan;
}

int ExecuteGlyphCoordStep(ServiceSession& session, const std::wstring& characters) {
    // "mh" is fetched first, and "lk" only when mh returned 1. Any other result from either counts
    // as failure.
    if (session.FetchCoords(characters, kResMh) != 1) return 0;
    return session.FetchCoords(characters, kResLk) == 1 ? 1 : 0;
}

int RunGlyphStepsInOrder(const GlyphCoordPlan& plan,
                         const std::function<std::unique_ptr<ServiceSession>()>& makeSession) {
    for (const GlyphCoordStep& step : plan.steps) {
        // Each step gets a new session that is destroyed at the end of its iteration; a null
        // session fails the whole run.
        const std::unique_ptr<ServiceSession> session = makeSession();
        if (!session || ExecuteGlyphCoordStep(*session, step.characters) != 1) return 0;
    }
    return 1;
}

GlyphStepRunner SetGlyphStepRunner(GlyphStepRunner runner) {
    std::lock_guard<std::mutex> hold(g_runnerLock);
    // After the swap, the old runner sits in the parameter and is returned.
    std::swap(g_runner, runner);
    return runner;
}

int FetchGlyphCoords(QWidget* parent, const std::wstring& displayName, const std::wstring& characters,
                     int segment, bool twoRows) {
    if (characters.empty()) return 1;
    const GlyphCoordPlan plan = PlanGlyphCoordFetch(displayName, characters, twoRows);
    GlyphStepRunner runner;
    {
        std::lock_guard<std::mutex> hold(g_runnerLock);
        // The runner is copied under the lock and called outside it. A runner may therefore
        // install another without deadlock, and a later SetGlyphStepRunner does not change a fetch
        // already under way.
        runner = g_runner;
    }
    const int result = runner ? runner(parent, plan, segment)
                              : RunGlyphStepsInOrder(plan, [] { return std::make_unique<ServiceSession>(); });
    // Any runner result other than 1 is reported as 0.
    return result == 1 ? 1 : 0;
}
