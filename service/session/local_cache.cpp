/*
 * Reads the resource library for the service calls and builds the keys the updaters write under,
 * so the Key functions are the shared contract between readers and writers. Most readers go
 * through ReadCachedText, which traces the call, looks the key up and reports Missing, OutOfDate
 * or Fresh through StateOf. The multi-character readers instead sort each character into missing
 * and out-of-date lists for the caller to refetch. IsCacheableKey decides which keys may be
 * stored, and IsLocalContent which content ids are built locally instead of read.
 */
#include "service/session/local_cache.h"

#include <initializer_list>

#include "service/calls/call_trace.h"
#include "service/reslib/res_lib.h"

namespace {

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

// Out-of-date state is checked only for entries that were found, so a missing key is never
// reported as out of date.
CacheState StateOf(ZtResLib& lib, const std::wstring& resName, const std::wstring& key, bool found) {
    if (!found) return Missing;
    return lib.IsOutOfDate(resName, key) ? OutOfDate : Fresh;
}

struct TraceParam {
    const wchar_t* name;
    // This holds a reference, so a TraceParam is valid only while the argument it names is alive,
    // as in the brace lists passed to ReadCachedText.
    const std::wstring& value;
};

// The common reader: trace the call, look the key up and tell the stored copy's state.
CacheState ReadCachedText(ZtResLib& lib, const wchar_t* tag, std::initializer_list<TraceParam> params,
                          const std::wstring& resName, const std::wstring& key, std::wstring& out) {
    CallTrace trace(tag);
    for (const TraceParam& param : params) trace.AddParam(param.name, param.value);
    trace.resultText = &out;
    out.clear();
    const bool found = lib.GetText(resName, key, out);
    // Clearing again after a failed lookup makes Missing always come with an empty text, whatever
    // GetText left in out.
    if (!found) out.clear();
    return StateOf(lib, resName, key, found);
}

}  // namespace

std::wstring WebUrlKey(const std::wstring& key) {
    return L"GetWebUrl_" + key;
}
std::wstring NextOptionsKey(const std::wstring& option) {
    return L"GetNextOptions_" + option;
}
std::wstring ResourcesKey(const std::wstring& resource) {
    return L"GetResources_" + resource;
}
std::wstring ContentKey(const std::wstring& id) {
    return L"GetContent_" + id;
}
std::wstring PageMarginKey(const std::wstring& id, const std::wstring& type) {
    // id and type are joined without a separator, so ("1","2") and ("12","") both give
    // "GetPageMargin_12".
    return L"GetPageMargin_" + id + type;
}
std::wstring ImgDpiKey(const std::wstring& id) {
    return L"GetImgDpi_" + id;
}
std::wstring TitleTypeKey(const std::wstring& key) {
    return L"GetTitleType_" + key;
}
std::wstring CoordsKey(wchar_t character, const std::wstring& fontFace) {
    // The key is the character, "#" and the font face, e.g. 'a' in "楷体" gives "a#楷体". The resource
    // name, not the key, separates the lk and mh sets.
    return std::wstring(1, character) + L"#" + fontFace;
}

bool IsDrillId(const std::wstring& id) {
    return id.starts_with(kDrillIdPrefix);
}

bool IsLocalContent(const std::wstring& id) {
    // Ids containing "算术练习题", ids containing "成语填空" but not "合订本", and drill ids are made locally
    // and never read from or stored in the library.
    return Contains(id, L"算术练习题") || (Contains(id, L"成语填空") && !Contains(id, L"合订本")) ||
           IsDrillId(id);
}

bool IsCacheableKey(const std::wstring& resName, const std::wstring& key) {
    // A key containing "tmp" is never stored, for pictures and content alike.
    if (resName == kResPic) return !Contains(key, L"tmp");
    if (resName == kResContent) {
        if (Contains(key, L"tmp")) return false;
        // Content keys of other calls, such as web URLs, margins, dpi and title type, are
        // cacheable; only GetContent keys are tested further.
        if (!Contains(key, L"GetContent")) return true;
        const std::wstring prefix = ContentKey(L"");
        // IsLocalContent's substring tests work on the whole key. The drill test is a prefix test,
        // so it needs the bare id after "GetContent_": the whole key would never start with the
        // drill prefix.
        const bool drill = key.starts_with(prefix) && IsDrillId(key.substr(prefix.size()));
        return !IsLocalContent(key) && !drill;
    }
    // Any other resource, e.g. the category one, is always cacheable.
    return true;
}

CacheState Local_GetWebUrl(ZtResLib& lib, const std::wstring& key, std::wstring& out) {
    // A key longer than one character, other than the three named pages, is not looked up: it gets
    // the local error page, reported Fresh. Single characters, the empty key and the three names
    // are read from the cache.
    if (key.size() > 1 && key != L"default" && key != L"helpInfo" && key != L"webInfo") {
        out = lib.GetRootDir() + L"webPage/error.htm";
        return Fresh;
    }
    return ReadCachedText(lib, L"Local_GetWebUrl", {{L"key", key}}, kResContent, WebUrlKey(key), out);
}

