/*
 * Lists, in one static table, every printable sheet kind, keyed by the category names it answers
 * to. Each entry pairs a factory with a callable that asks the dispatch for that kind's options,
 * then adds a flag, a book content kind and an optional text. FindSheetKind scans the table for
 * the first entry naming a category. Unknown names, the home category among them, give null.
 */
#include "sheets/sheet_kinds.h"

#include <algorithm>

#include "sheets/book_item.h"
#include "sheets/jianbihua_item.h"
#include "sheets/jpg_item.h"
#include "sheets/kewen_item.h"
#include "sheets/print/print_dispatch.h"
#include "sheets/puzzle_item.h"
#include "sheets/sheet_categories.h"
#include "sheets/shuerte_item.h"
#include "sheets/shuxueti_item.h"
#include "sheets/szb_item.h"
#include "sheets/tika_item.h"
#include "sheets/wenben_item.h"
#include "sheets/zuoyeben_item.h"

namespace {

// Default-constructs the item, so each kind's constructor defaults apply. PuzzleItem, for
// instance, gets its own transaction fetcher.
template <class Item>
std::unique_ptr<SheetItem> Make() {
    return std::make_unique<Item>();
}

}  // namespace

const std::vector<SheetKind>& SheetKinds() {
    using enum BookContent;
    // Used by kinds that take no options; it accepts at once without asking.
    const auto none = [](PrintDispatch&, const PrintSubject&) { return true; };
    // The table is built on the first call and lives to program exit, so pointers from
    // FindSheetKind stay valid. Only the book entry has the flag cleared.
    static const std::vector<SheetKind> kinds = {
        {{kCategoryLesson, kCategoryPoem},
         Make<KeWenItem>,
         [](PrintDispatch& d, const PrintSubject&) { return d.AskKeWenOptions(); },
         true,
         kAnnotatedText,
         nullptr},
        {{kCategoryIdioms},
         Make<PuzzleItem>,
         [](PrintDispatch& d, const PrintSubject&) { return d.AskPuzzleOptions(); },
         true,
         kNone,
         nullptr},
        {{kCategorySchulte},
         Make<ShuErTeItem>,
         [](PrintDispatch& d, const PrintSubject&) { return d.AskShuErTeOptions(); },
         true,
         kNone,
         L"获取舒尔特表内容……"},
        {{kCategoryDrill},
         Make<ShuXueTiItem>,
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskShuXueTiOptions(s.category); },
         true,
         kNone,
         nullptr},
        {{kCategoryExerciseBook},
         Make<ZuoYeBenItem>,
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskZuoYeBenOptions(s.resourceId); },
         true,
         kNone,
         nullptr},
        {{kCategoryText}, Make<WenBenItem>, none, true, kNone, L"获取所有文本……"},
        {{kCategoryDrawing}, Make<JianBiHuaItem>, none, true, kNone, nullptr},
        {{kCategoryPicture}, Make<JpgItem>, none, true, kNone, nullptr},
        {{kCategoryCardSet, kCategoryCard},
         Make<TikaItem>,
         [](PrintDispatch& d, const PrintSubject& s) { return d.AskShuXueTiOptions(s.category); },
         true,
         kNone,
         nullptr},
        {{kCategoryCharTable, kCategoryCustomTable}, Make<SZBItem>, none, true, kText, nullptr},
        // A book inside a book would run its modal transfer from the outer book's row.
        {{kCategoryBook}, Make<BoundBook>, none, false, kNone, nullptr},
    };
    return kinds;
}

const SheetKind* FindSheetKind(const std::wstring& category) {
    for (const SheetKind& kind : SheetKinds()) {
        // Names match as exact strings. Each category appears in one entry only, so the order of
        // entries does not change the result.
        if (std::find(kind.categories.begin(), kind.categories.end(), category) != kind.categories.end())
            return &kind;
    }
    return nullptr;
}
