/*
 * Client-side wrappers that call the remote service for the user's own character tables, the usage
 * and print logs, tips and the advertising text. Each wrapper takes the user name from g_userName
 * and fills the request's fields. It then either passes the request to CallForText, or drives a
 * RemoteCall itself: check the context, point the trace at the result, run, then read the
 * response. Successful answers are added to the download counters through AddDownloadedText or
 * AddDownloadedBytes. SplitAnnotatedChars, GetProgramVersion and GetLocalIpAddress prepare the
 * pieces that Remote_GetZDYContent, Remote_GetTip and Remote_WritePrintLog send or return.
 */
#include "service/remote/remote_tables.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cwctype>

#include "platform/text/text_codec.h"
#include "service/calls/service_globals.h"
#include "service/remote/remote_call_impl.h"

using remote::CallForText;
using remote::Field;
using remote::Param;
using remote::RemoteCall;

// The program's file version, "major.minor.patch.tweak", given by the build.
#ifndef KVR_VERSION_TEXT
#define KVR_VERSION_TEXT ""
#endif

void SplitAnnotatedChars(const std::wstring& text, std::wstring& chars,
                         std::vector<std::wstring>& annotations) {
    // Both outputs are emptied first, so a text of zero or one character yields empty chars and no
    // annotations.
    chars.clear();
    annotations.clear();
    // Index 0 is never read; for "#A(x)B" the loop takes 'A' with "x", then 'B' with "", giving
    // chars "AB" and annotations {"x", ""}.
    size_t i = 1;
    while (i < text.size()) {
        chars += text[i++];
        if (i < text.size() && text[i] == L'(') {
            const size_t close = text.find(L')', i + 1);
            // An unclosed bracket takes the rest of the text.
            const size_t end = close == std::wstring::npos ? text.size() : close;
            annotations.push_back(text.substr(i + 1, end - i - 1));
            // Resuming after the ')' means the bracket and its contents never become characters
            // themselves.
            i = close == std::wstring::npos ? text.size() : close + 1;
        } else {
            annotations.emplace_back();
        }
    }
    while (!chars.empty() && std::iswspace(chars.back())) chars.pop_back();
}

int GetProgramVersion(std::wstring& out) {
    // The fallback is set before parsing, so a failed parse still leaves a usable version text in
    // out.
    out = L"3.2.0.0";
    int parts[4] = {0, 0, 0, 0};
    const std::string text = KVR_VERSION_TEXT;
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) < 3) return 0;
    wchar_t version[64];
    std::swprintf(version, 64, L"%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    out = version;
    return 1;
}

void GetLocalIpAddress(std::wstring& out) {
    out = L"127.0.0.1";
    char host[129] = {};
    // The size passed is one below the buffer, so the zero-filled last byte keeps the name
    // terminated even if it was cut.
    if (gethostname(host, sizeof(host) - 1) != 0) return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Restricting the lookup to AF_INET means every returned address can be read as sockaddr_in.
    // Only the first entry of the list is used.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted)) != nullptr)
        out = kvr::Utf8ToWide(dotted);
    // The list is released whether or not inet_ntop succeeded.
    freeaddrinfo(found);
}

int Remote_SaveZiDingYiRes(ServiceProxy* proxy, const std::wstring& title, const std::wstring& content,
                           const std::wstring& type, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    const std::wstring none;
    _ns1__RegisterZidingYi request;
    request.userName = Field(user);
    request.title = Field(title);
    request.content = Field(content);
    request.type = Field(type);
    // The tag is always sent as an empty field.
    request.tag = Field(none);
    // The answer is counted per character in the download totals. The request is resent only under
    // the Resend::UntilSent rule.
    return CallForText(proxy, L"Remote_SaveZiDingYiRes",
                       {Param(L"title", title), Param(L"content", content), Param(L"type", type)}, request,
                       out, remote::TextCount::PerChar, Resend::UntilSent);
}

int Remote_GetZDYContent(const std::wstring& id, ServiceProxy* proxy, std::wstring& out,
                         std::vector<std::wstring>& list, bool split) {
    const std::wstring user = g_userName.Get();
    RemoteCall call(proxy, L"Remote_GetZDYContent", {Param(L"id", id)});
    if (const int r = call.CheckContext(); r < 0) return r;
    // The trace keeps a pointer to out, so it sees the text as it stands after the steps below.
    call.trace.resultText = &out;
    _ns1__GetZDYContent request;
    request.userName = Field(user);
    request.id = Field(id);
    _ns1__GetZDYContentResponse response;
    // A response without a result counts the same as a call that did not run.
    const bool answered = call.Run(request, response) && response.GetZDYContentResult != nullptr;
    // Both outputs are cleared on every path past the context check, so a failure leaves them
    // empty rather than holding stale data.
    list.clear();
    out.clear();
    if (!answered) return kCallFailed;
    if (split) {
        // In split mode the answer's first character is dropped and the annotations go to list.
        // Without split, list stays empty.
        SplitAnnotatedChars(response.GetZDYContentResult, out, list);
    } else {
        out = response.GetZDYContentResult;
    }
    AddDownloadedText(out);
    return kCallSucceeded;
}

