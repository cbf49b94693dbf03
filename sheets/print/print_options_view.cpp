/*
 * Shows an OptionsDialog as a Qt dialog, with one widget per control, built in the controls' order
 * and starting from the dialog's current values. Radio and check widgets write into the dialog as
 * soon as they are toggled, while edits and combos are read only when the user accepts. On accept
 * the values are pulled first, then the dialog's Confirm decides whether the window may close; a
 * refusal keeps it open.
 */
#include "sheets/print/print_options_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

}  // namespace

PrintOptionsView::PrintOptionsView(OptionsDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
    setWindowTitle(Q(dialog.Caption()));
    setObjectName(QStringLiteral("printOptions"));
    auto* layout = new QVBoxLayout(this);
    std::map<int, QButtonGroup*> groups;
    QVBoxLayout* target = layout;
    for (const OptionControl& c : dialog.Controls()) {
        switch (c.kind) {
            // A group box becomes the target layout for every control after it, so the lesson
            // dialog's radios go inside its box.
            case OptionControl::kGroup: {
                auto* box = new QGroupBox(Q(c.text), this);
                target = new QVBoxLayout(box);
                layout->addWidget(box);
                break;
            }
            case OptionControl::kLabel: {
                auto* label = new QLabel(Q(c.text), this);
                widgets_[c.id] = label;
                target->addWidget(label);
                break;
            }
            case OptionControl::kRadio: {
                auto* radio = new QRadioButton(Q(c.text), this);
                // One QButtonGroup per group number makes that group's radios exclusive.
                QButtonGroup*& group = groups[c.group];
                if (group == nullptr) group = new QButtonGroup(this);
                group->addButton(radio);
                // The new radio's position in its group is the button count minus one, and it
                // starts checked when the dialog's value equals that position; a lesson layout of
                // 1 checks the second radio.
                radio->setChecked(dialog.Value(c.id) == static_cast<int>(group->buttons().size()) - 1);
                connect(radio, &QRadioButton::toggled, this, [this, id = c.id](bool on) {
                    // Only the radio being turned on reports; the one turned off is not passed on.
                    if (on) dialog_.SetValue(id, 1);
                });
                widgets_[c.id] = radio;
                target->addWidget(radio);
                break;
            }
            case OptionControl::kCheck: {
                auto* check = new QCheckBox(Q(c.text), this);
                check->setChecked(dialog.Value(c.id) != 0);
                connect(check, &QCheckBox::toggled, this, [this, id = c.id](bool on) {
                    dialog_.SetValue(id, on ? 1 : 0);
                    // A check can enable or disable other controls (page numbers and the format
                    // radios), so enabled states are refreshed after each toggle.
                    RefreshEnabled();
                });
                widgets_[c.id] = check;
                target->addWidget(check);
                break;
            }
            case OptionControl::kEdit: {
                auto* row = new QHBoxLayout;
                auto* edit = new QLineEdit(QString::number(dialog.Value(c.id)), this);
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
                row->addWidget(new QLabel(Q(c.text), this));
                row->addWidget(edit);
                row->addWidget(new QLabel(Q(c.hint), this));
                widgets_[c.id] = edit;
                target->addLayout(row);
                break;
            }
            case OptionControl::kCombo: {
                auto* row = new QHBoxLayout;
                auto* combo = new QComboBox(this);
                for (const auto& choice : c.choices) combo->addItem(Q(choice));
                combo->setCurrentIndex(dialog.Value(c.id));
                row->addWidget(new QLabel(Q(c.text), this));
                row->addWidget(combo);
                widgets_[c.id] = combo;
                target->addLayout(row);
                break;
            }
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("printOptionsOk"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("printOptionsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The disabled states set by the dialog's constructor are applied once every widget exists.
    RefreshEnabled();
}

QWidget* PrintOptionsView::ControlWidget(int id) const {
    const auto found = widgets_.find(id);
    return found == widgets_.end() ? nullptr : found->second;
}

void PrintOptionsView::Pull() {
    for (const OptionControl& c : dialog_.Controls()) {
        QWidget* w = ControlWidget(c.id);
        if (c.kind == OptionControl::kEdit) {
            // widgets_ holds a QLineEdit for every edit and a QComboBox for every combo, so these
            // casts match the control kinds.
            dialog_.SetValue(c.id, static_cast<QLineEdit*>(w)->text().toInt());
        } else if (c.kind == OptionControl::kCombo) {
            dialog_.SetValue(c.id, static_cast<QComboBox*>(w)->currentIndex());
        }
    }
}

void PrintOptionsView::RefreshEnabled() {
    for (const OptionControl& c : dialog_.Controls()) {
        if (QWidget* w = ControlWidget(c.id)) w->setEnabled(c.enabled);
    }
}

void PrintOptionsView::done(int result) {
    if (result == QDialog::Accepted) {
        Pull();
        // A refused Confirm returns without calling the base, so the window stays open and the
        // user's entries remain.
        if (!dialog_.Confirm()) return;
    }
    QDialog::done(result);
}

DialogEnd RunOptionsDialogModal(OptionsDialog& dialog) {
    PrintOptionsView view(dialog);
    // Any end other than accept, including closing the window, counts as cancel; this runner never
    // returns kOther.
    return view.exec() == QDialog::Accepted ? DialogEnd::kOk : DialogEnd::kCancel;
}
