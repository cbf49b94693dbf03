#include "protocol/message_classes.h"

#include <string_view>

#include "protocol/message_codec.h"
#include "protocol/operation_table.h"
#include "protocol/soap_pointer.h"

namespace soapc = kvr::soapc;
namespace soapt = kvr::soapt;

// Defines the virtual operations and free functions of one message class.
#define KVR_DEFINE_MESSAGE(cls, typeId, elementTag, resultTag)                                       \
    int cls::soap_type() const {                                                                     \
        return typeId;                                                                               \
    }                                                                                                \
    void cls::soap_default(struct soap* s) {                                                         \
        VisitFields(*this, soapc::DefaultField{});                                                   \
        soap = s;                                                                                    \
    }                                                                                                \
    void cls::soap_serialize(struct soap* s) const {                                                 \
        VisitFields(*this, soapc::SerializeField{s});                                                \
    }                                                                                                \
    int cls::soap_put(struct soap* s, const char* tag, const char* type) const {                     \
        const int id = soap_embed(s, this, nullptr, 0, typeId);                                      \
        if (soap_out_##cls(s, tag ? tag : elementTag, id, this, type)) return s->error;              \
        return soap_putindependent(s);                                                               \
    }                                                                                                \
    int cls::soap_out(struct soap* s, const char* tag, int id, const char* type) const {             \
        return soap_out_##cls(s, tag, id, this, type);                                               \
    }                                                                                                \
    void* cls::soap_get(struct soap* s, const char* tag, const char* type) {                         \
        if (soap_in_##cls(s, tag, this, type) == nullptr || soap_getindependent(s)) return nullptr;  \
        return this;                                                                                 \
    }                                                                                                \
    void* cls::soap_in(struct soap* s, const char* tag, const char* type) {                          \
        return soap_in_##cls(s, tag, this, type);                                                    \
    }                                                                                                \
    int soap_out_##cls(struct soap* soap, const char* tag, int id, const cls* a, const char* type) { \
        return soapc::OutMessage(soap, tag, id, a, type, typeId, resultTag);                         \
    }                                                                                                \
    cls* soap_in_##cls(struct soap* soap, const char* tag, cls* a, const char* type) {               \
        return soapc::InMessage(soap, tag, a, type, typeId);                                         \
    }                                                                                                \
    cls* soap_instantiate_##cls(struct soap* soap, int n, const char*, const char*, size_t* size) {  \
        return soapc::InstantiateObject<cls>(soap, typeId, n, size);                                 \
    }                                                                                                \
    void soap_copy_##cls(struct soap*, int, int, void* p, size_t, const void* q, size_t) {           \
        *static_cast<cls*>(p) = *static_cast<const cls*>(q);                                         \
    }                                                                                                \
    int soap_out_PointerTo##cls(struct soap* soap, const char* tag, int id, cls* const* a,           \
                                const char* type) {                                                  \
        return soapc::OutObjectPointer(soap, tag, id, a, type, typeId);                              \
    }                                                                                                \
    cls** soap_in_PointerTo##cls(struct soap* soap, const char* tag, cls** a, const char*) {         \
        return soapc::InObjectPointer(soap, tag, a, typeId, soap_instantiate_##cls);                 \
    }

