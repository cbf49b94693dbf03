/*
 * Implements the content wrappers: web addresses, option lists, resources, page margins, glyph
 * coordinates and binary files. Plain text operations go through CallForText. Those with other
 * answer shapes (address lists, int arrays, base64 blocks, coordinates) drive a RemoteCall
 * themselves and check the response before copying it out. The glyph font face comes from a source
 * function that callers install, read under a lock. Byte answers are checked against
 * kMaxByteAnswer and copied into memory the caller then owns: malloc for pictures and new[] for
 * file parts.
 */
#include "service/remote/remote_content.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "service/calls/service_globals.h"
#include "service/remote/remote_call_impl.h"

using remote::CallForText;
using remote::Field;
using remote::Param;
using remote::RemoteCall;
using remote::ResultAs;

namespace {

// Guards only g_faceSource; the source itself is called outside the lock.
std::mutex g_faceLock;
std::function<std::wstring()> g_faceSource;

// Marks an answer that holds several addresses; it is stripped before the split.
const wchar_t kMultiplePrefix[] = L"#MUL#";

// A byte answer the program may take: present, not negative, below the cap.
bool UsableBytes(const xsd__base64Binary* block) {
    // A non-empty block must carry data; an empty block may have a null pointer.
    return block != nullptr && block->__size >= 0 && block->__size <= kMaxByteAnswer &&
           (block->__size == 0 || block->__ptr != nullptr);
}

// The two coordinate calls: no connection check, out always set, 0 while quitting.
template <class Request>
int CoordinateCall(const wchar_t* tag, const std::wstring& content, ServiceProxy* proxy, std::wstring& out,
                   const std::wstring& face) {
    // These calls skip CheckContext and go straight to Run. out is assigned on every path, and is
    // empty when the series failed or the result element is missing.
    RemoteCall call(proxy, tag, {Param(L"content", content)});
    Request request;
    request.str = Field(content);
    request.type = Field(face);
    typename kvr::soapc::OperationOf<Request>::Response response;
    const bool answered = call.Run(request, response);
    wchar_t** answer = answered ? ResultAs<wchar_t*>(response) : nullptr;
    // An answer without its result element is no answer: an empty text would read as "no strokes".
    const bool usable = answer != nullptr && *answer != nullptr;
    out = usable ? *answer : L"";
    AddDownloadedText(out);
    // Quitting is checked after the answer, so an answer that arrives while quitting still fills
    // out but reports 0.
    return usable && !g_appQuitting ? kCallSucceeded : kCallFailed;
}

}  // namespace

void SetGlyphFontFaceSource(std::function<std::wstring()> source) {
    std::lock_guard<std::mutex> hold(g_faceLock);
    g_faceSource = std::move(source);
}

std::wstring CurrentGlyphFontFace() {
    std::function<std::wstring()> source;
    {
        std::lock_guard<std::mutex> hold(g_faceLock);
        // The function is copied under the lock and called after the lock is released. A slow
        // source then never holds g_faceLock, and a concurrent SetGlyphFontFaceSource cannot
        // replace it mid-call.
        source = g_faceSource;
    }
    // With no source installed, the fixed default face is returned.
    return source ? source() : L"楷体";
}

// Only pieces ended by a line feed are appended: "a\nb\n" gives "a", "b", while "a\nb" gives only
// "a". An empty text gives none.
void SplitAtLineFeeds(const std::wstring& text, std::vector<std::wstring>& list) {
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        list.push_back(text.substr(start, end - start));
}

int Remote_GetWebUrl(ServiceProxy* proxy, const std::wstring& key, std::wstring& out) {
    _ns1__GetWebUrl request;
    request.key = Field(key);
    return CallForText(proxy, L"Remote_GetWebUrl", {Param(L"key", key)}, request, out);
}

