// Service wrappers of the content operations: information page addresses, the resource tree,
// content texts, page margins, picture resolutions, titles, glyph coordinates, pictures, card file
// names and parts of binary files. Each returns 1 success, 0 failure, -13 quitting, -11 no context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ServiceProxy;

// The largest byte block or file size a byte answer may announce.
inline constexpr int kMaxByteAnswer = 64 << 20;

// The glyph font face that keys the coordinate calls ("楷体" until the view settings install theirs).
void SetGlyphFontFaceSource(std::function<std::wstring()> source);
std::wstring CurrentGlyphFontFace();

// Pieces that each end with a line feed, appended in order (empty pieces kept; text after the
// last line feed is not taken).
void SplitAtLineFeeds(const std::wstring& text, std::vector<std::wstring>& list);

int Remote_GetWebUrl(ServiceProxy* proxy, const std::wstring& key, std::wstring& out);
// keys is "#MUL#" followed by the characters; one address per character.
int Remote_GetMultipleWebUrl(ServiceProxy* proxy, const std::wstring& keys, std::vector<std::wstring>& list);
int Remote_GetNextOptions(ServiceProxy* proxy, const std::wstring& option, std::wstring& out);
int Remote_GetResources(const std::wstring& resource, ServiceProxy* proxy, std::wstring& out);
int Remote_GetContent(const std::wstring& id, ServiceProxy* proxy, std::wstring& out);
// out: every number followed by ",".
int Remote_GetPageMargin(const std::wstring& kind, const std::wstring& id, ServiceProxy* proxy,
                         std::wstring& out);
int Remote_GetImgDpi(ServiceProxy* proxy, const std::wstring& id, std::wstring& out);
int Remote_GetTitleType(ServiceProxy* proxy, const std::wstring& resID, std::wstring& out);
// No connection check. out is always set (empty on failure); 0 while the program is quitting.
// face is the glyph font face the caller keys the answer with, read once by the caller so that a
// face switch meanwhile cannot file one face's outlines under the other's keys.
int Remote_GetMHCoordsByWS(const std::wstring& content, ServiceProxy* proxy, std::wstring& out,
                           const std::wstring& face);
int Remote_GetCoordsByWS(const std::wstring& content, ServiceProxy* proxy, std::wstring& out,
                         const std::wstring& face);
// bytes: a block from malloc that the caller frees with free().
int Remote_GetJpg(ServiceProxy* proxy, unsigned char*& bytes, int& length, const std::wstring& fn);
int Remote_GetTikaAndAnswerWithHeadBottom(ServiceProxy* proxy, const std::wstring& id, std::wstring& out);
// No connection check and no quitting test. bytes: an array from new[] that the caller frees with
// delete[]; total: the whole file's size. An empty file succeeds with total 0 and no bytes.
int Remote_GetPartBinFile(ServiceProxy* proxy, const std::wstring& fn, int offset, int length,
                          unsigned char*& bytes, int& count, int& total, int kind);
