// What the mathematics and stroke generators produce and the sheets draw: display elements (a text
// and a kind that says how to show it) on a question side and an answer side.
#pragma once
#include <string>
#include <vector>

namespace pelgrum {

struct DisplayElement {
    std::wstring text;  // what is shown, or the name of the symbol to draw
    std::wstring kind;  // "数字", "分数", "符号", "汉字", "填空", "数字答案", ...
};

using ElementList = std::vector<DisplayElement>;

struct Question {
    ElementList questionSide;  // drawn on the question page
    ElementList answerSide;    // drawn on the answer page
};

inline void AppendElement(const DisplayElement& element, ElementList& side) {
    side.push_back(element);
}

}  // namespace pelgrum
