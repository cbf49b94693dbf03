// The request wrappers of the service's two bindings, one per operation and binding: each holds
// the operation's request and writes it as the body's element (both bindings through the one
// writer; a wrapper without a request writes nothing).
#pragma once

#include "protocol/message_classes.h"

#define KVR_DECLARE_WRAPPERS(k, op, called, fields, result)                               \
    struct __ns3__##op {                                                                  \
        _ns1__##op* ns1__##op = nullptr;                                                  \
    };                                                                                    \
    struct __ns4__##op {                                                                  \
        _ns1__##op* ns1__##op = nullptr;                                                  \
    };                                                                                    \
    __ns3__##op* soap_instantiate___ns3__##op(struct soap* soap, int n, const char* type, \
                                              const char* arrayType, size_t* size);       \
    __ns4__##op* soap_instantiate___ns4__##op(struct soap* soap, int n, const char* type, \
                                              const char* arrayType, size_t* size);       \
    int soap_out___ns3__##op(struct soap* soap, const __ns3__##op* wrapper);

KVR_OPERATION_CATALOGUE(KVR_DECLARE_WRAPPERS)
#undef KVR_DECLARE_WRAPPERS