CacheState Local_GetNextOptions(ZtResLib& lib, const std::wstring& option, std::wstring& out) {
    return ReadCachedText(lib, L"Local_GetNextOptions", {{L"option", option}}, kResCatagery,
                          NextOptionsKey(option), out);
}

CacheState Local_GetResources(ZtResLib& lib, const std::wstring& resource, std::wstring& out) {
    return ReadCachedText(lib, L"Local_GetResources", {{L"resource", resource}}, kResCatagery,
                          ResourcesKey(resource), out);
}

CacheState Local_GetPageMargin(ZtResLib& lib, const std::wstring& id, std::wstring& out,
                               const std::wstring& type) {
    return ReadCachedText(lib, L"Local_GetPageMargin", {{L"id", id}, {L"type", type}}, kResContent,
                          PageMarginKey(id, type), out);
}

CacheState Local_GetImgDpi(ZtResLib& lib, const std::wstring& id, std::wstring& out) {
    return ReadCachedText(lib, L"Local_GetImgDpi", {{L"id", id}}, kResContent, ImgDpiKey(id), out);
}

CacheState Local_GetTitleType(ZtResLib& lib, const std::wstring& key, std::wstring& out) {
    return ReadCachedText(lib, L"Local_GetTitleType", {{L"key", key}}, kResContent, TitleTypeKey(key), out);
}

CacheState Local_GetContent(ZtResLib& lib, const std::wstring& id, std::wstring& out,
                            const LocalContentMaker& makeLocal) {
    if (IsLocalContent(id)) {
        // Local ids never touch the library. Without a maker the text is empty, but it is still
        // reported Fresh.
        out = makeLocal ? makeLocal(id) : std::wstring();
        return Fresh;
    }
    return ReadCachedText(lib, L"Local_GetContent", {{L"id", id}}, kResContent, ContentKey(id), out);
}

CacheState Local_GetJpg(ZtResLib& lib, const std::wstring& fileName, size_t& length,
                        std::unique_ptr<unsigned char[]>& bytes) {
    CallTrace trace(L"Local_GetJpg");
    trace.AddParam(L"key", fileName);
    bytes = lib.GetData(kResPic, fileName, length);
    // length is forced to 0 whenever no bytes came back.
    if (!bytes) length = 0;
    return StateOf(lib, kResPic, fileName, bytes != nullptr);
}

int Local_GetMultipleWebUrl(ZtResLib& lib, const std::wstring& characters, std::wstring& outOfDate,
                            std::wstring& missing) {
    CallTrace trace(L"Local_GetMultipleWebUrl");
    trace.AddParam(L"key", characters);
    std::wstring value;
    for (wchar_t c : characters) {
        const std::wstring key = WebUrlKey(std::wstring(1, c));
        // value is scratch; only whether the key was found and its out-of-date flag matter. A
        // character in neither list is Fresh, and a repeated character is appended once per
        // occurrence.
        const CacheState state = StateOf(lib, kResContent, key, lib.GetText(kResContent, key, value));
        if (state == Missing) missing += c;
        if (state == OutOfDate) outOfDate += c;
    }
    // This always returns 0; the result is in the two lists, which are appended to and not cleared
    // first, unlike in Local_GetCoordsToQuery.
    return 0;
}

int Local_GetCoordsToQuery(ZtResLib& lib, std::wstring& missing, std::wstring& outOfDate,
                           const std::wstring& characters, const std::wstring& resName,
                           const std::wstring& fontFace) {
    CallTrace trace(L"Local_GetCoordsToQuery");
    trace.AddParam(L"content", characters);
    missing.clear();
    outOfDate.clear();
    std::wstring value;
    for (wchar_t c : characters) {
        const std::wstring key = CoordsKey(c, fontFace);
        const CacheState state = StateOf(lib, resName, key, lib.GetText(resName, key, value));
        if (state == Missing) missing += c;
        if (state == OutOfDate) outOfDate += c;
    }
    // The result is 1 only when every character is Fresh; an empty character text also gives 1.
    return missing.empty() && outOfDate.empty() ? 1 : 0;
}

int Local_GetCoords(ZtResLib& lib, wchar_t character, std::wstring& out, const std::wstring& resName,
                    const std::wstring& fontFace) {
    CallTrace trace(L"Local_GetCoords");
    trace.AddParam(L"content", std::wstring(1, character));
    // Unlike the other readers, this ignores out-of-date state, so a stale entry still gives 1.
    return lib.GetText(resName, CoordsKey(character, fontFace), out) ? 1 : 0;
}

void GetPinyinAnnotated(ZtResLib& lib, std::wstring& out, const std::wstring& characters) {
    out.clear();
    std::wstring pinyin;
    for (wchar_t c : characters) {
        pinyin.clear();
        // Example: "ab" with only 'a' stored as "x" gives "a(x)b()"; a character with no entry
        // gets empty brackets.
        if (!lib.GetText(kResHzpy, std::wstring(1, c), pinyin)) pinyin.clear();
        out += c;
        out += L'(';
        out += pinyin;
        out += L')';
    }
}
