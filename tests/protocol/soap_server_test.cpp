#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/soap_server.h"
#include "scripted_transport.h"
#include "xml_io.h"

namespace kvr::test {
namespace {

std::string Request(const std::string& body) {
    const std::string envelope = ScriptedTransport::Envelope(body);
    return "POST /kelvaronWS/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
}

struct ServeCase {
    const char* name;
    std::string request;
    std::string statusLine;
    std::vector<std::string> bodyHas;
};

TEST(SoapService, AnswersEachRequestWithItsResponseOrAFault) {
    soapc::SoapService service;
    service.On<_ns1__GetUserInfo>(
        [](soap* ctx, const _ns1__GetUserInfo& request, _ns1__GetUserInfoResponse& response) {
            if (request.userName == nullptr) return soapc::SenderFault(ctx, "缺少用户名");
            response.GetUserInfoResult = soapc::DupWide(ctx, std::wstring(request.userName) + L"\t北京");
            return SOAP_OK;
        });
    service.On<_ns1__GetPoint>([](soap*, const _ns1__GetPoint&, _ns1__GetPointResponse& response) {
        response.GetPointResult = 12;
        return SOAP_OK;
    });
    const std::vector<ServeCase> cases = {
        {"a handled request",
         Request("<ns1:GetUserInfo><ns1:userName>小明</ns1:userName></ns1:GetUserInfo>"),
         "HTTP/1.1 200 OK",
         {"<SOAP-ENV:Body><ns1:GetUserInfoResponse><ns1:GetUserInfoResult>小明\t北京</ns1:GetUserInfoResult>"
          "</ns1:GetUserInfoResponse></SOAP-ENV:Body>"}},
        {"an int result",
         Request("<ns1:GetPoint/>"),
         "HTTP/1.1 200 OK",
         {"<ns1:GetPointResult>12</ns1:GetPointResult>"}},
        {"the handler's fault",
         Request("<ns1:GetUserInfo/>"),
         "HTTP/1.1 400",
         {"<SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>", "缺少用户名"}},
        {"an operation without a handler", Request("<ns1:GetRules/>"), "HTTP/1.1 500", {"SOAP-ENV:Receiver"}},
        {"an element that names no operation",
         Request("<ns1:getrules/>"),
         "HTTP/1.1 400",
         {"SOAP-ENV:Sender"}},
        {"a request that does not read",
         Request("<ns1:GetUserInfo><SOAP-ENV:x/></ns1:GetUserInfo>"),
         "HTTP/1.1 ",
         {"SOAP-ENV:Fault"}},
    };
    for (const ServeCase& c : cases) {
        Context ctx;
        ScriptedTransport transport(ctx);
        transport.SetAnswer(c.request);
        transport.ActAsAcceptedConnection(ctx);
        service.Serve(ctx);
        const std::string sent = transport.Sent();
        EXPECT_EQ(sent.rfind(c.statusLine, 0), 0u) << c.name << "\n" << sent;
        for (const std::string& part : c.bodyHas)
            EXPECT_NE(sent.find(part), std::string::npos) << c.name << "\n" << sent;
        EXPECT_EQ(sent.find("SOAP-ENV:Header"), std::string::npos) << c.name;
    }
}

TEST(SoapService, TheObserverSeesTheOperationAndMayAnswerInstead) {
    soapc::SoapService service;
    std::vector<int> seen;
    bool handled = false;
    service.On<_ns1__GetAD>([&handled](soap*, const _ns1__GetAD&, _ns1__GetADResponse&) {
        handled = true;
        return SOAP_OK;
    });
    service.SetRequestObserver([&seen](soap* ctx, int operation) {
        seen.push_back(operation);
        return soapc::FaultWithCode(ctx, "SOAP-ENV:Receiver", "scripted");
    });
    Context ctx;
    ScriptedTransport transport(ctx);
    transport.SetAnswer(Request("<ns1:GetAD><ns1:name>x</ns1:name></ns1:GetAD>"));
    transport.ActAsAcceptedConnection(ctx);
    service.Serve(ctx);
    EXPECT_EQ(seen, std::vector<int>{soapc::OperationOf<_ns1__GetAD>::index});
    EXPECT_FALSE(handled);
    EXPECT_NE(transport.Sent().find("scripted"), std::string::npos);
}

}  // namespace
}  // namespace kvr::test
