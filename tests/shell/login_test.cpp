// The login dialog's rules over recording services, and the remembered logins with a keyring
// double: the two steps that end the dialog, refused and failed logins, closing while the
// prefetch runs, names that must not become keys or folders, and what reaches the settings file.
#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "shell/login/login_logic.h"
#include "shell/login/password_keyring.h"
#include "shell/login/remembered_logins.h"
#include "tests/support/temp_dir.h"

namespace {

// Records every call the logic makes. CheckLogin stores the name and password, sets id from userId
// and returns loginResult, so each case chooses both.
struct FakeServices : LoginServices {
    int loginResult = 1;
    int userId = 7;
    std::vector<std::pair<std::wstring, std::wstring>> logins;
    std::vector<unsigned> posted;
    int afterLogin = 0, started = 0, stopped = 0, waited = 0;
    std::wstring opened;

    int CheckLogin(const std::wstring& name, const std::wstring& password, int& id) override {
        logins.emplace_back(name, password);
        id = userId;
        return loginResult;
    }
    void AfterLogin(const std::wstring&, const std::wstring&) override { ++afterLogin; }
    void StartPrefetch() override { ++started; }
    void StopPrefetch() override { ++stopped; }
    void WaitForPrefetch() override { ++waited; }
    void PostToSelf(unsigned id, WPARAM) override { posted.push_back(id); }
    void OpenPage(const std::wstring& path) override { opened = path; }
};

// Members are built in the order they are declared. The config environment comes before logins_,
// and logins_ and services_ come before logic_, which refers to both.
class LoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scripted provider records each message box. onEnd appends every result the logic
        // ends with.
        previous_ = SetPromptProvider(prompts_);
        logic_.onEnd = [this](LoginLogic::Result r) { ended_.push_back(r); };
    }
    void TearDown() override { SetPromptProvider(previous_); }

    // Delivers what the dialog posted to itself.
    void DeliverPosted() {
        // The ids are taken out before any are handled, so posts made while handling wait for the
        // next delivery. Clearing makes the moved-from vector surely empty. Ids other than
        // ZTM_LOGIN_STEP are dropped.
        auto posted = std::move(services_.posted);
        services_.posted.clear();
        for (unsigned id : posted)
            if (id == ZTM_LOGIN_STEP) logic_.OnLoginStep();
    }
    void LogIn(const std::wstring& name, const std::wstring& password) {
        logic_.name = name;
        logic_.password = password;
        // The step that a successful check posts is delivered at once, so one call covers a whole
        // login attempt.
        logic_.ClickOk();
        DeliverPosted();
    }
    std::vector<std::wstring> Boxes() const {
        std::vector<std::wstring> out;
        // The texts of all prompts shown so far, in order.
        for (const auto& shown : prompts_->History()) out.push_back(shown.text);
        return out;
    }

    TempDir config_;
    ScopedEnv env_{"XDG_CONFIG_HOME", config_.path().string()};
    MemoryKeyring keyring_;
    RememberedLogins logins_{&keyring_};
    FakeServices services_;
    LoginLogic logic_{logins_, services_};
    std::vector<LoginLogic::Result> ended_;
    std::shared_ptr<ScriptedPromptProvider> prompts_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previous_;
};

TEST_F(LoginTest, PicturesFirstThenLoginEndsWithOk) {
    // InitDialog starts the prefetch. The dialog ends with Ok only once both steps are in: the
    // pictures step, called here directly, and the login step, which is posted.
    logic_.InitDialog();
    EXPECT_EQ(services_.started, 1);
    logic_.OnLoginStep();  // the preview pictures are in
    EXPECT_TRUE(ended_.empty());
    LogIn(L"demo", L"kvr2011");
    EXPECT_EQ(ended_, (std::vector<LoginLogic::Result>{LoginLogic::kOk}));
    EXPECT_EQ(services_.afterLogin, 1);
    // OK is disabled once the dialog has ended.
    EXPECT_FALSE(logic_.okEnabled);
}

