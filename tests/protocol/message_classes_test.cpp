#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "message_fields.h"
#include "protocol/message_classes.h"
#include "protocol/operation_table.h"
#include "xml_io.h"

namespace kvr::test {
namespace {

using soapc::kOperations;

struct RoundTripFailure {
    std::string tag;
    std::string what;
};

// Fills every member, writes the object, reads the text into a fresh object and compares.
template <class T>
void RoundTrip(int k, int typeId, const char* tag, const char* child,
               std::vector<RoundTripFailure>& failures) {
    Context ctx;
    T original;
    original.soap_default(ctx);
    FillFields fill{ctx, k};
    T::VisitFields(original, fill);
    if (original.soap_type() != typeId)
        failures.push_back({tag, "type id " + std::to_string(original.soap_type())});
    const std::string xml = WriteXml(ctx, original, tag);
    if (xml.rfind("<" + std::string(tag) + ">", 0) != 0 && xml != "<" + std::string(tag) + "/>")
        failures.push_back({tag, "written as " + xml.substr(0, 60)});
    if (child != nullptr && xml.find("<" + std::string(child) + ">") == std::string::npos)
        failures.push_back({tag, "no " + std::string(child) + " in " + xml});
    T copy;
    const int error = ReadXml(ctx, xml, copy, tag);
    if (error != SOAP_OK) failures.push_back({tag, "read error " + std::to_string(error) + " in " + xml});
    if (Describe(copy) != Describe(original))
        failures.push_back({tag, "read back " + Describe(copy) + " instead of " + Describe(original)});
}

TEST(MessageClasses, EveryClassRoundTripsWithNonDefaultValues) {
    std::vector<RoundTripFailure> failures;
#define KVR_ROUND_TRIP(k, op, called, fields, result)                                                      \
    RoundTrip<_ns1__##op>(k, soapt::RequestType(k), kOperations[k].requestTag.c_str(), nullptr, failures); \
    RoundTrip<_ns1__##op##Response>(k, soapt::ResponseType(k), kOperations[k].responseTag.c_str(),         \
                                    kOperations[k].resultTag.c_str(), failures);
    KVR_OPERATION_CATALOGUE(KVR_ROUND_TRIP)
#undef KVR_ROUND_TRIP
    for (const RoundTripFailure& failure : failures) ADD_FAILURE() << failure.tag << ": " << failure.what;
}

// Writes one object made by `make` under its own element name.
struct WriteCase {
    const char* name;
    std::function<std::string(soap*)> write;
    std::string expected;
};

template <class T>
std::function<std::string(soap*)> Writer(const char* tag, std::function<void(soap*, T&)> set = nullptr) {
    return [tag, set](soap* ctx) {
        T object;
        object.soap_default(ctx);
        if (set) set(ctx, object);
        return WriteXml(ctx, object, tag);
    };
}

TEST(MessageClasses, WritesTheChildrenTheRulesAsk) {
    const std::vector<WriteCase> cases = {
        {"default print log writes only its two ints", Writer<_ns1__writePrintLog>("ns1:writePrintLog"),
         "<ns1:writePrintLog><ns1:ncopy>0</ns1:ncopy><ns1:npage>0</ns1:npage></ns1:writePrintLog>"},
        {"id first, later strings after npage",
         Writer<_ns1__writePrintLog>("ns1:writePrintLog",
                                     [](soap* c, _ns1__writePrintLog& o) {
                                         o.username = soapc::DupWide(c, L"王");
                                         o.id = soapc::DupWide(c, L"7");
                                         o.ncopy = -2;
                                     }),
         "<ns1:writePrintLog><ns1:id>7</ns1:id><ns1:ncopy>-2</ns1:ncopy><ns1:npage>0</ns1:npage>"
         "<ns1:username>王</ns1:username></ns1:writePrintLog>"},
        {"default card batch writes ints and empty decimals in order",
         Writer<_ns1__CreateShiTiKa>("ns1:CreateShiTiKa"),
         "<ns1:CreateShiTiKa><ns1:len>0</ns1:len><ns1:no>0</ns1:no><ns1:amount/><ns1:jifen>0</ns1:jifen>"
         "<ns1:point>0</ns1:point><ns1:price/><ns1:validdate>0</ns1:validdate><ns1:ka_len>0</ns1:ka_len>"
         "</ns1:CreateShiTiKa>"},
        {"default file block writes its three longs",
         Writer<_ns1__GetPartBinFile>("ns1:GetPartBinFile",
                                      [](soap*, _ns1__GetPartBinFile& o) {
                                          o.offset = 4294967296LL;
                                          o.len = -1;
                                      }),
         "<ns1:GetPartBinFile><ns1:offset>4294967296</ns1:offset><ns1:len>-1</ns1:len><ns1:bType>0</"
         "ns1:bType>"
         "</ns1:GetPartBinFile>"},
        {"a null member is left out, an empty one written empty",
         Writer<_ns1__GetTip>("ns1:GetTip",
                              [](soap* c, _ns1__GetTip& o) {
                                  o.name = soapc::DupWide(c, L"");
                                  o.version = soapc::DupWide(c, L"3.2");
                              }),
         "<ns1:GetTip><ns1:name/><ns1:version>3.2</ns1:version></ns1:GetTip>"},
        {"memberless request", Writer<_ns1__GetRules>("ns1:GetRules"), "<ns1:GetRules></ns1:GetRules>"},
        {"int result written also when 0", Writer<_ns1__CheckPrintADResponse>("ns1:CheckPrintADResponse"),
         "<ns1:CheckPrintADResponse><ns1:CheckPrintADResult>0</ns1:CheckPrintADResult></"
         "ns1:CheckPrintADResponse>"},
        {"null string result writes no child", Writer<_ns1__CheckLoginResponse>("ns1:CheckLoginResponse"),
         "<ns1:CheckLoginResponse></ns1:CheckLoginResponse>"},
        {"array result items",
         Writer<_ns1__GetTipResponse>("ns1:GetTipResponse",
                                      [](soap* c, _ns1__GetTipResponse& o) {
                                          o.GetTipResult = soapc::NewArrayOfString(c, {L"a", L""});
                                      }),
         "<ns1:GetTipResponse><ns1:GetTipResult><ns1:string>a</ns1:string><ns1:string/>"
         "</ns1:GetTipResult></ns1:GetTipResponse>"},
        {"underscore operation keeps its element name",
         Writer<_ns1__Register_USCOREKVRResponse>("ns1:Register_KVRResponse",
                                                  [](soap* c, _ns1__Register_USCOREKVRResponse& o) {
                                                      o.Register_USCOREKVRResult = soapc::DupWide(c, L"ok");
                                                  }),
         "<ns1:Register_KVRResponse><ns1:Register_KVRResult>ok</ns1:Register_KVRResult></"
         "ns1:Register_KVRResponse>"},
        {"text is escaped",
         Writer<_ns1__getContent>("ns1:getContent",
                                  [](soap* c, _ns1__getContent& o) { o.id = soapc::DupWide(c, L"a<b&c"); }),
         "<ns1:getContent><ns1:id>a&lt;b&amp;c</ns1:id></ns1:getContent>"},
    };
    for (const WriteCase& c : cases) {
        Context ctx;
        EXPECT_EQ(c.write(ctx), c.expected) << c.name;
    }
}

// Reads `xml` into a new T and returns the error code and the members as text.
struct ReadCase {
    const char* name;
    std::function<std::pair<int, std::string>(soap*, const std::string&)> read;
    std::string xml;
    int error;
    std::string members;  // checked only when the read succeeds
};

template <class T>
std::function<std::pair<int, std::string>(soap*, const std::string&)> Reader(const char* tag) {
    return [tag](soap* ctx, const std::string& xml) {
        T object;
        const int error = ReadXml(ctx, xml, object, tag);
        return std::make_pair(error, Describe(object));
    };
}

TEST(MessageClasses, ReadingRules) {
    const auto printLog = Reader<_ns1__writePrintLog>("ns1:writePrintLog");
    const std::string printLogDefaults =
        "ns1:id=null;ns1:ncopy=0;ns1:npage=0;ns1:ip=null;ns1:tag=null;ns1:printer=null;ns1:username=null;";
    const std::vector<ReadCase> cases = {
        {"children in reverse order", printLog,
         "<ns1:writePrintLog><ns1:username>u</ns1:username><ns1:npage>2</ns1:npage><ns1:ncopy>1</ns1:ncopy>"
         "<ns1:id>i</ns1:id></ns1:writePrintLog>",
         SOAP_OK,
         "ns1:id=\"i\";ns1:ncopy=1;ns1:npage=2;ns1:ip=null;ns1:tag=null;ns1:printer=null;ns1:username="
         "\"u\";"},
        {"first occurrence wins", printLog,
         "<ns1:writePrintLog><ns1:ncopy>5</ns1:ncopy><ns1:ncopy>7</ns1:ncopy></ns1:writePrintLog>", SOAP_OK,
         "ns1:id=null;ns1:ncopy=5;ns1:npage=0;ns1:ip=null;ns1:tag=null;ns1:printer=null;ns1:username=null;"},
        {"unknown child skipped with its content", printLog,
         "<ns1:writePrintLog><ns1:x><ns1:ncopy>9</ns1:ncopy><y/></ns1:x><ns1:npage>3</ns1:npage></"
         "ns1:writePrintLog>",
         SOAP_OK,
         "ns1:id=null;ns1:ncopy=0;ns1:npage=3;ns1:ip=null;ns1:tag=null;ns1:printer=null;ns1:username=null;"},
        {"other spelling of the user child is skipped", printLog,
         "<ns1:writePrintLog><ns1:userName>u</ns1:userName></ns1:writePrintLog>", SOAP_OK, printLogDefaults},
        {"self-closed and empty ints read as 0", printLog,
         "<ns1:writePrintLog><ns1:ncopy/><ns1:npage></ns1:npage><ns1:ip/></ns1:writePrintLog>", SOAP_OK,
         "ns1:id=null;ns1:ncopy=0;ns1:npage=0;ns1:ip=\"\";ns1:tag=null;ns1:printer=null;ns1:username=null;"},
        {"nil string reads as null", printLog,
         "<ns1:writePrintLog><ns1:ip xsi:nil=\"true\"/></ns1:writePrintLog>", SOAP_OK, printLogDefaults},
        {"self-closed message", printLog, "<ns1:writePrintLog/>", SOAP_OK, printLogDefaults},
        {"letters in an int fail with the type error", printLog,
         "<ns1:writePrintLog><ns1:ncopy>12a</ns1:ncopy></ns1:writePrintLog>", SOAP_TYPE, ""},
        {"a child in the envelope namespace fails with tag mismatch", printLog,
         "<ns1:writePrintLog><SOAP-ENV:Header/></ns1:writePrintLog>", SOAP_TAG_MISMATCH, ""},
        {"an unknown child marked mustUnderstand fails", printLog,
         "<ns1:writePrintLog><ns1:x SOAP-ENV:mustUnderstand=\"true\"/></ns1:writePrintLog>",
         SOAP_MUSTUNDERSTAND, ""},
        {"another element is a tag mismatch", printLog, "<ns1:WritePrintLog/>", SOAP_TAG_MISMATCH, ""},
        {"GetPrintLog does not read getPrintLog", Reader<_ns1__GetPrintLog>("ns1:GetPrintLog"),
         "<ns1:getPrintLog><ns1:id>1</ns1:id></ns1:getPrintLog>", SOAP_TAG_MISMATCH, ""},
        {"a memberless request skips its children", Reader<_ns1__getPuzzle>("ns1:getPuzzle"),
         "<ns1:getPuzzle><ns1:a>1</ns1:a><b/></ns1:getPuzzle>", SOAP_OK, ""},
        {"missing int result reads 0",
         Reader<_ns1__DeleteZDYResourcesResponse>("ns1:DeleteZDYResourcesResponse"),
         "<ns1:DeleteZDYResourcesResponse/>", SOAP_OK, "ns1:DeleteZDYResourcesResult=0;"},
        {"string array items: empty, self-closed and nil count as empty texts",
         Reader<_ns1__GetTipResponse>("ns1:GetTipResponse"),
         "<ns1:GetTipResponse><ns1:GetTipResult><ns1:string>一</ns1:string><ns1:string/><x>skip</x>"
         "<ns1:string></ns1:string><ns1:string "
         "xsi:nil=\"true\"/><ns1:string>二</ns1:string></ns1:GetTipResult>"
         "</ns1:GetTipResponse>",
         SOAP_OK, "ns1:GetTipResult=[5]\"一\"\"\"\"\"\"\"\"二\";"},
        {"a string array without items has none", Reader<_ns1__GetTipResponse>("ns1:GetTipResponse"),
         "<ns1:GetTipResponse><ns1:GetTipResult/></ns1:GetTipResponse>", SOAP_OK, "ns1:GetTipResult=[0];"},
        {"a nil result is null", Reader<_ns1__GetTipResponse>("ns1:GetTipResponse"),
         "<ns1:GetTipResponse><ns1:GetTipResult xsi:nil=\"true\"/></ns1:GetTipResponse>", SOAP_OK,
         "ns1:GetTipResult=null;"},
        {"int array items in order", Reader<_ns1__GetPageMarginResponse>("ns1:GetPageMarginResponse"),
         "<ns1:GetPageMarginResponse><ns1:GetPageMarginResult><ns1:int>10</ns1:int><ns1:int>-3</ns1:int>"
         "</ns1:GetPageMarginResult></ns1:GetPageMarginResponse>",
         SOAP_OK, "ns1:GetPageMarginResult=[2]10,-3,;"},
        {"an int item with letters fails the array",
         Reader<_ns1__GetPageMarginResponse>("ns1:GetPageMarginResponse"),
         "<ns1:GetPageMarginResponse><ns1:GetPageMarginResult><ns1:int>1x</ns1:int></ns1:GetPageMarginResult>"
         "</ns1:GetPageMarginResponse>",
         SOAP_TYPE, ""},
        {"an int item typed as a string fails the array",
         Reader<_ns1__GetPageMarginResponse>("ns1:GetPageMarginResponse"),
         "<ns1:GetPageMarginResponse><ns1:GetPageMarginResult><ns1:int xsi:type=\"xsd:string\">1</ns1:int>"
         "</ns1:GetPageMarginResult></ns1:GetPageMarginResponse>",
         SOAP_TYPE, ""},
        {"decimal text is kept unconverted", Reader<_ns1__CreateShiTiKa>("ns1:CreateShiTiKa"),
         "<ns1:CreateShiTiKa><ns1:price>+1.500</ns1:price><ns1:amount>abc</ns1:amount></ns1:CreateShiTiKa>",
         SOAP_OK,
         "ns1:prefix=null;ns1:len=0;ns1:no=0;ns1:amount=dabc;ns1:jifen=0;ns1:point=0;ns1:price=d+1.500;"
         "ns1:creator=null;ns1:validdate=0;ns1:ka_len=0;ns1:remark=null;"},
        {"base64 over several lines with padding",
         Reader<_ns1__getSysBinFileResponse>("ns1:getSysBinFileResponse"),
         "<ns1:getSysBinFileResponse><ns1:getSysBinFileResult xsi:type=\"xsd:string\">QUJD\n "
         "REVG\r\nRw==</ns1:getSysBinFileResult>"
         "</ns1:getSysBinFileResponse>",
         SOAP_OK, "ns1:getSysBinFileResult=bABCDEFG;"},
        {"a character outside the base64 alphabet fails with the type error",
         Reader<_ns1__getSysBinFileResponse>("ns1:getSysBinFileResponse"),
         "<ns1:getSysBinFileResponse><ns1:getSysBinFileResult>QU*J</ns1:getSysBinFileResult>"
         "</ns1:getSysBinFileResponse>",
         SOAP_TYPE, ""},
        {"a base64 result without its element is null",
         Reader<_ns1__getImageResponse>("ns1:getImageResponse"), "<ns1:getImageResponse/>", SOAP_OK,
         "ns1:getImageResult=null;"},
        {"longs keep the full range", Reader<_ns1__GetPartBinFile>("ns1:GetPartBinFile"),
         "<ns1:GetPartBinFile><ns1:bType>-9223372036854775808</ns1:bType><ns1:offset>9223372036854775807</"
         "ns1:offset>"
         "</ns1:GetPartBinFile>",
         SOAP_OK,
         "ns1:inputFilename=null;ns1:offset=9223372036854775807;ns1:len=0;ns1:bType=-9223372036854775808;"},
        {"an array request member", Reader<_ns1__GetCardRecords>("ns1:GetCardRecords"),
         "<ns1:GetCardRecords><ns1:username>u</ns1:username><ns1:cardInfo><ns1:string>c</ns1:string></"
         "ns1:cardInfo>"
         "</ns1:GetCardRecords>",
         SOAP_OK, "ns1:cardInfo=[1]\"c\";ns1:username=\"u\";"},
        {"a default namespace naming the target namespace is accepted",
         Reader<_ns1__GetPointResponse>("ns1:GetPointResponse"),
         "<GetPointResponse xmlns=\"" + std::string(soapc::kTargetNamespace) +
             "\"><GetPointResult>41</GetPointResult></GetPointResponse>",
         SOAP_OK, "ns1:GetPointResult=41;"},
    };
    for (const ReadCase& c : cases) {
        Context ctx;
        const auto [error, members] = c.read(ctx, c.xml);
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error == SOAP_OK && error == SOAP_OK) {
            EXPECT_EQ(members, c.members) << c.name;
        }
    }
}

