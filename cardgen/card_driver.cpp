#include "cardgen/card_driver.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "cardgen/generators/factors_multiples.h"
#include "cardgen/library/library_files.h"
#include "cardgen/library/library_limits.h"
#include "cardgen/library/question_registry.h"
#include "cardgen/pages/card_renderer.h"
#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/cs_object.h"
#include "cardgen/runtime/cs_random.h"
#include "platform/files/app_dir.h"

namespace pelgrum {

namespace {

// Removes the page files the renderer opened unless the pages were written completely, so a
// failed or interrupted card never leaves a partial file behind, nor takes away what it never wrote.
class PageFilesGuard {
  public:
    explicit PageFilesGuard(const GenerationContext& context) : context_(context) {}
    ~PageFilesGuard() {
        if (kept_) return;
        std::error_code ignored;
        if (context_.questionFileOpened) std::filesystem::remove(WidePath(context_.questionPath), ignored);
        if (context_.answerFileOpened) std::filesystem::remove(WidePath(context_.answerPath), ignored);
    }
    bool Keep(bool written) {
        kept_ = written;
        return written;
    }

  private:
    const GenerationContext& context_;
    bool kept_ = false;
};

constexpr int32_t kDistinctQuestionDraws = 100;

// A text as its whole numbers, sorted, and what lies around them, each number held by one mark:
// texts that differ only in the order of their numbers read the same.
std::pair<std::wstring, std::vector<std::wstring>> NumbersAsSet(const std::wstring& text) {
    std::pair<std::wstring, std::vector<std::wstring>> read;
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            read.first += text[i++];
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        read.first += L'\uFFFC';
        read.second.push_back(text.substr(start, i - start));
    }
    std::sort(read.second.begin(), read.second.end());
    return read;
}

// `unordered` for questions about a set of numbers, where "58和46" repeats "46和58".
bool SameSide(const ElementList& a, const ElementList& b, bool unordered) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [unordered](const DisplayElement& x, const DisplayElement& y) {
                          if (x.kind != y.kind) return false;
                          return unordered ? NumbersAsSet(x.text) == NumbersAsSet(y.text) : x.text == y.text;
                      });
}

bool SameQuestion(const Question& a, const Question& b, bool unordered) {
    return SameSide(a.questionSide, b.questionSide, unordered) &&
           SameSide(a.answerSide, b.answerSide, unordered);
}

// Whether the questions of a key ask about a set of numbers. Those kinds have one template line.
bool KeyHasUnorderedNumbers(const std::wstring& key) {
    std::vector<QuestionTemplate> templates;
    return FindTemplates(key, templates) && templates.size() == 1 && HasUnorderedNumbers(templates.front());
}

// Cards that the layout cannot divide up, or whose keys the catalogue line does not hold.
bool IsDegenerate(const CardInfo& card, CardCategory category) {
    if (!CardLimitProblem(card, category == CardCategory::kAttention).empty()) return true;
    return card.templateKeys.empty() || card.keyCount > static_cast<int32_t>(card.templateKeys.size());
}

// The file a page path writes into. weakly_canonical leaves a last link whose target does not exist
// yet as it stands, so such links are followed here first; as many as the system itself follows.
std::filesystem::path PageFileTarget(const std::wstring& page, std::error_code& error) {
    constexpr int kMaxLinks = 40;
    std::filesystem::path path = WidePath(page);
    for (int links = 0; links < kMaxLinks; ++links) {
        std::error_code missing;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, missing))) break;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return {};
        path = path.parent_path() / target;
    }
    return std::filesystem::weakly_canonical(path, error);
}

// Both spellings of one file, "a/./q.emf" beside "a/q.emf" or a link beside its target (also one
// that does not exist yet), count as one.
bool SamePageFile(const std::wstring& question, const std::wstring& answer) {
    if (question == answer) return true;
    std::error_code error;
    const std::filesystem::path q = PageFileTarget(question, error);
    if (error) return false;
    const std::filesystem::path a = PageFileTarget(answer, error);
    if (error) return false;
    return q == a || std::filesystem::equivalent(q, a, error);
}

bool GenerateMathCard(GenerationContext& context, const CardInfo& card) {
    std::vector<Question> questions;
    if (!GenerateMathQuestions(context, card, questions)) return false;
    PageFilesGuard files(context);
    return files.Keep(ActiveCardRenderer().RenderMathCard(context, card, questions));
}

bool GenerateStrokeCard(GenerationContext& context, const CardInfo& card) {
    std::vector<Question> questions;
    if (!GenerateStrokeQuestions(context, card, questions)) return false;
    PageFilesGuard files(context);
    return files.Keep(ActiveCardRenderer().RenderStrokeCard(context, card, questions));
}

bool GenerateAttentionCard(GenerationContext& context, const CardInfo& card) {
    context.scale = static_cast<float>(static_cast<double>(kDesignPageWidth) / context.pageWidth);
    std::vector<AttentionQuestion> questions;
    if (!GenerateAttentionQuestions(context, card, questions)) return false;
    std::vector<std::wstring> rulesLines;
    // Without its rules file the card would come out without the words that say what to do.
    if (!ReadKeyedSection(context.baseDir, kRulesFile, card.text[2], rulesLines)) return false;
    PageFilesGuard files(context);
    return files.Keep(ActiveCardRenderer().RenderAttentionCard(context, card, rulesLines, questions));
}

}  // namespace

CardCategory CardCategoryOf(const std::wstring& cardName) {
    if (cardName.find(L"小学数学题") != std::wstring::npos) return CardCategory::kMath;
    if (cardName.find(L"汉字笔画") != std::wstring::npos) return CardCategory::kStrokes;
    if (cardName.find(L"提高注意力") != std::wstring::npos) return CardCategory::kAttention;
    return CardCategory::kNone;
}

