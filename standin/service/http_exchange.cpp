#include "standin/service/http_exchange.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <charconv>

namespace kvr::standin {
namespace {

constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kMaxBody = 16 * 1024 * 1024;

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 500:
            return "Internal Server Error";
        default:
            return "Error";
    }
}

// Reads more bytes into buffer; false at the end of the stream or on an error or time-out.
bool ReadMore(int fd, std::string& buffer) {
    char chunk[16384];
    for (;;) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace

HttpReadResult ReadHttpRequest(int fd, HttpRequest& request) {
    std::string buffer;
    size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeader) return HttpReadResult::TooLarge;
        if (!ReadMore(fd, buffer)) return buffer.empty() ? HttpReadResult::Closed : HttpReadResult::Malformed;
    }
    const std::string header = buffer.substr(0, headerEnd);
    const size_t lineEnd = header.find("\r\n");
    const std::string requestLine = header.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return HttpReadResult::Malformed;
    request.method = requestLine.substr(0, firstSpace);
    request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);

    bool hasLength = false;
    size_t length = 0;
    size_t pos = lineEnd == std::string::npos ? header.size() : lineEnd + 2;
    while (pos < header.size()) {
        size_t end = header.find("\r\n", pos);
        if (end == std::string::npos) end = header.size();
        const std::string line = header.substr(pos, end - pos);
        pos = end + 2;
        static const std::string kLength = "content-length:";
        if (line.size() > kLength.size() && strncasecmp(line.c_str(), kLength.c_str(), kLength.size()) == 0) {
            size_t start = kLength.size();
            while (start < line.size() && line[start] == ' ') ++start;
            const auto result = std::from_chars(line.data() + start, line.data() + line.size(), length);
            if (result.ec != std::errc()) return HttpReadResult::Malformed;
            hasLength = true;
        }
    }
    if (!hasLength) {
        if (request.method == "POST") return HttpReadResult::NoLength;
        length = 0;
    }
    if (length > kMaxBody) return HttpReadResult::TooLarge;
    request.body = buffer.substr(headerEnd + 4);
    while (request.body.size() < length) {
        if (!ReadMore(fd, request.body)) return HttpReadResult::Malformed;
    }
    request.body.resize(length);
    request.raw = buffer.substr(0, headerEnd + 4) + request.body;
    return HttpReadResult::Ok;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string HttpResponse(int status, const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string HttpErrorPage(int status) {
    const std::string title = std::to_string(status) + " " + Reason(status);
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

bool ListenOnLoopback(int port, int backlog, int& listenFd, int (&wakePipe)[2], int& boundPort,
                      std::string& error) {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || pipe2(wakePipe, O_CLOEXEC) != 0) {
        error = "cannot create a socket";
        return false;
    }
    const int yes = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd, backlog) != 0 ||
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    boundPort = ntohs(address.sin_port);
    return true;
}

int AcceptConnection(int listenFd, int wakeFd, int timeoutSeconds) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (fds[1].revents) return -1;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                poll(&fds[1], 1, 50);
            continue;
        }
        const timeval timeout{timeoutSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        return fd;
    }
}

}  // namespace kvr::standin
