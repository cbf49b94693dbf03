#include "cardgen/library/content_texts.h"

namespace pelgrum {

// The idiom puzzle, the usage text and the drills arrive with their own generators.
std::wstring GenerateIdiomText(const std::wstring&) {
    return std::wstring();
}

std::wstring SchulteUsageText() {
    return std::wstring();
}

std::wstring ArithmeticDrillText(const std::wstring&) {
    return std::wstring();
}

}  // namespace pelgrum
