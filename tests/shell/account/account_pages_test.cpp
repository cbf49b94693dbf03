// The account dialog's pages against the in-process stand-in service: the record lists and the
// exchange options as tables of cases, the password and contact pages, recharges and exchanges
// with their refusals and lost answers, invitations, the reward claim and the dialog's tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "shell/account/account_dialog.h"
#include "shell/account/account_logic.h"
#include "standin/service/content_service.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using kvr::standin::Script;
using kvr::standin::ScriptKind;
using kvr::standin::ServiceAnswer;

using Rows = std::vector<std::vector<std::wstring>>;

// FillRecordList replaces any earlier rows, here the "old" row. It puts a 序号 column of width 50 in
// front of the given columns and numbers each row with the format. Line breaks split the text into
// rows and tabs split it into cells.
TEST(RecordList, RowsAndCellsFollowTheServiceText) {
    const std::vector<RecordColumn> two = {{L"a", 10}, {L"b", 20}};
    const std::wstring longCell(40, L'长');
    const struct {
        std::wstring text, format;
        Rows rows;
    } cases[] = {
        {L"", L"%d", {}},
        {L"x\ty\nz\tw", L"%d", {{L"1", L"x", L"y"}, {L"2", L"z", L"w"}}},
        // A final line break leaves a row with only its number.
        {L"x\ty\nz\tw\n", L"%d", {{L"1", L"x", L"y"}, {L"2", L"z", L"w"}, {L"3", L"", L""}}},
        // Two tabs give an empty cell; a tab before the line break adds none.
        {L"\t\ty\nz\t\n", L"%d", {{L"1", L"", L""}, {L"2", L"z", L""}, {L"3", L"", L""}}},
        {L"x\t\tq", L"%d", {{L"1", L"x", L""}}},
        // Cells beyond the last column are dropped; a long cell is kept whole.
        {L"x\ty\tz\tw", L"%d", {{L"1", L"x", L"y"}}},
        {longCell + L"\tb", L"邀请%d", {{L"邀请1", longCell, L"b"}}},
    };
    for (const auto& c : cases) {
        RecordList list;
        list.rows = {{L"old"}};
        FillRecordList(list, two, c.text, c.format);
        ASSERT_EQ(list.columns.size(), 3u);
        EXPECT_EQ(list.columns[0].heading, L"序号");
        EXPECT_EQ(list.columns[0].width, 50);
        // The text's length identifies the failing case without printing wide text.
        EXPECT_EQ(list.rows, c.rows) << c.text.size();
    }
}

