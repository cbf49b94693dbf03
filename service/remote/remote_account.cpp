/*
 * Implements the account wrappers on top of the shared call frame. Most build the operation's
 * request from the global user name and the caller's inputs, then hand it to CallForText or
 * CallForNumber. Login, user details, balances and rules have their own answer shapes, so they
 * open a RemoteCall themselves, check the context, run the series and parse the response. Request
 * fields point into local strings, so each string must outlive the call. Remote_UpdatePw,
 * Remote_ChangePoint, Remote_Jifen2Point and Remote_ExchangeMyReward pass Resend::UntilSent, so a
 * lost answer comes back as kCallOutcomeUnknown.
 */
#include "service/remote/remote_account.h"

#include <climits>
#include <cwchar>

#include "service/calls/call_trace.h"
#include "service/calls/service_globals.h"
#include "service/remote/remote_call_impl.h"

using remote::CallForNumber;
using remote::CallForText;
using remote::Field;
using remote::Param;
using remote::RemoteCall;
using remote::TextCount;

namespace {

// Leading decimal digits (with a sign) as an int, clamped; 0 when there are none.
int DecimalPrefix(const std::wstring& text) {
    // wcstoll skips leading whitespace and stops at the first non-digit, so "42abc" gives 42 and
    // "abc" gives 0; the long long is then clamped, e.g. 3000000000 becomes INT_MAX.
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// A balance: the int output is set only on success.
template <class Request>
int CallForBalance(ServiceProxy* proxy, const wchar_t* tag, int& out) {
    // A local copy, so the request field points at a string that stays fixed for the whole attempt
    // series.
    const std::wstring user = g_userName.Get();
    RemoteCall call(proxy, tag, {});
    // A negative code (quitting or no context) is returned before the request is built, and out
    // keeps its value.
    if (const int r = call.CheckContext(); r < 0) return r;
    // The trace reads the balance through this pointer. out is written only after a successful
    // run, so on failure it still holds the caller's old value.
    call.trace.resultInt = &out;
    Request request;
    request.name = Field(user);
    typename kvr::soapc::OperationOf<Request>::Response response;
    // Balance requests use the default Resend::Always, so a failure here is plain 0 and never
    // kCallOutcomeUnknown.
    if (!call.Run(request, response)) return kCallFailed;
    // ResultAs finds the response's int field by its type. A balance is counted as a fixed 10
    // bytes, whatever its digits.
    out = *remote::ResultAs<int>(response);
    AddDownloadedBytes(remote::kNumberAnswerBytes);
    return kCallSucceeded;
}

}  // namespace

// Example: "a\t\tb\t" split at tab appends "a", "", "b", "". The piece after the last separator is
// pushed when find returns npos. Entries already in list are kept.
void SplitAtChar(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& list) {
    if (text.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        list.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return;
        start = end + 1;
    }
}

int Remote_CheckLogin(ServiceProxy* proxy, const std::wstring& name, const std::wstring& pw) {
    RemoteCall call(proxy, L"Remote_CheckLogin", {Param(L"name", name), Param(L"pw", pw)});
    if (const int r = call.CheckContext(); r < 0) return r;
    _ns1__CheckLogin request;
    request.name = Field(name);
    request.pw = Field(pw);
    _ns1__CheckLoginResponse response;
    // A missing result element counts as failure here, whereas Remote_GetRules accepts it as the
    // empty text.
    if (!call.Run(request, response) || response.CheckLoginResult == nullptr) return kCallFailed;
    const std::wstring answer = response.CheckLoginResult;
    AddDownloadedText(answer);
    // Only the first tab splits: "17\tWelcome\tx" gives id 17 and text "Welcome\tx". With no tab,
    // the whole answer becomes the text and the id is reset to 0.
    const size_t tab = answer.find(L'\t');
    if (tab == std::wstring::npos) {
        g_userId = 0;
        g_loginText.Set(answer);
    } else {
        // A non-numeric id part yields 0 through DecimalPrefix.
        g_userId = DecimalPrefix(answer.substr(0, tab));
        g_loginText.Set(answer.substr(tab + 1));
    }
    return kCallSucceeded;
}

int Remote_UpdatePw(ServiceProxy* proxy, const std::wstring& oldPw, const std::wstring& newPw) {
    const std::wstring user = g_userName.Get();
    _ns1__UpdatePw request;
    request.userName = Field(user);
    request.oldPw = Field(oldPw);
    request.newPw = Field(newPw);
    // With UntilSent, a request that has gone out is not repeated, so a lost answer returns -14
    // instead of 0.
    return CallForNumber(proxy, L"Remote_UpdatePw", {Param(L"oldPw", oldPw), Param(L"newPw", newPw)}, request,
                         Resend::UntilSent);
}

int Remote_GetUserInfo(ServiceProxy* proxy, std::wstring& realName, std::wstring& email,
                       std::wstring& address, std::wstring& postcode, std::wstring& telephone,
                       std::wstring& sixth, std::wstring& reguid) {
    const std::wstring user = g_userName.Get();
    std::wstring summary;
    RemoteCall call(proxy, L"Remote_GetUserInfo", {});
    if (const int r = call.CheckContext(); r < 0) return r;
    // The trace shows summary, which is filled only at the end with the personal fields masked.
    call.trace.resultText = &summary;
    _ns1__GetUserInfo request;
    request.userName = Field(user);
    _ns1__GetUserInfoResponse response;
    if (!call.Run(request, response) || response.GetUserInfoResult == nullptr) return kCallFailed;
    std::vector<std::wstring> pieces;
    SplitAtChar(response.GetUserInfoResult, L'\t', pieces);
    // Pads or cuts the list to exactly seven pieces, so every output is assigned. An answer with
    // three tabs fills realName through postcode and leaves telephone, sixth and reguid empty.
    // Pieces past the seventh are dropped.
    pieces.resize(7);
    std::wstring* outputs[] = {&realName, &email, &address, &postcode, &telephone, &sixth, &reguid};
    for (int i = 0; i < 7; ++i) *outputs[i] = pieces[i];
    // Counted by the summary with the details; traced with them masked.
    auto summarize = [&](bool mask) {
        auto shown = [&](const std::wstring& value) {
            return mask ? std::wstring(CallTrace::kMaskedValue) : value;
        };
        return L" realName: " + shown(realName) + L"," + L"email: " + shown(email) + L"," + L"address: " +
               shown(address) + L"," + L"postcode: " + shown(postcode) + L"," + L"telephone: " +
               shown(telephone) + L"," + L"reguid: " + reguid;
    };
    // The download count uses the unmasked text, so it follows the real field lengths. sixth
    // appears in neither text.
    AddDownloadedText(summarize(false));
    summary = summarize(true);
    return kCallSucceeded;
}

int Remote_SaveUserInfo(ServiceProxy* proxy, const std::wstring& realName, const std::wstring& email,
                        const std::wstring& address, const std::wstring& postcode,
                        const std::wstring& telephone) {
    const std::wstring user = g_userName.Get();
    _ns1__UpdateUserInfo request;
    request.userName = Field(user);
    request.realName = Field(realName);
    request.email = Field(email);
    request.address = Field(address);
    request.postcode = Field(postcode);
    request.telephone = Field(telephone);
    // Sent with the default Resend::Always, so a failed attempt is repeated even after its request
    // went out.
    return CallForNumber(proxy, L"Remote_SaveUserInfo",
                         {Param(L"realName", realName), Param(L"email", email), Param(L"address", address),
                          Param(L"postcode", postcode), Param(L"telephone", telephone)},
                         request);
}

// The same template as Remote_GetCurJifen; only the request type and the tag differ.
int Remote_GetCurPoint(ServiceProxy* proxy, int& points) {
    return CallForBalance<_ns1__GetPoint>(proxy, L"Remote_GetCurPoint", points);
}

int Remote_ChangePoint(ServiceProxy* proxy, const std::wstring& changeCode) {
    const std::wstring user = g_userName.Get();
    _ns1__ChargePoint request;
    request.name = Field(user);
    request.code = Field(changeCode);
    // The code is sent at most once per series after it reached the service, since a repeat could
    // meet an already spent code.
    return CallForNumber(proxy, L"Remote_ChangePoint", {Param(L"changeCode", changeCode)}, request,
                         Resend::UntilSent);
}

int Remote_GetChargePointHistory(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    // Empty dates: the fields point at this empty local string, so they are empty texts rather
    // than null.
    const std::wstring none;
    _ns1__ChargePointHistory request;
    request.name = Field(user);
    request.startdate = Field(none);
    request.enddate = Field(none);
    return CallForText(proxy, L"Remote_GetChargePointHistory", {}, request, out);
}

int Remote_GetCurJifen(ServiceProxy* proxy, int& jifen) {
    return CallForBalance<_ns1__GetJifen>(proxy, L"Remote_GetCurJifen", jifen);
}

int Remote_Jifen2Point(ServiceProxy* proxy, int jifen, int point) {
    const std::wstring user = g_userName.Get();
    _ns1__ExchangeJifenPoint request;
    request.name = Field(user);
    request.jifen = jifen;
    request.point = point;
    // Both amounts are traced as number parameters.
    return CallForNumber(proxy, L"Remote_Jifen2Point", {Param(L"jifen", jifen), Param(L"point", point)},
                         request, Resend::UntilSent);
}

int Remote_GetJifen2PointHistory(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    const std::wstring none;
    _ns1__ExchangeJifenPointHistory request;
    request.username = Field(user);
    request.startdate = Field(none);
    request.enddate = Field(none);
    // Fixed10 counts this history as 10 bytes, whatever its length.
    return CallForText(proxy, L"Remote_GetJifen2PointHistory", {}, request, out, TextCount::Fixed10);
}

int Remote_GetJifenPointScales(ServiceProxy* proxy, std::wstring& out) {
    // There are no inputs, so the request is sent default-constructed.
    _ns1__GetJifenPointScale request;
    return CallForText(proxy, L"Remote_GetJifenPointScales", {}, request, out, TextCount::Fixed10);
}

int Remote_GetYqRules(ServiceProxy* proxy, std::wstring& out) {
    _ns1__GetYaoQingRule request;
    return CallForText(proxy, L"Remote_GetYqRules", {}, request, out);
}

int Remote_GetYqLink(ServiceProxy* proxy, std::wstring& out) {
    _ns1__GetYaoQingLink request;
    return CallForText(proxy, L"Remote_GetYqLink", {}, request, out);
}

int Remote_GetYqRecords(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    _ns1__GetMyExtendHistory request;
    request.userName = Field(user);
    return CallForText(proxy, L"Remote_GetYqRecords", {}, request, out);
}

int Remote_GetOtherExchange(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    const std::wstring none;
    _ns1__GetOtherExchange request;
    request.name = Field(user);
    request.startdate = Field(none);
    request.enddate = Field(none);
    // The type filter is left empty, like the dates.
    request.type = Field(none);
    return CallForText(proxy, L"Remote_GetOtherExchange", {}, request, out);
}

int Remote_GetRewardContent(ServiceProxy* proxy, std::wstring& out) {
    _ns1__GetRewardContent request;
    return CallForText(proxy, L"Remote_GetRewardContent", {}, request, out);
}

int Remote_GetMyRewardInfo(ServiceProxy* proxy, std::wstring& out) {
    const std::wstring user = g_userName.Get();
    _ns1__GetMyRewardInfo request;
    request.userName = Field(user);
    return CallForText(proxy, L"Remote_GetMyRewardInfo", {}, request, out);
}

int Remote_ExchangeMyReward(ServiceProxy* proxy, const std::wstring& id) {
    const std::wstring user = g_userName.Get();
    _ns1__ExchangeMyReward request;
    request.userName = Field(user);
    request.id = Field(id);
    // UntilSent, so a reward is not exchanged by a second sending after a lost answer.
    return CallForNumber(proxy, L"Remote_ExchangeMyReward", {Param(L"id", id)}, request, Resend::UntilSent);
}

int Remote_GetRules(ServiceProxy* proxy, std::wstring& out) {
    RemoteCall call(proxy, L"Remote_GetRules", {});
    if (const int r = call.CheckContext(); r < 0) return r;
    call.trace.resultText = &out;
    _ns1__GetRules request;
    _ns1__GetRulesResponse response;
    if (!call.Run(request, response)) return kCallFailed;
    // A missing result element gives the empty text and success, where CallForText would fail.
    out = response.GetRulesResult != nullptr ? response.GetRulesResult : L"";
    AddDownloadedText(out);
    return kCallSucceeded;
}
