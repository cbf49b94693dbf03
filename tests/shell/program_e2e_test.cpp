// The real KelVaRon binary against in-process stand-ins: a scripted user logs in through the login
// dialog, cancels the Open dialog and closes the main frame; the service must have seen the login
// and both usage entries, and the process must end by itself with exit code 0.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/os/single_instance.h"
#include "platform/text/text_codec.h"
#include "standin/service/content_service.h"
#include "tests/shell/program_service.h"
#include "tests/support/cups_pdf.h"
#include "tests/support/scripted_program.h"
#include "tests/support/temp_dir.h"

namespace {

using kvr::standin::ContentService;

std::unique_ptr<ContentService> StartService(const std::filesystem::path& db, int points = 0) {
    kvr::standin::ServiceConfig config = kvr::test::ProgramServiceConfig(db);
    config.demoJifen = 500;
    config.demoPoints = points;
    // The account test expects this card to add 100 points and 10 reward points.
    config.rechargeCodes = {{"KVR2011CARD00001", 100, 10, 10}};
    auto service = std::make_unique<ContentService>(config, kvr::standin::MakeSoapCodec());
    std::string error;
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value. A failed
    // start is recorded and the service is still handed back.
    EXPECT_TRUE(service->Start(0, error)) << error;
    return service;
}

// Left at exited false and code -1 when the program could not be started, so the callers'
// ASSERT_TRUE(run.exited) fails.
struct RunResult {
    bool exited = false;
    int code = -1;
    std::string output;
};

// Each test gets fresh home, settings and runtime folders. The program folder is home/program and
// the run's output goes to home/program.out.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Created up front because every shot step writes its picture there.
        outDir_ = std::filesystem::path(KVR_SHOT_DIR);
        std::filesystem::create_directories(outDir_);
    }

    // The built-in endpoint setting, in the settings file the program reads.
    void WriteEndpointSetting(const std::string& endpoint) {
        kvr::test::WriteProgramSettings(config_.path(), endpoint);
    }

    // whileRunning is called between the looks at the running program (every 50 ms).
    RunResult Run(const std::vector<std::string>& script, std::vector<std::string> args = {},
                  const std::function<void()>& whileRunning = {}) {
        // The script goes to home/ui-script.txt, one step per line, and its path reaches the
        // program through the environment.
        const auto scriptPath = home_.path() / "ui-script.txt";
        {
            // The inner block closes the stream, which flushes the script before the program
            // starts reading it.
            std::ofstream out(scriptPath);
            for (const auto& line : script) out << line << "\n";
        }
        const auto outputPath = home_.path() / "program.out";
        std::vector<std::string> env = kvr::test::ScriptedProgramEnvironment(
            {home_.path(), home_.path() / "program", config_.path(), runtime_.path(), scriptPath});
        // Each override first drops every inherited NAME= entry and then adds the new one. An
        // empty optional leaves the variable out altogether, as the no-runtime-folder case needs.
        for (const auto& [name, value] : envChanges_) {
            const std::string prefix = name + "=";
            // The prefix includes the "=", so overriding KVR_HOME does not also drop a variable
            // whose name merely begins with KVR_HOME.
            std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
            if (value) env.push_back(name + "=" + *value);
        }
        kvr::test::InstallInformationPages(KVR_PROGRAM, home_.path() / "program");
        // Tests that call Run in a loop reuse this path, so the old output is removed to keep each
        // result to its own run.
        std::filesystem::remove(outputPath);
        RunResult result;
        const pid_t pid = kvr::test::StartProgram(KVR_PROGRAM, args, env, outputPath);
        // A negative pid means no program was started, and the result still says not exited.
        if (pid < 0) return result;
        // Bounded: a program that does not end by itself fails the test instead of hanging it.
        const kvr::test::ProgramExit exit =
            kvr::test::WaitForProgram(pid, std::chrono::seconds(120), whileRunning);
        result.exited = exit.exited;
        result.code = exit.code;
        // The output is read even for a run that did not exit in time, so the assertions can show
        // it.
        result.output = ReadFileBytes(outputPath);
        return result;
    }

    // The type field of each SaveLogInfo call, in the order the service received them.
    static std::vector<std::string> UsageTypes(ContentService& service) {
        std::vector<std::string> types;
        for (const auto& call : service.Control().Captured("SaveLogInfo"))
            types.push_back(call.request.Text("type"));
        return types;
    }

    // Logs in as demo, cancels the Open dialog and closes the main frame. Pictures of the login
    // dialog and the main frame are saved under shotName.
    std::vector<std::string> LoginScript(const std::string& shotName) const {
        return {
            "wait loginDialog",
            "set user demo",
            "set password kvr2011",
            "shot loginDialog " + (outDir_ / (shotName + "_login.png")).string(),
            "click ok",
            "wait openDialog",
            "click openCancel",
            "wait mainFrame",
            "shot mainFrame " + (outDir_ / (shotName + "_main.png")).string(),
            "close mainFrame",
        };
    }

    // The lesson previewed, and the printer chosen in the print dialog of 打印.
    static std::vector<std::string> PrintDialogScript(const std::string& printer) {
        // Stops once the printer is picked, leaving the print dialog open for the caller's own
        // steps.
        std::vector<std::string> script = kvr::test::LessonSteps();
        script.insert(script.end(), {
                                        "click cmd57609",
                                        "wait printOptions",
                                        "click printOptionsOk",
                                        "wait printPreview",
                                        "click previewPrint",
                                        "wait printers",
                                        "select printers " + printer,
                                    });
        return script;
    }

    // The script step that saves a picture of the window as file.png in the shot folder.
    std::string Shot(const std::string& window, const std::string& file) const {
        return "shot " + window + " " + (outDir_ / (file + ".png")).string();
    }

    // Variables set differently for the next run (no value: left out).
    std::map<std::string, std::optional<std::string>> envChanges_;
    TempDir home_;
    TempDir config_;
    TempDir runtime_;
    std::filesystem::path outDir_;
};

