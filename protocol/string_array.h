// StringArray: the SOAP-encoded array of strings that the service description declares and no
// operation uses; only the element dispatch reaches it.
#pragma once

#include <cstddef>
#include <string>

#include "protocol/soap_compat.h"

class StringArray {
  public:
    std::wstring* __ptr = nullptr;
    int __size = 0;
    struct soap* soap = nullptr;

    virtual int soap_type() const;
    virtual void soap_default(struct soap* soap);
    virtual void soap_serialize(struct soap* soap) const;
    virtual int soap_put(struct soap* soap, const char* tag, const char* type) const;
    virtual int soap_out(struct soap* soap, const char* tag, int id, const char* type) const;
    virtual void* soap_get(struct soap* soap, const char* tag, const char* type);
    virtual void* soap_in(struct soap* soap, const char* tag, const char* type);
    virtual ~StringArray() = default;
};

// An array announcing more items than this counts as announcing none. Items are created as they
// arrive; the announced size bounds them, places positioned items and pads the array.
inline constexpr int kMaxPreallocatedItems = 1000000;
// The items, padding included, that all string arrays of one received message may hold together.
inline constexpr size_t kMaxStringArrayItemsPerMessage = 100000;

int soap_out_StringArray(struct soap* soap, const char* tag, int id, const StringArray* a, const char* type);
StringArray* soap_in_StringArray(struct soap* soap, const char* tag, StringArray* a, const char* type);
StringArray* soap_instantiate_StringArray(struct soap* soap, int n, const char* type, const char* arrayType,
                                          size_t* size);
