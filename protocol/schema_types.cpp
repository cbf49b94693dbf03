#include "protocol/schema_types.h"

#include "protocol/soap_pointer.h"
#include "protocol/soap_type_ids.h"

using kvr::soapc::IdEnter;
using kvr::soapc::IdForward;
namespace soapt = kvr::soapt;

namespace {

// The integer readers of the runtime refuse an element without text (error 52); the messages
// read such a child as 0, the value it would have had without the element.
template <class T>
T* InInteger(soap* soap, const char* tag, T* a, const char* type, int t,
             T* (*reader)(struct soap*, const char*, T*, const char*, int)) {
    const unsigned int level = soap->level;
    T* result = reader(soap, tag, a, type, t);
    if (result != nullptr || soap->error != SOAP_EMPTY) return result;
    if (a == nullptr) {
        a = static_cast<T*>(soap_malloc(soap, sizeof(T)));
        if (a == nullptr) return nullptr;
    }
    *a = 0;
    soap->error = SOAP_OK;
    // The runtime may or may not have read the end tag already, depending on the element's form.
    if (soap->level > level && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

}  // namespace

int* soap_in_int(struct soap* soap, const char* tag, int* a, const char* type) {
    return InInteger<int>(soap, tag, a, type, soapt::kInt, soap_inint);
}

LONG64* soap_in_LONG64(struct soap* soap, const char* tag, LONG64* a, const char* type) {
    return InInteger<LONG64>(soap, tag, a, type, soapt::kLong64, soap_inLONG64);
}

// ---- wide string objects and decimals ----

namespace {

int OutWideObject(soap* soap, const char* tag, int id, const std::wstring* s, const char* type, int t) {
    if (s->empty()) return soap_element_empty(soap, tag, id, type);
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, s, t), type) ||
        soap_wstring_out(soap, s->c_str(), 0) || soap_element_end_out(soap, tag))
        return soap->error;
    return SOAP_OK;
}

std::wstring* InWideObject(soap* soap, const char* tag, std::wstring* s, int t) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (s == nullptr) {
        s = soap_instantiate_std__wstring(soap, -1, nullptr, nullptr, nullptr);
        if (s == nullptr) return nullptr;
    }
    if (soap->null) s->clear();
    if (soap->body && *soap->href != '#') {
        s = static_cast<std::wstring*>(IdEnter(soap, s, t, sizeof(std::wstring)));
        if (s != nullptr) {
            const wchar_t* text = soap_wstring_in(soap, 1, 0, -1, nullptr);
            if (text == nullptr) return nullptr;
            s->assign(text);
        }
    } else {
        s = static_cast<std::wstring*>(
            IdForward(soap, IdEnter(soap, s, t, sizeof(std::wstring)), t, sizeof(std::wstring)));
    }
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return s;
}

}  // namespace

int soap_out_std__wstring(struct soap* soap, const char* tag, int id, const std::wstring* s,
                          const char* type) {
    return OutWideObject(soap, tag, id, s, type, soapt::kStdWString);
}

std::wstring* soap_in_std__wstring(struct soap* soap, const char* tag, std::wstring* s, const char* type) {
    (void)type;
    return InWideObject(soap, tag, s, soapt::kStdWString);
}

int soap_out_xsd__decimal(struct soap* soap, const char* tag, int id, const std::wstring* s,
                          const char* type) {
    return OutWideObject(soap, tag, id, s, type, soapt::kDecimal);
}

std::wstring* soap_in_xsd__decimal(struct soap* soap, const char* tag, std::wstring* s, const char* type) {
    (void)type;
    return InWideObject(soap, tag, s, soapt::kDecimal);
}

std::wstring* soap_instantiate_std__wstring(struct soap* soap, int n, const char*, const char*,
                                            size_t* size) {
    return kvr::soapc::InstantiateLinked<std::wstring>(soap, soapt::kStdWString, n, size);
}

// ---- xsd__base64Binary ----

int xsd__base64Binary::soap_type() const {
    return soapt::kBase64Binary;
}