TEST_F(LoginTest, LoginFirstKeepsOkDisabledUntilThePicturesAreIn) {
    // In the reverse order the login alone does not end the dialog. The pictures step then ends
    // it, and any further step changes nothing.
    logic_.InitDialog();
    LogIn(L"demo", L"kvr2011");
    EXPECT_TRUE(ended_.empty());
    EXPECT_FALSE(logic_.okEnabled);
    logic_.OnLoginStep();
    EXPECT_EQ(ended_, (std::vector<LoginLogic::Result>{LoginLogic::kOk}));
    logic_.OnLoginStep();
    EXPECT_EQ(ended_.size(), 1u) << "further steps do nothing";
}

TEST_F(LoginTest, RefusedFailedAndUnusableLoginsKeepTheDialogOpen) {
    struct Case {
        std::wstring name, password;
        int result, id;
        std::wstring box;
        bool called;
    };
    // Empty fields are refused before the service is called. An id of 0 or below is a wrong
    // password. A result of 0 or below is a connection error. Names with path separators, "..", or
    // a newline are refused before any call, and their box text is not checked.
    const Case cases[] = {
        {L"", L"x", 1, 7, L"用户名、密码不能为空！", false},
        {L"demo", L"", 1, 7, L"用户名、密码不能为空！", false},
        {L"demo", L"bad", 1, 0, L"用户名或密码错误！", true},
        // A negative id is no account: a refusal, never a login.
        {L"demo", L"bad", 1, -1, L"用户名或密码错误！", true},
        {L"demo", L"x", 0, 7, L"服务连接出错！", true},
        {L"demo", L"x", -13, 7, L"服务连接出错！", true},
        {L"demo", L"x", -11, 7, L"服务连接出错！", true},
        {L"../etc", L"x", 1, 7, L"", false},
        {L"a/b", L"x", 1, 7, L"", false},
        {L"a\\b", L"x", 1, 7, L"", false},
        {L"..", L"x", 1, 7, L"", false},
        {std::wstring(L"a\nb"), L"x", 1, 7, L"", false},
    };
    logic_.InitDialog();
    for (const Case& c : cases) {
        services_.loginResult = c.result;
        services_.userId = c.id;
        services_.logins.clear();
        const size_t before = prompts_->Count();
        LogIn(c.name, c.password);
        // Every case shows exactly one prompt, enables OK again, leaves steps at 0 and never
        // reaches AfterLogin.
        EXPECT_EQ(services_.logins.empty(), !c.called) << c.name;
        ASSERT_EQ(prompts_->Count(), before + 1) << c.name;
        if (!c.box.empty()) {
            EXPECT_EQ(Boxes().back(), c.box) << c.name;
        }
        EXPECT_TRUE(logic_.okEnabled) << c.name;
        EXPECT_EQ(logic_.steps, 0) << c.name;
        EXPECT_EQ(services_.afterLogin, 0);
    }
    // A refused password followed by a correct one logs in.
    services_.loginResult = 1;
    services_.userId = 42;
    // steps counts 1 here because only the login step has arrived; the pictures step was never
    // delivered.
    LogIn(L"demo", L"kvr2011");
    EXPECT_EQ(logic_.steps, 1);
}

TEST_F(LoginTest, ClosingWhileThePrefetchRunsWaitsForItToStop) {
    // A Close while the prefetch runs asks it to stop and shows the exit text, but it does not end
    // the dialog. Repeated Close or Escape is ignored until OnPrepareCancel waits for the prefetch
    // and ends with kCancel.
    logic_.InitDialog();
    logic_.Close();
    EXPECT_EQ(services_.stopped, 1);
    EXPECT_EQ(logic_.exitText, L"正在退出，请稍候……");
    EXPECT_TRUE(ended_.empty());
    logic_.Close();
    logic_.Escape();
    EXPECT_EQ(services_.stopped, 1) << "a second request is ignored";
    logic_.OnPrepareCancel();
    EXPECT_EQ(services_.waited, 1);
    EXPECT_EQ(ended_, (std::vector<LoginLogic::Result>{LoginLogic::kCancel}));
}

