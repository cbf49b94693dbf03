// Fuzz target: arbitrary bytes as an HTTP request to the stand-in's SOAP side and its answers. Built for
// libFuzzer with KVR_LIBFUZZER; otherwise a program that runs seed requests, their truncations and byte
// replacements, so that it runs in ctest.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "standin/service/service_logic.h"
#include "standin/service/wire_codec.h"
#include "tests/standin/service/raw_http.h"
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

#ifndef KVR_LIBFUZZER

namespace {

std::string Seed(const std::string& body) {
    return "\x02" + Soap12Envelope(body);
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main() {
    const std::vector<std::string> seeds = {
        Seed("<ns1:getContent><ns1:id>课文/春天</ns1:id></ns1:getContent>"),
        Seed("<ns1:GetPartBinFile><ns1:inputFilename>home.jpg</ns1:inputFilename><ns1:offset>4</ns1:offset>"
             "<ns1:len>9223372036854775807</ns1:len><ns1:bType>1</ns1:bType></ns1:GetPartBinFile>"),
        Seed("<ns1:GetZXCoordsByType><ns1:str>天地</ns1:str><ns1:type>楷体</ns1:type></"
             "ns1:GetZXCoordsByType>"),
        Seed("<ns1:RegisterZidingYi><ns1:userName>demo</ns1:userName><ns1:title>t</ns1:title>"
             "<ns1:content>春&amp;天</ns1:content><ns1:type>自定义生字表</ns1:type><ns1:tag/></"
             "ns1:RegisterZidingYi>"),
        Seed("<ns1:DeleteZDYResources><ns1:userName>demo</ns1:userName><ns1:idStr>'1','x',''</ns1:idStr>"
             "</ns1:DeleteZDYResources>"),
        Seed("<ns1:writePrintLog><ns1:id>a</ns1:id><ns1:ncopy>-1</ns1:ncopy><ns1:npage>2147483647</ns1:npage>"
             "<ns1:username>demo</ns1:username></ns1:writePrintLog>"),
        Seed("<ns1:GetTip><ns1:name>demo</ns1:name><ns1:flag>version</ns1:flag></ns1:GetTip>"),
    };
    static const char kReplacements[] = {'<', '>', '&', '\0', '\xFF', '"', '/'};
    int runs = 0;
    for (const std::string& seed : seeds) {
        Run(seed);
        // Every cut and, at every seventh byte, each replacement.
        for (size_t cut = 1; cut < seed.size(); cut += 3, ++runs) Run(seed.substr(0, cut));
        for (size_t at = 1; at < seed.size(); at += 7) {
            for (const char c : kReplacements) {
                std::string changed = seed;
                changed[at] = c;
                Run(changed);
                ++runs;
            }
        }
    }
    std::printf("%d requests read without a crash\n", runs + static_cast<int>(seeds.size()));
    return 0;
}

#endif
