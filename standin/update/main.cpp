// kvr-update-server [--port N] [--data DIR]
//   Serves DIR under "/update/kvr/" on 127.0.0.1 until SIGINT or SIGTERM. Standard output gets the
//   base address, then the public key (64 hex digits), once requests are accepted.
// kvr-update-server [--data DIR] --print-key
// kvr-update-server [--data DIR] --make-pack FOLDER --pack NAME --version "1 0 4" [--delete PATH]...
//   Builds DIR/NAME from the files below FOLDER (plus "del_" records), signs it into NAME.sig and
//   offers it in kvr_latestVersion.txt.
// The key pair is made in DIR/keys/ on first use. DIR defaults to $XDG_DATA_HOME/kelvaron/update-server.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/text/text_codec.h"
#include "standin/update/update_server.h"

namespace {

std::filesystem::path DefaultDataDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return std::filesystem::path(data) / "kelvaron" / "update-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "kelvaron" /
           "update-server";
}

int Usage(const std::string& message) {
    std::cerr
        << "kvr-update-server: " << message
        << "\nusage: kvr-update-server [--port N] [--data DIR] [--print-key | --make-pack FOLDER --pack NAME "
           "--version V [--delete PATH]...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kvr::standin;
    int port = 18081;
    std::filesystem::path dataDir = DefaultDataDir();
    bool printKey = false;
    PackSource pack;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--print-key") {
            printKey = true;
        } else if (!hasValue) {
            return Usage("missing value after " + arg);
        } else if (arg == "--port") {
            const std::string value = argv[++i];
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), port);
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || port < 0 ||
                port > 65535)
                return Usage("bad port " + value);
        } else if (arg == "--data") {
            dataDir = argv[++i];
        } else if (arg == "--make-pack") {
            pack.folder = argv[++i];
        } else if (arg == "--pack") {
            pack.packName = argv[++i];
        } else if (arg == "--version") {
            pack.version = kvr::Utf8ToWide(argv[++i]);
        } else if (arg == "--delete") {
            pack.deletions.push_back(kvr::Utf8ToWide(argv[++i]));
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    UpdateKeyPair keys;
    std::string error;
    if (!LoadOrCreateKeyPair(dataDir, keys, error)) {
        std::cerr << "kvr-update-server: " << error << "\n";
        return 1;
    }
    if (printKey) {
        std::printf("%s\n", PublicKeyHex(keys).c_str());
        return 0;
    }
    if (!pack.folder.empty()) {
        if (pack.packName.empty() || pack.version.empty())
            return Usage("--make-pack needs --pack and --version");
        if (!MakePack(dataDir, keys, pack, error)) {
            std::cerr << "kvr-update-server: " << error << "\n";
            return 1;
        }
        return 0;
    }
    SeedVersionTexts(dataDir);

    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex logLock;
    UpdateServer server(dataDir, [&logLock](const std::string& line) {
        std::lock_guard guard(logLock);
        std::cerr << line << std::endl;
    });
    if (!server.Start(port, error)) {
        std::cerr << "kvr-update-server: " << error << "\n";
        return 1;
    }
    std::printf("http://127.0.0.1:%d/update/kvr/\n%s\n", server.Port(), PublicKeyHex(keys).c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
