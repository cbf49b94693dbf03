// The client call stubs of the 39 operations the program calls: each writes its request as a
// SOAP 1.2 document/literal envelope, posts it over HTTP with the operation's action, and reads
// the answer into the response object.
//
//   int soap_call___ns1__<Op>(soap* ctx, const char* endpoint, _ns1__<Op>* request,
//                             _ns1__<Op>Response* response);
//
// endpoint null means kDefaultEndpoint; a null response sends the request only. The result is 0
// when the response object holds the answer, else the context's error code: 1 Sender/Client
// fault, 2 Receiver/Server fault, 8 MustUnderstand fault, 39 VersionMismatch fault or an answer
// in a SOAP 1.1 envelope, 12 any other fault code, 3 when the body starts with neither the
// response element nor a readable fault, the HTTP status (404, 500, but also 200 or 202) for a
// whole answer without a SOAP envelope, 28 when no connection could be made, -1 when the
// connection closed early (also right after the headers), 44 when the answer holds more
// string-array items than one message may, 50 when it nests elements deeper than the readers follow.
// A fault's class is returned only when the rest of the envelope after it reads.
//
// Contexts should be made with SOAP_C_UTFSTRING so that the narrow texts of a fault (reason,
// detail) keep their UTF-8; wide strings are UTF-8 on the wire in any mode.
//
// A result string or pointer that the answer leaves out, or marks nil, is null even when the
// status is 0: callers check it before use. Everything read lives in the context until
// soap_destroy/soap_end; callers copy what they keep.
#pragma once

#include "protocol/message_classes.h"

#define KVR_STUB_IF_1(x) x
#define KVR_STUB_IF_0(x)
#define KVR_DECLARE_STUB(k, op, called, fields, result)                                     \
    KVR_STUB_IF_##called(int soap_call___ns1__##op(struct soap* soap, const char* endpoint, \
                                                   _ns1__##op* request, _ns1__##op##Response* response);)

KVR_OPERATION_CATALOGUE(KVR_DECLARE_STUB)
#undef KVR_DECLARE_STUB
