/*
 * Fills the resource library from service answers. Each Refresh_ function clears its output and
 * calls its remote wrapper through WithProxy, which fails without any call when the cell holds no
 * proxy. On success with a cacheable key, it writes the answer under the same key the matching
 * Local_ reader looks up. Plain text answers go through StoreText, and web-page addresses are
 * first rewritten to local copy paths by LocalWebPagePath. Pictures are copied into a caller-owned
 * buffer before they are stored, and coordinate answers are split per character by
 * Refresh_StoreCoords.
 */
#include "service/session/cache_updaters.h"

#include <algorithm>
#include <cstdlib>

#include "service/calls/service_proxy.h"
#include "service/remote/remote_content.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"

namespace {

// A null cell and a cell holding a null proxy are treated alike, so callers need not check either.
ServiceProxy* ProxyOf(ProxyCell* cell) {
    return cell != nullptr ? cell->proxy : nullptr;
}

// Stores the text when the call succeeded and the key may be cached; passes the result on.
int StoreText(int result, ZtResLib& lib, const wchar_t* resName, const std::wstring& key,
              const std::wstring& text) {
    // Failed calls and non-cacheable keys leave the library untouched. The result is passed
    // through unchanged, so each updater can end with return StoreText(...).
    if (result == kCallSucceeded && IsCacheableKey(resName, key)) lib.PutText(resName, key, text);
    return result;
}

// The wrapper's call for a cell that may hold no proxy.
template <class Call>
int WithProxy(ProxyCell* cell, Call call) {
    ServiceProxy* proxy = ProxyOf(cell);
    // kCallFailed stands in for the call's result, so the caller sees an ordinary failure and
    // StoreText stores nothing.
    return proxy != nullptr ? call(proxy) : kCallFailed;
}

}  // namespace

// The comparison is strictly greater-than, so a text equal to the prefix is returned whole:
// "#MUL#" alone stays "#MUL#" rather than becoming empty. Example: "#MUL#ab" gives "ab".
std::wstring StripPrefix(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0)
        return text.substr(prefix.size());
    return text;
}

std::wstring LocalWebPagePath(const ZtResLib& lib, const std::wstring& address) {
    // Example: "x/pages/a.htm" with root "R/" gives "R/webPage/a.htm". The root is joined as
    // returned, with no separator added.
    const size_t slash = address.rfind(L'/');
    if (slash == std::wstring::npos) return address;
    return lib.GetRootDir() + L"webPage/" + address.substr(slash + 1);
}

int Refresh_GetWebUrl(ProxyCell* cell, ZtResLib& lib, const std::wstring& key, std::wstring& out) {
    out.clear();
    const int result = WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetWebUrl(p, key, out); });
    const std::wstring cacheKey = WebUrlKey(key);
    // When the key may not be cached, out keeps the address as answered. Only a cacheable answer
    // is rewritten to the local page path, and that rewritten path is what both the caller and the
    // library get.
    if (result != kCallSucceeded || !IsCacheableKey(kResContent, cacheKey)) return result;
    out = LocalWebPagePath(lib, out);
    lib.PutText(kResContent, cacheKey, out);
    return result;
}

int Refresh_GetMultipleWebUrl(ProxyCell* cell, ZtResLib& lib, const std::wstring& request,
                              std::vector<std::wstring>& list) {
    list.clear();
    const int result =
        WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetMultipleWebUrl(p, request, list); });
    if (result != kCallSucceeded) return result;
    // Characters line up with the answered list by position, so character i gets list[i]. Example:
    // "#MUL#ab" with {"p/1.htm","p/2.htm"} stores "GetWebUrl_a" as root+"webPage/1.htm" and
    // "GetWebUrl_b" as root+"webPage/2.htm". The list handed back keeps the addresses as answered.
    const std::wstring characters = StripPrefix(request, kMultiplePrefix);
    // An answer shorter than the request stores what it has; the session re-reads every character.
    for (size_t i = 0; i < characters.size() && i < list.size(); ++i) {
        // These per-character keys are the ones Local_GetMultipleWebUrl and Local_GetWebUrl read
        // for single characters.
        const std::wstring key = WebUrlKey(std::wstring(1, characters[i]));
        if (IsCacheableKey(kResContent, key)) lib.PutText(kResContent, key, LocalWebPagePath(lib, list[i]));
    }
    return result;
}

int Refresh_GetNextOptions(ProxyCell* cell, ZtResLib& lib, const std::wstring& option, std::wstring& out) {
    out.clear();
    const int result =
        WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetNextOptions(p, option, out); });
    // Next options and resources are stored in the category resource; the other text answers go to
    // content.
    return StoreText(result, lib, kResCatagery, NextOptionsKey(option), out);
}

