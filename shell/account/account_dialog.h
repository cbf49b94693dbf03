// The account dialog's window: a thin view over CManageAccDlg. Every control carries an object
// name so the scripted user can drive it.
#pragma once

#include <QDialog>

#include "shell/account/account_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

class AccountWindow : public QDialog {
  public:
    // Builds the controller, which fetches what the pages show at construction.
    explicit AccountWindow(SoapPool& pool, QWidget* parent = nullptr);

    CManageAccDlg& Logic() { return logic_; }
    // Fills the first page and runs the dialog; Rejected at once when the program is quitting.
    int Run();

  private:
    QWidget* PasswordPage();
    QWidget* ContactPage();
    QWidget* PointPage();
    QWidget* JifenPage();
    QWidget* InvitationPage();
    QWidget* RewardPage();
    QWidget* OtherPage();
    QWidget* RulesPage();

    void OnTabChanged(int tab);
    void OnOk();
    void Act(CManageAccDlg::Outcome outcome);
    // Shows the controller's state in the page of that tab.
    void ShowPage(int tab);

    CManageAccDlg logic_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit *pwOld_ = nullptr, *pwNew_ = nullptr, *pwConfirm_ = nullptr;
    QLineEdit *realName_ = nullptr, *email_ = nullptr, *address_ = nullptr, *postcode_ = nullptr,
              *telephone_ = nullptr;
    QLabel* pointBalance_ = nullptr;
    QLineEdit* pointCode_ = nullptr;
    QTableWidget* pointHistory_ = nullptr;
    QLabel *jifenBalance_ = nullptr, *jifenCost_ = nullptr;
    QComboBox* jifenOption_ = nullptr;
    QTableWidget* jifenHistory_ = nullptr;
    QLabel* yqRules_ = nullptr;
    QLineEdit *yqLink_ = nullptr, *yqCode_ = nullptr;
    QTableWidget* yqRecords_ = nullptr;
    QPlainTextEdit* rewardText_ = nullptr;
    QTableWidget* otherList_ = nullptr;
    QPlainTextEdit* rulesText_ = nullptr;
};
