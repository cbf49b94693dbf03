// The last resort when a bounded wait for a thread runs out: the thread may still use objects the
// process is about to destroy, so the process ends at once, saying which thread did not stop and
// with a status no caller can take for a clean end. And the bounded wait at the process's end for
// the threads that libraries start and end themselves.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <vector>

inline constexpr int kStuckThreadExitCode = 70;

[[noreturn]] void EndProcessForStuckThread(std::string_view threadName);

// The ids of this process's threads, as the system lists them.
std::vector<pid_t> ThreadIds();

// Waits, at most `bound`, until no thread runs but those in `before` (an earlier ThreadIds()) and
// the calling one. Library threads that are detached (Qt's) are still ending when the library's
// own wait for them returns; a process that ends under them can trip tools that stop every thread
// at exit. False when some still run after the bound.
bool WaitForThreadsSince(const std::vector<pid_t>& before, std::chrono::milliseconds bound);