int Refresh_GetResources(ProxyCell* cell, ZtResLib& lib, const std::wstring& resource, std::wstring& out) {
    out.clear();
    const int result =
        WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetResources(resource, p, out); });
    return StoreText(result, lib, kResCatagery, ResourcesKey(resource), out);
}

int Refresh_GetContent(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, std::wstring& out) {
    out.clear();
    const int result = WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetContent(id, p, out); });
    return StoreText(result, lib, kResContent, ContentKey(id), out);
}

int Refresh_GetPageMargin(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, const std::wstring& kind,
                          std::wstring& out) {
    out.clear();
    const int result =
        WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetPageMargin(kind, id, p, out); });
    return StoreText(result, lib, kResContent, PageMarginKey(id, kind), out);
}

int Refresh_GetJpg(ProxyCell* cell, ZtResLib& lib, const std::wstring& fileName,
                   std::unique_ptr<unsigned char[]>& bytes, size_t& length) {
    bytes.reset();
    length = 0;
    // The wrapper's buffer is released with std::free on every path below, after its bytes are
    // copied into a buffer the caller owns.
    unsigned char* answer = nullptr;
    int count = 0;
    const int result =
        WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetJpg(p, answer, count, fileName); });
    // A success with no buffer or a negative count is reported as kCallFailed, so the caller never
    // sees success with null bytes.
    if (result != kCallSucceeded || answer == nullptr || count < 0) {
        std::free(answer);
        return result == kCallSucceeded ? kCallFailed : result;
    }
    length = static_cast<size_t>(count);
    // A zero-length answer still gets a one-byte buffer, so bytes is non-null on success while
    // length stays 0.
    bytes = std::make_unique<unsigned char[]>(length > 0 ? length : 1);
    std::copy(answer, answer + length, bytes.get());
    std::free(answer);
    if (IsCacheableKey(kResPic, fileName)) lib.PutData(kResPic, fileName, bytes.get(), length);
    return result;
}

int Refresh_GetImgDpi(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, std::wstring& out) {
    out.clear();
    const int result = WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetImgDpi(p, id, out); });
    return StoreText(result, lib, kResContent, ImgDpiKey(id), out);
}

int Refresh_GetTitleType(ProxyCell* cell, ZtResLib& lib, const std::wstring& key, std::wstring& out) {
    out.clear();
    const int result = WithProxy(cell, [&](ServiceProxy* p) { return Remote_GetTitleType(p, key, out); });
    return StoreText(result, lib, kResContent, TitleTypeKey(key), out);
}

int Refresh_GetCoords(ProxyCell* cell, ZtResLib& lib, const std::wstring& characters,
                      const std::wstring& resName, const std::wstring& fontFace) {
    std::wstring answer;
    const int result = WithProxy(cell, [&](ServiceProxy* p) {
        // The "lk" resource uses the GetCoordsByWS wrapper; every other resource name goes to the
        // MH wrapper.
        return resName == kResLk ? Remote_GetCoordsByWS(characters, p, answer, fontFace)
                                 : Remote_GetMHCoordsByWS(characters, p, answer, fontFace);
    });
    // The answer is stored under resName, so "lk" and "mh" coordinates of the same character and
    // font stay apart.
    if (result == kCallSucceeded) Refresh_StoreCoords(lib, answer, resName, fontFace);
    return result;
}

void Refresh_StoreCoords(ZtResLib& lib, const std::wstring& answer, const std::wstring& resName,
                         const std::wstring& fontFace) {
    // Answer layout: the text before the first "#" is the requested characters; after it come
    // alternating character and text pieces.
    const size_t first = answer.find(L'#');
    const std::wstring requested = answer.substr(0, first);
    // Every requested character is stored empty first, so one the service has no data for becomes
    // cached rather than Missing and is not asked for again. The loop below overwrites the
    // characters that do have data.
    for (wchar_t c : requested) lib.PutText(resName, CoordsKey(c, fontFace), std::wstring());
    if (first == std::wstring::npos) return;

    // The appended "#" closes the last piece so the loop sees it. Example: "ab#a#T1#b#T2" gives
    // rest "a#T1#b#T2#", with pieces "a", "T1", "b", "T2", so a gets T1 and b gets T2.
    const std::wstring rest = answer.substr(first + 1) + L"#";
    std::wstring character;
    size_t piece = 0;
    size_t start = 0;
    for (size_t hash; (hash = rest.find(L'#', start)) != std::wstring::npos; start = hash + 1, ++piece) {
        const std::wstring text = rest.substr(start, hash - start);
        // Even pieces name the character and odd pieces are its text. A text that comes before any
        // non-empty character piece is dropped.
        if (piece % 2 == 0) {
            // A piece of several characters names its last one; an empty one names nothing new.
            if (!text.empty()) character = text.substr(text.size() - 1);
        } else if (!character.empty()) {
            // Only the first character of the name piece forms the key.
            lib.PutText(resName, CoordsKey(character[0], fontFace), text);
        }
    }
}