void xsd__base64Binary::soap_default(struct soap* s) {
    soap = s;
    __ptr = nullptr;
    __size = 0;
    id = nullptr;
    type = nullptr;
    options = nullptr;
}

void xsd__base64Binary::soap_serialize(struct soap* s) const {
    if (__ptr != nullptr)
        (void)soap_attachment_reference(s, this, __ptr, __size, soapt::kBase64Binary, id, type);
}

int xsd__base64Binary::soap_put(struct soap* s, const char* tag, const char* t) const {
    if (soap_out_xsd__base64Binary(s, tag ? tag : "xsd:base64Binary", -2, this, t)) return s->error;
    return soap_putindependent(s);
}

int xsd__base64Binary::soap_out(struct soap* s, const char* tag, int i, const char* t) const {
    return soap_out_xsd__base64Binary(s, tag, i, this, t);
}

void* xsd__base64Binary::soap_get(struct soap* s, const char* tag, const char* t) {
    if (soap_in_xsd__base64Binary(s, tag, this, t) == nullptr || soap_getindependent(s)) return nullptr;
    return this;
}

void* xsd__base64Binary::soap_in(struct soap* s, const char* tag, const char* t) {
    return soap_in_xsd__base64Binary(s, tag, this, t);
}

int soap_out_xsd__base64Binary(struct soap* soap, const char* tag, int id, const xsd__base64Binary* a,
                               const char* type) {
    id = soap_attachment(soap, tag, id, a, a->__ptr, a->__size, a->id, a->type, a->options, type,
                         soapt::kBase64Binary);
    if (id < 0) return soap->error;
    if (soap_element_begin_out(soap, tag, id, type) || soap_putbase64(soap, a->__ptr, a->__size))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

xsd__base64Binary* soap_in_xsd__base64Binary(struct soap* soap, const char* tag, xsd__base64Binary* a,
                                             const char* type) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (*soap->type && type != nullptr && soap_match_tag(soap, soap->type, type) &&
        soap_match_tag(soap, soap->type, ":base64Binary") && soap_match_tag(soap, soap->type, ":base64")) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    a = static_cast<xsd__base64Binary*>(IdEnter(soap, a, soapt::kBase64Binary, sizeof(xsd__base64Binary)));
    if (a == nullptr) return nullptr;
    a->soap_default(soap);
    if (soap->body && !*soap->href) {
        a->__ptr = soap_getbase64(soap, &a->__size, 0);
        // The look-ahead for an MTOM include would replace a decoding error with "no element".
        if (a->__ptr == nullptr && soap->error) return nullptr;
        if (soap_xop_forward(soap, &a->__ptr, &a->__size, &a->id, &a->type, &a->options)) return nullptr;
        if ((a->__ptr == nullptr && soap->error) || soap_element_end_in(soap, tag)) return nullptr;
        return a;
    }
    if (*soap->href != '#') {
        if (soap_attachment_forward(soap, &a->__ptr, &a->__size, &a->id, &a->type, &a->options))
            return nullptr;
    } else {
        a = static_cast<xsd__base64Binary*>(
            IdForward(soap, a, soapt::kBase64Binary, sizeof(xsd__base64Binary)));
    }
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

xsd__base64Binary* soap_instantiate_xsd__base64Binary(struct soap* soap, int n, const char*, const char*,
                                                      size_t* size) {
    return kvr::soapc::InstantiateObject<xsd__base64Binary>(soap, soapt::kBase64Binary, n, size);
}

// ---- the two arrays ----

namespace {

// Collects every item child in document order into a typed block of the context; other
// children are skipped. Item objects are constructed in place and moved into a context-owned
// array, never copied bytewise.
template <class Item, class Save>
bool ReadItems(soap* soap, const char* itemTag, int& count, Item*& items,
               Item* (*read)(struct soap*, const char*, Item*, const char*), const char* itemType,
               Save save) {
    soap_blist* blocks = nullptr;
    Item* slot = nullptr;
    for (;;) {
        soap->error = SOAP_TAG_MISMATCH;
        if (!soap_element_begin_in(soap, itemTag, 1, nullptr)) {
            if (slot == nullptr) {
                if (blocks == nullptr) blocks = soap_alloc_block(soap);
                slot = soap_block<Item>::push(soap, blocks);
                if (slot == nullptr) return false;
            }
            soap_revert(soap);
            if (read(soap, itemTag, slot, itemType)) {
                ++count;
                slot = nullptr;
                continue;
            }
        }
        if (soap->error == SOAP_TAG_MISMATCH) soap->error = soap_ignore_element(soap);
        if (soap->error == SOAP_NO_TAG) break;
        if (soap->error) {
            if (blocks != nullptr) soap_block<Item>::end(soap, blocks);
            return false;
        }
    }
    if (slot != nullptr) soap_block<Item>::pop(soap, blocks);
    if (count > 0) {
        items = save(soap, count);
        if (items == nullptr) {
            soap_block<Item>::end(soap, blocks);
            return false;
        }
        soap_block<Item>::save(soap, blocks, items);
    } else {
        items = nullptr;
        if (blocks != nullptr) soap_block<Item>::end(soap, blocks);
    }
    return true;
}

template <class Array>
Array* InArray(soap* soap, const char* tag, Array* a, const char* type, int t,
               bool (*readItems)(struct soap*, Array*)) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = static_cast<Array*>(IdEnter(soap, a, t, sizeof(Array)));
    if (a == nullptr) return nullptr;
    if (soap->alloced && soap->alloced != t) {
        soap_revert(soap);
        *soap->id = '\0';
        return static_cast<Array*>(a->soap_in(soap, tag, type));
    }
    if (soap->alloced) a->soap_default(soap);
    if (soap->body && *soap->href != '#') {
        if (!readItems(soap, a) || soap_element_end_in(soap, tag)) return nullptr;
        return a;
    }
    a = static_cast<Array*>(IdForward(soap, a, t, sizeof(Array)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

bool ReadStrings(soap* soap, ns1__ArrayOfString* a) {
    return ReadItems<std::wstring>(
        soap, "ns1:string", a->__sizestring, a->string, soap_in_std__wstring, "xsd:string",
        [](struct soap* s, int n) { return soap_instantiate_std__wstring(s, n, nullptr, nullptr, nullptr); });
}

bool ReadInts(soap* soap, ns1__ArrayOfInt* a) {
    return ReadItems<int>(soap, "ns1:int", a->__sizeint, a->int_, soap_in_int, "xsd:int",
                          [](struct soap* s, int n) {
                              return static_cast<int*>(soap_malloc(s, sizeof(int) * static_cast<size_t>(n)));
                          });
}

}  // namespace

int ns1__ArrayOfString::soap_type() const {
    return soapt::kArrayOfString;
}

void ns1__ArrayOfString::soap_default(struct soap* s) {
    soap = s;
    __sizestring = 0;
    string = nullptr;
}

void ns1__ArrayOfString::soap_serialize(struct soap* s) const {
    if (string == nullptr) return;
    for (int i = 0; i < __sizestring; ++i) soap_embedded(s, string + i, soapt::kStdWString);
}

int ns1__ArrayOfString::soap_put(struct soap* s, const char* tag, const char* type) const {
    if (soap_out_ns1__ArrayOfString(s, tag ? tag : "ns1:ArrayOfString", -2, this, type)) return s->error;
    return soap_putindependent(s);
}

int ns1__ArrayOfString::soap_out(struct soap* s, const char* tag, int id, const char* type) const {
    return soap_out_ns1__ArrayOfString(s, tag, id, this, type);
}

void* ns1__ArrayOfString::soap_get(struct soap* s, const char* tag, const char* type) {
    if (soap_in_ns1__ArrayOfString(s, tag, this, type) == nullptr || soap_getindependent(s)) return nullptr;
    return this;
}

void* ns1__ArrayOfString::soap_in(struct soap* s, const char* tag, const char* type) {
    return soap_in_ns1__ArrayOfString(s, tag, this, type);
}

int soap_out_ns1__ArrayOfString(struct soap* soap, const char* tag, int id, const ns1__ArrayOfString* a,
                                const char* type) {
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, soapt::kArrayOfString), type))
        return soap->error;
    if (a->string != nullptr) {
        for (int i = 0; i < a->__sizestring; ++i)
            if (soap_out_std__wstring(soap, "ns1:string", -1, a->string + i, "")) return soap->error;
    }
    return soap_element_end_out(soap, tag);
}

