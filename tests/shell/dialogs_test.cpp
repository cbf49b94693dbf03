// The dialogs' rules headless (settings, tip, Open, information-pane links, view extent) and one
// offscreen showing of each window with a screenshot in the test's output folder.
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include "platform/files/app_dir.h"
#include "platform/text/text_codec.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/reslib/res_lib.h"
#include "service/session/shipped_web_pages.h"
#include "sheets/print_state.h"
#include "sheets/tip_dialog.h"
#include "sheets/view_settings.h"
#include "shell/app/program.h"
#include "shell/frame/info_panes.h"
#include "shell/frame/main_frame.h"
#include "shell/login/login_dialog.h"
#include "shell/login/password_keyring.h"
#include "shell/login/remembered_logins.h"
#include "shell/open/open_dialog.h"
#include "shell/view/morvane_view.h"
#include "shell/view/setting_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

// Creates the one QApplication on the first call and returns it on every later call. Each test
// that builds a widget calls it first, because Qt widgets need the application object to exist.
// The argc and argv statics must outlive the application, because QApplication keeps references to
// them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: Qt's own globals are gone before static destructors run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Shows the window, lets it paint, saves its picture and closes it.
void Shoot(QWidget& window, const std::string& name) {
    // Makes sure the application exists even when the caller has not created it yet.
    App();
    window.show();
    // A few event-loop passes let the show, layout and paint events arrive before the grab, so the
    // picture is of a laid-out window.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The folder comes from a build-time macro. Creating it on every shot does no harm when it
    // already exists.
    std::filesystem::create_directories(KVR_SHOT_DIR);
    const QString file = QString::fromStdString(std::string(KVR_SHOT_DIR) + "/" + name + ".png");
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The window's name goes into the failure message so a failed save says which screenshot was
    // lost.
    EXPECT_TRUE(picture.save(file)) << name;
    // Closing runs the window's own close handling. For the main frame this is what sets
    // g_appQuitting, which the last test checks.
    window.close();
}

// With default settings each cell takes 96 plus a spacing of 10, and one more margin of 10 closes
// the row. The ordinary 9 by 7 grid gives 9*106+10 = 964 wide and 7*106+10 = 752 high. The Tang 8
// by 8 grid gives 858 both ways.
TEST(ViewSettings, ExtentOfOrdinaryTangAndHomePages) {
    ViewSettings s;
    const ViewExtent plain = GetViewExtent(s, L"课文");
    EXPECT_EQ(plain.width, (96 + 10) * 9 + 10);
    EXPECT_EQ(plain.height, (96 + 10) * 7 + 10);
    const ViewExtent tang = GetViewExtent(s, L"唐诗");
    EXPECT_EQ(tang.width, (96 + 10) * 8 + 10);
    EXPECT_EQ(tang.height, (96 + 10) * 8 + 10);
    // The home page takes its size from homeWidth and homeHeight instead of from any grid.
    s.homeWidth = 800;
    s.homeHeight = 600;
    EXPECT_EQ(GetViewExtent(s, L"首页").width, 800);
    EXPECT_EQ(GetViewExtent(s, L"首页").height, 600);
    // Once homeShown is set, even an ordinary resource takes the home height of 600.
    s.homeShown = 1;
    EXPECT_EQ(GetViewExtent(s, L"课文").height, 600);
}

