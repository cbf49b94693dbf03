#include "sheets/book_item.h"

#include <algorithm>
#include <cwctype>
#include <type_traits>

#include "platform/text/string_helpers.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_lib.h"
#include "service/session/glyph_coords.h"
#include "service/session/service_session.h"
#include "service/transfer/trans_manager.h"
#include "sheets/jianbihua_item.h"
#include "sheets/jpg_item.h"
#include "sheets/kewen_item.h"
#include "sheets/puzzle_item.h"
#include "sheets/shuerte_item.h"
#include "sheets/shuxueti_item.h"
#include "sheets/szb_item.h"
#include "sheets/tika_item.h"
#include "sheets/wenben_item.h"
#include "sheets/zuoyeben_item.h"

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

// Outlines from the library the book's steps store them in.
OutlineReader LibraryOutlines(const SheetTransfer& transfer) {
    ZtResLib* lib = transfer.library;
    return [lib](wchar_t ch) {
        std::wstring text;
        GetCachedLkCoords(lib ? *lib : GlobalResLib(), ch, text);
        return text;
    };
}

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

// An item of any kind as a book part: its own device setup and page drawing.
template <class Item>
class ItemPart : public BookPart {
  public:
    template <class... Args>
    explicit ItemPart(Args&&... args) : item(std::forward<Args>(args)...) {}
    int PageCount() const override { return item.PageCount(); }
    void DrawPage(DeviceContext& dc, int page) override {
        item.SetupDevice(dc);
        if constexpr (std::is_same_v<Item, KeWenItem>) {
            item.DrawTitle(dc);
            item.DrawGrid(dc, page);
            item.DrawGlyphs(dc, page);
        } else if constexpr (std::is_same_v<Item, JpgItem>) {
            item.DrawPage(dc);
        } else {
            item.DrawPage(dc, page);
        }
    }
    void ReleaseBuffers() override {
        if constexpr (requires(Item & i) { i.ReleaseBuffers(); }) item.ReleaseBuffers();
    }
    void SetAdvert(const std::wstring& advert) override {
        if constexpr (requires(Item & i, const std::wstring& a) { i.SetAdvert(a); }) item.SetAdvert(advert);
    }
    Item item;
};

// The texts fetcher of an item kind, on the book's pool and library.
ContentTextsFetcher TextsFetcher(ContentTransfer kind, const SheetTransfer& transfer) {
    kind.where = transfer;
    return TransactionTextsFetcher(std::move(kind));
}

TransferSetup SetupOf(const SheetTransfer& transfer) {
    return [transfer](CWSTransManager& manager) { transfer.Apply(manager); };
}

std::unique_ptr<BookPart> MakeLesson(const BookStep& step) {
    std::wstring text;
    std::vector<std::wstring> pinyin;
    if (step.session.GetContent(step.line.key, true, text, pinyin) != 1) return nullptr;
    if (!FetchBookGlyphs(step, text)) return nullptr;
    auto part = std::make_unique<ItemPart<KeWenItem>>(LibraryOutlines(step.transfer));
    const int layout = LeadingInt(Trimmed(step.line.parameter));
    part->item.SetLayout(
        layout >= KeWenItem::kReading && layout <= KeWenItem::kCharactersOnly ? layout : KeWenItem::kReading);
    part->item.SetPageNumbers(false);
    std::wstring title;
    std::vector<std::wstring> titlePinyin;
    SplitCharPinyin(step.title, title, titlePinyin);
    part->item.Prepare(text, pinyin, title, titlePinyin);
    return part;
}

std::unique_ptr<BookPart> MakeTable(const BookStep& step) {
    std::wstring text;
    std::vector<std::wstring> pinyin;
    if (step.session.GetContent(step.line.key, true, text, pinyin) != 1) return nullptr;
    if (!FetchBookGlyphs(step, text)) return nullptr;
    auto part = std::make_unique<ItemPart<SZBItem>>(LibraryOutlines(step.transfer));
    part->item.Prepare(text, pinyin, step.title);
    return part;
}

std::unique_ptr<BookPart> MakeText(const BookStep& step) {
    SendBookProgress(step, L"获取所有文本……", 0.0);
    const SheetTransfer transfer = step.transfer;
    auto part =
        std::make_unique<ItemPart<WenBenItem>>([transfer](const std::wstring& id, std::wstring& text) {
            std::vector<std::wstring> unused;
            return transfer.OpenSession()->GetContent(id, false, text, unused) == 1 ? 1 : 0;
        });
    if (part->item.Prepare(step.line.key, step.title) != 1) return nullptr;
    SendBookProgress(step, L"获取所有文本……", 1.0);
    return part;
}

std::unique_ptr<BookPart> MakeCard(const BookStep& step) {
    auto part = std::make_unique<ItemPart<TikaItem>>();
    part->item.transfer = step.transfer;
    part->item.sets = step.line.count;
    part->item.answers = 1;
    // The book numbers its pages itself.
    part->item.pageNumbers = 0;
    if (part->item.Prepare(step.category, step.line.key, step.segment, step.window) != 1) return nullptr;
    return part;
}