ns1__ArrayOfString* soap_in_ns1__ArrayOfString(struct soap* soap, const char* tag, ns1__ArrayOfString* a,
                                               const char* type) {
    return InArray<ns1__ArrayOfString>(soap, tag, a, type, soapt::kArrayOfString, ReadStrings);
}

ns1__ArrayOfString* soap_instantiate_ns1__ArrayOfString(struct soap* soap, int n, const char*, const char*,
                                                        size_t* size) {
    return kvr::soapc::InstantiateObject<ns1__ArrayOfString>(soap, soapt::kArrayOfString, n, size);
}

int ns1__ArrayOfInt::soap_type() const {
    return soapt::kArrayOfInt;
}

void ns1__ArrayOfInt::soap_default(struct soap* s) {
    soap = s;
    __sizeint = 0;
    int_ = nullptr;
}

void ns1__ArrayOfInt::soap_serialize(struct soap* s) const {
    if (int_ == nullptr) return;
    for (int i = 0; i < __sizeint; ++i) soap_embedded(s, int_ + i, soapt::kInt);
}

int ns1__ArrayOfInt::soap_put(struct soap* s, const char* tag, const char* type) const {
    if (soap_out_ns1__ArrayOfInt(s, tag ? tag : "ns1:ArrayOfInt", -2, this, type)) return s->error;
    return soap_putindependent(s);
}

