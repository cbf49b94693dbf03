#include "loopback_peer.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace kvr::test {

LoopbackPeer::LoopbackPeer(const soapc::SoapService& service) : service_(service) {
    master_ = soap_new1(SOAP_C_UTFSTRING);
    master_->bind_flags = SO_REUSEADDR;
    master_->accept_timeout = -100000;  // 100 ms, so that Stop is noticed
    if (!soap_valid_socket(soap_bind(master_, "127.0.0.1", 0, 16))) return;
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(master_->master, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    endpoint_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/kelvaronWS/service.asmx";
    thread_ = std::thread([this] { Run(); });
}

LoopbackPeer::~LoopbackPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    soap_destroy(master_);
    soap_end(master_);
    soap_free(master_);
}

void LoopbackPeer::Run() {
    while (!stop_) {
        if (!soap_valid_socket(soap_accept(master_))) continue;
        soap* worker = soap_copy(master_);
        if (worker == nullptr) continue;
        worker->recv_timeout = 5;
        worker->send_timeout = 5;
        service_.Serve(worker);
        soap_destroy(worker);
        soap_end(worker);
        soap_free(worker);
    }
}

}  // namespace kvr::test