std::unique_ptr<BookPart> MakePuzzle(const BookStep& step) {
    auto part = std::make_unique<ItemPart<PuzzleItem>>(TextsFetcher(PuzzleItem::Transfer(), step.transfer));
    part->item.SetPages(step.line.count);
    part->item.SetPageNumbers(false);
    if (part->item.Prepare(step.line.key, step.title, step.segment, step.window) != 1) return nullptr;
    return part;
}

std::unique_ptr<BookPart> MakeSchulte(const BookStep& step) {
    SendBookProgress(step, L"获取舒尔特表内容……", 0.0);
    const SheetTransfer transfer = step.transfer;
    auto part =
        std::make_unique<ItemPart<ShuErTeItem>>([transfer](const std::wstring& id, std::wstring& text) {
            std::vector<std::wstring> annotations;
            return transfer.OpenSession()->GetContent(id, true, text, annotations) == 1 ? 1 : 0;
        });
    part->item.SetPages(step.line.count);
    part->item.SetTableSize(LeadingInt(Trimmed(step.line.parameter)));
    if (part->item.Prepare(step.line.key, step.title) != 1) return nullptr;
    SendBookProgress(step, L"获取舒尔特表内容……", 1.0);
    return part;
}

std::unique_ptr<BookPart> MakeDrill(const BookStep& step) {
    auto part =
        std::make_unique<ItemPart<ShuXueTiItem>>(TextsFetcher(ShuXueTiItem::Transfer(), step.transfer));
    part->item.SetSets(step.line.count);
    part->item.SetPageNumbers(false);
    if (part->item.Prepare(step.line.key, step.title, step.segment, step.window) != 1) return nullptr;
    return part;
}

std::unique_ptr<BookPart> MakeExerciseBook(const BookStep& step) {
    auto part = std::make_unique<ItemPart<ZuoYeBenItem>>();
    part->item.SetTransferSetup(SetupOf(step.transfer));
    // The cover and the count's ruled pages; the book numbers them.
    part->item.SetOptions(1, 0, 0, step.line.count);
    if (part->item.Prepare(step.line.key, step.title, step.segment, step.window) != 1) return nullptr;
    return part;
}

std::unique_ptr<BookPart> MakeDrawing(const BookStep& step) {
    auto part = std::make_unique<ItemPart<JianBiHuaItem>>();
    part->item.SetTransferSetup(SetupOf(step.transfer));
    part->item.SetPageNumbers(false);
    if (part->item.Prepare(step.title, step.line.key, step.segment, step.window) != 1) return nullptr;
    return part;
}

std::unique_ptr<BookPart> MakePicture(const BookStep& step) {
    auto part = std::make_unique<ItemPart<JpgItem>>();
    part->item.SetTransferSetup(SetupOf(step.transfer));
    if (part->item.Prepare(step.line.key, step.segment, step.window) != 1) return nullptr;
    return part;
}

struct BookKind {
    std::vector<std::wstring> categories;
    BookPartMaker make;
};

const std::vector<BookKind>& BookKinds() {
    static const std::vector<BookKind> kinds = {
        {{L"课文", L"唐诗"}, MakeLesson}, {{L"成语填空"}, MakePuzzle},
        {{L"舒尔特表"}, MakeSchulte},     {{L"算术练习题"}, MakeDrill},
        {{L"作业本"}, MakeExerciseBook},  {{L"文本"}, MakeText},
        {{L"简笔画"}, MakeDrawing},       {{L"jpg"}, MakePicture},
        {{L"题卡集", L"题卡"}, MakeCard}, {{L"生字表", L"自定义生字表"}, MakeTable},
    };
    return kinds;
}

const BookPartMaker* FindMaker(const std::wstring& category) {
    for (const BookKind& kind : BookKinds()) {
        if (std::find(kind.categories.begin(), kind.categories.end(), category) != kind.categories.end())
            return &kind.make;
    }
    return nullptr;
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
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (!entry.part) return false;
        const int pages = entry.part->PageCount();
        for (int p = 0; p < pages; ++p) index_.push_back({entry.category, i, total_});
        total_ += pages;
    }
    return true;
}

bool BoundBook::AddBookItem(const MsgTarget& window, size_t line, const BookLine& item, int segment) {
    const std::unique_ptr<ServiceSession> session = transfer.OpenSession();
    std::wstring title;
    std::wstring category;
    if (session->GetTitleType(item.key, title, category) != 1) return false;
    const BookPartMaker* make = FindMaker(category);
    if (make == nullptr) return false;
    std::unique_ptr<BookPart> part =
        (*make)(BookStep{window, segment, item, title, category, *session, transfer});
    if (!part) return false;
    if (onItemPrepared) onItemPrepared(line);
    std::lock_guard<std::mutex> hold(lock_);
    if (line >= entries_.size()) return false;
    entries_[line] = {category, std::move(part)};
    return true;
}

void BoundBook::DrawPage(int page, DeviceContext& dc) {
    if (page < 1 || page > static_cast<int>(index_.size())) return;
    const PageEntry& entry = index_[page - 1];
    entries_[entry.line].part->DrawPage(dc, page - entry.firstPage);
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