TEST_F(ProgramTest, LogsInShowsTheHomePageAndEndsCleanly) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    const RunResult run = Run(LoginScript("program"));
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;

    const auto logins = service->Control().Captured("CheckLogin");
    ASSERT_EQ(logins.size(), 1u) << run.output;
    EXPECT_EQ(logins[0].request.Text("name"), "demo");
    // The first entry is sent before the login and the second after it.
    EXPECT_EQ(UsageTypes(*service), (std::vector<std::string>{"打开软件", "登陆成功"}));
    for (const auto& call : service->Control().Captured("SaveLogInfo"))
        EXPECT_EQ(call.request.Text("userName"), call.request.Text("type") == "打开软件" ? "" : "demo");
    EXPECT_FALSE(service->Control().Captured("GetTip").empty());

    // A fresh installation gets its library folder and the emptied working folder.
    EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "program" / "KVRResLib"));
    EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "program" / "TMP"));
    // The password never reaches the settings file.
    const std::string settings = ReadFileBytes(config_.path() / "qorv" / "registry.ini");
    // The settings are read as raw bytes. The password must appear nowhere in them, while the
    // USERNAME key shows the file was written.
    EXPECT_EQ(settings.find("kvr2011"), std::string::npos);
    EXPECT_NE(settings.find("USERNAME"), std::string::npos);
    service->Stop();
}

TEST_F(ProgramTest, OpensALessonAndDemonstratesItsStrokes) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    std::vector<std::string> script = kvr::test::LessonSteps();
    script.insert(script.end(), {
                                    "shot mainFrame " + (outDir_ / "lesson_main.png").string(),
                                    "click cmd32787",
                                    "wait mainFrame",
                                    "shot mainFrame " + (outDir_ / "lesson_demo.png").string(),
                                    "close mainFrame",
                                });
    const RunResult run = Run(script);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output << " (the animation worker and the loader end with the program)";
    const auto contents = service->Control().Captured("getContent");
    ASSERT_FALSE(contents.empty()) << run.output;
    // Passes if either kind of outline was asked for.
    EXPECT_FALSE(service->Control().Captured("GetZXCoordsByType").empty() &&
                 service->Control().Captured("GetMHCoordsByType").empty())
        << "the lesson's outlines came from the service";
    service->Stop();
}

// A card the service lists from the generator's catalogue, opened as a parent finds it: the program's
// own card maker makes both pages, and the preview shows them.
TEST_F(ProgramTest, OpensACatalogueCardAndPreviewsBothPages) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    std::filesystem::create_directories(home_.path() / "program");
    // The program folder gets the source tree's data/lib as its lib folder, linked rather than
    // copied, before the program first runs there.
    std::filesystem::create_directory_symlink(std::filesystem::path(KVR_SOURCE_DIR) / "data" / "lib",
                                              home_.path() / "program" / "lib");
    const RunResult run = Run({
        "wait loginDialog",
        "set user demo",
        "set password kvr2011",
        "click ok",
        "wait openDialog",
        "select openList 题卡",
        "click openOk",
        "select openList 小学数学题",
        "click openOk",
        "select openList 三年级",
        "click openOk",
        "select openList 分数比较大小",
        Shot("openDialog", "card_open_dialog"),
        "click openOk",
        "wait printOptions",
        "click printOptionsOk",
        "wait printPreview",
        Shot("printPreview", "card_preview_question"),
        "click previewNext",
        Shot("printPreview", "card_preview_answer"),
        "click previewClose",
        "wait mainFrame",
        "close mainFrame",
    });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // The service's card call never came, while both pages were written into TMP, as checked
    // below.
    EXPECT_TRUE(service->Control().Captured("getTikaAndAnswerFns").empty()) << "the card was made locally";
    EXPECT_TRUE(std::filesystem::exists(home_.path() / "program" / "TMP" / "localTmpTika_1.wmf"));
    EXPECT_TRUE(std::filesystem::exists(home_.path() / "program" / "TMP" / "localTmpAns_1.wmf"));
    service->Stop();
}

