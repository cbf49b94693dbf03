/*
 * Puts a Qt window on top of OpenLogic. The constructor builds the list, the up button, the font
 * radios and OK and Cancel, and wires each action to a logic call whose Outcome goes to Show. Show
 * closes the dialog on Ok or Cancel and otherwise refills the list from logic_.rows.
 * SessionOpenSource feeds the logic from the service, except the user's own tables folder, which
 * OwnTablesList serves from the table store before trying the service.
 */
#include "shell/open/open_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "service/remote/remote_tables.h"
#include "service/session/service_session.h"
#include "shell/tables/zdy_store.h"

namespace {

struct ListIcons {
    QIcon folder;
    QIcon file;
};

// Made once for the run: every icon object keeps scaled copies of its own, so icons made for each
// fill would pile up over a long session. Never freed, as Qt's own globals are gone before static
// destructors run.
const ListIcons& Icons() {
    static const ListIcons* icons = new ListIcons{QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                                                  QApplication::style()->standardIcon(QStyle::SP_FileIcon)};
    return *icons;
}

}  // namespace

COpenDlg::COpenDlg(OpenSource& source, const std::wstring& startPath, QWidget* parent)
    : QDialog(parent), logic_(source) {
    // Set before Run, because Init lists this path first.
    logic_.path = startPath;
    setObjectName(QStringLiteral("openDialog"));
    setWindowTitle(QStringLiteral("打开"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("openList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(360, 240);
    up_ = new QPushButton(QStringLiteral("返回上一级"), this);
    up_->setObjectName(QStringLiteral("openUp"));
    auto* fang = new QRadioButton(QStringLiteral("仿宋"), this);
    kai_ = new QRadioButton(QStringLiteral("楷体"), this);
    fang->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("打开"), this);
    ok->setObjectName(QStringLiteral("openOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("openCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(up_);
    top->addStretch();
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(new QLabel(QStringLiteral("课文和生字表当前字体："), this));
    fonts->addWidget(fang);
    fonts->addWidget(kai_);
    fonts->addStretch();
    fonts->addWidget(ok);
    fonts->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(list_);
    column->addLayout(fonts);

    // Shared by OK and double-click. The font choice goes into the logic before opening, so the
    // caller reads it along with the result. currentRow is -1 when nothing is selected, and Open
    // answers that with a message and Stay.
    auto open = [this] {
        logic_.fontIndex = kai_->isChecked() ? 1 : 0;
        Show(logic_.Open(list_->currentRow()));
    };
    connect(ok, &QPushButton::clicked, this, open);
    connect(list_, &QListWidget::itemDoubleClicked, this, open);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(up_, &QPushButton::clicked, this, [this] { Show(logic_.Up()); });
}

int COpenDlg::Run() {
    const OpenLogic::Outcome outcome = logic_.Init();
    // A failed first listing or a quitting program ends the dialog as Rejected without ever
    // showing it.
    if (outcome == OpenLogic::Outcome::Cancel) return QDialog::Rejected;
    Fill();
    return exec();
}

void COpenDlg::Show(OpenLogic::Outcome outcome) {
    if (outcome == OpenLogic::Outcome::Ok) {
        accept();
    } else if (outcome == OpenLogic::Outcome::Cancel) {
        reject();
    } else {
        Fill();
    }
}

void COpenDlg::Fill() {
    list_->clear();
    const ListIcons& icons = Icons();
    for (const OpenLogic::Row& row : logic_.rows) {
        // Only folder rows (icon 6) get the folder icon; every type code from IconForType shows
        // the same file icon.
        list_->addItem(new QListWidgetItem(row.icon == 6 ? icons.folder : icons.file,
                                           QString::fromStdWString(row.text)));
    }
    // Disabled when the path is blank, which is the top of the tree.
    up_->setEnabled(logic_.UpEnabled());
}

int SessionOpenSource::Folders(const std::wstring& path, std::wstring& out) {
    // A new session for each listing, destroyed on return.
    ServiceSession session;
    return session.GetNextOptions(path, out);
}

int SessionOpenSource::Resources(const std::wstring& path, std::wstring& out) {
    // The user's own tables folder bypasses the session.
    if (path == kCategoryCustomTable) return OwnTablesList(out);
    ServiceSession session;
    return session.GetResources(path, out);
}

int OwnTablesList(std::wstring& out) {
    // A local list (return 1) wins. The service is asked only when a store and its proxy exist,
    // and its text is stored locally and then returned unchanged.
    if (ZDY_GetLocalList(kCategoryCustomTable, out) == 1) return 1;
    if (g_zdyStore == nullptr || g_zdyStore->Proxy() == nullptr) return 0;
    if (Remote_GetZDYResources(kCategoryCustomTable, g_zdyStore->Proxy(), out) != 1) return 0;
    ZDY_StoreWebTables(out);
    return 1;
}
