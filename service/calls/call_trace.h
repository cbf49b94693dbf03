// The trace record of a service call or cache read: what was called, when, with which inputs, what
// came out, how long it took and how many attempts failed, written to the run log in one piece
// when the scope ends.
#pragma once

#include <ctime>
#include <string>
#include <vector>

class CZtLog;

// Where a trace takes its times; tests install a fixed one.
class TraceClock {
  public:
    virtual ~TraceClock() = default;
    // A monotonic clock in milliseconds.
    virtual long long MonotonicMs() = 0;
    // The local time of day; false when it cannot be had.
    virtual bool LocalTime(std::tm& out) = 0;
};

// Installs the clock for every trace (nullptr: the system clocks). Returns the previous one.
TraceClock* SetTraceClock(TraceClock* clock);

// " hh:mm:ss " of the current local time; every part -1 when the time cannot be had.
std::wstring FormatClockTime();

class CallTrace {
  public:
    // Writes to g_log.
    explicit CallTrace(const std::wstring& tag);
    CallTrace(const std::wstring& tag, CZtLog& log);
    ~CallTrace();
    CallTrace(const CallTrace&) = delete;
    CallTrace& operator=(const CallTrace&) = delete;

    // Secret inputs (passwords, recharge codes, personal details) keep their line, not their value.
    void AddParam(const std::wstring& name, const std::wstring& value);
    void AddIntParam(const std::wstring& name, int value);

    static bool IsSecretParam(const std::wstring& name);
    static const wchar_t kMaskedValue[];

    // The caller's outputs, printed as they are when the scope ends.
    const int* resultInt = nullptr;
    const std::wstring* resultText = nullptr;
    const std::vector<std::wstring>* resultList = nullptr;
    const std::vector<int>* resultInts = nullptr;
    int retries = 0;
    bool canceled = false;

  private:
    void WriteRecord();

    CZtLog& log_;
    long long startClock_ = 0;
    std::vector<std::wstring> lines_;
};
