/*
 * Fetches a plain text through the injected reader and draws it as one page: the title line, the
 * word-wrapped text below it in a scaled font, then the advert line.
 */
#include "sheets/wenben_item.h"

#include <utility>

using namespace kvr;

WenBenItem::WenBenItem(ContentReader reader) : reader_(std::move(reader)) {}

int WenBenItem::Prepare(const std::wstring& resourceId, const std::wstring& title) {
    title_ = title;
    text_.clear();
    // Any reader result other than 1 counts as failure; text_ is cleared first so text from an
    // earlier Prepare does not survive.
    return reader_(resourceId, text_) == 1 ? 1 : 0;
}

void WenBenItem::SetupDevice(const DeviceContext& dc) {
    SetupPageFrame(dc, frame_, scale_, 20, 20, 20);
}

void WenBenItem::DrawPage(DeviceContext& dc, int /*page*/) {
    DrawTitleLine(dc, frame_, font_, scale_, title_, Scaled(scale_, 300));
    frame_.topMargin += LengthX(dc, 13);
    {
        ScopedSheetFont font(dc, font_, Scaled(scale_, 120));
        RECT rect{frame_.leftMargin, frame_.topMargin, frame_.pageWidth - frame_.leftMargin,
                  frame_.pageHeight};
        dc.DrawText(text_, rect, DT_WORDBREAK | DT_EXTERNALLEADING);
    }
    DrawAdvertLine(dc, frame_, font_, scale_, advert_);
}