int ns1__ArrayOfInt::soap_out(struct soap* s, const char* tag, int id, const char* type) const {
    return soap_out_ns1__ArrayOfInt(s, tag, id, this, type);
}

void* ns1__ArrayOfInt::soap_get(struct soap* s, const char* tag, const char* type) {
    if (soap_in_ns1__ArrayOfInt(s, tag, this, type) == nullptr || soap_getindependent(s)) return nullptr;
    return this;
}

void* ns1__ArrayOfInt::soap_in(struct soap* s, const char* tag, const char* type) {
    return soap_in_ns1__ArrayOfInt(s, tag, this, type);
}

int soap_out_ns1__ArrayOfInt(struct soap* soap, const char* tag, int id, const ns1__ArrayOfInt* a,
                             const char* type) {
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, soapt::kArrayOfInt), type))
        return soap->error;
    if (a->int_ != nullptr) {
        for (int i = 0; i < a->__sizeint; ++i)
            if (soap_outint(soap, "ns1:int", -1, a->int_ + i, "", soapt::kInt)) return soap->error;
    }
    return soap_element_end_out(soap, tag);
}

ns1__ArrayOfInt* soap_in_ns1__ArrayOfInt(struct soap* soap, const char* tag, ns1__ArrayOfInt* a,
                                         const char* type) {
    return InArray<ns1__ArrayOfInt>(soap, tag, a, type, soapt::kArrayOfInt, ReadInts);
}

ns1__ArrayOfInt* soap_instantiate_ns1__ArrayOfInt(struct soap* soap, int n, const char*, const char*,
                                                  size_t* size) {
    return kvr::soapc::InstantiateObject<ns1__ArrayOfInt>(soap, soapt::kArrayOfInt, n, size);
}

// ---- pointers ----

int soap_out_PointerTons1__ArrayOfString(struct soap* soap, const char* tag, int id,
                                         ns1__ArrayOfString* const* a, const char* type) {
    return kvr::soapc::OutObjectPointer(soap, tag, id, a, type, soapt::kArrayOfString);
}

ns1__ArrayOfString** soap_in_PointerTons1__ArrayOfString(struct soap* soap, const char* tag,
                                                         ns1__ArrayOfString** a, const char*) {
    return kvr::soapc::InObjectPointer(soap, tag, a, soapt::kArrayOfString,
                                       soap_instantiate_ns1__ArrayOfString);
}

