// The start-up sequence over a recording host: copy mode, a second instance, the update results,
// the start tip's answers, the login's outcome and the command line.
#include <gtest/gtest.h>

#include "shell/app/startup.h"

namespace {

// A StartupHost that records instead of acting. Most hooks push their name onto `calls` and return
// the matching field below. ShowTip, SaveOperation and MessageBox write to their own members
// instead. A test sets the fields before RunStartup and compares what was recorded afterwards.
struct FakeHost : StartupHost {
    // Answers handed back to RunStartup. The defaults make the normal start of
    // ANormalStartLogsInAndOpensTheWindow: update 0, tip result 1 with a single-entry list, and
    // login 1, so start-up runs through to the window.
    bool foldersWritable = true;
    bool instanceFree = true;
    int update = 0;
    bool session = true;
    int tipResult = 1;
    std::vector<std::wstring> tip = {L"已是最新版本"};
    int login = 1;
    bool window = true;

    // The order in which the hooks ran. ShowTip, SaveOperation and MessageBox do not appear here,
    // so tests check tipShown, operations and boxes on their own.
    std::vector<std::wstring> calls;
    std::vector<std::wstring> boxes;
    std::vector<std::wstring> operations;
    bool tipShown = false;
    // The flag RunStartup passed to CheckForUpdate, so a test can check that "-Local" reaches it.
    bool updateLocal = false;

    void RunCopyMode(const StartArgs&) override { calls.push_back(L"copy"); }
    bool CheckFolders(std::wstring& message) override {
        calls.push_back(L"folders");
        if (!foldersWritable) message = L"不能写入";
        return foldersWritable;
    }
    bool AcquireSingleInstance() override {
        calls.push_back(L"instance");
        return instanceFree;
    }
    void DeleteTempExe() override { calls.push_back(L"deleteTemp"); }
    void InitRegistryDefaults() override { calls.push_back(L"registry"); }
    int CheckForUpdate(bool local) override {
        calls.push_back(L"update");
        updateLocal = local;
        return update;
    }
    bool OpenStartupSession() override {
        calls.push_back(L"session");
        return session;
    }
    int GetTip(std::vector<std::wstring>& list) override {
        calls.push_back(L"tip");
        list = tip;
        return tipResult;
    }
    void ShowTip(const std::vector<std::wstring>&) override { tipShown = true; }
    void SaveOperation(const std::wstring& operation) override { operations.push_back(operation); }
    void MessageBox(const std::wstring& text) override { boxes.push_back(text); }
    int RunLogin() override {
        calls.push_back(L"login");
        return login;
    }
    void AfterLogin() override { calls.push_back(L"afterLogin"); }
    bool CreateMainWindow() override {
        calls.push_back(L"window");
        return window;
    }
};

// Puts a program path in front, as argv[0] would be, so each case lists only what follows it while
// ParseStartArgs still sees the whole command line.
StartArgs Args(std::vector<std::wstring> rest) {
    rest.insert(rest.begin(), L"/opt/kvr/KelVaRon");
    return ParseStartArgs(rest);
}

// Position and case matter here. "cpy" turns copy mode on only as the first argument; "-cpy" does
// not. "-Local" counts only as the second argument and only with that capital. In these cases the
// third argument, with its dash removed, becomes the endpoint, and a lone "-" gives none.
TEST(StartupArgs, CopyModeLocalUpdateAndEndpointOverride) {
    struct Case {
        std::vector<std::wstring> args;
        bool copy, local;
        std::string endpoint;
    };
    const Case cases[] = {
        {{}, false, false, ""},
        {{L"cpy", L"7", L"/old/KelVaRon", L"new"}, true, false, ""},
        {{L"-cpy"}, false, false, ""},
        {{L"-x", L"-Local"}, false, true, ""},
        {{L"-x", L"-local"}, false, false, ""},
        {{L"-Local", L"-x"}, false, false, ""},
        {{L"-x", L"-y", L"-http://127.0.0.1:9/kelvaronWS/service.asmx"},
         false,
         false,
         "http://127.0.0.1:9/kelvaronWS/service.asmx"},
        {{L"-x", L"-y", L"-"}, false, false, ""},
    };
    for (const Case& c : cases) {
        const StartArgs args = Args(c.args);
        // The argument count is streamed only to tell the failing case apart in the output.
        EXPECT_EQ(args.copyMode, c.copy) << args.args.size();
        EXPECT_EQ(args.localUpdate, c.local) << args.args.size();
        EXPECT_EQ(args.endpointOverride, c.endpoint);
    }
}

TEST(Startup, ANormalStartLogsInAndOpensTheWindow) {
    FakeHost host;
    const StartResult result = RunStartup(Args({}), host);
    EXPECT_TRUE(result.runLoop);
    // The folder check runs before the instance lock, and the update check runs before the
    // session, tip and login.
    EXPECT_EQ(host.calls,
              (std::vector<std::wstring>{L"folders", L"instance", L"deleteTemp", L"registry", L"update",
                                         L"session", L"tip", L"login", L"afterLogin", L"window"}));
    // Two operations are saved: the first before the login, the second only after it succeeds. The
    // cancel test below shows the second missing.
    EXPECT_EQ(host.operations, (std::vector<std::wstring>{L"打开软件", L"登陆成功"}));
    // A one-entry tip list is not shown.
    EXPECT_FALSE(host.tipShown);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(Startup, CopyModeTouchesNeitherTheLockNorTheWindow) {
    FakeHost host;
    const StartResult result = RunStartup(Args({L"cpy", L"12", L"/old/KelVaRon", L"KelVaRon"}), host);
    EXPECT_FALSE(result.runLoop);
    EXPECT_EQ(result.exitCode, 0);
    // Copy mode runs RunCopyMode alone and ends with exit code 0, without taking the lock or
    // opening a window.
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"copy"}));
}

