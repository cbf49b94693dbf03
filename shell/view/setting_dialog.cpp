/*
 * Builds the settings dialog from the values SettingsDialogLogic starts with, and hands the
 * entered texts back to that logic when OK is pressed. The constructor fills a size combo, four
 * digit-only edits and a delay slider, lays them out in a form with their range hints, and wires
 * OK to Confirm and Cancel to reject. Confirm keeps the dialog open behind a range prompt, or
 * records whether the layout changed and accepts.
 */
#include "shell/view/setting_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/ui/prompt_provider.h"

namespace {

// The validator admits 0 to 4 digits, so an empty field or 9999 can still reach Confirm; the
// ranges are checked by the logic there, not here.
QLineEdit* DigitsEdit(QWidget* parent, int value, const char* name) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    return edit;
}

// Puts the range hint label to the right of the field with zero margins, so the pair fills one
// form row.
QWidget* WithHint(QWidget* parent, QWidget* field, const QString& hint) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(new QLabel(hint, box));
    return box;
}

}  // namespace

CSettingDlg::CSettingDlg(ViewSettings& settings, const std::wstring& category, QWidget* parent)
    : QDialog(parent), logic_(settings, category) {
    setObjectName(QStringLiteral("settingDialog"));
    setWindowTitle(QStringLiteral("设置"));
    const auto& v = logic_.Initial();
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("sizeLevel"));
    // Items are the texts 1 to 10, so size level n sits at index n-1; level 3 selects index 2, and
    // Confirm reads the item text back.
    for (int n = 1; n <= 10; ++n) size_->addItem(QString::number(n));
    size_->setCurrentIndex(v.sizeLevel - 1);
    perLine_ = DigitsEdit(this, v.perLine, "perLine");
    lines_ = DigitsEdit(this, v.lines, "lines");
    charSpacing_ = DigitsEdit(this, v.charSpacing, "charSpacing");
    lineSpacing_ = DigitsEdit(this, v.lineSpacing, "lineSpacing");
    delay_ = new QSlider(Qt::Horizontal, this);
    delay_->setObjectName(QStringLiteral("delay"));
    // The slider runs 0 to 20 with 快 at its left end and 慢 at its right, so a larger delay value
    // sits toward the slow label.
    delay_->setRange(0, 20);
    delay_->setValue(v.delay);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("字号:"), size_);
    form->addRow(QStringLiteral("字数/行:"), WithHint(this, perLine_, QStringLiteral("(1-10)")));
    form->addRow(QStringLiteral("行数:"), WithHint(this, lines_, QStringLiteral("(1-8)")));
    form->addRow(QStringLiteral("字间距:"), WithHint(this, charSpacing_, QStringLiteral("(像素值)")));
    form->addRow(QStringLiteral("行间距:"), WithHint(this, lineSpacing_, QStringLiteral("(像素值)")));
    auto* speed = new QWidget(this);
    auto* speedColumn = new QVBoxLayout(speed);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->addWidget(delay_);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("快"), speed));
    ends->addStretch();
    ends->addWidget(new QLabel(QStringLiteral("慢"), speed));
    speedColumn->addLayout(ends);
    form->addRow(QStringLiteral("描红速度:"), speed);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("settingOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    // OK goes through Confirm rather than straight to accept, so entries the logic refuses never
    // close the dialog.
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSettingDlg::Confirm() {
    SettingsDialogLogic::Entered entered;
    entered.sizeLevel = size_->currentText().toStdWString();
    entered.perLine = perLine_->text().toStdWString();
    entered.lines = lines_->text().toStdWString();
    entered.charSpacing = charSpacing_->text().toStdWString();
    entered.lineSpacing = lineSpacing_->text().toStdWString();
    entered.delay = delay_->value();
    const auto outcome = logic_.Confirm(entered);
    if (!outcome.accepted) {
        // The dialog stays open with its entries kept, so the user can correct them and press OK
        // again.
        KvrMessageBox(outcome.rangePrompt);
        return;
    }
    changed_ = outcome.changed;
    accept();
}
