// The shipped catalogue: every arithmetic key gives questions whose answers the exact evaluator
// confirms, every mathematics card writes both pages, LibreOffice reads the answers back, and the
// rounding cards read back from their files say what each item asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "cardgen/card_driver.h"
#include "cardgen/library/library_files.h"
#include "cardgen/library/question_generators.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pages/page_metafiles.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/emf_player.h"
#include "platform/gdi/recording_dc.h"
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

// The answer side reads "expression sign result", and a "≈" then says what it keeps: the result
// must be the expression's value, or its rounding for "≈", or "q......r" for a division with a
// remainder.
void CheckAnswerSide(ElementList side, const std::string& where) {
    if (!side.empty() && side.back().text.starts_with(L"（")) side.pop_back();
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

// The texts of a recorded page in the order they were drawn, from the one after the card's title.
std::vector<std::wstring> TextsAfterTitle(const std::vector<kvr::DrawCall>& page, const std::wstring& title) {
    std::vector<std::wstring> texts;
    bool titled = false;
    for (const kvr::DrawCall& call : page) {
        if (call.kind != kvr::DrawCall::Kind::Text) continue;
        if (titled) texts.push_back(call.text.text);
        titled = titled || call.text.text.starts_with(title);
    }
    EXPECT_TRUE(titled) << Narrow(title);
    return texts;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// A conversion item read back from a page: the form it asks for, the texts it shows before its
// sign, the sign, and the texts after the sign (the answer, then any note in brackets).
struct ConversionItem {
    std::wstring wanted;
    std::vector<std::wstring> shown;
    std::wstring sign;
    std::vector<std::wstring> answer;
};

const std::set<std::wstring> kWantedForms = {L"化成小数：", L"化成分数：", L"化成百分数："};

// Each item begins with the form it asks for.
std::vector<ConversionItem> ConversionItems(const std::vector<std::wstring>& texts) {
    std::vector<ConversionItem> items;
    for (const std::wstring& text : texts) {
        if (kWantedForms.contains(text)) {
            items.push_back({text, {}, {}, {}});
        } else if (items.empty()) {
            ADD_FAILURE() << "no wanted form before \"" << Narrow(text) << "\"";
            items.push_back({});
        } else if (text == L"=" || text == L"≈") {
            items.back().sign = text;
        } else if (!text.starts_with(L"（")) {
            (items.back().sign.empty() ? items.back().shown : items.back().answer).push_back(text);
        }
    }
    return items;
}

// "0.25", "3", "1,4", "2,1,4" or "12.5%" as what a child reads: a decimal, a whole number, a
// fraction or a percentage.
enum class Form { kDecimal, kWhole, kFraction, kPercent, kUnreadable };

Form FormOf(const std::vector<std::wstring>& texts) {
    if (texts.size() == 2 || texts.size() == 3) {
        for (const std::wstring& t : texts)
            if (t.empty() || !std::all_of(t.begin(), t.end(), IsDigit)) return Form::kUnreadable;
        return Form::kFraction;
    }
    if (texts.size() != 1 || texts[0].empty()) return Form::kUnreadable;
    const std::wstring& t = texts[0];
    if (t.back() == L'%') return ParseNumber(t.substr(0, t.size() - 1)) ? Form::kPercent : Form::kUnreadable;
    if (!ParseNumber(t)) return Form::kUnreadable;
    return t.find(L'.') == std::wstring::npos ? Form::kWhole : Form::kDecimal;
}

std::optional<Exact> ValueOf(const std::vector<std::wstring>& texts) {
    std::wstring joined;
    for (const std::wstring& t : texts) joined += (joined.empty() ? L"" : L",") + t;
    if (!joined.empty() && joined.back() == L'%') {
        const std::optional<Exact> v = ParseNumber(joined.substr(0, joined.size() - 1));
        return v ? std::optional<Exact>(*v * Exact::Of(1, 100)) : std::nullopt;
    }
    return ParseNumber(joined);
}

std::string ItemText(const ConversionItem& item) {
    std::wstring s = item.wanted;
    for (const std::wstring& t : item.shown) s += t + L" ";
    s += item.sign + L" ";
    for (const std::wstring& t : item.answer) s += t + L" ";
    return Narrow(s);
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

    // The texts of both pages of one draw of a card, read back as drawn: answer page first.
    std::pair<std::vector<std::wstring>, std::vector<std::wstring>> ReadPages(const std::wstring& card,
                                                                              int32_t draw) {
        SetSeedCounter(100 + draw);
        const auto pages = RecordCard(card, dir_.path() / "q.wmf", dir_.path() / "a.wmf");
        EXPECT_EQ(pages.size(), 2u) << Narrow(card) << " draw " << draw;
        if (pages.size() != 2u) return {};
        const std::wstring& title = g_cardInfoMap[card].text[2];
        return {TextsAfterTitle(pages[0], title), TextsAfterTitle(pages[1], title)};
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

constexpr wchar_t kConversionCard[] = L"$小学数学题-六年级-分数小数和百分数的互化";
constexpr int32_t kDrawsRead = 60;

// The card mixes every direction, so a fraction, a decimal or a percentage alone does not say what
// to turn it into: each item names the form, and its answer is in that form.
TEST_F(ArithmeticCards, ConversionCardNamesTheWantedFormOfEveryItem) {
    const size_t perCard = static_cast<size_t>(g_cardInfoMap[kConversionCard].questionCount);
    std::map<std::wstring, int> asked;
    for (int32_t draw = 0; draw < kDrawsRead; ++draw) {
        const auto [answerPage, questionPage] = ReadPages(kConversionCard, draw);
        const std::vector<ConversionItem> answers = ConversionItems(answerPage);
        const std::vector<ConversionItem> questions = ConversionItems(questionPage);
        ASSERT_EQ(answers.size(), perCard) << "draw " << draw;
        ASSERT_EQ(questions.size(), perCard) << "draw " << draw;
        for (size_t i = 0; i < perCard; ++i) {
            const ConversionItem& item = answers[i];
            SCOPED_TRACE("draw " + std::to_string(draw) + ": " + ItemText(item));
            EXPECT_EQ(questions[i].wanted, item.wanted);
            EXPECT_EQ(questions[i].shown, item.shown);
            EXPECT_EQ(questions[i].answer, std::vector<std::wstring>{L"□"});
            ++asked[item.wanted];
            const Form shown = FormOf(item.shown);
            const Form answer = FormOf(item.answer);
            if (item.wanted == L"化成百分数：") {
                EXPECT_EQ(answer, Form::kPercent);
                EXPECT_NE(shown, Form::kPercent);
            } else if (item.wanted == L"化成小数：") {
                EXPECT_TRUE(answer == Form::kDecimal || answer == Form::kWhole);
                EXPECT_TRUE(shown == Form::kFraction || shown == Form::kPercent);
            } else {
                EXPECT_TRUE(answer == Form::kFraction || answer == Form::kWhole);
                EXPECT_TRUE(shown == Form::kDecimal || shown == Form::kPercent);
            }
            if (item.sign == L"=") {
                EXPECT_EQ(ValueOf(item.answer), ValueOf(item.shown));
            }
        }
    }
    EXPECT_EQ(asked.size(), kWantedForms.size());
}

// "0.5 = 50/100" gives the decimal places it does not have: a decimal becomes a fraction over its own
// tenths, hundredths or thousandths, or fewer when reduced.
TEST_F(ArithmeticCards, ConversionCardTurnsADecimalIntoAFractionOverItsOwnPlaces) {
    int decimalsToFractions = 0;
    for (int32_t draw = 0; draw < kDrawsRead; ++draw) {
        for (const ConversionItem& item : ConversionItems(ReadPages(kConversionCard, draw).first)) {
            if (FormOf(item.shown) != Form::kDecimal || FormOf(item.answer) != Form::kFraction) continue;
            SCOPED_TRACE("draw " + std::to_string(draw) + ": " + ItemText(item));
            ++decimalsToFractions;
            const std::wstring& decimal = item.shown[0];
            long long power = 1;
            for (size_t places = decimal.size() - decimal.find(L'.') - 1; places > 0; --places) power *= 10;
            EXPECT_EQ(power % std::stoll(item.answer.back()), 0);
            EXPECT_EQ(ValueOf(item.answer), ValueOf(item.shown));
        }
    }
    EXPECT_GT(decimalsToFractions, 100);
}

// A list or a bracket wider than its line is broken after a separator or between characters, never
// inside a number, and no line begins with a closing bracket or mark.
TEST_F(ArithmeticCards, ListedAnswersBreakOnlyBetweenNumbers) {
    const wchar_t* const cards[] = {L"$小学数学题-五年级-因数和倍数", L"$小学数学题-五年级-最小公倍数",
                                    L"$小学数学题-五年级-最大公约数"};
    int broken = 0;
    int multiplesOfTwo = 0;
    for (const wchar_t* card : cards) {
        for (int32_t draw = 0; draw < kDrawsRead; ++draw) {
            const auto [answerPage, questionPage] = ReadPages(card, draw);
            for (const std::vector<std::wstring>* page : {&answerPage, &questionPage}) {
                for (size_t i = 0; i < page->size(); ++i) {
                    const std::wstring& text = (*page)[i];
                    SCOPED_TRACE(Narrow(card) + " draw " + std::to_string(draw) + ": \"" + Narrow(text) +
                                 "\"");
                    ASSERT_FALSE(text.empty());
                    multiplesOfTwo += text.starts_with(L"2的倍数有(2,");
                    const std::wstring_view closing = L")）。，、,";
                    EXPECT_EQ(closing.find(text.front()), std::wstring_view::npos);
                    if (i == 0) continue;
                    // Each item is one text, so a text that does not end its item goes on below.
                    const std::wstring& before = (*page)[i - 1];
                    const bool continued = before.back() != L'。' && before.back() != L')';
                    broken += continued;
                    if (continued) {
                        EXPECT_FALSE(IsDigit(before.back()) && IsDigit(text.front())) << Narrow(before);
                    }
                }
            }
        }
    }
    EXPECT_GT(multiplesOfTwo, 0);
    EXPECT_GT(broken, 0);
}

// "15、9和15": the numbers of one question differ, and the answer is their least common multiple or
// greatest common divisor.
TEST_F(ArithmeticCards, CommonMultipleAndDivisorQuestionsNameDifferentNumbers) {
    const struct {
        const wchar_t* card;
        bool multiple;
    } cards[] = {{L"$小学数学题-五年级-最小公倍数", true}, {L"$小学数学题-五年级-最大公约数", false}};
    for (const auto& c : cards) {
        int items = 0;
        for (int32_t draw = 0; draw < kDrawsRead * 2; ++draw) {
            std::wstring page;
            for (const std::wstring& text : ReadPages(c.card, draw).first) page += text;
            // "12和18(36)15、9和45(45)": each item ends with its bracketed answer.
            for (size_t start = 0, close; (close = page.find(L')', start)) != std::wstring::npos;
                 start = close + 1) {
                const std::wstring item = page.substr(start, close - start);
                SCOPED_TRACE(Narrow(c.card) + " draw " + std::to_string(draw) + ": " + Narrow(item));
                const size_t open = item.find(L'(');
                ASSERT_NE(open, std::wstring::npos);
                std::vector<long long> numbers;
                for (size_t at = 0; at < open;) {
                    const size_t end = item.find_first_of(L"、和(", at);
                    numbers.push_back(std::stoll(item.substr(at, end - at)));
                    at = end + 1;
                }
                ++items;
                EXPECT_EQ(std::set<long long>(numbers.begin(), numbers.end()).size(), numbers.size());
                long long value = c.multiple ? 1 : 0;
                for (long long n : numbers) value = c.multiple ? std::lcm(value, n) : std::gcd(value, n);
                EXPECT_EQ(std::stoll(item.substr(open + 1)), value);
            }
        }
        EXPECT_EQ(items, kDrawsRead * 2 * g_cardInfoMap[c.card].questionCount);
    }
}

// The numbers a question of 最大公约数 or 最小公倍数 asks about, in increasing order: "58和46(     )"
// gives 46, 58.
std::vector<long long> AskedNumbers(const std::wstring& question) {
    std::vector<long long> numbers;
    const size_t open = question.find(L'(');
    for (size_t at = 0; at < open;) {
        const size_t end = question.find_first_of(L"、和(", at);
        numbers.push_back(std::stoll(question.substr(at, end - at)));
        at = end + 1;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// "46和58" and "58和46" ask the same: a page of common multiples or divisors names each set of
// numbers once.
TEST_F(ArithmeticCards, CommonMultipleAndDivisorPagesAskEachSetOfNumbersOnce) {
    GenerationContext context;
    context.baseDir = BaseDir();
    for (const wchar_t* card : {L"$小学数学题-五年级-最小公倍数", L"$小学数学题-五年级-最大公约数"}) {
        for (uint32_t draw = 0; draw < 40; ++draw) {
            SCOPED_TRACE(Narrow(card) + " draw " + std::to_string(draw));
            CSRandom::Seed(7919u * draw + 1u);
            std::vector<Question> questions;
            ASSERT_TRUE(GenerateMathQuestions(context, g_cardInfoMap[card], questions));
            std::set<std::vector<long long>> asked;
            for (const Question& q : questions) {
                ASSERT_FALSE(q.questionSide.empty());
                EXPECT_TRUE(asked.insert(AskedNumbers(q.questionSide[0].text)).second)
                    << Narrow(q.questionSide[0].text);
            }
        }
    }
}

// Only questions about a set of numbers ignore the order of their numbers: from six orders of three
// sets, a page of common divisors shows each set before it repeats one, and a page of a commutative
// law shows each order.
TEST_F(ArithmeticCards, OnlyQuestionsAboutASetOfNumbersIgnoreTheirOrder) {
    auto anyOrder = [](const QuestionTemplate&) {
        static const wchar_t* const kOrders[] = {L"1和2", L"2和1", L"1和3", L"3和1", L"2和3", L"3和2"};
        const std::wstring numbers = kOrders[CSRandom::Next(0, 6)];
        auto q = std::make_unique<Question>();
        q->questionSide = {{numbers + L"(     )", L"汉字"}};
        q->answerSide = {{numbers + L"(1)", L"汉字答案"}};
        return q;
    };
    QuestionGenerators generators = BuiltInQuestionGenerators();
    generators.factorsMultiples = anyOrder;
    generators.operationLaw = anyOrder;
    ScopedGenerators use(generators, BuiltInAttentionGenerators());
    const struct {
        const wchar_t* key;
        bool asSets;
        size_t distinct;  // the first questions of a page that differ
    } cases[] = {{L"最大公约数", true, 3}, {L"加法交换律", false, 6}};
    GenerationContext context;
    context.baseDir = BaseDir();
    for (const auto& c : cases) {
        CardInfo card;
        card.questionCount = 6;
        card.templateKeys = {c.key};
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(Narrow(c.key) + " seed " + std::to_string(seed));
            CSRandom::Seed(seed);
            std::vector<Question> questions;
            ASSERT_TRUE(GenerateMathQuestions(context, card, questions));
            ASSERT_EQ(questions.size(), 6u);
            std::set<std::wstring> texts;
            std::set<std::vector<long long>> sets;
            for (size_t i = 0; i < c.distinct; ++i) {
                texts.insert(questions[i].questionSide[0].text);
                sets.insert(AskedNumbers(questions[i].questionSide[0].text));
            }
            EXPECT_EQ(c.asSets ? sets.size() : texts.size(), c.distinct);
        }
    }
}

// A page read back from its file as a teacher reads it: the texts of each cell that holds an item
// (more than one text), in drawing order.
using Cell = std::vector<std::wstring>;

std::vector<Cell> PageCells(const fs::path& file) {
    std::unique_ptr<kvr::EnhMetaFile> emf = kvr::EnhMetaFile::FromFile(PathToWide(file));
    EXPECT_TRUE(emf) << file;
    if (!emf) return {};
    kvr::RecordingDC dc(ReferenceScreenFacts(), &CardFontMetrics());
    EXPECT_TRUE(kvr::PlayEnhMetaFile(dc, *emf, {0, 0, kPageWidth, kPageHeight}));
    std::vector<std::pair<kvr::RECT, Cell>> cells;
    for (const kvr::DrawCall& call : dc.Calls()) {
        if (call.kind != kvr::DrawCall::Kind::Text || !call.text.clip) continue;
        const kvr::RECT& clip = *call.text.clip;
        // Each text is clipped from where it starts to the end of its cell.
        auto same = [&clip](const auto& cell) {
            return cell.first.top == clip.top && cell.first.right == clip.right &&
                   cell.first.bottom == clip.bottom;
        };
        auto found = std::find_if(cells.begin(), cells.end(), same);
        if (found == cells.end()) found = cells.insert(cells.end(), {clip, {}});
        found->second.push_back(call.text.text);
    }
    std::vector<Cell> items;
    for (auto& [clip, cell] : cells)
        if (cell.size() > 1) items.push_back(std::move(cell));
    return items;
}

std::string CellText(const Cell& cell) {
    std::string s;
    for (const std::wstring& text : cell) s += Narrow(text) + " ";
    return s;
}

// What a note after a rounding keeps: decimal places, or minus the zeros of 精确到十位, 百位, ...
std::optional<int> NotePlaces(const std::wstring& note) {
    static const std::map<std::wstring, int> kNotes = {
        {L"（保留整数）", 0},    {L"（保留一位小数）", 1}, {L"（保留两位小数）", 2}, {L"（保留三位小数）", 3},
        {L"（精确到十位）", -1}, {L"（精确到百位）", -2},  {L"（精确到千位）", -3},  {L"（精确到万位）", -4},
    };
    auto found = kNotes.find(note);
    if (found == kNotes.end()) return std::nullopt;
    return found->second;
}

int PlacesOf(const std::wstring& number) {
    const size_t point = number.find(L'.');
    return point == std::wstring::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

Exact Rounded(Exact value, int places) {
    if (places >= 0) return testing::RoundedHalfUp(value, places);
    __int128 unit = 1;
    for (int i = 0; i < -places; ++i) unit *= 10;
    return testing::RoundedHalfUp(value * Exact::Of(1, unit), 0) * Exact::Of(unit, 1);
}

struct ItemCounts {
    int approximate = 0;
    int exact = 0;
    int rewritten = 0;
};

// One item as its question and answer cells show it: the question is the answer with one blank, and
// says all the answer needs: what a rounding keeps (with "≈" only on a changed result, "=" on an exact
// one, never on a number that is its own answer) and how many places a rewritten decimal gets.
void CheckItem(const Cell& question, const Cell& answer, ItemCounts& counts) {
    SCOPED_TRACE(CellText(answer));
    ASSERT_EQ(question.size(), answer.size()) << CellText(question);
    int blanks = 0;
    for (size_t i = 0; i < answer.size(); ++i) {
        if (question[i] == answer[i]) continue;
        ++blanks;
        EXPECT_TRUE(question[i] == L"(   )" || question[i] == L"□") << CellText(question);
    }
    EXPECT_EQ(blanks, 1) << CellText(question);

    static const std::map<std::wstring, std::wstring> kSigns = {
        {L"+", L"加号"}, {L"-", L"减号"}, {L"×", L"乘号"}, {L"÷", L"除号"}};
    size_t first = 0;
    std::wstring form;
    if (answer.front().ends_with(L"：")) form = answer[first++];
    const auto sign = std::find_if(answer.begin(), answer.end(),
                                   [](const std::wstring& text) { return text == L"=" || text == L"≈"; });
    ASSERT_TRUE(sign != answer.end() && sign + 1 != answer.end());
    std::vector<std::wstring> tokens;
    for (auto it = answer.begin() + static_cast<std::ptrdiff_t>(first); it != sign; ++it)
        tokens.push_back(kSigns.count(*it) ? kSigns.at(*it) : *it);
    const std::wstring& result = *(sign + 1);
    std::optional<int> kept;
    __int128 unit = 1;
    for (auto it = sign + 2; it != answer.end(); ++it) {
        if (*it == L"万" || *it == L"亿") {
            unit = *it == L"万" ? 10000 : 100000000;
        } else {
            kept = NotePlaces(*it);
            ASSERT_TRUE(kept) << "what follows the answer: " << Narrow(*it);
        }
    }
    if (result.find(L"......") != std::wstring::npos) return;  // a remainder, checked with the expression
    std::optional<Exact> value = ExactEvaluator::Evaluate(tokens);
    const std::optional<Exact> printed = ParseNumber(result);
    ASSERT_TRUE(value && printed);
    *value = *value * Exact::Of(1, unit);

    if (*sign == L"≈") {
        ++counts.approximate;
        EXPECT_NE(printed->Text(), value->Text()) << "≈ on an exact result";
        ASSERT_TRUE(kept) << "≈ without what it keeps";
        EXPECT_EQ(printed->Text(), Rounded(*value, *kept).Text());
        // The places asked for stay, trailing zeros too (99.0, 2.00).
        EXPECT_EQ(PlacesOf(result), std::max(*kept, 0));
    } else {
        ++counts.exact;
        EXPECT_FALSE(kept) << "a rounding that is its own answer";
        EXPECT_EQ(printed->Text(), value->Text());
    }
    // An answer with more places than its number (71.4 = 71.400) is asked for ahead of the item.
    if (tokens.size() == 1 && PlacesOf(result) > PlacesOf(tokens[0])) {
        ++counts.rewritten;
        const wchar_t* const kCounts[] = {L"", L"一", L"两", L"三", L"四"};
        ASSERT_LT(PlacesOf(result), 5);
        EXPECT_EQ(Narrow(form), Narrow(std::wstring(L"改写成") + kCounts[PlacesOf(result)] + L"位小数："));
    }
}

TEST_F(ArithmeticCards, RoundingAndRewritingItemsSayWhatTheyAskAndKeepIt) {
    const struct {
        const wchar_t* card;
        bool rewrites;
    } cards[] = {
        {L"$小学数学题-四年级-化简数和近似数", true},
        {L"$小学数学题-五年级-小数乘法", false},
        {L"$小学数学题-三年级-除法综合练习", false},
    };
    const fs::path q = dir_.path() / "q.emf";
    const fs::path a = dir_.path() / "a.emf";
    for (const auto& c : cards) {
        SCOPED_TRACE(Narrow(c.card));
        ItemCounts counts;
        for (int32_t draw = 0; draw < 40; ++draw) {
            SCOPED_TRACE("draw " + std::to_string(draw));
            SetSeedCounter(3 + draw);
            ASSERT_TRUE(GenerateCard(c.card, q, a));
            const std::vector<Cell> questions = PageCells(q);
            const std::vector<Cell> answers = PageCells(a);
            ASSERT_EQ(questions.size(), answers.size());
            ASSERT_GE(answers.size(), 20u);
            for (size_t i = 0; i < answers.size(); ++i) CheckItem(questions[i], answers[i], counts);
        }
        EXPECT_GT(counts.approximate, 0);
        EXPECT_GT(counts.exact, 0);
        if (c.rewrites) {
            EXPECT_GT(counts.rewritten, 0);
        }
    }
}

}  // namespace
}  // namespace pelgrum
