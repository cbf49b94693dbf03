// Time from the process start to the login dialog's first paint, with the stand-in service on
// loopback, against a bare Qt program that shows an empty dialog. Both run offscreen; each
// iteration spawns the program, reads its stderr until the first-paint line and lets it end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "standin/service/content_service.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path dir;
    std::unique_ptr<kvr::standin::ContentService> service;

    Fixture() {
        dir = fs::temp_directory_path() / ("kvr_startup_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir / "config" / "qorv");
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "run");
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = dir / "service.db";
        config.contentDir = fs::path(KVR_SOURCE_DIR) / "data" / "content";
        config.demoPassword = "kvr2011";
        service = std::make_unique<kvr::standin::ContentService>(config, kvr::standin::MakeSoapCodec());
        std::string error;
        if (!service->Start(0, error)) std::abort();
        std::ofstream ini(dir / "config" / "qorv" / "registry.ini");
        ini << "[Software]\nqorv\\qokvr\\serviceEndpoint=" << service->Address() << "\n";
        std::ofstream script(dir / "script.txt");
        script << "wait loginDialog\nclose loginDialog\n";
    }
    ~Fixture() {
        service->Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Seconds from the spawn to the first-paint line; negative when the line never came.
double TimeToFirstPaint(const char* program, bool withScript) {
    Fixture& f = TheFixture();
    std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "KVR_STARTUP_PROBE=1",
        "KVR_HOME=" + (f.dir / "home").string(),
        "XDG_CONFIG_HOME=" + (f.dir / "config").string(),
        "XDG_RUNTIME_DIR=" + (f.dir / "run").string(),
        "HOME=" + f.dir.string(),
    };
    if (withScript) env.push_back("KVR_UI_SCRIPT=" + (f.dir / "script.txt").string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    double seconds = -1;
    if (spawned == 0) {
        std::string seen;
        char buffer[512];
        while (seen.find("first-paint") == std::string::npos) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0) break;
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
        }
        if (seen.find("first-paint") != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Let the program end by itself (its script closes the dialog); drain its output meanwhile.
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeFds[0]);
    return seconds;
}

void Run(benchmark::State& state, const char* program, bool withScript) {
    for (auto _ : state) {
        const double seconds = TimeToFirstPaint(program, withScript);
        if (seconds < 0) {
            state.SkipWithError("no first paint");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void KelVaRonLoginFirstPaint(benchmark::State& state) {
    Run(state, KVR_PROGRAM, true);
}
void BareQtDialogFirstPaint(benchmark::State& state) {
    Run(state, KVR_BARE_PROGRAM, false);
}

BENCHMARK(BareQtDialogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(KelVaRonLoginFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
