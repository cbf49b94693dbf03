#include "protocol/soap_envelope.h"

#include <cstring>

#include "protocol/soap_pointer.h"
#include "protocol/soap_type_ids.h"

namespace soapc = kvr::soapc;
namespace soapt = kvr::soapt;

// ---- narrow strings and qualified names ----

char** soap_in_string(struct soap* soap, const char* tag, char** a, const char* type) {
    return soapc::InString(soap, tag, a, type, soapt::kString);
}

char** soap_in__QName(struct soap* soap, const char* tag, char** a, const char* type) {
    return soapc::InString(soap, tag, a, type, soapt::kQName);
}

namespace {

// The reading loop of the envelope records: each child is offered to the fields not read yet;
// `offer` returns true when a field took it.
template <class Offer>
bool ReadChildren(soap* soap, Offer offer) {
    for (;;) {
        soap->error = SOAP_TAG_MISMATCH;
        if (offer()) continue;
        if (soap->error == SOAP_TAG_MISMATCH) soap->error = soap_ignore_element(soap);
        if (soap->error == SOAP_NO_TAG) return true;
        if (soap->error) return false;
    }
}

bool Open(const soap* soap) {
    return soap->error == SOAP_TAG_MISMATCH || soap->error == SOAP_NO_TAG;
}

template <class T>
T* EnterRecord(soap* soap, T* a, int t) {
    return static_cast<T*>(soapc::IdEnterPlain(soap, a, t, sizeof(T)));
}

template <class T>
T* ForwardRecord(soap* soap, T* a, int t, const char* tag) {
    a = static_cast<T*>(soap_id_forward(soap, soap->href, a, 0, t, t, sizeof(T), 0, soap_finsert, nullptr));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

// Pointer readers of the records: a nil element or a local href is looked up, anything else is
// read into a new record in context memory.
template <class T, class Read>
T** InRecordPointer(soap* soap, const char* tag, T** cell, int t, Read read) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (cell == nullptr) {
        cell = static_cast<T**>(soap_malloc(soap, sizeof(T*)));
        if (cell == nullptr) return nullptr;
    }
    *cell = nullptr;
    if (!soap->null && *soap->href != '#') {
        soap_revert(soap);
        *cell = read(soap, tag);
        return *cell != nullptr ? cell : nullptr;
    }
    cell = static_cast<T**>(soapc::IdLookup(soap, reinterpret_cast<void**>(cell), t, sizeof(T)));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return cell;
}

SOAP_ENV__Code* InCode(soap* soap, const char* tag, SOAP_ENV__Code* a, int depth) {
    if (depth > kMaxSubcodeDepth) {
        soap->error = SOAP_SYNTAX_ERROR;
        return nullptr;
    }
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = EnterRecord(soap, a, soapt::kCode);
    if (a == nullptr) return nullptr;
    *a = SOAP_ENV__Code{};
    if (!soap->body || *soap->href == '#') return ForwardRecord(soap, a, soapt::kCode, tag);
    bool value = true;
    bool subcode = true;
    const bool ok = ReadChildren(soap, [&] {
        if (value && Open(soap) && soap_in__QName(soap, "SOAP-ENV:Value", &a->SOAP_ENV__Value, "xsd:QName")) {
            value = false;
            return true;
        }
        if (subcode && soap->error == SOAP_TAG_MISMATCH &&
            InRecordPointer(
                soap, "SOAP-ENV:Subcode", &a->SOAP_ENV__Subcode, soapt::kCode,
                [depth](struct soap* s, const char* t) { return InCode(s, t, nullptr, depth + 1); })) {
            subcode = false;
            return true;
        }
        return false;
    });
    if (!ok || soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

SOAP_ENV__Code** InCodePointer(soap* soap, const char* tag, SOAP_ENV__Code** cell) {
    return InRecordPointer(soap, tag, cell, soapt::kCode,
                           [](struct soap* s, const char* t) { return InCode(s, t, nullptr, 0); });
}

SOAP_ENV__Reason** InReasonPointer(soap* soap, const char* tag, SOAP_ENV__Reason** cell) {
    return InRecordPointer(soap, tag, cell, soapt::kReason, [](struct soap* s, const char* t) {
        return soap_in_SOAP_ENV__Reason(s, t, nullptr, "");
    });
}

SOAP_ENV__Detail** InDetailPointer(soap* soap, const char* tag, SOAP_ENV__Detail** cell) {
    return InRecordPointer(soap, tag, cell, soapt::kDetail, [](struct soap* s, const char* t) {
        return soap_in_SOAP_ENV__Detail(s, t, nullptr, "");
    });
}

template <class T>
T* NewRecord(soap* soap, int t) {
    return soapc::InstantiateLinked<T>(soap, t, -1, nullptr);
}

}  // namespace

SOAP_ENV__Code* soap_in_SOAP_ENV__Code(struct soap* soap, const char* tag, SOAP_ENV__Code* a, const char*) {
    return InCode(soap, tag, a, 0);
}

SOAP_ENV__Reason* soap_in_SOAP_ENV__Reason(struct soap* soap, const char* tag, SOAP_ENV__Reason* a,
                                           const char*) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = EnterRecord(soap, a, soapt::kReason);
    if (a == nullptr) return nullptr;
    *a = SOAP_ENV__Reason{};
    if (!soap->body || *soap->href == '#') return ForwardRecord(soap, a, soapt::kReason, tag);
    bool text = true;
    const bool ok = ReadChildren(soap, [&] {
        if (text && Open(soap) && soap_in_string(soap, "SOAP-ENV:Text", &a->SOAP_ENV__Text, "xsd:string")) {
            text = false;
            return true;
        }
        return false;
    });
    if (!ok || soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

SOAP_ENV__Detail* soap_in_SOAP_ENV__Detail(struct soap* soap, const char* tag, SOAP_ENV__Detail* a,
                                           const char*) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = EnterRecord(soap, a, soapt::kDetail);
    if (a == nullptr) return nullptr;
    *a = SOAP_ENV__Detail{};
    if (!soap->body || *soap->href == '#') return ForwardRecord(soap, a, soapt::kDetail, tag);
    bool fault = true;
    bool any = true;
    const bool ok = ReadChildren(soap, [&] {
        if (fault && (a->fault = soap_getelement(soap, nullptr, &a->__type)) != nullptr) {
            fault = false;
            return true;
        }
        if (any && Open(soap) && soap_inliteral(soap, "-any", &a->__any)) {
            any = false;
            return true;
        }
        return false;
    });
    if (!ok || soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

SOAP_ENV__Fault* soap_in_SOAP_ENV__Fault(struct soap* soap, const char* tag, SOAP_ENV__Fault* a,
                                         const char*) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = EnterRecord(soap, a, soapt::kFault);
    if (a == nullptr) return nullptr;
    *a = SOAP_ENV__Fault{};
    if (!soap->body || *soap->href == '#') return ForwardRecord(soap, a, soapt::kFault, tag);
    bool pending[9] = {true, true, true, true, true, true, true, true, true};
    auto take = [&](int field, bool tried) {
        if (tried) pending[field] = false;
        return tried;
    };
    const bool ok = ReadChildren(soap, [&] {
        return (pending[0] && Open(soap) &&
                take(0, soap_in__QName(soap, "faultcode", &a->faultcode, "xsd:QName"))) ||
               (pending[1] && Open(soap) &&
                take(1, soap_in_string(soap, "faultstring", &a->faultstring, "xsd:string"))) ||
               (pending[2] && Open(soap) &&
                take(2, soap_in_string(soap, "faultactor", &a->faultactor, "xsd:string"))) ||
               (pending[3] && soap->error == SOAP_TAG_MISMATCH &&
                take(3, InDetailPointer(soap, "detail", &a->detail) != nullptr)) ||
               (pending[4] && soap->error == SOAP_TAG_MISMATCH &&
                take(4, InCodePointer(soap, "SOAP-ENV:Code", &a->SOAP_ENV__Code) != nullptr)) ||
               (pending[5] && soap->error == SOAP_TAG_MISMATCH &&
                take(5, InReasonPointer(soap, "SOAP-ENV:Reason", &a->SOAP_ENV__Reason) != nullptr)) ||
               (pending[6] && Open(soap) &&
                take(6, soap_in_string(soap, "SOAP-ENV:Node", &a->SOAP_ENV__Node, "xsd:string"))) ||
               (pending[7] && Open(soap) &&
                take(7, soap_in_string(soap, "SOAP-ENV:Role", &a->SOAP_ENV__Role, "xsd:string"))) ||
               (pending[8] && soap->error == SOAP_TAG_MISMATCH &&
                take(8, InDetailPointer(soap, "SOAP-ENV:Detail", &a->SOAP_ENV__Detail) != nullptr));
    });
    if (!ok || soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

SOAP_ENV__Header* soap_in_SOAP_ENV__Header(struct soap* soap, const char* tag, SOAP_ENV__Header* a,
                                           const char*) {
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = EnterRecord(soap, a, soapt::kHeader);
    if (a == nullptr) return nullptr;
    if (!soap->body || *soap->href == '#') return ForwardRecord(soap, a, soapt::kHeader, tag);
    if (!ReadChildren(soap, [] { return false; }) || soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

// ---- writers (the header for requests, the fault for the stand-in service's answers) ----

int soap_out_SOAP_ENV__Header(struct soap* soap, const char* tag, int id, const SOAP_ENV__Header* a,
                              const char* type) {
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, soapt::kHeader), type))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

namespace {

int OutString(soap* soap, const char* tag, char* const* s) {
    return soap_outstring(soap, tag, -1, s, "", soapt::kString);
}

int OutQName(soap* soap, const char* tag, char* const* s) {
    const char* text = soap_QName2s(soap, *s);
    return soap_outstring(soap, tag, -1, const_cast<char* const*>(&text), "", soapt::kQName);
}

int OutCode(soap* soap, const char* tag, const SOAP_ENV__Code* a, int depth) {
    if (a == nullptr || depth > kMaxSubcodeDepth) return SOAP_OK;
    if (soap_element_begin_out(soap, tag, -1, "") || OutQName(soap, "SOAP-ENV:Value", &a->SOAP_ENV__Value) ||
        OutCode(soap, "SOAP-ENV:Subcode", a->SOAP_ENV__Subcode, depth + 1))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

int OutReason(soap* soap, const SOAP_ENV__Reason* a) {
    if (a == nullptr) return SOAP_OK;
    if (soap_element_begin_out(soap, "SOAP-ENV:Reason", -1, "")) return soap->error;
    if (soap->lang) soap_set_attr(soap, "xml:lang", soap->lang, 1);
    if (OutString(soap, "SOAP-ENV:Text", &a->SOAP_ENV__Text)) return soap->error;
    return soap_element_end_out(soap, "SOAP-ENV:Reason");
}

int OutDetail(soap* soap, const char* tag, const SOAP_ENV__Detail* a) {
    if (a == nullptr) return SOAP_OK;
    if (soap_element_begin_out(soap, tag, -1, "") || soap_outliteral(soap, "-any", &a->__any, nullptr) ||
        soap_putelement(soap, a->fault, "fault", -1, a->__type))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

}  // namespace

int soap_out_SOAP_ENV__Fault(struct soap* soap, const char* tag, int id, const SOAP_ENV__Fault* a,
                             const char* type) {
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, soapt::kFault), type))
        return soap->error;
    if ((a->faultcode != nullptr && OutQName(soap, "faultcode", &a->faultcode)) ||
        OutString(soap, "faultstring", &a->faultstring) || OutString(soap, "faultactor", &a->faultactor) ||
        OutDetail(soap, "detail", a->detail) || OutCode(soap, "SOAP-ENV:Code", a->SOAP_ENV__Code, 0) ||
        OutReason(soap, a->SOAP_ENV__Reason) || OutString(soap, "SOAP-ENV:Node", &a->SOAP_ENV__Node) ||
        OutString(soap, "SOAP-ENV:Role", &a->SOAP_ENV__Role) ||
        OutDetail(soap, "SOAP-ENV:Detail", a->SOAP_ENV__Detail))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

// ---- creation ----

SOAP_ENV__Header* soap_instantiate_SOAP_ENV__Header(struct soap* soap, int n, const char*, const char*,
                                                    size_t* size) {
    return soapc::InstantiateLinked<SOAP_ENV__Header>(soap, soapt::kHeader, n, size);
}
SOAP_ENV__Code* soap_instantiate_SOAP_ENV__Code(struct soap* soap, int n, const char*, const char*,
                                                size_t* size) {
    return soapc::InstantiateLinked<SOAP_ENV__Code>(soap, soapt::kCode, n, size);
}
SOAP_ENV__Detail* soap_instantiate_SOAP_ENV__Detail(struct soap* soap, int n, const char*, const char*,
                                                    size_t* size) {
    return soapc::InstantiateLinked<SOAP_ENV__Detail>(soap, soapt::kDetail, n, size);
}
SOAP_ENV__Reason* soap_instantiate_SOAP_ENV__Reason(struct soap* soap, int n, const char*, const char*,
                                                    size_t* size) {
    return soapc::InstantiateLinked<SOAP_ENV__Reason>(soap, soapt::kReason, n, size);
}
SOAP_ENV__Fault* soap_instantiate_SOAP_ENV__Fault(struct soap* soap, int n, const char*, const char*,
                                                  size_t* size) {
    return soapc::InstantiateLinked<SOAP_ENV__Fault>(soap, soapt::kFault, n, size);
}

// ---- the hooks the runtime calls ----

int soap_getheader(struct soap* soap) {
    soap->part = SOAP_IN_HEADER;
    soap->header = soap_in_SOAP_ENV__Header(soap, "SOAP-ENV:Header", nullptr, nullptr);
    soap->part = SOAP_END_HEADER;
    return soap->header == nullptr;
}

int soap_putheader(struct soap* soap) {
    if (soap->header == nullptr) return SOAP_OK;
    soap->part = SOAP_IN_HEADER;
    if (soap_out_SOAP_ENV__Header(soap, "SOAP-ENV:Header", 0, soap->header, "")) return soap->error;
    soap->part = SOAP_END_HEADER;
    return SOAP_OK;
}

void soap_serializeheader(struct soap*) {
    // The header record has no members to register.
}

void soap_header(struct soap* soap) {
    if (soap->header == nullptr) soap->header = NewRecord<SOAP_ENV__Header>(soap, soapt::kHeader);
}

void soap_fault(struct soap* soap) {
    if (soap->fault == nullptr) {
        soap->fault = NewRecord<SOAP_ENV__Fault>(soap, soapt::kFault);
        if (soap->fault == nullptr) return;
    }
    if (soap->version == 2 && soap->fault->SOAP_ENV__Code == nullptr)
        soap->fault->SOAP_ENV__Code = NewRecord<SOAP_ENV__Code>(soap, soapt::kCode);
    if (soap->version == 2 && soap->fault->SOAP_ENV__Reason == nullptr)
        soap->fault->SOAP_ENV__Reason = NewRecord<SOAP_ENV__Reason>(soap, soapt::kReason);
}

void soap_serializefault(struct soap* soap) {
    if (soap->fault == nullptr) return;
    const SOAP_ENV__Fault* f = soap->fault;
    for (const SOAP_ENV__Detail* d : {f->detail, f->SOAP_ENV__Detail})
        if (d != nullptr && d->fault != nullptr) soap_markelement(soap, d->fault, d->__type);
}

int soap_putfault(struct soap* soap) {
    if (soap->fault == nullptr) return SOAP_OK;
    if (soap_out_SOAP_ENV__Fault(soap, "SOAP-ENV:Fault", -2, soap->fault, "")) return soap->error;
    return soap_putindependent(soap);
}

int soap_getfault(struct soap* soap) {
    soap->fault = soap_in_SOAP_ENV__Fault(soap, "SOAP-ENV:Fault", nullptr, nullptr);
    if (soap->fault != nullptr && soap_getindependent(soap)) soap->fault = nullptr;
    return soap->fault == nullptr;
}

namespace {

// The runtime writes through the address an accessor gives without checking it; when the record
// cannot be allocated it writes here instead and the call ends with the out-of-memory error.
const char** FallbackCell(soap* soap) {
    thread_local const char* cell = nullptr;
    cell = nullptr;
    soap->error = SOAP_EOM;
    return &cell;
}

}  // namespace

const char** soap_faultcode(struct soap* soap) {
    soap_fault(soap);
    if (soap->fault == nullptr) return FallbackCell(soap);
    if (soap->version == 2 && soap->fault->SOAP_ENV__Code != nullptr)
        return const_cast<const char**>(&soap->fault->SOAP_ENV__Code->SOAP_ENV__Value);
    return const_cast<const char**>(&soap->fault->faultcode);
}

const char** soap_faultsubcode(struct soap* soap) {
    soap_fault(soap);
    if (soap->fault == nullptr) return FallbackCell(soap);
    SOAP_ENV__Code* code = soap->fault->SOAP_ENV__Code;
    if (soap->version == 2 && code != nullptr) {
        if (code->SOAP_ENV__Subcode == nullptr) {
            code->SOAP_ENV__Subcode = NewRecord<SOAP_ENV__Code>(soap, soapt::kCode);
            if (code->SOAP_ENV__Subcode == nullptr) return FallbackCell(soap);
        }
        return const_cast<const char**>(&code->SOAP_ENV__Subcode->SOAP_ENV__Value);
    }
    return const_cast<const char**>(&soap->fault->faultcode);
}

const char* soap_fault_subcode(struct soap* soap) {
    if (soap->fault == nullptr) return nullptr;
    if (soap->version == 2) {
        const SOAP_ENV__Code* code = soap->fault->SOAP_ENV__Code;
        return code != nullptr && code->SOAP_ENV__Subcode != nullptr
                   ? code->SOAP_ENV__Subcode->SOAP_ENV__Value
                   : nullptr;
    }
    return soap->fault->faultcode;
}

const char** soap_faultstring(struct soap* soap) {
    soap_fault(soap);
    if (soap->fault == nullptr) return FallbackCell(soap);
    if (soap->version == 2 && soap->fault->SOAP_ENV__Reason != nullptr)
        return const_cast<const char**>(&soap->fault->SOAP_ENV__Reason->SOAP_ENV__Text);
    return const_cast<const char**>(&soap->fault->faultstring);
}

const char* soap_fault_string(struct soap* soap) {
    const char** s = soap_faultstring(soap);
    return s != nullptr ? *s : nullptr;
}

const char** soap_faultdetail(struct soap* soap) {
    soap_fault(soap);
    if (soap->fault == nullptr) return FallbackCell(soap);
    SOAP_ENV__Detail*& detail = soap->version == 1 ? soap->fault->detail : soap->fault->SOAP_ENV__Detail;
    if (detail == nullptr) {
        detail = NewRecord<SOAP_ENV__Detail>(soap, soapt::kDetail);
        if (detail == nullptr) return FallbackCell(soap);
    }
    return const_cast<const char**>(&detail->__any);
}

const char* soap_fault_detail(struct soap* soap) {
    const char** s = soap_faultdetail(soap);
    return s != nullptr ? *s : nullptr;
}

// ---- a fault in place of the response ----

namespace {

int ClassifyFaultCode(const char* code) {
    if (code == nullptr) return SOAP_SVR_FAULT;
    struct Row {
        const char* code;
        int status;
    };
    static constexpr Row kRows[] = {
        {"SOAP-ENV:Server", SOAP_SVR_FAULT},
        {"SOAP-ENV:Receiver", SOAP_SVR_FAULT},
        {"SOAP-ENV:Client", SOAP_CLI_FAULT},
        {"SOAP-ENV:Sender", SOAP_CLI_FAULT},
        {"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND},
        {"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
    };
    for (const Row& row : kRows)
        if (std::strcmp(code, row.code) == 0) return row.status;
    return SOAP_FAULT;
}

}  // namespace

int kvr::soapc::EnvelopeBeginIn(soap* soap) {
    // The runtime takes a SOAP 1.1 envelope by switching the context to 1.1, and lets a document
    // without an envelope through as plain XML; this service speaks only SOAP 1.2.
    if (soap_envelope_begin_in(soap)) {
        if (soap->error != SOAP_TAG_MISMATCH) return soap->error;
    } else if (soap->version == 2 && !soap_match_tag(soap, soap->tag, "SOAP-ENV:Envelope")) {
        return SOAP_OK;
    }
    const char* colon = std::strchr(soap->tag, ':');
    if (soap->version == 1 || std::strcmp(colon != nullptr ? colon + 1 : soap->tag, "Envelope") == 0)
        return soap->error = SOAP_VERSIONMISMATCH;
    return soap->error = soap->status > 0 ? soap->status : SOAP_TAG_MISMATCH;
}

int kvr::soapc::ReceiveFault(soap* soap) {
    soap->error = SOAP_OK;
    if (soap_getfault(soap)) {
        *soap_faultcode(soap) = soap->version == 2 ? "SOAP-ENV:Sender" : "SOAP-ENV:Client";
        return soap->error = SOAP_TAG_MISMATCH;
    }
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap)) return soap->error;
    const char* code = *soap_faultcode(soap);
    if (soap->error) return soap->error;  // no memory for the fault record
    return soap->error = ClassifyFaultCode(code);
}
