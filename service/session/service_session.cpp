/*
 * Implements the session's cache-first getters and the picture and parsing helpers around them.
 * Each getter hands a cache reader and a service refresher to LocalFirst, which chooses by cache
 * state: a fresh copy is returned, an out-of-date one is refreshed with prompts switched off by
 * SilentProxy and kept when that refresh fails, and a missing one is fetched with prompts left as
 * they are. Getters that return parsed values (margins, resolutions, title and type) fetch text
 * first and parse it only when LocalFirst returned 1. The free functions read, store and drop
 * entries of the library's picture resource directly, never asking the service.
 */
#include "service/session/service_session.h"

#include <algorithm>
#include <climits>

#include <QByteArray>
#include <QImage>

#include "platform/text/diagnostics.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_content.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_index.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_card_maker.h"

namespace {

// Copies a value the cache or the service produced into a getter's output.
void Assign(std::wstring& to, std::wstring& from) {
    // The source is moved from, so LocalFirst's cached or fresh value is left empty after the
    // copy.
    to = std::move(from);
}

// Keeps a picture's buffer and its byte count together so GetJpg can pass both through LocalFirst
// as one value.
struct Bytes {
    std::unique_ptr<unsigned char[]> data;
    size_t length = 0;
};
// Moves the buffer and copies the count; from is left without a buffer.
void Assign(Bytes& to, Bytes& from) {
    to.data = std::move(from.data);
    to.length = from.length;
}

}  // namespace

// With a null proxy nothing is changed, and the destructor restores nothing.
SilentProxy::SilentProxy(ServiceProxy* proxy) : proxy_(proxy) {
    if (proxy_ == nullptr) return;
    // The earlier state is kept so a nested silent scope restores the outer value rather than
    // always switching prompts back on.
    was_ = proxy_->interactive.load();
    proxy_->interactive = false;
}

SilentProxy::~SilentProxy() {
    if (proxy_ != nullptr) proxy_->interactive = was_;
}

ServiceSession::ServiceSession() : ServiceSession(GlobalSoapPool(), GlobalResLib()) {}

ServiceSession::ServiceSession(SoapPool& pool, ZtResLib& lib)
    : lib_(lib),
      proxy_(std::make_unique<ServiceProxy>(pool)),
      cell_(std::make_unique<ProxyCell>()),
      cardMaker_(std::make_unique<LocalCardMaker>()) {
    // The refresh calls reach the service through this cell; cell_ is declared after proxy_, so it
    // is destroyed first and its pointer never outlives the proxy.
    cell_->proxy = proxy_.get();
}

ServiceSession::~ServiceSession() {
    // A proxy marked keepContext keeps its pooled context held after the session ends.
    if (proxy_ && !proxy_->keepContext) proxy_->ReleaseContext();
}

ServiceSession& InfoSession() {
    // Built on the first call and destroyed at program exit; the language makes that first
    // construction happen once even when threads race.
    static ServiceSession session;
    return session;
}

template <class Value, class Read, class Refresh>
int ServiceSession::LocalFirst(Value& out, Read read, Refresh refresh) {
    // Without the card maker or the cell no getter can answer, so 0 is returned without reading
    // the cache.
    if (!cardMaker_ || !cell_) return 0;
    Value cached{};
    const CacheState state = read(cached);
    switch (state) {
        case Missing:
            // A missing value is fetched with prompts as set, and the refresher's own code is
            // returned, so codes other than 1 reach the caller.
            return refresh(out);
        case OutOfDate: {
            Value fresh{};
            int result;
            {
                SilentProxy silent(proxy_.get());
                result = refresh(fresh);
            }
            // A failed silent refresh still answers with the stale copy; either way the result is
            // 1.
            Assign(out, result == kCallSucceeded ? fresh : cached);
            return 1;
        }
        case Fresh:
            Assign(out, cached);
            return 1;
    }
    // Reached only for a state outside the three handled above.
    return 0;
}

int ServiceSession::GetWebUrl(const std::wstring& key, std::wstring& out) {
    return LocalFirst(
        out, [&](std::wstring& v) { return Local_GetWebUrl(lib_, key, v); },
        [&](std::wstring& v) { return Refresh_GetWebUrl(cell_.get(), lib_, key, v); });
}

