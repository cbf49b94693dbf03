#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/message_classes.h"
#include "protocol/operation_table.h"
#include "protocol/operation_wrappers.h"
#include "protocol/soap_envelope.h"
#include "protocol/soap_server.h"
#include "protocol/string_array.h"
#include "xml_io.h"

namespace kvr::test {
namespace {

using soapc::kOperations;

// The k-th operation's message classes, as the registry makes them.
template <class Request, class Response>
void CheckOperationTypes(soap* ctx, int k, std::vector<std::string>& failures) {
    const int ids[] = {soapt::RequestType(k), soapt::ResponseType(k)};
    for (int id : ids) {
        size_t size = 0;
        void* object = soap_instantiate(ctx, id, nullptr, nullptr, &size);
        const bool response = id == soapt::ResponseType(k);
        const int type = object == nullptr ? 0
                         : response        ? static_cast<Response*>(object)->soap_type()
                                           : static_cast<Request*>(object)->soap_type();
        const soap* back = object == nullptr ? nullptr
                           : response        ? static_cast<Response*>(object)->soap
                                             : static_cast<Request*>(object)->soap;
        if (type != id || back != ctx || size != (response ? sizeof(Response) : sizeof(Request)))
            failures.push_back("class " + std::to_string(id));
    }
    for (int id : {soapt::Soap11WrapperType(k), soapt::Soap12WrapperType(k)})
        if (soap_instantiate(ctx, id, nullptr, nullptr, nullptr) == nullptr)
            failures.push_back("wrapper " + std::to_string(id));
}

TEST(Registry, CreatesEveryTypeByIdAndTheCleanUpDeletesIt) {
    Context ctx;
    std::vector<std::string> failures;
#define KVR_CHECK_TYPES(k, op, called, fields, result) \
    CheckOperationTypes<_ns1__##op, _ns1__##op##Response>(ctx, k, failures);
    KVR_OPERATION_CATALOGUE(KVR_CHECK_TYPES)
#undef KVR_CHECK_TYPES
    for (int id : {7, 12, 13, 14, 15, 284, 1097, 1098, 1100, 1103, 1104})
        if (soap_instantiate(ctx, id, nullptr, nullptr, nullptr) == nullptr)
            failures.push_back("base " + std::to_string(id));
    for (int id : {1, 2, 4, 6, 11, 285, 287, 288, 292, 293, 295, 299, 827, 829, 1095, 1099, 1101, 1102})
        if (soap_instantiate(ctx, id, nullptr, nullptr, nullptr) != nullptr)
            failures.push_back("no entry expected for " + std::to_string(id));
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // The context's clean-up deletes all of them through soap_fdelete; the sanitizer build checks.
}

TEST(Registry, DeletingAnUnknownTypeFreesNothing) {
    soap_clist entry{};
    int object = 0;
    entry.ptr = &object;
    entry.type = 287;
    entry.size = -1;
    EXPECT_EQ(soap_fdelete(nullptr, &entry), -1);
}

TEST(Registry, PinsTheTypeIdAnchors) {
    static_assert(soapt::RequestType(0) == 16 && soapt::ResponseType(0) == 17);      // ExchangeJifenPoint
    static_assert(soapt::RequestType(93) == 202 && soapt::ResponseType(93) == 203);  // GetTip
    static_assert(soapt::RequestType(92) == 200 && soapt::ResponseType(92) == 201);  // GetPartBinFile
    static_assert(soapt::PointerToRequestType(93) == 665 && soapt::PointerToResponseType(93) == 666);
    static_assert(soapt::Soap11WrapperType(92) == 664 && soapt::Soap12WrapperType(92) == 1014);
    static_assert(soapt::Soap11WrapperType(133) == 828 && soapt::Soap12WrapperType(133) == 1096);
    EXPECT_EQ(_ns1__ExchangeJifenPoint().soap_type(), 16);
    EXPECT_EQ(_ns1__GetTipResponse().soap_type(), 203);
    EXPECT_EQ(_ns1__GetPartBinFile().soap_type(), 200);
    EXPECT_EQ(_ns1__GetAdInfo().soap_type(), 96);
    EXPECT_EQ(_ns1__TEST().soap_type(), 154);
    EXPECT_EQ(_ns1__TransfersTestResponse().soap_type(), 165);
    EXPECT_EQ(_ns1__GetJifenPointScaleResponse().soap_type(), 283);
    EXPECT_STREQ(kOperations[111].requestTag.c_str(), "ns1:Register_KVR");
    EXPECT_STREQ(kOperations[111].resultTag.c_str(), "ns1:Register_KVRResult");
}

// Writes a default object of every message class into a body and reads it back by tag alone.
template <class T>
void CheckReadByTag(int id, const char* tag, std::vector<std::string>& failures) {
    Context ctx;
    T object;
    object.soap_default(ctx);
    const std::string xml = WriteXml(ctx, object, tag);
    std::istringstream in(Bound(xml));
    ctx.get()->is = &in;
    int type = 0;
    void* read = nullptr;
    if (!soap_begin_recv(ctx) && !soap_envelope_begin_in(ctx) && !soap_recv_header(ctx) &&
        !soap_body_begin_in(ctx))
        read = soap_getelement(ctx, nullptr, &type);
    if (read == nullptr || type != id || static_cast<T*>(read)->soap_type() != id)
        failures.push_back(std::string(tag) + " read as type " + std::to_string(type));
}

TEST(Registry, ReadsEveryMessageElementByItsTag) {
    std::vector<std::string> failures;
#define KVR_CHECK_TAGS(k, op, called, fields, result)                                                \
    CheckReadByTag<_ns1__##op>(soapt::RequestType(k), kOperations[k].requestTag.c_str(), failures);  \
    CheckReadByTag<_ns1__##op##Response>(soapt::ResponseType(k), kOperations[k].responseTag.c_str(), \
                                         failures);
    KVR_OPERATION_CATALOGUE(KVR_CHECK_TAGS)
#undef KVR_CHECK_TAGS
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// Reads the body's first element with soap_getelement; returns the error and the type found.
std::pair<int, int> GetElement(soap* ctx, const std::string& body, void** object = nullptr) {
    std::istringstream in(Bound(body));
    ctx->is = &in;
    int type = 0;
    void* read = nullptr;
    if (!soap_begin_recv(ctx) && !soap_envelope_begin_in(ctx) && !soap_recv_header(ctx) &&
        !soap_body_begin_in(ctx))
        read = soap_getelement(ctx, nullptr, &type);
    if (object != nullptr) *object = read;
    ctx->is = nullptr;
    return {read != nullptr ? SOAP_OK : ctx->error, type};
}

TEST(Registry, ReadsBaseTypesByXsiTypeOrTag) {
    struct Case {
        std::string body;
        int error;
        int type;
    };
    const std::vector<Case> cases = {
        {"<a xsi:type=\"xsd:string\">x</a>", SOAP_OK, soapt::kStdWString},
        {"<a xsi:type=\"xsd:int\">5</a>", SOAP_OK, soapt::kInt},
        {"<a xsi:type=\"xsd:long\">5</a>", SOAP_OK, soapt::kLong64},
        {"<a xsi:type=\"xsd:decimal\">5.0</a>", SOAP_OK, soapt::kDecimal},
        {"<a xsi:type=\"xsd:base64Binary\">QQ==</a>", SOAP_OK, soapt::kBase64Binary},
        {"<ns1:ArrayOfInt><ns1:int>1</ns1:int></ns1:ArrayOfInt>", SOAP_OK, soapt::kArrayOfInt},
        {"<a xsi:type=\"ns1:ArrayOfString\"/>", SOAP_OK, soapt::kArrayOfString},
        {"<a SOAP-ENC:itemType=\"xsd:string\" SOAP-ENC:arraySize=\"1\"><s>x</s></a>", SOAP_OK,
         soapt::kStringArray},
        {"<ns1:NoSuchElement/>", SOAP_TAG_MISMATCH, 0},
        {"<ns1:getuserinfo/>", SOAP_TAG_MISMATCH, 0},
    };
    for (const Case& c : cases) {
        Context ctx;
        const auto [error, type] = GetElement(ctx, c.body);
        EXPECT_EQ(error, c.error) << c.body;
        if (c.error == SOAP_OK) {
            EXPECT_EQ(type, c.type) << c.body;
        }
    }
}

TEST(Registry, StringArrayReadsItemsAsTheyArriveWithinItsAnnouncedSize) {
    const auto array = [](const std::string& size, const std::string& items) {
        return "<a SOAP-ENC:itemType=\"xsd:string\" SOAP-ENC:arraySize=\"" + size + "\">" + items + "</a>";
    };
    const struct {
        const char* name;
        std::string body;
        int error;
        std::vector<std::wstring> items;
    } cases[] = {
        {"padded to the size it announces", array("3", "<s>一</s><s>二</s>"), SOAP_OK, {L"一", L"二", L""}},
        {"items beyond the size are left unread", array("1", "<s>a</s><s>b</s>"), SOAP_OK, {L"a"}},
        {"an oversized announcement counts as none", array("99999999", "<s>a</s>"), SOAP_OK, {L"a"}},
        {"dimensions whose product overflows count as none",
         array("1000000 10000000000000", "<s>a</s>"),
         SOAP_OK,
         {L"a"}},
        {"a negative dimension counts as none", array("2 -1", "<s>a</s>"), SOAP_OK, {L"a"}},
        // A few bytes must not buy a million empty items.
        {"an announced million without items", array("1000 1000", ""), SOAP_OCCURS, {}},
    };
    for (const auto& c : cases) {
        Context ctx;
        void* object = nullptr;
        const auto [error, type] = GetElement(ctx, c.body, &object);
        EXPECT_EQ(error, c.error) << c.name;
        if (error != SOAP_OK || c.error != SOAP_OK) continue;
        ASSERT_EQ(type, soapt::kStringArray) << c.name;
        const auto* read = static_cast<StringArray*>(object);
        EXPECT_EQ(std::vector<std::wstring>(read->__ptr, read->__ptr + read->__size), c.items) << c.name;
    }
}

TEST(Registry, WritesAMessageByItsTypeIdUnderItsElementName) {
    Context ctx;
    _ns1__GetWebUrl request;
    request.soap_default(ctx);
    std::ostringstream out;
    ctx.get()->os = &out;
    soap_begin_send(ctx);
    ctx.get()->ns = 2;
    EXPECT_EQ(soap_putelement(ctx, &request, "id", -1, request.soap_type()), SOAP_OK);
    EXPECT_EQ(soap_putelement(ctx, &request, "id", -1, 287), SOAP_OK) << "an unknown id writes nothing";
    soap_end_send(ctx);
    EXPECT_NE(out.str().find("<ns1:GetWebUrl></ns1:GetWebUrl>"), std::string::npos) << out.str();
    soap_markelement(ctx, &request, request.soap_type());
    EXPECT_EQ(soap_dupelement(ctx, &request, request.soap_type()), nullptr);
    soap_delelement(&request, request.soap_type());
}

TEST(Registry, TheRestOfTheBodyMustBeKnown) {
    Context ctx;
    _ns1__GetJifenResponse response;
    EXPECT_EQ(ReadXml(ctx, "<ns1:GetJifenResponse/><ns1:Unknown/>", response, "ns1:GetJifenResponse"),
              SOAP_TAG_MISMATCH);
    EXPECT_EQ(ReadXml(ctx, "<ns1:GetJifenResponse/><ns1:GetJifen/>", response, "ns1:GetJifenResponse"),
              SOAP_OK);
    EXPECT_EQ(ReadXml(ctx, "<ns1:GetJifenResponse/>", response, "ns1:GetJifenResponse"), SOAP_OK);
}

TEST(Registry, AnUnknownChildWithAnIdIsReadWhenItsTagNamesAType) {
    Context ctx;
    _ns1__GetJifenResponse response;
    EXPECT_EQ(
        ReadXml(ctx,
                "<ns1:GetJifenResponse><ns1:GetJifen SOAP-ENC:id=\"x1\"><ns1:name>n</ns1:name></ns1:GetJifen>"
                "<ns1:Other SOAP-ENC:id=\"x2\"><a/></ns1:Other><ns1:GetJifenResult>3</ns1:GetJifenResult>"
                "</ns1:GetJifenResponse>",
                response, "ns1:GetJifenResponse"),
        SOAP_OK);
    EXPECT_EQ(response.GetJifenResult, 3);
    int keptRequests = 0;
    for (const soap_clist* entry = ctx.get()->clist; entry != nullptr; entry = entry->next)
        keptRequests += entry->type == soapt::RequestType(132) ? 1 : 0;
    EXPECT_EQ(keptRequests, 1) << "the element with an id stays in the context for later references";
}

}  // namespace
}  // namespace kvr::test

namespace kvr::test {
namespace {

TEST(Registry, AWrapperWritesItsRequestOrNothing) {
    Context ctx;
    std::ostringstream out;
    ctx.get()->os = &out;
    soap_begin_send(ctx);
    ctx.get()->ns = 2;
    __ns3__GetAD empty;
    EXPECT_EQ(soap_out___ns3__GetAD(ctx, &empty), SOAP_OK);
    _ns1__GetAD request;
    request.soap_default(ctx);
    request.name = soapc::DupWide(ctx, L"首页");
    __ns3__GetAD wrapper{&request};
    EXPECT_EQ(soap_out___ns3__GetAD(ctx, &wrapper), SOAP_OK);
    soap_end_send(ctx);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(text.find("<ns1:")), "<ns1:GetAD><ns1:name>首页</ns1:name></ns1:GetAD>");
}

}  // namespace
}  // namespace kvr::test
