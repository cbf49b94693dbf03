/*
 * Drives the live Qt widgets from the step list in the file named by KVR_UI_SCRIPT, one step per
 * timer tick. StartFromEnvironment reads the steps up to a "---" line, rewrites the file with what
 * follows, and creates a UiScript owned by the application. Its timer calls Tick every 50 ms; Tick
 * calls RunStep on the current step and advances only when it returns true. A false result means
 * "not ready yet", so the same step is retried until the bound passes. The before_ snapshot is
 * shared by successive tries of one changes step and cleared on every advance.
 */
#include "shell/app/ui_script.h"

#include <cstdio>
#include <cstdlib>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "shell/view/morvane_view.h"

namespace {

// Also the amount added to waitedMs_ per failed try, so the bound counts ticks, not measured time.
constexpr int kTickMs = 50;
// A step's bound; KVR_UI_SCRIPT_BOUND_MS shortens it for quick looks.
int StepBoundMs() {
    const char* text = std::getenv("KVR_UI_SCRIPT_BOUND_MS");
    const int value = text != nullptr ? std::atoi(text) : 0;
    // A missing, non-numeric, zero or negative value gives 60000 ms; "500" allows about 10 tries.
    return value > 0 ? value : 60000;
}

// A hidden child is found only when asked for (a pane behind another one's tab).
QObject* FindNamed(const QString& name, bool hiddenToo = false) {
    // Only visible top-level windows are searched, in the order Qt lists them, and the first match
    // wins.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        // "title:TEXT" names a window by its caption.
        if (name.startsWith(QLatin1String("title:"))) {
            // mid(6) drops the six characters of "title:"; the caption must match exactly.
            if (top->windowTitle() == name.mid(6)) return top;
            continue;
        }
        if (top->objectName() == name) return top;
        // findChild searches recursively and returns one child; if that child is a hidden widget
        // and hidden ones are not asked for, this window is passed over. Non-widget children such
        // as actions are returned whatever their visibility.
        if (QObject* child = top->findChild<QObject*>(name)) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget == nullptr || hiddenToo || widget->isVisible()) return child;
        }
    }
    return nullptr;
}

// A button's text without its mnemonic: "&Yes" and "是(&Y)" read "Yes" and "是".
QString WithoutMnemonic(QString text) {
    // The bracketed form is removed first, then any remaining '&'.
    static const QRegularExpression kBracketed(QStringLiteral("\\(&.\\)$"));
    return text.remove(kBracketed).remove(QLatin1Char('&'));
}

QString TextOf(QObject* target) {
    // A docked pane reads its inner widget, so waiting on a pane reads its page.
    if (auto* pane = qobject_cast<QDockWidget*>(target)) return TextOf(pane->widget());
    if (auto* text = qobject_cast<QTextEdit*>(target)) return text->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(target)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(target)) return edit->text();
    // Any other widget falls back to its window title.
    if (auto* widget = qobject_cast<QWidget*>(target)) return widget->windowTitle();
    return {};
}

}  // namespace

void UiScript::StartFromEnvironment() {
    const char* path = std::getenv("KVR_UI_SCRIPT");
    // An unset or empty variable, like an unreadable file, leaves the program running unscripted.
    if (path == nullptr || *path == '\0') return;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    // trimmed() below also strips a trailing '\r', so CRLF files read the same.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    QStringList steps;
    int line = 0;
    for (; line < lines.size(); ++line) {
        const QString step = lines[line].trimmed();
        if (step == QLatin1String("---")) break;
        if (!step.isEmpty()) steps.push_back(step);
    }
    // A later run (the program started again by its self-update) takes the next part.
    if (line < lines.size()) {
        // QSaveFile writes to a temporary file and replaces the script only on commit, so a failed
        // write leaves the old text.
        QSaveFile rest(QString::fromLocal8Bit(path));
        if (rest.open(QIODevice::WriteOnly)) {
            rest.write(lines.mid(line + 1).join(QLatin1Char('\n')).toUtf8());
            rest.commit();
        }
    }
    // The constructor parents it to the application object; an empty step list is allowed and the
    // first tick just stops the timer.
    new UiScript(steps);  // owned by the application object
}

UiScript::UiScript(QStringList steps) : QObject(QCoreApplication::instance()), steps_(std::move(steps)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_->start();
}

void UiScript::Tick() {
    // The object stays alive after the last step; only its timer stops.
    if (next_ >= steps_.size()) {
        timer_->stop();
        return;
    }
    if (RunStep(steps_[next_])) {
        // Only the verb and name are logged, not the step's text.
        std::fprintf(stderr, "ui-script: done %s\n",
                     steps_[next_].section(QLatin1Char(' '), 0, 1).toUtf8().constData());
        ++next_;
        // Resetting gives the next step its full bound; clearing before_ makes a following changes
        // step take a fresh snapshot.
        waitedMs_ = 0;
        before_ = QImage();
        return;
    }
    waitedMs_ += kTickMs;
    // With the 60000 ms bound, the 1201st failed try ends the run.
    if (waitedMs_ > StepBoundMs()) {
        std::fprintf(stderr, "ui-script: step %d timed out: %s\n", next_ + 1,
                     steps_[next_].section(QLatin1Char(' '), 0, 1).toUtf8().constData());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                std::fprintf(stderr, "ui-script: open window %s \"%s\"\n",
                             top->objectName().toUtf8().constData(), top->windowTitle().toUtf8().constData());
        }
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, so stderr is flushed explicitly above.
        std::_Exit(3);
    }
}

