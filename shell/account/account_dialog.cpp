/*
 * Builds the Qt account dialog over logic_, which holds every page's data and decides each
 * outcome. The constructor creates eight tab pages and keeps pointers to their widgets. Run asks
 * the logic to initialise, shows its starting tab and only then listens for tab changes. Each page
 * button copies widget text into the logic, calls its handler, redraws the page from the logic's
 * fields, and passes the result through AfterPageAction to Act, which alone accepts or rejects. OK
 * copies the password and contact fields before ClickOk.
 */
#include "shell/account/account_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/text/string_helpers.h"

namespace {

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// stored in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Every record list is read-only, selects whole rows, has no row-number column, and stretches its
// last column over spare width.
QTableWidget* RecordTable(QWidget* parent, const char* name) {
    auto* table = Named(new QTableWidget(parent), name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Rebuilds the table from the list each time: clear() drops the old items and headings, then the
// counts follow the list, with one heading per column and one centred item per cell. A row with
// fewer cells than columns leaves the rest empty.
void ShowRecords(QTableWidget* table, const RecordList& list) {
    table->clear();
    table->setColumnCount(static_cast<int>(list.columns.size()));
    table->setRowCount(static_cast<int>(list.rows.size()));
    for (size_t c = 0; c < list.columns.size(); ++c) {
        auto* heading = new QTableWidgetItem(Q(list.columns[c].heading));
        heading->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(static_cast<int>(c), heading);
    }
    for (size_t r = 0; r < list.rows.size(); ++r) {
        for (size_t c = 0; c < list.rows[r].size(); ++c) {
            auto* cell = new QTableWidgetItem(Q(list.rows[r][c]));
            cell->setTextAlignment(Qt::AlignCenter);
            table->setItem(static_cast<int>(r), static_cast<int>(c), cell);
        }
    }
    // The page's widths are the least; a longer cell widens its column instead of being cut.
    for (size_t c = 0; c < list.columns.size(); ++c) {
        const int column = static_cast<int>(c);
        table->resizeColumnToContents(column);
        // With a page width of 100, a column whose contents need 60 stays at 100, and one needing
        // 140 becomes 140.
        table->setColumnWidth(column, std::max(table->columnWidth(column), list.columns[c].width));
    }
}

QPlainTextEdit* ReadOnlyText(QWidget* parent, const char* name) {
    auto* edit = Named(new QPlainTextEdit(parent), name);
    edit->setReadOnly(true);
    return edit;
}

// Handed to the invitation page's copy handlers as the function they write with.
void ToClipboard(const std::wstring& text) {
    QApplication::clipboard()->setText(Q(text));
}

}  // namespace

AccountWindow::AccountWindow(SoapPool& pool, QWidget* parent) : QDialog(parent), logic_(pool) {
    setObjectName(QStringLiteral("accountDialog"));
    setWindowTitle(QStringLiteral("用户管理"));
    tabs_ = Named(new QTabWidget(this), "accountTabs");
    // Pages go in tab order. A page's place here is the index that ShowPage switches on and
    // logic_.currentTab holds. Building them here sets every widget pointer that ShowPage and OnOk
    // use.
    QWidget* pages[] = {PasswordPage(),   ContactPage(), PointPage(), JifenPage(),
                        InvitationPage(), RewardPage(),  OtherPage(), RulesPage()};
    for (int i = 0; i < CManageAccDlg::kTabCount; ++i)
        tabs_->addTab(pages[i], Q(CManageAccDlg::kTabLabels[i]));

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = Named(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole), "accountOk");
    ok->setDefault(true);
    Named(buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), "accountCancel");
    // OK goes through the logic: the dialog accepts only when ClickOk returns Ok. Cancel rejects
    // at once.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs_);
    column->addWidget(buttons);
    resize(720, 520);
}

int AccountWindow::Run() {
    // InitDialog fills logic_ before anything is shown. Its title is used even when it cancels, in
    // which case the dialog is never shown and Rejected is returned.
    const CManageAccDlg::Outcome outcome = logic_.InitDialog();
    setWindowTitle(Q(logic_.title));
    if (outcome == CManageAccDlg::Outcome::Cancel) return QDialog::Rejected;
    {
        // The tab is set with signals blocked, and the tab handler is connected only afterwards.
        // So the starting tab is filled by the ShowPage call below, without passing through
        // SelectTab.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(logic_.currentTab);
    }
    ShowPage(logic_.currentTab);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { OnTabChanged(tab); });
    return exec();
}

