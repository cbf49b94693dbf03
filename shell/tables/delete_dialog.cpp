/*
 * Shows DeleteTableLogic's rows as a checkable list on a single tab, with Delete and Cancel
 * buttons. Run has the logic list the tables, and returns Rejected without showing the window when
 * the program is quitting. OnOk copies the check states back into the rows before asking the logic
 * to confirm, then closes or stays according to the Outcome.
 */
#include "shell/tables/delete_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDeleteDlg::CDeleteDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deleteDialog"));
    setWindowTitle(QStringLiteral("删除"));
    auto* tabs = new QTabWidget(this);
    list_ = new QListWidget(tabs);
    list_->setObjectName(QStringLiteral("deleteList"));
    list_->setMinimumSize(320, 200);
    tabs->addTab(list_, QStringLiteral("删除生字表"));
    auto* ok = new QPushButton(QStringLiteral("删除"), this);
    ok->setObjectName(QStringLiteral("deleteOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDeleteDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CDeleteDlg::Run() {
    if (logic_.Init() == DeleteTableLogic::Outcome::Cancel) return QDialog::Rejected;
    Fill();
    return exec();
}

void CDeleteDlg::Fill() {
    list_->clear();
    for (const DeleteTableLogic::Row& row : logic_.rows) {
        auto* item = new QListWidgetItem(QString::fromStdWString(row.title), list_);
        // Each check starts from the row's checked flag, which is false unless a caller set it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CDeleteDlg::OnOk() {
    // Bounded by both counts, so neither the list nor the rows is indexed past its end.
    for (int i = 0; i < list_->count() && i < static_cast<int>(logic_.rows.size()); ++i)
        logic_.rows[static_cast<size_t>(i)].checked = list_->item(i)->checkState() == Qt::Checked;
    switch (logic_.Confirm()) {
        case DeleteTableLogic::Outcome::Ok:
            accept();
            break;
        case DeleteTableLogic::Outcome::Cancel:
            reject();
            break;
        // Nothing was checked, the user declined, or deletion failed; the dialog stays open with
        // the checks kept.
        case DeleteTableLogic::Outcome::Stay:
            break;
    }
}