// On a character table of several pages: "演示" animates again after a pause that was cleared,
// after a pause and a page turn, and after practice ("changes" waits until the view looks different,
// so a demonstration that animates nothing ends the run). Then the service stops answering and the
// next table cannot load: the table shown stays, under its own title, and demonstrates again.
TEST_F(ProgramTest, DemonstrationsRestartAndAFailedLoadKeepsThePage) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // The first table's window title. The run waits for it again once the failed load has been
    // dismissed.
    const std::string table = "title:凯瓦隆2011正式版--生字表/一年级上册/一年级上册生字表";
    const std::string demo = "click cmd32787";
    // The hook is polled every 50 ms. As long as exactly one getContent has been seen, it sets the
    // HTTP-error script again, and nothing resets the script afterwards.
    const RunResult run = Run(
        {
            "wait loginDialog",
            "set user demo",
            "set password kvr2011",
            "click ok",
            "wait openDialog",
            "select openList 生字表",
            "click openOk",
            "select openList 一年级上册",
            "click openOk",
            "select openList 一年级上册生字表",
            "click openOk",
            "wait " + table,
            // 演示, pause, 清除, 演示.
            demo,
            "changes morvaneView",
            demo,
            "click cmd32788",
            demo,
            "changes morvaneView",
            // Pause, 下一页, 演示.
            demo,
            "click cmd32786",
            demo,
            "changes morvaneView",
            // 练习 during the demonstration, then 演示.
            "click cmd32799",
            demo,
            "changes morvaneView",
            Shot("morvaneView", "demo_restarted"),
            // The next table's content cannot be fetched: the network prompt, then Cancel.
            "click cmd32775",
            "wait openDialog",
            "click openUp",
            "select openList 一年级下册",
            "click openOk",
            "select openList 一年级下册生字表",
            "click openOk",
            "wait prompt424",
            "click prompt424 取 消",
            "wait title:Qorv凯瓦隆软件",
            Shot("morvaneView", "load_failed_message"),
            "key title:Qorv凯瓦隆软件 Return",
            "wait " + table,
            Shot("morvaneView", "load_failed_page_kept"),
            demo,
            "changes morvaneView",
            "close mainFrame",
        },
        {}, [&] {
            // Once the first table has come, the service fails every later content request.
            if (service->Control().CallCount("getContent") == 1)
                service->Control().SetScript("getContent",
                                             kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
        });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    const auto contents = service->Control().Captured("getContent");
    // At least two content requests: the first table and the failed attempt at the next one.
    ASSERT_GE(contents.size(), 2u) << run.output;
    EXPECT_NE(contents.back().request.Text("id").find("一年级下册"), std::string::npos)
        << "the second table was asked for";
    service->Stop();
}

// A picture goes to print preview after it is opened; when its file cannot be fetched (the network
// prompt cancelled) the user is told, and the home page it leaves shows under the home page's title.
TEST_F(ProgramTest, APictureThatCannotBeFetchedIsToldAndLeavesTheHomeTitle) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // Set before the run, so every fetch of a picture's file fails from the start.
    service->Control().SetScript("GetPartBinFile",
                                 kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
    const RunResult run = Run({
        "wait loginDialog",
        "set user demo",
        "set password kvr2011",
        "click ok",
        "wait openDialog",
        "select openList 图片",
        "click openOk",
        "select openList 夜空",
        "click openOk",
        "wait prompt424",
        "click prompt424 取 消",
        "wait title:Qorv凯瓦隆软件",
        "shot title:Qorv凯瓦隆软件 " + (outDir_ / "picture_fetch_failed.png").string(),
        "key title:Qorv凯瓦隆软件 Return",
        "wait title:凯瓦隆2011正式版--首页",
        "close mainFrame",
    });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // Shows the fetch was really tried before the prompt appeared.
    EXPECT_FALSE(service->Control().Captured("GetPartBinFile").empty()) << run.output;
    service->Stop();
}

TEST_F(ProgramTest, CancellingTheLoginEndsTheProgramWithoutTheSecondUsageEntry) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // Closing waits for the prefetch to stop, then the dialog ends as cancelled.
    const RunResult run = Run({"wait loginDialog", "close loginDialog"});
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(service->Control().Captured("CheckLogin").empty());
    EXPECT_EQ(UsageTypes(*service), (std::vector<std::string>{"打开软件"}));
    // TMP is made only after a login, so a cancelled login leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "program" / "TMP"));
    service->Stop();
}