// Each bad value spoils one field of an otherwise valid entry. Confirm must refuse it, name the
// control that holds the bad value, give a non-empty range prompt and leave the stored grid at its
// default 9 by 7.
TEST(SettingsDialog, ConfirmChecksRangesAndAppliesWhatChanged) {
    ViewSettings s;
    SettingsDialogLogic logic(s, L"课文");
    SettingsDialogLogic::Entered e{L"8", L"9", L"7", L"10", L"10", 5};
    struct Bad {
        // A pointer to member lets one table say which field each case spoils.
        std::wstring SettingsDialogLogic::Entered::*field;
        std::wstring value;
        int control;
    };
    const Bad bads[] = {
        {&SettingsDialogLogic::Entered::perLine, L"0", SettingsDialogLogic::PerLine},
        {&SettingsDialogLogic::Entered::perLine, L"", SettingsDialogLogic::PerLine},
        {&SettingsDialogLogic::Entered::lines, L"9", SettingsDialogLogic::Lines},
        {&SettingsDialogLogic::Entered::charSpacing, L"51", SettingsDialogLogic::CharSpacing},
        {&SettingsDialogLogic::Entered::lineSpacing, L"99999999999", SettingsDialogLogic::LineSpacing},
        {&SettingsDialogLogic::Entered::sizeLevel, L"11", SettingsDialogLogic::SizeList},
    };
    for (const Bad& bad : bads) {
        // Each case starts from a fresh copy of the valid entry, so only one field is wrong at a
        // time.
        SettingsDialogLogic::Entered entered = e;
        entered.*(bad.field) = bad.value;
        const auto outcome = logic.Confirm(entered);
        EXPECT_FALSE(outcome.accepted) << bad.control;
        EXPECT_EQ(outcome.badControl, bad.control);
        EXPECT_FALSE(outcome.rangePrompt.empty());
        EXPECT_EQ(s.columns, 9);
        EXPECT_EQ(s.rows, 7);
    }
    // Changing only the delay is accepted and stored at once, but it reports no change, so the
    // caller needs no new layout.
    auto onlySlider = e;
    onlySlider.delay = 17;
    const auto slider = logic.Confirm(onlySlider);
    EXPECT_TRUE(slider.accepted);
    EXPECT_FALSE(slider.changed) << "the slider alone needs no new layout";
    EXPECT_EQ(s.tracingDelay, 17);
    auto both = e;
    both.perLine = L"6";
    both.lines = L"5";
    // A new logic over the same settings confirms a new grid. changed is set, and the columns and
    // rows take 6 and 5.
    EXPECT_TRUE(SettingsDialogLogic(s, L"课文").Confirm(both).changed);
    EXPECT_EQ(s.columns, 6);
    EXPECT_EQ(s.rows, 5);
}

// For a Tang resource the dialog starts from the Tang column count of 8. It writes only
// tangColumns and tangRows, and the ordinary pair stays at 9 by 7.
TEST(SettingsDialog, ATangResourceEditsTheTangPairOnly) {
    ViewSettings s;
    SettingsDialogLogic logic(s, L"唐诗");
    EXPECT_EQ(logic.Initial().perLine, 8);
    const auto outcome = logic.Confirm({L"8", L"4", L"3", L"10", L"10", 5});
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(s.tangColumns, 4);
    EXPECT_EQ(s.tangRows, 3);
    EXPECT_EQ(s.columns, 9);
    EXPECT_EQ(s.rows, 7);
}

TEST(TipDialog, ParametersReplaceTheDefaults) {
    TipLayout defaults;
    // A single empty parameter leaves every default in place: width 420 and button x 185.
    defaults.Apply({L""});
    EXPECT_EQ(defaults.width, 420);
    EXPECT_EQ(defaults.buttonX, 185);
    TipLayout nine;
    // With nine parameters the last three set the font size and face. buttonX follows the width,
    // moving from 185 at 420 to 225 at 500, and buttonY comes out at 220 for a height of 300.
    nine.Apply({L"tip", L"500", L"300", L"10", L"10", L"480", L"200", L"20", L"楷体"});
    EXPECT_EQ(nine.width, 500);
    EXPECT_EQ(nine.height, 300);
    EXPECT_EQ(nine.buttonX, 225);
    EXPECT_EQ(nine.buttonY, 220);
    EXPECT_EQ(nine.fontSize, 20);
    EXPECT_EQ(nine.face, L"楷体");
    TipLayout seven;
    // With seven parameters a width that is not a number parses to 0. Since the eighth and ninth
    // are missing, the font size keeps its default of 18.
    seven.Apply({L"tip", L"x", L"300", L"10", L"10", L"480", L"200"});
    EXPECT_EQ(seven.width, 0) << "a non-number gives 0";
    EXPECT_EQ(seven.fontSize, 18) << "without the eighth and ninth the font stays";
}

