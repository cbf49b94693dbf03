// Every card of the shipped catalogue, over many draws, measured with the real fonts: no text may leave
// the rectangle it was drawn into, leave the page, or lie on another text.
#include <gtest/gtest.h>

#include <sstream>

#include "cardgen/library/library_files.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/shipped_cards.h"

namespace pelgrum {
namespace {

constexpr int32_t kDraws = 16;

bool LookupStrokes(const std::wstring*, std::wstring* reply) {
    *reply = L"横 竖 撇 捺;";
    return true;
}

bool LookupOutline(const std::wstring* request, std::wstring* reply) {
    *reply = L"#" + *request + L"#0:(100,200) (150,200) (150,800) (100,800)";
    return true;
}

kvr::RECT TextBox(const kvr::TextRun& run) {
    int32_t width = 0;
    for (int32_t advance : run.dx) width += advance;
    return {run.origin.x, run.origin.y, run.origin.x + width, run.origin.y + run.cellHeight};
}

bool Inside(const kvr::RECT& inner, const kvr::RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const kvr::RECT& a, const kvr::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Show(const kvr::TextRun& run) {
    const kvr::RECT box = TextBox(run);
    std::ostringstream out;
    out << "\"" << kvr::WideToUtf8(run.text) << "\" at {" << box.left << ", " << box.top << ", " << box.right
        << ", " << box.bottom << "}";
    if (run.clip)
        out << " in {" << run.clip->left << ", " << run.clip->top << ", " << run.clip->right << ", "
            << run.clip->bottom << "}";
    return out.str();
}

// The first fault of one page, or empty.
std::string PageFault(const std::vector<kvr::DrawCall>& calls) {
    const kvr::RECT page{0, 0, kPageWidth, kPageHeight};
    std::vector<const kvr::TextRun*> texts;
    for (const kvr::DrawCall& call : calls) {
        if (call.kind != kvr::DrawCall::Kind::Text) continue;
        const kvr::TextRun& run = call.text;
        const kvr::RECT box = TextBox(run);
        if (!Inside(box, page)) return "off the page: " + Show(run);
        if (run.clip && !Inside(box, *run.clip)) return "out of its cell: " + Show(run);
        for (const kvr::TextRun* other : texts) {
            if (Overlap(box, TextBox(*other))) return "on another text: " + Show(run) + " / " + Show(*other);
        }
        texts.push_back(&run);
    }
    return {};
}

class CardFit : public ShippedCards {
  protected:
    void SetUp() override {
        ShippedCards::SetUp();
        if (HasFatalFailure()) return;
        SetRandomClock(FixedClock);
        SetBihuaFunc(LookupStrokes, LookupOutline);
    }
    void TearDown() override {
        SetBihuaFunc(nullptr, nullptr);
        SetRandomClock(nullptr);
        ShippedCards::TearDown();
    }

    std::vector<std::wstring> CatalogueCards() {
        EXPECT_TRUE(LoadTiKaInfor(PathToWide(base_)));
        std::vector<std::wstring> names;
        for (const auto& [name, card] : g_cardInfoMap) names.push_back(name);
        return names;
    }

    // The two recorded pages of one card with one draw, answer page first.
    std::vector<std::vector<kvr::DrawCall>> Draw(const std::wstring& card, int32_t draw) {
        SetSeedCounter(3 + draw);
        return RecordCard(card, dir_.path() / "q.wmf", dir_.path() / "a.wmf");
    }
};

TEST_F(CardFit, EveryCatalogueCardKeepsItsTextInsideItsCellsAndThePage) {
    const std::vector<std::wstring> cards = CatalogueCards();
    EXPECT_EQ(cards.size(), 51u);
    for (const std::wstring& card : cards) {
        // The first fault of a card is enough to show it.
        std::string fault;
        for (int32_t draw = 0; draw < kDraws && fault.empty(); ++draw) {
            const auto pages = Draw(card, draw);
            if (pages.size() != 2u) {
                fault = "draw " + std::to_string(draw) + " was not drawn";
                break;
            }
            for (size_t p = 0; p < 2 && fault.empty(); ++p) {
                fault = PageFault(pages[p]);
                if (!fault.empty())
                    fault = "draw " + std::to_string(draw) +
                            (p == 0 ? ", answer page, " : ", question page, ") + fault;
            }
        }
        EXPECT_EQ(fault, "") << kvr::WideToUtf8(card);
    }
}

}  // namespace
}  // namespace pelgrum