// ParseJifenScales reads semicolon-separated points:cost pairs in order. A missing part becomes 0,
// as with "10" giving {10, 0}. Pairs with a non-number, a value beyond int or a negative value are
// dropped whole.
TEST(JifenScales, PairsInTheServicesOrderAndNothingMadeUpFromGarbage) {
    const struct {
        std::wstring text;
        std::vector<std::pair<int, int>> options;
    } cases[] = {
        {L"10:100;50:450;100:800;", {{10, 100}, {50, 450}, {100, 800}}},
        {L"10:100;50:450", {{10, 100}, {50, 450}}},
        {L"", {}},
        {L"10", {{10, 0}}},
        {L":5;", {{0, 5}}},
        // Not numbers, or beyond int: left out instead of wrapping round.
        {L"1a:5;7:7", {{7, 7}}},
        {L"99999999999:1;2:99999999999;3:3", {{3, 3}}},
        {L"-1:5;4:-4;", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> got;
        for (const JifenOption& o : ParseJifenScales(c.text)) got.emplace_back(o.points, o.cost);
        EXPECT_EQ(got, c.options) << c.text.size();
    }
}

TEST(AccountText, TrimsAsciiAndIdeographicSpaceOnly) {
    // The literal is split because a \x escape keeps consuming hex digits. Written as one string,
    // "\x3000ab" would be read as a single character code.
    EXPECT_EQ(TrimSpace(L" \t\x3000"
                        L"ab c\r\n"),
              L"ab c");
    // U+00A0 is not among the characters trimmed, so it stays.
    EXPECT_EQ(TrimSpace(L"\x00A0x"), L"\x00A0x");
    EXPECT_EQ(TrimSpace(L"   "), L"");
}

class AccountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = home_.path() / "content";
        config.demoPassword = "secret99";
        config.demoPoints = 30;
        config.demoJifen = 500;
        config.demoRealName = "演示用户";
        config.demoEmail = "demo@example.com";
        config.demoInvitationCode = "YQ1";
        config.demoInvitations = {{"李小红", 100, 10, 50, 5}, {"张小华", 100, 10, 0, 0}};
        config.demoRewardId = "2011-01";
        config.demoRewardInfo = "三等奖";
        config.rechargeCodes = {{"KVR2011CARD00001", 100, 10, 10}, {"KVR2011CARD00002", 100, 10, 10}};
        config.jifenPointScale = "10:100;50:450;100:800;";
        config.rules = "规则一";
        config.yaoQingRule = "邀请规则";
        config.yaoQingLink = "http://127.0.0.1/r?yq=";
        config.rewardContent = "每月开奖";
        std::filesystem::create_directories(config.contentDir);
        ASSERT_TRUE(standin_.Start(service_, config, prompts_));
        // g_appQuitting is global and some tests set it, so each test starts with it cleared.
        g_appQuitting = false;
    }
    void TearDown() override { standin_.Stop(service_); }

    kvr::standin::TestControl& Control() { return service_->Control(); }
    int Calls(const char* operation) { return Control().CallCount(operation); }
    // The texts of the boxes shown since the last call.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> out;
        const auto history = prompts_->History();
        for (size_t i = seen_; i < history.size(); ++i) out.push_back(history[i].text);
        seen_ = history.size();
        return out;
    }
    // The service's answer to the next call of the operation.
    void Answer(const char* operation, ServiceAnswer answer) {
        Script script = Script::Of(ScriptKind::Value, 1);
        script.value = std::move(answer);
        Control().SetScript(operation, script);
    }
    void LoseNextAnswer(const char* operation) {
        Control().SetScript(operation, Script::Of(ScriptKind::CloseAfterHeaders, 1));
    }

    TempDir home_;
    // config_ reads home_'s path during construction, so home_ must be declared before it.
    ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
    TraceLog log_;
    SoapPool pool_;
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::shared_ptr<ScriptedPromptProvider> prompts_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;
    size_t seen_ = 0;
};

// IsValidNewPassword accepts an empty string and anything up to 20 characters. ChangePassword also
// requires 6 to 20 letters or digits and a matching confirmation. Each refusal shows one box and
// returns 0 without calling UpdatePw.
TEST_F(AccountTest, NewPasswordsRefusedBeforeAnyCall) {
    EXPECT_TRUE(IsValidNewPassword(L""));
    EXPECT_TRUE(IsValidNewPassword(std::wstring(20, L'a')));
    EXPECT_FALSE(IsValidNewPassword(std::wstring(21, L'a')));
    const std::wstring shortText = L"新密码必须由 6～20 个字母或数字组成！";
    const struct {
        std::wstring newPw, confirmation, box;
    } cases[] = {
        {L"abc12", L"abc12", shortText},
        {std::wstring(21, L'a'), std::wstring(21, L'a'), shortText},
        {L"abc 123", L"abc 123", shortText},
        {L"abc_123", L"abc_123", shortText},
        {L"abc123 ", L"abc123 ", shortText},  // blanks are no letters or digits
        {L"密码密码密码", L"密码密码密码", shortText},
        {L"abc123", L"abc124", L"新密码与确认新密码必须一致！"},
    };
    CChangePwDlg page(pool_);
    for (const auto& c : cases) {
        page.oldPassword = L"secret99";
        page.newPassword = c.newPw;
        page.confirmation = c.confirmation;
        EXPECT_EQ(page.ChangePassword(), 0);
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{c.box});
    }
    EXPECT_EQ(Calls("UpdatePw"), 0);
    EXPECT_FALSE(g_appQuitting);
}

