/*
 * Prints question cards from metafile pictures fetched in one transfer run. Prepare resolves a
 * single card, or the cards a card set lists. Fetch queues steps for every card and set: a
 * file-name step, the question file, an optional answer file and, once, a margin step. It then
 * turns the bytes into pages, dropping answer pages that AnswerPageHoldsAnswers finds empty.
 * DrawPage fits each picture to the page and adds the set's number.
 */
#include "sheets/tika_item.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/gdi/recording_dc.h"
#include "platform/text/string_helpers.h"
#include "platform/ui/prompt_provider.h"
#include "service/session/service_session.h"
#include "service/transfer/block_transfer.h"
#include "service/transfer/download_wnd.h"
#include "service/transfer/trans_manager.h"
#include "sheets/sheet_categories.h"

using namespace kvr;

namespace {

// The card's name as the download window shows it: the id after its last "/".
std::wstring DisplayName(const std::wstring& id) {
    const int slash = FindLastSlash(id);
    // With no slash the whole id is shown; "a/b/c" shows "c".
    return slash < 0 ? id : id.substr(slash + 1);
}

// Width and height of the picture in its own units: its frame when it has one, else its bounds.
void PictureSize(const EnhMetaFile& picture, double& width, double& height) {
    const EmfHeader& h = picture.Header();
    // Any 32-bit corners: the differences are taken in double.
    width = static_cast<double>(h.frame.right) - h.frame.left;
    height = static_cast<double>(h.frame.bottom) - h.frame.top;
    // A frame with no extent falls back to the inclusive bounds, hence the + 1: bounds 0 to 99
    // give a width of 100.
    if (width <= 0 || height <= 0) {
        width = static_cast<double>(h.bounds.right) - h.bounds.left + 1.0;
        height = static_cast<double>(h.bounds.bottom) - h.bounds.top + 1.0;
    }
}

// What one set of one card brings in: its file names and bytes.
struct SetFiles {
    std::wstring card;
    bool withAnswer = true;
    int number = 0;
    std::wstring question;
    std::wstring answer;
    std::unique_ptr<unsigned char[]> questionBytes;
    std::unique_ptr<unsigned char[]> answerBytes;
    int questionSize = 0;
    int answerSize = 0;
};

std::unique_ptr<EnhMetaFile> ReadPicture(const std::unique_ptr<unsigned char[]>& bytes, int size) {
    // Absent or empty bytes give null, which Fetch treats as an unreadable page.
    if (!bytes || size <= 0) return nullptr;
    return EnhMetaFile::FromBytes(std::span<const uint8_t>(bytes.get(), static_cast<size_t>(size)));
}

}  // namespace

RECT FitPictureRect(const EnhMetaFile& picture, const RECT& area) {
    double width = 0;
    double height = 0;
    PictureSize(picture, width, height);
    // A picture without size, or an empty area, is not scaled; the whole area is returned.
    if (width <= 0 || height <= 0 || area.IsEmpty()) return area;
    // Uniform scale by the tighter side, then centred: a 200 × 100 picture in a 100 × 100 area
    // scales by 0.5 to 100 × 50, placed 25 down.
    const double scale = std::min(area.Width() / width, area.Height() / height);
    const int w = static_cast<int>(std::lround(width * scale));
    const int h = static_cast<int>(std::lround(height * scale));
    const int left = area.left + (area.Width() - w) / 2;
    const int top = area.top + (area.Height() - h) / 2;
    return RECT{left, top, left + w, top + h};
}

bool PlayMetafileBytes(DeviceContext& dc, const RECT& rect, int size, const unsigned char* bytes) {
    if (bytes == nullptr || size <= 0) return false;
    const auto picture = EnhMetaFile::FromBytes(std::span<const uint8_t>(bytes, static_cast<size_t>(size)));
    return picture && PlayEnhMetaFile(dc, *picture, FitPictureRect(*picture, rect));
}

std::vector<std::wstring> ParseCardSetList(const std::wstring& text) {
    std::vector<std::wstring> lines;
    SplitLines(text, lines);
    std::vector<std::wstring> cards;
    for (const std::wstring& line : lines) {
        // A card is the text before the line's first tab, trimmed; lines that come out empty are
        // skipped.
        std::wstring card = TrimBlanks(line.substr(0, line.find(L'\t')));
        while (!card.empty() && (card.back() == L'\r' || card.back() == L' ')) card.pop_back();
        if (!card.empty()) cards.push_back(card);
    }
    return cards;
}