// OnClickLink returns whether it handed the address to the opener callback. Only http and https
// addresses with a host pass. Other schemes, bare paths, an http address with no host, and the
// empty string are all refused.
TEST(TipDialog, OnlyWebLinksAreOpened) {
    struct Case {
        const wchar_t* address;
        bool opened;
    };
    const Case cases[] = {{L"http://127.0.0.1/kvr/", true}, {L"https://example.org/a?b=c", true},
                          {L"file:///etc/passwd", false},   {L"javascript:alert(1)", false},
                          {L"/usr/bin/xterm", false},       {L"smb://host/share", false},
                          {L"http:///nohost", false},       {L"", false}};
    App();
    std::vector<std::wstring> opened;
    // The third argument receives each address that is opened. At the end it must hold exactly the
    // two web cases.
    CTipDlg dialog({L""}, nullptr, [&](const std::wstring& a) { opened.push_back(a); });
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.OnClickLink(c.address), c.opened)
            << std::string(QString::fromWCharArray(c.address).toUtf8());
    }
    EXPECT_EQ(opened.size(), 2u);
}

// An in-memory OpenSource. Each map holds, for a path, the newline-separated listing returned for
// it. An unknown path gives an empty listing with success 1.
struct TreeSource : OpenSource {
    std::map<std::wstring, std::wstring> folders, resources;
    std::map<std::wstring, int> failing;  // the result for a folder that cannot be listed
    int Folders(const std::wstring& path, std::wstring& out) override {
        // A path in failing returns its stored code and leaves out untouched.
        if (failing.count(path)) return failing[path];
        out = folders.count(path) ? folders[path] : L"";
        return 1;
    }
    int Resources(const std::wstring& path, std::wstring& out) override {
        out = resources.count(path) ? resources[path] : L"";
        return 1;
    }
};

// The root lists two folders, and 课文 holds one subfolder. Each resource row is id, title and type
// joined by "#\t#". The first title carries pinyin in parentheses after each character, and the
// second has a parenthesis that is never closed. 算术 holds a resource directly.
TreeSource ShippedLikeTree() {
    TreeSource tree;
    tree.folders[L""] = L"课文\n算术";
    tree.folders[L"课文"] = L"一年级上册";
    tree.resources[L"课文/一年级上册"] = L"k1#\t#春(chūn)天(tiān)#\t#课文\nk2#\t#乱(luàn#\t#课文";
    tree.resources[L"算术"] = L"s1#\t#加法#\t#算术练习题";
    return tree;
}