TEST_F(ProgramTest, ASecondInstanceShowsItsMessageAndLeavesTheFirstAlone) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // The test takes the runtime-folder lock first, so the program started next finds it held.
    std::unique_ptr<SingleInstanceLock> first;
    ASSERT_EQ(SingleInstanceLock::Acquire(runtime_.path(), kInstanceMutexName, first),
              SingleInstanceLock::Outcome::Acquired);
    const RunResult run = Run({"wait title:Qorv凯瓦隆软件",
                               "shot title:Qorv凯瓦隆软件 " + (outDir_ / "second_instance.png").string(),
                               "close title:Qorv凯瓦隆软件"});
    ASSERT_TRUE(run.exited) << run.output;
    // A refused instance ends with a non-zero code, unlike every clean run here.
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_TRUE(service->Control().Captured("GetTip").empty()) << "it ends before its first call";
    std::unique_ptr<SingleInstanceLock> again;
    // Acquiring again from this process still reports HeldElsewhere while first lives, so the
    // refused run left the lock with its holder.
    EXPECT_EQ(SingleInstanceLock::Acquire(runtime_.path(), kInstanceMutexName, again),
              SingleInstanceLock::Outcome::HeldElsewhere);
    service->Stop();
}

TEST_F(ProgramTest, ASecondInstanceOnTheSameProgramFolderIsRefusedWithOrWithoutARuntimeFolder) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    std::filesystem::create_directories(home_.path() / "program");
    std::unique_ptr<SingleInstanceLock> first;
    // This time the lock is on the program folder, which every run shares whatever runtime folder
    // it gets.
    ASSERT_EQ(SingleInstanceLock::Acquire(home_.path() / "program", kInstanceMutexName, first),
              SingleInstanceLock::Outcome::Acquired);
    // A second temporary folder that stands as another session's runtime folder.
    TempDir otherSession;
    // Two runs: one with another session's runtime folder and one with XDG_RUNTIME_DIR removed
    // from the environment. Both must be refused.
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(otherSession.path().string()), std::optional<std::string>()}) {
        SCOPED_TRACE(runtime.value_or("no runtime folder"));
        envChanges_["XDG_RUNTIME_DIR"] = runtime;
        // Cleared for each case so the GetTip check sees only this run's calls.
        service->Control().ClearCaptured();
        const RunResult run = Run({"wait title:Qorv凯瓦隆软件", "close title:Qorv凯瓦隆软件"});
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_TRUE(service->Control().Captured("GetTip").empty()) << "it ends before its first call";
    }
    service->Stop();
}

TEST_F(ProgramTest, FoldersThatCannotBeWrittenAreSaidAndEndTheProgram) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // The tests run as root, whom permissions do not stop: a folder beneath a file cannot be made.
    WriteFileBytes(home_.path() / "file", "x");
    // Each case points one folder below the regular file made above, so that folder can never be
    // created.
    const std::pair<std::string, std::string> cases[] = {
        {"XDG_CONFIG_HOME", (home_.path() / "file" / "config").string()},
        {"KVR_HOME", (home_.path() / "file" / "program").string()},
    };
    for (const auto& [variable, folder] : cases) {
        SCOPED_TRACE(variable);
        // Cleared so the first case's override is gone when the second case runs, leaving one
        // changed variable per run.
        envChanges_.clear();
        envChanges_[variable] = folder;
        service->Control().ClearCaptured();
        const RunResult run =
            Run({"wait title:Qorv凯瓦隆软件",
                 "shot title:Qorv凯瓦隆软件 " + (outDir_ / ("unwritable_" + variable + ".png")).string(),
                 "close title:Qorv凯瓦隆软件"});
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_NE(run.code, 0) << run.output;
        // The output must carry the program's cannot-write text.
        EXPECT_NE(run.output.find("不能写入"), std::string::npos) << run.output;
        EXPECT_TRUE(service->Control().Captured("GetTip").empty()) << "it ends before its first call";
    }
    service->Stop();
}

