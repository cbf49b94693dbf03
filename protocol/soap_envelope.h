// The records the runtime keeps outside the messages: the SOAP header and the fault with its
// code, reason and detail, their readers and writers, and the hooks through which the runtime
// reaches them.
#pragma once

#include "protocol/soap_compat.h"

struct SOAP_ENV__Header {
    // The service defines no header entries.
};

struct SOAP_ENV__Code {
    char* SOAP_ENV__Value;
    struct SOAP_ENV__Code* SOAP_ENV__Subcode;
};

struct SOAP_ENV__Detail {
    int __type;
    void* fault;
    char* __any;
};

struct SOAP_ENV__Reason {
    char* SOAP_ENV__Text;
};

struct SOAP_ENV__Fault {
    char* faultcode;
    char* faultstring;
    char* faultactor;
    struct SOAP_ENV__Detail* detail;
    struct SOAP_ENV__Code* SOAP_ENV__Code;
    struct SOAP_ENV__Reason* SOAP_ENV__Reason;
    char* SOAP_ENV__Node;
    char* SOAP_ENV__Role;
    struct SOAP_ENV__Detail* SOAP_ENV__Detail;
};

// Nested Subcode elements deeper than this make a fault unreadable.
inline constexpr int kMaxSubcodeDepth = 16;

int soap_out_SOAP_ENV__Header(struct soap* soap, const char* tag, int id, const SOAP_ENV__Header* a,
                              const char* type);
SOAP_ENV__Header* soap_in_SOAP_ENV__Header(struct soap* soap, const char* tag, SOAP_ENV__Header* a,
                                           const char* type);
int soap_out_SOAP_ENV__Fault(struct soap* soap, const char* tag, int id, const SOAP_ENV__Fault* a,
                             const char* type);
SOAP_ENV__Fault* soap_in_SOAP_ENV__Fault(struct soap* soap, const char* tag, SOAP_ENV__Fault* a,
                                         const char* type);
SOAP_ENV__Code* soap_in_SOAP_ENV__Code(struct soap* soap, const char* tag, SOAP_ENV__Code* a,
                                       const char* type);
SOAP_ENV__Reason* soap_in_SOAP_ENV__Reason(struct soap* soap, const char* tag, SOAP_ENV__Reason* a,
                                           const char* type);
SOAP_ENV__Detail* soap_in_SOAP_ENV__Detail(struct soap* soap, const char* tag, SOAP_ENV__Detail* a,
                                           const char* type);
char** soap_in_string(struct soap* soap, const char* tag, char** a, const char* type);
char** soap_in__QName(struct soap* soap, const char* tag, char** a, const char* type);

SOAP_ENV__Header* soap_instantiate_SOAP_ENV__Header(struct soap* soap, int n, const char*, const char*,
                                                    size_t*);
SOAP_ENV__Code* soap_instantiate_SOAP_ENV__Code(struct soap* soap, int n, const char*, const char*, size_t*);
SOAP_ENV__Detail* soap_instantiate_SOAP_ENV__Detail(struct soap* soap, int n, const char*, const char*,
                                                    size_t*);
SOAP_ENV__Reason* soap_instantiate_SOAP_ENV__Reason(struct soap* soap, int n, const char*, const char*,
                                                    size_t*);
SOAP_ENV__Fault* soap_instantiate_SOAP_ENV__Fault(struct soap* soap, int n, const char*, const char*,
                                                  size_t*);
