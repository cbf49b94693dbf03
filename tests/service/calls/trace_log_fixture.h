// A run log in a temporary folder and a fixed trace clock, for tests that compare trace records
// byte for byte.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/log/zt_log.h"
#include "platform/text/text_codec.h"
#include "service/calls/call_trace.h"
#include "tests/support/temp_dir.h"

// Every reading advances the monotonic clock by `step` ms; local time is 09:05:07 unless broken.
class FixedTraceClock : public TraceClock {
  public:
    long long MonotonicMs() override { return now += step; }
    bool LocalTime(std::tm& out) override {
        if (broken) return false;
        out = std::tm{};
        out.tm_hour = 9;
        out.tm_min = 5;
        out.tm_sec = 7;
        return true;
    }
    std::atomic<long long> now{1000};
    long long step = 0;
    bool broken = false;
};

class TraceLog {
  public:
    TraceLog() {
        previous_ = SetTraceClock(&clock);
        g_log.Open(dir_.wide(), L"");
    }
    ~TraceLog() {
        g_log.Close();
        SetTraceClock(previous_);
    }
    // The bytes written so far after the byte-order mark.
    std::string Bytes() const {
        const std::string all = ReadFileBytes(std::filesystem::path(kvr::WideToUtf8(g_log.path())));
        return all.size() >= 2 ? all.substr(2) : all;
    }
    static std::string Lines(std::initializer_list<std::wstring> lines) {
        std::string out;
        for (const auto& line : lines) out += kvr::WideToUtf16LE(line) + std::string("\r\0\n\0", 4);
        return out;
    }

    FixedTraceClock clock;

  private:
    TempDir dir_;
    TraceClock* previous_ = nullptr;
};