TEST_F(ProgramTest, ASavedTableHoldsThePinyinOfTheShippedReadings) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    const RunResult run = Run({
        "wait loginDialog",
        "set user demo",
        "set password kvr2011",
        "click ok",
        "wait openDialog",
        "click openCancel",
        "wait mainFrame",
        "click cmd32814",
        "wait newDialog",
        "set newTitle 秋天",
        "set newContent 秋天",
        "click newOk",
        "wait title:凯瓦隆2011正式版--自定义生字表/秋天",
        "close mainFrame",
    });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // demo's table folder inside the program folder.
    const auto folder = home_.path() / "program" / "demo" / "自定义生字表";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    // Exactly one table file: the one just saved.
    ASSERT_EQ(files.size(), 1u) << run.output;
    const std::string bytes = ReadFileBytes(files[0]);
    // The file is UTF-16LE, so the expected text is encoded the same way before searching. The
    // failure message decodes every byte after the first two, which are the byte-order mark.
    EXPECT_NE(bytes.find(kvr::WideToUtf16LE(L"秋(qiū)天(tiān)")), std::string::npos)
        << kvr::WideToUtf8(kvr::Utf16LEToWide(bytes.substr(2)));
    service->Stop();
}

TEST_F(ProgramTest, TheCommandLineEndpointReachesEverySession) {
    auto builtIn = StartService(home_.path() / "builtin.db");
    auto overriding = StartService(home_.path() / "override.db");
    WriteEndpointSetting(builtIn->Address());
    // Arguments in flag form, the override third: "-" followed by the endpoint.
    const RunResult run = Run(LoginScript("override"), {"-a", "-b", "-" + overriding->Address()});
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // The five counts must sum to zero: not one of these calls went to the built-in endpoint.
    EXPECT_EQ(builtIn->Control().Captured("GetTip").size() +
                  builtIn->Control().Captured("CheckLogin").size() +
                  builtIn->Control().Captured("SaveLogInfo").size() +
                  builtIn->Control().Captured("GetWebUrl").size() +
                  builtIn->Control().Captured("getNextOptions").size(),
              0u)
        << "nothing may go to the built-in endpoint";
    EXPECT_EQ(overriding->Control().Captured("CheckLogin").size(), 1u);
    EXPECT_EQ(UsageTypes(*overriding), (std::vector<std::string>{"打开软件", "登陆成功"}));
    EXPECT_FALSE(overriding->Control().Captured("GetWebUrl").empty());
    builtIn->Stop();
    overriding->Stop();
}

TEST_F(ProgramTest, CreatesOpensAndDeletesAnOwnTable) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // Twenty characters, which the service must receive unchanged as the table's content.
    const std::string characters = "天地人你我他上下左右大小多少来去山水日月";
    const std::string tableTitle = "title:凯瓦隆2011正式版--自定义生字表/我的字";
    const RunResult run = Run({
        "wait loginDialog",
        "set user demo",
        "set password kvr2011",
        "click ok",
        "wait openDialog",
        "click openCancel",
        "wait mainFrame",
        "click cmd32814",
        "wait newDialog",
        "set newTitle 我的字",
        "set newContent " + characters,
        "click newFontKai",
        Shot("newDialog", "table_new_dialog"),
        "click newOk",
        "wait " + tableTitle,
        // Demonstrating waits for the page: the command is enabled once it has loaded.
        "click cmd32787",
        "wait mainFrame",
        Shot("mainFrame", "table_created"),
        "click cmd32775",
        "wait openDialog",
        "select openList 我的字",
        Shot("openDialog", "table_open_dialog"),
        "click openOk",
        "wait " + tableTitle,
        "click cmd32787",
        "wait mainFrame",
        Shot("mainFrame", "table_opened"),
        "click cmd32779",
        "wait deleteDialog",
        "select deleteList 我的字",
        Shot("deleteDialog", "table_delete_dialog"),
        "click deleteOk",
        "wait title:Qorv凯瓦隆软件",
        "click messageBox 是",
        "wait title:凯瓦隆2011正式版--首页",
        Shot("mainFrame", "table_deleted"),
        "close mainFrame",
    });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // RegisterZidingYi is called once, with the title and the characters exactly as typed.
    const auto saved = service->Control().Captured("RegisterZidingYi");
    ASSERT_EQ(saved.size(), 1u) << run.output;
    EXPECT_EQ(saved[0].request.Text("title"), "我的字");
    EXPECT_EQ(saved[0].request.Text("content"), characters);
    EXPECT_EQ(service->Control().Captured("DeleteZDYResources").size(), 1u) << run.output;
    const auto folder = home_.path() / "program" / "demo";
    EXPECT_TRUE(std::filesystem::is_empty(folder / "自定义生字表")) << "the table's file is gone";
    // OperateFailLog.txt starts with the UTF-16LE byte-order mark, FF FE.
    EXPECT_EQ(ReadFileBytes(folder / "OperateFailLog.txt").substr(0, 2), "\xFF\xFE");
    service->Stop();
}