int Remote_GetZDYResources(const std::wstring& type, ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    _ns1__GetZDYResources request;
    request.userName = Field(user);
    request.type = Field(type);
    return CallForText(proxy, L"Remote_GetZDYResources", {Param(L"resource", type)}, request, out);
}

int Remote_DeleteZDYResources(const std::wstring& resIds, ServiceProxy* proxy) {
    const std::wstring user = g_userName.Get();
    int number = 0;
    RemoteCall call(proxy, L"Remote_DeleteZDYResources", {Param(L"resIds", resIds)});
    if (const int r = call.CheckContext(); r < 0) return r;
    _ns1__DeleteZDYResources request;
    request.userName = Field(user);
    request.idStr = Field(resIds);
    _ns1__DeleteZDYResourcesResponse response;
    if (!call.Run(request, response, Resend::UntilSent)) return call.FailureResult();
    // The service's number is itself the result, so any answer other than 0 is passed back to the
    // caller unchanged.
    number = response.DeleteZDYResourcesResult;
    if (number == 0) return kCallFailed;
    // The trace is pointed at the number only once the call has succeeded with a number other than
    // 0.
    call.trace.resultInt = &number;
    AddDownloadedBytes(remote::kNumberAnswerBytes);
    return number;
}

int Remote_SaveOperation(ServiceProxy* proxy, const std::wstring& type, const std::wstring& content) {
    const std::wstring user = g_userName.Get();
    int number = 0;
    RemoteCall call(proxy, L"Remote_SaveOperation", {Param(L"type", type), Param(L"content", content)});
    if (const int r = call.CheckContext(); r < 0) return r;
    // The trace gets the pointer before the call, so it reads whatever number the response leaves
    // in it.
    call.trace.resultInt = &number;
    _ns1__SaveLogInfo request;
    request.userName = Field(user);
    request.type = Field(type);
    request.content = Field(content);
    _ns1__SaveLogInfoResponse response;
    if (!call.Run(request, response, Resend::UntilSent)) return call.FailureResult();
    number = response.SaveLogInfoResult;
    // A number answer is counted at the fixed kNumberAnswerBytes, not at its real size.
    AddDownloadedBytes(remote::kNumberAnswerBytes);
    return number != 0 ? kCallSucceeded : kCallFailed;
}

int Remote_WritePrintLog(ServiceProxy* proxy, const std::wstring& id, int copies, int pages,
                         const std::wstring& deviceName, const std::wstring& tag) {
    const std::wstring user = g_userName.Get();
    RemoteCall call(proxy, L"Remote_WritePrintLog",
                    {Param(L"id", id), Param(L"ncopies", copies), Param(L"npages", pages),
                     Param(L"deviceName", deviceName), Param(L"tag", tag)});
    if (const int r = call.CheckContext(); r < 0) return r;
    std::wstring ip;
    // The local address is looked up only after the context check has passed, and it falls back to
    // the loopback address.
    GetLocalIpAddress(ip);
    _ns1__writePrintLog request;
    request.id = Field(id);
    request.ncopy = copies;
    request.npage = pages;
    request.ip = Field(ip);
    request.tag = Field(tag);
    request.printer = Field(deviceName);
    request.username = Field(user);
    _ns1__writePrintLogResponse response;
    if (!call.Run(request, response, Resend::UntilSent)) return call.FailureResult();
    AddDownloadedBytes(remote::kNumberAnswerBytes);
    return response.writePrintLogResult != 0 ? kCallSucceeded : kCallFailed;
}

int Remote_GetTip(std::vector<std::wstring>& list, const std::wstring& flag, ServiceProxy* proxy) {
    const std::wstring user = g_userName.Get();
    RemoteCall call(proxy, L"Remote_GetTip", {Param(L"flag", flag)});
    if (const int r = call.CheckContext(); r < 0) return r;
    // list is not cleared: texts are appended after whatever the caller already holds.
    call.trace.resultList = &list;
    std::wstring version;
    GetProgramVersion(version);
    _ns1__GetTip request;
    request.name = Field(user);
    request.flag = Field(flag);
    request.version = Field(version);
    _ns1__GetTipResponse response;
    const ns1__ArrayOfString* texts = call.Run(request, response) ? response.GetTipResult : nullptr;
    // A negative size, or a positive size with no array, is treated like a missing answer, so the
    // loop below never reads through a null pointer.
    if (texts == nullptr || texts->__sizestring < 0 ||
        (texts->__sizestring > 0 && texts->string == nullptr)) {
        // The single empty entry lets callers that read the first element still find one.
        list.emplace_back();
        return kCallFailed;
    }
    for (int i = 0; i < texts->__sizestring; ++i) {
        list.push_back(texts->string[i]);
        AddDownloadedText(list.back());
    }
    return kCallSucceeded;
}

int Remote_GetAD(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    _ns1__GetAD request;
    request.name = Field(user);
    // Only the user name is sent; the parameter list given for the call is empty.
    return CallForText(proxy, L"Remote_GetAD", {}, request, out);
}
