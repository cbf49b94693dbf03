/*
 * Turns the card generator's catalogue into listing entries and merges them into the content tree
 * in place. CatalogueCards parses each "$id;" line into a card whose folder comes from the id's
 * dash-separated parts. AddCatalogueCards adds the cards that are not listed yet and uses
 * AddFolder to keep each new folder in tree order. It then builds one card set per grade folder
 * and returns the sets' texts by id.
 */
#include "standin/service/card_listing.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace kvr::standin {
namespace {

constexpr char kCardType[] = "题卡";
constexpr char kCardSetType[] = "题卡集";
constexpr char kCardsFolder[] = "题卡";
constexpr char kGradesFolder[] = "题卡/小学数学题/";
constexpr char kCardSetName[] = "数学题卡集";

// Adds the folder, and any parent it lacks, after the sub-folders its parent lists already.
void AddFolder(const std::string& path, std::vector<std::string>& folders) {
    if (std::find(folders.begin(), folders.end(), path) != folders.end()) return;
    // A path without a slash is a top-level folder and goes at the end.
    auto at = folders.end();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        const std::string parent = path.substr(0, slash);
        AddFolder(parent, folders);
        const std::string prefix = parent + "/";
        // The recursive call has just made sure the parent is listed, so this find cannot miss;
        // the loop then skips every path starting with parent + "/". With ["题卡", "题卡/a",
        // "题卡/a/x"], adding "题卡/b" lands after "题卡/a/x".
        at = std::find(folders.begin(), folders.end(), parent) + 1;
        while (at != folders.end() && at->compare(0, prefix.size(), prefix) == 0) ++at;
    }
    folders.insert(at, path);
}

bool IsListed(const std::vector<ContentResource>& resources, const std::string& id) {
    return std::any_of(resources.begin(), resources.end(),
                       [&](const ContentResource& r) { return r.id == id; });
}

}  // namespace

std::vector<ContentResource> CatalogueCards(const std::string& catalogue) {
    std::vector<ContentResource> cards;
    std::set<std::string> seen;
    std::istringstream in(catalogue);
    for (std::string line; std::getline(in, line);) {
        // A byte-order mark is removed wherever a line begins with one, and the CR of CR LF line
        // ends is dropped.
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t end = line.find(';');
        // The find fails on an empty line, so line[0] is only read when the line is non-empty.
        if (end == std::string::npos || line[0] != '$') continue;
        const std::string id = line.substr(1, end - 1);
        // The generator keeps the first line of a name; names the listing cannot carry stay out.
        if (id.find_first_of("\t\r\n#") != std::string::npos || !seen.insert(id).second) continue;
        std::string folder = kCardsFolder;
        size_t start = 0;
        bool emptyPart = id.empty();
        // Each dash closes a folder part and the last part is the title. "a-b-c" gives folder
        // "题卡/a/b" and title "c"; an id without dashes lands in "题卡" with the id as title.
        for (size_t dash; (dash = id.find('-', start)) != std::string::npos; start = dash + 1) {
            emptyPart = emptyPart || dash == start;
            folder += "/" + id.substr(start, dash - start);
        }
        // An empty id, or a leading, doubled or trailing dash, would make an empty folder part or
        // title, so the card is left out.
        if (emptyPart || start == id.size()) continue;
        cards.push_back({folder, id, id.substr(start), kCardType});
    }
    return cards;
}

std::map<std::string, std::string> AddCatalogueCards(const std::string& catalogue,
                                                     std::vector<std::string>& folders,
                                                     std::vector<ContentResource>& resources) {
    for (ContentResource& card : CatalogueCards(catalogue)) {
        // A card already listed by id keeps its listed folder and title.
        if (IsListed(resources, card.id)) continue;
        AddFolder(card.folder, folders);
        resources.push_back(std::move(card));
    }
    // A card set per grade: every card of the grade's folder, at the top of the folder.
    std::map<std::string, std::string> sets;
    const std::string grades = kGradesFolder;
    for (const std::string& folder : folders) {
        // Only folders exactly one level below "题卡/小学数学题/" count as grades.
        if (folder.compare(0, grades.size(), grades) != 0 ||
            folder.find('/', grades.size()) != std::string::npos)
            continue;
        const std::string title = folder.substr(grades.size()) + kCardSetName;
        const std::string id = std::string(kCardsFolder) + "/" + title;
        std::string text;
        int cards = 0;
        for (const ContentResource& r : resources) {
            // Cards in the grade's sub-folders do not count; each id is followed by "\n".
            if (r.folder != folder || r.type != kCardType) continue;
            text += r.id + "\n";
            ++cards;
        }
        // With at least two cards, the search below always finds the folder's first entry, and
        // inserting before it puts the set at the top of the folder.
        if (cards < 2 || IsListed(resources, id)) continue;
        const auto first = std::find_if(resources.begin(), resources.end(),
                                        [&](const ContentResource& r) { return r.folder == folder; });
        resources.insert(first, {folder, id, title, kCardSetType});
        sets[id] = text;
    }
    return sets;
}

}  // namespace kvr::standin