// Users named like an entry of the program folder keep their tables in a folder apart: a table made
// there opens, and a damaged table file, listed by its file name, is deleted here and on the service.
TEST_F(ProgramTest, AUserNamedLikeAProgramFolderMakesOpensAndDeletesTables) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    const std::string tableTitle = "title:凯瓦隆2011正式版--自定义生字表/我的字";
    // Both names match entries the program keeps in its own folder.
    for (const std::string user : {"TMP", "KVRResLib"}) {
        SCOPED_TRACE(user);
        ASSERT_GT(service->Store().AddUser(user, "kvr2011", 0, 0), 0);
        // Where such a user's tables are expected: under .users, not beside the program's own
        // entries.
        const auto folder = home_.path() / "program" / ".users" / user / "自定义生字表";
        std::filesystem::create_directories(folder);
        // A damaged table: the byte-order mark followed by 2u << 20 = 2,097,152 bytes of 'x'.
        // After the login the run expects a message box about it.
        WriteFileBytes(folder / "9.txt", "\xFF\xFE" + std::string(2u << 20, 'x'));
        const RunResult run = Run({
            "wait loginDialog",
            "set user " + user,
            "set password kvr2011",
            "click ok",
            "wait messageBox",
            Shot("messageBox", user + "_damaged_table"),
            "click messageBox 确定",
            "wait openDialog",
            "click openCancel",
            "wait mainFrame",
            "click cmd32814",
            "wait newDialog",
            "set newTitle 我的字",
            "set newContent 天地人",
            "click newOk",
            "wait " + tableTitle,
            "click cmd32787",
            "wait mainFrame",
            "click cmd32775",
            "wait openDialog",
            "select openList 我的字",
            "click openOk",
            "wait " + tableTitle,
            "click cmd32787",
            "wait mainFrame",
            Shot("mainFrame", user + "_table_opened"),
            "click cmd32779",
            "wait deleteDialog",
            "select deleteList 9.txt",
            Shot("deleteDialog", user + "_delete_dialog"),
            "click deleteOk",
            "wait title:Qorv凯瓦隆软件",
            "click messageBox 是",
            "wait " + tableTitle,
            "close mainFrame",
        });
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.code, 0) << run.output;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        // The service's list of this user's tables in 自定义生字表.
        const std::string tables = service->Store().ListTables(user, "自定义生字表");
        // The folder must hold just one file, named by the id that starts the service's list
        // before its first "#\t#". That file is the new table, so 9.txt has been deleted.
        EXPECT_EQ(files, std::vector<std::string>{tables.substr(0, tables.find("#\t#")) + ".txt"}) << tables;
        EXPECT_NE(tables.find("#\t#我的字#\t#"), std::string::npos) << tables;
        const auto deleted = service->Control().Captured("DeleteZDYResources");
        ASSERT_FALSE(deleted.empty()) << run.output;
        // The damaged file is deleted on the service by its file name without .txt.
        EXPECT_EQ(deleted.back().request.Text("idStr"), "'9',''");
        // Nothing may appear under a folder named after the user directly inside the program
        // folder.
        EXPECT_FALSE(std::filesystem::exists(home_.path() / "program" / user / "自定义生字表"));
    }
    service->Stop();
}

// The three panes show the program's copies of the service's pages; the character pane follows the
// character under the mouse, each character with its own page. The table's outlines come late, so its
// title shows well before its page follows the mouse, as on a busy machine.
TEST_F(ProgramTest, TheInformationPanesShowTheirPagesAndTheCharacterUnderTheMouse) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // Both outline calls answer only after a delay, so the table's title shows before its outlines
    // arrive.
    for (const char* call : {"GetZXCoordsByType", "GetMHCoordsByType"}) {
        auto late = kvr::standin::Script::Of(kvr::standin::ScriptKind::Delay);
        late.delay = std::chrono::milliseconds(1000);  // well within the program's 3 s bound
        service->Control().SetScript(call, late);
    }
    const RunResult run = Run({
        "wait loginDialog",
        "set user demo",
        "set password kvr2011",
        "click ok",
        "wait openDialog",
        "click openCancel",
        "wait mainFrame",
        "wait pane_webInfo 本周新增",
        Shot("pane_webInfo", "pane_web_info"),
        "raise pane_helpInfo",
        "wait pane_helpInfo 使用帮助",
        Shot("pane_helpInfo", "pane_help"),
        "raise pane_default",
        "wait pane_default 把鼠标移到描红页上的字",
        Shot("pane_default", "pane_char_default"),
        "click cmd32814",
        "wait newDialog",
        "set newTitle 天地",
        "set newContent 天地",
        "click newOk",
        "wait title:凯瓦隆2011正式版--自定义生字表/天地",
        "raise pane_default",
        "hover morvaneView 60 60",
        "wait pane_default tiān",
        Shot("pane_default", "pane_char_tian"),
        Shot("mainFrame", "pane_char_tian_main"),
        "hover morvaneView 166 60",
        "wait pane_default dì",
        Shot("pane_default", "pane_char_di"),
        "close mainFrame",
    });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_FALSE(service->Control().Captured("GetZXCoordsByType").empty() &&
                 service->Control().Captured("GetMHCoordsByType").empty())
        << "the table's outlines came (late) from the service";
    // A page's characters are asked for together ("#MUL#" and the characters) while it loads.
    std::vector<std::string> keys;
    // Every key the program asked GetWebUrl for.
    for (const auto& call : service->Control().Captured("GetWebUrl"))
        keys.push_back(call.request.Text("key"));
    // A key counts if it was asked alone or inside a batch. Any key that starts with #MUL# and
    // contains 天 satisfies 天.
    for (const std::string key : {"webInfo", "helpInfo", "default", "天", "地"}) {
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const std::string& asked) {
            return asked == key || (asked.rfind("#MUL#", 0) == 0 && asked.find(key) != std::string::npos);
        })) << key;
    }
    const auto pages = home_.path() / "program" / "KVRResLib" / "webPage";
    // The program's saved copies: the info, help, default and error pages, plus one file for each
    // of the two characters hovered.
    for (const char* page :
         {"info.htm", "help.htm", "default.htm", "error.htm", "zi_5929.htm", "zi_5730.htm"})
        EXPECT_TRUE(std::filesystem::is_regular_file(pages / page)) << page;
    service->Stop();
}

}  // namespace

