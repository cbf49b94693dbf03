// Helpers for the generator tests: templates from a few fields, exact fraction values of the texts
// the generators print, and a loop over many seeds.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <string>
#include <utility>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum::testing {

struct Field {
    int index;
    int32_t value;
};
struct TextField {
    int index;
    const wchar_t* value;
};

inline QuestionTemplate MakeTemplate(std::initializer_list<Field> integers,
                                     std::initializer_list<TextField> texts = {}) {
    QuestionTemplate t;
    for (const Field& f : integers) t.integer[static_cast<size_t>(f.index)] = f.value;
    for (const TextField& f : texts) t.text[static_cast<size_t>(f.index)] = f.value;
    return t;
}

// An exact rational value: numerator / denominator, denominator > 0.
struct Rational {
    int64_t numerator = 0;
    int64_t denominator = 1;
    friend bool operator==(Rational a, Rational b) {
        return a.numerator * b.denominator == b.numerator * a.denominator;
    }
    Rational operator+(Rational other) const {
        return {numerator * other.denominator + other.numerator * denominator,
                denominator * other.denominator};
    }
};

// "n", "a,b" or "w,a,b" as printed on a card; denominator 0 for anything else.
inline Rational ParseFractionText(const std::wstring& text) {
    int64_t parts[3] = {0, 0, 0};
    int count = 0;
    size_t start = 0;
    while (count < 3) {
        size_t comma = text.find(L',', start);
        parts[count++] = std::stoll(text.substr(start, comma - start));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (count == 1) return {parts[0], 1};
    if (count == 2) return {parts[0], parts[1]};
    return {parts[0] * parts[2] + parts[1], parts[2]};
}

// Runs `check` once for each of `count` seeds.
inline void ForSeeds(int count, const std::function<void(uint32_t seed)>& check) {
    for (int i = 0; i < count; ++i) {
        uint32_t seed = 7919u * static_cast<uint32_t>(i) + 1u;
        CSRandom::Seed(seed);
        check(seed);
    }
}

}  // namespace pelgrum::testing
