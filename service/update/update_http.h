// The update server's HTTP/1.1 side of the program: GET requests with exactly the program's request
// line and two header lines on one kept-alive connection, and bounded reads of the answers (a header
// within 64 KB, a Content-Length no larger than the caller's cap, a time-out on every receive and,
// when asked, a ceiling and a lowest rate on each answer as a whole).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

enum class HttpFetch {
    Ok,
    NotConnected,
    SendFailed,
    TimedOut,
    Closed,
    HeaderTooLarge,
    Malformed,
    NoLength,
    TooLarge,
    Stopped
};

struct HttpAnswer {
    int status = 0;
    std::string body;
};

class UpdateConnection {
  public:
    UpdateConnection(std::string host, int port, std::chrono::milliseconds receiveTimeout);
    ~UpdateConnection();
    UpdateConnection(const UpdateConnection&) = delete;
    UpdateConnection& operator=(const UpdateConnection&) = delete;

    // Bounds every later answer as a whole: it ends within `ceiling` from its request on and, when
    // `minRate` is set, grows by at least minRate bytes a second over every `window` until it is
    // whole. The length the server announces moves neither bound, so a server that trickles its
    // answer holds the caller no longer than the caller chose. The connect takes at most `ceiling`.
    void LimitAnswers(std::chrono::milliseconds ceiling, size_t minRate = 0,
                      std::chrono::milliseconds window = std::chrono::milliseconds(0));
    // Every later wait ends early, with HttpFetch::Stopped or a failed connect, once `stop` is set.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }

    // Looks the host up (its first address) and connects; false on any failure.
    bool Connect();
    void Close();

    // "GET <path> HTTP/1.1\r\nAccept: */*\r\nHost: <host>\r\n\r\n"
    static std::string RequestText(const std::string& host, const std::string& path);

    // Sends the request and reads one answer whose body is at most maxBody bytes. `received`, when
    // given, is told the body bytes so far and the announced length after each receive. The body
    // grows as bytes arrive rather than by the announced length.
    HttpFetch Get(const std::string& path, size_t maxBody, HttpAnswer& answer,
                  const std::function<void(size_t received, size_t total)>& received = {});

  private:
    using Clock = std::chrono::steady_clock;

    // Waits until the socket is ready for `events`, at most until `end`.
    HttpFetch WaitReady(short events, Clock::time_point end) const;
    HttpFetch Receive(Clock::time_point answerEnd);

    std::string host_;
    int port_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds ceiling_ = std::chrono::milliseconds::max();
    size_t minRate_ = 0;
    std::chrono::milliseconds rateWindow_{0};
    const std::atomic<bool>* stop_ = nullptr;
    int fd_ = -1;
    std::string pending_;  // bytes received beyond the last answer
};
