#include "sheets/print/print_commands.h"

#include <QPrinterInfo>

#include "platform/ui/prompt_provider.h"

namespace {

inline constexpr wchar_t kNoPrinterText[] =
    L"没有可用的打印机，请先安装打印机，或在打印对话框中选择打印到文件。";

}  // namespace

ViewPrintCommands::ViewPrintCommands(Hooks hooks) : hooks_(std::move(hooks)) {
    account_ = MakeSessionPrintAccount(hooks_.session, hooks_.closeMainWindow);
    dispatch_ =
        std::make_unique<PrintDispatch>(hooks_.subject, *account_, RunOptionsDialogModal, hooks_.showTip);
    printer_.setPageSize(QPageSize(QPageSize::A4));
}

ViewPrintCommands::~ViewPrintCommands() = default;

bool ViewPrintCommands::Ready() const {
    // The loader owns the tracing page until it reports; printing then would print the last page.
    return !(hooks_.pageLoading && hooks_.pageLoading());
}

bool ViewPrintCommands::OnFilePrintPreview(QWidget* view) {
    if (!Ready()) return false;
    PrintController controller(*dispatch_, QtPrintDialogRunner(view), hooks_.printing);
    return controller.Preview(printer_, view);
}

bool ViewPrintCommands::OnFilePrint(QWidget* view) {
    if (!Ready()) return false;
    PrintController controller(*dispatch_, QtPrintDialogRunner(view), hooks_.printing);
    return controller.Print(printer_);
}

bool ViewPrintCommands::OnFileDirectPrint(QWidget* view) {
    if (!Ready()) return false;
    if (printer_.outputFormat() == QPrinter::NativeFormat && printer_.printerName().isEmpty()) {
        const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
        if (fallback.isNull()) {
            KvrMessageBox(kNoPrinterText, L"", MB_OK | MB_ICONWARNING);
            return false;
        }
        printer_.setPrinterName(fallback.printerName());
    }
    PrintController controller(*dispatch_, QtPrintDialogRunner(view), hooks_.printing);
    return controller.DirectPrint(printer_);
}
