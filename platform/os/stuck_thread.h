// The last resort when a bounded wait for a thread runs out: the thread may still use objects the
// process is about to destroy, so the process ends at once, saying which thread did not stop and
// with a status no caller can take for a clean end.
#pragma once

#include <string_view>

inline constexpr int kStuckThreadExitCode = 70;

[[noreturn]] void EndProcessForStuckThread(std::string_view threadName);
