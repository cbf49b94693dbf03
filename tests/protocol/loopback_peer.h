// A stand-in peer on 127.0.0.1 for the protocol tests: serves requests with the library's own
// SoapService on a thread until it is stopped.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "protocol/soap_server.h"

namespace kvr::test {

class LoopbackPeer {
  public:
    explicit LoopbackPeer(const soapc::SoapService& service);
    ~LoopbackPeer();

    // "http://127.0.0.1:<port>/kelvaronWS/service.asmx"
    const std::string& Endpoint() const { return endpoint_; }
    bool Started() const { return !endpoint_.empty(); }

  private:
    void Run();

    const soapc::SoapService& service_;
    soap* master_ = nullptr;
    std::string endpoint_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kvr::test
