#include "sheets/book_item.h"

#include <cwctype>
#include <utility>

#include "platform/text/string_helpers.h"
#include "platform/ui/prompt_provider.h"
#include "service/remote/remote_tables.h"
#include "service/session/glyph_coords.h"
#include "service/session/service_session.h"
#include "service/transfer/trans_manager.h"
#include "sheets/kewen_item.h"
#include "sheets/print/page_frame.h"
#include "sheets/sheet_kinds.h"

using namespace kvr;

namespace {

std::wstring Trimmed(std::wstring_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    return std::wstring(text.substr(begin, end - begin));
}

int CountOf(std::wstring_view text) {
    return LeadingInt(Trimmed(text));
}

// What a book step knows when it prepares the item of its line.
struct BookStep {
    const MsgTarget& window;  // the book's download window
    int segment;              // the line's segment in that window
    const BookLine& line;
    const std::wstring& title;  // as the service names it (lessons carry pinyin)
    const std::wstring& category;
    ServiceSession& session;
    const SheetTransfer& transfer;
};

// The glyph coordinates of the text's characters, attached to the book's window under the line's
// segment, one row.
bool FetchBookGlyphs(const BookStep& step, const std::wstring& text) {
    const GlyphCoordPlan plan = PlanGlyphCoordFetch(step.line.key, text, false);
    if (plan.steps.empty()) return true;
    CWSTransManager manager;
    step.transfer.Apply(manager);
    manager.title = plan.title;
    for (const GlyphCoordStep& glyphs : plan.steps) {
        auto* op = new WSTO_GetCoordsByWS(glyphs.name, glyphs.comment, &manager);
        op->chars = glyphs.characters;
        manager.operations.push_back(op);
    }
    return CWSTransManager::Execute_PT(step.window, &manager, false, step.segment);
}

// The progress of a step that runs no transaction of its own, shown under the line's segment.
void SendBookProgress(const BookStep& step, const wchar_t* text, double ratio) {
    if (step.window.IsGone() || step.segment == -1) return;
    ProgressInfo info;
    info.item.segId = step.segment;
    info.item.groupId = 0;
    info.item.ratio = ratio;
    info.item.text = text;
    info.item.typeCode = GetOperationTypeCode(L"PrintWenBen");
    SendNotifyMsg(KVR_DOWNLOAD_PROGRESS, step.window, &info);
}

// The options a book's line gives its item: the count is the pages, tables or sets; the parameter
// the lesson layout or the table size. The rest keep their defaults (the item's own page numbers are
// turned off when it is made: the book numbers its pages itself).
PrintOptions BookOptions(const BookLine& line) {
    PrintOptions options;
    options.pages = line.count;
    options.sets = line.count;
    options.answers = 1;
    const int parameter = LeadingInt(Trimmed(line.parameter));
    options.tableSize = parameter;
    options.lessonLayout = parameter >= KeWenItem::kReading && parameter <= KeWenItem::kCharactersOnly
                               ? parameter
                               : KeWenItem::kReading;
    return options;
}

// Makes and prepares the item of a book's line on the book's pool and library; null when that failed.
std::unique_ptr<SheetItem> PrepareBookPart(const SheetKind& kind, const BookStep& step) {
    SheetRequest request;
    request.category = step.category;
    request.resourceId = step.line.key;
    request.title = step.title;
    request.segment = step.segment;
    request.parent = step.window;
    if (kind.bookContent != BookContent::kNone) {
        if (step.session.GetContent(step.line.key, true, request.pageText, request.charPinyin) != 1)
            return nullptr;
        if (!FetchBookGlyphs(step, request.pageText)) return nullptr;
        if (kind.bookContent == BookContent::kAnnotatedText)
            SplitCharPinyin(step.title, request.title, request.titlePinyin);
    }
    if (kind.bookProgress != nullptr) SendBookProgress(step, kind.bookProgress, 0.0);
    std::unique_ptr<SheetItem> part = kind.make();
    part->UseTransfer(step.transfer);
    part->TakeOptions(BookOptions(step.line));
    part->SetPageNumbers(false);
    if (!part->Prepare(request)) return nullptr;
    if (kind.bookProgress != nullptr) SendBookProgress(step, kind.bookProgress, 1.0);
    return part;
}

// Whether the user goes on without the named parts.
bool AskToGoOnWithout(const std::vector<std::wstring>& parts) {
    std::wstring text = kEmptyBookPartsText;
    for (const std::wstring& part : parts) text += L"\n“" + part + L"”";
    text += L"\n\n";
    text += kEmptyBookPartsQuestion;
    return KvrMessageBox(text, L"", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

std::vector<BookLine> ParseBookList(const std::wstring& text) {
    std::vector<BookLine> lines;
    for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
        const std::wstring line = Trimmed(std::wstring_view(text).substr(start, end - start));
        if (line.empty()) continue;
        BookLine item;
        const size_t tab = line.find(L'\t');
        if (tab == std::wstring::npos) {
            item.count = CountOf(line);
        } else {
            item.key = Trimmed(std::wstring_view(line).substr(0, tab));
            const size_t tab2 = line.find(L'\t', tab + 1);
            item.count = CountOf(std::wstring_view(line).substr(
                tab + 1, tab2 == std::wstring::npos ? std::wstring::npos : tab2 - tab - 1));
            if (tab2 != std::wstring::npos) item.parameter = line.substr(tab2 + 1);
        }
        lines.push_back(std::move(item));
    }
    return lines;
}

void SplitCharPinyin(const std::wstring& annotated, std::wstring& title, std::vector<std::wstring>& pinyin) {
    // The splitter skips a leading marker character.
    SplitAnnotatedChars(L"~" + annotated, title, pinyin);
    pinyin.resize(title.size());
}

BoundBook::BoundBook() = default;
BoundBook::~BoundBook() = default;

void BoundBook::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    index_.clear();
    total_ = 0;
}

bool BoundBook::Load(const std::wstring& resourceId) {
    Clear();
    if (Fetch(resourceId)) return true;
    Clear();
    return false;
}

bool BoundBook::Fetch(const std::wstring& resourceId) {
    std::wstring text;
    std::vector<std::wstring> unused;
    if (transfer.OpenSession()->GetContent(resourceId, false, text, unused) != 1) return false;
    const std::vector<BookLine> lines = ParseBookList(text);
    {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.resize(lines.size());
    }

    const int slash = FindLastSlash(resourceId);
    CWSTransManager manager;
    transfer.Apply(manager);
    manager.title = L"获取合订本“" + (slash < 0 ? resourceId : resourceId.substr(slash + 1)) + L"”";
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* op = new WSTO_PrintBook(L"PrintBook", lines[i].key, &manager);
        op->book = this;
        op->line = i;
        op->item = lines[i];
        manager.operations.push_back(op);
    }
    manager.twoRows = true;
    if (!CWSTransManager::Execute_PT(MsgTarget(), &manager, true, -1)) return false;

