#include "standin/service/test_control.h"

#include <algorithm>

namespace kvr::standin {
namespace {

// Captures kept per operation; older ones are dropped so that a long run cannot grow without end.
constexpr size_t kMaxCaptured = 1000;

}  // namespace

void TestControl::SetScript(const std::string& operation, const Script& script) {
    std::lock_guard guard(lock_);
    scripts_[operation] = script;
    taken_[operation] = 0;
}

void TestControl::ClearScripts() {
    std::lock_guard guard(lock_);
    scripts_.clear();
    taken_.clear();
}

std::optional<Script> TestControl::TakeScript(const std::string& operation) {
    std::lock_guard guard(lock_);
    const auto found = scripts_.find(operation);
    if (found == scripts_.end()) return std::nullopt;
    const int seen = taken_[operation]++;
    const int every = std::max(1, found->second.every);
    if (seen < found->second.skip || (seen - found->second.skip) % every != 0) return std::nullopt;
    Script script = found->second;
    if (found->second.times > 0 && --found->second.times == 0) scripts_.erase(found);
    return script;
}

void TestControl::Record(const std::string& operation, const ServiceRequest& request,
                         const std::string& body) {
    std::lock_guard guard(lock_);
    ++counts_[operation];
    auto& list = captured_[operation];
    if (list.size() >= kMaxCaptured) list.erase(list.begin());
    list.push_back({request, body});
}

int TestControl::CallCount(const std::string& operation) const {
    std::lock_guard guard(lock_);
    const auto found = counts_.find(operation);
    return found != counts_.end() ? found->second : 0;
}

int TestControl::TotalCalls() const {
    std::lock_guard guard(lock_);
    int total = 0;
    for (const auto& [operation, count] : counts_) total += count;
    return total;
}

std::vector<CapturedRequest> TestControl::Captured(const std::string& operation) const {
    std::lock_guard guard(lock_);
    const auto found = captured_.find(operation);
    return found != captured_.end() ? found->second : std::vector<CapturedRequest>();
}

void TestControl::ClearCaptured() {
    std::lock_guard guard(lock_);
    captured_.clear();
    counts_.clear();
}

bool TestControl::Sleep(std::chrono::milliseconds delay) {
    std::unique_lock guard(lock_);
    return !wake_.wait_for(guard, delay, [this] { return interrupted_; });
}

void TestControl::Interrupt() {
    {
        std::lock_guard guard(lock_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

void TestControl::Resume() {
    std::lock_guard guard(lock_);
    interrupted_ = false;
}

}  // namespace kvr::standin
