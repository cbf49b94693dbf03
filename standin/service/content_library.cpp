/*
 * Loads the content folder and the data files beside it into in-memory tables, then answers
 * lookups from them. Load reads the folder and resource listings, merges in the catalogue cards,
 * and fills the margin, dpi, card, web address, tip, ad, glyph, pinyin and paged-character tables.
 * The other methods only read these tables. The exceptions are the drill generator's random
 * engine, which is guarded by randomLock_, and the ad counter. File reads go through SafePath,
 * which keeps names inside a given folder. Answers are texts with "#\t#" between fields and "\n"
 * between rows.
 */
#include "standin/service/content_library.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <random>

#include "platform/text/text_codec.h"
#include "standin/service/char_pages.h"
#include "standin/service/data_files.h"

namespace kvr::standin {
namespace {

constexpr const char* kFieldSeparator = "#\t#";

std::string Join(const std::vector<std::string>& pieces, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += separator;
        out += pieces[i];
    }
    return out;
}

std::vector<int> ParseInts(const std::string& text) {
    std::vector<int> values;
    for (const auto& piece : Split(text, ',')) {
        int value = 0;
        // from_chars reads a leading number and stops at the first other character, so "12px"
        // gives 12. Empty or non-numeric pieces are dropped, so "20,,30" gives {20, 30}.
        if (std::from_chars(piece.data(), piece.data() + piece.size(), value).ec == std::errc())
            values.push_back(value);
    }
    return values;
}

// A stored field "entry|entry|…" becomes the coordinate text: every entry followed by CR LF.
std::string CoordinateText(const std::string& field) {
    std::string out;
    for (const auto& entry : Split(field, '|')) {
        // Empty entries, including the one after a trailing "|", are dropped: "a||b|" gives
        // "a\r\nb\r\n".
        if (!entry.empty()) out += entry + "\r\n";
    }
    return out;
}

}  // namespace

bool ContentLibrary::Load(const std::filesystem::path& contentDir, std::string& error) {
    std::error_code ec;
    // A missing content folder is the only case in which Load returns false.
    if (!std::filesystem::is_directory(contentDir, ec)) {
        error = "no content folder at " + contentDir.string();
        return false;
    }
    contentDir_ = std::filesystem::canonical(contentDir, ec);
    for (const auto& row : ReadTsv(contentDir_ / "folders.tsv")) folders_.push_back(row[0]);
    for (const auto& row : ReadTsv(contentDir_ / "resources.tsv")) {
        // Rows with any other number of fields are skipped, here and in the tables below.
        if (row.size() == 4) resources_.push_back({row[0], row[1], row[2], row[3]});
    }
    // The catalogue, glyph, pinyin and character-list files sit in the folder that holds the
    // content folder.
    const auto dataDir = contentDir_.parent_path();
    // This runs after both listings are read, so a card the resources already list keeps its entry
    // and new folders slot into the existing tree.
    cardSets_ = AddCatalogueCards(ReadText(dataDir / "lib" / "TiKaInfor.txt"), folders_, resources_);
    for (const auto& row : ReadTsv(contentDir_ / "pagemargins.tsv")) {
        // Keyed by id and kind; a later row with the same pair replaces an earlier one.
        if (row.size() == 3) margins_[{row[0], row[1]}] = ParseInts(row[2]);
    }
    for (const auto& row : ReadTsv(contentDir_ / "imgdpi.tsv")) {
        if (row.size() == 2) dpis_[row[0]] = row[1];
    }
    for (const auto& row : ReadTsv(contentDir_ / "cards.tsv")) {
        if (row.size() == 3) cards_[row[0]] = {row[1], row[2]};
    }
    for (const auto& row : ReadTsv(contentDir_ / "weburls.tsv")) {
        if (row.size() == 2) webPages_[row[0]] = row[1];
    }
    for (const auto& row : ReadTsv(contentDir_ / "tips.tsv")) {
        if (row.size() < 2) continue;
        // Fields after the second are the tip's items; "*" leaves versions empty, which Tip takes
        // as matching every version.
        TipEntry tip{row[0], {}, {row.begin() + 2, row.end()}};
        if (row[1] != "*") tip.versions = Split(row[1], ',');
        tips_.push_back(std::move(tip));
    }
    std::ifstream ads(contentDir_ / "ads.txt");
    for (std::string line; std::getline(ads, line);) {
        if (!line.empty()) ads_.push_back(line);
    }
    const std::pair<const char*, const char*> faces[] = {{"楷体", "kaiti.txt.gz"},
                                                         {"仿宋", "fangsong.txt.gz"}};
    for (const auto& [face, file] : faces) {
        // The face's table exists even when no rows are read, so Coords finds the face but no
        // characters.
        auto& glyphs = glyphs_[face];
        for (const auto& row : ReadTsv(dataDir / "glyphs" / file)) {
            if (row.size() == 3) glyphs[row[0]] = {CoordinateText(row[1]), CoordinateText(row[2])};
        }
    }
    for (const auto& row : ReadTsv(dataDir / "reslib" / "hzpy.txt")) {
        if (row.size() == 2) pinyin_[row[0]] = row[1];
    }
    for (std::string& character : PagedCharacters(ReadText(dataDir / "glyphs" / "level1-chars.txt")))
        pagedChars_.insert(std::move(character));
    return true;
}

