// Every card of the shipped catalogue, over many draws, measured with the real fonts: no text may leave
// the rectangle it was drawn into, leave the page, or lie on another text.
#include <gtest/gtest.h>

#include "cardgen/card_driver.h"
#include "cardgen/library/library_files.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/page_fit.h"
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
            fault = CardFault(Draw(card, draw));
            if (!fault.empty()) fault = "draw " + std::to_string(draw) + ", " + fault;
        }
        EXPECT_EQ(fault, "") << kvr::WideToUtf8(card);
    }
}

// The bounds of the page sizes GenerateTika takes: every card fits the narrowest and shortest page
// accepted, a print page, and the largest page accepted, lines and boxes included.
TEST_F(CardFit, EveryCatalogueCardFitsThePagesAtTheBoundsOfThoseAccepted) {
    struct Size {
        int32_t width, height;
        const char* what;
    } sizes[] = {
        {kMinPageWidth, 641, "narrowest and shortest"},
        {2550, 3300, "Letter at 300 pixels per inch"},
        {2480, 3508, "A4 at 300 pixels per inch"},
        {1654, 2339, "A4 at 200 pixels per inch, rounded up in width"},
        {25320, kMaxPageHeight, "widest and tallest"},
        {kMinPageWidth, kMaxPageHeight, "narrowest and tallest"},
    };
    const std::vector<std::wstring> cards = CatalogueCards();
    for (const Size& size : sizes) {
        ASSERT_TRUE(IsCardPageSize(size.width, size.height)) << size.what;
        const kvr::RECT page{0, 0, size.width, size.height};
        for (const std::wstring& card : cards) {
            std::string fault;
            for (int32_t draw = 0; draw < 2 && fault.empty(); ++draw) {
                SetSeedCounter(3 + draw);
                const auto pages =
                    RecordCard(card, dir_.path() / "q.wmf", dir_.path() / "a.wmf", size.width, size.height);
                fault = CardFault(pages, page);
                for (size_t p = 0; p < pages.size() && fault.empty(); ++p)
                    fault = ShapeOffPage(pages[p], page);
            }
            EXPECT_EQ(fault, "") << size.what << ", " << kvr::WideToUtf8(card);
        }
    }
}

}  // namespace
}  // namespace pelgrum
