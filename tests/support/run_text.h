// What the tests read from the command-line tools they check output with (poppler, lpstat).
#pragma once

#include <string>

namespace kvr::test {

// Standard output of a shell command.
std::string RunText(const std::string& command);

}  // namespace kvr::test
