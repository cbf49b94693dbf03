// The New dialog's window ("新建") with its one page "新建生字表": title, characters, font.
#pragma once

#include <QDialog>
#include <QWidget>

#include "shell/tables/new_table_logic.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The page: the title edit, the characters edit (it takes no more than the content limit while
// the user types) and the font choice.
class CCreateSZBDlg : public QWidget {
  public:
    explicit CCreateSZBDlg(QWidget* parent = nullptr);

    std::wstring Title() const;
    std::wstring Content() const;
    int FontIndex() const;
    void FocusEdit(int which);

  private:
    void LimitContent();

    QLineEdit* title_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QRadioButton* kai_ = nullptr;
};

class CNewDlg : public QDialog {
  public:
    explicit CNewDlg(QWidget* parent = nullptr);

    NewTableLogic& Logic() { return logic_; }
    CCreateSZBDlg& Page() { return *page_; }

  private:
    void OnOk();

    NewTableLogic logic_;
    CCreateSZBDlg* page_ = nullptr;
};
