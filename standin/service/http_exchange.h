// The HTTP/1.1 side of one connection of the stand-in service: a bounded read of one request (header and
// Content-Length body) and the writing of one answer.
#pragma once

#include <string>

namespace kvr::standin {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string raw;  // the whole request as received: header and body
};

enum class HttpReadResult { Ok, Closed, TooLarge, Malformed, NoLength };

// Reads one request from the socket; the header may take up to 64 KB and the body up to 16 MB.
HttpReadResult ReadHttpRequest(int fd, HttpRequest& request);

// Opens the listening socket on 127.0.0.1 (port 0: any free one) and the wake pipe that ends the
// accept loop; the bound port goes to `boundPort`.
bool ListenOnLoopback(int port, int backlog, int& listenFd, int (&wakePipe)[2], int& boundPort,
                      std::string& error);

// Waits for the next connection on the listening socket and gives it send and receive time-outs;
// -1 once the wake descriptor is readable (the server stops) or polling fails. Running out of
// descriptors or memory waits a little (or for the wake) instead of spinning.
int AcceptConnection(int listenFd, int wakeFd, int timeoutSeconds);

// Writes the whole buffer; false when the peer has gone.
bool SendAll(int fd, const std::string& bytes);

// A complete answer with Content-Length and "Connection: close".
std::string HttpResponse(int status, const std::string& contentType, const std::string& body);

// A short HTML page for an error status.
std::string HttpErrorPage(int status);

}  // namespace kvr::standin