int ServiceSession::GetMultipleWebUrl(const std::wstring& request, std::vector<std::wstring>& list) {
    if (!cardMaker_ || !cell_) return 0;
    // Example: request "#MUL#baa" gives characters "baa" and distinct "ab", and the list ends with
    // three texts, for b, a and a.
    const std::wstring characters = StripPrefix(request, kMultiplePrefix);
    std::wstring distinct = characters;
    SortUniqueChars(distinct);
    std::wstring outOfDate;
    std::wstring missing;
    // Sorts the distinct characters into those whose cached copy is out of date and those with
    // none; fresh ones land in neither.
    Local_GetMultipleWebUrl(lib_, distinct, outOfDate, missing);
    std::vector<std::wstring> answer;
    if (!outOfDate.empty()) {
        SilentProxy silent(proxy_.get());
        // The outcome is not checked: after a failed refresh the stale entries stay in the cache,
        // and the loop below still reads them.
        Refresh_GetMultipleWebUrl(cell_.get(), lib_, kMultiplePrefix + outOfDate, answer);
    }
    // Missing characters must be fetched; any code but 1 fails the whole request.
    if (!missing.empty() &&
        Refresh_GetMultipleWebUrl(cell_.get(), lib_, kMultiplePrefix + missing, answer) != 1)
        return 0;
    list.clear();
    std::wstring value;
    // The list is rebuilt from the cache in request order, duplicates kept; one character still
    // missing empties it and fails.
    for (wchar_t c : characters) {
        if (Local_GetWebUrl(lib_, std::wstring(1, c), value) == Missing) {
            list.clear();
            return 0;
        }
        list.push_back(value);
    }
    return 1;
}

int ServiceSession::GetNextOptions(const std::wstring& option, std::wstring& out) {
    return LocalFirst(
        out, [&](std::wstring& v) { return Local_GetNextOptions(lib_, option, v); },
        [&](std::wstring& v) { return Refresh_GetNextOptions(cell_.get(), lib_, option, v); });
}

int ServiceSession::GetResources(const std::wstring& resource, std::wstring& out) {
    return LocalFirst(
        out, [&](std::wstring& v) { return Local_GetResources(lib_, resource, v); },
        [&](std::wstring& v) { return Refresh_GetResources(cell_.get(), lib_, resource, v); });
}

int ServiceSession::GetContent(const std::wstring& id, bool split, std::wstring& out,
                               std::vector<std::wstring>& annotations) {
    LocalCardMaker* maker = cardMaker_.get();
    const int result = LocalFirst(
        out,
        [&](std::wstring& v) {
            // The reader receives a callback that reaches the card maker through
            // CallLibGetContent; maker is captured by value, so the callback holds only the
            // pointer.
            return Local_GetContent(
                lib_, id, v, [maker](const std::wstring& local) { return CallLibGetContent(maker, local); });
        },
        [&](std::wstring& v) { return Refresh_GetContent(cell_.get(), lib_, id, v); });
    // Only a result of 1 is split; with split false, annotations is left untouched.
    if (result == 1 && split) {
        std::wstring characters;
        SplitAnnotatedChars(out, characters, annotations);
        out = characters;
    }
    return result;
}

int ServiceSession::GetPageMargin(const std::wstring& id, const std::wstring& kind,
                                  std::vector<int>& margins) {
    std::wstring text;
    const int result = LocalFirst(
        text, [&](std::wstring& v) { return Local_GetPageMargin(lib_, id, v, kind); },
        [&](std::wstring& v) { return Refresh_GetPageMargin(cell_.get(), lib_, id, kind, v); });
    // margins is appended to, not cleared; a refused answer leaves it as it was and turns the
    // call's 1 into 0.
    if (result == 1 && !ReadPageMargins(text, margins)) {
        kvr::ReportDiagnostic("a page margin answer lies outside the page; refused as damaged");
        return 0;
    }
    return result;
}

int ServiceSession::GetJpg(const std::wstring& fileName, std::unique_ptr<unsigned char[]>& bytes,
                           size_t& length) {
    Bytes out;
    const int result = LocalFirst(
        out, [&](Bytes& v) { return Local_GetJpg(lib_, fileName, v.length, v.data); },
        [&](Bytes& v) { return Refresh_GetJpg(cell_.get(), lib_, fileName, v.data, v.length); });
    bytes = std::move(out.data);
    // A missing buffer always reports length 0, whatever count the reader or refresher left.
    length = bytes ? out.length : 0;
    return result;
}