TEST(OpenDialog, BrowsesDownAndUpAndHandsOverThePlainTitle) {
    auto tree = ShippedLikeTree();
    // The scripted provider records each message box instead of showing it. The previous provider
    // is put back at the end of the test.
    auto prompts = std::make_shared<ScriptedPromptProvider>();
    auto previous = SetPromptProvider(prompts);
    OpenLogic logic(tree);
    ASSERT_EQ(logic.Init(), OpenLogic::Outcome::Stay);
    EXPECT_FALSE(logic.UpEnabled());
    // Open(-1) stands for no selected row. It prompts kNothingSelectedText and stays.
    EXPECT_EQ(logic.Open(-1), OpenLogic::Outcome::Stay);
    EXPECT_EQ(prompts->History().at(0).text, kNothingSelectedText);
    EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Stay);  // 课文
    EXPECT_EQ(logic.path, L"课文");
    EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Stay);  // 一年级上册, a name longer than a short string
    EXPECT_EQ(logic.path, L"课文/一年级上册");
    // The listed title drops the pinyin, so "春(chūn)天(tiān)" is shown as "春天". A resource of type
    // 课文 gets icon 4.
    ASSERT_EQ(logic.rows.size(), 2u);
    EXPECT_EQ(logic.rows[0].text, L"春天");
    EXPECT_EQ(logic.rows[0].icon, 4);
    EXPECT_EQ(logic.rows[1].text, L"乱(luàn") << "an unclosed parenthesis stays in the title";
    // Opening a resource row ends with Ok and fills the results: the id, the plain title, and the
    // pinyin taken from the parentheses in order.
    EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Ok);
    EXPECT_EQ(logic.resultId, L"k1");
    EXPECT_EQ(logic.resultTitle, L"春天");
    EXPECT_EQ(logic.resultPinyin, (std::vector<std::wstring>{L"chūn", L"tiān"}));
    // Up climbs one level at a time, and at the root UpEnabled turns false again.
    EXPECT_EQ(logic.Up(), OpenLogic::Outcome::Stay);
    EXPECT_EQ(logic.path, L"课文");
    EXPECT_EQ(logic.Up(), OpenLogic::Outcome::Stay);
    EXPECT_EQ(logic.path, L"");
    EXPECT_FALSE(logic.UpEnabled());
    EXPECT_EQ(logic.Open(1), OpenLogic::Outcome::Stay);  // 算术
    EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Ok);
    EXPECT_EQ(logic.resultType, L"算术练习题");
    // 加法 has no parentheses, yet the pinyin comes back as one empty string rather than as an empty
    // list.
    EXPECT_EQ(logic.resultPinyin, (std::vector<std::wstring>{L""}));
    EXPECT_EQ(OpenLogic::IconForType(L"自定义生字表"), 1);
    SetPromptProvider(previous);
}

TEST(OpenDialog, AFailedListingCancels) {
    // A negative result (no attempt possible) is a failure as much as 0 is.
    for (int code : {0, -11, -13}) {
        // Each code gets a fresh tree and logic. Only the folder listing of 课文 fails, and every
        // code must end the Open with Cancel.
        auto tree = ShippedLikeTree();
        tree.failing[L"课文"] = code;
        OpenLogic logic(tree);
        ASSERT_EQ(logic.Init(), OpenLogic::Outcome::Stay);
        EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Cancel) << code;
    }
    auto tree = ShippedLikeTree();
    tree.failing[L"课文"] = 0;
    OpenLogic logic(tree);
    ASSERT_EQ(logic.Init(), OpenLogic::Outcome::Stay);
    EXPECT_EQ(logic.Open(0), OpenLogic::Outcome::Cancel);
    // The cancel leaves the path already moved to 课文.
    EXPECT_EQ(logic.path, L"课文") << "the resource listing reached it; the next Open starts there";
    // A logic that starts at the failing path fails during Init itself, so Init returns Cancel.
    OpenLogic start(tree);
    start.path = L"课文";
    EXPECT_EQ(start.Init(), OpenLogic::Outcome::Cancel);
}