bool AnswerPageHoldsAnswers(const EnhMetaFile& question, const EnhMetaFile& answer) {
    // Both pages played alike onto one recorded A4 page; a call of the answer page that the question
    // page also makes shows nothing new. The printable area is the one a page frame starts from.
    const PageFrame printable;
    const DeviceFacts page =
        DeviceFacts::Page(600, 4960, 7016, 100, 100, printable.pageWidth, printable.pageHeight);
    const RECT area{0, 0, printable.pageWidth, printable.pageHeight};
    RecordingDC questionDc(page);
    RecordingDC answerDc(page);
    PlayEnhMetaFile(questionDc, question, FitPictureRect(question, area));
    PlayEnhMetaFile(answerDc, answer, FitPictureRect(answer, area));
    const std::vector<DrawCall>& asked = questionDc.Calls();
    auto askedText = [&](const std::wstring& text) {
        return std::any_of(asked.begin(), asked.end(), [&](const DrawCall& call) {
            return call.kind == DrawCall::Kind::Text && call.text.text == text;
        });
    };
    static const std::wstring kAnswerMark = L"答案";
    for (const DrawCall& call : answerDc.Calls()) {
        // Calls equal to any the question page made are shared drawing and are ignored.
        if (std::find(asked.begin(), asked.end(), call) != asked.end()) continue;
        const std::wstring& text = call.text.text;
        // The only new call allowed is a text made of an asked text plus "答案", such as a heading
        // "第一题" becoming "第一题答案"; anything else means the page holds answers.
        const bool heading = call.kind == DrawCall::Kind::Text && text.size() > kAnswerMark.size() &&
                             text.ends_with(kAnswerMark) &&
                             askedText(text.substr(0, text.size() - kAnswerMark.size()));
        if (!heading) return true;
    }
    return false;
}

int TikaItem::Prepare(const std::wstring& category, const std::wstring& resourceId, int segment,
                      const MsgTarget& parent) {
    // Pages are released first, so every failure below leaves the item with no pages.
    ReleaseBuffers();
    std::vector<std::wstring> cards;
    if (category == kCategoryCard) {
        cards.push_back(resourceId);
    } else if (category == kCategoryCardSet) {
        std::wstring text;
        std::vector<std::wstring> unused;
        // A card set's content is its card list; a failed read returns 0 without a message.
        if (transfer.OpenSession()->GetContent(resourceId, false, text, unused) != 1) return 0;
        cards = ParseCardSetList(text);
        if (cards.empty()) {
            KvrMessageBox(kEmptyCardSetText, L"", MB_OK);
            return 0;
        }
    } else {
        KvrMessageBox(kUnknownCardText, L"", MB_OK);
        return 0;
    }
    return Fetch(resourceId, cards, segment, parent);
}

