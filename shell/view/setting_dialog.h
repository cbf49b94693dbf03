// The settings dialog's window ("设置"): size, characters per line, lines, spacings and the
// tracing speed; SettingsDialogLogic decides.
#pragma once

#include <QDialog>

#include "sheets/view_settings.h"

class QComboBox;
class QLineEdit;
class QSlider;

class CSettingDlg : public QDialog {
  public:
    CSettingDlg(ViewSettings& settings, const std::wstring& category, QWidget* parent = nullptr);

    // True when the layout changed and the page must be laid out again.
    bool Changed() const { return changed_; }
    SettingsDialogLogic& Logic() { return logic_; }

  private:
    void Confirm();

    SettingsDialogLogic logic_;
    QComboBox* size_ = nullptr;
    QLineEdit* perLine_ = nullptr;
    QLineEdit* lines_ = nullptr;
    QLineEdit* charSpacing_ = nullptr;
    QLineEdit* lineSpacing_ = nullptr;
    QSlider* delay_ = nullptr;
    bool changed_ = false;
};
