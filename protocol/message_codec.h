// The member rules of the message classes, written once: defaults, the reference pass, the
// writer and the reading loop, applied to a class through its field visitor.
#pragma once

#include <cstdint>
#include <type_traits>

#include "protocol/message_classes.h"
#include "protocol/soap_type_ids.h"

namespace kvr::soapc {

struct DefaultField {
    void operator()(const char*, wchar_t*& v) const { v = nullptr; }
    void operator()(const char*, int& v) const { v = 0; }
    void operator()(const char*, LONG64& v) const { v = 0; }
    void operator()(const char*, std::wstring& v) const { v.clear(); }
    template <class T>
    void operator()(const char*, T*& p) const {
        p = nullptr;
    }
};

struct SerializeField {
    soap* ctx;
    void operator()(const char*, wchar_t* const& v) const { (void)soap_reference(ctx, v, soapt::kWString); }
    void operator()(const char*, const int& v) const { soap_embedded(ctx, &v, soapt::kInt); }
    void operator()(const char*, const LONG64&) const {}
    void operator()(const char*, const std::wstring&) const {}
    void operator()(const char*, ns1__ArrayOfString* const& p) const {
        if (!soap_reference(ctx, p, soapt::kArrayOfString)) p->soap_serialize(ctx);
    }
    void operator()(const char*, ns1__ArrayOfInt* const& p) const {
        if (!soap_reference(ctx, p, soapt::kArrayOfInt)) p->soap_serialize(ctx);
    }
    void operator()(const char*, xsd__base64Binary* const& p) const {
        if (p != nullptr) p->soap_serialize(ctx);
    }
};

// Writes each member as its child element; stops at the first error.
struct OutField {
    soap* ctx;
    const char* resultTag;  // set for a response: names the result element first
    int error = SOAP_OK;

    void Mark(bool present) {
        if (resultTag != nullptr && present) soap_element_result(ctx, resultTag);
    }
    void operator()(const char* tag, wchar_t* const& v) {
        if (error) return;
        Mark(v != nullptr);
        error = soap_outwstring(ctx, tag, -1, &v, "", soapt::kWString);
    }
    void operator()(const char* tag, const int& v) {
        if (error) return;
        Mark(true);
        error = soap_outint(ctx, tag, -1, &v, "", soapt::kInt);
    }
    void operator()(const char* tag, const LONG64& v) {
        if (error) return;
        error = soap_outLONG64(ctx, tag, -1, &v, "", soapt::kLong64);
    }
    void operator()(const char* tag, const std::wstring& v) {
        if (error) return;
        error = soap_out_xsd__decimal(ctx, tag, -1, &v, "");
    }
    void operator()(const char* tag, ns1__ArrayOfString* const& p) {
        if (error) return;
        Mark(p != nullptr);
        error = soap_out_PointerTons1__ArrayOfString(ctx, tag, -1, &p, "");
    }
    void operator()(const char* tag, ns1__ArrayOfInt* const& p) {
        if (error) return;
        Mark(p != nullptr);
        error = soap_out_PointerTons1__ArrayOfInt(ctx, tag, -1, &p, "");
    }
    void operator()(const char* tag, xsd__base64Binary* const& p) {
        if (error) return;
        Mark(p != nullptr);
        error = soap_out_PointerToxsd__base64Binary(ctx, tag, -1, &p, "");
    }
};

// Offers the current child to one member. Strings, decimals and pointers try it also at the end
// of the content (their readers accept no tag); integers only on a tag mismatch.
struct ReadField {
    soap* ctx;
    static bool Open(int error) { return error == SOAP_TAG_MISMATCH || error == SOAP_NO_TAG; }