TEST_F(ProgramTest, TheAccountDialogRedeemsACardOnceExchangesAndChangesThePassword) {
    auto service = StartService(home_.path() / "service.db");
    WriteEndpointSetting(service->Address());
    // Message boxes carry the program's name and Chinese buttons; scripts find them by their name.
    const RunResult run =
        Run({"wait loginDialog", "set user demo", "set password kvr2011", "click ok", "wait openDialog",
             "click openCancel", "wait mainFrame", "click cmd32809", "wait pointBalance",
             // The card works once.
             "set pointCode KVR2011CARD00001", "click pointRecharge", "wait title:Qorv凯瓦隆软件",
             "click messageBox 确定", "wait pointBalance", Shot("accountDialog", "account_recharged"),
             "click pointRecharge", "click messageBox 确定",
             // Reward points for print points: the second option, confirmed.
             "select accountTabs 我的积分", "select jifenOption 50点", "click jifenExchange",
             "wait messageBox", Shot("messageBox", "message_box_exchange"), "click messageBox 是",
             "wait jifenHistory", Shot("accountDialog", "account_exchanged"), "select accountTabs 其它明细",
             "wait otherList", Shot("accountDialog", "account_other"),
             // A wrong old password is refused by the service; the right one ends the program.
             "select accountTabs 修改密码", "set pwOld wrong999", "set pwNew newpass1",
             "set pwConfirm newpass1", "click accountOk", "click messageBox 确定", "set pwOld kvr2011",
             "click accountOk", "click messageBox 确定"});
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;

    // The code of every ChargePoint call, in order.
    std::vector<std::string> codes;
    for (const auto& call : service->Control().Captured("ChargePoint"))
        codes.push_back(call.request.Text("code"));
    // Both attempts reach the service with the same code. Only one of them may add points, as the
    // balances below show.
    EXPECT_EQ(codes, (std::vector<std::string>{"KVR2011CARD00001", "KVR2011CARD00001"})) << run.output;
    const auto exchanges = service->Control().Captured("ExchangeJifenPoint");
    ASSERT_EQ(exchanges.size(), 1u) << run.output;
    // The exchange of the second option costs 450 reward points.
    EXPECT_EQ(exchanges[0].request.Number("jifen"), 450);
    // One call for the refused old password and one for the accepted one.
    EXPECT_EQ(service->Control().Captured("UpdatePw").size(), 2u);
    // One card of 100 points and 10 reward points, one exchange of 450 for 50 points.
    EXPECT_EQ(service->Store().GetPoints("demo"), 150);
    // demo starts with 0 points and 500 reward points from StartService. So 0 + 100 + 50 = 150
    // points and 500 + 10 − 450 = 60 reward points.
    EXPECT_EQ(service->Store().GetJifen("demo"), 60);
    // The new password now logs in.
    EXPECT_GT(service->Store().CheckLogin("demo", "newpass1"), 0);
    service->Stop();
}