TEST(MessageClasses, StrictValidationRequiresIntegerChildren) {
    Context ctx;
    soap_set_imode(ctx.get(), SOAP_XML_STRICT);
    _ns1__TransfersTest request;
    EXPECT_EQ(ReadXml(ctx, "<ns1:TransfersTest/>", request, "ns1:TransfersTest"), SOAP_OCCURS);
    _ns1__CheckUserResponse response;
    EXPECT_EQ(
        ReadXml(ctx, "<ns1:CheckUserResponse></ns1:CheckUserResponse>", response, "ns1:CheckUserResponse"),
        SOAP_OCCURS);
    _ns1__GetBalanceResponse strings;
    EXPECT_EQ(
        ReadXml(ctx, "<ns1:GetBalanceResponse></ns1:GetBalanceResponse>", strings, "ns1:GetBalanceResponse"),
        SOAP_OK);
}

TEST(MessageClasses, AReferenceIsFilledFromTheElementItNames) {
    Context ctx;
    _ns1__CreateShiTiKa request;
    const std::string xml =
        "<ns1:CreateShiTiKa SOAP-ENC:ref=\"c1\"/>"
        "<ns1:CreateShiTiKa SOAP-ENC:id=\"c1\"><ns1:amount>2.50</ns1:amount><ns1:price>0.10</ns1:price>"
        "<ns1:len>4</ns1:len></ns1:CreateShiTiKa>";
    ASSERT_EQ(ReadXml(ctx, xml, request, "ns1:CreateShiTiKa"), SOAP_OK);
    EXPECT_EQ(request.amount, L"2.50");
    EXPECT_EQ(request.price, L"0.10");
    EXPECT_EQ(request.len, 4);
}

TEST(MessageClasses, ResultStringsLiveUntilTheContextIsCleaned) {
    Context ctx;
    _ns1__getContentResponse response;
    ASSERT_EQ(ReadXml(ctx,
                      "<ns1:getContentResponse><ns1:getContentResult>春眠不觉晓</ns1:getContentResult>"
                      "</ns1:getContentResponse>",
                      response, "ns1:getContentResponse"),
              SOAP_OK);
    soap_free_temp(ctx.get());  // the runtime's per-message scratch, not the context's allocations
    ASSERT_NE(response.getContentResult, nullptr);
    EXPECT_EQ(std::wstring(response.getContentResult), L"春眠不觉晓");
}

}  // namespace
}  // namespace kvr::test