    bool operator()(const char* tag, wchar_t*& v) const {
        return Open(ctx->error) && InWString(ctx, tag, &v, "xsd:string", soapt::kWString) != nullptr;
    }
    bool operator()(const char* tag, int& v) const {
        return ctx->error == SOAP_TAG_MISMATCH && soap_in_int(ctx, tag, &v, "xsd:int") != nullptr;
    }
    bool operator()(const char* tag, LONG64& v) const {
        return ctx->error == SOAP_TAG_MISMATCH && soap_in_LONG64(ctx, tag, &v, "xsd:long") != nullptr;
    }
    bool operator()(const char* tag, std::wstring& v) const {
        return Open(ctx->error) && soap_in_xsd__decimal(ctx, tag, &v, "xsd:decimal") != nullptr;
    }
    bool operator()(const char* tag, ns1__ArrayOfString*& p) const {
        return Open(ctx->error) &&
               soap_in_PointerTons1__ArrayOfString(ctx, tag, &p, "ns1:ArrayOfString") != nullptr;
    }
    bool operator()(const char* tag, ns1__ArrayOfInt*& p) const {
        return Open(ctx->error) &&
               soap_in_PointerTons1__ArrayOfInt(ctx, tag, &p, "ns1:ArrayOfInt") != nullptr;
    }
    bool operator()(const char* tag, xsd__base64Binary*& p) const {
        return Open(ctx->error) &&
               soap_in_PointerToxsd__base64Binary(ctx, tag, &p, "xsd:base64Binary") != nullptr;
    }
};

// Members that strict validation insists on: integers, longs and decimals.
template <class T>
constexpr bool IsRequiredField() {
    return std::is_same_v<T, int> || std::is_same_v<T, LONG64> || std::is_same_v<T, std::wstring>;
}

template <class T>
int OutMessage(soap* soap, const char* tag, int id, const T* a, const char* type, int typeId,
               const char* resultTag) {
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, typeId), type)) return soap->error;
    OutField out{soap, resultTag};
    T::VisitFields(*a, out);
    if (out.error) return soap->error;
    return soap_element_end_out(soap, tag);
}

template <class T>
T* InMessage(soap* soap, const char* tag, T* a, const char* type, int typeId) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = static_cast<T*>(IdEnter(soap, a, typeId, sizeof(T)));
    if (a == nullptr) return nullptr;
    if (soap->alloced && soap->alloced != typeId) {
        soap_revert(soap);
        *soap->id = '\0';
        return static_cast<T*>(a->soap_in(soap, tag, type));
    }
    if (soap->alloced) a->soap_default(soap);

    uint32_t required = 0;
    uint32_t all = 0;
    {
        uint32_t bit = 1;
        T::VisitFields(*a, [&](const char*, auto& field) {
            if (IsRequiredField<std::remove_reference_t<decltype(field)>>()) required |= bit;
            all |= bit;
            bit <<= 1;
        });
    }
    const bool strict = (soap->mode & SOAP_XML_STRICT) != 0;
    if (soap->body && *soap->href != '#') {
        uint32_t pending = all;
        const ReadField read{soap};
        for (;;) {
            soap->error = SOAP_TAG_MISMATCH;
            bool taken = false;
            uint32_t bit = 1;
            T::VisitFields(*a, [&](const char* childTag, auto& field) {
                if (!taken && (pending & bit) && read(childTag, field)) {
                    pending &= ~bit;
                    taken = true;
                }
                bit <<= 1;
            });
            if (taken) continue;
            if (soap->error == SOAP_TAG_MISMATCH) soap->error = soap_ignore_element(soap);
            if (soap->error == SOAP_NO_TAG) break;
            if (soap->error) return nullptr;
        }
        if (soap_element_end_in(soap, tag)) return nullptr;
        if (strict && (pending & required)) {
            soap->error = SOAP_OCCURS;
            return nullptr;
        }
        return a;
    }
    if (strict && required && *soap->href != '#') {
        soap->error = SOAP_OCCURS;
        return nullptr;
    }
    a = static_cast<T*>(IdForward(soap, a, typeId, sizeof(T)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

}  // namespace kvr::soapc