int TikaItem::Fetch(const std::wstring& resourceId, const std::vector<std::wstring>& cards, int segment,
                    const MsgTarget& parent) {
    // The steps write into this storage from the row thread; it outlives the manager.
    std::vector<SetFiles> files(cards.size() * static_cast<size_t>(std::max(sets, 0)));
    std::vector<int> margins;
    std::wstring headPicture, headRatio, bottomPicture, bottomRatio;

    CWSTransManager manager;
    transfer.Apply(manager);
    const std::wstring kind =
        resourceId.find(L"汉字笔画") != std::wstring::npos ? L"获取汉字笔画题卡“" : L"获取数学题卡“";
    manager.title = ShortenQuotedName(kind + DisplayName(resourceId) + L"”");

    size_t next = 0;
    for (const std::wstring& card : cards) {
        const std::wstring t = DisplayName(card);
        for (int k = 1; k <= sets; ++k) {
            SetFiles& set = files[next];
            set.card = card;
            set.withAnswer = answers != 0;
            // The number runs over all slots, 1 to cards × sets, and is the page number printed
            // later.
            set.number = static_cast<int>(++next);
            const std::wstring p = L"(第" + IntToWString(k) + L"/" + IntToWString(sets) + L"页)";

            // This step fills the question and answer file names that the file steps queued after
            // it read, so it must come first.
            auto* name = new WSTO_GetTikaFileName(L"GetTikaFileName", L"生成题卡“" + t + L"”" + p, &manager);
            name->resId = &set.card;
            name->tikaFile = &set.question;
            name->answerFile = &set.answer;
            name->headPicture = &headPicture;
            name->headRatio = &headRatio;
            name->bottomPicture = &bottomPicture;
            name->bottomRatio = &bottomRatio;
            manager.operations.push_back(name);

            // Margins are fetched once, for the first card, and apply to every page.
            if (next == 1) {
                auto* margin =
                    new WSTO_GetPageMargin(L"GetWmfPageMargin", L"获取题卡“" + t + L"”页边距", &manager);
                margin->resId = card;
                margin->kind = kCategoryCard;
                margin->margins = &margins;
                manager.operations.push_back(margin);
            }

            auto* question = new WSTO_GetBinFile_B(L"PrintWmf", L"获取题卡“" + t + L"”" + p, &manager);
            question->fileName = &set.question;
            question->data = &set.questionBytes;
            question->size = &set.questionSize;
            question->fileType = 0;
            manager.operations.push_back(question);

            if (set.withAnswer) {
                auto* answer = new WSTO_GetBinFile_B(L"PrintWmf", L"获取题卡“" + t + L"”答案" + p, &manager);
                answer->fileName = &set.answer;
                answer->data = &set.answerBytes;
                answer->size = &set.answerSize;
                answer->fileType = 0;
                manager.operations.push_back(answer);
            }
        }
    }
    if (!CWSTransManager::Execute_PT(parent, &manager, false, segment)) return 0;

    // With fewer than three values, the earlier margins stay.
    if (margins.size() >= 3) {
        leftMm_ = margins[0];
        topMm_ = margins[1];
        bottomMm_ = margins[2];
    }
    // A page whose metafile is missing or unreadable would print blank: refuse the card instead.
    // An answer page that adds nothing to its question page is not printed (nor paid for).
    std::vector<Page> pages;
    for (SetFiles& set : files) {
        pages.push_back({ReadPicture(set.questionBytes, set.questionSize), set.number});
        if (!set.withAnswer) continue;
        Page answer{ReadPicture(set.answerBytes, set.answerSize), set.number};
        // When either picture is missing, the answer page is kept, so the check below refuses the
        // card.
        const EnhMetaFile* question = pages.back().picture.get();
        if (question != nullptr && answer.picture != nullptr &&
            !AnswerPageHoldsAnswers(*question, *answer.picture))
            continue;
        pages.push_back(std::move(answer));
    }
    // One unreadable page refuses the whole request after a message.
    for (const Page& page : pages) {
        if (!page.picture) {
            KvrMessageBox(kUnreadableCardText, L"", MB_OK);
            return 0;
        }
    }
    pages_ = std::move(pages);
    return 1;
}

void TikaItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, leftMm_, topMm_, bottomMm_);
    footerMargin_ = MarginY(dc, 32);
}

void TikaItem::DrawPage(DeviceContext& dc, int page) {
    // Fetch stores only pages that have a picture, so the dereference below is guarded by this
    // range check alone.
    if (page < 1 || page > PageCount()) return;
    const Page& shown = pages_[page - 1];
    // The picture is fitted to the whole page rectangle from 0,0, not inside the margins.
    PlayEnhMetaFile(dc, *shown.picture,
                    FitPictureRect(*shown.picture, RECT{0, 0, frame_.pageWidth, frame_.pageHeight}));
    if (pageNumbers == 0) return;
    ScopedSheetFont font(dc, font_, Scaled(scale_, 100));
    RECT rect{frame_.leftMargin, frame_.pageHeight - footerMargin_, frame_.pageWidth - frame_.leftMargin,
              frame_.pageHeight};
    // shown.number is the slot number, so a question and its answer page print the same number.
    dc.DrawText(L"第 " + IntToWString(shown.number) + L" 页", rect, DT_CENTER);
}

void TikaItem::ReleaseBuffers() {
    pages_.clear();
}

int TikaItem::PageNumber(int page) const {
    return page < 1 || page > PageCount() ? 0 : pages_[page - 1].number;
}

const EnhMetaFile* TikaItem::Picture(int page) const {
    return page < 1 || page > PageCount() ? nullptr : pages_[page - 1].picture.get();
}
