// What the stand-in service answers to each operation the program calls, in the formats the program's
// wrappers and readers expect, from the account store and the content library. An operation it does not
// serve answers with a Sender fault.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "standin/service/account_store.h"
#include "standin/service/content_library.h"
#include "standin/service/service_config.h"
#include "standin/service/service_message.h"

namespace kvr::standin {

class ServiceLogic {
  public:
    // baseAddress is the folder of the endpoint with a closing "/", e.g. "http://127.0.0.1:PORT/kelvaronWS/".
    ServiceLogic(AccountStore& store, const ContentLibrary& content, const ServiceConfig& config,
                 std::string baseAddress);

    ServiceAnswer Handle(const ServiceRequest& request);

  private:
    using Handler = std::function<ServiceAnswer(const ServiceRequest&)>;
    ServiceAnswer Login(const ServiceRequest& request);
    ServiceAnswer UserInfo(const ServiceRequest& request);
    ServiceAnswer UpdateUserInfo(const ServiceRequest& request);
    ServiceAnswer PartOfFile(const ServiceRequest& request);
    ServiceAnswer TableContent(const ServiceRequest& request);

    AccountStore& store_;
    const ContentLibrary& content_;
    const ServiceConfig& config_;
    std::string baseAddress_;
    std::map<std::string, Handler> handlers_;
};

// Every character followed by its pinyin in parentheses (empty parentheses when unknown), after a leading
// "\n": the form of a table's content that the program's table store reads.
std::string AnnotateTable(const std::string& content, const ContentLibrary& library);

// The largest block GetPartBinFile hands out at once.
inline constexpr int64_t kMaxBlock = 1 << 20;

}  // namespace kvr::standin
