#include "service/calls/call_trace.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cwchar>

#include "platform/log/zt_log.h"

namespace {

class SystemTraceClock : public TraceClock {
  public:
    long long MonotonicMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    bool LocalTime(std::tm& out) override {
        const std::time_t now = std::time(nullptr);
        return localtime_r(&now, &out) != nullptr;
    }
};

SystemTraceClock g_systemClock;
std::atomic<TraceClock*> g_traceClock{&g_systemClock};

const wchar_t kResultPrefix[] = L"结果:";
const wchar_t kContinuation[] = L"     ";

}  // namespace

const wchar_t CallTrace::kMaskedValue[] = L"******";

TraceClock* SetTraceClock(TraceClock* clock) {
    TraceClock* previous = g_traceClock.exchange(clock != nullptr ? clock : &g_systemClock);
    return previous == &g_systemClock ? nullptr : previous;
}

std::wstring FormatClockTime() {
    std::tm local{};
    int hour = -1, minute = -1, second = -1;
    if (g_traceClock.load()->LocalTime(local)) {
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    wchar_t text[48];
    std::swprintf(text, 48, L" %02d:%02d:%02d ", hour, minute, second);
    return text;
}

CallTrace::CallTrace(const std::wstring& tag) : CallTrace(tag, g_log) {}

CallTrace::CallTrace(const std::wstring& tag, CZtLog& log)
    : log_(log), startClock_(g_traceClock.load()->MonotonicMs()) {
    lines_.push_back(L"操作:" + tag + L" 开始时间:" + FormatClockTime());
}

CallTrace::~CallTrace() {
    WriteRecord();
}

bool CallTrace::IsSecretParam(const std::wstring& name) {
    static const std::array<const wchar_t*, 9> kSecrets = {L"pw",         L"oldPw",    L"newPw",
                                                           L"changeCode", L"realName", L"email",
                                                           L"address",    L"postcode", L"telephone"};
    for (const wchar_t* secret : kSecrets) {
        if (name == secret) return true;
    }
    return false;
}

void CallTrace::AddParam(const std::wstring& name, const std::wstring& value) {
    lines_.push_back(L"参数 " + name + L" : " + (IsSecretParam(name) ? kMaskedValue : value));
}

void CallTrace::AddIntParam(const std::wstring& name, int value) {
    lines_.push_back(L"参数 " + name + L" : " +
                     (IsSecretParam(name) ? kMaskedValue : std::to_wstring(value)));
}

void CallTrace::WriteRecord() {
    auto hold = log_.HoldRecord();
    for (const auto& line : lines_) log_.WriteLine(line);
    if (resultInt != nullptr) log_.WriteIntsFiltered(kResultPrefix, *resultInt);
    if (resultText != nullptr) log_.WriteFiltered(kResultPrefix, *resultText);
    if (resultList != nullptr && !resultList->empty()) {
        log_.WriteFiltered(kResultPrefix, resultList->front());
        for (size_t i = 1; i < resultList->size(); ++i) log_.WriteFiltered(kContinuation, (*resultList)[i]);
    }
    if (resultInts != nullptr && !resultInts->empty()) {
        std::wstring numbers;
        for (int n : *resultInts) numbers += L" " + std::to_wstring(n) + L" ";
        log_.WriteFiltered(kResultPrefix, numbers);
    }
    const long long endClock = g_traceClock.load()->MonotonicMs();
    log_.WriteLine(L"耗时:" + std::to_wstring(endClock - startClock_) + L"(毫秒)");
    if (retries > 0 || canceled) {
        log_.WriteLine(L"retry: " + std::to_wstring(retries) + (canceled ? L", canceled" : L""));
    }
    log_.WriteLine(L"");
    log_.WriteLine(L"");
}
