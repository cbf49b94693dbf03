// The cache updaters: the only writers of service answers into the resource library. Each calls
// its service wrapper through the session's proxy cell, hands the answer on and stores it under
// the key its cache reader looks up, when the call succeeded and the key may be cached.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ServiceProxy;
class ZtResLib;

// Holds the session's proxy; an updater whose cell holds none calls nothing and fails.
struct ProxyCell {
    ServiceProxy* proxy = nullptr;
};

inline constexpr wchar_t kMultiplePrefix[] = L"#MUL#";

// The text without its leading prefix, when it is longer than the prefix and starts with it.
std::wstring StripPrefix(const std::wstring& text, const std::wstring& prefix);
// A web-page address as the path of the library's local copy: the root folder, "webPage/" and the
// text after the last "/"; an address without "/" stays as it is.
std::wstring LocalWebPagePath(const ZtResLib& lib, const std::wstring& address);

// Results: 1 success, 0 failure, -13 quitting, -11 no usable context.
int Refresh_GetWebUrl(ProxyCell* cell, ZtResLib& lib, const std::wstring& key, std::wstring& out);
// request: "#MUL#" followed by the characters; list: the addresses as answered.
int Refresh_GetMultipleWebUrl(ProxyCell* cell, ZtResLib& lib, const std::wstring& request,
                              std::vector<std::wstring>& list);
int Refresh_GetNextOptions(ProxyCell* cell, ZtResLib& lib, const std::wstring& option, std::wstring& out);
int Refresh_GetResources(ProxyCell* cell, ZtResLib& lib, const std::wstring& resource, std::wstring& out);
int Refresh_GetContent(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, std::wstring& out);
int Refresh_GetPageMargin(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, const std::wstring& kind,
                          std::wstring& out);
// bytes: a new buffer the caller owns (null on failure).
int Refresh_GetJpg(ProxyCell* cell, ZtResLib& lib, const std::wstring& fileName,
                   std::unique_ptr<unsigned char[]>& bytes, size_t& length);
int Refresh_GetImgDpi(ProxyCell* cell, ZtResLib& lib, const std::wstring& id, std::wstring& out);
int Refresh_GetTitleType(ProxyCell* cell, ZtResLib& lib, const std::wstring& key, std::wstring& out);
// Asks for the characters' coordinates in resource "lk" or "mh" and stores one entry per character
// under the given font face.
int Refresh_GetCoords(ProxyCell* cell, ZtResLib& lib, const std::wstring& characters,
                      const std::wstring& resName, const std::wstring& fontFace);

// Stores a coordinate answer ("chars#" then "c#text#" per character with data): every requested
// character first with an empty text, then each text under its character.
void Refresh_StoreCoords(ZtResLib& lib, const std::wstring& answer, const std::wstring& resName,
                         const std::wstring& fontFace);
