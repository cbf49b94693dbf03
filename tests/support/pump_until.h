// Bounded waits on the user-interface thread of a test: Qt's events and the bridge's requests from
// worker threads are served while the test waits for its condition.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/msg_bridge.h"

namespace kvr::test {

// Serves the user-interface thread until the condition holds or the bound passes.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ServeGuiRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    return true;
}

}  // namespace kvr::test
