// The test kit of the arithmetic and number generators: a scripted random source that reaches a
// chosen branch, an exact evaluator of expression lists that shares no code with the generators,
// and a template builder.
#pragma once
#include <cstdint>
#include <deque>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum::testing {

// Scripted draws for the calling thread while it lives: Draw(v) is what the next Next(min, max)
// returns, Raw(r) what the next NextRaw returns. Once the script is used up the real generator
// answers. A scripted value of the wrong kind or outside the draw's range is recorded as an error.
class ScriptedRandom : public RandomSource {
  public:
    ScriptedRandom() { previous_ = SetThreadRandomSource(this); }
    ~ScriptedRandom() override { SetThreadRandomSource(previous_); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    ScriptedRandom& Draw(int32_t value) {
        script_.push_back({false, value});
        return *this;
    }
    ScriptedRandom& Draws(std::initializer_list<int32_t> values) {
        for (int32_t v : values) Draw(v);
        return *this;
    }
    ScriptedRandom& Raw(int32_t value) {
        script_.push_back({true, value});
        return *this;
    }

    int32_t Next(int32_t min, int32_t max) override {
        if (script_.empty()) return Fallback([&] { return CSRandom::Next(min, max); });
        Entry e = script_.front();
        script_.pop_front();
        ++used_;
        const int32_t low = std::min(min, max);
        const int32_t high = std::max(min, max);
        const bool inRange = min == max ? e.value == min : (e.value >= low && e.value <= high - (min < max));
        if (e.raw || !inRange) {
            std::ostringstream s;
            s << "draw " << used_ << ": scripted " << (e.raw ? "raw " : "") << e.value << " for Next(" << min
              << ", " << max << ")";
            errors_.push_back(s.str());
        }
        return e.value;
    }
    int32_t NextRaw() override {
        if (script_.empty()) return Fallback([] { return CSRandom::NextRaw(); });
        Entry e = script_.front();
        script_.pop_front();
        ++used_;
        if (!e.raw) errors_.push_back("draw " + std::to_string(used_) + ": a Next value met NextRaw");
        return e.value;
    }

    bool Exhausted() const { return script_.empty(); }
    const std::vector<std::string>& Errors() const { return errors_; }

  private:
    struct Entry {
        bool raw;
        int32_t value;
    };
    template <typename F>
    int32_t Fallback(F draw) {
        SetThreadRandomSource(previous_);
        const int32_t v = draw();
        SetThreadRandomSource(this);
        return v;
    }
    std::deque<Entry> script_;
    std::vector<std::string> errors_;
    RandomSource* previous_ = nullptr;
    int used_ = 0;
};

// An exact rational, always in lowest terms with a positive denominator.
struct Exact {
    __int128 num = 0;
    __int128 den = 1;

    static Exact Of(__int128 n, __int128 d) {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 a = n < 0 ? -n : n;
        __int128 b = d;
        while (b != 0) {
            __int128 r = a % b;
            a = b;
            b = r;
        }
        if (a == 0) a = 1;
        return {n / a, d / a};
    }
    friend bool operator==(const Exact& a, const Exact& b) { return a.num == b.num && a.den == b.den; }
    friend Exact operator+(Exact a, Exact b) { return Of(a.num * b.den + b.num * a.den, a.den * b.den); }
    friend Exact operator-(Exact a, Exact b) { return Of(a.num * b.den - b.num * a.den, a.den * b.den); }
    friend Exact operator*(Exact a, Exact b) { return Of(a.num * b.num, a.den * b.den); }
    std::string Text() const {
        auto str = [](__int128 v) { return std::to_string(static_cast<long long>(v)); };
        return den == 1 ? str(num) : str(num) + "/" + str(den);
    }
};

// A number as a card prints it: "12", "-3", "2.05", "3,4" (a fraction), "1,1,2" (a mixed number).
inline std::optional<Exact> ParseNumber(const std::wstring& text) {
    std::vector<Exact> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        const std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
        if (part.empty()) return std::nullopt;
        __int128 num = 0;
        __int128 den = 1;
        bool point = false;
        size_t i = 0;
        const bool negative = part[0] == L'-';
        if (negative) ++i;
        if (i == part.size()) return std::nullopt;
        for (; i < part.size(); ++i) {
            if (part[i] == L'.' && !point) {
                point = true;
                continue;
            }
            if (part[i] < L'0' || part[i] > L'9') return std::nullopt;
            num = num * 10 + (part[i] - L'0');
            if (point) den *= 10;
        }
        parts.push_back(Exact::Of(negative ? -num : num, den));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (parts.size() == 1) return parts[0];
    if (parts[1].num == 0 && parts.size() == 2) return std::nullopt;
    if (parts.size() == 2) return Exact::Of(parts[0].num, parts[1].num);
    if (parts.size() == 3 && parts[2].num > 0) return parts[0] + Exact::Of(parts[1].num, parts[2].num);
    return std::nullopt;
}

// Evaluates the items of an expression (the result left off) with brackets and the usual
// precedence: × and ÷ before + and -, left to right. Nothing for a malformed list or a division by 0.
class ExactEvaluator {
  public:
    static std::optional<Exact> Evaluate(const std::vector<std::wstring>& tokens) {
        ExactEvaluator e(tokens);
        std::optional<Exact> v = e.Sum();
        if (!v || e.pos_ != tokens.size()) return std::nullopt;
        return v;
    }
    static std::optional<Exact> EvaluateList(const ArrayList& list, int32_t count) {
        std::vector<std::wstring> tokens;
        for (int32_t i = 0; i < count; ++i) tokens.push_back(list[i].ToString());
        return Evaluate(tokens);
    }

