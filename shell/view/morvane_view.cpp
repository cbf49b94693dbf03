/*
 * The main view: a scroll area that shows the page rendered into a shared back buffer, and passes
 * commands, mouse input and posted worker messages to the tracing controller and the command
 * helpers. Rendering into the buffer and resizing it both happen under g_drawLock. The first paint
 * has a job of its own: it sizes the buffer, shows the home page and starts the animation worker.
 * An open requested before that paint waits for it. Commands are dropped while g_pageLoading is
 * set, and the load messages either finish the load or clean it up.
 */
#include "shell/view/morvane_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/soap_pool.h"
#include "sheets/command_helpers.h"
#include "sheets/page_loader.h"
#include "sheets/print/print_commands.h"
#include "sheets/print_state.h"
#include "sheets/sheet_categories.h"
#include "sheets/tracing/draw_lock.h"
#include "sheets/tracing/miao_hong_handler.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/tracing/trace_request_queue.h"
#include "sheets/tracing/tracing_view_controller.h"
#include "sheets/view_settings.h"
#include "shell/account/account_dialog.h"
#include "shell/open/open_dialog.h"
#include "shell/tables/delete_dialog.h"
#include "shell/tables/new_dialog.h"
#include "shell/tables/zdy_store.h"
#include "shell/view/setting_dialog.h"

std::atomic<bool> g_printing{false};

CMorvaneView::CMorvaneView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("morvaneView"));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // The page loader reads the user's own tables from the table store (else from the service), on
    // its thread while the view ignores commands, so no dialog uses the store meanwhile.
    g_printState->Page().SetCustomTableSource(ZDY_GetTableContent);
    // handler_ is built first because the controller is built over it; the destructor stops the
    // handler's worker.
    handler_ = std::make_unique<CMiaoHongHandler>(g_printState->Page(), GlobalTraceQueue());
    controller_ = std::make_unique<TracingViewController>(*this, *handler_, g_printState->Page());
    print_ = std::make_unique<ViewPrintCommands>(ViewPrintCommands::PrintStateHooks(
        [this] {
            if (frame_ != nullptr) frame_->close();
        },
        &g_printing));
}

CMorvaneView::~CMorvaneView() {
    if (handler_) handler_->StopWorker();
}

void CMorvaneView::SetMainWindow(QWidget* frame, MsgTarget target) {
    frame_ = frame;
    frameTarget_ = std::move(target);
}

void CMorvaneView::OnInitialUpdate() {
    // Until the first paint has shown the home page the print state counts as loading, which
    // would swallow the command: it waits for that paint.
    if (firstDraw_) {
        openPending_ = true;
        return;
    }
    // Deferred through a zero timer, so the open command runs from the event loop after the caller
    // returns.
    QTimer::singleShot(0, this, [this] { OnCommand(kCmdOpen); });
}

bool CMorvaneView::Practice() const {
    return controller_->Practice();
}
bool CMorvaneView::Demo() const {
    return controller_->Demo();
}
bool CMorvaneView::TakesHover() const {
    return controller_->TakesHover();
}

bool CMorvaneView::IsCommandEnabled(unsigned id) const {
    switch (id) {
        case kCmdPractice:
        case kCmdDemo:
        case kCmdClear:
        case kCmdSettings:
        case kCmdPreview:
            // These need a page, so they are disabled on the home category and while a page loads.
            return GetResourceType() != kCategoryHome && !g_pageLoading;
        case kCmdNew:
        case kCmdDelete:
        case kCmdAccount:
            // Table and account commands need a logged-in user; g_userId is -1 without one.
            return g_userId != -1;
        default:
            return true;
    }
}

