// Bringing the outline ("lk") and stroke ("mh") coordinates of a text's distinct characters into the
// resource library, as steps of six characters each that ask a session for what is missing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class ServiceSession;

inline constexpr size_t kGlyphCharsPerStep = 6;

// One step: its operation name, the comment its progress row shows and its characters.
struct GlyphCoordStep {
    std::wstring name;
    std::wstring comment;
    std::wstring characters;
};

struct GlyphCoordPlan {
    // "获取“" + the display name without its bracketed annotations + "”".
    std::wstring title;
    std::vector<GlyphCoordStep> steps;
    bool twoRows = false;
};

// The text's distinct characters in ascending order, six to a step.
GlyphCoordPlan PlanGlyphCoordFetch(const std::wstring& displayName, const std::wstring& characters,
                                   bool twoRows);

// One step's work on its own session: "mh" for the group and, when that succeeded, "lk".
int ExecuteGlyphCoordStep(ServiceSession& session, const std::wstring& characters);

// Runs the steps in order, each on a session of its own from makeSession, stopping at the first that
// fails; 1 when all succeeded.
int RunGlyphStepsInOrder(const GlyphCoordPlan& plan,
                         const std::function<std::unique_ptr<ServiceSession>()>& makeSession);

// Runs a plan's steps (parent window or none, plan, parent progress segment); 1 when all succeeded.
using GlyphStepRunner = std::function<int(QWidget* parent, const GlyphCoordPlan& plan, int segment)>;
// Installs the runner (the transaction manager's); empty: each step in order on the calling thread,
// stopping at the first that fails. Returns the previous runner.
GlyphStepRunner SetGlyphStepRunner(GlyphStepRunner runner);

// 1 when every step succeeded or there was nothing to fetch, else 0.
int FetchGlyphCoords(QWidget* parent, const std::wstring& displayName, const std::wstring& characters,
                     int segment, bool twoRows);
