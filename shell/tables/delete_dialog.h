// The Delete dialog's window ("删除") with its one page "删除生字表": the user's tables, each with
// a check box.
#pragma once

#include <QDialog>

#include "shell/tables/delete_table_logic.h"

class QListWidget;

class CDeleteDlg : public QDialog {
  public:
    explicit CDeleteDlg(QWidget* parent = nullptr);

    DeleteTableLogic& Logic() { return logic_; }
    void SetOpenTitle(const std::wstring& title) { logic_.SetOpenTitle(title); }
    // Fills the list and runs the dialog; QDialog::Accepted once tables were deleted.
    int Run();
    // Lists the rows of the logic (tests show the window without running it).
    void Fill();

  private:
    void OnOk();

    DeleteTableLogic logic_;
    QListWidget* list_ = nullptr;
};
