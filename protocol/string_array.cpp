#include "protocol/string_array.h"

#include <cstdlib>
#include <string>

#include "protocol/schema_types.h"
#include "protocol/soap_pointer.h"
#include "protocol/soap_type_ids.h"

namespace soapt = kvr::soapt;

namespace {

// The item count an array announces: the product of the dimensions of SOAP-ENC:arraySize (SOAP
// 1.2) or of the bracket part of SOAP-ENC:arrayType (SOAP 1.1), less the offset; -1 for none.
long AnnouncedSize(const soap* soap, int& offset) {
    offset = 0;
    std::string dims;
    if (*soap->arraySize) {
        dims = soap->arraySize;
    } else {
        const std::string type = soap->arrayType;
        const size_t open = type.rfind('[');
        const size_t close = type.rfind(']');
        if (open == std::string::npos || close == std::string::npos || close < open) return -1;
        dims = type.substr(open + 1, close - open - 1);
    }
    long size = 1;
    bool any = false;
    const char* p = dims.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        char* end = nullptr;
        const long d = std::strtol(p, &end, 10);
        if (end == p || d < 0) return -1;
        size *= d;
        if (size > kMaxPreallocatedItems) return -1;
        any = true;
        p = end;
    }
    if (!any) return -1;
    if (*soap->arrayOffset) offset = std::atoi(soap->arrayOffset + (soap->arrayOffset[0] == '[' ? 1 : 0));
    return size - offset >= 0 ? size - offset : -1;
}

bool ReadSized(soap* soap, StringArray* a, int size, int offset) {
    a->__size = size;
    a->__ptr = size > 0 ? soap_instantiate_std__wstring(soap, size, nullptr, nullptr, nullptr) : nullptr;
    if (size > 0 && a->__ptr == nullptr) return false;
    for (int i = 0; i < size; ++i) {
        if (soap_peek_element(soap)) {
            if (soap->error != SOAP_NO_TAG) return false;
            break;
        }
        int at = i;
        if (soap->position) {
            at = soap->positions[0] - offset;
            if (at < 0 || at >= size) {
                soap->error = SOAP_IOB;
                return false;
            }
        }
        if (soap_in_std__wstring(soap, nullptr, a->__ptr + at, "xsd:string") == nullptr) return false;
    }
    soap->error = SOAP_OK;
    return true;
}

bool ReadGrowing(soap* soap, StringArray* a) {
    soap_blist* blocks = soap_alloc_block(soap);
    int count = 0;
    for (;;) {
        std::wstring* slot = soap_block<std::wstring>::push(soap, blocks);
        if (slot == nullptr) return false;
        if (soap_in_std__wstring(soap, nullptr, slot, "xsd:string") == nullptr) {
            soap_block<std::wstring>::pop(soap, blocks);
            if (soap->error != SOAP_NO_TAG) {
                soap_block<std::wstring>::end(soap, blocks);
                return false;
            }
            soap->error = SOAP_OK;
            break;
        }
        ++count;
    }
    a->__size = count;
    if (count == 0) {
        soap_block<std::wstring>::end(soap, blocks);
        return true;
    }
    a->__ptr = soap_instantiate_std__wstring(soap, count, nullptr, nullptr, nullptr);
    if (a->__ptr == nullptr) {
        soap_block<std::wstring>::end(soap, blocks);
        return false;
    }
    soap_block<std::wstring>::save(soap, blocks, a->__ptr);
    return true;
}

}  // namespace

int StringArray::soap_type() const {
    return soapt::kStringArray;
}

void StringArray::soap_default(struct soap* s) {
    soap = s;
    __ptr = nullptr;
    __size = 0;
}

void StringArray::soap_serialize(struct soap* s) const {
    if (__ptr != nullptr && !soap_array_reference(s, this, __ptr, __size, soapt::kStringArray))
        for (int i = 0; i < __size; ++i) soap_embedded(s, __ptr + i, soapt::kStdWString);
}

int StringArray::soap_put(struct soap* s, const char* tag, const char* type) const {
    const int id = soap_embed(s, this, __ptr, __size, soapt::kStringArray);
    if (soap_out_StringArray(s, tag ? tag : "SOAP-ENC:Array", id, this, type)) return s->error;
    return soap_putindependent(s);
}

int StringArray::soap_out(struct soap* s, const char* tag, int id, const char* type) const {
    return soap_out_StringArray(s, tag, id, this, type);
}

void* StringArray::soap_get(struct soap* s, const char* tag, const char* type) {
    if (soap_in_StringArray(s, tag, this, type) == nullptr || soap_getindependent(s)) return nullptr;
    return this;
}

void* StringArray::soap_in(struct soap* s, const char* tag, const char* type) {
    return soap_in_StringArray(s, tag, this, type);
}

int soap_out_StringArray(struct soap* soap, const char* tag, int id, const StringArray* a, const char*) {
    std::string arrayType;
    if (a->__ptr != nullptr) arrayType = "xsd:string[" + std::to_string(a->__size) + "]";
    id = soap_element_id(soap, tag, id, a, a->__ptr, a->__size, "SOAP-ENC:Array", soapt::kStringArray,
                         nullptr);
    if (id < 0) return soap->error;
    if (a->__ptr == nullptr) {
        if (soap_element_begin_out(soap, tag, id, "SOAP-ENC:Array")) return soap->error;
    } else if (soap_array_begin_out(soap, tag, id, arrayType.c_str(), nullptr)) {
        return soap->error;
    }
    for (int i = 0; a->__ptr != nullptr && i < a->__size; ++i) {
        soap->position = 0;
        if (soap_out_std__wstring(soap, "String", -1, a->__ptr + i, "")) return soap->error;
    }
    return soap_element_end_out(soap, tag);
}

StringArray* soap_in_StringArray(struct soap* soap, const char* tag, StringArray* a, const char*) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (*soap->arrayType && soap_match_array(soap, "xsd:string") && soap_match_array(soap, "xsd:anyType") &&
        soap_match_array(soap, "xsd:ur-type")) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    a = static_cast<StringArray*>(kvr::soapc::IdEnter(soap, a, soapt::kStringArray, sizeof(StringArray)));
    if (a == nullptr) return nullptr;
    a->soap_default(soap);
    if (soap->body && !*soap->href) {
        int offset = 0;
        const long size = AnnouncedSize(soap, offset);
        const bool ok = size >= 0 ? ReadSized(soap, a, static_cast<int>(size), offset) : ReadGrowing(soap, a);
        if (!ok || soap_element_end_in(soap, tag)) return nullptr;
        return a;
    }
    a = static_cast<StringArray*>(kvr::soapc::IdForward(soap, a, soapt::kStringArray, sizeof(StringArray)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

StringArray* soap_instantiate_StringArray(struct soap* soap, int n, const char*, const char*, size_t* size) {
    return kvr::soapc::InstantiateObject<StringArray>(soap, soapt::kStringArray, n, size);
}
