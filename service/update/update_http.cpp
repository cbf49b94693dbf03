/*
 * A small blocking HTTP/1.1 GET client for the update server. Connect resolves the host, connects
 * with a bounded wait and leaves a blocking socket. Each Get sends one request and reads a header
 * and a Content-Length body, waiting through poll. Every wait is bounded by the receive timeout,
 * the whole-answer ceiling and an optional minimum-rate floor, and a set stop flag is checked
 * every 50 ms. Bytes past one answer stay in pending_ for the next Get on the same connection, and
 * Close drops them with the socket; Connect must succeed before Get.
 */
#include "service/update/update_http.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>

namespace {

// 64 KiB bounds the header; each recv asks for up to 100 KiB more.
constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kReceiveSize = 102400;
// How often a wait looks at the stop flag.
constexpr std::chrono::milliseconds kStopSlice{50};

// `from` + `span`, saturated instead of overflowing for the unbounded spans.
std::chrono::steady_clock::time_point Later(std::chrono::steady_clock::time_point from,
                                            std::chrono::milliseconds span) {
    // room is how far from can go before the clock's maximum. With an unbounded ceiling, span
    // reaches room and the maximum is returned instead of an overflowing sum.
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::time_point::max() - from);
    return span >= room ? std::chrono::steady_clock::time_point::max() : from + span;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        // Only the line's characters are lowered, so the prefix must already be lowercase.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Status code and Content-Length of a header (without its closing empty line).
HttpFetch ParseHeader(std::string_view header, int& status, bool& hasLength, size_t& length) {
    const size_t lineEnd = header.find("\r\n");
    const std::string_view statusLine = header.substr(0, lineEnd);
    // The status line must start with "HTTP/1." and have a space at index 8 and three digits at
    // 9–11; "HTTP/1.1 404 Not Found" gives 404.
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ') {
        return HttpFetch::Malformed;
    }
    const auto code = std::from_chars(statusLine.data() + 9, statusLine.data() + 12, status);
    if (code.ec != std::errc() || code.ptr != statusLine.data() + 12) return HttpFetch::Malformed;
    hasLength = false;
    size_t pos = lineEnd == std::string_view::npos ? header.size() : lineEnd + 2;
    while (pos < header.size()) {
        size_t end = header.find("\r\n", pos);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(pos, end - pos);
        pos = end + 2;
        // Any Transfer-Encoding header, chunked or not, is refused as having no usable length.
        if (StartsWithNoCase(line, "transfer-encoding:")) return HttpFetch::NoLength;
        if (!StartsWithNoCase(line, "content-length:")) continue;
        // 15 is the length of "content-length:"; blanks around the value are trimmed.
        const std::string_view value = TrimBlanks(line.substr(15));
        size_t parsed = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size()) {
            return HttpFetch::Malformed;
        }
        // Repeated Content-Length headers must agree, or the header is malformed.
        if (hasLength && parsed != length) return HttpFetch::Malformed;
        length = parsed;
        hasLength = true;
    }
    return HttpFetch::Ok;
}

// The lowest rate of an answer over a sliding window: the bytes received by each moment, kept at
// points at least a sixteenth of the window apart, so that the answer grows by its due within every
// window from its request on.
class RateFloor {
  public:
    using Clock = std::chrono::steady_clock;

    RateFloor(size_t minRate, std::chrono::milliseconds window, Clock::time_point start)
        : window_(window), points_{{start, 0}}, last_{start, 0} {
        const auto ms = static_cast<size_t>(std::max<long long>(window.count(), 0));
        // due_ is the number of bytes needed per window, minRate bytes per second times the
        // window: 10000 B/s over 30000 ms gives 300000. The product saturates instead of
        // overflowing, and a zero window or rate gives 0, which turns the floor off.
        due_ = ms != 0 && minRate > std::numeric_limits<size_t>::max() / ms
                   ? std::numeric_limits<size_t>::max()
                   : minRate * ms / 1000;
    }