bool UiScript::RunStep(const QString& step) {
    // Fields split at single spaces; rest keeps everything from the third field, so "click
    // aboutDialog OK" gives click, aboutDialog and OK, and texts with spaces stay whole.
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString name = step.section(QLatin1Char(' '), 1, 1);
    const QString rest = step.section(QLatin1Char(' '), 2);
    // Hidden children are matched only for raise, whose job is to bring them to the front.
    QObject* target = FindNamed(name, verb == QLatin1String("raise"));
    if (target == nullptr) return false;
    // Without a text the step passes as soon as the target exists; with one, a substring match is
    // enough.
    if (verb == QLatin1String("wait")) return rest.isEmpty() || TextOf(target).contains(rest);
    if (verb == QLatin1String("raise")) {
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr) return false;
        widget->show();
        widget->raise();
        return true;
    }
    if (verb == QLatin1String("hover")) {
        // A move the page view would ignore (its page still loads) is held until it follows one.
        if (auto* view = dynamic_cast<CMorvaneView*>(target); view != nullptr && !view->TakesHover())
            return false;
        QWidget* widget = qobject_cast<QWidget*>(target);
        // On a scroll area the event goes to its viewport, so X Y are viewport coordinates.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) widget = area->viewport();
        bool xRead = false;
        bool yRead = false;
        // Both coordinates must parse as integers; "10 x" fails on every try until the bound.
        const QPointF at(rest.section(QLatin1Char(' '), 0, 0).toInt(&xRead),
                         rest.section(QLatin1Char(' '), 1, 1).toInt(&yRead));
        if (widget == nullptr || !xRead || !yRead) return false;
        // The event is sent synchronously to the widget; the real cursor does not move.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
        return true;
    }
    if (verb == QLatin1String("set")) {
        // A combo box is tried before a plain line edit, and its edit text is set.
        if (auto* combo = qobject_cast<QComboBox*>(target)) {
            combo->setEditText(rest);
            return true;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            edit->setText(rest);
            return true;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(target)) {
            text->setPlainText(rest);
            return true;
        }
        // Any other widget type never passes, so the step times out.
        return false;
    }
    if (verb == QLatin1String("click")) {
        // "click WINDOW TEXT": the window's button with that text (message boxes name none).
        if (!rest.isEmpty()) {
            QAbstractButton* found = nullptr;
            for (auto* button : target->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && WithoutMnemonic(button->text()) == rest) found = button;
            }
            target = found;
            if (target == nullptr) return false;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            // A disabled button keeps the step waiting until it is enabled.
            if (!button->isEnabled()) return false;
            // Clicked from the next turn of the loop: a modal dialog it opens must not run inside
            // this step.
            QTimer::singleShot(0, button, &QAbstractButton::click);
            return true;
        }
        if (auto* action = qobject_cast<QAction*>(target)) {
            if (!action->isEnabled()) return false;
            // Actions, such as the frame's toolbar commands, are triggered on the next turn of the
            // loop in the same way.
            QTimer::singleShot(0, action, &QAction::trigger);
            return true;
        }
        return false;
    }
    if (verb == QLatin1String("select")) {
        if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
            // Tab texts must match exactly; their mnemonics are not stripped.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) != rest) continue;
                tabs->setCurrentIndex(i);
                return true;
            }
            return false;
        }
        if (auto* combo = qobject_cast<QComboBox*>(target)) {
            // findText's default flags ask for an exact, case-sensitive match.
            const int index = combo->findText(rest);
            if (index < 0) return false;
            combo->setCurrentIndex(index);
            return true;
        }
        auto* list = qobject_cast<QListWidget*>(target);
        if (list == nullptr) return false;
        const auto found = list->findItems(rest, Qt::MatchExactly);
        if (found.isEmpty()) return false;
        list->setCurrentItem(found.front());
        // In a list of check boxes choosing a row means checking it.
        if (found.front()->data(Qt::CheckStateRole).isValid()) found.front()->setCheckState(Qt::Checked);
        return true;
    }
    if (verb == QLatin1String("close")) {
        // The close is deferred like a click; the step passes whatever the target is.
        if (auto* widget = qobject_cast<QWidget*>(target)) QTimer::singleShot(0, widget, &QWidget::close);
        return true;
    }
    if (verb == QLatin1String("key")) {
        auto* widget = qobject_cast<QWidget*>(target);
        // Only the first key of the sequence is sent, as a press with no release; "Ctrl+O" sends O
        // with Ctrl.
        const QKeySequence sequence(rest);
        if (widget == nullptr || sequence.isEmpty()) return false;
        QKeyEvent press(QEvent::KeyPress, sequence[0].key(), sequence[0].keyboardModifiers());
        QCoreApplication::sendEvent(widget, &press);
        return true;
    }
    if (verb == QLatin1String("changes")) {
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr) return false;
        const QImage now = widget->grab().toImage();
        // The first try stores the snapshot and fails, so a later tick has something to compare.
        if (before_.isNull()) {
            before_ = now;
            return false;
        }
        // Compares pixel content; any difference passes the step.
        return now != before_;
    }
    if (verb == QLatin1String("shot")) {
        // The format follows the file's suffix; a failed save retries until the bound.
        if (auto* widget = qobject_cast<QWidget*>(target)) return widget->grab().save(rest);
        return false;
    }
    // An unknown verb never passes and so ends the run at the bound.
    return false;
}