void AccountWindow::OnTabChanged(int tab) {
    // The page filled is logic_.currentTab as SelectTab left it, not necessarily the index passed
    // in; Act may then close the dialog.
    const CManageAccDlg::Outcome outcome = logic_.SelectTab(tab);
    ShowPage(logic_.currentTab);
    Act(outcome);
}

void AccountWindow::OnOk() {
    // Every password and contact field is copied into the logic whichever tab is showing, so
    // ClickOk sees the texts as typed.
    logic_.changePw.oldPassword = pwOld_->text().toStdWString();
    logic_.changePw.newPassword = pwNew_->text().toStdWString();
    logic_.changePw.confirmation = pwConfirm_->text().toStdWString();
    logic_.userInfo.realName = realName_->text().toStdWString();
    logic_.userInfo.email = email_->text().toStdWString();
    logic_.userInfo.address = address_->text().toStdWString();
    logic_.userInfo.postcode = postcode_->text().toStdWString();
    logic_.userInfo.telephone = telephone_->text().toStdWString();
    Act(logic_.ClickOk());
}

// Any outcome other than Ok or Cancel keeps the dialog open.
void AccountWindow::Act(CManageAccDlg::Outcome outcome) {
    if (outcome == CManageAccDlg::Outcome::Ok) {
        accept();
    } else if (outcome == CManageAccDlg::Outcome::Cancel) {
        reject();
    }
}

void AccountWindow::ShowPage(int tab) {
    // Fills just one page from logic_. The password page and unknown indices have nothing to
    // refresh, so text typed there stays.
    switch (tab) {
        case CManageAccDlg::kTabContact: {
            const CManageUserInfoDlg& info = logic_.userInfo;
            realName_->setText(Q(info.realName));
            email_->setText(Q(info.email));
            address_->setText(Q(info.address));
            postcode_->setText(Q(info.postcode));
            telephone_->setText(Q(info.telephone));
            break;
        }
        case CManageAccDlg::kTabPoints:
            pointBalance_->setText(Q(IntToWString(logic_.point.balance)));
            ShowRecords(pointHistory_, logic_.point.history);
            break;
        case CManageAccDlg::kTabJifen: {
            const CManageJiFenDlg& page = logic_.jifen;
            // Blocking stops clear, addItem and setCurrentIndex from firing the combo handler,
            // which would call OnSelectOption and overwrite page.selected while the list is
            // rebuilt.
            const QSignalBlocker quiet(jifenOption_);
            jifenOption_->clear();
            for (const std::wstring& text : page.optionTexts) jifenOption_->addItem(Q(text));
            jifenOption_->setCurrentIndex(page.selected);
            jifenCost_->setText(Q(page.costText));
            jifenBalance_->setText(Q(IntToWString(page.balance)));
            ShowRecords(jifenHistory_, page.history);
            break;
        }
        case CManageAccDlg::kTabInvitation:
            yqRules_->setText(Q(logic_.yaoQing.rulesText));
            yqLink_->setText(Q(logic_.yaoQing.linkText));
            yqCode_->setText(Q(logic_.yaoQing.codeText));
            ShowRecords(yqRecords_, logic_.yaoQing.records);
            break;
        case CManageAccDlg::kTabReward:
            rewardText_->setPlainText(Q(logic_.rewards.noticeText));
            break;
        case CManageAccDlg::kTabOther:
            ShowRecords(otherList_, logic_.other.records);
            break;
        case CManageAccDlg::kTabRules:
            rulesText_->setPlainText(Q(logic_.rules.rulesText));
            break;
        default:
            break;
    }
}

// The three masked edits are read only by OnOk; this page has no button of its own.
QWidget* AccountWindow::PasswordPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(page);
    auto* form = new QFormLayout(group);
    pwOld_ = PasswordEdit(group, "pwOld");
    pwNew_ = PasswordEdit(group, "pwNew");
    pwConfirm_ = PasswordEdit(group, "pwConfirm");
    const struct {
        const char* label;
        QLineEdit* edit;
        const char* hint;
    } rows[] = {{"旧    密    码：", pwOld_, "由 6～20 个字母或数字组成"},
                {"新    密    码：*", pwNew_, "由 6～20 个字母或数字组成"},
                {"确认新密码：*", pwConfirm_, "请重复输入一次相同的密码"}};
    // Each row's layout holds the edit and its hint label, and the form shows the label as the
    // row's caption.
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(row.edit);
        line->addWidget(new QLabel(QString::fromUtf8(row.hint), group));
        form->addRow(QString::fromUtf8(row.label), line);
    }
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch();
    return page;
}