void CMorvaneView::OnCommand(unsigned id) {
    // Input while a page loads belongs to the loader.
    if (g_pageLoading || !IsCommandEnabled(id)) return;
    switch (id) {
        case kCmdOpen:
            // Dialog commands first ask the controller through BeginCommand; a successful open or
            // new table scrolls back to the top left.
            if (controller_->BeginCommand() && Cmd_OpenResource(*this)) SetScrollPosition(0, 0);
            break;
        case kCmdNew:
            if (controller_->BeginCommand() && Cmd_NewTable(*this)) SetScrollPosition(0, 0);
            break;
        case kCmdDelete:
            if (controller_->BeginCommand()) Cmd_DeleteTables(*this);
            break;
        case kCmdSettings:
            if (controller_->BeginCommand()) Cmd_Settings(*this);
            break;
        case kCmdAccount:
            if (controller_->BeginCommand()) Cmd_Account(*this);
            break;
        case kCmdDemo:
            controller_->OnDemo();
            break;
        case kCmdPractice:
            controller_->OnPractice();
            break;
        case kCmdClear:
            controller_->OnClear();
            break;
        case kCmdPrevPage:
            controller_->OnPrevPage();
            break;
        case kCmdNextPage:
            controller_->OnNextPage();
            break;
        case kCmdPreview:
            Cmd_PrintPreview(*this);
            break;
        default:
            break;
    }
    // Every handled command resets the scroll ranges, because it may change the page extent.
    UpdateScrollBars();
}

void CMorvaneView::RequestRepaint() {
    // Queued, so the viewport update runs later from the event loop rather than inside the caller.
    QMetaObject::invokeMethod(
        viewport(), [this] { viewport()->update(); }, Qt::QueuedConnection);
}

void CMorvaneView::RepaintNow() {
    // Paints at once, unlike RequestRepaint.
    viewport()->repaint();
}

void CMorvaneView::SetMainTitle(const std::wstring& title) {
    if (frame_ != nullptr) frame_->setWindowTitle(QString::fromStdWString(title));
}