TEST_F(LoginTest, AfterThePrefetchEndedCloseAndEscapeEndAtOnce) {
    logic_.InitDialog();
    // Once the prefetch is done the timer stops. Escape then ends at once with kClose, while Close
    // ends at once with kCancel.
    logic_.OnPrepareDone();
    EXPECT_FALSE(logic_.timerRunning);
    logic_.Escape();
    EXPECT_EQ(ended_, (std::vector<LoginLogic::Result>{LoginLogic::kClose}));
    LoginLogic other(logins_, services_);
    std::vector<LoginLogic::Result> otherEnded;
    other.onEnd = [&](LoginLogic::Result r) { otherEnded.push_back(r); };
    other.InitDialog();
    other.OnPrepareDone();
    other.Close();
    EXPECT_EQ(otherEnded, (std::vector<LoginLogic::Result>{LoginLogic::kCancel}));
}

TEST_F(LoginTest, PrefetchFailureWithCodeZeroTellsTheUserOtherCodesDoNot) {
    logic_.InitDialog();
    // Code -11 shows no box, removes the status and waits for the prefetch. Only code 0 tells the
    // user about the network.
    logic_.OnPrepareFail(static_cast<WPARAM>(-11));
    EXPECT_TRUE(prompts_->History().empty());
    EXPECT_TRUE(logic_.statusRemoved);
    EXPECT_EQ(services_.waited, 1);
    LoginLogic other(logins_, services_);
    other.InitDialog();
    other.OnPrepareFail(0);
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"您的网络不给力，无法正确登录！"}));
    // The pictures never came: a login alone cannot end the dialog.
    other.name = L"demo";
    other.password = L"kvr2011";
    other.ClickOk();
    EXPECT_EQ(other.result, LoginLogic::kRunning);
}

TEST_F(LoginTest, RememberedAccountsFillTheFieldsAndTypingClearsThePassword) {
    // Promote puts the newest name first, so demo comes before li. InitDialog fills the fields
    // from slot 0.
    logins_.Promote(L"li", L"", false);
    logins_.Promote(L"demo", L"kvr2011", true);
    logins_.Save();
    logic_.InitDialog();
    EXPECT_EQ(logic_.ListedNames(), (std::vector<std::wstring>{L"demo", L"li"}));
    EXPECT_EQ(logic_.name, L"demo");
    EXPECT_EQ(logic_.password, L"kvr2011");
    EXPECT_TRUE(logic_.remember);
    // Choosing an account without a remembered password clears the password and the remember box.
    // Typing a name that differs from the remembered one does the same.
    logic_.SelectUser(1);
    EXPECT_EQ(logic_.password, L"");
    EXPECT_FALSE(logic_.remember);
    logic_.SelectUser(0);
    logic_.EditUser(L"dem");
    EXPECT_EQ(logic_.password, L"");
    EXPECT_FALSE(logic_.remember);
    logic_.ClickRegister();
    EXPECT_EQ(services_.opened, L"/register.aspx?src=kvrClient");
}

TEST_F(LoginTest, APasswordNoKeyringTookIsSaidAndTheNameIsKept) {
    // With the keyring unavailable, the pictures step is delivered first so each login ends the
    // dialog's login step normally.
    keyring_.available = false;
    logic_.InitDialog();
    logic_.OnLoginStep();
    // Only a password the user asked to remember is worth a word.
    for (const bool remember : {false, true}) {
        const size_t before = prompts_->Count();
        logic_.remember = remember;
        LogIn(L"demo", L"kvr2011");
        EXPECT_EQ(prompts_->Count(), before + (remember ? 1 : 0)) << remember;
    }
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), kPasswordNotRememberedText);
    EXPECT_EQ(prompts_->History().back().caption, L"Qorv凯瓦隆软件");
    // The name is still saved in slot 0 even though the keyring could not take the password.
    RememberedLogins again(&keyring_);
    again.Load();
    EXPECT_EQ(again.names[0], L"demo");
}

