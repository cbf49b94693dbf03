// Whole cards from the shipped library: GenerateTika writes two enhanced metafiles that are valid,
// play back through our player to exactly what was drawn, and convert to pictures elsewhere.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

#include "cardgen/card_driver.h"
#include "cardgen/pages/stroke_questions.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/emf_player.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/shipped_cards.h"
#include "tests/support/temp_dir.h"

namespace pelgrum {
namespace {

namespace fs = std::filesystem;

// Card names that the shipped library is expected to hold.
constexpr char kAdditionCard[] = "$小学数学题-二年级-加法综合练习";
constexpr char kStrokeCard[] = "$汉字笔画-一年级上册";

// Answers with the strokes separated by spaces and a closing ";". Any character not in the map
// gets "横 竖".
bool LookupStrokes(const std::wstring* request, std::wstring* reply) {
    static const std::map<std::wstring, std::wstring> strokes = {
        {L"天", L"横 横 撇 捺"}, {L"人", L"撇 捺"}, {L"口", L"竖 横折 横"}, {L"日", L"竖 横折 横 横"}};
    auto found = strokes.find(*request);
    *reply = (found == strokes.end() ? L"横 竖" : found->second) + L";";
    return true;
}

// Three strokes for every character, labelled with the character as the program's host does.
bool LookupOutline(const std::wstring* request, std::wstring* reply) {
    *reply = L"#" + *request +
             L"#0:(100,200) (150,200) (150,800) (100,800)1:(150,200) (800,200) (800,260) (150,260)"
             L"2:(150,740) (800,740) (800,800) (150,800)";
    return true;
}

// Reads a little-endian 32-bit value at `at`. For example, bytes 0E 00 00 00 give 14. The last
// byte is widened to uint32_t before the shift by 24, so the shift cannot overflow a signed int.
uint32_t U32(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Checks the EMF header and then walks the records. The header gives type 1 at offset 0, the "
// EMF" signature at 40, the file size at 48 and the record count at 52. Every record needs a size
// of at least 8 and a multiple of 4 that stays inside the file. The last record must be EOF.
void ExpectValidEmf(const fs::path& path, int32_t width = kPageWidth, int32_t height = kPageHeight) {
    SCOPED_TRACE(path.string());
    const std::string bytes = ReadFileBytes(path);
    // 108 bytes is the smallest header these checks read from.
    ASSERT_GE(bytes.size(), 108u);
    EXPECT_EQ(U32(bytes, 0), 1u);  // EMR_HEADER
    EXPECT_EQ(bytes.substr(40, 4), " EMF");
    EXPECT_EQ(U32(bytes, 48), bytes.size());
    // The frame of the page on the reference screen, in hundredths of a millimetre: 12400 x 17550
    // for the program's 496 x 702.
    EXPECT_EQ(U32(bytes, 32), static_cast<uint32_t>(width) * 25u);
    EXPECT_EQ(U32(bytes, 36), static_cast<uint32_t>(height) * 25u);
    size_t at = 0;
    uint32_t records = 0;
    uint32_t last = 0;
    while (at < bytes.size()) {
        // Each record's size sits at offset 4, after its type.
        const uint32_t size = U32(bytes, at + 4);
        ASSERT_GE(size, 8u);
        ASSERT_EQ(size % 4, 0u);
        ASSERT_LE(at + size, bytes.size());
        last = U32(bytes, at);
        at += size;
        ++records;
    }
    EXPECT_EQ(records, U32(bytes, 52));
    EXPECT_EQ(last, 14u);  // EMR_EOF
}

// Plays the file into a recording DC with the reference screen and the card font metrics, over the
// program's 496 x 702 page. If the file cannot be read, the result is empty and the expectation
// has already failed.
std::vector<kvr::DrawCall> PlayBack(const fs::path& path) {
    std::unique_ptr<kvr::EnhMetaFile> emf = kvr::EnhMetaFile::FromFile(PathToWide(path));
    EXPECT_TRUE(emf);
    kvr::RecordingDC dc(ReferenceScreenFacts(), &CardFontMetrics());
    if (emf) {
        EXPECT_TRUE(kvr::PlayEnhMetaFile(dc, *emf, {0, 0, 496, 702}));
    }
    return dc.Calls();
}

void ExpectSameCalls(const std::vector<kvr::DrawCall>& played, const std::vector<kvr::DrawCall>& drawn) {
    ASSERT_EQ(played.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Stops at the first differing call and prints both calls.
        ASSERT_EQ(played[i], drawn[i])
            << i << ": " << kvr::Describe(played[i]) << " vs " << kvr::Describe(drawn[i]);
    }
}

class CardFiles : public ShippedCards {
  protected:
    void SetUp() override {
        ShippedCards::SetUp();
        // Nothing is set up if the shipped card setup already failed fatally.
        if (HasFatalFailure()) return;
        SetRandomClock(FixedClock);
        SetBihuaFunc(LookupStrokes, LookupOutline);
    }
    void TearDown() override {
        SetBihuaFunc(nullptr, nullptr);
        SetRandomClock(nullptr);
        ShippedCards::TearDown();
    }

    bool Generate(const std::string& card) {
        // Seed counter 3 before every card, so Redraw repeats exactly these draws.
        SetSeedCounter(3);
        return GenerateCard(kvr::Utf8ToWide(card), Question(), Answer());
    }
    fs::path Question() const { return dir_.path() / "localTmpTika_1.wmf"; }
    fs::path Answer() const { return dir_.path() / "localTmpAns_1.wmf"; }

    // The card drawn once more, with the same draws, onto recorded pages.
    std::vector<std::vector<kvr::DrawCall>> Redraw(const std::string& card) {
        SetSeedCounter(3);
        return RecordCard(kvr::Utf8ToWide(card), Question(), Answer());
    }

    // Returns the calls the question page plays back to.
    std::vector<kvr::DrawCall> CheckCard(const std::string& card) {
        EXPECT_TRUE(Generate(card)) << card;
        ExpectValidEmf(Question());
        ExpectValidEmf(Answer());
        std::vector<kvr::DrawCall> question = PlayBack(Question());
        std::vector<kvr::DrawCall> answer = PlayBack(Answer());
        // RecordCard returns the answer page first and the question page second, as compared
        // below.
        const std::vector<std::vector<kvr::DrawCall>> drawn = Redraw(card);
        EXPECT_EQ(drawn.size(), 2u);
        if (drawn.size() == 2) {
            ExpectSameCalls(answer, drawn[0]);
            ExpectSameCalls(question, drawn[1]);
        }
        return question;
    }
};

TEST_F(CardFiles, AdditionCardPlaysBackAsDrawn) {
    // The question page carries the pictures, the title and twenty questions.
    const std::vector<kvr::DrawCall> question = CheckCard(kAdditionCard);
    size_t texts = 0;
    for (const kvr::DrawCall& call : question) texts += call.kind == kvr::DrawCall::Kind::Text;
    // The test's lower bound for the question page: two pictures, the title and four texts for
    // each of twenty questions.
    EXPECT_GE(texts, 2u + 1u + 20u * 4u);
}

TEST_F(CardFiles, StrokeCardPlaysBackAsDrawn) {
    const std::vector<kvr::DrawCall> question = CheckCard(kStrokeCard);
    size_t glyphStrokes = 0;
    for (const kvr::DrawCall& call : question) glyphStrokes += call.kind == kvr::DrawCall::Kind::Polygons;
    EXPECT_GE(glyphStrokes, 4u * 2u);
}

TEST_F(CardFiles, StrokeCardWithoutTheHostsDataFails) {
    // Nothing to ask about truthfully: the program then fetches the card from the service.
    SetBihuaFunc(nullptr, nullptr);
    EXPECT_FALSE(Generate(kStrokeCard));
    // Stroke names without outlines are still not enough for a card.
    SetBihuaFunc(LookupStrokes, nullptr);
    EXPECT_FALSE(Generate(kStrokeCard));
}

TEST_F(CardFiles, OtherAdditionCardsAreWritten) {
    for (const char* card : {"$小学数学题-四年级-小数加法", "$小学数学题-五年级-分数加法",
                             "$小学数学题-一年级-20以内进位加法"}) {
        EXPECT_TRUE(Generate(card)) << card;
        ExpectValidEmf(Question());
        ExpectValidEmf(Answer());
    }
}

// Page sizes no card can be laid out on are refused before anything is drawn; the program's page and
// print pages are written.
TEST_F(CardFiles, PageSizesWithoutRoomForACardOrBeyondTheLayoutsIntegersAreRefused) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t width, height;
        const char* what;
    } refused[] = {
        {1, 1, "a dot"},
        {0, 702, "no width"},
        {496, 0, "no height"},
        {-496, 702, "negative width"},
        {496, -702, "negative height"},
        {495, 702, "narrower than the program's page"},
        {496, 640, "shorter than a Letter sheet of its width"},
        {2480, 3000, "between Letter and square"},
        {4960, 702, "wide and short"},
        {496, kMaxPageHeight + 1, "taller than the largest page"},
        {496, 8103712, "height whose A4 millimetres overflow"},
        {42949673, 60753000, "width whose A4 millimetres overflow"},
        {kMax, 1, "the widest line"},
        {kMax, kMax, "the largest numbers"},
    };
    for (const char* card : {kAdditionCard, kStrokeCard, "$提高注意力-数独"}) {
        for (const auto& size : refused) {
            SetSeedCounter(3);
            // Each refused size must fail and leave neither file behind.
            EXPECT_FALSE(GenerateCard(kvr::Utf8ToWide(card), Question(), Answer(), size.width, size.height))
                << card << ", " << size.what;
            EXPECT_FALSE(fs::exists(Question()) || fs::exists(Answer())) << card << ", " << size.what;
        }
        for (const auto& [width, height] :
             {std::pair{496, 702}, std::pair{2480, 3508}, std::pair{2550, 3300}}) {
            SetSeedCounter(3);
            EXPECT_TRUE(GenerateCard(kvr::Utf8ToWide(card), Question(), Answer(), width, height))
                << card << ", " << width << " x " << height;
            ExpectValidEmf(Question(), width, height);
            ExpectValidEmf(Answer(), width, height);
            // Removed so the next card's refused sizes start with no files present.
            fs::remove(Question());
            fs::remove(Answer());
        }
    }
}

// Another program reads the files: LibreOffice, where it is installed, turns every page of both
// cards into a picture with ink on it.
TEST_F(CardFiles, LibreOfficeConvertsEveryPage) {
    // Skipped when no libreoffice command is found on the path.
    if (std::system("command -v libreoffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    const struct {
        const char* card;
        const char* prefix;
        int ink;  // dark pixels at least
    } cards[] = {{kAdditionCard, "addition", 2000}, {kStrokeCard, "stroke", 300}};
    std::string files;
    for (const auto& c : cards) {
        ASSERT_TRUE(Generate(c.card)) << c.card;
        fs::copy_file(Question(), dir_.path() / (std::string(c.prefix) + "_q.emf"));
        fs::copy_file(Answer(), dir_.path() / (std::string(c.prefix) + "_a.emf"));
        files += std::string(" ") + c.prefix + "_q.emf " + c.prefix + "_a.emf";
    }
    // The user profile is placed inside the temporary folder, and all four files are converted in
    // one run.
    const std::string command =
        "cd '" + dir_.path().string() + "' && libreoffice -env:UserInstallation=file://" +
        (dir_.path() / "profile").string() + " --headless --convert-to png" + files + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& c : cards) {
        for (const char* page : {"_q.png", "_a.png"}) {
            const fs::path path = dir_.path() / (std::string(c.prefix) + page);
            QImage png(QString::fromStdString(path.string()));
            ASSERT_FALSE(png.isNull()) << path;
            int dark = 0;
            for (int y = 0; y < png.height(); ++y) {
                // Pixels with gray below 128 count as ink.
                for (int x = 0; x < png.width(); ++x) dark += qGray(png.pixel(x, y)) < 128;
            }
            EXPECT_GT(dark, c.ink) << path;
        }
    }
}

}  // namespace
}  // namespace pelgrum
