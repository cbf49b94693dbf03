#include "cardgen/pages/page_card_renderer.h"

#include "cardgen/card_driver.h"
#include "cardgen/pages/attention_layout.h"
#include "cardgen/pages/attention_sheet.h"
#include "cardgen/pages/card_layout.h"
#include "cardgen/pages/math_fit.h"
#include "cardgen/pages/math_sheet.h"

namespace pelgrum {

namespace {

// Both pages are closed however the drawing ends, an error of the runtime included, and the
// context learns which files were opened: those are the ones a failed card removes.
class OpenPages {
  public:
    OpenPages(GenerationContext& context, const PageRecorderFactory& recorder)
        : context_(context),
          pages_(CreatePageMetafiles({0, 0, context.pageWidth, context.pageHeight}, context.questionPath,
                                     context.answerPath, recorder)) {}
    ~OpenPages() {
        if (!closed_) ClosePageMetafiles(*pages_);
        context_.questionFileOpened = pages_->question.fileOpened;
        context_.answerFileOpened = pages_->answer.fileOpened;
    }
    OpenPages(const OpenPages&) = delete;
    OpenPages& operator=(const OpenPages&) = delete;

    PageMetafiles& Pages() { return *pages_; }
    bool Close() {
        closed_ = true;
        return ClosePageMetafiles(*pages_);
    }

  private:
    GenerationContext& context_;
    std::unique_ptr<PageMetafiles> pages_;
    bool closed_ = false;
};

}  // namespace

bool PageCardRenderer::RenderMathCard(GenerationContext& context, const CardInfo& card,
                                      const std::vector<Question>& questions) {
    RegionList regions;
    const BodyText body =
        LayoutFittingMathPage(regions, card, context.layout, context.pageWidth, context.pageHeight,
                              context.baseDir, context.scale, questions);
    OpenPages pages(context, recorder_);
    DrawMathSheet(pages.Pages(), context.layout, context.baseDir, card, questions, regions,
                  context.drawHeadPicture, context.drawBottomPicture, body);
    return pages.Close();
}

bool PageCardRenderer::RenderStrokeCard(GenerationContext& context, const CardInfo& card,
                                        const std::vector<Question>& questions) {
    RegionList regions;
    LayoutStrokePage(regions, card, context.layout, context.pageWidth, context.pageHeight, context.baseDir,
                     context.scale);
    OpenPages pages(context, recorder_);
    DrawStrokeSheet(pages.Pages(), card, regions, context.scale, questions);
    return pages.Close();
}

bool PageCardRenderer::RenderAttentionCard(GenerationContext& context, const CardInfo& card,
                                           const std::vector<std::wstring>& rulesLines,
                                           const std::vector<AttentionQuestion>& questions) {
    RegionList regions;
    LayoutAttentionPage(regions, context.layout, static_cast<int32_t>(rulesLines.size()), card,
                        context.scale);
    // A layout kind or size without a preset has nowhere to put its exercise: the card fails rather
    // than coming out as a page of rules alone.
    if (!IsAttentionLayoutKind(card.text[3]) || regions.size() < 3 + AttentionExerciseBlocks(card.text[3]))
        return false;
    OpenPages pages(context, recorder_);
    DrawAttentionSheet(rulesLines, pages.Pages(), card, questions, regions, context.scale);
    return pages.Close();
}

}  // namespace pelgrum
