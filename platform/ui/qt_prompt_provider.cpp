#include "platform/ui/qt_prompt_provider.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool CanShowWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<BoxButton> ButtonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

int QtPromptProvider::ShowMessageBox(const MessageBoxRequest& request) {
    const int closed = MessageBoxClosedAnswer(request.type);
    if (!CanShowWidgets()) return closed;
    QMessageBox box(IconOf(request.type), ToQString(request.caption), ToQString(request.text));
    // Scripts find every message box by this name and the button by its text.
    box.setObjectName(QStringLiteral("messageBox"));
    QMessageBox::StandardButtons buttons;
    const auto table = ButtonsOf(request.type);
    for (const auto& b : table) buttons |= b.button;
    box.setStandardButtons(buttons);
    box.setDefaultButton(table.front().button);
    const int pressed = box.exec();
    for (const auto& b : table) {
        if (pressed == b.button) return b.answer;
    }
    return closed;
}

int QtPromptProvider::ShowPrompt(const PromptRequest& request) {
    if (!CanShowWidgets()) return request.closedResult;
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(request.caption));
    dialog.setObjectName(QStringLiteral("prompt%1").arg(request.dialogId));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ToQString(request.text), &dialog));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // A button ends the dialog with its id; Esc and the close box reject it (closedResult).
    for (const auto& button : request.buttons) {
        auto* push = new QPushButton(ToQString(button.text), &dialog);
        push->setDefault(button.isDefault);
        push->setAutoDefault(button.isDefault);
        const int id = button.id;
        QObject::connect(push, &QPushButton::clicked, &dialog, [&dialog, id] { dialog.done(id); });
        row->addWidget(push);
    }
    QTimer poll;
    if (request.autoClose) {
        const int result = request.autoCloseResult;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&dialog, &request, result] {
            if (request.autoClose()) dialog.done(result);
        });
        poll.start(request.pollMs);
    }
    const int code = dialog.exec();
    return code == QDialog::Rejected ? request.closedResult : code;
}
