#include "shell/view/morvane_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/ui/prompt_provider.h"
#include "service/calls/service_globals.h"
#include "shell/view/page_state.h"

namespace {

const wchar_t kNotYetText[] = L"此功能将在后续版本中提供。";

bool OnHomePage(const PageCommands& commands) {
    return commands.Category() == L"首页";
}

}  // namespace

CMorvaneView::CMorvaneView(PageCommands& commands, QWidget* parent)
    : QAbstractScrollArea(parent), commands_(commands) {
    setObjectName(QStringLiteral("morvaneView"));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
}

void CMorvaneView::SetMainWindow(QWidget* frame, MsgTarget target) {
    frame_ = frame;
    frameTarget_ = target;
}

void CMorvaneView::SetWindowTitle(const std::wstring& title) {
    if (frame_ != nullptr) frame_->setWindowTitle(QString::fromStdWString(title));
}

void CMorvaneView::OnInitialUpdate() {
    QTimer::singleShot(0, this, [this] { OnCommand(kCmdOpen); });
}

bool CMorvaneView::IsCommandEnabled(unsigned id) const {
    const bool loading = commands_.PageLoading();
    switch (id) {
        case kCmdPractice:
        case kCmdDemo:
        case kCmdClear:
        case kCmdSettings:
        case kCmdPreview:
            return !OnHomePage(commands_) && !loading;
        case kCmdNew:
        case kCmdDelete:
        case kCmdAccount:
            return g_userId != -1;
        default:
            return true;
    }
}

void CMorvaneView::OnCommand(unsigned id) {
    // Input while a page loads belongs to the loader; print is never blocked.
    if (commands_.PageLoading()) return;
    if (!IsCommandEnabled(id)) return;
    switch (id) {
        case kCmdOpen:
            if (commands_.OpenResource(*this)) ResetScroll();
            RefreshPage();
            break;
        case kCmdSettings:
            commands_.Settings(*this);
            RefreshPage();
            break;
        case kCmdDemo:
            practice_ = false;
            demo_ = !demo_;
            break;
        case kCmdPractice:
            practice_ = !practice_;
            if (practice_) demo_ = false;
            break;
        case kCmdClear:
            demo_ = false;
            break;
        case kCmdPrevPage:
        case kCmdNextPage:
            practice_ = false;
            demo_ = false;
            ResetScroll();
            if (!frameTarget_.IsGone()) {
                PostMsg(frameTarget_, ZTM_PAGE_BUTTONS, 0, 0);
                PostMsg(frameTarget_, ZTM_PAGE_BUTTONS, 0, 1);
            }
            break;
        case kCmdNew:
        case kCmdDelete:
        case kCmdAccount:
        case kCmdPreview:
            KvrMessageBox(kNotYetText);
            break;
        default:
            break;
    }
}

void CMorvaneView::RefreshPage() {
    UpdateScrollBars();
    viewport()->update();
}

void CMorvaneView::ResetScroll() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CMorvaneView::UpdateScrollBars() {
    const QSize extent = commands_.Extent();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

void CMorvaneView::paintEvent(QPaintEvent*) {
    if (firstDraw_) {
        // The first paint shows the home page; its picture appears with the next paint.
        commands_.ShowHome(*this);
        firstDraw_ = false;
        QPainter(viewport()).fillRect(viewport()->rect(), Qt::white);
        QTimer::singleShot(0, this, [this] { RefreshPage(); });
        return;
    }
    std::lock_guard<std::mutex> hold(drawLock_);
    if (buffer_.size() != viewport()->size()) buffer_ = QImage(viewport()->size(), QImage::Format_RGB32);
    buffer_.fill(Qt::white);
    if (!commands_.PageLoading()) {
        QPainter page(&buffer_);
        commands_.Present(page, buffer_.size(),
                          QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    }
    QPainter(viewport()).drawImage(0, 0, buffer_);
}

void CMorvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CMorvaneView::scrollContentsBy(int, int) {
    viewport()->update();
}

LRESULT CMorvaneView::OnMessage(unsigned id, WPARAM, LPARAM) {
    switch (id) {
        case ZTM_TRACE_STOP:
            demo_ = false;
            return 0;
        case ZTM_PAGE_LOADED:
        case ZTM_PAGE_LOAD_FAILED:
            RefreshPage();
            return 0;
        default:
            return 0;
    }
}