int ServiceSession::GetImgDpi(const std::wstring& id, int& dpiX, int& dpiY) {
    std::wstring text;
    const int result = LocalFirst(
        text, [&](std::wstring& v) { return Local_GetImgDpi(lib_, id, v); },
        [&](std::wstring& v) { return Refresh_GetImgDpi(cell_.get(), lib_, id, v); });
    // A resolution above kMaxPictureDpi turns the answer into 0 and leaves dpiX and dpiY
    // unchanged.
    if (result == 1 && !ReadImgDpi(text, dpiX, dpiY)) {
        kvr::ReportDiagnostic("a picture resolution answer is out of range; refused as damaged");
        return 0;
    }
    return result;
}

int ServiceSession::GetTitleType(const std::wstring& key, std::wstring& title, std::wstring& type) {
    std::wstring text;
    const int result = LocalFirst(
        text, [&](std::wstring& v) { return Local_GetTitleType(lib_, key, v); },
        [&](std::wstring& v) { return Refresh_GetTitleType(cell_.get(), lib_, key, v); });
    if (result == 1) {
        static const std::wstring kSeparator = L"#\t#";
        // Example: "Name#\t#3" gives title "Name" and type "3"; without the separator the whole
        // text is the title and type is empty.
        const size_t at = text.find(kSeparator);
        title = text.substr(0, at);
        type = at == std::wstring::npos ? std::wstring() : text.substr(at + kSeparator.size());
    }
    return result;
}

int ServiceSession::GetTikaAndAnswerWithHeadBottom(const std::wstring& cardId, std::wstring& cardText) {
    // No cache stage here: the card maker's card is used when it returns 1, otherwise the service
    // is asked through the cell's proxy with prompts off.
    if (Local_GetTikaAndAnswerWithHeadBottom(cardMaker_.get(), cardId, cardText) == 1) return 1;
    ServiceProxy* proxy = cell_ ? cell_->proxy : nullptr;
    if (proxy == nullptr) return 0;
    SilentProxy silent(proxy);
    // Every service code other than kCallSucceeded becomes 0.
    return Remote_GetTikaAndAnswerWithHeadBottom(proxy, cardId, cardText) == kCallSucceeded ? 1 : 0;
}

int ServiceSession::FetchCoords(const std::wstring& characters, const std::wstring& resName) {
    const std::wstring face = CurrentGlyphFontFace();
    std::wstring missing;
    std::wstring outOfDate;
    Local_GetCoordsToQuery(lib_, missing, outOfDate, characters, resName, face);
    // Starts as 1 when nothing is missing; silent refreshes of out-of-date characters never change
    // it, while the fetch of missing ones decides it.
    int result = missing.empty() ? 1 : 0;
    if (!outOfDate.empty()) {
        SilentProxy silent(proxy_.get());
        Refresh_GetCoords(cell_.get(), lib_, outOfDate, resName, face);
    }
    if (!missing.empty()) result = Refresh_GetCoords(cell_.get(), lib_, missing, resName, face);
    return result;
}

int ServiceSession::GetJpgImage(const std::wstring& fileName, QImage& picture) {
    std::unique_ptr<unsigned char[]> bytes;
    size_t length = 0;
    const int result = GetJpg(fileName, bytes, length);
    // Decoding is tried only on 1, and its outcome does not alter the returned code.
    if (result == 1) LoadImageFromBytes(bytes.get(), length, picture);
    return result;
}

void GetGlyphCoords(ZtResLib& lib, wchar_t character, std::vector<std::wstring>& out) {
    std::wstring lk;
    std::wstring mh;
    GetCachedLkCoords(lib, character, lk);
    GetCachedMhCoords(lib, character, mh);
    // Both texts or neither: a character with only one of them cached gets two empty entries, so
    // out always grows by two.
    if (lk.empty() || mh.empty()) {
        lk.clear();
        mh.clear();
    }
    out.push_back(lk);
    out.push_back(mh);
}

int GetCachedLkCoords(ZtResLib& lib, wchar_t character, std::wstring& out) {
    return Local_GetCoords(lib, character, out, kResLk, CurrentGlyphFontFace());
}

int GetCachedMhCoords(ZtResLib& lib, wchar_t character, std::wstring& out) {
    return Local_GetCoords(lib, character, out, kResMh, CurrentGlyphFontFace());
}

