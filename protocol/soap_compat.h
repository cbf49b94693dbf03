// The one place where the protocol library meets the calls of the SOAP runtime whose signatures
// changed in 2.8, and the declarations of the runtime's hooks that its header leaves out.
#pragma once

#include <stdsoap2.h>

#include <cstddef>
#include <cstring>

// Hooks with C linkage that the runtime calls but does not declare; the prototypes follow its
// callers in stdsoap2.cpp of 2.8 (soap_getelement takes the tag of the element to read).
extern "C" {
void* soap_getelement(struct soap* soap, const char* tag, int* type);
int soap_putelement(struct soap* soap, const void* ptr, const char* tag, int id, int type);
void soap_markelement(struct soap* soap, const void* ptr, int type);
void* soap_dupelement(struct soap* soap, const void* ptr, int type);
void soap_delelement(const void* ptr, int type);
}

// Generic registry functions that the runtime reaches only through the callbacks passed below.
void* soap_instantiate(struct soap* soap, int t, const char* type, const char* arrayType, size_t* n);
int soap_fdelete(struct soap* soap, struct soap_clist* p);
int soap_fbase(int t, int b);
void soap_finsert(struct soap* soap, int t, int tt, void* p, size_t index, const void* q, void** x);
int soap_getindependent(struct soap* soap);
int soap_putindependent(struct soap* soap);
int soap_ignore_element(struct soap* soap);

// The deepest element level the generic reader and the skip routine follow; the answers of this
// service are a few levels deep.
inline constexpr int kMaxElementDepth = 64;

namespace kvr::soapc {

// Links one allocation (count -1) or an array (count n) into the context's list, deleted through
// soap_fdelete by its type id.
inline soap_clist* Link(soap* soap, int type, int count) {
    return soap_link(soap, type, count, soap_fdelete);
}

// Enters the element just begun under its id, creating the object through the registry when
// none is given.
// The runtime copies the id it is given into soap->id; passing soap->id itself would copy a
// string onto itself, so it gets a copy.
struct ElementIdCopy {
    explicit ElementIdCopy(const soap* soap) { std::memcpy(text, soap->id, sizeof(text)); }
    char text[sizeof(soap::id)];
};

inline void* IdEnter(soap* soap, void* object, int type, size_t size) {
    const ElementIdCopy id(soap);
    return soap_id_enter(soap, id.text, object, type, size, soap->type, soap->arrayType, soap_instantiate,
                         soap_fbase);
}

// Enters a plain record that lives in context memory (no constructor, no registry entry).
inline void* IdEnterPlain(soap* soap, void* object, int type, size_t size) {
    const ElementIdCopy id(soap);
    return soap_id_enter(soap, id.text, object, type, size, nullptr, nullptr, nullptr, nullptr);
}

// Records the object as the target of the element's href; the registry's insert callback copies
// the referenced object into it once that is read.
inline void* IdForward(soap* soap, void* object, int type, size_t size) {
    return soap_id_forward(soap, soap->href, object, 0, type, type, size, 0, soap_finsert, soap_fbase);
}

inline void* IdLookup(soap* soap, void** cell, int type, size_t size) {
    return soap_id_lookup(soap, soap->href, cell, type, size, 0, soap_fbase);
}

// The id to write an object with (no byte block): -1 leaves a null object out.
inline int ElementId(soap* soap, const char* tag, int id, const void* object, const char* type, int t) {
    return soap_element_id(soap, tag, id, object, nullptr, 0, type, t, nullptr);
}

// Reads a wide string element of any length.
inline wchar_t** InWString(soap* soap, const char* tag, wchar_t** cell, const char* type, int t) {
    return soap_inwstring(soap, tag, cell, type, t, 1, 0, -1, nullptr);
}

// Reads a narrow string element of any length: a plain string (type 4), or a qualified name
// (type 5) whose prefix is rewritten to the one the namespace table gives its namespace.
inline char** InString(soap* soap, const char* tag, char** cell, const char* type, int t) {
    return soap_instring(soap, tag, cell, type, t, t == 5 ? 2 : 1, 0, -1, nullptr);
}

// Begins the answer's envelope. An Envelope of another namespace (SOAP 1.1) gives
// SOAP_VERSIONMISMATCH; an answer without any envelope (an error page) gives its HTTP status.
int EnvelopeBeginIn(soap* soap);

// Reads the rest of an answer whose body holds no response element: a SOAP fault, classified
// into the call's status, or 3 when no readable fault stands there.
int ReceiveFault(soap* soap);

}  // namespace kvr::soapc
