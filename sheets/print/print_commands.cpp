/*
 * Binds the view's print preview, print and direct-print commands to a PrintDispatch and a single
 * QPrinter that is kept between jobs. Each command checks that no page is loading, builds a
 * PrintController for that run and replaces the printer when the run's output failed. The subject
 * and session come from the global print state through Hooks.
 */
#include "sheets/print/print_commands.h"

#include <QPrinterInfo>

#include "platform/ui/prompt_provider.h"
#include "sheets/print_state.h"
#include "sheets/tracing/trace_page.h"

namespace {

inline constexpr wchar_t kNoPrinterText[] =
    L"没有可用的打印机，请先安装打印机，或在打印对话框中选择打印到文件。";

// Qt's PDF writer keeps the error of a failed write for the life of its printer, so every later job
// would come out empty: a new printer with the same choices takes its place.
std::unique_ptr<QPrinter> RenewedPrinter(const QPrinter& old) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // PDF output takes precedence, so a PDF printer never also carries the old printer's name.
    if (old.outputFormat() == QPrinter::PdfFormat) {
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else if (!old.printerName().isEmpty()) {
        printer->setPrinterName(old.printerName());
    }
    printer->setOutputFileName(old.outputFileName());
    printer->setResolution(old.resolution());
    printer->setPageLayout(old.pageLayout());
    printer->setCopyCount(old.copyCount());
    return printer;
}

}  // namespace

PrintSubject PrintSubjectFromState() {
    PrintSubject subject;
    subject.category = GetResourceType();
    subject.title = GetResourceTitle();
    // Without a print state, only the category and title are filled in.
    if (g_printState == nullptr) return subject;
    subject.resourceId = g_printState->resourceId;
    subject.folder = g_printState->folder;
    subject.titlePinyin = g_printState->pinyinList;
    subject.pageText = g_printState->Page().GetText();
    subject.charPinyin = g_printState->Page().GetCharList();
    return subject;
}

ViewPrintCommands::Hooks ViewPrintCommands::PrintStateHooks(std::function<void()> closeMainWindow,
                                                            std::atomic<bool>* printing) {
    Hooks hooks;
    hooks.subject = PrintSubjectFromState;
    // The session is read only once, when the hooks are built, not on each command.
    hooks.session = g_printState != nullptr ? g_printState->Session() : nullptr;
    hooks.closeMainWindow = std::move(closeMainWindow);
    hooks.pageLoading = [] { return g_pageLoading.load(); };
    hooks.printing = printing;
    return hooks;
}

ViewPrintCommands::ViewPrintCommands(Hooks hooks) : hooks_(std::move(hooks)) {
    // The account must exist before the dispatch is built, because the dispatch is given a
    // reference to it.
    account_ = MakeSessionPrintAccount(hooks_.session, hooks_.closeMainWindow);
    dispatch_ =
        std::make_unique<PrintDispatch>(hooks_.subject, *account_, RunOptionsDialogModal, hooks_.showTip);
    // The default printer is high-resolution A4 until a dialog or a replacement changes it.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageSize(QPageSize(QPageSize::A4));
}

ViewPrintCommands::~ViewPrintCommands() = default;

bool ViewPrintCommands::Ready() const {
    // The loader owns the tracing page until it reports; printing then would print the last page.
    return !(hooks_.pageLoading && hooks_.pageLoading());
}

bool ViewPrintCommands::Run(QWidget* view, const std::function<bool(PrintController&, QPrinter&)>& command) {
    // A new controller is made for each command, so its output-failed flag only ever reflects this
    // run.
    PrintController controller(*dispatch_, QtPrintDialogRunner(view), hooks_.printing);
    const bool done = command(controller, *printer_);
    // The replacement happens only after the command returns, so the command never sees its
    // printer swapped underneath it.
    if (controller.OutputFailed()) printer_ = RenewedPrinter(*printer_);
    return done;
}

bool ViewPrintCommands::OnFilePrintPreview(QWidget* view) {
    if (!Ready()) return false;
    return Run(view, [view](PrintController& c, QPrinter& p) { return c.Preview(p, view); });
}

bool ViewPrintCommands::OnFilePrint(QWidget* view) {
    if (!Ready()) return false;
    return Run(view, [](PrintController& c, QPrinter& p) { return c.Print(p); });
}

bool ViewPrintCommands::OnFileDirectPrint(QWidget* view) {
    if (!Ready()) return false;
    // Only native output with no printer chosen falls back to the system default. The name it
    // picks stays on printer_ for later jobs.
    if (printer_->outputFormat() == QPrinter::NativeFormat && printer_->printerName().isEmpty()) {
        const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
        if (fallback.isNull()) {
            // With no default printer the user is warned and no controller is built at all.
            KvrMessageBox(kNoPrinterText, L"", MB_OK | MB_ICONWARNING);
            return false;
        }
        printer_->setPrinterName(fallback.printerName());
    }
    return Run(view, [](PrintController& c, QPrinter& p) { return c.DirectPrint(p); });
}
