// One attention exercise as text blocks: what the question page shows and what the answer page
// prints. A block is an ordered list of lines or cells.
#pragma once
#include <string>
#include <vector>

namespace pelgrum {

using TextBlock = std::vector<std::wstring>;

struct AttentionQuestion {
    std::vector<TextBlock> question;
    std::vector<TextBlock> answer;
};

}  // namespace pelgrum
