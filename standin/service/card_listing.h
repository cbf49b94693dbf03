// The exercise cards of the card generator's catalogue (lib/TiKaInfor.txt) as the stand-in lists
// them under "题卡", so that every card the generator knows can be opened: a card goes into the
// folder its name's parts make ("小学数学题-一年级-比较大小" into "题卡/小学数学题/一年级", titled
// "比较大小"), and every grade folder of the mathematics cards gets a card set of all its cards.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kvr::standin {

// One line of resources.tsv.
struct ContentResource {
    std::string folder;
    std::string id;
    std::string title;
    std::string type;
};

// The cards of a catalogue text (UTF-8, byte-order mark and CR LF line ends as the generator's files
// have them), in file order: each record's first field is "$" and the card id. As in the generator,
// the first line of a name wins; a name the listing cannot carry (a tab, "#", a line break) is left out.
std::vector<ContentResource> CatalogueCards(const std::string& catalogue);

// Lists the catalogue's cards that the resources do not list yet, each folder they need (after its
// parent's listed sub-folders, so that the tree keeps its order), then the grade card sets. The
// texts of the card sets, by id.
std::map<std::string, std::string> AddCatalogueCards(const std::string& catalogue,
                                                     std::vector<std::string>& folders,
                                                     std::vector<ContentResource>& resources);

}  // namespace kvr::standin