TEST_F(AccountTest, TheServiceJudgesTheOldPassword) {
    CManageAccDlg dialog(pool_);
    ASSERT_EQ(dialog.InitDialog(), CManageAccDlg::Outcome::Stay);
    ASSERT_EQ(dialog.SelectTab(CManageAccDlg::kTabPassword), CManageAccDlg::Outcome::Stay);
    CChangePwDlg& page = dialog.changePw;
    page.newPassword = page.confirmation = L"newpass1";

    page.oldPassword = L"wrong999";
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"您输入的旧密码有误！"});
    EXPECT_FALSE(g_appQuitting);

    // A failure the service reports, and an answer that never came: the dialog stays, no success.
    Control().SetScript("UpdatePw", Script::Of(ScriptKind::Fault, 1));
    page.oldPassword = L"secret99";
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"修改密码失败！"});
    Answer("UpdatePw", ServiceAnswer::OfNumber(-7));
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"修改密码失败！"}) << "a negative answer is no success";
    const int before = Calls("UpdatePw");
    // A lost answer gives the unknown-result text, not failure or success. The call count shows
    // the request was not repeated.
    LoseNextAnswer("UpdatePw");
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{kPasswordUnknownText});
    EXPECT_EQ(Calls("UpdatePw"), before + 1) << "never sent twice";
    EXPECT_FALSE(g_appQuitting);

    // Blanks around the old password do not count.
    page.oldPassword = L" \tsecret99 ";
    page.newPassword = page.confirmation = L"abcdefghij0123456789";
    // A success shows the exit message and sets g_appQuitting, which makes the program quit.
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"修改密码成功！软件将退出，请重新登录！"});
    EXPECT_TRUE(g_appQuitting);
    // The captured request shows the old password trimmed and the account name sent with it.
    EXPECT_EQ(Control().Captured("UpdatePw").back().request.Text("oldPw"), "secret99");
    EXPECT_EQ(Control().Captured("UpdatePw").back().request.Text("userName"), "demo");
}

// The contact page shows what GetUserInfo returned. Saving sends the page's fields as they are,
// including an empty real name.
TEST_F(AccountTest, ContactPageSavesAndShowsWhatWasFetched) {
    CManageAccDlg dialog(pool_);
    dialog.InitDialog();
    dialog.SelectTab(CManageAccDlg::kTabContact);
    EXPECT_EQ(dialog.userInfo.realName, L"演示用户");
    EXPECT_EQ(dialog.userInfo.email, L"demo@example.com");
    EXPECT_EQ(dialog.invitationCode, L"YQ1");
    EXPECT_TRUE(dialog.passwordField.empty()) << "the service sends no password";

    dialog.userInfo.realName = L"";
    dialog.userInfo.telephone = L"010-12345678";
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"保存用户信息成功！"});
    const auto saved = Control().Captured("UpdateUserInfo");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].request.Text("realName"), "");
    EXPECT_EQ(saved[0].request.Text("telephone"), "010-12345678");

    // Edited but not saved: choosing the tab again shows the values of the dialog's start.
    dialog.userInfo.email = L"typed@example.com";
    dialog.SelectTab(CManageAccDlg::kTabContact);
    EXPECT_EQ(dialog.userInfo.email, L"demo@example.com");

    // Both a zero and a negative answer count as failure, and the dialog stays open.
    for (const int answer : {0, -3}) {
        Answer("UpdateUserInfo", ServiceAnswer::OfNumber(answer));
        EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay) << answer;
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"修改用户信息失败！"}) << answer;
    }
}

