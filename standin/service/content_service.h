// The stand-in content and account service: SOAP 1.2 over HTTP/1.1 at "/kelvaronWS/service.asmx" on
// 127.0.0.1 only, one request per connection, several connections served at once by a small pool of
// threads. The executable kvr-content-service runs it; tests start it in-process on an ephemeral port:
//   ServiceConfig config;  // or ParseServiceArgs for the shipped configuration and content
//   config.database = tempDir / "service.db"; config.contentDir = ...; config.demoPassword = "...";
//   ContentService service(config, MakeSoapCodec());
//   service.Start(0, error); ... service.Address() ... service.Control().SetScript(...); service.Stop();
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standin/service/account_store.h"
#include "standin/service/content_library.h"
#include "standin/service/http_exchange.h"
#include "standin/service/service_config.h"
#include "standin/service/service_logic.h"
#include "standin/service/test_control.h"
#include "standin/service/wire_codec.h"

namespace kvr::standin {

inline constexpr const char* kServicePath = "/kelvaronWS/service.asmx";

class ContentService {
  public:
    // codec: MakeSoapCodec() for the real wire. log receives one line per request (operation and outcome
    // only: never a field's value).
    ContentService(ServiceConfig config, std::unique_ptr<WireCodec> codec,
                   std::function<void(const std::string&)> log = nullptr);
    ~ContentService();
    ContentService(const ContentService&) = delete;
    ContentService& operator=(const ContentService&) = delete;

    // Opens the store (seeding it on first start), loads the content and listens on 127.0.0.1:port
    // (0: an ephemeral port); Address() then names the endpoint. False with a message in error. A service
    // starts once: after Stop, make a new one (the database file keeps the accounts).
    bool Start(int port, std::string& error);
    // Stops listening, wakes scripted delays, ends open connections and joins every thread.
    void Stop();

    // "http://127.0.0.1:PORT/kelvaronWS/service.asmx"
    std::string Address() const;
    int Port() const { return port_; }
    TestControl& Control() { return control_; }
    AccountStore& Store() { return store_; }

  private:
    void AcceptLoop();
    void WorkerLoop();
    void Serve(int fd);
    void ServeSoap(int fd, const HttpRequest& http);
    // The outcome of a call whose request was read: a script's, or the service's own answer.
    CallOutcome Decide(const ServiceRequest& request, const std::string& body, std::string& note);
    void LogLine(const std::string& line);

    ServiceConfig config_;
    std::unique_ptr<WireCodec> codec_;
    std::function<void(const std::string&)> log_;
    AccountStore store_;
    ContentLibrary content_;
    std::unique_ptr<ServiceLogic> logic_;
    TestControl control_;

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<int> queue_;
    std::set<int> active_;
};

}  // namespace kvr::standin