#define KVR_DEFINE_OPERATION(k, op, called, fields, result)                                                  \
    KVR_DEFINE_MESSAGE(_ns1__##op, soapt::RequestType(k), soapc::kOperations[k].requestTag.c_str(), nullptr) \
    KVR_DEFINE_MESSAGE(_ns1__##op##Response, soapt::ResponseType(k),                                         \
                       soapc::kOperations[k].responseTag.c_str(), soapc::kOperations[k].resultTag.c_str())

KVR_OPERATION_CATALOGUE(KVR_DEFINE_OPERATION)

// ---- compile-time checks of the catalogue against the numbers the service description fixes ----

namespace {

// Every member kind of the catalogue as the text "|Str|Int|...", counted at compile time.
#define KVR_KIND_LIST(seq) KVR_PP_CAT(KVR_KIND_LIST_A seq, _END)
#define KVR_KIND_LIST_A(kind, name) #kind "|" KVR_KIND_LIST_B
#define KVR_KIND_LIST_B(kind, name) #kind "|" KVR_KIND_LIST_A
#define KVR_KIND_LIST_A_END
#define KVR_KIND_LIST_B_END
#define KVR_REQUEST_KINDS(k, op, called, fields, result) KVR_KIND_LIST(fields)
#define KVR_RESULT_KINDS(k, op, called, fields, result) #result "|"
constexpr std::string_view kRequestKinds = "|" KVR_OPERATION_CATALOGUE(KVR_REQUEST_KINDS);
constexpr std::string_view kResultKinds = "|" KVR_OPERATION_CATALOGUE(KVR_RESULT_KINDS);
#undef KVR_RESULT_KINDS
#undef KVR_REQUEST_KINDS

constexpr int CountKind(std::string_view kinds, std::string_view kind) {
    int n = 0;
    for (size_t i = 0; i + kind.size() + 2 <= kinds.size(); ++i)
        if (kinds[i] == '|' && kinds.substr(i + 1, kind.size()) == kind && kinds[i + 1 + kind.size()] == '|')
            ++n;
    return n;
}

static_assert(CountKind(kRequestKinds, "Str") == 261);
static_assert(CountKind(kRequestKinds, "Int") == 14);
static_assert(CountKind(kRequestKinds, "Long") == 3);
static_assert(CountKind(kRequestKinds, "Dec") == 2);
static_assert(CountKind(kRequestKinds, "AStr") == 1);
static_assert(CountKind(kRequestKinds, "AInt") + CountKind(kRequestKinds, "Bin") == 0);
static_assert(CountKind(kResultKinds, "Str") == 76);
static_assert(CountKind(kResultKinds, "Int") == 30);
static_assert(CountKind(kResultKinds, "AStr") == 19);
static_assert(CountKind(kResultKinds, "Bin") == 8);
static_assert(CountKind(kResultKinds, "AInt") == 1);

template <class Request>
constexpr int RequestTypeOf() {
    return soapt::RequestType(soapc::OperationOf<Request>::index);
}
static_assert(RequestTypeOf<_ns1__ExchangeJifenPoint>() == 16);
static_assert(RequestTypeOf<_ns1__GetTip>() == 202);
static_assert(RequestTypeOf<_ns1__GetPartBinFile>() == 200);
static_assert(RequestTypeOf<_ns1__GetAdInfo>() == 96);
static_assert(RequestTypeOf<_ns1__TEST>() == 154);
static_assert(RequestTypeOf<_ns1__TransfersTest>() == 164);
static_assert(RequestTypeOf<_ns1__SaveDeliverAddress>() == 132);
static_assert(RequestTypeOf<_ns1__CheckDistributorUser>() == 110);
static_assert(RequestTypeOf<_ns1__CheckLogin>() == 240);
static_assert(RequestTypeOf<_ns1__GetJifenPointScale>() == 282);
static_assert(soapt::PointerToRequestType(soapc::OperationOf<_ns1__GetTip>::index) == 665);
static_assert(soapt::Soap11WrapperType(soapc::OperationOf<_ns1__GetPartBinFile>::index) == 664);
static_assert(soapt::Soap12WrapperType(soapc::OperationOf<_ns1__GetPartBinFile>::index) == 1014);
static_assert(soapc::kOperations[soapc::OperationOf<_ns1__Register_USCOREKVR>::index].name.view() ==
              "Register_KVR");

}  // namespace

std::string kvr::soapc::SoapAction(int k) {
    const OperationNames* op = OperationAt(k);
    return op != nullptr ? std::string(kTargetNamespace) + op->name.c_str() : std::string();
}