// Constructing the dialog already fetches the jifen scale, the reward content and the user info,
// once each.
TEST_F(AccountTest, OpeningShowsThePointPageAndTabsFetchAgain) {
    CManageAccDlg dialog(pool_);
    EXPECT_EQ(Calls("GetJifenPointScale"), 1);
    EXPECT_EQ(Calls("GetRewardContent"), 1);
    EXPECT_EQ(Calls("GetUserInfo"), 1);
    EXPECT_EQ(dialog.InitDialog(), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(dialog.currentTab, CManageAccDlg::kTabPoints);
    EXPECT_EQ(dialog.title, L"用户管理-demo");
    EXPECT_EQ(dialog.point.balance, 30);
    EXPECT_EQ(dialog.point.history.columns.size(), 6u);
    EXPECT_TRUE(dialog.point.history.rows.empty());

    // Selecting the Other tab fetches again even when it is already current. An index that is not
    // a tab, such as 8, changes nothing.
    dialog.SelectTab(CManageAccDlg::kTabOther);
    dialog.SelectTab(CManageAccDlg::kTabOther);
    EXPECT_EQ(Calls("GetOtherExchange"), 2);
    EXPECT_EQ(dialog.SelectTab(8), CManageAccDlg::Outcome::Stay);
    EXPECT_EQ(dialog.currentTab, CManageAccDlg::kTabOther);

    dialog.SelectTab(CManageAccDlg::kTabRules);
    EXPECT_EQ(dialog.rules.rulesText, L"规则一");
    // This script has no count, so it applies to every call until ClearScripts. The client retries
    // it several times.
    Control().SetScript("GetRules", Script::Of(ScriptKind::HttpError));
    dialog.SelectTab(CManageAccDlg::kTabRules);
    EXPECT_EQ(dialog.rules.rulesText, L"规则一") << "a failed fetch keeps the text";
    EXPECT_GT(Calls("GetRules"), 2) << "it failed after its attempts";
    Control().ClearScripts();
    dialog.SelectTab(CManageAccDlg::kTabReward);
    EXPECT_EQ(dialog.rewards.noticeText, L"每月开奖");
    // The reward tab shows the notice fetched at construction and does not fetch it again.
    EXPECT_EQ(Calls("GetRewardContent"), 1);
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay) << "asks about the pending reward";

    // Quitting (the main window closed meanwhile) cancels the dialog at the next tab change.
    g_appQuitting = true;
    EXPECT_EQ(dialog.SelectTab(CManageAccDlg::kTabPoints), CManageAccDlg::Outcome::Cancel);
    // A dialog initialised while quitting cancels at once.
    CManageAccDlg late(pool_);
    EXPECT_EQ(late.InitDialog(), CManageAccDlg::Outcome::Cancel);
}

TEST_F(AccountTest, ACardRedeemsOnceAndEveryOtherAnswerIsAFailure) {
    CManagePointDlg page(pool_);
    page.FillPage();
    ASSERT_EQ(page.balance, 30);

    // The code is trimmed before it is sent, as the captured request shows. The balance goes from
    // 30 to 130.
    page.rechargeCode = L"  KVR2011CARD00001\t";
    EXPECT_EQ(page.OnRecharge(), PageOutcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"充值成功!"});
    EXPECT_EQ(Control().Captured("ChargePoint").back().request.Text("code"), "KVR2011CARD00001");
    EXPECT_EQ(page.balance, 130);
    ASSERT_EQ(page.history.rows.size(), 1u);
    EXPECT_EQ(page.history.rows[0][0], L"1");
    EXPECT_EQ(page.history.rows[0][2], L"10") << "the amount";
    EXPECT_EQ(page.history.rows[0][1].find(L"CARD0000"), std::wstring::npos) << "the history masks the code";

    // Each case lists the expected box and whether ChargePoint was called. The length check counts
    // UTF-16 units and needs exactly 16. A code with a supplementary character is judged by its
    // units, not its characters.
    const struct {
        std::wstring code;
        std::wstring box;
        bool sent;
    } cases[] = {
        {L"KVR2011CARD00001", L"充值失败，您的充值码已被充值！", true},
        {L"KVR2011CARD99999", L"充值失败，您的充值码无效！", true},
        {L"KVR2011CARD0001", L"请输入有效的充值码！", false},
        {L"KVR2011CARD000011", L"请输入有效的充值码！", false},
        {L"", L"请输入有效的充值码！", false},
        // Sixteen characters, seventeen UTF-16 units: the edit could never hold it.
        {L"KVR2011CARD0000\U00020000", L"请输入有效的充值码！", false},
        // Fifteen characters, sixteen units: sent, and the service refuses it.
        {L"KVR2011CARD000\U00020000", L"充值失败，您的充值码无效！", true},
    };
    for (const auto& c : cases) {
        const int before = Calls("ChargePoint");
        page.rechargeCode = c.code;
        page.OnRecharge();
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{c.box}) << c.code.size();
        EXPECT_EQ(Calls("ChargePoint"), before + (c.sent ? 1 : 0)) << c.code.size();
    }
    // Every answer here ends in the generic failure box, and the balance stays at 130.
    for (const int answer : {0, 3, -3, -11}) {
        Answer("ChargePoint", ServiceAnswer::OfNumber(answer));
        page.rechargeCode = L"KVR2011CARD00002";
        page.OnRecharge();
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"抱歉，充值失败，请重试！"}) << answer;
    }
    EXPECT_EQ(page.balance, 130);
}