// The contact fields are filled by ShowPage from logic_.userInfo and read back only by OnOk.
QWidget* AccountWindow::ContactPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("联系方式"), page);
    auto* form = new QFormLayout(group);
    realName_ = Named(new QLineEdit(group), "infoRealName");
    email_ = Named(new QLineEdit(group), "infoEmail");
    address_ = Named(new QLineEdit(group), "infoAddress");
    postcode_ = Named(new QLineEdit(group), "infoPostcode");
    telephone_ = Named(new QLineEdit(group), "infoTelephone");
    form->addRow(QStringLiteral("真实姓名："), realName_);
    form->addRow(QStringLiteral("电子邮件："), email_);
    form->addRow(QStringLiteral("联系地址："), address_);
    form->addRow(QStringLiteral("邮政编码："), postcode_);
    form->addRow(QStringLiteral("联系电话："), telephone_);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addWidget(new QLabel(QStringLiteral("*以上信息请如实填写。"), page));
    column->addStretch();
    return page;
}

QWidget* AccountWindow::PointPage() {
    auto* page = new QWidget;
    auto* balance = new QHBoxLayout;
    balance->addWidget(new QLabel(QStringLiteral("剩余点数："), page));
    pointBalance_ = Named(new QLabel(page), "pointBalance");
    balance->addWidget(pointBalance_);
    balance->addStretch();

    auto* recharge = new QGroupBox(QStringLiteral("点卡充值"), page);
    auto* line = new QHBoxLayout(recharge);
    line->addWidget(new QLabel(QStringLiteral("充值码："), recharge));
    pointCode_ = Named(new QLineEdit(recharge), "pointCode");
    // Typing stops at kRechargeCodeLength characters.
    pointCode_->setMaxLength(kRechargeCodeLength);
    line->addWidget(pointCode_);
    auto* button = Named(new QPushButton(QStringLiteral("充值"), recharge), "pointRecharge");
    line->addWidget(button);
    // Copies the typed code into the logic, calls OnRecharge, and redraws the balance and history
    // from what it left. The PageOutcome then goes through AfterPageAction to Act, so the dialog
    // may close.
    connect(button, &QPushButton::clicked, this, [this] {
        logic_.point.rechargeCode = pointCode_->text().toStdWString();
        const PageOutcome outcome = logic_.point.OnRecharge();
        ShowPage(CManageAccDlg::kTabPoints);
        Act(logic_.AfterPageAction(outcome));
    });

    auto* history = new QGroupBox(QStringLiteral("点卡充值记录"), page);
    pointHistory_ = RecordTable(history, "pointHistory");
    (new QVBoxLayout(history))->addWidget(pointHistory_);

    auto* column = new QVBoxLayout(page);
    column->addLayout(balance);
    column->addWidget(recharge);
    // Stretch 1 gives the history table the height the other rows leave.
    column->addWidget(history, 1);
    return page;
}

