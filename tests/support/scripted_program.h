// Starting the real program under a scripted user, as the end-to-end tests do, and waiting for it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kvr::test {

// The folders and the script of one scripted run.
struct ScriptedRun {
    std::filesystem::path home;
    std::filesystem::path programFolder;
    std::filesystem::path config;
    std::filesystem::path runtime;
    std::filesystem::path script;
};

// The steps that log in as demo and open the lesson 小手. The title names it as its page starts to
// load: a later step that needs the page waits for what the load enables.
std::vector<std::string> LessonSteps();

// Offscreen, the run's folders, its script with the step bound, and the test's PATH, print scheduler
// and sanitizer settings.
std::vector<std::string> ScriptedProgramEnvironment(const ScriptedRun& run);

// The information pages the build made beside `program`, put into the program folder as run.sh
// installs them.
void InstallInformationPages(const std::filesystem::path& program,
                             const std::filesystem::path& programFolder);

// Starts `program` with `args` after its name and exactly `env`; standard output and error are
// appended to `output`. The process id, or -1 when it could not start.
pid_t StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::filesystem::path& output);

struct ProgramExit {
    bool exited = false;
    int code = -1;
};

// Waits for the process to end, calling `whileRunning` between looks; at `bound` it is killed, and
// the exit says it did not end by itself.
ProgramExit WaitForProgram(pid_t pid, std::chrono::seconds bound,
                           const std::function<void()>& whileRunning = {});

}  // namespace kvr::test
