#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "protocol/operation_table.h"
#include "protocol/soap_envelope.h"
#include "xml_io.h"

namespace kvr::test {
namespace {

TEST(EnvelopeHooks, Soap12AccessorsCreateWhatTheyPointInto) {
    Context ctx;
    soap_set_version(ctx.get(), 2);
    const char** code = soap_faultcode(ctx);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(ctx.get()->fault, nullptr);
    EXPECT_EQ(code, const_cast<const char**>(&ctx.get()->fault->SOAP_ENV__Code->SOAP_ENV__Value));
    EXPECT_EQ(soap_fault_subcode(ctx), nullptr) << "reading the subcode creates nothing";
    const char** subcode = soap_faultsubcode(ctx);
    ASSERT_NE(ctx.get()->fault->SOAP_ENV__Code->SOAP_ENV__Subcode, nullptr);
    EXPECT_EQ(*subcode, nullptr);
    EXPECT_NE(subcode, code);
    EXPECT_EQ(soap_faultstring(ctx),
              const_cast<const char**>(&ctx.get()->fault->SOAP_ENV__Reason->SOAP_ENV__Text));
    const char** detail = soap_faultdetail(ctx);
    SOAP_ENV__Detail* created = ctx.get()->fault->SOAP_ENV__Detail;
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(soap_faultdetail(ctx), detail) << "asking twice gives the same field";
    EXPECT_EQ(ctx.get()->fault->SOAP_ENV__Detail, created);
    EXPECT_EQ(ctx.get()->fault->detail, nullptr);
}

TEST(EnvelopeHooks, Soap11SubcodeIsTheCode) {
    Context ctx;
    soap_set_version(ctx.get(), 1);
    EXPECT_EQ(soap_faultsubcode(ctx), soap_faultcode(ctx));
    EXPECT_EQ(soap_faultcode(ctx), const_cast<const char**>(&ctx.get()->fault->faultcode));
    EXPECT_EQ(soap_faultstring(ctx), const_cast<const char**>(&ctx.get()->fault->faultstring));
    soap_faultdetail(ctx);
    EXPECT_NE(ctx.get()->fault->detail, nullptr);
    EXPECT_EQ(ctx.get()->fault->SOAP_ENV__Code, nullptr);
}

std::string PutHeader(soap* ctx) {
    std::ostringstream out;
    ctx->os = &out;
    soap_begin_send(ctx);
    ctx->ns = 2;
    EXPECT_EQ(soap_putheader(ctx), SOAP_OK);
    soap_end_send(ctx);
    ctx->os = nullptr;
    const std::string text = out.str();
    const size_t start = text.find("?>");
    return start == std::string::npos ? text : text.substr(text.find('<', start));
}

TEST(EnvelopeHooks, AHeaderIsWrittenOnlyWhenTheContextHoldsOne) {
    Context ctx;
    EXPECT_EQ(PutHeader(ctx).find("Header"), std::string::npos);
    soap_header(ctx);
    EXPECT_EQ(PutHeader(ctx), "<SOAP-ENV:Header></SOAP-ENV:Header>");
    soap_destroy(ctx);
    soap_end(ctx);
    EXPECT_EQ(ctx.get()->header, nullptr) << "the clean-up removes it";
}

TEST(EnvelopeHooks, FaultsTheServiceWritesReadBack) {
    Context ctx;
    soap_set_version(ctx.get(), 2);
    *soap_faultcode(ctx) = "SOAP-ENV:Sender";
    *soap_faultsubcode(ctx) = "ns1:NoSuchUser";
    *soap_faultstring(ctx) = "用户不存在";
    *soap_faultdetail(ctx) = "<ns1:why>x</ns1:why>";
    std::ostringstream out;
    ctx.get()->os = &out;
    soap_serializefault(ctx);
    soap_begin_send(ctx);
    ctx.get()->ns = 2;
    ASSERT_EQ(soap_putfault(ctx), SOAP_OK);
    soap_end_send(ctx);
    ctx.get()->os = nullptr;
    std::string xml = out.str();
    xml = xml.substr(xml.find("<SOAP-ENV:Fault"));

    Context reader;
    std::istringstream in(Bound(xml));
    reader.get()->is = &in;
    ASSERT_FALSE(soap_begin_recv(reader) || soap_envelope_begin_in(reader) || soap_recv_header(reader) ||
                 soap_body_begin_in(reader));
    ASSERT_EQ(soap_getfault(reader), 0);
    const SOAP_ENV__Fault* fault = reader.get()->fault;
    EXPECT_STREQ(fault->SOAP_ENV__Code->SOAP_ENV__Value, "SOAP-ENV:Sender");
    EXPECT_STREQ(soap_fault_subcode(reader), "ns1:NoSuchUser");
    EXPECT_STREQ(soap_fault_string(reader), "用户不存在");
    EXPECT_NE(std::string(soap_fault_detail(reader)).find("why"), std::string::npos);
}

TEST(OperationTable, NamesFlagsAndActions) {
    const std::set<std::string> called = {"ExchangeJifenPoint",
                                          "ExchangeJifenPointHistory",
                                          "GetYaoQingLink",
                                          "GetYaoQingRule",
                                          "GetMyExtendHistory",
                                          "GetRewardContent",
                                          "GetMyRewardInfo",
                                          "ExchangeMyReward",
                                          "GetOtherExchange",
                                          "SaveLogInfo",
                                          "writePrintLog",
                                          "DeleteZDYResources",
                                          "GetZDYResources",
                                          "GetZDYContent",
                                          "RegisterZidingYi",
                                          "getNextOptions",
                                          "getDpi",
                                          "getContent",
                                          "getResources",
                                          "GetTitleType",
                                          "getSysBinFile",
                                          "getTikaAndAnswerFns",
                                          "GetPageMargin",
                                          "GetPartBinFile",
                                          "GetTip",
                                          "GetWebUrl",
                                          "GetAD",
                                          "GetZXCoordsByType",
                                          "GetMHCoordsByType",
                                          "CheckLogin",
                                          "GetUserInfo",
                                          "UpdateUserInfo",
                                          "UpdatePw",
                                          "GetRules",
                                          "GetPoint",
                                          "ChargePoint",
                                          "ChargePointHistory",
                                          "GetJifen",
                                          "GetJifenPointScale"};
    std::set<std::string> names;
    for (int k = 0; k < soapt::kOperationCount; ++k) {
        const soapc::OperationNames* op = soapc::OperationAt(k);
        ASSERT_NE(op, nullptr);
        const std::string name = op->name.c_str();
        names.insert(name);
        EXPECT_EQ(op->called, called.count(name) == 1) << name;
        EXPECT_EQ(soapc::SoapAction(k), std::string(soapc::kTargetNamespace) + name);
        EXPECT_EQ(std::string(op->requestTag.c_str()), "ns1:" + name);
        EXPECT_EQ(std::string(op->responseTag.c_str()), "ns1:" + name + "Response");
        EXPECT_EQ(std::string(op->resultTag.c_str()), "ns1:" + name + "Result");
    }
    EXPECT_EQ(names.size(), 134u) << "names differ, letter case included";
    EXPECT_EQ(soapc::OperationAt(134), nullptr);
    EXPECT_EQ(soapc::OperationAt(-1), nullptr);
    EXPECT_EQ(soapc::SoapAction(111), std::string(soapc::kTargetNamespace) + "Register_KVR");
    EXPECT_TRUE(names.count("GetPrintLog") && names.count("getPrintLog") && names.count("TEST"));
}

}  // namespace
}  // namespace kvr::test
