#include "platform/os/stuck_thread.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/text/diagnostics.h"

void EndProcessForStuckThread(std::string_view threadName) {
    kvr::ReportDiagnostic(std::string(threadName) + " did not stop in time; ending the process.");
    std::_Exit(kStuckThreadExitCode);
}

std::vector<pid_t> ThreadIds() {
    std::vector<pid_t> ids;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return ids;
    while (const dirent* entry = readdir(tasks)) {
        pid_t id = 0;
        const char* end = entry->d_name + std::strlen(entry->d_name);
        if (const auto parsed = std::from_chars(entry->d_name, end, id);
            parsed.ec == std::errc() && parsed.ptr == end)
            ids.push_back(id);
    }
    closedir(tasks);
    return ids;
}

bool WaitForThreadsSince(const std::vector<pid_t>& before, std::chrono::milliseconds bound) {
    const pid_t self = gettid();
    const auto others = [&] {
        const std::vector<pid_t> now = ThreadIds();
        return std::count_if(now.begin(), now.end(), [&](pid_t id) {
            return id != self && std::find(before.begin(), before.end(), id) == before.end();
        });
    };
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (others() == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