TEST(Startup, ASecondInstanceShowsTheMessageAndEnds) {
    FakeHost host;
    host.instanceFree = false;
    const StartResult result = RunStartup(Args({}), host);
    EXPECT_FALSE(result.runLoop);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(host.boxes, (std::vector<std::wstring>{kAlreadyRunningText}));
    // A taken lock stops start-up right after "instance", with a nonzero exit code and the
    // kAlreadyRunningText box.
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"folders", L"instance"}));
}

TEST(Startup, FoldersThatCannotBeWrittenAreSaidAndEndTheProgram) {
    FakeHost host;
    host.foldersWritable = false;
    const StartResult result = RunStartup(Args({}), host);
    EXPECT_FALSE(result.runLoop);
    EXPECT_NE(result.exitCode, 0);
    // The message CheckFolders filled in is shown exactly as given.
    EXPECT_EQ(host.boxes, (std::vector<std::wstring>{L"不能写入"}));
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"folders"}));
}

TEST(Startup, UpdateResultsDecideWhetherStartUpGoesOn) {
    struct Case {
        int update;
        bool goesOn;
        int exitCode;
    };
    // Update results 0, 1 and 4 let start-up go on. Result 2 stops it with exit code 0. Results 3,
    // 5 and -1 stop it with exit code 1.
    const Case cases[] = {{0, true, 0},  {1, true, 0},  {4, true, 0},  {2, false, 0},
                          {3, false, 1}, {5, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        FakeHost host;
        host.update = c.update;
        const StartResult result = RunStartup(Args({L"-a", L"-Local"}), host);
        EXPECT_TRUE(host.updateLocal);
        EXPECT_EQ(result.runLoop, c.goesOn) << c.update;
        if (!c.goesOn) {
            EXPECT_EQ(result.exitCode, c.exitCode) << c.update;
            // No operation is saved when the update check stops start-up, so that check comes
            // before the first SaveOperation.
            EXPECT_TRUE(host.operations.empty()) << c.update;
        }
    }
}

TEST(Startup, TheStartTipAnswers) {
    // A tip list of nine entries. The first seven alone (case three) are also shown.
    const std::vector<std::wstring> nine = {L"text", L"500", L"300", L"10",  L"10",
                                            L"480",  L"200", L"20",  L"楷体"};
    struct Case {
        int result;
        std::vector<std::wstring> tip;
        bool shown;
        bool goesOn;
        bool blockedMessage;
    };
    // Tip list sizes and answers. Nine or seven entries are shown. Seven with an empty first
    // entry, six entries, or a single entry are not shown and start-up goes on. Result 1 with one
    // empty entry stops with kNetworkBlockedText. Result 0 or a negative result stops without a
    // message.
    const Case cases[] = {
        {1, {L"已是最新版本"}, false, true, false},
        {1, nine, true, true, false},
        {1, {nine.begin(), nine.begin() + 7}, true, true, false},
        {1, {L"", L"500", L"300", L"10", L"10", L"480", L"200"}, false, true, false},
        {1, {L"a", L"b", L"c", L"d", L"e", L"f"}, false, true, false},
        {1, {L""}, false, false, true},
        {0, {L""}, false, false, false},
        {-13, {}, false, false, false},
        {-11, {}, false, false, false},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.tipResult = c.result;
        host.tip = c.tip;
        const StartResult result = RunStartup(Args({}), host);
        EXPECT_EQ(host.tipShown, c.shown) << c.tip.size();
        EXPECT_EQ(result.runLoop, c.goesOn) << c.result << " " << c.tip.size();
        EXPECT_EQ(host.boxes.size(), c.blockedMessage ? 1u : 0u);
        if (c.blockedMessage) {
            EXPECT_EQ(host.boxes[0], kNetworkBlockedText);
        }
        // The operations are empty exactly when start-up stops, so the first operation is saved
        // only after the tip check passes.
        EXPECT_EQ(host.operations.empty(), !c.goesOn);
    }
}

TEST(Startup, CancellingTheLoginEndsQuietlyWithoutTheSecondEntry) {
    // Login answers 2 and 8 both end start-up with exit code 0, keeping only the first operation.
    // Login is the last hook called, so neither AfterLogin nor the window runs.
    for (int login : {2, 8}) {
        FakeHost host;
        host.login = login;
        const StartResult result = RunStartup(Args({}), host);
        EXPECT_FALSE(result.runLoop);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(host.operations, (std::vector<std::wstring>{L"打开软件"}));
        EXPECT_EQ(host.calls.back(), L"login") << "no TMP reset and no window";
    }
}

TEST(Startup, NoSessionOrNoWindowEndsTheProgram) {
    FakeHost noSession;
    noSession.session = false;
    EXPECT_FALSE(RunStartup(Args({}), noSession).runLoop);
    // A failed session ends start-up at once; GetTip is never called.
    EXPECT_EQ(noSession.calls.back(), L"session");
    FakeHost noWindow;
    noWindow.window = false;
    const StartResult result = RunStartup(Args({}), noWindow);
    EXPECT_FALSE(result.runLoop);
    // A window that cannot be made ends start-up with a nonzero exit code.
    EXPECT_NE(result.exitCode, 0);
}

}  // namespace