    // The pages follow the list, whatever order the rows finished in.
    std::vector<std::wstring> empty;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (!entry.part) return false;
            const int pages = entry.part->PageCount();
            if (pages <= 0) {
                empty.push_back(lines[i].key);
                continue;
            }
            for (int p = 0; p < pages; ++p) index_.push_back({entry.category, i, total_});
            total_ += pages;
        }
    }
    // Leaving a part out silently would charge the rest as if it were the whole book. A book with no
    // page at all is reported as such by the printing.
    return empty.empty() || total_ == 0 || AskToGoOnWithout(empty);
}

bool BoundBook::AddBookItem(const MsgTarget& window, size_t line, const BookLine& item, int segment) {
    const std::unique_ptr<ServiceSession> session = transfer.OpenSession();
    std::wstring title;
    std::wstring category;
    if (session->GetTitleType(item.key, title, category) != 1) return false;
    const SheetKind* kind = FindSheetKind(category);
    if (kind == nullptr || !kind->inBook) return false;
    std::unique_ptr<SheetItem> part =
        PrepareBookPart(*kind, BookStep{window, segment, item, title, category, *session, transfer});
    if (!part) return false;
    if (onItemPrepared) onItemPrepared(line);
    std::lock_guard<std::mutex> hold(lock_);
    if (line >= entries_.size()) return false;
    entries_[line] = {category, std::move(part)};
    return true;
}

void BoundBook::DrawPage(DeviceContext& dc, int page) {
    if (page < 1 || page > static_cast<int>(index_.size())) return;
    const PageEntry& entry = index_[page - 1];
    SheetItem& part = *entries_[entry.line].part;
    part.SetupDevice(dc);
    part.DrawPage(dc, page - entry.firstPage);
    // Below the item's advertising line, at the foot of the printable area.
    const double scale = SheetScale(dc);
    const int width = dc.GetDeviceCaps(HORZRES);
    const int height = dc.GetDeviceCaps(VERTRES);
    ScopedSheetFont font(dc, SheetFont(L"仿宋"), Scaled(scale, 100));
    RECT rect{0, height - Scaled(scale, 130), width, height};
    dc.DrawText(L"第 " + IntToWString(page) + L" 页", rect, DT_CENTER);
}

void BoundBook::ReleaseBuffers() {
    for (Entry& entry : entries_) {
        if (entry.part) entry.part->ReleaseBuffers();
    }
}

void BoundBook::SetAdvert(const std::wstring& advert) {
    for (Entry& entry : entries_) {
        if (entry.part) entry.part->SetAdvert(advert);
    }
}

int WSTO_PrintBook::Execute(const MsgTarget& notify) {
    // A failed item ends the window: without the notice its row would never report done.
    if (book == nullptr || !book->AddBookItem(notify, line, item, segID)) return Fail(notify);
    return 1;
}