TEST_F(AccountTest, ALostRechargeAnswerIsNeitherSuccessNorRetried) {
    CManagePointDlg page(pool_);
    page.FillPage();
    LoseNextAnswer("ChargePoint");
    page.rechargeCode = L"KVR2011CARD00002";
    EXPECT_EQ(page.OnRecharge(), PageOutcome::Stay);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{kRechargeUnknownText});
    EXPECT_EQ(Calls("ChargePoint"), 1);
    // The page shows what the service holds now, so the user can see whether it went through.
    EXPECT_EQ(page.balance, service_->Store().GetPoints("demo"));

    // Quitting meanwhile: no message, the dialog closes.
    g_appQuitting = true;
    // While quitting, a recharge closes the dialog without a box.
    EXPECT_EQ(page.OnRecharge(), PageOutcome::CloseDialog);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AccountTest, RewardPointsExchangeOnlyForAnOfferedPair) {
    CManageJiFenDlg page(pool_);
    page.FillPage();
    // Each offered pair becomes an option labelled with its points. The first option is selected
    // and its cost is shown.
    EXPECT_EQ(page.optionTexts, (std::vector<std::wstring>{L"10点", L"50点", L"100点"}));
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(page.costText, L"100");
    EXPECT_EQ(page.balance, 500);
    page.OnSelectOption(1);
    EXPECT_EQ(page.costText, L"450");

    // No, then Yes: the cost goes first, the points second.
    prompts_->Push(IDNO);
    EXPECT_EQ(page.OnExchange(), PageOutcome::Stay);
    EXPECT_EQ(Calls("ExchangeJifenPoint"), 0);
    prompts_->Push(IDYES);
    page.OnExchange();
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"此次兑换将会扣除450积分，是否继续？",
                                                  L"此次兑换将会扣除450积分，是否继续？"}));
    const auto sent = Control().Captured("ExchangeJifenPoint");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request.Number("jifen"), 450);
    EXPECT_EQ(sent[0].request.Number("point"), 50);
    EXPECT_EQ(page.balance, 50);
    ASSERT_EQ(page.history.rows.size(), 1u);
    EXPECT_EQ(page.history.rows[0][1], L"450");
    EXPECT_EQ(page.selected, 0) << "the page is filled again";

    // Above the balance: refused without a question.
    page.OnSelectOption(1);
    page.OnExchange();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"您的积分不足，无法完成此次兑换！"});

    // Refusals and negative answers are failures; a lost answer is neither failure nor success.
    // Balance checks are the page's; these calls reach the service.
    page.balance = 1000;
    for (const int answer : {0, -2}) {
        Answer("ExchangeJifenPoint", ServiceAnswer::OfNumber(answer));
        prompts_->Push(IDYES);
        page.OnSelectOption(0);
        page.OnExchange();
        EXPECT_EQ(Boxes().back(), L"抱歉，兑换失败，请重试！") << answer;
    }
    // The lost answer leaves the service's real balance of 50 showing, because the page is
    // refilled from the service.
    const int before = Calls("ExchangeJifenPoint");
    LoseNextAnswer("ExchangeJifenPoint");
    prompts_->Push(IDYES);
    page.OnExchange();
    EXPECT_EQ(page.balance, 50) << "filled again from the service";
    EXPECT_EQ(Boxes().back(), kExchangeUnknownText);
    EXPECT_EQ(Calls("ExchangeJifenPoint"), before + 1);
}

