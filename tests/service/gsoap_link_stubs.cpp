// Until the protocol library is linked here, these give the SOAP runtime the table and hooks it
// references, so that pool and series tests link. None of them is reached by these tests.
#include <stdsoap2.h>

SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", nullptr, nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

extern "C" {
void* soap_getelement(struct soap*, const char*, int*) { return nullptr; }
int soap_putelement(struct soap*, const void*, const char*, int, int) { return 0; }
void soap_markelement(struct soap*, const void*, int) {}
void* soap_dupelement(struct soap*, const void*, int) { return nullptr; }
void soap_delelement(const void*, int) {}
}
int soap_getfault(soap*) { return 0; }
int soap_putfault(soap*) { return 0; }
int soap_getheader(soap*) { return 0; }
int soap_putheader(soap*) { return 0; }
void soap_serializefault(soap*) {}
void soap_serializeheader(soap*) {}
const char** soap_faultcode(soap*) { return nullptr; }
const char** soap_faultsubcode(soap*) { return nullptr; }
const char** soap_faultstring(soap*) { return nullptr; }
const char** soap_faultdetail(soap*) { return nullptr; }
const char* soap_fault_subcode(soap*) { return nullptr; }
const char* soap_fault_string(soap*) { return nullptr; }
const char* soap_fault_detail(soap*) { return nullptr; }
