// What the view calls for its print preview, print and direct print commands: the print
// pipeline with the real option dialogs, print dialog and preview, over the print state's session.
#pragma once

#include <QPrinter>
#include <atomic>
#include <functional>
#include <memory>

#include "sheets/print/print_controller.h"
#include "sheets/print/print_dispatch.h"

class QWidget;
class ServiceSession;

// The open resource as the print state holds it: category, id, folder, title and its pinyin, and
// the tracing page's text with its per-character pinyin.
PrintSubject PrintSubjectFromState();

class ViewPrintCommands {
  public:
    struct Hooks {
        PrintSubjectSource subject;               // the open resource, read when a step runs
        ServiceSession* session = nullptr;        // the print state's session; none: no service
        std::function<void()> closeMainWindow;    // what a step does when the program is quitting
        std::function<bool()> pageLoading;        // while a page loads, nothing is prepared or printed
        std::atomic<bool>* printing = nullptr;    // set while a preview or print runs
        TipPresenter showTip = ShowTipAsMessage;  // the "点数不足" tip (the tip dialog)
    };
    explicit ViewPrintCommands(Hooks hooks);
    // Over the print state: its subject, its session and its loading flag.
    static Hooks PrintStateHooks(std::function<void()> closeMainWindow, std::atomic<bool>* printing);
    ~ViewPrintCommands();

    // Print preview (also after a non-text resource finished loading).
    bool OnFilePrintPreview(QWidget* view);
    // Print: the options, then the print dialog for range and copies.
    bool OnFilePrint(QWidget* view);
    // Direct print: the options, then all pages once on the current printer without a dialog.
    bool OnFileDirectPrint(QWidget* view);

    PrintDispatch& Dispatch() { return *dispatch_; }
    QPrinter& Printer() { return *printer_; }

  private:
    bool Ready() const;
    // Runs a command's controller; a job whose output failed leaves the next job a new printer.
    bool Run(QWidget* view, const std::function<bool(PrintController&, QPrinter&)>& command);

    Hooks hooks_;
    std::unique_ptr<PrintAccount> account_;
    std::unique_ptr<PrintDispatch> dispatch_;
    std::unique_ptr<QPrinter> printer_;
};
