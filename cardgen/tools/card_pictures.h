// The head and bottom pictures of mathematics cards, drawn as enhanced metafiles of our own: a
// name-and-date band above the questions and a reminder band below them. Their bounds keep the
// aspect ratios the program announces with every card (31 : 362 and 24 : 323).
#pragma once
#include <cstdint>
#include <vector>

namespace pelgrum {

std::vector<uint8_t> DrawHeadPicture();
std::vector<uint8_t> DrawBottomPicture();

}  // namespace pelgrum