int Remote_GetMultipleWebUrl(ServiceProxy* proxy, const std::wstring& keys, std::vector<std::wstring>& list) {
    // Cleared first, so a failure leaves the list empty rather than holding an older answer.
    list.clear();
    RemoteCall call(proxy, L"Remote_GetWebUrl", {Param(L"key", keys)});
    if (const int r = call.CheckContext(); r < 0) return r;
    call.trace.resultList = &list;
    _ns1__GetWebUrl request;
    request.key = Field(keys);
    _ns1__GetWebUrlResponse response;
    if (!call.Run(request, response) || response.GetWebUrlResult == nullptr) return kCallFailed;
    std::wstring answer = response.GetWebUrlResult;
    AddDownloadedText(answer);
    const size_t prefix = std::wcslen(kMultiplePrefix);
    // The prefix is stripped only when something follows it. An answer equal to "#MUL#" is kept
    // whole and, having no line feed, yields an empty list.
    if (answer.size() > prefix && answer.compare(0, prefix, kMultiplePrefix) == 0) answer.erase(0, prefix);
    SplitAtLineFeeds(answer, list);
    return kCallSucceeded;
}

int Remote_GetNextOptions(ServiceProxy* proxy, const std::wstring& option, std::wstring& out) {
    _ns1__getNextOptions request;
    request.k = Field(option);
    return CallForText(proxy, L"Remote_GetNextOptions", {Param(L"option", option)}, request, out);
}

int Remote_GetResources(const std::wstring& resource, ServiceProxy* proxy, std::wstring& out) {
    _ns1__getResources request;
    request.rl = Field(resource);
    return CallForText(proxy, L"Remote_GetResources", {Param(L"resource", resource)}, request, out);
}

int Remote_GetContent(const std::wstring& id, ServiceProxy* proxy, std::wstring& out) {
    _ns1__getContent request;
    request.id = Field(id);
    return CallForText(proxy, L"Remote_GetContent", {Param(L"id", id)}, request, out);
}

int Remote_GetPageMargin(const std::wstring& kind, const std::wstring& id, ServiceProxy* proxy,
                         std::wstring& out) {
    RemoteCall call(proxy, L"Remote_GetPageMargin", {Param(L"id", id), Param(L"type", kind)});
    if (const int r = call.CheckContext(); r < 0) return r;
    _ns1__GetPageMargin request;
    request.id = Field(id);
    request.type = Field(kind);
    _ns1__GetPageMarginResponse response;
    if (!call.Run(request, response)) return kCallFailed;
    const ns1__ArrayOfInt* numbers = response.GetPageMarginResult;
    // The margins come as an int array. A negative count, or a positive count with no data, fails
    // before out is touched.
    if (numbers == nullptr || numbers->__sizeint < 0 || (numbers->__sizeint > 0 && numbers->int_ == nullptr))
        return kCallFailed;
    out.clear();
    // Each value is followed by a comma, e.g. {10, 20, 15} becomes "10,20,15,". An empty array
    // gives the empty text and success.
    for (int i = 0; i < numbers->__sizeint; ++i) out += std::to_wstring(numbers->int_[i]) + L",";
    // Counted at 4 bytes per int, so three margins add 12.
    AddDownloadedBytes(4 * uint64_t(numbers->__sizeint));
    return kCallSucceeded;
}

int Remote_GetImgDpi(ServiceProxy* proxy, const std::wstring& id, std::wstring& out) {
    _ns1__getDpi request;
    request.id = Field(id);
    return CallForText(proxy, L"Remote_GetImgDpi", {Param(L"id", id)}, request, out);
}

int Remote_GetTitleType(ServiceProxy* proxy, const std::wstring& resID, std::wstring& out) {
    RemoteCall call(proxy, L"Remote_GetTitleType", {Param(L"resID", resID)});
    if (const int r = call.CheckContext(); r < 0) return r;
    _ns1__GetTitleType request;
    request.id = Field(resID);
    _ns1__GetTitleTypeResponse response;
    if (!call.Run(request, response) || response.GetTitleTypeResult == nullptr) return kCallFailed;
    // This answer adds nothing to the download count.
    out = response.GetTitleTypeResult;
    call.trace.resultText = &out;
    return kCallSucceeded;
}

int Remote_GetMHCoordsByWS(const std::wstring& content, ServiceProxy* proxy, std::wstring& out,
                           const std::wstring& face) {
    return CoordinateCall<_ns1__GetMHCoordsByType>(L"Remote_GetMHCoordsByWS", content, proxy, out, face);
}