int soap_out_PointerToxsd__base64Binary(struct soap* soap, const char* tag, int id,
                                        xsd__base64Binary* const* a, const char* type) {
    return kvr::soapc::OutObjectPointer(soap, tag, id, a, type, soapt::kBase64Binary);
}

xsd__base64Binary** soap_in_PointerToxsd__base64Binary(struct soap* soap, const char* tag,
                                                       xsd__base64Binary** a, const char*) {
    return kvr::soapc::InObjectPointer(soap, tag, a, soapt::kBase64Binary,
                                       soap_instantiate_xsd__base64Binary);
}

int soap_out_PointerTons1__ArrayOfInt(struct soap* soap, const char* tag, int id, ns1__ArrayOfInt* const* a,
                                      const char* type) {
    return kvr::soapc::OutObjectPointer(soap, tag, id, a, type, soapt::kArrayOfInt);
}

ns1__ArrayOfInt** soap_in_PointerTons1__ArrayOfInt(struct soap* soap, const char* tag, ns1__ArrayOfInt** a,
                                                   const char*) {
    return kvr::soapc::InObjectPointer(soap, tag, a, soapt::kArrayOfInt, soap_instantiate_ns1__ArrayOfInt);
}

namespace {

// Pointers to plain values: the value is read or written in place of an object.
template <class T, class Out>
int OutValuePointer(soap* soap, const char* tag, int id, T* const* a, const char* type, int t, Out out) {
    id = kvr::soapc::ElementId(soap, tag, id, *a, type, t);
    if (id < 0) return soap->error;
    return out(soap, tag, id, *a, type);
}

template <class T, class In>
T** InValuePointer(soap* soap, const char* tag, T** a, int t, In in) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (a == nullptr) {
        a = static_cast<T**>(soap_malloc(soap, sizeof(T*)));
        if (a == nullptr) return nullptr;
    }
    *a = nullptr;
    if (!soap->null && *soap->href != '#') {
        soap_revert(soap);
        *a = in(soap, tag);
        return *a != nullptr ? a : nullptr;
    }
    a = static_cast<T**>(kvr::soapc::IdLookup(soap, reinterpret_cast<void**>(a), t, sizeof(T)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

}  // namespace

int soap_out_PointerTostd__wstring(struct soap* soap, const char* tag, int id, std::wstring* const* a,
                                   const char* type) {
    return OutValuePointer(soap, tag, id, a, type, soapt::kStdWString, soap_out_std__wstring);
}

std::wstring** soap_in_PointerTostd__wstring(struct soap* soap, const char* tag, std::wstring** a,
                                             const char*) {
    return InValuePointer(soap, tag, a, soapt::kStdWString, [](struct soap* s, const char* t) {
        return soap_in_std__wstring(s, t, nullptr, "xsd:string");
    });
}

int soap_out_PointerToint(struct soap* soap, const char* tag, int id, int* const* a, const char* type) {
    return OutValuePointer(soap, tag, id, a, type, soapt::kInt,
                           [](struct soap* s, const char* t, int i, const int* v, const char* ty) {
                               return soap_outint(s, t, i, v, ty, soapt::kInt);
                           });
}

int** soap_in_PointerToint(struct soap* soap, const char* tag, int** a, const char*) {
    return InValuePointer(soap, tag, a, soapt::kInt, [](struct soap* s, const char* t) {
        return soap_in_int(s, t, nullptr, "xsd:int");
    });
}

int soap_out_PointerTounsignedByte(struct soap* soap, const char* tag, int id, unsigned char* const* a,
                                   const char* type) {
    return OutValuePointer(soap, tag, id, a, type, soapt::kUnsignedByte,
                           [](struct soap* s, const char* t, int i, const unsigned char* v, const char* ty) {
                               return soap_outunsignedByte(s, t, i, v, ty, soapt::kUnsignedByte);
                           });
}

unsigned char** soap_in_PointerTounsignedByte(struct soap* soap, const char* tag, unsigned char** a,
                                              const char*) {
    return InValuePointer(soap, tag, a, soapt::kUnsignedByte, [](struct soap* s, const char* t) {
        return soap_inunsignedByte(s, t, nullptr, "xsd:unsignedByte", soapt::kUnsignedByte);
    });
}