TEST_F(AccountTest, AnExchangeOfTheWholeBalanceAndPagesWithoutOptions) {
    Answer("GetJifenPointScale", ServiceAnswer::OfText("5:500;"));
    CManageJiFenDlg page(pool_);
    page.FillPage();
    prompts_->Push(IDYES);
    page.OnExchange();
    // The stand-in refuses a pair it does not offer, whatever the page sent.
    EXPECT_EQ(Boxes().back(), L"抱歉，兑换失败，请重试！");
    EXPECT_EQ(page.balance, 500);

    // An empty scale leaves nothing selected (-1). Exchanging then shows the choose-type box and
    // makes no call.
    Answer("GetJifenPointScale", ServiceAnswer::OfText(""));
    CManageJiFenDlg empty(pool_);
    empty.FillPage();
    EXPECT_TRUE(empty.optionTexts.empty());
    EXPECT_EQ(empty.selected, -1);
    EXPECT_TRUE(empty.costText.empty());
    empty.OnSelectOption(0);
    empty.OnExchange();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"请选择兑换类型！"});
    EXPECT_EQ(Calls("ExchangeJifenPoint"), 1);

    // Cost equal to the balance is allowed (the stand-in offers 50 points for 450).
    CManageJiFenDlg offered(pool_);
    offered.FillPage();
    // A cost equal to the balance passes the page's check. The balance that follows comes from the
    // service: 500 - 450 = 50.
    offered.balance = 450;
    offered.OnSelectOption(1);
    prompts_->Push(IDYES);
    offered.OnExchange();
    EXPECT_EQ(Calls("ExchangeJifenPoint"), 2);
    EXPECT_EQ(offered.balance, 50);
}

// The link is the service's link prefix followed by the code. Records are numbered with "邀请%d".
TEST_F(AccountTest, InvitationLinkCodeAndRecords) {
    CYaoQingDlg page(pool_);
    page.FillPage(L"YQ1");
    EXPECT_EQ(page.rulesText, L"邀请规则");
    EXPECT_EQ(page.linkText, L"http://127.0.0.1/r?yq=YQ1");
    EXPECT_EQ(page.codeText, L"YQ1");
    EXPECT_EQ(page.records.rows,
              (Rows{{L"邀请1", L"100", L"10", L"50", L"5"}, {L"邀请2", L"100", L"10", L"0", L"0"}}));

    std::wstring clipboard;
    // The copy handlers pass their text to the given function and confirm each copy with a box.
    page.OnCopyLink([&](const std::wstring& text) { clipboard = text; });
    EXPECT_EQ(clipboard, L"http://127.0.0.1/r?yq=YQ1");
    page.OnCopyCode([&](const std::wstring& text) { clipboard = text; });
    EXPECT_EQ(clipboard, L"YQ1");
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"复制邀请链接成功！", L"复制邀请码成功！"}));

    // With the rules call failing and an empty code, the rules text is empty and the link is the
    // bare prefix.
    Control().SetScript("GetYaoQingRule", Script::Of(ScriptKind::Fault));
    page.FillPage(L"");
    Control().ClearScripts();
    EXPECT_EQ(page.rulesText, L"");
    EXPECT_EQ(page.linkText, L"http://127.0.0.1/r?yq=");
    EXPECT_EQ(page.codeText, L"");
}

