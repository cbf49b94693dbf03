/*
 * Builds the New dialog. CCreateSZBDlg is the page with the title edit, the characters edit and
 * the font radios, placed alone on CNewDlg's tab above OK and Cancel. The page trims the
 * characters edit back to NewTableLogic's content limit as the user types, while the title has no
 * cap and is checked only at OK. OnOk passes the page's raw values to NewTableLogic::Confirm, then
 * accepts, rejects, or stays and moves the focus to the edit the logic names.
 */
#include "shell/tables/new_dialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

CCreateSZBDlg::CCreateSZBDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("createTablePage"));
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("newTitle"));
    content_ = new QPlainTextEdit(this);
    content_->setObjectName(QStringLiteral("newContent"));
    content_->setMinimumHeight(120);
    auto* fang = new QRadioButton(QStringLiteral("仿宋"), this);
    fang->setObjectName(QStringLiteral("newFontFangSong"));
    kai_ = new QRadioButton(QStringLiteral("楷体"), this);
    kai_->setObjectName(QStringLiteral("newFontKai"));
    fang->setChecked(true);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title_);
    titleRow->addWidget(new QLabel(QStringLiteral("（1-15个字符）"), this));
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(fang);
    fonts->addWidget(kai_);
    fonts->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), titleRow);
    form->addRow(QStringLiteral("内容"), content_);
    form->addRow(QString(),
                 new QLabel(QStringLiteral("*内容仅限1-100个字符，描红、打印时内容仅限有效汉字。"), this));
    form->addRow(QStringLiteral("字体"), fonts);
    setLayout(form);
    // Runs on every change, including the one LimitContent itself makes.
    connect(content_, &QPlainTextEdit::textChanged, this, &CCreateSZBDlg::LimitContent);
}

void CCreateSZBDlg::LimitContent() {
    // QString counts UTF-16 units, as the limit does; a surrogate pair is never cut in half.
    const QString text = content_->toPlainText();
    const auto limit = static_cast<qsizetype>(NewTableLogic::kContentLimit);
    // The second call, triggered by setPlainText below, lands here and stops.
    if (text.size() <= limit) return;
    qsizetype keep = limit;
    // For a 101-unit text whose 100th unit is a high surrogate, 99 units are kept so the pair
    // stays together.
    if (text.at(keep - 1).isHighSurrogate()) --keep;
    content_->setPlainText(text.left(keep));
    // setPlainText resets the cursor, so it is put back at the end for typing to continue.
    content_->moveCursor(QTextCursor::End);
}

std::wstring CCreateSZBDlg::Title() const {
    return title_->text().toStdWString();
}

std::wstring CCreateSZBDlg::Content() const {
    return content_->toPlainText().toStdWString();
}

int CCreateSZBDlg::FontIndex() const {
    // 0 is 仿宋 and 1 is 楷体, matching NewTableLogic::fontIndex.
    return kai_->isChecked() ? 1 : 0;
}

void CCreateSZBDlg::FocusEdit(int which) {
    // Any value other than 1 focuses the title.
    if (which == 1) {
        content_->setFocus();
    } else {
        title_->setFocus();
    }
}

CNewDlg::CNewDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newDialog"));
    setWindowTitle(QStringLiteral("新建"));
    auto* tabs = new QTabWidget(this);
    page_ = new CCreateSZBDlg(tabs);
    tabs->addTab(page_, QStringLiteral("新建生字表"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("newOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("newCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CNewDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CNewDlg::OnOk() {
    // The page's text is passed untrimmed; Confirm trims and filters it.
    switch (logic_.Confirm(page_->Title(), page_->Content(), page_->FontIndex())) {
        case NewTableLogic::Outcome::Ok:
            accept();
            break;
        case NewTableLogic::Outcome::Cancel:
            reject();
            break;
        case NewTableLogic::Outcome::Stay:
            // focusEdit is set only by the length and name refusals; after any other refusal it
            // keeps its last value.
            page_->FocusEdit(logic_.focusEdit);
            break;
    }
}