void CMorvaneView::Invalidate() {
    // The ranges are set first, so the scroll values used for the render are already clamped to
    // the new extent. The render then writes the back buffer under g_drawLock, and update() shows
    // it.
    UpdateScrollBars();
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        if (BackBuffer() != nullptr)
            PaintView(*this, SurfaceContext(), horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    viewport()->update();
}

void CMorvaneView::SetHandCursor(bool hand) {
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

kvr::RECT CMorvaneView::ClientRect() {
    return {0, 0, viewport()->width(), viewport()->height()};
}

void CMorvaneView::SetScrollPosition(int x, int y) {
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void CMorvaneView::SetFontFace(const std::wstring& face) {
    g_viewSettings.SetFontFace(face);
}

bool CMorvaneView::RunNewDialog(ResourceChoice& choice) {
    CNewDlg dialog(window());
    if (dialog.exec() != QDialog::Accepted) return false;
    const NewTableLogic& result = dialog.Logic();
    choice.id = result.id;
    choice.category = result.type;
    choice.title = result.title;
    choice.folder = result.folder;
    choice.pinyin = result.pinyin;
    choice.fontChoice = result.fontIndex;
    return true;
}

bool CMorvaneView::RunOpenDialog(const std::wstring& startFolder, ResourceChoice& choice,
                                 std::wstring& endFolder) {
    SessionOpenSource source;
    COpenDlg dialog(source, startFolder, window());
    const bool chosen = dialog.Run() == QDialog::Accepted;
    const OpenLogic& result = dialog.Logic();
    // endFolder is set even when the dialog is cancelled, so the folder last browsed is kept
    // either way.
    endFolder = result.path;
    if (!chosen) return false;
    choice.id = result.resultId;
    choice.category = result.resultType;
    choice.title = result.resultTitle;
    choice.folder = result.path;
    choice.pinyin = result.resultPinyin;
    choice.fontChoice = result.fontIndex;
    return true;
}

bool CMorvaneView::RunDeleteDialog(const std::wstring& openTitle, bool& openDeleted) {
    CDeleteDlg dialog(window());
    dialog.SetOpenTitle(openTitle);
    const bool deleted = dialog.Run() == QDialog::Accepted;
    // openDeleted is true only when the deletion was accepted and the logic reports the open table
    // as deleted.
    openDeleted = deleted && dialog.Logic().openTableDeleted;
    return deleted;
}

SettingsResult CMorvaneView::RunSettingsDialog() {
    CSettingDlg dialog(g_viewSettings, GetResourceType(), window());
    if (dialog.exec() != QDialog::Accepted) return SettingsResult::Cancelled;
    return dialog.Changed() ? SettingsResult::Changed : SettingsResult::Unchanged;
}

void CMorvaneView::RunAccountDialog() {
    AccountWindow dialog(GlobalSoapPool(), window());
    dialog.Run();
}

bool CMorvaneView::StartPrintPreview() {
    return print_->OnFilePrintPreview(this);
}

void CMorvaneView::UpdateScrollBars() {
    const ViewExtent extent = GetViewExtent(g_viewSettings, GetResourceType());
    const QSize area = viewport()->size();
    // The range is the extent minus the visible size, and never below 0. A page 1200 pixels wide
    // in an 800-pixel viewport scrolls from 0 to 400; a page narrower than the viewport does not
    // scroll.
    horizontalScrollBar()->setRange(0, std::max(0, extent.width - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent.height - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

void CMorvaneView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (firstDraw_) {
        // The first paint shows the home page and starts the animation worker; the page itself
        // appears with the next paint.
        firstDraw_ = false;
        painter.fillRect(viewport()->rect(), Qt::white);
        painter.end();
        {
            std::lock_guard<std::mutex> hold(g_drawLock);
            // The buffer is sized before Cmd_ShowHome renders into it, with 1 by 1 as the smallest
            // size so an empty viewport still gets one. A pending open is replayed only after the
            // home page is in place.
            ResizeBackBuffer(std::max(1, viewport()->width()), std::max(1, viewport()->height()));
        }
        Cmd_ShowHome(*this);
        handler_->StartWorker(*this);
        if (openPending_) {
            openPending_ = false;
            OnInitialUpdate();
        }
        return;
    }
    std::lock_guard<std::mutex> hold(g_drawLock);
    if (BackBuffer() == nullptr) {
        painter.fillRect(viewport()->rect(), Qt::white);
        return;
    }
    // Later paints only copy the buffer; holding g_drawLock keeps a render in progress from being
    // shown half done.
    painter.drawImage(0, 0, BackBuffer()->Image());
}

void CMorvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Before the first paint there is no buffer to resize; that paint sizes it.
    if (firstDraw_) return;
    // The turn's frames have the old size.
    controller_->FinishPageTurn();
    {
        std::lock_guard<std::mutex> hold(g_drawLock);
        ResizeBackBuffer(std::max(1, viewport()->width()), std::max(1, viewport()->height()));
    }
    g_pageRedraw = true;
    Invalidate();
}

void CMorvaneView::scrollContentsBy(int, int) {
    // Scrolling renders the whole buffer again at the new offsets instead of shifting pixels, so
    // the deltas go unused.
    if (!firstDraw_) Invalidate();
}

void CMorvaneView::mousePressEvent(QMouseEvent* event) {
    // Only the left button reaches the controller, while every move is passed on, since mouse
    // tracking is on for the viewport.
    if (event->button() == Qt::LeftButton)
        controller_->OnLeftButtonDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void CMorvaneView::mouseMoveEvent(QMouseEvent* event) {
    controller_->OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

LRESULT CMorvaneView::OnMessage(unsigned id, WPARAM, LPARAM) {
    switch (id) {
        case ZTM_TRACE_STOP:
            controller_->OnTraceStop();
            return 0;
        case ZTM_TRACE_RESUME:
            controller_->OnTraceResume();
            return 0;
        case ZTM_PAGE_LOADED:
            // A loaded page is finished and its extent applied to the scroll bars; a failed load
            // is cleaned up instead.
            FinishPageLoad(*this);
            UpdateScrollBars();
            return 0;
        case ZTM_PAGE_LOAD_FAILED:
            CleanupFailedLoad(*this);
            return 0;
        default:
            return 0;
    }
}