TEST(RememberedLogins, PromotionMovesSlotsDown) {
    TempDir config;
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    MemoryKeyring keyring;
    RememberedLogins logins(&keyring);
    // Each promotion goes to the front, so five promotions end in reverse order. Promoting an
    // existing name moves it up and shifts the ones above it down. A sixth name drops the last of
    // the five slots. Names are compared with case.
    for (const wchar_t* name : {L"e", L"d", L"c", L"b", L"a"}) logins.Promote(name, L"", false);
    EXPECT_EQ(std::vector<std::wstring>(logins.names.begin(), logins.names.end()),
              (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
    logins.Promote(L"c", L"", false);  // from slot 3
    EXPECT_EQ(std::vector<std::wstring>(logins.names.begin(), logins.names.end()),
              (std::vector<std::wstring>{L"c", L"a", L"b", L"d", L"e"}));
    logins.Promote(L"F", L"", false);  // a sixth name drops the oldest
    EXPECT_EQ(std::vector<std::wstring>(logins.names.begin(), logins.names.end()),
              (std::vector<std::wstring>{L"F", L"c", L"a", L"b", L"d"}));
    logins.Promote(L"f", L"", false);  // case matters
    EXPECT_EQ(logins.names[0], L"f");
    EXPECT_EQ(logins.names[1], L"F");
}

TEST(RememberedLogins, PasswordsGoToTheKeyringNeverToTheSettingsFile) {
    TempDir config;
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    MemoryKeyring keyring;
    {
        RememberedLogins logins(&keyring);
        logins.Promote(L"demo", L"kvr2011", true);
        logins.Save();
    }
    // Neither the plain password nor its scrambled form may appear in the settings file, while the
    // keyring holds it and loading restores both.
    const std::string settings = ReadFileBytes(config.path() / "qorv" / "registry.ini");
    EXPECT_EQ(settings.find("kvr2011"), std::string::npos);
    EXPECT_EQ(settings.find(kvr::WideToUtf8(ScrambleText(L"kvr2011", kScrambleStartKey))), std::string::npos);
    EXPECT_EQ(keyring.entries.at(L"demo"), L"kvr2011");
    RememberedLogins loaded(&keyring);
    loaded.Load();
    EXPECT_EQ(loaded.names[0], L"demo");
    EXPECT_EQ(loaded.passwords[0], L"kvr2011");

    // Unchecking "记住密码" forgets the password in the keyring too.
    loaded.Promote(L"demo", L"kvr2011", false);
    loaded.Save();
    EXPECT_EQ(keyring.entries.count(L"demo"), 0u);

    // Without a keyring only the name is remembered.
    MemoryKeyring none;
    none.available = false;
    RememberedLogins noKeyring(&none);
    noKeyring.Promote(L"li", L"secret", true);
    noKeyring.Save();
    RememberedLogins again(&none);
    again.Load();
    EXPECT_EQ(again.names[0], L"li");
    EXPECT_EQ(again.passwords[0], L"");
}

TEST(RememberedLogins, ATamperedNameThatWouldLeaveItsFolderIsDropped) {
    TempDir config;
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    // Writes a scrambled name with parent-directory steps straight into the profile key, as an
    // edited settings file would. Load drops it and leaves slot 0 empty, even with no keyring.
    CreateRegKey(kProfileKeyPath + L"USER#1\\");
    WriteRegString(kProfileKeyPath + L"USER#1\\", ScrambleText(L"../../x", kScrambleStartKey), L"USERNAME");
    RememberedLogins logins(nullptr);
    logins.Load();
    EXPECT_EQ(logins.names[0], L"");
}

TEST(Scramble, RoundTripsAndKeepsTheStoredForm) {
    // Each character becomes two letters: at even positions A to J, at odd positions A to Z.
    // Unscrambling returns the text unchanged.
    for (const std::wstring text : {L"", L"demo", L"Li Lei 2011", L"a\x00ff"}) {
        const std::wstring scrambled = ScrambleText(text, kScrambleStartKey);
        EXPECT_EQ(scrambled.size(), text.size() * 2);
        for (size_t i = 0; i < scrambled.size(); ++i) {
            EXPECT_GE(scrambled[i], L'A');
            EXPECT_LE(scrambled[i], i % 2 == 0 ? L'J' : L'Z');
        }
        EXPECT_EQ(UnscrambleText(scrambled, kScrambleStartKey), text);
    }
    // A Chinese name comes back whole (not its low bytes); an odd last letter is ignored.
    for (const std::wstring name : {L"\x5f20\x4e09", L"\x674e\x96f7 2011"}) {
        EXPECT_EQ(UnscrambleText(ScrambleText(name, kScrambleStartKey), kScrambleStartKey), name);
    }
    EXPECT_EQ(UnscrambleText(ScrambleText(L"ab", kScrambleStartKey) + L"Q", kScrambleStartKey), L"ab");
}

}  // namespace