std::string ContentLibrary::NextOptions(const std::string& folder) const {
    std::vector<std::string> names;
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (const auto& path : folders_) {
        // Only direct children count. With folder "题卡", "题卡/小学数学题" gives "小学数学题" but
        // "题卡/小学数学题/一年级" is skipped; an empty folder yields the top-level names.
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return Join(names, "\n");
}

std::string ContentLibrary::Resources(const std::string& folder) const {
    std::vector<std::string> lines;
    for (const auto& r : resources_) {
        // The folder must match exactly; the order follows resources_, where card sets stand first
        // in their folder.
        if (r.folder == folder) lines.push_back(r.id + kFieldSeparator + r.title + kFieldSeparator + r.type);
    }
    return Join(lines, "\n");
}

std::optional<std::string> ContentLibrary::TitleType(const std::string& id) const {
    for (const auto& r : resources_) {
        if (r.id == id) return r.title + kFieldSeparator + r.type;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ContentLibrary::SafePath(const std::filesystem::path& root,
                                                              const std::string& name) const {
    // Absolute names, backslashes, NUL bytes and colons are refused before any path is built.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos) {
        return std::nullopt;
    }
    for (const auto& part : Split(name, '/')) {
        // Empty parts refuse "a//b" and a trailing slash; "." and ".." parts are refused outright.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
    }
    // A link inside the folder must not lead out of it either.
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(root / name, ec);
    const auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    const auto relative = resolved.lexically_relative(canonicalRoot);
    // A link to a place outside the root resolves to a path whose relative form starts with "..".
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return resolved;
}

std::optional<std::string> ContentLibrary::Content(const std::string& id) const {
    // The lookup order is: a grade card set built at Load, then texts/<id>.txt, then a generated
    // drill for resources of type 算术练习题. Slashes in the id act as sub-folders.
    const auto set = cardSets_.find(id);
    if (set != cardSets_.end()) return set->second;
    const auto path = SafePath(contentDir_ / "texts", id + ".txt");
    std::string text;
    if (path && ReadFile(*path, text)) return text;
    for (const auto& r : resources_) {
        if (r.id == id && r.type == "算术练习题") return ArithmeticDrill(id);
    }
    return std::nullopt;
}

std::optional<std::string> ContentLibrary::ArithmeticDrill(const std::string& id) const {
    struct Kind {
        const char* name;
        int lowestSum;  // sums from lowestSum to highestSum; 0 for the multiplication table
        int highestSum;
    };
    static const Kind kKinds[] = {{"十以内加减法", 2, 10},
                                  {"二十以内加减法", 11, 20},
                                  {"五十以内加减法", 21, 50},
                                  {"一百以内加减法", 51, 100},
                                  {"九九乘法表练习题", 0, 0}};
    // rfind's npos plus 1 wraps to 0, so an id without a slash is used whole.
    const std::string name = id.substr(id.rfind('/') + 1);
    const Kind* kind = nullptr;
    for (const auto& k : kKinds) kind = name == k.name ? &k : kind;
    if (kind == nullptr) return std::nullopt;

    static const std::string kGap = "(   )";
    // The shared random_ engine is used only under this lock, for the whole drill.
    std::lock_guard guard(randomLock_);
    const auto draw = [this](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    };
    std::vector<std::string> lines;
    for (int i = 0; i < kDrillLines; ++i) {
        // Factors run from 1 to 9, and the blank is the product, the second factor or the first.
        // For example, 3 and 4 give "3 × 4 = (   )", "3 × (   ) = 12" or "(   ) × 4 = 12".
        if (kind->lowestSum == 0) {
            const std::string x = std::to_string(draw(1, 9)), y = std::to_string(draw(1, 9));
            const std::string p = std::to_string(std::stoi(x) * std::stoi(y));
            const std::string forms[] = {x + " × " + y + " = " + kGap, x + " × " + kGap + " = " + p,
                                         kGap + " × " + y + " = " + p};
            lines.push_back(forms[draw(0, 2)]);
            continue;
        }
        const int sum = draw(kind->lowestSum, kind->highestSum);
        // first lies in 1..sum−1, so both addends are at least 1, and a lowestSum of 2 keeps that
        // range non-empty. A sum of 7 with first 3 gives forms such as "3 + 4 = (   )" or "7 - (
        // ) = 4".
        const int first = draw(1, sum - 1);
        const std::string s = std::to_string(sum), a = std::to_string(first), b = std::to_string(sum - first);
        const std::string forms[] = {a + " + " + b + " = " + kGap, a + " + " + kGap + " = " + s,
                                     kGap + " + " + b + " = " + s, s + " - " + a + " = " + kGap,
                                     s + " - " + kGap + " = " + b, kGap + " - " + a + " = " + b};
        lines.push_back(forms[draw(0, 5)]);
    }
    return Join(lines, "\n");
}

std::optional<std::string> ContentLibrary::FileBytes(const std::string& name) const {
    return FileUnder("files", name);
}

std::optional<ContentLibrary::FilePart> ContentLibrary::FileRange(const std::string& name, int64_t offset,
                                                                  int64_t length) const {
    const auto path = SafePath(contentDir_ / "files", name);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(*path, ec);
    // An offset equal to the size is allowed and yields no bytes; any larger offset is refused.
    if (ec || offset < 0 || length < 0 || static_cast<uint64_t>(offset) > size) return std::nullopt;
    FilePart part;
    part.total = static_cast<int64_t>(size);
    // The length is clipped to what remains: size 100, offset 90 and length 50 give 10 bytes, with
    // total 100.
    part.bytes.resize(static_cast<size_t>(std::min<int64_t>(length, part.total - offset)));
    std::ifstream in(*path, std::ios::binary);
    if (!in.seekg(offset) || !in.read(part.bytes.data(), static_cast<std::streamsize>(part.bytes.size())))
        return std::nullopt;
    return part;
}

std::optional<std::string> ContentLibrary::Page(const std::string& name) const {
    return FileUnder("pages", name);
}

std::optional<std::string> ContentLibrary::FileUnder(const char* folder, const std::string& name) const {
    const auto path = SafePath(contentDir_ / folder, name);
    std::error_code ec;
    std::string bytes;
    // Directories and other non-regular entries are refused, as are names SafePath rejects.
    if (!path || !std::filesystem::is_regular_file(*path, ec) || !ReadFile(*path, bytes)) return std::nullopt;
    return bytes;
}

std::vector<int> ContentLibrary::PageMargin(const std::string& id, const std::string& kind) const {
    // A row for the id and kind wins over the "*" row; with neither, the margins are 20, 20, 20.
    for (const auto& key : {id, std::string("*")}) {
        const auto found = margins_.find({key, kind});
        if (found != margins_.end()) return found->second;
    }
    return {20, 20, 20};
}

std::string ContentLibrary::ImgDpi(const std::string& id) const {
    const auto found = dpis_.find(id);
    return found != dpis_.end() ? found->second : "72,72";
}

std::optional<std::string> ContentLibrary::Card(const std::string& id) const {
    const auto found = cards_.find(id);
    if (found == cards_.end()) return std::nullopt;
    // The two stored fields are followed by fixed lines naming head.wmf and bottom.wmf, each with
    // a fixed number.
    return found->second.first + "\n" + found->second.second +
           "\nhead.wmf\n0.0856353591160221\nbottom.wmf\n0.0743034055727554";
}

std::string ContentLibrary::WebUrl(const std::string& key, const std::string& baseAddress) const {
    const auto address = [&](const std::string& k) {
        const auto found = webPages_.find(k);
        // A key without a row gives an empty address.
        return found != webPages_.end() ? baseAddress + "pages/" + found->second : std::string();
    };
    const auto charAddress = [&](const std::string& character) {
        // Characters outside the paged set share the "*char*" page. A paged character gets its own
        // page only when its wide form is a single unit, e.g. U+5929 gives baseAddress +
        // "pages/zi_5929.htm".
        if (!pagedChars_.contains(character)) return address("*char*");
        const std::wstring wide = kvr::Utf8ToWide(character);
        return wide.size() == 1 ? baseAddress + "pages/" + CharPageName(static_cast<char32_t>(wide[0]))
                                : address("*char*");
    };
    static const std::string kMultiple = "#MUL#";
    // "#MUL#" followed by at least one byte asks for several characters. The answer is "#MUL#"
    // plus one address per character, each ending in "\n". "#MUL#" alone falls through to a plain
    // key lookup.
    if (key.size() > kMultiple.size() && key.compare(0, kMultiple.size(), kMultiple) == 0) {
        std::string out = kMultiple;
        for (const std::string& character : SplitUtf8Chars(key.substr(kMultiple.size())))
            out += charAddress(character) + "\n";
        return out;
    }
    const std::vector<std::string> characters = SplitUtf8Chars(key);
    // A single character takes the character path; a longer key is looked up in the web page
    // table.
    if (characters.size() == 1) return charAddress(characters[0]);
    return address(key);
}

std::vector<std::string> ContentLibrary::Tip(const std::string& flag, const std::string& version) const {
    for (const auto& tip : tips_) {
        if (tip.flag != flag) continue;
        // An empty version list matches every version. Tips are tried in file order and the first
        // match wins; with none, the answer is the single item "无".
        bool matches = tip.versions.empty();
        for (const auto& v : tip.versions) matches = matches || v == version;
        if (matches) return tip.items;
    }
    return {"无"};
}

std::string ContentLibrary::Ad() const {
    if (ads_.empty()) return {};
    // An atomic counter rotates through the ads, so each call, concurrent or not, moves it on by
    // one.
    return ads_[nextAd_.fetch_add(1) % ads_.size()];
}

std::string ContentLibrary::Coords(const std::string& chars, const std::string& face,
                                   const std::string& kind) const {
    // The answer starts with the whole text and "#". Each character with glyph data adds itself,
    // "#", its coordinates and "#"; characters without data are skipped. Only the kind "lk" picks
    // the lk field, and any other kind gets mh.
    std::string out = chars + "#";
    const auto glyphs = glyphs_.find(face);
    if (glyphs == glyphs_.end()) return out;
    for (const auto& c : SplitUtf8Chars(chars)) {
        const auto found = glyphs->second.find(c);
        if (found == glyphs->second.end()) continue;
        out += c + "#" + (kind == "lk" ? found->second.lk : found->second.mh) + "#";
    }
    return out;
}

std::string ContentLibrary::Pinyin(const std::string& character) const {
    const auto found = pinyin_.find(character);
    return found != pinyin_.end() ? found->second : std::string();
}

}  // namespace kvr::standin
