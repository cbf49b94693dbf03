// A bounded wait of a test thread for a condition another thread makes true; a failure names what was
// awaited. (The user-interface thread waits through PumpUntil, which keeps serving its events.)
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace kvr::test {

// Polls the condition every millisecond until it holds or the bound passes.
inline ::testing::AssertionResult WaitUntil(const std::string& what, std::chrono::milliseconds bound,
                                            const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return ::testing::AssertionFailure()
                   << "still waiting after " << bound.count() << " ms for " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kvr::test
