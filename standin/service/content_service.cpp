#include "standin/service/content_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "standin/service/http_exchange.h"

namespace kvr::standin {
namespace {

constexpr int kWorkers = 16;
// Connections waiting for a free worker; more are closed at once rather than queued without end.
constexpr size_t kMaxWaiting = 256;
// A peer that sends nothing for this long loses its connection.
constexpr int kSocketTimeoutSeconds = 10;
constexpr const char* kPagesPrefix = "/kelvaronWS/pages/";
constexpr const char* kSoapType = "application/soap+xml; charset=utf-8";

const char* ScriptName(ScriptKind kind) {
    switch (kind) {
        case ScriptKind::Value:
            return "scripted value";
        case ScriptKind::Fault:
            return "scripted fault";
        case ScriptKind::HttpError:
            return "scripted HTTP error";
        case ScriptKind::Soap11Envelope:
            return "scripted SOAP 1.1 envelope";
        case ScriptKind::WrongElement:
            return "scripted wrong element";
        case ScriptKind::MissingResult:
            return "scripted missing result";
        case ScriptKind::EmptyResult:
            return "scripted empty result";
        case ScriptKind::Delay:
            return "scripted delay";
        case ScriptKind::CloseAfterHeaders:
            return "scripted close after headers";
    }
    return "scripted";
}

}  // namespace

ContentService::ContentService(ServiceConfig config, std::unique_ptr<WireCodec> codec,
                               std::function<void(const std::string&)> log)
    : config_(std::move(config)), codec_(std::move(codec)), log_(std::move(log)) {}

ContentService::~ContentService() {
    Stop();
}

bool ContentService::Start(int port, std::string& error) {
    if (logic_ || stopping_) {
        error = "the service was started before; make a new one";
        return false;
    }
    if (!store_.Open(config_.database, config_.hashStrength, error) || !store_.SeedIfEmpty(config_, error) ||
        !content_.Load(config_.contentDir, error)) {
        return false;
    }
    if (!ListenOnLoopback(port, 64, listenFd_, wakePipe_, port_, error)) return false;
    logic_ = std::make_unique<ServiceLogic>(store_, content_, config_,
                                            "http://127.0.0.1:" + std::to_string(port_) + "/kelvaronWS/");
    stopping_ = false;
    control_.Resume();
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ContentService::Stop() {
    if (stopping_.exchange(true)) return;
    control_.Interrupt();
    if (wakePipe_[1] >= 0) (void)!write(wakePipe_[1], "x", 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard guard(queueLock_);
        for (const int fd : active_) shutdown(fd, SHUT_RDWR);
    }
    queueReady_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    for (const int fd : queue_) close(fd);
    queue_.clear();
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

std::string ContentService::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + kServicePath;
}

void ContentService::LogLine(const std::string& line) {
    if (log_) log_(line);
}

void ContentService::AcceptLoop() {
    while (!stopping_) {
        const int fd = AcceptConnection(listenFd_, wakePipe_[0], kSocketTimeoutSeconds);
        if (fd < 0) return;
        {
            std::lock_guard guard(queueLock_);
            if (queue_.size() >= kMaxWaiting) {
                close(fd);
                continue;
            }
            queue_.push_back(fd);
        }
        queueReady_.notify_one();
    }
}

void ContentService::WorkerLoop() {
    for (;;) {
        int fd;
        {
            std::unique_lock guard(queueLock_);
            queueReady_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            fd = queue_.front();
            queue_.pop_front();
            active_.insert(fd);
        }
        Serve(fd);
        {
            std::lock_guard guard(queueLock_);
            active_.erase(fd);
        }
        close(fd);
    }
}

void ContentService::Serve(int fd) {
    HttpRequest request;
    switch (ReadHttpRequest(fd, request)) {
        case HttpReadResult::Ok:
            break;
        case HttpReadResult::Closed:
            return;
        case HttpReadResult::TooLarge:
            SendAll(fd, HttpResponse(413, "text/html", HttpErrorPage(413)));
            return;
        case HttpReadResult::NoLength:
            SendAll(fd, HttpResponse(411, "text/html", HttpErrorPage(411)));
            return;
        case HttpReadResult::Malformed:
            SendAll(fd, HttpResponse(400, "text/html", HttpErrorPage(400)));
            return;
    }
    const std::string pagesPrefix = kPagesPrefix;
    if (request.method == "GET" && request.path.compare(0, pagesPrefix.size(), pagesPrefix) == 0) {
        const auto page = content_.Page(request.path.substr(pagesPrefix.size()));
        SendAll(fd, page ? HttpResponse(200, "text/html; charset=utf-8", *page)
                         : HttpResponse(404, "text/html", HttpErrorPage(404)));
        return;
    }
    if (request.path != kServicePath) {
        SendAll(fd, HttpResponse(404, "text/html", HttpErrorPage(404)));
        return;
    }
    if (request.method != "POST") {
        SendAll(fd, HttpResponse(405, "text/html", HttpErrorPage(405)));
        return;
    }
    ServeSoap(fd, request);
}

CallOutcome ContentService::Decide(const ServiceRequest& request, const std::string& body,
                                   std::string& note) {
    const std::string& operation = request.operation;
    control_.Record(operation, request, body);
    CallOutcome outcome;
    const auto script = control_.TakeScript(operation);
    if (script) note = ScriptName(script->kind);
    if (script && script->kind == ScriptKind::Delay && !control_.Sleep(script->delay)) {
        note += " interrupted";
        outcome.kind = CallOutcome::Kind::Drop;
        return outcome;
    }
    // Without a script, as after a delay, the service answers as it would.
    switch (script ? script->kind : ScriptKind::Delay) {
        case ScriptKind::Value:
            outcome.answer = script->value;
            break;
        case ScriptKind::Fault:
            outcome.answer = ServiceAnswer::OfFault(script->fault, "scripted fault");
            break;
        case ScriptKind::HttpError:
            outcome.kind = CallOutcome::Kind::Raw;
            outcome.raw = HttpResponse(script->httpStatus, "text/html", HttpErrorPage(script->httpStatus));
            break;
        case ScriptKind::CloseAfterHeaders:
            outcome.kind = CallOutcome::Kind::Raw;
            outcome.raw = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(kSoapType) +
                          "\r\nContent-Length: 4096\r\nConnection: close\r\n\r\n";
            break;
        case ScriptKind::Soap11Envelope:
        case ScriptKind::WrongElement:
        case ScriptKind::MissingResult:
        case ScriptKind::EmptyResult:
            outcome.kind = CallOutcome::Kind::Envelope;
            outcome.envelope = script->kind;
            break;
        case ScriptKind::Delay:
            outcome.answer = logic_->Handle(request);
            if (!script) note = outcome.answer.kind == ServiceAnswer::Kind::Fault ? "fault" : "ok";
            break;
    }
    return outcome;
}

void ContentService::ServeSoap(int fd, const HttpRequest& http) {
    std::string operation = "unreadable request";
    std::string note;
    const std::string reply = codec_->Exchange(http.raw, [&](const ServiceRequest& request) {
        operation = request.operation;
        return Decide(request, http.body, note);
    });
    LogLine(operation + (note.empty() ? std::string() : ": " + note));
    if (!reply.empty()) SendAll(fd, reply);
}

}  // namespace kvr::standin
