// Fuzz target: arbitrary bytes as an HTTP request to the stand-in's SOAP side and its answers.
#include <cstdint>
#include <memory>
#include <string>

#include "standin/service/service_logic.h"
#include "standin/service/wire_codec.h"
#include "tests/standin/service/temp_dir.h"
#include "tests/standin/service/test_config.h"

namespace {

using namespace kvr::standin;

struct FuzzService {
    FuzzService() {
        std::string error;
        config = TestConfig(dir.path());
        store.Open(config.database, config.hashStrength, error);
        store.SeedIfEmpty(config, error);
        content.Load(config.contentDir, error);
        logic = std::make_unique<ServiceLogic>(store, content, config, "http://127.0.0.1:1/kelvaronWS/");
    }
    TempDir dir;
    ServiceConfig config;
    AccountStore store;
    ContentLibrary content;
    std::unique_ptr<ServiceLogic> logic;
    std::unique_ptr<WireCodec> codec = MakeSoapCodec();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzService service;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // An even first byte puts a valid HTTP header in front, so the bytes reach the envelope readers.
    if (size > 0 && data[0] % 2 == 0) {
        bytes =
            "POST /kelvaronWS/service.asmx HTTP/1.1\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
            "Content-Length: " +
            std::to_string(size - 1) + "\r\n\r\n" + bytes.substr(1);
    }
    service.codec->Exchange(bytes, [](const ServiceRequest& request) {
        CallOutcome outcome;
        outcome.answer = service.logic->Handle(request);
        return outcome;
    });
    return 0;
}
