/*
 * Prepares and runs the program as a child process for end-to-end tests. The environment is built
 * from a ScriptedRun's folders, InstallInformationPages copies the built pages into the program
 * folder, StartProgram spawns the child with its output sent to a file, and WaitForProgram polls
 * it until it ends or its bound passes.
 */
#include "tests/support/scripted_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

namespace kvr::test {

std::vector<std::string> LessonSteps() {
    return {
        "wait loginDialog",     "set user demo",
        "set password kvr2011", "click ok",
        "wait openDialog",      "select openList 课文",
        "click openOk",         "select openList 一年级上册",
        "click openOk",         "select openList 小手",
        "click openOk",         "wait title:凯瓦隆2011正式版--课文/一年级上册/小手",
    };
}

std::vector<std::string> ScriptedProgramEnvironment(const ScriptedRun& run) {
    std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "KVR_HOME=" + run.programFolder.string(),
        "XDG_CONFIG_HOME=" + run.config.string(),
        "XDG_RUNTIME_DIR=" + run.runtime.string(),
        "KVR_UI_SCRIPT=" + run.script.string(),
        "KVR_UI_SCRIPT_BOUND_MS=20000",
        "HOME=" + run.home.string(),
    };
    // What the test itself runs with: PATH, the scheduler a print goes to when the run names one of
    // its own, and the sanitizer settings, so that a sanitized program is checked as its test is.
    for (const char* name :
         {"PATH", "CUPS_SERVER", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        // Variables the test lacks are left out rather than set empty.
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

void InstallInformationPages(const std::filesystem::path& program,
                             const std::filesystem::path& programFolder) {
    std::filesystem::create_directories(programFolder / "data");
    // skip_existing keeps files already in the program folder; recursive also copies subfolders.
    std::filesystem::copy(
        program.parent_path() / "data" / "webPage", programFolder / "data" / "webPage",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
}

pid_t StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::filesystem::path& output) {
    std::vector<std::string> argStrings = {program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = env;
    std::vector<char*> argv, envp;
    // argv and envp point into the copies' buffers, so argStrings and envStrings must live until
    // posix_spawn returns.
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 opens the output file for appending, then 2 is duplicated from it,
    // so both streams land in one file.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The path is used as given, with no PATH search, and envp replaces the test's environment
    // entirely.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

ProgramExit WaitForProgram(pid_t pid, std::chrono::seconds bound, const std::function<void()>& whileRunning) {
    ProgramExit result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // With WNOHANG, waitpid returns 0 while the child runs, so this loop polls about every 50 ms.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child; result keeps exited false and code -1.
            waitpid(pid, &status, 0);
            return result;
        }
        if (whileRunning) whileRunning();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    result.exited = WIFEXITED(status);
    // A child ended by a signal gives exited false and code -1; an exit with status 3 gives true
    // and 3.
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace kvr::test
