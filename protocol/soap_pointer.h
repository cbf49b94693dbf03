// Readers and writers of a member that points to an object of the protocol's classes, written
// once for the base types and all message classes.
#pragma once

#include <new>

#include "protocol/soap_compat.h"

namespace kvr::soapc {

template <class T>
using Instantiator = T* (*)(soap*, int, const char*, const char*, size_t*);

// Writes the pointee under the tag; a null pointer writes nothing.
template <class T>
int OutObjectPointer(soap* soap, const char* tag, int id, T* const* cell, const char* type, int t) {
    id = ElementId(soap, tag, id, *cell, type, t);
    if (id < 0) return soap->error;
    return (*cell)->soap_out(soap, tag, id, type);
}

// Reads the element into a new object owned by the context, or binds a local href.
template <class T>
T** InObjectPointer(soap* soap, const char* tag, T** cell, int t, Instantiator<T> make) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (cell == nullptr) {
        cell = static_cast<T**>(soap_malloc(soap, sizeof(T*)));
        if (cell == nullptr) return nullptr;
    }
    *cell = nullptr;
    if (!soap->null && *soap->href != '#') {
        soap_revert(soap);
        *cell = make(soap, -1, soap->type, soap->arrayType, nullptr);
        if (*cell == nullptr) return nullptr;
        (*cell)->soap_default(soap);
        if ((*cell)->soap_in(soap, tag, nullptr) == nullptr) {
            *cell = nullptr;
            return nullptr;
        }
        return cell;
    }
    cell = static_cast<T**>(IdLookup(soap, reinterpret_cast<void**>(cell), t, sizeof(T)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return cell;
}

// Creates one value-initialised object (count < 0) or an array, linked into the context's
// allocation list.
template <class T>
T* InstantiateLinked(soap* soap, int t, int n, size_t* size) {
    soap_clist* entry = Link(soap, t, n);
    if (entry == nullptr && soap != nullptr && n != SOAP_NO_LINK_TO_DELETE) return nullptr;
    T* p = nullptr;
    size_t bytes = sizeof(T);
    if (n < 0) {
        p = new (std::nothrow) T();
    } else {
        p = new (std::nothrow) T[static_cast<size_t>(n)]();
        bytes *= static_cast<size_t>(n);
    }
    if (size != nullptr) *size = bytes;
    if (p == nullptr) {
        soap->error = SOAP_EOM;
    } else if (entry != nullptr) {
        entry->ptr = p;
    }
    return p;
}

// Sets the back-pointer of every created class object.
template <class T>
T* InstantiateObject(soap* soap, int t, int n, size_t* size) {
    T* p = InstantiateLinked<T>(soap, t, n, size);
    if (p != nullptr) {
        const int count = n < 0 ? 1 : n;
        for (int i = 0; i < count; ++i) p[i].soap = soap;
    }
    return p;
}

// Deletes one object or an array as the allocation entry says.
template <class T>
void DeleteEntry(soap_clist* entry) {
    if (entry->size < 0) {
        delete static_cast<T*>(entry->ptr);
    } else {
        delete[] static_cast<T*>(entry->ptr);
    }
}

}  // namespace kvr::soapc