bool IsCardPageSize(int32_t pageWidth, int32_t pageHeight) {
    if (pageWidth < kMinPageWidth || pageHeight > kMaxPageHeight) return false;
    // (height + 1/2) / (width - 1/2) at least Letter's proportion, in whole numbers.
    return (2 * int64_t{pageHeight} + 1) * kSquattestPageWidth >=
           (2 * int64_t{pageWidth} - 1) * kSquattestPageHeight;
}

bool GenerateTikaCard(const std::wstring& baseDir, const std::wstring& cardName, const CardRequest& request) {
    ArrayListSelfTest();
    CSRandom::Reseed();
    GenerationContext context;
    // Cards come only from the tables of the folder named.
    if (!LoadTiKaInfor(baseDir) || !LoadTikaLib(baseDir) || !LoadConcentrationLib(baseDir)) return false;
    context.baseDir = baseDir;
    return GenerateCard(cardName, context, request);
}

bool GenerateCard(const std::wstring& cardName, GenerationContext& context, const CardRequest& request) {
    if (!IsCardPageSize(request.pageWidth, request.pageHeight) ||
        SamePageFile(request.questionPath, request.answerPath))
        return false;
    auto found = g_cardInfoMap.find(cardName);
    if (found == g_cardInfoMap.end()) return false;
    const CardInfo card = found->second;
    const CardCategory category = CardCategoryOf(cardName);
    if (category == CardCategory::kNone || IsDegenerate(card, category)) return false;
    context.drawHeadPicture = request.drawHeadPicture;
    context.drawBottomPicture = request.drawBottomPicture;
    context.pageWidth = request.pageWidth;
    context.pageHeight = request.pageHeight;
    context.scale = static_cast<float>(static_cast<double>(request.pageWidth) / kDesignPageWidth);
    context.questionPath = request.questionPath;
    context.answerPath = request.answerPath;
    switch (category) {
        case CardCategory::kMath:
            return GenerateMathCard(context, card);
        case CardCategory::kStrokes:
            return GenerateStrokeCard(context, card);
        case CardCategory::kAttention:
            return GenerateAttentionCard(context, card);
        case CardCategory::kNone:
            break;
    }
    return false;
}

bool GenerateMathQuestions(GenerationContext& context, const CardInfo& card,
                           std::vector<Question>& questions) {
    questions.clear();
    if (card.questionCount < 1 || card.templateKeys.empty()) return false;
    const int32_t keyCount = static_cast<int32_t>(card.templateKeys.size());
    std::vector<bool> keyUnordered;
    for (const std::wstring& key : card.templateKeys) keyUnordered.push_back(KeyHasUnorderedNumbers(key));
    std::vector<bool> unordered;  // per question on the card
    for (int32_t q = 0; q < card.questionCount; ++q) {
        Question question;
        bool asSet = false;
        // A question already on the card is drawn again while the kinds may still offer another;
        // a small pool keeps its repeats.
        for (int32_t draw = 0; draw < kDistinctQuestionDraws; ++draw) {
            const auto k = static_cast<size_t>(CSRandom::Next(0, keyCount));
            if (!GenerateQuestion(question, context.baseDir, card.templateKeys[k], 0)) {
                questions.clear();
                return false;
            }
            asSet = keyUnordered[k];
            bool repeated = false;
            for (size_t i = 0; i < questions.size() && !repeated; ++i)
                repeated = SameQuestion(questions[i], question, asSet && unordered[i]);
            if (!repeated) break;
        }
        questions.push_back(std::move(question));
        unordered.push_back(asSet);
    }
    return true;
}

bool GenerateStrokeQuestions(GenerationContext& context, const CardInfo& card,
                             std::vector<Question>& questions) {
    questions.clear();
    if (card.questionCount < 1 || card.templateKeys.empty()) return false;
    Question all;
    if (!GenerateQuestion(all, context.baseDir, card.templateKeys.front(), card.questionCount)) return false;
    // Five elements a character on each side; a question that ran out of characters cannot be cut.
    const size_t needed = static_cast<size_t>(card.questionCount) * kStrokeElementsPerQuestion;
    if (all.questionSide.size() < needed || all.answerSide.size() < needed) return false;
    for (int32_t q = 0; q < card.questionCount; ++q) {
        const auto first = static_cast<ptrdiff_t>(q) * kStrokeElementsPerQuestion;
        Question question;
        question.questionSide.assign(all.questionSide.begin() + first,
                                     all.questionSide.begin() + first + kStrokeElementsPerQuestion);
        question.answerSide.assign(all.answerSide.begin() + first,
                                   all.answerSide.begin() + first + kStrokeElementsPerQuestion);
        questions.push_back(std::move(question));
    }
    return true;
}

bool GenerateAttentionQuestions(GenerationContext& context, const CardInfo& card,
                                std::vector<AttentionQuestion>& questions) {
    questions.clear();
    if (card.questionCount < 1 || card.templateKeys.empty()) return false;
    // Counts that the card's grid has no room for.
    AttentionItem item;
    if (FindAttentionItem(card.templateKeys.front(), item) && !AttentionItemLimitProblem(item, &card).empty())
        return false;
    for (int32_t q = 0; q < card.questionCount; ++q) {
        AttentionQuestion question;
        if (!GenerateAttentionQuestion(question, card.templateKeys.front(), context.baseDir)) {
            questions.clear();
            return false;
        }
        questions.push_back(std::move(question));
    }
    return true;
}

}  // namespace pelgrum
