// The shipped catalogue: every arithmetic key gives questions whose answers the exact evaluator
// confirms, every mathematics card writes both pages, and LibreOffice reads the answers back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cardgen/library/library_files.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"
#include "tests/cardgen/generators/arithmetic_test_kit.h"
#include "tests/cardgen/shipped_cards.h"

namespace pelgrum {
namespace {

namespace fs = std::filesystem;
using testing::Exact;
using testing::ExactEvaluator;
using testing::ParseNumber;

std::string Narrow(const std::wstring& text) {
    return kvr::WideToUtf8(text);
}

std::string SideText(const ElementList& side) {
    std::string s;
    for (const DisplayElement& e : side) s += Narrow(e.text) + " ";
    return s;
}

// The answer side reads "expression sign result": the result must be the expression's value, or
// its rounding for "≈", or "q......r" for a division with a remainder.
void CheckAnswerSide(const ElementList& side, const std::string& where) {
    size_t sign = 0;
    while (sign < side.size() && side[sign].text != L"等号" && side[sign].text != L"约等号") ++sign;
    ASSERT_LT(sign + 1, side.size()) << where;
    ASSERT_EQ(sign + 2, side.size()) << where;
    std::vector<std::wstring> tokens;
    for (size_t i = 0; i < sign; ++i) tokens.push_back(side[i].text);
    const std::optional<Exact> value = ExactEvaluator::Evaluate(tokens);
    ASSERT_TRUE(value) << where;
    const std::wstring result = side.back().text;
    const size_t dots = result.find(L"......");
    if (dots != std::wstring::npos) {
        const long long q = std::stoll(result.substr(0, dots));
        const long long r = std::stoll(result.substr(dots + 6));
        const long long divisor = std::stoll(tokens[2]);
        EXPECT_EQ(std::stoll(tokens[0]), divisor * q + r) << where;
        EXPECT_TRUE(r >= 1 && r < divisor) << where;
        return;
    }
    const std::optional<Exact> printed = ParseNumber(result);
    ASSERT_TRUE(printed) << where;
    if (side[sign].text == L"约等号") {
        const size_t point = result.find(L'.');
        const int places = point == std::wstring::npos ? 0 : static_cast<int>(result.size() - point - 1);
        EXPECT_EQ(printed->Text(), testing::RoundedHalfUp(*value, places).Text()) << where;
    } else {
        EXPECT_EQ(printed->Text(), value->Text()) << where;
    }
}

class ArithmeticCards : public ShippedCards {
  protected:
    void SetUp() override {
        ShippedCards::SetUp();
        if (HasFatalFailure()) return;
        SetRandomClock(FixedClock);
        ASSERT_TRUE(LoadTiKaInfor(BaseDir()));
        ASSERT_TRUE(LoadTikaLib(BaseDir()));
    }
    void TearDown() override {
        SetRandomClock(nullptr);
        ShippedCards::TearDown();
    }

    std::wstring BaseDir() const { return PathToWide(base_); }

    std::vector<std::wstring> MathCards() const {
        std::vector<std::wstring> cards;
        for (const auto& [name, card] : g_cardInfoMap)
            if (name.find(L"小学数学题") != std::wstring::npos) cards.push_back(name);
        return cards;
    }

