#include "sheets/print/print_controller.h"

#include <QPrintDialog>
#include <QPrinterInfo>
#include <filesystem>
#include <fstream>

#include "platform/gdi/qpainter_dc.h"
#include "platform/ui/prompt_provider.h"
#include "sheets/print/advert_fetch.h"
#include "sheets/print/print_preview.h"

#ifdef KVR_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

inline constexpr wchar_t kNothingToPrintText[] = L"没有可以打印的内容。";

// Whether a print to file left a whole document: Qt's PDF output ignores failed writes, so a full
// disk or a device that takes no data ends the job without a word. A whole PDF is a regular file
// that ends with its trailer.
bool OutputFileWhole(const QPrinter& printer) {
    const std::filesystem::path path(printer.outputFileName().toStdString());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    constexpr std::streamoff kTail = 64;
    if (size <= 0) return false;
    in.seekg(std::max<std::streamoff>(0, size - kTail));
    std::string tail(static_cast<size_t>(std::min(size, kTail)), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return in && tail.find("%%EOF") != std::string::npos;
}

// The page count of what was prepared; a sheet without pages is reported, not shown blank.
bool CountPages(PrintDispatch& dispatch, int& count) {
    if (!dispatch.GetPageCount(count)) return false;
    if (count >= 1) return true;
    KvrMessageBox(kNothingToPrintText, L"", MB_OK | MB_ICONINFORMATION);
    return false;
}

std::wstring DeviceUri(const QString& printerName) {
#ifdef KVR_HAVE_CUPS
    // The device URI is a printer attribute the scheduler gives on request.
    const QByteArray name = printerName.toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "device-uri");
    std::wstring result;
    if (ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
        if (ipp_attribute_t* attr = ippFindAttribute(response, "device-uri", IPP_TAG_URI)) {
            if (const char* value = ippGetString(attr, 0, nullptr))
                result = QString::fromUtf8(value).toStdWString();
        }
        ippDelete(response);
    }
    return result;
#else
    (void)printerName;
    return {};
#endif
}

// The highest number of this user's jobs that the scheduler holds for the printer's queue, done ones
// included; 0 when it holds none or does not answer.
int LastHeldJob(const QPrinter& printer) {
#ifdef KVR_HAVE_CUPS
    // The scheduler knows a queue without the instance part of its name, as Qt submits the job.
    const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toUtf8();
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < count; ++i) last = std::max(last, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return last;
#else
    (void)printer;
    return 0;
#endif
}

// Whether the job reached its end: a whole file, or a job the scheduler accepted. Qt hands a job to
// CUPS inside end() and drops the answer, so a queue that refuses it is only seen in what the
// scheduler holds afterwards.
bool JobDelivered(const QPrinter& printer, int lastJobBefore) {
    if (!printer.outputFileName().isEmpty()) return OutputFileWhole(printer);
#ifdef KVR_HAVE_CUPS
    return LastHeldJob(printer) > lastJobBefore;
#else
    (void)lastJobBefore;
    return true;
#endif
}

// Holds the printing flag for the life of a preview or print.
class PrintingScope {
  public:
    explicit PrintingScope(std::atomic<bool>* flag) : flag_(flag) {
        if (flag_ != nullptr) *flag_ = true;
    }
    ~PrintingScope() {
        if (flag_ != nullptr) *flag_ = false;
    }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

  private:
    std::atomic<bool>* flag_;
};

}  // namespace

PrintDialogRunner QtPrintDialogRunner(QWidget* parent) {
    return [parent](QPrinter& printer, int maxPage) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, maxPage);
        dialog.setFromTo(1, maxPage);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
}

std::wstring PrinterDeviceText(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return L"PDF####PDF####file";
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    return printer.printerName().toStdWString() + L"####" + info.makeAndModel().toStdWString() + L"####" +
           DeviceUri(printer.printerName());
}

PrintController::PrintController(PrintDispatch& dispatch, PrintDialogRunner printDialog,
                                 std::atomic<bool>* printing)
    : dispatch_(dispatch), printDialog_(std::move(printDialog)), printing_(printing) {}

bool PrintController::AskAndPrepare() {
    return dispatch_.AskOptions() && dispatch_.Prepare();
}

bool PrintController::Print(QPrinter& printer) {
    if (!AskAndPrepare()) return false;
    PrintingScope scope(printing_);
    return PrintPrepared(printer, true);
}

bool PrintController::DirectPrint(QPrinter& printer) {
    if (!AskAndPrepare()) return false;
    PrintingScope scope(printing_);
    return PrintPrepared(printer, false);
}

bool PrintController::Preview(QPrinter& printer, QWidget* parent) {
    if (!dispatch_.AskOptions() || !dispatch_.Prepare(PrintDispatch::Advert::Later)) return false;
    PrintingScope scope(printing_);
    int count = 0;
    if (!CountPages(dispatch_, count)) return false;
    PrintPreviewDialog preview(dispatch_, printer, count, parent);
    // The pages show at once; the advertising line follows when its answer comes.
    AdvertFetch advert([this] { return dispatch_.FetchAdvert(); },
                       [this, &preview](const std::wstring& text) {
                           dispatch_.SetAdvert(text);
                           preview.Redraw();
                       });
    preview.SetPrintAction([this, &printer, &advert] {
        dispatch_.SetAdvert(advert.Wait());
        return PrintPrepared(printer, true);
    });
    preview.exec();
    return true;
}

bool PrintController::PrintPrepared(QPrinter& printer, bool showDialog) {
    int count = 0;
    if (!CountPages(dispatch_, count)) return false;
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    if (showDialog && !printDialog_(printer, count)) return false;

    int from = 1;
    int to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, count);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    }
    const int copies = std::max(1, printer.copyCount());
    if (!dispatch_.CheckPoints(from, to, copies)) return false;

    kvr::PrinterDC dc(printer);
    if (!dc.IsActive()) {
        KvrMessageBox(kPrintStartFailedText, L"", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Where the printer does not make the copies itself, every copy is printed in turn.
    const int passes = printer.supportsMultipleCopies() ? 1 : copies;
    bool first = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (int page = from; page <= to; ++page) {
            if (!first) dc.NewPage();
            first = false;
            dispatch_.DrawPage(page, dc);
        }
    }
    // Only a job that reached its end is logged, and with the log charged.
    const int lastJobBefore = printer.outputFileName().isEmpty() ? LastHeldJob(printer) : 0;
    if (!dc.End() || !JobDelivered(printer, lastJobBefore)) {
        outputFailed_ = true;
        KvrMessageBox(kPrintFailedText, L"", MB_OK | MB_ICONWARNING);
        return false;
    }
    dispatch_.WriteLog(to, from, copies, PrinterDeviceText(printer));
    dispatch_.ReleaseBuffers();
    return true;
}
