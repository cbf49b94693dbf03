// The table of sheet kinds: for each kind its categories, its item, the options dialog that asks its
// print options, and what a bound book does besides preparing it. The print pipeline and the bound
// book both choose by this table, so a new kind is one item class and one row here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/sheet_item.h"

class PrintDispatch;
struct PrintSubject;

// What a bound book fetches before it prepares the item of a line.
enum class BookContent {
    kNone,
    // The content text split into characters, and the glyph coordinates of its characters.
    kText,
    // The same, and the pinyin the title carries in parentheses split off it.
    kAnnotatedText,
};

struct SheetKind {
    std::vector<std::wstring> categories;
    std::function<std::unique_ptr<SheetItem>()> make;
    // Runs the kind's options dialog; false when the user cancelled (true at once for a kind without
    // options).
    std::function<bool(PrintDispatch&, const PrintSubject&)> askOptions;
    // A bound book may list the kind.
    bool inBook = true;
    BookContent bookContent = BookContent::kNone;
    // The progress text a book shows for a kind that runs no transfer of its own (none otherwise).
    const wchar_t* bookProgress = nullptr;
};

// In the order the pipeline tests the categories.
const std::vector<SheetKind>& SheetKinds();
// The kind of the category; null for a category no kind prints.
const SheetKind* FindSheetKind(const std::wstring& category);
