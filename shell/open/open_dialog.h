// The Open dialog's window ("打开"): the folder and resource list, up one level, the font choice.
#pragma once

#include <QDialog>

#include "shell/open/open_logic.h"

class QListWidget;
class QPushButton;
class QRadioButton;

class COpenDlg : public QDialog {
  public:
    COpenDlg(OpenSource& source, const std::wstring& startPath, QWidget* parent = nullptr);

    OpenLogic& Logic() { return logic_; }
    // Lists the start folder and runs the dialog; QDialog::Accepted when a resource was chosen.
    int Run();

  private:
    void Show(OpenLogic::Outcome outcome);
    void Fill();

    OpenLogic logic_;
    QListWidget* list_ = nullptr;
    QPushButton* up_ = nullptr;
    QRadioButton* kai_ = nullptr;
};

// The service's tree through a stack session: cache first, then the service.
class SessionOpenSource : public OpenSource {
  public:
    int Folders(const std::wstring& path, std::wstring& out) override;
    int Resources(const std::wstring& path, std::wstring& out) override;
};

// The user's own tables (the folder "自定义生字表"): the table store's list, else the service's
// through the store's proxy, stored on the way; 1 when had.
int OwnTablesList(std::wstring& out);