// A lesson printed as a parent prints it: 打印 opens the preview, its 打印 the print dialog, where the
// CUPS-PDF queue is chosen; the PDF the scheduler writes is read back.
TEST_F(ProgramTest, PrintsALessonThroughThePrintDialogToTheCupsPdfQueue) {
    using namespace kvr::test;
    const std::string printer = CupsPdfPrinter();
    // With no printer, the test fails when CI requires CUPS-PDF and is skipped otherwise.
    if (printer.empty()) {
        if (CupsPdfRequired()) FAIL() << "CI is set, but no CUPS scheduler with a CUPS-PDF printer answers";
        GTEST_SKIP() << "no CUPS scheduler with a CUPS-PDF printer answers here";
    }
    const std::filesystem::path output = CupsPdfOutput();
    // The PDFs present before the run, so the job's new file can be told apart from older ones.
    const PdfSnapshot before = PdfFiles(output);
    // Starts with 100 points so the print can be paid for.
    auto service = StartService(home_.path() / "service.db", 100);
    WriteEndpointSetting(service->Address());
    std::vector<std::string> script = PrintDialogScript(printer);
    script.insert(script.end(), {
                                    "shot title:打印 " + (outDir_ / "print_dialog.png").string(),
                                    // The preview closes itself once the job is printed.
                                    "click title:打印 打印",
                                    "wait mainFrame",
                                    "close mainFrame",
                                });
    const RunResult run = Run(script);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // One print log for the one job.
    const auto logs = service->Control().Captured("writePrintLog");
    ASSERT_EQ(logs.size(), 1u) << run.output;
    // The printer field begins with the queue name followed by "####".
    EXPECT_EQ(logs[0].request.Text("printer").rfind(printer + "####", 0), 0u)
        << logs[0].request.Text("printer");

    const std::filesystem::path written =
        WaitForWrittenPdf(printer, output, before, std::chrono::seconds(60));
    ASSERT_FALSE(written.empty()) << "no new PDF in " << output << " of a finished job within 60 s";
    const std::filesystem::path kept = outDir_ / "print_dialog_lesson.pdf";
    // The PDF is kept with the shots and then removed from the queue's output folder.
    std::filesystem::copy_file(written, kept, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(written);
    // pdfinfo must report an A4 page size and a page count.
    const std::string info = RunText("pdfinfo '" + kept.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    // The fonts lose their text mapping on the way, so the first page is looked at as a picture: a
    // grey map whose dark pixels are the grids, outlines and texts of the lesson.
    const std::filesystem::path picture = outDir_ / "print_dialog_lesson";
    // Renders at 30 dots per inch in grey to the single file picture.pgm. A4 then comes to about
    // 248 by 351 pixels, some 87,000 in all, of which more than 1000 must be dark.
    RunText("pdftoppm -r 30 -gray -singlefile '" + kept.string() + "' '" + picture.string() +
            "' 2>/dev/null");
    std::istringstream pgm(ReadFileBytes(picture.string() + ".pgm"));
    std::string magic;
    size_t width = 0, height = 0, maxValue = 0;
    // The binary PGM header: the magic, width, height and maximum grey value, separated by
    // whitespace.
    pgm >> magic >> width >> height >> maxValue;
    // P5 confirms pdftoppm wrote a picture at all.
    ASSERT_EQ(magic, "P5") << "pdftoppm made no picture of " << kept;
    pgm.get();  // the one blank before the pixels
    // One byte per pixel, as P5 uses when the maximum grey value is below 256.
    std::string pixels(width * height, '\0');
    ASSERT_TRUE(pgm.read(pixels.data(), static_cast<std::streamsize>(pixels.size())));
    const auto dark =
        std::count_if(pixels.begin(), pixels.end(), [](char c) { return static_cast<uint8_t>(c) < 96; });
    EXPECT_GT(dark, 1000) << "of " << pixels.size() << " pixels";
    service->Stop();
}

// A queue that refuses the job: the parent is told, the preview stays open, and no point is taken.
TEST_F(ProgramTest, APrintTheSchedulerRefusesIsReportedAndCostsNothing) {
    using namespace kvr::test;
    // A queue that refuses jobs, or an empty name when none answers.
    const std::string queue = RefusingCupsQueue();
    if (queue.empty()) {
        if (CupsPdfRequired()) FAIL() << "CI is set, but the CUPS scheduler has no queue that refuses jobs";
        GTEST_SKIP() << "no CUPS scheduler with a queue that refuses jobs answers here";
    }
    auto service = StartService(home_.path() / "service.db", 100);
    WriteEndpointSetting(service->Address());
    std::vector<std::string> script = PrintDialogScript(queue);
    script.insert(script.end(), {
                                    "click title:打印 打印",
                                    "wait qt_msgbox_label 打印失败，没有扣除点数。",
                                    Shot("messageBox", "print_refused"),
                                    "click messageBox 确定",
                                    "wait printPreview",
                                    "close printPreview",
                                    "wait mainFrame",
                                    "close mainFrame",
                                });
    const RunResult run = Run(script);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    // No print log, and the balance is still the 100 given to StartService: nothing was charged.
    EXPECT_TRUE(service->Control().Captured("writePrintLog").empty()) << run.output;
    EXPECT_EQ(service->Store().GetPoints("demo"), 100);
    service->Stop();
}
