// The stand-in service's read-only content: the resource tree, content texts, whole files, page margins,
// picture resolutions, card files, information-page addresses, tips, advertising texts, glyph
// coordinates and the pinyin of single characters, read from the data folder (layout in
// data/content/FORMAT.md), and the card generator's cards listed from its catalogue. Loaded once at
// start; safe to read from many threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "standin/service/card_listing.h"
#include "standin/service/data_files.h"

namespace kvr::standin {

class ContentLibrary {
  public:
    // contentDir is data/content; the glyph and pinyin files are read from its siblings data/glyphs and
    // data/reslib, the card catalogue from data/lib (without it only the listed cards are there). False with
    // a message when a required file is unreadable.
    bool Load(const std::filesystem::path& contentDir, std::string& error);

    std::string NextOptions(const std::string& folder) const;
    std::string Resources(const std::string& folder) const;
    std::optional<std::string> TitleType(const std::string& id) const;
    // The text of a resource id (a fresh drill for the arithmetic resources, the card list of a grade's
    // card set), or none when the id is unsafe or has no text.
    std::optional<std::string> Content(const std::string& id) const;
    // The bytes of a file under files/, or none when the name is unsafe or names no file.
    std::optional<std::string> FileBytes(const std::string& name) const;
    // Up to `length` bytes from `offset` of a file under files/ and the file's size, reading only that
    // range; none when the name is unsafe, names no file or the range starts outside it.
    struct FilePart {
        int64_t total = 0;
        std::string bytes;
    };
    std::optional<FilePart> FileRange(const std::string& name, int64_t offset, int64_t length) const;
    // The bytes of an information page under pages/, or none.
    std::optional<std::string> Page(const std::string& name) const;
    std::vector<int> PageMargin(const std::string& id, const std::string& kind) const;
    std::string ImgDpi(const std::string& id) const;
    // The six-line card answer, or none for an unknown card.
    std::optional<std::string> Card(const std::string& id) const;
    // baseAddress ends with "/", e.g. "http://127.0.0.1:PORT/kelvaronWS/". A level-1 character answers
    // its own page (CharPageName), any other character the "*char*" page.
    std::string WebUrl(const std::string& key, const std::string& baseAddress) const;
    std::vector<std::string> Tip(const std::string& flag, const std::string& version) const;
    // One advertising text, taken round robin.
    std::string Ad() const;
    // kind "lk" or "mh"; face "楷体" or "仿宋". The answer "str#" then "char#text#" per known character.
    std::string Coords(const std::string& chars, const std::string& face, const std::string& kind) const;
    // The pinyin of one character (UTF-8), empty when unknown.
    std::string Pinyin(const std::string& character) const;

  private:
    struct Glyph {
        std::string lk;
        std::string mh;
    };
    struct TipEntry {
        std::string flag;
        std::vector<std::string> versions;  // empty means any version
        std::vector<std::string> items;
    };

    std::optional<std::filesystem::path> SafePath(const std::filesystem::path& root,
                                                  const std::string& name) const;
    std::optional<std::string> FileUnder(const char* folder, const std::string& name) const;
    // A freshly drawn drill for the arithmetic resources, which have no text file.
    std::optional<std::string> ArithmeticDrill(const std::string& id) const;

    std::filesystem::path contentDir_;
    std::vector<std::string> folders_;
    std::vector<ContentResource> resources_;
    std::map<std::string, std::string> cardSets_;  // id -> the card set's text
    std::map<std::pair<std::string, std::string>, std::vector<int>> margins_;
    std::map<std::string, std::string> dpis_;
    std::map<std::string, std::pair<std::string, std::string>> cards_;
    std::map<std::string, std::string> webPages_;
    std::vector<TipEntry> tips_;
    std::vector<std::string> ads_;
    mutable std::atomic<size_t> nextAd_{0};
    std::map<std::string, std::map<std::string, Glyph>> glyphs_;  // face -> character -> coordinates
    std::map<std::string, std::string> pinyin_;
    std::set<std::string> pagedChars_;  // UTF-8 characters with a page of their own
    mutable std::mutex randomLock_;
    mutable std::mt19937 random_{std::random_device{}()};
};

// Lines of an arithmetic drill.
inline constexpr int kDrillLines = 40;

}  // namespace kvr::standin
