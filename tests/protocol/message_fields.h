// Field visitors for the protocol tests: fill every member of a message with a value that is not
// its default, and describe an object's members as text so that two objects can be compared.
#pragma once

#include <string>

#include "platform/text/text_codec.h"
#include "protocol/message_classes.h"
#include "protocol/soap_server.h"

namespace kvr::test {

// Gives each member a distinct non-default value; strings hold Chinese text and a character
// outside the BMP so that every member also tests the UTF-8 round trip.
struct FillFields {
    soap* ctx;
    int seed;
    int index = 0;

    void operator()(const char*, wchar_t*& v) {
        v = soapc::DupWide(ctx, L"值" + std::to_wstring(seed) + L"-" + std::to_wstring(index++) + L" 𠀀&<");
    }
    void operator()(const char*, int& v) { v = -1000 * seed - ++index; }
    void operator()(const char*, LONG64& v) { v = (LONG64{1} << 40) * (seed + 1) + ++index; }
    void operator()(const char*, std::wstring& v) { v = L"+12.500" + std::to_wstring(++index); }
    void operator()(const char*, ns1__ArrayOfString*& p) {
        p = soapc::NewArrayOfString(ctx, {L"甲" + std::to_wstring(seed), L"", L"乙丙"});
    }
    void operator()(const char*, ns1__ArrayOfInt*& p) {
        p = soapc::NewArrayOfInt(ctx, {seed, -7, 0, 2147483647});
    }
    void operator()(const char*, xsd__base64Binary*& p) {
        p = soapc::NewBase64Binary(ctx, std::string("\0\x01\xfe\xff", 4) + std::to_string(seed));
    }
};

// "tag=value;" for every member, with "null" for absent strings and pointers.
struct DescribeFields {
    std::string text;

    void operator()(const char* tag, wchar_t* const& v) {
        text += std::string(tag) + "=" + (v != nullptr ? "\"" + WideToUtf8(v) + "\"" : "null") + ";";
    }
    void operator()(const char* tag, const int& v) {
        text += std::string(tag) + "=" + std::to_string(v) + ";";
    }
    void operator()(const char* tag, const LONG64& v) {
        text += std::string(tag) + "=" + std::to_string(v) + ";";
    }
    void operator()(const char* tag, const std::wstring& v) {
        text += std::string(tag) + "=d" + WideToUtf8(v) + ";";
    }
    void operator()(const char* tag, ns1__ArrayOfString* const& p) {
        AddArray(tag, p, p != nullptr ? p->string : nullptr, p != nullptr ? p->__sizestring : 0,
                 [](const std::wstring& item) { return "\"" + WideToUtf8(item) + "\""; });
    }
    void operator()(const char* tag, ns1__ArrayOfInt* const& p) {
        AddArray(tag, p, p != nullptr ? p->int_ : nullptr, p != nullptr ? p->__sizeint : 0,
                 [](int item) { return std::to_string(item) + ","; });
    }
    template <class Item, class Show>
    void AddArray(const char* tag, const void* array, const Item* items, int count, Show show) {
        text += std::string(tag) + "=";
        if (array == nullptr) {
            text += "null;";
            return;
        }
        text += "[" + std::to_string(count) + "]";
        for (int i = 0; items != nullptr && i < count; ++i) text += show(items[i]);
        text += ";";
    }
    void operator()(const char* tag, xsd__base64Binary* const& p) {
        text += std::string(tag) + "=";
        text += p == nullptr ? "null" : "b" + std::string(reinterpret_cast<const char*>(p->__ptr), p->__size);
        text += ";";
    }
};

template <class T>
std::string Describe(const T& object) {
    DescribeFields describe;
    T::VisitFields(object, describe);
    return describe.text;
}

}  // namespace kvr::test
