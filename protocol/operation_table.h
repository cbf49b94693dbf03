// Names and facts of the catalogue's operations for code that works by operation number: the
// element names (an _USCORE of the C++ name is an underscore on the wire), whether the program
// calls the operation, and its SOAP action.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/operation_catalogue.h"
#include "protocol/soap_type_ids.h"

namespace kvr::soapc {

// The service's target namespace; every element of the messages lies in it and every action
// begins with it.
inline constexpr const char* kTargetNamespace = "http://127.0.0.1/kelvaronWS/";
inline constexpr const char* kDefaultEndpoint = "http://127.0.0.1/kelvaronWS/service.asmx";

// A short text built at compile time.
struct FixedText {
    std::array<char, 64> text{};
    constexpr const char* c_str() const { return text.data(); }
    constexpr std::string_view view() const { return std::string_view(text.data()); }
};

// prefix + C++ name with "_USCORE" turned back into "_" + suffix.
constexpr FixedText ComposeName(std::string_view prefix, std::string_view ident, std::string_view suffix) {
    FixedText out;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < out.text.size()) out.text[n++] = c;
    };
    for (char c : prefix) put(c);
    constexpr std::string_view escape = "_USCORE";
    for (size_t i = 0; i < ident.size();) {
        if (ident.substr(i, escape.size()) == escape) {
            put('_');
            i += escape.size();
        } else {
            put(ident[i++]);
        }
    }
    for (char c : suffix) put(c);
    return out;
}

struct OperationNames {
    FixedText name;         // the operation as the service spells it ("Register_KVR")
    FixedText requestTag;   // "ns1:" + name
    FixedText responseTag;  // "ns1:" + name + "Response"
    FixedText resultTag;    // "ns1:" + name + "Result"
    bool called;            // the program has a client stub for it
};

constexpr OperationNames MakeOperationNames(std::string_view ident, bool called) {
    return {ComposeName("", ident, ""), ComposeName("ns1:", ident, ""),
            ComposeName("ns1:", ident, "Response"), ComposeName("ns1:", ident, "Result"), called};
}

#define KVR_OPERATION_NAMES(k, op, called, fields, result) MakeOperationNames(#op, called),
inline constexpr OperationNames kOperations[] = {KVR_OPERATION_CATALOGUE(KVR_OPERATION_NAMES)};
#undef KVR_OPERATION_NAMES

#define KVR_OPERATION_INDEX(k, op, called, fields, result) k,
inline constexpr int kOperationIndexes[] = {KVR_OPERATION_CATALOGUE(KVR_OPERATION_INDEX)};
#undef KVR_OPERATION_INDEX

constexpr bool IndexesRunInOrder() {
    for (int k = 0; k < soapt::kOperationCount; ++k)
        if (kOperationIndexes[k] != k) return false;
    return true;
}

static_assert(std::size(kOperations) == soapt::kOperationCount, "the service has 134 operations");
static_assert(IndexesRunInOrder(), "catalogue rows are numbered 0 to 133 in order");
static_assert(soapt::RequestType(soapt::kOperationCount - 1) + 1 == soapt::kLastMessage);

constexpr int CalledCount() {
    int n = 0;
    for (const auto& op : kOperations) n += op.called ? 1 : 0;
    return n;
}
static_assert(CalledCount() == 39, "the program calls 39 operations");

// Operation k, or null when k is out of range.
inline const OperationNames* OperationAt(int k) {
    return k >= 0 && k < soapt::kOperationCount ? &kOperations[k] : nullptr;
}

// The SOAP action of operation k: the target namespace followed by the operation's name.
std::string SoapAction(int k);

}  // namespace kvr::soapc
