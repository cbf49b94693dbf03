// The schema base types of the service messages: the byte block, the two arrays, and the wide
// string and decimal held by value, with their writers, readers and pointer functions.
#pragma once

#include <string>

#include "protocol/soap_compat.h"

class xsd__base64Binary {
  public:
    unsigned char* __ptr = nullptr;
    int __size = 0;
    char* id = nullptr;
    char* type = nullptr;
    char* options = nullptr;
    struct soap* soap = nullptr;

    virtual int soap_type() const;
    virtual void soap_default(struct soap* soap);
    virtual void soap_serialize(struct soap* soap) const;
    virtual int soap_put(struct soap* soap, const char* tag, const char* type) const;
    virtual int soap_out(struct soap* soap, const char* tag, int id, const char* type) const;
    virtual void* soap_get(struct soap* soap, const char* tag, const char* type);
    virtual void* soap_in(struct soap* soap, const char* tag, const char* type);
    virtual ~xsd__base64Binary() = default;
};

class ns1__ArrayOfString {
  public:
    int __sizestring = 0;
    std::wstring* string = nullptr;
    struct soap* soap = nullptr;

    virtual int soap_type() const;
    virtual void soap_default(struct soap* soap);
    virtual void soap_serialize(struct soap* soap) const;
    virtual int soap_put(struct soap* soap, const char* tag, const char* type) const;
    virtual int soap_out(struct soap* soap, const char* tag, int id, const char* type) const;
    virtual void* soap_get(struct soap* soap, const char* tag, const char* type);
    virtual void* soap_in(struct soap* soap, const char* tag, const char* type);
    virtual ~ns1__ArrayOfString() = default;
};

class ns1__ArrayOfInt {
  public:
    int __sizeint = 0;
    int* int_ = nullptr;
    struct soap* soap = nullptr;

    virtual int soap_type() const;
    virtual void soap_default(struct soap* soap);
    virtual void soap_serialize(struct soap* soap) const;
    virtual int soap_put(struct soap* soap, const char* tag, const char* type) const;
    virtual int soap_out(struct soap* soap, const char* tag, int id, const char* type) const;
    virtual void* soap_get(struct soap* soap, const char* tag, const char* type);
    virtual void* soap_in(struct soap* soap, const char* tag, const char* type);
    virtual ~ns1__ArrayOfInt() = default;
};

int soap_out_xsd__base64Binary(struct soap* soap, const char* tag, int id, const xsd__base64Binary* a,
                               const char* type);
xsd__base64Binary* soap_in_xsd__base64Binary(struct soap* soap, const char* tag, xsd__base64Binary* a,
                                             const char* type);
xsd__base64Binary* soap_instantiate_xsd__base64Binary(struct soap* soap, int n, const char* type,
                                                      const char* arrayType, size_t* size);

int soap_out_ns1__ArrayOfString(struct soap* soap, const char* tag, int id, const ns1__ArrayOfString* a,
                                const char* type);
ns1__ArrayOfString* soap_in_ns1__ArrayOfString(struct soap* soap, const char* tag, ns1__ArrayOfString* a,
                                               const char* type);
ns1__ArrayOfString* soap_instantiate_ns1__ArrayOfString(struct soap* soap, int n, const char* type,
                                                        const char* arrayType, size_t* size);

int soap_out_ns1__ArrayOfInt(struct soap* soap, const char* tag, int id, const ns1__ArrayOfInt* a,
                             const char* type);
ns1__ArrayOfInt* soap_in_ns1__ArrayOfInt(struct soap* soap, const char* tag, ns1__ArrayOfInt* a,
                                         const char* type);
ns1__ArrayOfInt* soap_instantiate_ns1__ArrayOfInt(struct soap* soap, int n, const char* type,
                                                  const char* arrayType, size_t* size);

// Wide string objects (type 12) and decimals (type 13, the text kept unparsed).
int soap_out_std__wstring(struct soap* soap, const char* tag, int id, const std::wstring* s,
                          const char* type);
std::wstring* soap_in_std__wstring(struct soap* soap, const char* tag, std::wstring* s, const char* type);
int soap_out_xsd__decimal(struct soap* soap, const char* tag, int id, const std::wstring* s,
                          const char* type);
std::wstring* soap_in_xsd__decimal(struct soap* soap, const char* tag, std::wstring* s, const char* type);
std::wstring* soap_instantiate_std__wstring(struct soap* soap, int n, const char* type, const char* arrayType,
                                            size_t* size);

// Integers read as the messages want them: a self-closed or empty element gives 0.
int* soap_in_int(struct soap* soap, const char* tag, int* a, const char* type);
LONG64* soap_in_LONG64(struct soap* soap, const char* tag, LONG64* a, const char* type);

// Pointer members: a null pointer writes nothing; the readers create the object in the context.
int soap_out_PointerTons1__ArrayOfString(struct soap* soap, const char* tag, int id,
                                         ns1__ArrayOfString* const* a, const char* type);
ns1__ArrayOfString** soap_in_PointerTons1__ArrayOfString(struct soap* soap, const char* tag,
                                                         ns1__ArrayOfString** a, const char* type);
int soap_out_PointerToxsd__base64Binary(struct soap* soap, const char* tag, int id,
                                        xsd__base64Binary* const* a, const char* type);
xsd__base64Binary** soap_in_PointerToxsd__base64Binary(struct soap* soap, const char* tag,
                                                       xsd__base64Binary** a, const char* type);
int soap_out_PointerTons1__ArrayOfInt(struct soap* soap, const char* tag, int id, ns1__ArrayOfInt* const* a,
                                      const char* type);
ns1__ArrayOfInt** soap_in_PointerTons1__ArrayOfInt(struct soap* soap, const char* tag, ns1__ArrayOfInt** a,
                                                   const char* type);
int soap_out_PointerTostd__wstring(struct soap* soap, const char* tag, int id, std::wstring* const* a,
                                   const char* type);
std::wstring** soap_in_PointerTostd__wstring(struct soap* soap, const char* tag, std::wstring** a,
                                             const char* type);
int soap_out_PointerToint(struct soap* soap, const char* tag, int id, int* const* a, const char* type);
int** soap_in_PointerToint(struct soap* soap, const char* tag, int** a, const char* type);
int soap_out_PointerTounsignedByte(struct soap* soap, const char* tag, int id, unsigned char* const* a,
                                   const char* type);
unsigned char** soap_in_PointerTounsignedByte(struct soap* soap, const char* tag, unsigned char** a,
                                              const char* type);