    // The answer's bytes so far, at `now`.
    void Note(size_t bytes, Clock::time_point now) {
        last_ = {now, bytes};
        // A point is kept only when a sixteenth of the window has passed since the last kept one,
        // which bounds the size of the deque.
        if (now - points_.back().at >= window_ / 16) points_.push_back(last_);
        // Only the latest point a whole window back still counts.
        while (points_.size() > 1 && points_[1].at <= now - window_) points_.pop_front();
    }

    // When the answer falls below the rate unless more arrives; never without a rate.
    Clock::time_point Deadline() const {
        if (due_ == 0) return Clock::time_point::max();
        // Points are checked oldest first, and the first one from which fewer than due_ bytes have
        // arrived sets the deadline one window after it. For example, with due_ 300000, a first
        // point of 0 bytes at t0 and 250000 bytes by now, the deadline is t0 plus the window.
        for (const Point& point : points_) {
            if (last_.bytes - point.bytes < due_) return Later(point.at, window_);
        }
        // When every point has its due, the next window is counted from the latest read.
        return Later(last_.at, window_);
    }

  private:
    struct Point {
        Clock::time_point at;
        size_t bytes;
    };

    std::chrono::milliseconds window_;
    size_t due_ = 0;
    std::deque<Point> points_;
    Point last_;
};

}  // namespace

UpdateConnection::UpdateConnection(std::string host, int port, std::chrono::milliseconds receiveTimeout)
    : host_(std::move(host)), port_(port), timeout_(receiveTimeout) {}

UpdateConnection::~UpdateConnection() {
    Close();
}

void UpdateConnection::LimitAnswers(std::chrono::milliseconds ceiling, size_t minRate,
                                    std::chrono::milliseconds window) {
    ceiling_ = ceiling;
    minRate_ = minRate;
    rateWindow_ = window;
}

HttpFetch UpdateConnection::WaitReady(short events, Clock::time_point end) const {
    for (;;) {
        // The stop flag is checked before each poll, and with a flag each poll waits at most 50
        // ms, so a stop ends the wait within one slice.
        if (stop_ != nullptr && stop_->load()) return HttpFetch::Stopped;
        const auto now = Clock::now();
        if (now >= end) return HttpFetch::TimedOut;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        if (stop_ != nullptr) wait = std::min(wait, kStopSlice);
        pollfd ready{fd_, events, 0};
        // The wait is rounded up to whole milliseconds and capped to fit poll's int timeout. A
        // poll that times out loops back to test the deadline.
        const int rc = poll(&ready, 1, static_cast<int>(std::min<long long>(wait.count(), 1 << 30)));
        if (rc > 0) return HttpFetch::Ok;
        // EINTR retries the poll; any other poll error ends the wait as Closed.
        if (rc < 0 && errno != EINTR) return HttpFetch::Closed;
    }
}

