// The records of the three library files: a card of the catalogue, a question template and an
// attention exercise kind. Fields are named by position, as the generators read them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pelgrum {

struct CardInfo {
    std::array<int32_t, 2> integer{};  // copied into the page layout
    int32_t columns = 0;
    int32_t questionCount = 0;
    int32_t keyCount = 0;
    std::array<float, 3> real{0.0f, 0.0f, 100.0f};  // body size, pinyin size, title size (never read)
    std::array<std::wstring, 4> text;               // 2: title or rules key; 3: blank style or layout kind
    std::vector<std::wstring> templateKeys;
};

struct QuestionTemplate {
    QuestionTemplate() = default;  // every field 0 or empty, as a line read from the file starts
    // The defaults of a template that no file line fills.
    explicit QuestionTemplate(const std::wstring& baseDir);

    std::array<int32_t, 15> integer{};
    std::array<std::wstring, 32> text;  // text 0 is the question type
};

struct AttentionItem {
    std::array<int32_t, 4> integer{};
    std::array<std::wstring, 4> text;  // text 1 is the exercise type
};

}  // namespace pelgrum
