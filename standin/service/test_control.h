// Test control of the stand-in service: scripted answers per operation, call counters and the captured
// requests, so that tests exercise retries, prompts and failures against a real peer over loopback.
// Thread-safe; delays are interruptible so that tests and shutdown never hang.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standin/service/service_message.h"

namespace kvr::standin {

// How a scripted call is answered instead of the service's own answer.
enum class ScriptKind {
    Value,              // the scripted value as the operation's result
    Fault,              // a SOAP 1.2 fault with the scripted code
    HttpError,          // the scripted HTTP status (404, 500) with an HTML page
    Soap11Envelope,     // the right response element inside a SOAP 1.1 envelope
    WrongElement,       // a SOAP 1.2 body whose first element is not the response element
    MissingResult,      // the response element without its result child
    EmptyResult,        // the response element with an empty result child
    Delay,              // the service's own answer after the scripted delay
    CloseAfterHeaders,  // the HTTP header of a success, then the connection closes
};

struct Script {
    ScriptKind kind = ScriptKind::Value;
    ServiceAnswer value;                    // Value
    FaultCode fault = FaultCode::Receiver;  // Fault
    int httpStatus = 500;                   // HttpError
    std::chrono::milliseconds delay{4000};  // Delay: beyond the program's 3 s time-outs by default
    int times = -1;                         // applies to the next `times` calls; -1 to every call
    int skip = 0;                           // calls answered normally before the script applies
    int every = 1;                          // then applies to every `every`-th call only

    static Script Of(ScriptKind kind, int times = -1) {
        Script script;
        script.kind = kind;
        script.times = times;
        return script;
    }
};

struct CapturedRequest {
    ServiceRequest request;
    std::string body;  // the request's XML as received
};

class TestControl {
  public:
    void SetScript(const std::string& operation, const Script& script);
    void ClearScripts();
    // The script for the next call of the operation, counting it down; none when the call is answered
    // normally.
    std::optional<Script> TakeScript(const std::string& operation);

    void Record(const std::string& operation, const ServiceRequest& request, const std::string& body);
    int CallCount(const std::string& operation) const;
    int TotalCalls() const;
    std::vector<CapturedRequest> Captured(const std::string& operation) const;
    // Forgets the captured requests and resets the counters.
    void ClearCaptured();

    // Waits for the delay; false when interrupted first (the service is stopping).
    bool Sleep(std::chrono::milliseconds delay);
    // Wakes every current and later Sleep until Resume.
    void Interrupt();
    void Resume();

  private:
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool interrupted_ = false;
    std::map<std::string, Script> scripts_;
    std::map<std::string, int> taken_;  // calls seen since the operation's script was set
    std::map<std::string, int> counts_;
    std::map<std::string, std::vector<CapturedRequest>> captured_;
};

}  // namespace kvr::standin
