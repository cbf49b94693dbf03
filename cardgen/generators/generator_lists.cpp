/*
 * Helpers the arithmetic generators share: lists that hold operands joined by a sign and then the
 * result, fraction texts, capped powers of ten, a decimal draw in fixed order, and reading a
 * card's fraction text back into numbers.
 */
#include "cardgen/generators/generator_lists.h"

#include "cardgen/generators/number_draws.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

std::unique_ptr<ArrayList> ExpressionList(const std::vector<object>& operands, const wchar_t* sign,
                                          const object& result) {
    auto list = std::make_unique<ArrayList>();
    // The sign goes only between operands, and the result follows with no sign of its own. {3, 4}
    // with "加号" and 7 gives [3, "加号", 4, 7].
    for (size_t i = 0; i < operands.size(); ++i) {
        if (i > 0) list->AddString(sign);
        list->Add(operands[i]);
    }
    list->Add(result);
    return list;
}

std::unique_ptr<ArrayList> IntegerExpression(const std::vector<int64_t>& operands, const wchar_t* sign,
                                             int64_t result) {
    std::vector<object> items;
    // Values are stored as 32-bit ints, so operands and result must fit int32.
    for (int64_t v : operands) items.push_back(object::FromInt(static_cast<int32_t>(v)));
    return ExpressionList(items, sign, object::FromInt(static_cast<int32_t>(result)));
}

std::wstring FractionText(int64_t numerator, int64_t denominator) {
    return std::to_wstring(numerator) + L"," + std::to_wstring(denominator);
}

int64_t PowerOfTen32(int32_t n) {
    int64_t p = 1;
    // There are at most nine factors, so any n above 9 still gives 10^9.
    for (int32_t i = 0; i < n && i < 9; ++i) p *= 10;
    return p;
}

int64_t DigitsWithZeros(int32_t digits, int32_t zeros) {
    if (zeros <= 0) return RandomDigits(digits);
    // digits 4 with zeros 2 gives a two-digit draw times 100, a number ending in 00.
    return RandomDigits(digits - zeros) * PowerOfTen32(zeros);
}

Decimal DrawDecimalOperand(int32_t low, int32_t high) {
    // Separate statements fix the draw order; as arguments of one call, their evaluation order
    // would be unspecified.
    const int32_t whole = CSRandom::Next(low, high);
    const int32_t raw = CSRandom::NextRaw();
    const int32_t places = CSRandom::Next(1, 4);
    return DrawnDecimal(whole, raw, places);
}

std::optional<ExactFraction> ReadFractionText(const std::wstring& text) {
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        const std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
        std::optional<Decimal> value = ParseDecimal(part);
        // Each part must be a whole number. A fourth part is rejected before it is stored.
        if (!value || value->places != 0 || parts.size() == 3) return std::nullopt;
        parts.push_back(value->scaled);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    if (parts.size() == 1) return ExactFraction{parts[0], 1};
    if (parts.size() == 2 && parts[1] >= 1) return ExactFraction{parts[0], parts[1]};
    // Mixed form: "2,1,4" gives 2 x 4 + 1 = 9 over 4.
    if (parts.size() == 3 && parts[2] >= 1) return ExactFraction{parts[0] * parts[2] + parts[1], parts[2]};
    return std::nullopt;
}

}  // namespace pelgrum
