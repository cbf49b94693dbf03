// The request and response classes of every operation in the catalogue (268 classes without a
// base class), with their free writer, reader, creation, copy and pointer functions.
// A string member is a wide string or null (absent); everything a reader allocates belongs to the
// soap context and lives until its clean-up.
#pragma once

#include <string>

#include "protocol/operation_catalogue.h"
#include "protocol/operation_table.h"
#include "protocol/schema_types.h"

#define KVR_PP_CAT(a, b) KVR_PP_CAT_I(a, b)
#define KVR_PP_CAT_I(a, b) a##b

// Walks a (kind, name)(kind, name)... sequence, once to declare and once to visit the members.
#define KVR_DECLARE_FIELDS(seq) KVR_PP_CAT(KVR_DECLARE_FIELDS_A seq, _END)
#define KVR_DECLARE_FIELDS_A(kind, name) \
    KVR_FIELD_##kind name = {};          \
    KVR_DECLARE_FIELDS_B
#define KVR_DECLARE_FIELDS_B(kind, name) \
    KVR_FIELD_##kind name = {};          \
    KVR_DECLARE_FIELDS_A
#define KVR_DECLARE_FIELDS_A_END
#define KVR_DECLARE_FIELDS_B_END

#define KVR_VISIT_FIELDS(seq) KVR_PP_CAT(KVR_VISIT_FIELDS_A seq, _END)
#define KVR_VISIT_FIELDS_A(kind, name) \
    visit("ns1:" #name, self.name);    \
    KVR_VISIT_FIELDS_B
#define KVR_VISIT_FIELDS_B(kind, name) \
    visit("ns1:" #name, self.name);    \
    KVR_VISIT_FIELDS_A
#define KVR_VISIT_FIELDS_A_END
#define KVR_VISIT_FIELDS_B_END

#define KVR_FIELD_Str wchar_t*
#define KVR_FIELD_Int int
#define KVR_FIELD_Long LONG64
#define KVR_FIELD_Dec std::wstring
#define KVR_FIELD_AStr ns1__ArrayOfString*
#define KVR_FIELD_AInt ns1__ArrayOfInt*
#define KVR_FIELD_Bin xsd__base64Binary*

#define KVR_MESSAGE_CLASS(cls, decls, visits)                                                              \
    class cls {                                                                                            \
      public:                                                                                              \
        decls struct soap* soap = nullptr;                                                                 \
        virtual int soap_type() const;                                                                     \
        virtual void soap_default(struct soap* soap);                                                      \
        virtual void soap_serialize(struct soap* soap) const;                                              \
        virtual int soap_put(struct soap* soap, const char* tag, const char* type) const;                  \
        virtual int soap_out(struct soap* soap, const char* tag, int id, const char* type) const;          \
        virtual void* soap_get(struct soap* soap, const char* tag, const char* type);                      \
        virtual void* soap_in(struct soap* soap, const char* tag, const char* type);                       \
        virtual ~cls() = default;                                                                          \
        template <class Self, class Visit>                                                                 \
        static void VisitFields(Self& self, Visit&& visit) {                                               \
            (void)self;                                                                                    \
            (void)visit;                                                                                   \
            visits                                                                                         \
        }                                                                                                  \
    };                                                                                                     \
    int soap_out_##cls(struct soap* soap, const char* tag, int id, const cls* a, const char* type);        \
    cls* soap_in_##cls(struct soap* soap, const char* tag, cls* a, const char* type);                      \
    cls* soap_instantiate_##cls(struct soap* soap, int n, const char* type, const char* arrayType,         \
                                size_t* size);                                                             \
    void soap_copy_##cls(struct soap* soap, int st, int tt, void* p, size_t len, const void* q, size_t n); \
    int soap_out_PointerTo##cls(struct soap* soap, const char* tag, int id, cls* const* a,                 \
                                const char* type);                                                         \
    cls** soap_in_PointerTo##cls(struct soap* soap, const char* tag, cls** a, const char* type);

// The result's element takes the operation's name as the service spells it ("Register_KVRResult").
#define KVR_DECLARE_OPERATION(k, op, called, fields, result)                            \
    KVR_MESSAGE_CLASS(_ns1__##op, KVR_DECLARE_FIELDS(fields), KVR_VISIT_FIELDS(fields)) \
    KVR_MESSAGE_CLASS(_ns1__##op##Response, KVR_DECLARE_FIELDS((result, op##Result)),   \
                      visit(kvr::soapc::kOperations[k].resultTag.c_str(), self.op##Result);)

KVR_OPERATION_CATALOGUE(KVR_DECLARE_OPERATION)

#undef KVR_DECLARE_OPERATION
#undef KVR_MESSAGE_CLASS

namespace kvr::soapc {

// Operation facts that code generic over the message classes needs, keyed by the request class.
template <class Request>
struct OperationOf;

#define KVR_OPERATION_TRAITS(k, op, called, fields, result) \
    template <>                                             \
    struct OperationOf<_ns1__##op> {                        \
        using Response = _ns1__##op##Response;              \
        static constexpr int index = k;                     \
        static constexpr bool isCalled = called;            \
    };
KVR_OPERATION_CATALOGUE(KVR_OPERATION_TRAITS)
#undef KVR_OPERATION_TRAITS

}  // namespace kvr::soapc
