// Fuzz target: arbitrary bytes as the answer to every operation the program calls, and as a
// request to the stand-in's service. Built for
// libFuzzer with KVR_LIBFUZZER; otherwise a program that runs seed answers, their mutations and
// any corpus files named on the command line, so that it runs in ctest.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "protocol/soap_client.h"
#include "protocol/soap_server.h"
#include "scripted_transport.h"

namespace {

// One context serves every call, cleaned up after each as the program's proxies do.
struct FuzzContext {
    soap* ctx = soap_new1(SOAP_C_UTFSTRING);
    kvr::test::ScriptedTransport transport{ctx};
    ~FuzzContext() { soap_free(ctx); }
};

template <class Request>
void CallWith(FuzzContext& fuzz, const std::string& answer,
              int (*stub)(soap*, const char*, Request*,
                          typename kvr::soapc::OperationOf<Request>::Response*)) {
    fuzz.transport.SetAnswer(answer);
    fuzz.transport.Clear();
    Request request;
    request.soap_default(fuzz.ctx);
    typename kvr::soapc::OperationOf<Request>::Response response;
    stub(fuzz.ctx, nullptr, &request, &response);
    soap_destroy(fuzz.ctx);
    soap_end(fuzz.ctx);
}

// The same bytes as a request: read by the service, which answers every operation it finds.
void ServeRequest(const std::string& bytes, bool withHeader) {
    static const kvr::soapc::SoapService service = [] {
        kvr::soapc::SoapService s;
        s.SetRequestObserver([](soap* ctx, int) { return kvr::soapc::ReceiverFault(ctx, "fuzz"); });
        return s;
    }();
    static FuzzContext fuzz;
    fuzz.transport.SetAnswer(withHeader
                                 ? "POST /kelvaronWS/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                                       std::to_string(bytes.size()) + "\r\n\r\n" + bytes
                                 : bytes);
    fuzz.transport.Clear();
    fuzz.transport.ActAsAcceptedConnection(fuzz.ctx);
    service.Serve(fuzz.ctx);
    soap_destroy(fuzz.ctx);
    soap_end(fuzz.ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ServeRequest(size > 0 ? bytes.substr(1) : bytes, size > 0 && data[0] % 2 == 0);
    // An even first byte puts a valid HTTP header in front, so the bytes reach the XML readers.
    if (size > 0 && data[0] % 2 == 0) {
        bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                std::to_string(size - 1) + "\r\n\r\n" + bytes.substr(1);
    }
    static FuzzContext fuzz;
#define KVR_FUZZ_CALL(k, op, called, fields, result) \
    KVR_STUB_IF_##called(CallWith<_ns1__##op>(fuzz, bytes, soap_call___ns1__##op);)
    KVR_OPERATION_CATALOGUE(KVR_FUZZ_CALL)
#undef KVR_FUZZ_CALL
    return 0;
}

#ifndef KVR_LIBFUZZER

namespace {

std::string Seed(const std::string& body) {
    return "\x02" + kvr::test::ScriptedTransport::Envelope(body);
}

const std::string kPoint =
    "<ns1:GetPointResponse><ns1:GetPointResult>5</ns1:GetPointResult></ns1:GetPointResponse>";

// A SOAP-encoded string array with the encoding and schema prefixes declared on it.
std::string Array(const std::string& size, const std::string& items = "") {
    return "<a xmlns:enc=\"http://www.w3.org/2003/05/soap-encoding\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" enc:itemType=\"xsd:string\" enc:arraySize=\"" +
           size + "\">" + items + "</a>";
}

// Message elements nested `levels` deep, each with an id or none.
std::string Nested(int levels, bool ids) {
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += "<ns1:CheckLoginResponse xmlns:enc=\"http://www.w3.org/2003/05/soap-encoding\"" +
                (ids ? " enc:id=\"n" + std::to_string(i) + "\">" : std::string(">"));
        close += "</ns1:CheckLoginResponse>";
    }
    return open + close;
}

std::vector<std::string> Seeds() {
    return {
        Seed("<ns1:GetTipResponse><ns1:GetTipResult><ns1:string>一</ns1:string><ns1:string/></"
             "ns1:GetTipResult>"
             "</ns1:GetTipResponse>"),
        Seed("<ns1:GetPageMarginResponse><ns1:GetPageMarginResult><ns1:int>1</ns1:int></"
             "ns1:GetPageMarginResult>"
             "</ns1:GetPageMarginResponse>"),
        Seed("<ns1:getSysBinFileResponse><ns1:getSysBinFileResult>QUJD</ns1:getSysBinFileResult>"
             "</ns1:getSysBinFileResponse>"),
        Seed("<ns1:GetPointResponse><ns1:GetPointResult>5</ns1:GetPointResult></ns1:GetPointResponse>"),
        Seed("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value><soap:Subcode><soap:Value>ns1:a"
             "</soap:Value></soap:Subcode></soap:Code><soap:Reason><soap:Text>x</soap:Text></soap:Reason>"
             "<soap:Detail><ns1:GetTip SOAP-ENC:id=\"i\"/></soap:Detail></soap:Fault>"),
        Seed("<ns1:CheckLoginResponse SOAP-ENC:ref=\"r\"/><ns1:CheckLoginResponse SOAP-ENC:id=\"r\">"
             "<ns1:CheckLoginResult>ok</ns1:CheckLoginResult></ns1:CheckLoginResponse>"),
        Seed("<ns1:GetPartBinFile><ns1:inputFilename>a.jpg</ns1:inputFilename><ns1:offset>0</ns1:offset>"
             "<ns1:len>4096</ns1:len></ns1:GetPartBinFile>"),
        Seed("<a SOAP-ENC:itemType=\"xsd:string\" SOAP-ENC:arraySize=\"2 3\"><s>x</s></a>"),
        // Announced sizes far beyond the bytes, and products that overflow.
        Seed(kPoint + Array("1000 1000") + Array("1000 1000") + Array("10000000000000 1000000")),
        Seed(kPoint + Array("1000000 10000000000000", "<s>x</s>") + Array("2 -1", "<s>y</s>")),
        // Nesting beyond what the readers follow, with and without ids.
        Seed(Nested(200, true) + kPoint),
        Seed(Nested(200, false) + kPoint),
    };
}

// Byte flips, deletions, insertions and repeats of pieces of the seed, from a fixed generator so
// that every run checks the same inputs.
std::string Mutate(const std::string& seed, std::mt19937& random) {
    std::string out = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !out.empty(); ++i) {
        const size_t at = 1 + random() % out.size();
        switch (random() % 4) {
            case 0:
                if (at < out.size()) out[at] = static_cast<char>(random());
                break;
            case 1:
                out.erase(std::min(at, out.size()), random() % 16);
                break;
            case 2:
                out.insert(std::min(at, out.size()), out.substr(random() % out.size(), random() % 64));
                break;
            default:
                out.insert(std::min(at, out.size()), "<ns1:x>");
                break;
        }
    }
    return out;
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream file(entry.path(), std::ios::binary);
            Run(std::string(std::istreambuf_iterator<char>(file), {}));
        }
    }
    std::mt19937 random(20261214);
    const std::vector<std::string> seeds = Seeds();
    int runs = 0;
    for (const std::string& seed : seeds) {
        Run(seed);
        for (int i = 0; i < 300; ++i, ++runs) Run(Mutate(seed, random));
    }
    for (int i = 0; i < 200; ++i, ++runs) {
        std::string noise(random() % 256, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        Run(noise);
    }
    std::printf("%d inputs read without a crash\n", runs + static_cast<int>(seeds.size()));
    return 0;
}

#endif