TEST(InfoPanes, CharacterLinks) {
    struct Case {
        const wchar_t* address;
        bool found;
        const wchar_t* key;
    };
    // The key is whatever follows "curzi=" after the HANZIINFO marker, including an empty key. It
    // works with either "?" or "/" before the marker. A HANZIINFO address without curzi is not a
    // character link.
    const Case cases[] = {
        {L"http://h/zi.aspx?HANZIINFO&curzi=春", true, L"春"},
        {L"http://h/zi.aspx/HANZIINFO?curzi=天", true, L"天"},
        {L"http://h/zi.aspx?HANZIINFO&curzi=", true, L""},
        {L"http://h/HANZIINFO.htm", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring key;
        EXPECT_EQ(FindInfoLinkKey(c.address, key), c.found);
        if (c.found) {
            EXPECT_EQ(key, c.key);
        }
    }
    // Reserved keys name the program's own pages rather than characters.
    EXPECT_TRUE(IsReservedInfoKey(L"helpInfo"));
    EXPECT_FALSE(IsReservedInfoKey(L"春"));
}

TEST(InfoPanes, TheCharacterPaneLooksUpOnlyNewCharactersAndReservedLinksShowTheErrorPage) {
    App();
    std::vector<std::wstring> looked;
    QWidget host;
    // The lookup callback records each key and builds an address from it. Returning 1 means the
    // key was found.
    InfoPane pane(
        InfoPane::Kind::Char,
        [&](const std::wstring& key, std::wstring& address) {
            looked.push_back(key);
            address = L"http://h/" + key;
            return 1;
        },
        &host);
    pane.SetChar(L"春");
    // Setting the same character again does not repeat the lookup, so 春 appears only once in
    // looked.
    pane.SetChar(L"春");
    // A character link goes through the same lookup callback as SetChar.
    pane.FollowLink(L"http://h/x?HANZIINFO&curzi=天");
    EXPECT_EQ(looked, (std::vector<std::wstring>{L"春", L"天"}));
    // A link whose key is reserved sends the pane to the error page instead.
    pane.FollowLink(L"http://h/x?HANZIINFO&curzi=webInfo");
    EXPECT_NE(pane.CurrentAddress().find(L"webPage/error.htm"), std::wstring::npos);
}

// The panes show the program's own copies of the service's pages, installed as the program does at
// start; links to characters, to the reserved keys and between the pages stay inside the pane.
TEST(InfoPanes, ShowTheShippedPagesAndFollowTheirLinks) {
    App();
    TempDir home;
    const std::filesystem::path pages = home.path() / "webPage";
    // Copies the shipped pages into the temporary home. The read must succeed with no file
    // failing.
    const WebPageInstallResult installed = InstallShippedWebPages(KVR_WEB_PAGE_DIR, pages);
    ASSERT_TRUE(installed.read);
    EXPECT_EQ(installed.failed, 0);
    // The error page is looked up under the resource library's root rather than among the pane's
    // pages. It is copied there and removed at the end of the test.
    const std::filesystem::path errorPage = WidePath(GlobalResLib().GetRootDir() + L"webPage/error.htm");
    std::filesystem::create_directories(errorPage.parent_path());
    std::filesystem::copy_file(pages / "error.htm", errorPage,
                               std::filesystem::copy_options::overwrite_existing);

    // A page one level above webPage, used to check that a relative link cannot leave the pages
    // folder.
    std::ofstream(home.path() / "outside.htm") << "<p>outside</p>";
    const std::map<std::wstring, std::string> names = {
        {L"default", "default.htm"}, {L"天", "zi_5929.htm"}, {L"地", "zi_5730.htm"}};
    QWidget host;
    InfoPane pane(
        InfoPane::Kind::Char,
        [&](const std::wstring& key, std::wstring& address) {
            // Keys missing from the table return 0, which is the not-found result.
            const auto found = names.find(key);
            if (found == names.end()) return 0;
            address = kvr::Utf8ToWide((pages / found->second).string());
            return 1;
        },
        &host);
    // Each step checks the plain text of the pane's text browser.
    const auto* page = pane.findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    struct Step {
        std::function<void()> act;
        const char* shows;
    };
    // Each step acts on the pane and then expects a phrase from the page it should show. The
    // "../outside.htm" step still shows the help page, so the link out of the folder is not
    // followed. The relative HANZIINFO link reaches 地's page, and the reserved key shows the error
    // page.
    const Step steps[] = {
        {[&] { pane.InitialUpdate(); }, "把鼠标移到描红页上的字"},
        {[&] { pane.SetChar(L"天"); }, "tiān"},
        {[&] { pane.FollowLink(L"help.htm"); }, "使用帮助"},
        {[&] { pane.FollowLink(L"../outside.htm"); }, "使用帮助"},
        {[&] { pane.FollowLink(L"HANZIINFO?curzi=地"); }, "dì"},
        {[&] { pane.FollowLink(L"HANZIINFO&curzi=helpInfo"); }, "没有找到这个页面"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(page->toPlainText().contains(QString::fromUtf8(step.shows)))
            << step.shows << " in: " << page->toPlainText().toStdString();
    }
    // The copied error page lives outside the temporary home, so it is removed by hand.
    std::filesystem::remove(errorPage);
}

// The windows, each shown offscreen once.
struct IdleServices : LoginServices {
    int CheckLogin(const std::wstring&, const std::wstring&, int& id) override {
        id = 0;
        return 1;
    }
    void AfterLogin(const std::wstring&, const std::wstring&) override {}
    void StartPrefetch() override {}
    void StopPrefetch() override {}
    void WaitForPrefetch() override {}
    void PostToSelf(unsigned, WPARAM) override {}
    void OpenPage(const std::wstring&) override {}
};

// Gives each window test its own temporary home and points KVR_HOME and XDG_CONFIG_HOME at it.
// Settings and remembered logins written by the windows then land there.
class WindowTest : public ::testing::Test {
  protected:
    TempDir home_;
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
};

TEST_F(WindowTest, LoginDialog) {
    App();
    MemoryKeyring keyring;
    RememberedLogins logins(&keyring);
    // Saves a remembered account with remember on, so the dialog fills the user box and ticks the
    // remember box.
    logins.Promote(L"demo", L"kvr2011", true);
    logins.Save();
    IdleServices services;
    CLoginDlg dialog(logins, services);
    dialog.Logic().InitDialog();
    // The preparing status text is set before the shot so the picture shows it.
    dialog.Logic().OnPreparing(L"正在获取预览图片……");
    Shoot(dialog, "login_dialog");
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("user"))->currentText(), QStringLiteral("demo"));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("remember"))->isChecked());
}

