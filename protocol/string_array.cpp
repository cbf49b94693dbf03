#include "protocol/string_array.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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
    const char* p = dims.data();
    const char* const end = p + dims.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == ',')) ++p;
        if (p == end) break;
        long d = 0;
        const auto [next, ec] = std::from_chars(p, end, d);
        if (ec != std::errc() || d < 0) return -1;
        // Checked before multiplying, so that no product can overflow.
        if (d > kMaxPreallocatedItems || (d != 0 && size > kMaxPreallocatedItems / d)) return -1;
        size *= d;
        any = true;
        p = next;
    }
    if (!any) return -1;
    if (*soap->arrayOffset) {
        const char* first = soap->arrayOffset + (soap->arrayOffset[0] == '[' ? 1 : 0);
        const auto [next, ec] = std::from_chars(first, first + std::strlen(first), offset);
        if (ec != std::errc() || offset < 0 || offset > size) return -1;
    }
    return size - offset;
}

// The string-array items that the message being received has created so far, kept with the
// context and set back to 0 when the next message begins.
struct ItemBudget {
    size_t used = 0;
    int (*previousInitRecv)(soap*) = nullptr;
};

constexpr char kBudgetId[] = "kvr-string-array-items";

int ResetBudget(soap* soap) {
    auto* budget = static_cast<ItemBudget*>(soap_lookup_plugin(soap, kBudgetId));
    if (budget == nullptr) return SOAP_OK;
    budget->used = 0;
    return budget->previousInitRecv != nullptr ? budget->previousInitRecv(soap) : SOAP_OK;
}

void DeleteBudget(soap*, soap_plugin* p) {
    delete static_cast<ItemBudget*>(p->data);
}

int CopyBudget(soap*, soap_plugin* dst, soap_plugin* src) {
    auto* copy = new (std::nothrow) ItemBudget(*static_cast<const ItemBudget*>(src->data));
    if (copy == nullptr) return SOAP_EOM;
    copy->used = 0;
    dst->data = copy;
    return SOAP_OK;
}

int CreateBudget(soap* soap, soap_plugin* p, void*) {
    auto* budget = new (std::nothrow) ItemBudget;
    if (budget == nullptr) return SOAP_EOM;
    budget->previousInitRecv = soap->fprepareinitrecv;
    soap->fprepareinitrecv = ResetBudget;
    p->id = kBudgetId;
    p->data = budget;
    p->fcopy = CopyBudget;
    p->fdelete = DeleteBudget;
    return SOAP_OK;
}

// Takes `items` from the message's budget; false (the error set) when it is spent.
bool SpendItems(soap* soap, size_t items) {
    auto* budget = static_cast<ItemBudget*>(soap_lookup_plugin(soap, kBudgetId));
    if (budget == nullptr) {
        const int error = soap->error;
        if (soap_register_plugin_arg(soap, CreateBudget, nullptr) != SOAP_OK ||
            (budget = static_cast<ItemBudget*>(soap_lookup_plugin(soap, kBudgetId))) == nullptr) {
            soap->error = SOAP_EOM;
            return false;
        }
        soap->error = error;
    }
    if (items > kMaxStringArrayItemsPerMessage - budget->used) {
        soap->error = SOAP_OCCURS;
        return false;
    }
    budget->used += items;
    return true;
}

// Reads the items as they arrive. With an announced size (>= 0) at most that many are read, an
// item's position must fall inside it, and the array is padded with empty items up to it.
bool ReadItems(soap* soap, StringArray* a, long size, int offset) {
    soap_blist* blocks = soap_alloc_block(soap);
    if (blocks == nullptr) return false;
    std::vector<long> places;
    auto fail = [&] {
        soap_block<std::wstring>::end(soap, blocks);
        return false;
    };
    for (long count = 0; size < 0 || count < size; ++count) {
        if (soap_peek_element(soap)) {
            if (soap->error != SOAP_NO_TAG) return fail();
            break;
        }
        long at = count;
        if (size >= 0 && soap->position) {
            at = long(soap->positions[0]) - offset;
            if (at < 0 || at >= size) {
                soap->error = SOAP_IOB;
                return fail();
            }
        }
        if (!SpendItems(soap, 1)) return fail();
        std::wstring* slot = soap_block<std::wstring>::push(soap, blocks);
        if (slot == nullptr) return fail();
        places.push_back(at);
        if (soap_in_std__wstring(soap, nullptr, slot, "xsd:string") == nullptr) return fail();
    }
    soap->error = SOAP_OK;
    const long count = long(places.size());
    const long total = size >= 0 ? size : count;
    if (total > count && !SpendItems(soap, size_t(total - count))) return fail();
    a->__size = int(total);
    if (total == 0) {
        soap_end_block(soap, blocks);
        return true;
    }
    a->__ptr = soap_instantiate_std__wstring(soap, int(total), nullptr, nullptr, nullptr);
    if (a->__ptr == nullptr) return fail();
    size_t i = 0;
    for (auto* q = reinterpret_cast<std::wstring*>(soap_first_block(soap, blocks)); q != nullptr;
         q = reinterpret_cast<std::wstring*>(soap_next_block(soap, blocks)), ++i) {
        std::wstring* target = a->__ptr + places[i];
        // An id on the item now names its place in the array.
        soap_update_pointers(soap, reinterpret_cast<const char*>(target), reinterpret_cast<const char*>(q),
                             sizeof(std::wstring));
        *target = std::move(*q);
        q->~basic_string();
    }
    soap_end_block(soap, blocks);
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
        if (!ReadItems(soap, a, size, offset) || soap_element_end_in(soap, tag)) return nullptr;
        return a;
    }
    a = static_cast<StringArray*>(kvr::soapc::IdForward(soap, a, soapt::kStringArray, sizeof(StringArray)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

StringArray* soap_instantiate_StringArray(struct soap* soap, int n, const char*, const char*, size_t* size) {
    return kvr::soapc::InstantiateObject<StringArray>(soap, soapt::kStringArray, n, size);
}
