#include "cardgen/generators/pattern_fill.h"

#include <algorithm>
#include <limits>
#include <string>

#include "cardgen/runtime/cs_random.h"
#include "cardgen/runtime/redraw_limit.h"

namespace pelgrum {

namespace {

// Rules 0, 1, 4, 5: v[0] is moved by `shift` until its remainder by 2 is `wanted` (read again before
// every member), and each member adds the difference of its place.
std::vector<int64_t> ParityRow(int64_t start, int32_t n, int32_t wanted, int32_t shift,
                               int64_t (*difference)(int32_t)) {
    std::vector<int64_t> v(static_cast<size_t>(n));
    v[0] = start;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[0] % 2 != wanted) v[0] += shift;
        v[i] = v[i - 1] + difference(static_cast<int32_t>(i));
    }
    return v;
}

std::vector<int64_t> SumRow(int64_t start, int32_t n) {
    std::vector<int64_t> v(static_cast<size_t>(n));
    v[0] = start;
    v[1] = start + 1;
    for (size_t i = 2; i < v.size(); ++i) v[i] = v[i - 2] + v[i - 1];
    return v;
}

bool Printable(const std::vector<int64_t>& row) {
    return std::all_of(row.begin(), row.end(),
                       [](int64_t v) { return v >= 0 && v <= std::numeric_limits<int32_t>::max(); });
}

}  // namespace

std::vector<int64_t> PatternRow(int32_t rule, const QuestionTemplate& t) {
    const int32_t n = t.integer[4];
    if (n < 2) return {};
    std::vector<int64_t> row;
    switch (rule) {
        case 0:
        case 1:
            row = ParityRow(CSRandom::Next(t.integer[0], t.integer[1]), n, rule == 0 ? 1 : 0, 1,
                            [](int32_t) -> int64_t { return 2; });
            break;
        case 2:
        case 7:
            row = SumRow(CSRandom::Next(t.integer[0], t.integer[1]), n);
            break;
        case 3: {
            const int64_t step = CSRandom::Next(t.integer[2], t.integer[3]);
            const int64_t start = CSRandom::Next(t.integer[0], t.integer[1]);
            // A step of 0 or less is no rule a child can continue.
            if (step <= 0) return {};
            for (int32_t i = 0; i < n; ++i) row.push_back(start + step * i);
            break;
        }
        case 4:
            row = ParityRow(CSRandom::Next(t.integer[0] + 1, t.integer[1]), n, 0, -1,
                            [](int32_t i) -> int64_t { return 2 * i; });
            break;
        case 5:
            row = ParityRow(CSRandom::Next(t.integer[0] + 1, t.integer[1]), n, 1, -1,
                            [](int32_t i) -> int64_t { return 2 * i + 1; });
            break;
        case 6: {
            int64_t v = CSRandom::Next(t.integer[0], t.integer[1]);
            for (int32_t i = 0; i < n; ++i) row.push_back(v += i);
            break;
        }
        default:
            return {};
    }
    if (!Printable(row)) return {};
    return row;
}

std::unique_ptr<Question> GeneratePatternFill(const QuestionTemplate& t) {
    // Two numbers show no rule.
    if (t.integer[4] < 3) return nullptr;
    for (int32_t attempt = 0; attempt < kMaxRedrawAttempts; ++attempt) {
        const int32_t rule = CSRandom::Next(0, 8);
        std::vector<int64_t> row = PatternRow(rule, t);
        if (row.empty()) continue;
        if (CSRandom::Next(0, 2) == 1) std::reverse(row.begin(), row.end());
        auto question = std::make_unique<Question>();
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            const DisplayElement shown{std::to_wstring(row[i]) + L" , ", L"数字"};
            question->questionSide.push_back(shown);
            question->answerSide.push_back(shown);
        }
        question->questionSide.push_back({L"括号", L"填空"});
        question->answerSide.push_back({std::to_wstring(row.back()), L"数字答案"});
        return question;
    }
    return nullptr;
}

}  // namespace pelgrum
