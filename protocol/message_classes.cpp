#include "protocol/message_classes.h"

#include "protocol/message_codec.h"
#include "protocol/operation_table.h"
#include "protocol/soap_pointer.h"

namespace soapc = kvr::soapc;
namespace soapt = kvr::soapt;

// Defines the virtual operations and free functions of one message class.
#define KVR_DEFINE_MESSAGE(cls, typeId, elementTag, resultTag)                                          \
    int cls::soap_type() const { return typeId; }                                                       \
    void cls::soap_default(struct soap* s) {                                                            \
        VisitFields(*this, soapc::DefaultField{});                                                      \
        soap = s;                                                                                       \
    }                                                                                                   \
    void cls::soap_serialize(struct soap* s) const { VisitFields(*this, soapc::SerializeField{s}); }    \
    int cls::soap_put(struct soap* s, const char* tag, const char* type) const {                        \
        const int id = soap_embed(s, this, nullptr, 0, typeId);                                    \
        if (soap_out_##cls(s, tag ? tag : elementTag, id, this, type)) return s->error;                 \
        return soap_putindependent(s);                                                                  \
    }                                                                                                   \
    int cls::soap_out(struct soap* s, const char* tag, int id, const char* type) const {                \
        return soap_out_##cls(s, tag, id, this, type);                                                  \
    }                                                                                                   \
    void* cls::soap_get(struct soap* s, const char* tag, const char* type) {                            \
        if (soap_in_##cls(s, tag, this, type) == nullptr || soap_getindependent(s)) return nullptr;     \
        return this;                                                                                    \
    }                                                                                                   \
    void* cls::soap_in(struct soap* s, const char* tag, const char* type) {                             \
        return soap_in_##cls(s, tag, this, type);                                                       \
    }                                                                                                   \
    int soap_out_##cls(struct soap* soap, const char* tag, int id, const cls* a, const char* type) {    \
        return soapc::OutMessage(soap, tag, id, a, type, typeId, resultTag);                            \
    }                                                                                                   \
    cls* soap_in_##cls(struct soap* soap, const char* tag, cls* a, const char* type) {                  \
        return soapc::InMessage(soap, tag, a, type, typeId);                                            \
    }                                                                                                   \
    cls* soap_instantiate_##cls(struct soap* soap, int n, const char*, const char*, size_t* size) {     \
        return soapc::InstantiateObject<cls>(soap, typeId, n, size);                                    \
    }                                                                                                   \
    void soap_copy_##cls(struct soap*, int, int, void* p, size_t, const void* q, size_t) {              \
        *static_cast<cls*>(p) = *static_cast<const cls*>(q);                                            \
    }                                                                                                   \
    int soap_out_PointerTo##cls(struct soap* soap, const char* tag, int id, cls* const* a,              \
                                const char* type) {                                                     \
        return soapc::OutObjectPointer(soap, tag, id, a, type, typeId);                                 \
    }                                                                                                   \
    cls** soap_in_PointerTo##cls(struct soap* soap, const char* tag, cls** a, const char*) {            \
        return soapc::InObjectPointer(soap, tag, a, typeId, soap_instantiate_##cls);                    \
    }

#define KVR_DEFINE_OPERATION(k, op, called, fields, result)                                            \
    KVR_DEFINE_MESSAGE(_ns1__##op, soapt::RequestType(k), soapc::kOperations[k].requestTag.c_str(),    \
                       nullptr)                                                                         \
    KVR_DEFINE_MESSAGE(_ns1__##op##Response, soapt::ResponseType(k),                                   \
                       soapc::kOperations[k].responseTag.c_str(), soapc::kOperations[k].resultTag.c_str())

KVR_OPERATION_CATALOGUE(KVR_DEFINE_OPERATION)

std::string kvr::soapc::SoapAction(int k) {
    const OperationNames* op = OperationAt(k);
    return op != nullptr ? std::string(kTargetNamespace) + op->name.c_str() : std::string();
}