QWidget* AccountWindow::JifenPage() {
    auto* page = new QWidget;
    auto* balance = new QHBoxLayout;
    balance->addWidget(new QLabel(QStringLiteral("剩余积分："), page));
    jifenBalance_ = Named(new QLabel(page), "jifenBalance");
    balance->addWidget(jifenBalance_);
    balance->addStretch();

    auto* exchange = new QGroupBox(QStringLiteral("积分换点数"), page);
    auto* line = new QHBoxLayout(exchange);
    line->addWidget(new QLabel(QStringLiteral("类型:"), exchange));
    jifenOption_ = Named(new QComboBox(exchange), "jifenOption");
    line->addWidget(jifenOption_);
    line->addWidget(new QLabel(QStringLiteral("所需积分："), exchange));
    jifenCost_ = Named(new QLabel(exchange), "jifenCost");
    line->addWidget(jifenCost_);
    auto* button = Named(new QPushButton(QStringLiteral("兑换"), exchange), "jifenExchange");
    line->addWidget(button);
    line->addStretch();
    // Choosing an option updates the logic's selection and the cost label only. The exchange
    // handler reads the selection from logic_.jifen, not from the combo box.
    connect(jifenOption_, &QComboBox::currentIndexChanged, this, [this](int index) {
        logic_.jifen.OnSelectOption(index);
        jifenCost_->setText(Q(logic_.jifen.costText));
    });
    // Same sequence as recharging: OnExchange, redraw the whole page from the logic, then Act on
    // the mapped outcome.
    connect(button, &QPushButton::clicked, this, [this] {
        const PageOutcome outcome = logic_.jifen.OnExchange();
        ShowPage(CManageAccDlg::kTabJifen);
        Act(logic_.AfterPageAction(outcome));
    });

    auto* history = new QGroupBox(QStringLiteral("积分换点卡记录"), page);
    jifenHistory_ = RecordTable(history, "jifenHistory");
    (new QVBoxLayout(history))->addWidget(jifenHistory_);

    auto* column = new QVBoxLayout(page);
    column->addLayout(balance);
    column->addWidget(exchange);
    column->addWidget(history, 1);
    return page;
}

QWidget* AccountWindow::InvitationPage() {
    auto* page = new QWidget;
    auto* invite = new QGroupBox(QStringLiteral("邀请"), page);
    auto* form = new QFormLayout(invite);
    yqRules_ = Named(new QLabel(invite), "yqRules");
    yqRules_->setWordWrap(true);
    form->addRow(yqRules_);
    yqLink_ = Named(new QLineEdit(invite), "yqLink");
    yqCode_ = Named(new QLineEdit(invite), "yqCode");
    // Read-only line edits let the link and code be selected but not changed.
    for (QLineEdit* edit : {yqLink_, yqCode_}) edit->setReadOnly(true);
    auto* copyLink = Named(new QPushButton(QStringLiteral("复制"), invite), "yqCopyLink");
    auto* copyCode = Named(new QPushButton(QStringLiteral("复制"), invite), "yqCopyCode");
    auto* linkLine = new QHBoxLayout;
    linkLine->addWidget(yqLink_);
    linkLine->addWidget(copyLink);
    auto* codeLine = new QHBoxLayout;
    codeLine->addWidget(yqCode_);
    codeLine->addWidget(copyCode);
    form->addRow(QStringLiteral("邀请链接："), linkLine);
    form->addRow(QStringLiteral("邀  请  码："), codeLine);
    // The copy handlers get ToClipboard as the function to write with; the text copied comes from
    // the logic.
    connect(copyLink, &QPushButton::clicked, this, [this] { logic_.yaoQing.OnCopyLink(ToClipboard); });
    connect(copyCode, &QPushButton::clicked, this, [this] { logic_.yaoQing.OnCopyCode(ToClipboard); });

    auto* records = new QGroupBox(QStringLiteral("我的邀请记录"), page);
    yqRecords_ = RecordTable(records, "yqRecords");
    (new QVBoxLayout(records))->addWidget(yqRecords_);

    auto* column = new QVBoxLayout(page);
    column->addWidget(invite);
    column->addWidget(records, 1);
    column->addWidget(
        new QLabel(QStringLiteral("* 注册积分和注册点卡是指受您邀请的用户注册后您获赠的积分和点卡\n"
                                  "   充值积分和充值点卡是指受您邀请的用户充值后您获赠的积分和点卡"),
                   page));
    return page;
}

QWidget* AccountWindow::RewardPage() {
    auto* page = new QWidget;
    // Filled from logic_.rewards.noticeText each time this tab is shown.
    rewardText_ = ReadOnlyText(page, "rewardText");
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("开奖信息"), page));
    column->addWidget(rewardText_, 1);
    return page;
}

QWidget* AccountWindow::OtherPage() {
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("其它明细"), page);
    // Filled from logic_.other.records by ShowPage whenever this tab is shown.
    otherList_ = RecordTable(group, "otherList");
    (new QVBoxLayout(group))->addWidget(otherList_);
    (new QVBoxLayout(page))->addWidget(group);
    return page;
}

QWidget* AccountWindow::RulesPage() {
    auto* page = new QWidget;
    // Filled from logic_.rules.rulesText each time this tab is shown.
    rulesText_ = ReadOnlyText(page, "rulesText");
    (new QVBoxLayout(page))->addWidget(rulesText_);
    return page;
}
