// The handle every Remote_ wrapper takes first: one pooled SOAP context at a time, the endpoint
// to call and whether the network-error prompt may be shown; and the attempt series every
// wrapper runs around its operation's client stub.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct soap;
class SoapPool;
class CallTrace;

// Result codes of the connection check and the wrappers.
inline constexpr int kCallSucceeded = 1;
inline constexpr int kCallFailed = 0;
inline constexpr int kCallQuitting = -13;
inline constexpr int kCallNoContext = -11;
// A state-changing call whose request reached the service but whose answer was lost: the change
// may or may not have been made, and the call was not sent again.
inline constexpr int kCallOutcomeUnknown = -14;

// The registry value that holds the built-in endpoint, and its default: the stand-in service.
inline constexpr wchar_t kEndpointValueName[] = L"serviceEndpoint";
inline constexpr char kDefaultServiceEndpoint[] = "http://127.0.0.1:18080/kelvaronWS/service.asmx";
// The built-in endpoint: the setting read on first use, else the default.
std::string BuiltInEndpoint();
// Reads the setting again (after it was changed).
void ReloadBuiltInEndpoint();

class ServiceProxy {
  public:
    static constexpr int kTimeoutSeconds = 3;
    // The engine's receive limit on every context taken: the largest byte answer (64 MiB) in
    // base64 with its envelope. A longer answer is cut off while it arrives, not after.
    static constexpr uint64_t kMaxAnswerBytes = 96ull << 20;

    explicit ServiceProxy(SoapPool& pool);
    ServiceProxy();  // on the program's pool
    // Gives the context back unless keepContext.
    ~ServiceProxy();
    ServiceProxy(const ServiceProxy&) = delete;
    ServiceProxy& operator=(const ServiceProxy&) = delete;

    // 1 ready, -13 quitting, -11 no usable context. A context left with an error is replaced.
    int CheckContext();
    void ReleaseContext();
    // Frees what the last answer left in the context, once the caller has copied it.
    void FreeAnswer();

    soap* context() const { return context_; }
    SoapPool& Pool() const { return pool_; }
    // The endpoint a stub gets: the override copied at construction, else the built-in one.
    const char* Endpoint() const;

    bool useDefaultEndpoint = true;
    bool keepContext = false;
    // A series that ran out of attempts may show the network-error prompt.
    std::atomic<bool> interactive{true};

    // Set by the context's receive hook: the whole request went out during the current attempt.
    std::atomic<bool> requestSent{false};

  private:
    friend class CallSeries;
    // Takes a context from the pool and sets it up; false when none or it reports an error.
    bool TakeContext();

  public:
    // What the context's receive hook needs; lives as long as the proxy.
    struct ReceiveHook {
        size_t (*recv)(soap*, char*, size_t) = nullptr;
        std::atomic<bool>* sent = nullptr;
    };

  private:
    SoapPool& pool_;
    ReceiveHook hook_;
    soap* context_ = nullptr;
    std::string endpoint_;
    std::string builtIn_;
};

// How long a series waits after a failed attempt; tests replace the wait.
using RetryWait = std::function<void(std::chrono::milliseconds)>;
// Installs the wait for every series (empty: a real sleep). Returns the previous one.
RetryWait SetRetryWait(RetryWait wait);

// Whether a failed attempt may be sent again.
enum class Resend {
    Always,
    // The operation changes state on the service: once a request went out, a lost answer may
    // hide a success, so it is not sent again.
    UntilSent,
};

// How an attempt series ended.
enum class SeriesEnd {
    Answered,
    Failed,
    // Resend::UntilSent only: the request went out and no answer of the service came back (no
    // fault either), so whether it took effect is unknown.
    AnswerLost,
};

class CallSeries {
  public:
    static constexpr int kAttempts = 5;
    static constexpr std::chrono::milliseconds kWait{250};

    // One attempt: calls the stub with the context and endpoint and returns its status.
    using Attempt = std::function<int(soap* context, const char* endpoint)>;

    // Runs the attempts; Answered when one succeeded (the answer is in the proxy's context, read
    // it before the next call). Counts failed attempts and the give-up in the trace.
    static SeriesEnd Run(ServiceProxy& proxy, CallTrace& trace, const Attempt& attempt,
                         Resend resend = Resend::Always);
};