int LoadCachedImage(ZtResLib& lib, const std::wstring& fileName, QImage& picture) {
    size_t length = 0;
    const std::unique_ptr<unsigned char[]> bytes = lib.GetData(kResPic, fileName, length);
    // Only the library is consulted; nothing is fetched.
    if (!bytes) return 0;
    LoadImageFromBytes(bytes.get(), length, picture);
    return 1;
}

int ReadCachedPic(ZtResLib& lib, const std::wstring& fileName, std::unique_ptr<unsigned char[]>& bytes,
                  size_t& length) {
    // Only the program's own card files are read from disk; any other name stays inside the library.
    bytes =
        IsLocalCardFile(fileName) ? ReadWholeFile(fileName, length) : lib.GetData(kResPic, fileName, length);
    // Keeps length at 0 whenever no buffer came back.
    if (!bytes) length = 0;
    return bytes ? 1 : 0;
}

bool IsCachedPicOutOfDate(ZtResLib& lib, const std::wstring& fileName) {
    return lib.IsOutOfDate(kResPic, fileName);
}

void StoreCachedPic(ZtResLib& lib, const std::wstring& fileName, const unsigned char* bytes, size_t length) {
    // Null bytes and keys that IsCacheableKey refuses are dropped without a store.
    if (bytes != nullptr && IsCacheableKey(kResPic, fileName)) lib.PutData(kResPic, fileName, bytes, length);
}

void DropCachedPic(ZtResLib& lib, const std::wstring& fileName) {
    // "all" is the resource's word for every entry, never one picture's name.
    if (fileName.empty() || fileName == L"all" || IsLocalCardFile(fileName)) return;
    if (ZtResource* pictures = lib.FindResource(kResPic)) pictures->Delete(fileName);
}

void LoadImageFromBytes(const unsigned char* bytes, size_t length, QImage& picture) {
    // loadFromData takes an int length, so a buffer longer than INT_MAX is skipped rather than
    // truncated.
    if (bytes == nullptr || length > size_t(INT_MAX)) return;
    picture.loadFromData(bytes, static_cast<int>(length));
}

void SortUniqueChars(std::wstring& text) {
    std::vector<std::wstring> chars;
    for (wchar_t c : text) chars.emplace_back(1, c);
    const Utf16Less less;
    // Utf16Less orders the one-character strings and std::unique drops adjacent equal ones.
    // Example: "baab" becomes "ab".
    std::sort(chars.begin(), chars.end(), less);
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    text.clear();
    for (const std::wstring& c : chars) text += c;
}

int LeadingInt(const std::wstring& text) {
    size_t i = 0;
    bool negative = false;
    // A sign with no digits after it gives 0.
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > INT_MAX) value = INT_MAX;  // keeps a runaway digit string from overflowing
    }
    // Example: "-12px" gives -12, "abc" gives 0, and a runaway digit string gives INT_MAX or
    // -INT_MAX.
    return static_cast<int>(negative ? -value : value);
}

std::vector<int> ParseMarginList(const std::wstring& text) {
    std::vector<int> margins;
    size_t start = 0;
    // Example: "10,20,30" gives {10, 20}; "10,20,30," gives {10, 20, 30}; the empty piece in
    // "5,,6," gives 0.
    for (size_t comma; (comma = text.find(L',', start)) != std::wstring::npos; start = comma + 1)
        margins.push_back(LeadingInt(text.substr(start, comma - start)));
    return margins;
}

bool ReadPageMargins(const std::wstring& text, std::vector<int>& margins) {
    const std::vector<int> parsed = ParseMarginList(text);
    // Every value is checked before any is appended, so a refusal adds nothing.
    if (std::any_of(parsed.begin(), parsed.end(), [](int mm) { return mm < 0 || mm > kMaxPageMarginMm; }))
        return false;
    margins.insert(margins.end(), parsed.begin(), parsed.end());
    return true;
}

bool ReadImgDpi(const std::wstring& text, int& dpiX, int& dpiY) {
    const size_t comma = text.find(L',');
    const int x = LeadingInt(text.substr(0, comma));
    // Example: "300,150" gives 300 and 150; "300" gives 300 and 0.
    const int y = comma == std::wstring::npos ? 0 : LeadingInt(text.substr(comma + 1));
    if (x > kMaxPictureDpi || y > kMaxPictureDpi) return false;
    dpiX = x;
    dpiY = y;
    return true;
}
