// kvr-content-service [--config FILE] [--port N] [--db FILE] [--data DIR]
// Runs the stand-in content and account service on 127.0.0.1 until SIGINT or SIGTERM. The first line on
// standard output is the endpoint address, written once requests are accepted; the request log goes to
// standard error.
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "standin/service/content_service.h"

int main(int argc, char** argv) {
    using namespace kvr::standin;
    ServiceConfig config;
    std::string error;
    if (!ParseServiceArgs(argc, argv, config, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    // A reader of the first line may close its end of the pipe; later writes must not end the service.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, so that only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::mutex logLock;
    const int port = config.port;
    ContentService service(std::move(config), MakeSoapCodec(), [&logLock](const std::string& line) {
        std::lock_guard guard(logLock);
        std::cerr << line << std::endl;
    });
    if (!service.Start(port, error)) {
        std::cerr << "kvr-content-service: " << error << "\n";
        return 1;
    }
    std::printf("%s\n", service.Address().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    service.Stop();
    return 0;
}
