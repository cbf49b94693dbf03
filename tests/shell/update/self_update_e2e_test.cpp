// The whole self-update with the real program: an installed KelVaRon in its own program folder is
// offered a signed pack by the stand-in update server that holds another build of itself and a
// library file; a scripted user accepts, the update window installs it, the program ends, its copy
// puts the new build in place and starts it, and the new build comes up and logs its stamp.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"
#include "standin/service/content_service.h"
#include "standin/update/update_server.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Exit {
    bool exited = false;
    int code = -1;
};

// Runs the program with the environment, bounded; its output goes to `output`.
Exit RunBounded(const fs::path& program, const std::vector<std::string>& env, const fs::path& output) {
    std::vector<std::string> args = {program.string()};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Exit result;
    if (spawned != 0) return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(50ms);
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

// Every run log of the program folder, as narrow text.
std::string RunLogs(const fs::path& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder / "KVRResLib", ec))
        if (entry.path().extension() == ".log")
            text += kvr::WideToUtf8(kvr::Utf16LEToWide(ReadFileBytes(entry.path()))) + "\n";
    return text;
}

unsigned Mode(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SelfUpdate, AnAcceptedPackReplacesTheProgramAndStartsTheNewBuild) {
    TempDir home, config, runtime;
    const fs::path program = home.path() / "program";
    const fs::path shots = fs::path(KVR_SHOT_DIR);
    fs::create_directories(program);
    fs::create_directories(shots);
    fs::copy_file(KVR_PROGRAM, program / "KelVaRon");
    ::chmod((program / "KelVaRon").c_str(), 0755);

    kvr::standin::ServiceConfig serviceConfig;
    serviceConfig.hashStrength = kvr::standin::HashStrength::Min;
    serviceConfig.database = home.path() / "service.db";
    serviceConfig.contentDir = fs::path(KVR_SOURCE_DIR) / "data" / "content";
    serviceConfig.demoPassword = "kvr2011";
    kvr::standin::ContentService service(serviceConfig, kvr::standin::MakeSoapCodec());
    std::string error;
    ASSERT_TRUE(service.Start(0, error)) << error;

    // The update server's pack: the stamped build as the program file, and a library file.
    const fs::path data = home.path() / "update-server";
    const fs::path source = home.path() / "pack";
    fs::create_directories(source / "lib");
    fs::copy_file(KVR_STAMPED_PROGRAM, source / "KelVaRon");
    WriteFileBytes(source / "lib" / "readme.txt", "new library file");
    kvr::standin::UpdateKeyPair keys;
    ASSERT_TRUE(kvr::standin::LoadOrCreateKeyPair(data, keys, error)) << error;
    kvr::standin::SeedVersionTexts(data);
    // Version texts are in the ANSI code page.
    WriteFileBytes(data / "kvr_versioninfo.txt",
                   kvr::WideToGbk(L"1. 新增题卡\r\n2. 修正打印\r\n\r\nhidden\r\n"));
    ASSERT_TRUE(kvr::standin::MakePack(data, keys, {source, {}, "kvr_1_0_4.pack", L"1 0 4"}, error)) << error;
    // The check takes the whole body as the text, so a line end would become part of the pack name.
    WriteFileBytes(data / "kvr_latestVersion.txt", "softwareVer=1 0 4,updatePack=kvr_1_0_4.pack");
    kvr::standin::UpdateServer server(data);
    ASSERT_TRUE(server.Start(0, error)) << error;

    fs::create_directories(config.path() / "qorv");
    {
        std::ofstream ini(config.path() / "qorv" / "registry.ini");
        ini << "[Software]\nqorv\\qokvr\\serviceEndpoint=" << service.Address() << "\n"
            << "qorv\\qokvr\\updatePort=" << server.Port() << "\n"
            << "qorv\\qokvr\\updatePublicKey=" << kvr::standin::PublicKeyHex(keys) << "\n"
            << "qorv\\qokvr\\kvrVersion=1 0 3\n";
    }
    // First run: accept the offer, try to end the update window early, look at both windows.
    // Second run (the new build, started by the copy): the login dialog comes up; close it.
    const fs::path script = home.path() / "ui-script.txt";
    const std::string shot = (shots / "self_update_").string();
    WriteFileBytes(script,
                   "wait updateDialog\n"
                   "shot updateDialog " +
                       shot +
                       "dialog.png\n"
                       "click updateStart\n"
                       "wait updateWindow\n"
                       "shot updateWindow " +
                       shot +
                       "window.png\n"
                       "---\n"
                       "wait loginDialog\n"
                       "shot loginDialog " +
                       shot +
                       "restarted_login.png\n"
                       "close loginDialog\n");
    std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "KVR_HOME=" + program.string(),
        "XDG_CONFIG_HOME=" + config.path().string(),
        "XDG_RUNTIME_DIR=" + runtime.path().string(),
        "KVR_UI_SCRIPT=" + script.string(),
        "KVR_UI_SCRIPT_BOUND_MS=20000",
        "HOME=" + home.path().string(),
    };
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    const fs::path output = home.path() / "program.out";

    const Exit first = RunBounded(program / "KelVaRon", env, output);
    ASSERT_TRUE(first.exited) << ReadFileBytes(output);
    // Result 2: the program ends quietly and its copy takes over.
    EXPECT_EQ(first.code, 0) << ReadFileBytes(output);

    // The new build runs detached; wait (bounded) until it has come up and ended.
    const std::string stamp = "KelVaRon " KVR_STAMP " starts.";
    std::string logs;
    for (int i = 0; i < 1200; ++i) {
        logs = RunLogs(program);
        if (logs.find(stamp) != std::string::npos &&
            logs.find("KelVaRon ends.", logs.find(stamp)) != std::string::npos)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(logs.find(stamp), std::string::npos) << logs << ReadFileBytes(output);
    EXPECT_NE(logs.find("KelVaRon ends.", logs.find(stamp)), std::string::npos) << logs;

    EXPECT_EQ(ReadFileBytes(program / "KelVaRon"), ReadFileBytes(KVR_STAMPED_PROGRAM));
    EXPECT_EQ(Mode(program / "KelVaRon"), 0755u);
    EXPECT_EQ(ReadFileBytes(program / "lib" / "readme.txt"), "new library file");
    EXPECT_FALSE(fs::exists(program / "~temp"));
    EXPECT_FALSE(fs::exists(program / "kvr_1_0_4.pack"));
    const std::string settings = ReadFileBytes(config.path() / "qorv" / "registry.ini");
    EXPECT_NE(settings.find("kvrVersion=1 0 4"), std::string::npos) << settings;
    EXPECT_TRUE(fs::exists(shots / "self_update_window.png"));
    EXPECT_TRUE(fs::exists(shots / "self_update_restarted_login.png"));
    // The first run ended at the update check, before any service call; only the new build asked.
    EXPECT_EQ(service.Control().Captured("GetTip").size(), 1u);
    server.Stop();
}

}  // namespace
