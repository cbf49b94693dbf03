// The one door through which sheets, the tracing page, transaction steps and dialogs obtain service
// data: each getter answers from the resource library while the stored copy is fresh, refreshes an
// out-of-date copy silently (keeping the stale one when that fails) and asks the service for what
// is missing. Also the picture helpers of the sheets and the file transfers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "service/session/cache_updaters.h"
#include "service/session/local_cache.h"

class LocalCardMaker;
class QImage;
class ServiceProxy;
class SoapPool;
class ZtResLib;

class ServiceSession {
  public:
    // On the program's pool and library.
    ServiceSession();
    ServiceSession(SoapPool& pool, ZtResLib& lib);
    // Gives the context back unless the proxy keeps it.
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    ServiceProxy* Proxy() const { return proxy_.get(); }
    ProxyCell* Cell() const { return cell_.get(); }
    LocalCardMaker* CardMaker() const { return cardMaker_.get(); }
    ZtResLib& Library() const { return lib_; }

    // 1 success, 0 failure; a missing answer's fetch passes -13 and -11 on.
    int GetWebUrl(const std::wstring& key, std::wstring& out);
    // request: "#MUL#" followed by the characters; one text per character in the request's order.
    int GetMultipleWebUrl(const std::wstring& request, std::vector<std::wstring>& list);
    int GetNextOptions(const std::wstring& option, std::wstring& out);
    int GetResources(const std::wstring& resource, std::wstring& out);
    // With split, out becomes the characters and annotations one text per character.
    int GetContent(const std::wstring& id, bool split, std::wstring& out,
                   std::vector<std::wstring>& annotations);
    int GetPageMargin(const std::wstring& id, const std::wstring& kind, std::vector<int>& margins);
    // bytes: a new buffer the caller owns, null on failure.
    int GetJpg(const std::wstring& fileName, std::unique_ptr<unsigned char[]>& bytes, size_t& length);
    int GetImgDpi(const std::wstring& id, int& dpiX, int& dpiY);
    int GetTitleType(const std::wstring& key, std::wstring& title, std::wstring& type);
    // The locally made card, else the service's card without the network-error prompt.
    int GetTikaAndAnswerWithHeadBottom(const std::wstring& cardId, std::wstring& cardText);
    // Fills the cache with the characters' coordinates in "lk" or "mh"; 1 when nothing missing failed.
    int FetchCoords(const std::wstring& characters, const std::wstring& resName);

    // GetJpg decoded into the picture; 1 when it was fetched (the picture may still be null).
    int GetJpgImage(const std::wstring& fileName, QImage& picture);

  private:
    // The answer under the rule: fresh from the cache, out of date refreshed silently with the
    // stale copy as fallback, missing from the service.
    template <class Value, class Read, class Refresh>
    int LocalFirst(Value& out, Read read, Refresh refresh);

    ZtResLib& lib_;
    std::unique_ptr<ServiceProxy> proxy_;
    std::unique_ptr<ProxyCell> cell_;
    std::unique_ptr<LocalCardMaker> cardMaker_;
};

// The information panes' session (g_infoSession): made on first use after the pool and the library,
// it holds its pooled context until exit.
ServiceSession& InfoSession();

// Clears the proxy's interactive flag for its lifetime and restores it as it was.
class SilentProxy {
  public:
    explicit SilentProxy(ServiceProxy* proxy);
    ~SilentProxy();
    SilentProxy(const SilentProxy&) = delete;
    SilentProxy& operator=(const SilentProxy&) = delete;

  private:
    ServiceProxy* proxy_;
    bool was_ = true;
};

// The character's "lk" then "mh" text in the current font face; two empty texts when either is empty.
void GetGlyphCoords(ZtResLib& lib, wchar_t character, std::vector<std::wstring>& out);
int GetCachedLkCoords(ZtResLib& lib, wchar_t character, std::wstring& out);
int GetCachedMhCoords(ZtResLib& lib, wchar_t character, std::wstring& out);

// The cached picture, never asking the service; 0 when it is not cached.
int LoadCachedImage(ZtResLib& lib, const std::wstring& fileName, QImage& picture);
// A local card file is read from disk, every other name from resource "pic"; 1 when there were bytes.
int ReadCachedPic(ZtResLib& lib, const std::wstring& fileName, std::unique_ptr<unsigned char[]>& bytes,
                  size_t& length);
bool IsCachedPicOutOfDate(ZtResLib& lib, const std::wstring& fileName);
void StoreCachedPic(ZtResLib& lib, const std::wstring& fileName, const unsigned char* bytes, size_t length);
// Forgets the stored picture (one that proved unreadable), so that the next request fetches it anew.
void DropCachedPic(ZtResLib& lib, const std::wstring& fileName);
// Decodes the bytes (format from the data) into the picture; nothing happens for null bytes.
void LoadImageFromBytes(const unsigned char* bytes, size_t length, QImage& picture);

// The text's distinct characters in ascending order of their code units.
void SortUniqueChars(std::wstring& text);
// Each integer in front of a "," (its leading digits, 0 without); a last piece without "," is ignored.
std::vector<int> ParseMarginList(const std::wstring& text);
// What a page can hold: no margin beyond the long side of an A4 sheet, no picture finer than
// 9600 dpi. Answers outside are damaged and refused.
inline constexpr int kMaxPageMarginMm = 297;
inline constexpr int kMaxPictureDpi = 9600;
// The margins of a GetPageMargin answer (ParseMarginList); false, leaving margins as they were,
// when one lies outside 0..kMaxPageMarginMm.
bool ReadPageMargins(const std::wstring& text, std::vector<int>& margins);
// The two resolutions of a getDpi answer ("x,y"; a missing one is 0, which counts as 72 later);
// false, leaving them as they were, when one is above kMaxPictureDpi.
bool ReadImgDpi(const std::wstring& text, int& dpiX, int& dpiY);
// The leading decimal digits (with an optional sign) as an int, 0 without.
int LeadingInt(const std::wstring& text);
