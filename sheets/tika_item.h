// The exercise-card sheet ("题卡") and the card set ("题卡集"): every set of a card comes as a
// question and an answer metafile, made by the card generator or fetched from the service in one
// transaction, and each is played over a whole printable page (its aspect kept) with the set's
// number under it. A card set's content lists its cards, one id a line; each is printed in turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/emf_player.h"
#include "platform/ui/msg_bridge.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_item.h"
#include "sheets/sheet_transfer.h"

inline constexpr wchar_t kUnknownCardText[] = L"抱歉，未知类型，找不到该资源！";
inline constexpr wchar_t kEmptyCardSetText[] = L"抱歉，该题卡集中没有题卡！";
inline constexpr wchar_t kUnreadableCardText[] = L"抱歉，题卡文件无法读取，请稍后再试！";

// The largest rectangle of the picture's aspect inside the area, centred in it.
kvr::RECT FitPictureRect(const kvr::EnhMetaFile& picture, const kvr::RECT& area);
// Plays metafile bytes into the rectangle with their aspect kept; false when they are no metafile.
bool PlayMetafileBytes(kvr::DeviceContext& dc, const kvr::RECT& rect, int size, const unsigned char* bytes);

// The cards a card set's content names: the text before the first tab of each line, trimmed, empty
// lines skipped.
std::vector<std::wstring> ParseCardSetList(const std::wstring& text);
// Whether a card's answer page shows anything its question page does not, its heading marked
// "答案" aside: some attention cards come with an answer page that only repeats the rules.
bool AnswerPageHoldsAnswers(const kvr::EnhMetaFile& question, const kvr::EnhMetaFile& answer);

class TikaItem : public SheetItem {
  public:
    TikaItem() = default;
    TikaItem(const TikaItem&) = delete;
    TikaItem& operator=(const TikaItem&) = delete;

    // category "题卡" or "题卡集"; segment −1 and no parent: the modal download window, else attached
    // to the open window under that segment. 1 when every page has its metafile.
    int Prepare(const std::wstring& category, const std::wstring& resourceId, int segment = -1,
                const MsgTarget& parent = MsgTarget());
    bool Prepare(const SheetRequest& request) override {
        return Prepare(request.category, request.resourceId, request.segment, request.parent) == 1;
    }
    void UseTransfer(const SheetTransfer& where) override { transfer = where; }
    void TakeOptions(const PrintOptions& options) override {
        answers = options.answers;
        sets = options.sets;
        pageNumbers = options.pageNumbers;
    }
    void SetPageNumbers(bool on) override { pageNumbers = on ? 1 : 0; }
    void SetupDevice(const kvr::DeviceContext& dc) override;
    // Page n from 1: the metafile over the printable area and its number; nothing beyond the count.
    void DrawPage(kvr::DeviceContext& dc, int page) override;
    // Frees every page's metafile.
    void ReleaseBuffers() override;

    int PageCount() const override { return static_cast<int>(pages_.size()); }
    // The number printed under page n (the set's number: both pages of a set share it).
    int PageNumber(int page) const;
    // The page's metafile; null beyond the count.
    const kvr::EnhMetaFile* Picture(int page) const;
    const PageFrame& Frame() const { return frame_; }
    int FooterMargin() const { return footerMargin_; }
    int LeftMm() const { return leftMm_; }
    int TopMm() const { return topMm_; }
    int BottomMm() const { return bottomMm_; }

    // Print options, copied in before Prepare.
    int sets = 1;
    int pageNumbers = 1;
    int answers = 1;
    SheetTransfer transfer;

  private:
    struct Page {
        std::unique_ptr<kvr::EnhMetaFile> picture;
        int number = 0;
    };
    int Fetch(const std::wstring& resourceId, const std::vector<std::wstring>& cards, int segment,
              const MsgTarget& parent);

    PageFrame frame_;
    int footerMargin_ = 0;
    int leftMm_ = 0;
    int topMm_ = 0;
    int bottomMm_ = 27;
    double scale_ = 1.0;
    kvr::LogFont font_ = SheetFont(L"仿宋");
    std::vector<Page> pages_;
};