// The question joins the reward id and its info with a tab and adds the instruction. IDCANCEL
// keeps the dialog open. IDNO closes it without claiming. IDYES claims with the id.
TEST_F(AccountTest, RewardClaim) {
    CManageAccDlg dialog(pool_);
    dialog.InitDialog();
    dialog.SelectTab(CManageAccDlg::kTabReward);

    prompts_->Push(IDCANCEL);
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Stay);
    const auto asked = prompts_->History().back();
    EXPECT_EQ(asked.text, L"2011-01\t三等奖\n请您认真阅读开奖信息后选择是否领取奖品！");
    EXPECT_EQ(asked.type, MB_YESNOCANCEL | MB_ICONINFORMATION);
    EXPECT_EQ(Calls("ExchangeMyReward"), 0);

    prompts_->Push(IDNO);
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_EQ(Calls("ExchangeMyReward"), 0);

    // A lost answer says so; a confirmed claim says nothing, and then nothing is pending.
    LoseNextAnswer("ExchangeMyReward");
    prompts_->Push(IDYES);
    // Discards the boxes so far, so the next check sees only this click's boxes.
    Boxes();
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_EQ(Boxes().back(), kClaimUnknownText);
    prompts_->Push(IDYES);
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    // A confirmed claim shows only the question. Afterwards no reward is pending, so the next OK
    // shows nothing.
    EXPECT_EQ(Boxes().size(), 1u) << "the question only";
    EXPECT_EQ(Control().Captured("ExchangeMyReward").back().request.Text("id"), "2011-01");
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_TRUE(Boxes().empty()) << "no reward pending";

    // An answer without a tab sends an empty id, which the service does not confirm.
    Answer("GetMyRewardInfo", ServiceAnswer::OfText("一等奖"));
    prompts_->Push(IDYES);
    EXPECT_EQ(dialog.ClickOk(), CManageAccDlg::Outcome::Ok);
    EXPECT_EQ(Boxes().back(), L"服务器故障，未完成兑奖！");
    EXPECT_EQ(Control().Captured("ExchangeMyReward").back().request.Text("id"), "");
}

// Creates one QApplication for the whole process on first use. argc and argv are static because
// QApplication keeps references to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_shell_account";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: Qt's own globals are gone before static destructors run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Shoot(QWidget& window, const std::string& name) {
    // A few rounds of event processing let layout and painting settle before the grab.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    std::filesystem::create_directories(KVR_SHOT_DIR);
    const QString file = QString::fromStdString(std::string(KVR_SHOT_DIR) + "/" + name + ".png");
    EXPECT_TRUE(window.grab().save(file)) << name;
}

TEST_F(AccountTest, TheWindowShowsItsPagesAndRecharges) {
    App();
    AccountWindow window(pool_);
    bool ran = false;
    // Runs once the dialog's event loop has started. It drives the widgets by object name and ends
    // by clicking cancel, so Run returns Rejected. ran proves the lambda actually ran.
    QTimer::singleShot(0, &window, [&] {
        ran = true;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("用户管理-demo"));
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("accountTabs"));
        // Rejecting here keeps Run from blocking when the tabs are missing.
        if (tabs == nullptr) {
            ADD_FAILURE() << "no tabs";
            window.reject();
            return;
        }
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("我的点卡"));
        auto* balance = window.findChild<QLabel*>(QStringLiteral("pointBalance"));
        EXPECT_EQ(balance->text(), QStringLiteral("30"));
        window.findChild<QLineEdit*>(QStringLiteral("pointCode"))
            ->setText(QStringLiteral("KVR2011CARD00001"));
        window.findChild<QPushButton*>(QStringLiteral("pointRecharge"))->click();
        // The recharge completes within the click, so the label and the history update before the
        // next line.
        EXPECT_EQ(balance->text(), QStringLiteral("130"));
        EXPECT_EQ(window.findChild<QTableWidget*>(QStringLiteral("pointHistory"))->rowCount(), 1);
        Shoot(window, "account_points");
        tabs->setCurrentIndex(CManageAccDlg::kTabInvitation);
        EXPECT_EQ(window.findChild<QTableWidget*>(QStringLiteral("yqRecords"))->rowCount(), 2);
        Shoot(window, "account_invitation");
        tabs->setCurrentIndex(CManageAccDlg::kTabJifen);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("jifenCost"))->text(), QStringLiteral("100"));
        Shoot(window, "account_jifen");
        window.findChild<QPushButton*>(QStringLiteral("accountCancel"))->click();
    });
    EXPECT_EQ(window.Run(), QDialog::Rejected);
    EXPECT_TRUE(ran);
    // The recharge's success box is the only box the whole window session showed.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"充值成功!"});
}

}  // namespace