TEST_F(WindowTest, TipDialog) {
    App();
    CTipDlg dialog({L"您使用的版本较旧，请到<a href=\"http://127.0.0.1/kvr/\">下载页</a>获取新版本。", L"500",
                    L"300", L"10", L"10", L"480", L"200", L"20", L"楷体"});
    Shoot(dialog, "tip_dialog");
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("tipOk"))->pos(), QPoint(225, 220));
}

TEST_F(WindowTest, ATipSizeThatWouldHideTheDialogStillShowsItsButton) {
    App();
    // A width that parses to 0 and a height of 0. The dialog must still grow to contain its OK
    // button.
    CTipDlg dialog({L"tip", L"x", L"0", L"10", L"10", L"480", L"200"});
    const QRect button = dialog.findChild<QPushButton*>(QStringLiteral("tipOk"))->geometry();
    EXPECT_GE(dialog.width(), button.right());
    EXPECT_GE(dialog.height(), button.bottom());
    EXPECT_GE(button.left(), 0) << "the button stays on the dialog";
}

TEST_F(WindowTest, SettingDialogKeepsItselfOpenOnABadValue) {
    App();
    auto prompts = std::make_shared<ScriptedPromptProvider>();
    auto previous = SetPromptProvider(prompts);
    ViewSettings settings;
    CSettingDlg dialog(settings, L"课文");
    Shoot(dialog, "setting_dialog");
    // An empty per-line value makes Confirm refuse. Exactly one prompt is shown, and the dialog
    // stays open with no accepted result.
    dialog.findChild<QLineEdit*>(QStringLiteral("perLine"))->setText(QString());
    dialog.findChild<QPushButton*>(QStringLiteral("settingOk"))->click();
    EXPECT_EQ(prompts->Count(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // With a valid value the same button accepts the dialog and writes 5 columns into the
    // settings.
    dialog.findChild<QLineEdit*>(QStringLiteral("perLine"))->setText(QStringLiteral("5"));
    dialog.findChild<QPushButton*>(QStringLiteral("settingOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(settings.columns, 5);
    SetPromptProvider(previous);
}

TEST_F(WindowTest, OpenDialog) {
    App();
    auto tree = ShippedLikeTree();
    COpenDlg dialog(tree, L"");
    // Init at the root fills the list before the shot.
    ASSERT_EQ(dialog.Logic().Init(), OpenLogic::Outcome::Stay);
    Shoot(dialog, "open_dialog");
}

// Every opening fills the list at least twice; the folder and file icons are the same two objects
// throughout, so their scaled copies are made once for the run.
TEST_F(WindowTest, OpenDialogMakesItsTwoIconsOnce) {
    App();
    auto tree = ShippedLikeTree();
    std::set<qint64> icons;
    int fills = 0;
    // Each of ten openings runs the dialog's modal loop through Run. The zero-delay timer runs its
    // script once the loop has started, and the script ends in reject, so Run returns Rejected.
    for (int opening = 0; opening < 10; ++opening) {
        COpenDlg dialog(tree, L"");
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("openList"));
        const auto note = [&] {
            ++fills;
            // Copies of one QIcon share a cache key, so the set counts distinct icon objects
            // across all fills.
            for (int i = 0; i < list->count(); ++i) icons.insert(list->item(i)->icon().cacheKey());
        };
        QTimer::singleShot(0, &dialog, [&] {
            note();  // the folders
            // Row 1 is 算术. OK enters it, and Up climbs back to the root, giving the three fills of
            // each opening: 10 openings times 3 is 30.
            list->setCurrentRow(1);
            dialog.findChild<QPushButton*>(QStringLiteral("openOk"))->click();
            note();  // the resources of 算术
            dialog.findChild<QPushButton*>(QStringLiteral("openUp"))->click();
            note();
            dialog.reject();
        });
        EXPECT_EQ(dialog.Run(), QDialog::Rejected);
    }
    EXPECT_EQ(fills, 30);
    EXPECT_EQ(icons.size(), 2u);
}

TEST_F(WindowTest, MainFrameWithTheViewAndPanes) {
    App();
    auto prompts = std::make_shared<ScriptedPromptProvider>();
    auto previous = SetPromptProvider(prompts);
    auto state = MakePrintState();
    auto* view = new CMorvaneView;
    CMainFrame frame(view);
    // The frame's application look must come out as 214.
    EXPECT_EQ(frame.ApplicationLook(), 214u);
    // A user id of -1 means no login, so New is disabled.
    g_userId = -1;
    EXPECT_FALSE(view->IsCommandEnabled(kCmdNew)) << "no login, no new table";
    EXPECT_FALSE(view->IsCommandEnabled(kCmdSettings)) << "nothing to set up before a page is shown";
    // This message, sent with 1 and 5, enables Next and leaves Previous disabled.
    frame.OnMessage(ZTM_PAGE_BUTTONS, 1, 5);
    EXPECT_TRUE(frame.NextEnabled());
    EXPECT_FALSE(frame.PrevEnabled());
    // The character travels to the frame through the message's last argument as a heap-allocated
    // string.
    frame.OnMessage(ZTM_SHOW_CHAR_INFO, 0, reinterpret_cast<LPARAM>(new std::wstring(L"春")));
    EXPECT_EQ(frame.CharPane()->CurrentChar(), L"春");
    Shoot(frame, "main_frame");
    // Closing the frame in Shoot sets g_appQuitting. It is reset so later tests do not start out
    // quitting.
    EXPECT_TRUE(g_appQuitting) << "closing the frame marks the program as quitting";
    g_appQuitting = false;
    SetPromptProvider(previous);
}

}  // namespace
