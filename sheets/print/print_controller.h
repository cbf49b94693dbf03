// The view's print, direct print and preview commands on Qt: ask options → prepare → page count →
// print dialog (range, copies) → point check (real printing only) → each page drawn on the
// QPrinter through the device context → print log, release. Preview runs the same ask and prepare
// steps and draws pages on demand with the printer's device facts.
#pragma once

#include <QPrinter>
#include <atomic>
#include <functional>
#include <string>

#include "sheets/print/print_dispatch.h"

class QWidget;

// The printer or the output file could not be opened.
inline constexpr wchar_t kPrintStartFailedText[] = L"无法开始打印，请检查打印机或输出文件。";
// A job that did not reach its end (or a file that was not written whole): nothing is charged.
inline constexpr wchar_t kPrintFailedText[] = L"打印失败，没有扣除点数。请检查打印机或输出文件。";

// Runs the print dialog on the printer for pages 1..maxPage; false when cancelled. Tests fill in
// the range, copies and output without a window.
using PrintDialogRunner = std::function<bool(QPrinter& printer, int maxPage)>;
// The Qt print dialog.
PrintDialogRunner QtPrintDialogRunner(QWidget* parent);

// The printer named for the print log: name, "####", make and model, "####", device URI; PDF
// output is named as such.
std::wstring PrinterDeviceText(const QPrinter& printer);

class PrintController {
  public:
    // printing: the flag that is set while a preview or print runs (the main window's close reads it).
    PrintController(PrintDispatch& dispatch, PrintDialogRunner printDialog,
                    std::atomic<bool>* printing = nullptr);

    // Print (with the dialog) and direct print (all pages once on the printer as it is set).
    bool Print(QPrinter& printer);
    bool DirectPrint(QPrinter& printer);
    // Print preview: ask and prepare, then the preview window on the printer's page; printing from
    // it prints what was previewed.
    bool Preview(QPrinter& printer, QWidget* parent);

    // Prints what was prepared: page count, the dialog when asked for, points, pages, log; the
    // item's buffers are released after a real print.
    bool PrintPrepared(QPrinter& printer, bool showDialog);
    // A job ran but its output did not reach its end.
    bool OutputFailed() const { return outputFailed_; }

  private:
    bool AskAndPrepare();

    PrintDispatch& dispatch_;
    PrintDialogRunner printDialog_;
    std::atomic<bool>* printing_;
    bool outputFailed_ = false;
};