bool UpdateConnection::Connect() {
    Close();
    // The host goes into the Host header: nothing that could end or add a header line.
    for (const char c : host_) {
        // Any space, control character or DEL refuses the host before any lookup is made.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    // Only the first address that getaddrinfo returns is tried.
    if (getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return false;
    fd_ = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    bool connected = false;
    // Without a bound of its own a connect to a host that drops packets would wait for minutes.
    if (fd_ >= 0) {
        if (connect(fd_, found->ai_addr, found->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS || errno == EINTR) {
            // The connect wait is bounded by the smaller of the receive timeout and the answer
            // ceiling. The socket error then tells whether the connection succeeded.
            const auto end = Later(Clock::now(), std::min(timeout_, ceiling_));
            int error = 0;
            socklen_t length = sizeof error;
            connected = WaitReady(POLLOUT, end) == HttpFetch::Ok &&
                        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    freeaddrinfo(found);
    // The reads below wait through poll; the socket itself blocks again.
    if (connected) connected = fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) == 0;
    if (!connected) Close();
    return connected;
}

void UpdateConnection::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Unread bytes belong to the old connection, so they are dropped with it.
    pending_.clear();
}

std::string UpdateConnection::RequestText(const std::string& host, const std::string& path) {
    // No "Connection: close" header is sent, so an HTTP/1.1 server may keep the connection open
    // for the next Get.
    return "GET " + path + " HTTP/1.1\r\nAccept: */*\r\nHost: " + host + "\r\n\r\n";
}

HttpFetch UpdateConnection::Receive(Clock::time_point answerEnd) {
    // Waits until the earlier of the caller's deadline and one receive timeout from now, so a
    // silent server ends the wait after the timeout even within a long answer.
    if (const HttpFetch ready = WaitReady(POLLIN, std::min(answerEnd, Later(Clock::now(), timeout_)));
        ready != HttpFetch::Ok) {
        return ready;
    }
    const size_t before = pending_.size();
    pending_.resize(before + kReceiveSize);
    ssize_t n;
    do {
        n = recv(fd_, pending_.data() + before, kReceiveSize, 0);
    } while (n < 0 && errno == EINTR);
    // pending_ is grown, filled and shrunk back to what arrived. A return of 0 means the peer
    // closed, which is reported as Closed just like an error.
    pending_.resize(before + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    return n > 0 ? HttpFetch::Ok : HttpFetch::Closed;
}

HttpFetch UpdateConnection::Get(const std::string& path, size_t maxBody, HttpAnswer& answer,
                                const std::function<void(size_t, size_t)>& received) {
    // answer is reset first, so no earlier body or status survives a failed Get.
    answer = HttpAnswer{};
    if (fd_ < 0) return HttpFetch::NotConnected;
    const auto start = Clock::now();
    const auto answerEnd = Later(start, ceiling_);
    RateFloor floor(minRate_, rateWindow_, start);
    size_t arrived = 0;
    // Every read counts toward arrived, header bytes included, and the rate floor records the
    // total after each read. Each read waits no longer than the answer's end or the floor's
    // deadline.
    const auto receive = [&] {
        const size_t before = pending_.size();
        const HttpFetch got = Receive(std::min(answerEnd, floor.Deadline()));
        arrived += pending_.size() - before;
        floor.Note(arrived, Clock::now());
        return got;
    };
    const std::string request = RequestText(host_, path);
    size_t sent = 0;
    while (sent < request.size()) {
        // send can take only part of the request, so the loop sends the rest and retries on EINTR.
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
        const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return HttpFetch::SendFailed;
        sent += static_cast<size_t>(n);
    }
    size_t headerEnd;
    // pending_ can already hold bytes left over from the previous answer, so the header is
    // searched for before reading more.
    while ((headerEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (pending_.size() > kMaxHeader) return HttpFetch::HeaderTooLarge;
        if (const HttpFetch got = receive(); got != HttpFetch::Ok) return got;
    }
    if (headerEnd > kMaxHeader) return HttpFetch::HeaderTooLarge;
    bool hasLength = false;
    size_t length = 0;
    if (const HttpFetch parsed =
            ParseHeader(std::string_view(pending_).substr(0, headerEnd), answer.status, hasLength, length);
        parsed != HttpFetch::Ok) {
        return parsed;
    }
    // Without Content-Length the end of the body is unknown, so the answer is refused.
    if (!hasLength) return HttpFetch::NoLength;
    if (length > maxBody) return HttpFetch::TooLarge;
    // The header and its closing 4-byte empty line are dropped, so pending_ starts with the body.
    pending_.erase(0, headerEnd + 4);
    while (pending_.size() < length) {
        // Progress is reported with the bytes held before each wait, and once more with the full
        // length at the end.
        if (received) received(pending_.size(), length);
        if (const HttpFetch got = receive(); got != HttpFetch::Ok) return got;
    }
    // An exact fit hands the buffer over without copying; extra bytes belong to the next answer
    // and stay in pending_.
    if (pending_.size() == length) {
        answer.body.swap(pending_);
        pending_.clear();
    } else {
        answer.body.assign(pending_, 0, length);
        pending_.erase(0, length);
    }
    if (received) received(length, length);
    return HttpFetch::Ok;
}