int Remote_GetCoordsByWS(const std::wstring& content, ServiceProxy* proxy, std::wstring& out,
                         const std::wstring& face) {
    return CoordinateCall<_ns1__GetZXCoordsByType>(L"Remote_GetCoordsByWS", content, proxy, out, face);
}

int Remote_GetJpg(ServiceProxy* proxy, unsigned char*& bytes, int& length, const std::wstring& fn) {
    RemoteCall call(proxy, L"Remote_GetJpg", {Param(L"fn", fn)});
    if (const int r = call.CheckContext(); r < 0) return r;
    call.trace.resultInt = &length;
    _ns1__getSysBinFile request;
    request.filename = Field(fn);
    _ns1__getSysBinFileResponse response;
    // UsableBytes rejects a missing, negative or oversized block before anything is allocated.
    if (!call.Run(request, response) || !UsableBytes(response.getSysBinFileResult)) return kCallFailed;
    const xsd__base64Binary& block = *response.getSysBinFileResult;
    // At least one byte, so that an empty picture still gives the caller a block to free.
    auto* copy = static_cast<unsigned char*>(std::malloc(block.__size > 0 ? block.__size : 1));
    if (copy == nullptr) return kCallFailed;
    if (block.__size > 0) std::memcpy(copy, block.__ptr, block.__size);
    // bytes and length are set only on success; on failure they keep the caller's values.
    bytes = copy;
    length = block.__size;
    AddDownloadedBytes(uint64_t(block.__size));
    return kCallSucceeded;
}

int Remote_GetTikaAndAnswerWithHeadBottom(ServiceProxy* proxy, const std::wstring& id, std::wstring& out) {
    _ns1__getTikaAndAnswerFns request;
    request.tika = Field(id);
    return CallForText(proxy, L"Remote_GetTikaAndAnswerWithHeadBottom", {Param(L"id", id)}, request, out);
}

int Remote_GetPartBinFile(ServiceProxy* proxy, const std::wstring& fn, int offset, int length,
                          unsigned char*& bytes, int& count, int& total, int kind) {
    // bytes and count are reset up front, so every failure hands back a null block and a zero
    // count. total is set only on success.
    bytes = nullptr;
    count = 0;
    RemoteCall call(proxy, L"Remote_GetPartBinFile",
                    {Param(L"fn", fn), Param(L"offset", offset), Param(L"length", length)});
    call.trace.resultInt = &count;
    _ns1__GetPartBinFile request;
    request.inputFilename = Field(fn);
    request.offset = offset;
    request.len = length;
    request.bType = kind;
    _ns1__GetPartBinFileResponse response;
    if (!call.Run(request, response)) return kCallFailed;
    const xsd__base64Binary* block = response.GetPartBinFileResult;
    constexpr int kTotalBytes = 4;
    if (!UsableBytes(block) || block->__size < kTotalBytes) return kCallFailed;
    const unsigned char* p = block->__ptr;
    // The first four bytes hold the whole file's size, least significant byte first: 00 10 00 00
    // gives 4096.
    const int32_t fileSize =
        int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    // An empty file is the total 0 and nothing after it.
    if (fileSize == 0 && block->__size == kTotalBytes) {
        total = 0;
        AddDownloadedBytes(uint64_t(block->__size));
        return kCallSucceeded;
    }
    // A total the transfer would size its file by: positive and below the cap, with bytes after it.
    if (fileSize <= 0 || fileSize > kMaxByteAnswer || block->__size == kTotalBytes) return kCallFailed;
    // What follows the size prefix is this part's data, e.g. a 1004-byte block yields count 1000.
    const int blockSize = block->__size - kTotalBytes;
    // Allocated with nothrow new[], so the caller releases it with delete[], unlike the malloc
    // block of Remote_GetJpg.
    bytes = new (std::nothrow) unsigned char[blockSize];
    if (bytes == nullptr) return kCallFailed;
    std::memcpy(bytes, p + kTotalBytes, blockSize);
    count = blockSize;
    total = fileSize;
    // The count includes the four size bytes.
    AddDownloadedBytes(uint64_t(block->__size));
    return kCallSucceeded;
}