  private:
    explicit ExactEvaluator(const std::vector<std::wstring>& tokens) : tokens_(tokens) {}
    bool At(const wchar_t* token) const { return pos_ < tokens_.size() && tokens_[pos_] == token; }

    std::optional<Exact> Sum() {
        std::optional<Exact> v = Product();
        while (v && (At(L"加号") || At(L"减号"))) {
            const bool plus = At(L"加号");
            ++pos_;
            std::optional<Exact> w = Product();
            if (!w) return std::nullopt;
            v = plus ? *v + *w : *v - *w;
        }
        return v;
    }
    std::optional<Exact> Product() {
        std::optional<Exact> v = Primary();
        while (v && (At(L"乘号") || At(L"除号"))) {
            const bool times = At(L"乘号");
            ++pos_;
            std::optional<Exact> w = Primary();
            if (!w || (!times && w->num == 0)) return std::nullopt;
            v = times ? *v * *w : *v * Exact::Of(w->den, w->num);
        }
        return v;
    }
    std::optional<Exact> Primary() {
        if (At(L"(")) {
            ++pos_;
            std::optional<Exact> v = Sum();
            if (!v || !At(L")")) return std::nullopt;
            ++pos_;
            return v;
        }
        if (pos_ >= tokens_.size()) return std::nullopt;
        return ParseNumber(tokens_[pos_++]);
    }

    const std::vector<std::wstring>& tokens_;
    size_t pos_ = 0;
};

// Rounded to `places` places, halves up.
inline Exact RoundedHalfUp(Exact v, int places) {
    __int128 scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    __int128 twice = (v.num * scale * 2 + v.den);
    __int128 q = twice / (2 * v.den);
    if (twice % (2 * v.den) != 0 && twice < 0) --q;
    return Exact::Of(q, scale);
}

// A question template by its operation, number type and kind, field by field.
class TemplateBuilder {
  public:
    TemplateBuilder(const wchar_t* operation, const wchar_t* numberType) {
        t_.integer[4] = 2;
        t_.text[0] = L"算式";
        t_.text[1] = numberType;
        t_.text[2] = operation;
        t_.text[4] = L"直接填空";
        t_.text[21] = L"无括号";
    }
    explicit TemplateBuilder(const QuestionTemplate& t) : t_(t) {}
    TemplateBuilder& Int(int index, int32_t value) {
        t_.integer[static_cast<size_t>(index)] = value;
        return *this;
    }
    TemplateBuilder& Text(int index, const wchar_t* value) {
        t_.text[static_cast<size_t>(index)] = value;
        return *this;
    }
    // [integer 0, integer 1) and the result range [integer 6, integer 5].
    TemplateBuilder& Range(int32_t low, int32_t high) { return Int(0, low).Int(1, high); }
    TemplateBuilder& Results(int32_t smallest, int32_t largest) { return Int(6, smallest).Int(5, largest); }
    TemplateBuilder& Digits(int32_t a, int32_t b, int32_t c = 0) { return Int(8, a).Int(9, b).Int(10, c); }
    QuestionTemplate Build() const { return t_; }
    operator QuestionTemplate() const { return t_; }

  private:
    QuestionTemplate t_;
};

// The items of a list as one readable line, for failure messages and expected texts.
inline std::string ListText(const ArrayList& list) {
    std::wstring text;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (i > 0) text += L' ';
        text += list[i].ToString();
    }
    std::string narrow;
    for (wchar_t c : text) {
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}

}  // namespace pelgrum::testing