    bool Generate(const std::wstring& card, const fs::path& question, const fs::path& answer) {
        SetSeedCounter(3);
        return GenerateCard(card, question, answer);
    }
};

TEST_F(ArithmeticCards, EveryKeyOfEveryMathematicsCardGivesRightAnswers) {
    const std::vector<std::wstring> cards = MathCards();
    ASSERT_GE(cards.size(), 16u);
    std::set<std::wstring> keys;
    for (const std::wstring& card : cards)
        for (const std::wstring& key : g_cardInfoMap[card].templateKeys) keys.insert(key);
    for (const std::wstring& key : keys) {
        SCOPED_TRACE(Narrow(key));
        std::vector<QuestionTemplate> templates;
        ASSERT_TRUE(FindTemplates(key, templates));
        const std::wstring type = templates.front().text[0];
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            CSRandom::Seed(seed * 7919u);
            Question question;
            ASSERT_TRUE(GenerateQuestion(question, BaseDir(), key, 1)) << "seed " << seed;
            ASSERT_FALSE(question.questionSide.empty());
            if (type == L"算式") CheckAnswerSide(question.answerSide, SideText(question.answerSide));
        }
    }
}

TEST_F(ArithmeticCards, EveryMathematicsCardWritesBothPages) {
    for (const std::wstring& card : MathCards()) {
        SCOPED_TRACE(Narrow(card));
        for (int round = 0; round < 3; ++round) {
            const fs::path q = dir_.path() / "q.wmf";
            const fs::path a = dir_.path() / "a.wmf";
            fs::remove(q);
            fs::remove(a);
            ASSERT_TRUE(Generate(card, q, a));
            EXPECT_GT(fs::file_size(q), 1000u);
            EXPECT_GT(fs::file_size(a), 1000u);
        }
    }
}

// LibreOffice, where it is installed, turns answer pages into PDF whose text holds every answer
// that was generated for the card.
TEST_F(ArithmeticCards, LibreOfficeReadsTheAnswers) {
    if (std::system("command -v libreoffice > /dev/null 2>&1 && command -v pdftotext > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    const struct {
        const wchar_t* card;
        const char* prefix;
    } cards[] = {
        {L"$小学数学题-二年级-减法综合练习", "subtraction"},
        {L"$小学数学题-三年级-多位数乘法", "multiplication"},
        {L"$小学数学题-三年级-除法综合练习", "division"},
        {L"$小学数学题-二年级-乘法口诀", "table"},
        {L"$小学数学题-三年级-四则混合运算", "mixed"},
    };
    std::map<std::string, std::vector<std::string>> answers;
    std::string files;
    for (const auto& c : cards) {
        // Every generated expression's result is remembered through a wrapped generator slot.
        QuestionGenerators recorded = BuiltInQuestionGenerators();
        std::vector<std::string>& expected = answers[c.prefix];
        recorded.expression = [&expected](const QuestionTemplate& t) {
            std::unique_ptr<ArrayList> list = BuiltInQuestionGenerators().expression(t);
            if (list) expected.push_back(Narrow((*list)[list->Count() - 1].ToString()));
            return list;
        };
        auto table = BuiltInQuestionGenerators().multiplicationTable;
        recorded.multiplicationTable = [&expected, table] {
            std::unique_ptr<Question> q = table();
            std::string rhyme = Narrow(q->answerSide[2].text);
            rhyme.erase(
                std::remove_if(rhyme.begin(), rhyme.end(), [](char ch) { return ch == ' ' || ch == '"'; }),
                rhyme.end());
            expected.push_back(rhyme);
            return q;
        };
        ScopedGenerators use(recorded, BuiltInAttentionGenerators());
        const fs::path q = dir_.path() / (std::string(c.prefix) + "_q.emf");
        const fs::path a = dir_.path() / (std::string(c.prefix) + "_a.emf");
        ASSERT_TRUE(Generate(c.card, q, a)) << c.prefix;
        files += " " + a.filename().string();
    }
    const std::string command =
        "cd '" + dir_.path().string() + "' && libreoffice -env:UserInstallation=file://" +
        (dir_.path() / "profile").string() + " --headless --convert-to pdf" + files + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& c : cards) {
        SCOPED_TRACE(c.prefix);
        const fs::path pdf = dir_.path() / (std::string(c.prefix) + "_a.pdf");
        const fs::path text = dir_.path() / (std::string(c.prefix) + "_a.txt");
        ASSERT_EQ(std::system(("pdftotext -raw '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
        std::ifstream in(text);
        std::stringstream read;
        read << in.rdbuf();
        std::string page = read.str();
        page.erase(std::remove_if(page.begin(), page.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
                   page.end());
        ASSERT_FALSE(answers[c.prefix].empty());
        for (const std::string& answer : answers[c.prefix])
            EXPECT_NE(page.find(answer), std::string::npos) << answer;
    }
}

}  // namespace
}  // namespace pelgrum
