// The user's own character tables against the in-process stand-in service: the store's files and
// index, the New, Open and Delete rules, the retry log across restarts, names that must never
// become paths, and one offscreen showing of each dialog.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_lib.h"
#include "shell/open/open_dialog.h"
#include "shell/tables/delete_dialog.h"
#include "shell/tables/new_dialog.h"
#include "shell/tables/zdy_store.h"
#include "standin/service/content_service.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using kvr::standin::Script;
using kvr::standin::ScriptKind;

// The four service operations the tables use. Away scripts a failure for each.
const char* const kTableOperations[] = {"RegisterZidingYi", "GetZDYResources", "GetZDYContent",
                                        "DeleteZDYResources"};

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = fs::path(KVR_STANDIN_FIXTURES) / "data" / "content";
        config.demoPassword = "secret99";
        ASSERT_TRUE(standin_.Start(service_, config, script_));
        CreateRegKey(g_regKeyPath);
        Restart();
    }
    void TearDown() override {
        // The scope is released before the store it refers to, and both are released before the
        // service stops.
        scope_.reset();
        store_.reset();
        standin_.Stop(service_);
    }

    // A new run of the program: a fresh store (empty index) and its login steps.
    void Restart() {
        // The old scope refers to the old store, so it is released before store_ is replaced.
        scope_.reset();
        store_ = std::make_unique<ZdyStore>(pool_, lib_);
        // Keeps the proxy from prompting, so a failed call only returns its result.
        store_->Proxy()->interactive = false;
        scope_ = std::make_unique<ZdyStoreScope>(*store_);
        // The tests below rely on this login step to replay the retry log and to copy the
        // service's tables into the user's folder.
        ZDY_OnLogin();
    }
    // Reads fail; the changes are refused (a fault), so their outcome is known: not made.
    void Away() {
        for (const char* operation : kTableOperations) {
            // A fault is a definite refusal, so a save or delete failed that way is known not to
            // have been made. The two reads get only an HTTP error.
            const bool changes = std::string(operation) == "RegisterZidingYi" ||
                                 std::string(operation) == "DeleteZDYResources";
            Control().SetScript(operation, Script::Of(changes ? ScriptKind::Fault : ScriptKind::HttpError));
        }
    }
    // Every operation answers normally again; scripts set in a test are dropped too.
    void Back() { Control().ClearScripts(); }
    kvr::standin::TestControl& Control() { return service_->Control(); }

    // The user demo's folder under the temporary home, with one folder per table type.
    fs::path TypeFolder() const { return home_.path() / "demo" / "自定义生字表"; }
    fs::path TableFile(const std::wstring& id) const { return TypeFolder() / kvr::WideToUtf8(id + L".txt"); }
    fs::path LogFile() const { return home_.path() / "demo" / "OperateFailLog.txt"; }

    // Only the messages the program showed, from the scripted provider's history. The prompts it
    // answered are left out.
    std::vector<std::wstring> Shown() const {
        std::vector<std::wstring> texts;
        for (const auto& shown : script_->History())
            if (!shown.isPrompt) texts.push_back(shown.text);
        return texts;
    }
    // Returns an empty string when nothing was shown, so a comparison fails plainly instead of
    // reading past an empty list.
    std::wstring LastShown() const {
        const auto texts = Shown();
        return texts.empty() ? std::wstring() : texts.back();
    }
    // The service's list of the user's tables.
    std::wstring ServiceList() {
        ServiceProxy proxy(pool_);
        std::wstring list;
        EXPECT_EQ(Remote_GetZDYResources(kCategoryCustomTable, &proxy, list), 1);
        return list;
    }
    // Saves a table through the New dialog's logic and returns its id. On failure, the last
    // message shown is printed.
    std::wstring Create(const std::wstring& title, const std::wstring& content) {
        NewTableLogic logic;
        EXPECT_EQ(logic.Confirm(title, content, 1), NewTableLogic::Outcome::Ok) << LastShown();
        return logic.id;
    }
    // The first field of each retry record, in log order, skipping empty records. Tests compare
    // this list with the kinds they expect to be pending.
    std::vector<std::wstring> Kinds() const {
        std::vector<std::wstring> kinds;
        for (const auto& record : ZDY_ReadFailLog())
            if (!record.empty() && !record[0].empty()) kinds.push_back(record[0]);
        return kinds;
    }

    // Declared first so the members below can build their paths from it.
    TempDir home_;
    // Points the program's home and its settings folder into the temporary home for the fixture's
    // lifetime.
    ScopedEnv appHome_{"KVR_HOME", home_.path().string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    SoapPool pool_;
    // The resource library's folder, given with a trailing slash.
    KVRResLib lib_{kvr::Utf8ToWide((home_.path() / "KVRResLib").string() + "/")};
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::unique_ptr<ZdyStore> store_;
    std::unique_ptr<ZdyStoreScope> scope_;
    // Shared with the service harness. It answers prompts pushed with Push and keeps a history
    // that Shown reads.
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;
};

// The title is trimmed, and "#" and "'" are filtered out of the content while its line break
// stays. The id comes from the service, not a local_ one.
TEST_F(TablesTest, NewTableIsSavedOnTheServiceAndInItsFileNamedAfterTheId) {
    const std::wstring id = Create(L" 我的字 ", L"春，#天'\n地");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.find(L"local_"), std::wstring::npos);
    const auto saved = Control().Captured("RegisterZidingYi");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].request.Text("title"), "我的字");
    EXPECT_EQ(saved[0].request.Text("content"), "春，天\n地") << "filtered, line break kept";

    const std::string bytes = ReadFileBytes(TableFile(id));
    ASSERT_GE(bytes.size(), 2u);
    // The UTF-16LE byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The first five units are the three title characters and then "\r\n", so the title is the
    // file's first line.
    EXPECT_EQ(kvr::Utf16LEToWide(bytes.substr(2)).substr(0, 5), L"我的字\r\n");

    std::wstring chars;
    std::vector<std::wstring> pinyin;
    EXPECT_EQ(ZDY_GetLocalContent(id, chars, pinyin), 1);
    EXPECT_EQ(chars, L"春，天\n地");
    // One pinyin entry per character, the punctuation and the line break included.
    EXPECT_EQ(pinyin.size(), chars.size());

    // The Open dialog lists it from the store, without asking the service.
    const int listed = Control().CallCount("GetZDYResources");
    std::wstring list;
    ASSERT_EQ(OwnTablesList(list), 1);
    // A list line is id, title and type, split by "#\t#".
    EXPECT_EQ(list, id + L"#\t#我的字#\t#自定义生字表");
    EXPECT_EQ(Control().CallCount("GetZDYResources"), listed);
    EXPECT_TRUE(Kinds().empty());
}

// Each bad input keeps the dialog open with its message and writes nothing. The title allows at
// most 15 UTF-16 units: sixteen characters fail, eight beyond the BMP (16 units) fail, and seven
// (14 units) pass below. The content allows at most 100 characters. Titles that could act as a
// path, start with a dot or hold a control character are refused.
TEST_F(TablesTest, NewDialogRefusesBadInputWithItsMessagesAndWritesNothing) {
    const struct {
        std::wstring title, content, message;
    } cases[] = {
        {L"   ", L"天", kEmptyTableText},
        {L"春天", L" \n ", kEmptyTableText},
        {L"春天", L"#' #", kIllegalCharsText},
        {L"一二三四五六七八九十一二三四五六", L"天", L"请输入不多于 15 个的字符。"},
        // Eight characters beyond the BMP are sixteen UTF-16 units.
        {L"𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀", L"天", L"请输入不多于 15 个的字符。"},
        {L"春天", std::wstring(101, L'天'), L"请输入不多于 100 个的字符。"},
        {L"../../escape", L"天", kZdyRefusedNameText},
        {L"a/b", L"天", kZdyRefusedNameText},
        {L"a\\b", L"天", kZdyRefusedNameText},
        {L".hidden", L"天", kZdyRefusedNameText},
        {L"a\x01b", L"天", kZdyRefusedNameText},
    };
    for (const auto& c : cases) {
        NewTableLogic logic;
        EXPECT_EQ(logic.Confirm(c.title, c.content, 0), NewTableLogic::Outcome::Stay)
            << kvr::WideToUtf8(c.title);
        EXPECT_EQ(LastShown(), c.message) << kvr::WideToUtf8(c.title);
    }
    EXPECT_EQ(Control().CallCount("RegisterZidingYi"), 0);
    EXPECT_FALSE(fs::exists(TypeFolder()));
    // The "../../escape" title did not turn into a file outside the folder.
    EXPECT_FALSE(fs::exists(home_.path() / "escape.txt"));

    // Within the limits, and "#" or "'" in a title, pass.
    EXPECT_FALSE(Create(L"𠀀𠀀𠀀𠀀𠀀𠀀𠀀", L"天").empty());
    EXPECT_FALSE(Create(L"春'天#", L"天").empty());
}

TEST_F(TablesTest, OfflineSaveIsLocalAndReachesTheServiceAtTheNextLoginInOrder) {
    Away();
    const std::wstring id = Create(L"春天", L"春天\n花");
    // Saved while away, the table gets a local_ id made from its title.
    EXPECT_EQ(id, L"local_春天");
    EXPECT_TRUE(fs::exists(TableFile(L"local_春天")));
    // A second table of that title, while the service still does not know the first.
    NewTableLogic again;
    EXPECT_EQ(again.Confirm(L"春天", L"夏", 0), NewTableLogic::Outcome::Stay);
    // The local_ id is taken from the title, so a second table of the same title is refused until
    // the service knows the first.
    EXPECT_EQ(LastShown(), kDuplicateTitleText);
    EXPECT_EQ(Kinds(), std::vector<std::wstring>{L"SAVE_WEB"});
    const auto record = ZDY_ReadFailLog().at(0);
    // A SAVE_WEB record has five fields. Field 2 is the content and field 4 is empty here; compare
    // kZdyOutcomeUnknownMark when an answer was lost.
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[2], L"春天\n花") << "a line break stays inside its record";
    EXPECT_EQ(record[4], L"");

    // Still away at the next run: a failed retry (0) keeps the record.
    Restart();
    EXPECT_EQ(Kinds(), std::vector<std::wstring>{L"SAVE_WEB"});

    Back();
    Control().ClearCaptured();
    Restart();
    const auto saved = Control().Captured("RegisterZidingYi");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].request.Text("content"), "春天\n花");
    EXPECT_TRUE(Kinds().empty());
    // The rewritten log keeps its UTF-16LE mark.
    EXPECT_EQ(ReadFileBytes(LogFile()).substr(0, 2), "\xFF\xFE");
    const std::wstring list = ServiceList();
    // The service holds this one table only, so its id is everything before the first separator.
    const std::wstring newId = list.substr(0, list.find(L"#\t#"));
    // Once the service takes the save, the file moves from the local_ name to the service's id,
    // and the index lists that id.
    EXPECT_FALSE(fs::exists(TableFile(L"local_春天")));
    EXPECT_TRUE(fs::exists(TableFile(newId)));
    std::wstring own;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, own), 1);
    EXPECT_EQ(own, newId + L"#\t#春天#\t#自定义生字表");
}

// While away, each deletion adds a DELETE_WEB record in the order it was made. A record stays
// while the service answers 0. At a normal login, the records replay in their order and then leave
// the log.
TEST_F(TablesTest, RecordsReplayInTheirOrderAndStayUntilTheServiceConfirms) {
    const std::wstring first = Create(L"甲", L"甲");
    const std::wstring second = Create(L"乙", L"乙");
    Away();
    DeleteTableLogic dialog;
    dialog.Init();
    ASSERT_EQ(dialog.rows.size(), 2u);
    // Deleted one at a time: two DELETE_WEB records, second's first.
    for (const size_t row : {1u, 0u}) {
        for (auto& r : dialog.rows) r.checked = false;
        dialog.rows[row].checked = true;
        script_->Push(IDYES);
        EXPECT_EQ(dialog.Confirm(), DeleteTableLogic::Outcome::Ok);
    }
    EXPECT_EQ(Kinds(), (std::vector<std::wstring>{L"DELETE_WEB", L"DELETE_WEB"}));
    EXPECT_FALSE(fs::exists(TableFile(first)));

    // The service answers 0 (nothing deleted) while it still holds the tables: kept.
    Back();
    Script nothingDeleted = Script::Of(ScriptKind::Value, 2);
    // The script answers the number 0, meaning nothing was deleted.
    nothingDeleted.value = kvr::standin::ServiceAnswer::OfNumber(0);
    Control().SetScript("DeleteZDYResources", nothingDeleted);
    Restart();
    EXPECT_EQ(Kinds().size(), 2u);
    // The service still lists them, but they were deleted here: not brought back.
    EXPECT_FALSE(fs::exists(TableFile(first)));
    std::wstring own;
    ZDY_GetLocalList(kCategoryCustomTable, own);
    EXPECT_EQ(own, L"");

    Control().ClearCaptured();
    Restart();
    const auto deletes = Control().Captured("DeleteZDYResources");
    ASSERT_EQ(deletes.size(), 2u);
    // Each replayed delete sends one quoted id followed by an empty '' entry.
    EXPECT_EQ(deletes[0].request.Text("idStr"), kvr::WideToUtf8(L"'" + second + L"',''"));
    EXPECT_EQ(deletes[1].request.Text("idStr"), kvr::WideToUtf8(L"'" + first + L"',''"));
    EXPECT_TRUE(Kinds().empty());
    EXPECT_EQ(ServiceList(), L"");
}

// The save's answer is lost after the headers, so whether the service made the table is unknown.
// The next login sends the save again only if the service holds no table of that title. Either way
// the service ends with one table, and the file carries its id.
TEST_F(TablesTest, ASaveWhoseAnswerWasLostIsNeverMadeTwice) {
    for (const bool madeByTheLostCall : {true, false}) {
        SCOPED_TRACE(madeByTheLostCall);
        Control().SetScript("RegisterZidingYi", Script::Of(ScriptKind::CloseAfterHeaders, 1));
        const std::wstring title = madeByTheLostCall ? L"秋" : L"冬";
        EXPECT_EQ(Create(title, L"秋冬"), L"local_" + title);
        // The record is marked as having an unknown outcome rather than a refused one.
        ASSERT_EQ(ZDY_ReadFailLog().back().at(4), kZdyOutcomeUnknownMark);
        std::wstring made;
        if (madeByTheLostCall) {
            // What the service would hold had the lost call gone through.
            ServiceProxy proxy(pool_);
            ASSERT_EQ(Remote_SaveZiDingYiRes(&proxy, title, L"秋冬", kCategoryCustomTable, made), 1);
        }
        Control().ClearCaptured();
        Restart();
        EXPECT_EQ(Control().CallCount("RegisterZidingYi"), madeByTheLostCall ? 0 : 1);
        const std::wstring list = ServiceList();
        const size_t line = list.find(L"#\t#" + title + L"#\t#");
        ASSERT_NE(line, std::wstring::npos);
        EXPECT_EQ(list.find(L"#\t#" + title + L"#\t#", line + 1), std::wstring::npos) << "one table only";
        // The id runs from the start of the table's line to the separator before its title.
        const size_t start = list.rfind(L'\n', line);
        const std::wstring id = list.substr(start == std::wstring::npos ? 0 : start + 1,
                                            line - (start == std::wstring::npos ? 0 : start + 1));
        if (madeByTheLostCall) {
            // A save's reply is the id and the title, split by "#\t#".
            EXPECT_EQ(id + L"#\t#" + title, made);
        }
        EXPECT_TRUE(fs::exists(TableFile(id)));
        EXPECT_FALSE(fs::exists(TableFile(L"local_" + title)));
        EXPECT_TRUE(Kinds().empty());
    }
}

TEST_F(TablesTest, AFailedRenameLeavesTheOldTableWholeAndIsWrittenAtTheNextLogin) {
    const std::wstring id = Create(L"春天", L"春天");
    const std::string before = ReadFileBytes(TableFile(id));
    // The write stops before its rename, as a crash would stop it.
    store_->writeFile = [](const fs::path&, std::string_view) { return false; };
    std::wstring reply = id + L"#\t#春天";
    // A failed local write returns kZdyNotWritten and leaves a SAVE_LOCAL record for the next
    // login.
    EXPECT_EQ(ZDY_SaveResourceToLocal(L"春天", L"夏天", kCategoryCustomTable, reply, true), kZdyNotWritten);
    EXPECT_EQ(ReadFileBytes(TableFile(id)), before);
    EXPECT_EQ(Kinds(), std::vector<std::wstring>{L"SAVE_LOCAL"});

    // Offline and unwritable: the table is kept in the index under the service's id.
    Away();
    NewTableLogic logic;
    EXPECT_EQ(logic.Confirm(L"夏天", L"夏", 0), NewTableLogic::Outcome::Stay);
    EXPECT_EQ(LastShown(), kSaveFailedText);
    // A table that reached neither the service nor the disk is refused with kSaveFailedText and
    // leaves no record.
    EXPECT_EQ(Kinds(), std::vector<std::wstring>{L"SAVE_LOCAL"}) << "no record of a table saved nowhere";

    Back();
    Restart();
    EXPECT_TRUE(Kinds().empty());
    std::wstring title, content;
    ZDY_ReadTableFile(TableFile(id), content, title);
    EXPECT_EQ(title, L"春天");
    // The content read back starts with a line feed and then the new text, so the login wrote the
    // rewrite and not the old content.
    EXPECT_EQ(content.substr(0, 2), L"\n夏");
    EXPECT_EQ(fs::directory_iterator(TypeFolder()) == fs::directory_iterator(), false);
    // A name starting with a dot would be a temporary file left by a write.
    for (const auto& entry : fs::directory_iterator(TypeFolder()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no temporary file left";
}

// A table the service saved but the disk refused is reported with kLocalCopyNotWrittenText while
// the dialog still closes. The next login copies it from the service. Even when the folder cannot
// be made, the table stays listed.
TEST_F(TablesTest, ATableTheDiskDidNotTakeIsSaidAndComesBackFromTheService) {
    const std::wstring spring = Create(L"春天", L"春");
    // A full disk: neither the table's file nor its retry record can be written.
    store_->writeFile = [](const fs::path&, std::string_view) { return false; };
    fs::remove(LogFile());
    // A folder where the log file should be makes the retry record fail to write as well.
    fs::create_directory(LogFile());
    NewTableLogic logic;
    ASSERT_EQ(logic.Confirm(L"秋天", L"秋天", 0), NewTableLogic::Outcome::Ok) << LastShown();
    EXPECT_EQ(LastShown(), kLocalCopyNotWrittenText);
    const std::wstring autumn = logic.id;
    EXPECT_FALSE(fs::exists(TableFile(autumn)));

    fs::remove_all(LogFile());
    Restart();
    std::wstring own;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, own), 1);
    EXPECT_EQ(own, spring + L"#\t#春天#\t#自定义生字表\n" + autumn + L"#\t#秋天#\t#自定义生字表");
    EXPECT_TRUE(fs::exists(TableFile(autumn)));
    std::wstring chars;
    std::vector<std::wstring> pinyin;
    EXPECT_EQ(ZDY_GetLocalContent(autumn, chars, pinyin), 1);
    EXPECT_EQ(chars, L"秋天");

    // With the folder still unwritable at that login, the table is listed all the same.
    fs::remove(TableFile(autumn));
    fs::remove(TableFile(spring));
    fs::remove(TypeFolder());
    // A plain file at the folder's path keeps the folder from being made.
    WriteFileBytes(TypeFolder(), "not a folder");
    Restart();
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, own), 1);
    EXPECT_NE(own.find(autumn + L"#\t#秋天#\t#"), std::wstring::npos) << kvr::WideToUtf8(own);
}

// Users whose names match entries in the program's folder, in either case, get folders of their
// own under ".users". The folder stays the same across runs, and nothing is written into the
// program's entries.
TEST_F(TablesTest, UsersNamedLikeTheProgramsFoldersKeepTheirTablesApart) {
    std::set<fs::path> folders;
    for (const std::wstring name : {L"TMP", L"tmp", L"KVRResLib", L"kvrreslib", L"lib", L"Data", L"~temp"}) {
        SCOPED_TRACE(kvr::WideToUtf8(name));
        const fs::path programEntry = home_.path() / kvr::WideToUtf8(name);
        fs::create_directories(programEntry);
        WriteFileBytes(programEntry / "program.txt", "the program's");
        ASSERT_GT(service_->Store().AddUser(kvr::WideToUtf8(name), "secret99", 0, 0), 0);
        // The next Restart logs in as this user.
        g_userName.Set(name);
        // A table saved on another machine, listed after the login.
        ServiceProxy proxy(pool_);
        std::wstring reply;
        ASSERT_EQ(Remote_SaveZiDingYiRes(&proxy, L"网上", L"网上", kCategoryCustomTable, reply), 1);
        const std::wstring web = reply.substr(0, reply.find(L"#\t#"));
        Restart();
        std::wstring chars;
        std::vector<std::wstring> pinyin;
        EXPECT_EQ(ZDY_GetLocalContent(web, chars, pinyin), 1);
        EXPECT_EQ(chars, L"网上");
        const std::wstring own = Create(L"秋天", L"秋天");
        EXPECT_TRUE(Shown().empty()) << kvr::WideToUtf8(LastShown());

        // Kept apart, for good: the next run finds both tables in the same folder.
        fs::path folder;
        ASSERT_TRUE(ZDY_UserFolder(home_.path(), name, folder));
        EXPECT_EQ(folder, home_.path() / ".users" / kvr::WideToUtf8(name));
        // insert reports false for a path already seen, so two users never share a folder. "TMP"
        // and "tmp" count as different paths here.
        EXPECT_TRUE(folders.insert(folder).second) << "a folder of its own";
        Restart();
        EXPECT_EQ(store_->userFolder, folder);
        std::wstring list;
        ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
        EXPECT_NE(list.find(web + L"#\t#网上#\t#自定义生字表"), std::wstring::npos) << kvr::WideToUtf8(list);
        EXPECT_NE(list.find(own + L"#\t#秋天#\t#自定义生字表"), std::wstring::npos) << kvr::WideToUtf8(list);
        EXPECT_EQ(ZDY_GetLocalContent(own, chars, pinyin), 1);
        EXPECT_EQ(chars, L"秋天");
        EXPECT_TRUE(fs::exists(folder / "自定义生字表" / kvr::WideToUtf8(own + L".txt")));
        // Nothing of the tables in the program's own folder.
        EXPECT_TRUE(fs::exists(programEntry / "program.txt"));
        EXPECT_FALSE(fs::exists(programEntry / "自定义生字表"));
        EXPECT_FALSE(fs::exists(programEntry / kvr::WideToUtf8(kZdyFailLogName)));
    }
}

// Ordinary names, "users" and "TMPx" among them, map straight to a folder under the program. Names
// matching a program entry regardless of case, or "update-server", map under ".users". ".users", a
// path and an empty name are refused and leave the output as it was.
TEST(TableUserFolders, EveryUserHasAFolderOfItsOwnAndOthersKeepTheirs) {
    const fs::path program = "/opt/kvr";
    const struct {
        std::wstring user;
        const char* folder;  // null: no folder
    } cases[] = {
        {L"demo", "/opt/kvr/demo"},
        {L"小明", "/opt/kvr/小明"},
        {L"users", "/opt/kvr/users"},
        {L"TMPx", "/opt/kvr/TMPx"},
        {L"TMP", "/opt/kvr/.users/TMP"},
        {L"tmp", "/opt/kvr/.users/tmp"},
        {L"KvrResLib", "/opt/kvr/.users/KvrResLib"},
        {L"update-server", "/opt/kvr/.users/update-server"},
        {L".users", nullptr},
        {L"../demo", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kvr::WideToUtf8(c.user));
        // Preset so the test can show that a refusal leaves the output untouched.
        fs::path folder = "unchanged";
        EXPECT_EQ(ZDY_UserFolder(program, c.user, folder), c.folder != nullptr);
        EXPECT_EQ(folder, c.folder != nullptr ? fs::path(c.folder) : fs::path("unchanged"));
    }
}

// Two MiB of one line, as a damaged file may hold.
const std::string kDamagedTableBytes =
    "\xFF\xFE" + kvr::WideToUtf16LE(L"大\r\n" + std::wstring(1u << 20, L'大'));

// An oversized file is not read. Its file name is shown with kZdyDamagedFileText, it is listed
// with its file name as the title, and the file is kept.
TEST_F(TablesTest, AnOversizedTableFileIsDamagedNotRead) {
    const std::wstring spring = Create(L"春天", L"春");
    WriteFileBytes(TableFile(L"99"), kDamagedTableBytes);
    Restart();
    EXPECT_EQ(LastShown(), std::wstring(kZdyDamagedFileText) + L"99.txt");
    std::wstring own;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, own), 1);
    // The damaged table sorts after the one made through the dialog, with id "99" and title
    // "99.txt".
    EXPECT_EQ(own, spring + L"#\t#春天#\t#自定义生字表\n99#\t#99.txt#\t#自定义生字表");
    EXPECT_TRUE(fs::exists(TableFile(L"99"))) << "left for the user to look at";
    std::wstring content, title;
    EXPECT_FALSE(ZDY_ReadTableFile(TableFile(L"99"), content, title));
    EXPECT_TRUE(content.empty());
}

// 3,000 bytes of noise, the same in every run.
std::string NoiseBytes() {
    // A fixed seed, keeping the low byte of each draw.
    std::mt19937 noise(8);
    std::string bytes(3000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(noise() & 0xFF);
    return bytes;
}

// A table file's bytes: the UTF-16LE mark and then the text.
std::string TableBytes(const std::wstring& text) {
    return "\xFF\xFE" + kvr::WideToUtf16LE(text);
}

// Small files that cannot be a table's text, each read as damaged like an oversized one.
const struct {
    // Names the case for SCOPED_TRACE.
    const char* what;
    std::string bytes;
} kNoTableText[] = {
    {"UTF-16LE without its mark", kvr::WideToUtf16LE(L"春天\r\n\n春()\r\n")},
    {"UTF-8 with its mark", "\xEF\xBB\xBF" + kvr::WideToUtf8(L"春天\r\n\n春()\r\n")},
    {"half a code unit at the end", TableBytes(L"春天\r\n\n春()\r\n") + "A"},
    {"a high surrogate alone in the content",
     TableBytes(L"春天\r\n\n") + std::string("\x00\xD8", 2) + kvr::WideToUtf16LE(L"()\r\n")},
    {"a low surrogate alone in the title",
     std::string("\xFF\xFE\x00\xDC", 4) + kvr::WideToUtf16LE(L"天\r\n\n春()\r\n")},
    {"a control character in the title", TableBytes(L"春\x01天\r\n\n春()\r\n")},
    {"a line feed in the title", TableBytes(L"春\n天\r\n\n春()\r\n")},
    {"a C1 control in the title", TableBytes(L"春\x85天\r\n\n春()\r\n")},
    {"no title", TableBytes(L"\r\n\n春()\r\n")},
    {"a blank title", TableBytes(L"  \r\n\n春()\r\n")},
    {"the mark alone", "\xFF\xFE"},
    {"3,000 random bytes", NoiseBytes()},
};

// Damaged files are listed by file name in one message, joined with "、". Where the service answers
// at a later login, its title replaces the file name. A delete removes every damaged file and
// sends the ids that are not local_ to the service.
TEST_F(TablesTest, ADamagedTableFileIsListedByItsFileNameAndDeletedEverywhere) {
    const std::wstring spring = Create(L"春天", L"春");
    const std::wstring summer = Create(L"夏天", L"夏");
    const std::wstring autumn = Create(L"秋天", L"秋");
    // Damaged: a table the service has, one it has not, and one whose service could not be asked
    // at the login; an empty file has no title either. Small ones, each under an id the service
    // does not know, sort between them.
    WriteFileBytes(TableFile(summer), kDamagedTableBytes);
    WriteFileBytes(TableFile(autumn), kDamagedTableBytes);
    std::vector<std::wstring> small;
    for (const auto& file : kNoTableText) {
        SCOPED_TRACE(file.what);
        // Ids "8a", "8b" and so on, one letter per sample, chosen by how many were made so far.
        small.push_back(L"8" + std::wstring(1, static_cast<wchar_t>(L'a' + small.size())));
        WriteFileBytes(TableFile(small.back()), file.bytes);
        // Preset to show that a failed read clears both outputs.
        std::wstring content = L"old", title = L"old";
        EXPECT_FALSE(ZDY_ReadTableFile(TableFile(small.back()), content, title)) << kvr::WideToUtf8(title);
        EXPECT_TRUE(title.empty() && content.empty());
    }
    WriteFileBytes(TableFile(L"9"), kDamagedTableBytes);
    WriteFileBytes(TableFile(L"local_空"), "");
    // The list read fails at this login only, since Back follows Restart. Every damaged file
    // therefore keeps its file name as its title for now.
    Control().SetScript("GetZDYResources", Script::Of(ScriptKind::HttpError));
    Restart();
    Back();
    std::vector<std::wstring> damaged = {summer, autumn};
    damaged.insert(damaged.end(), small.begin(), small.end());
    damaged.insert(damaged.end(), {L"9", L"local_空"});
    std::wstring message = kZdyDamagedFileText, expected = spring + L"#\t#春天#\t#自定义生字表";
    for (const std::wstring& id : damaged) {
        // No separator goes before the first name, summer's.
        message += (id == summer ? L"" : L"、") + id + L".txt";
        expected += L"\n" + id + L"#\t#" + id + L".txt#\t#自定义生字表";
    }
    EXPECT_EQ(kvr::WideToUtf8(LastShown()), kvr::WideToUtf8(message));
    std::wstring list;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(kvr::WideToUtf8(list), kvr::WideToUtf8(expected));
    // Opened from the service, which has it.
    std::wstring chars;
    std::vector<std::wstring> pinyin;
    // The local copy is damaged, so it returns 0. ZDY_GetTableContent then fetches the table from
    // the service.
    EXPECT_EQ(ZDY_GetLocalContent(summer, chars, pinyin), 0);
    EXPECT_EQ(ZDY_GetTableContent(summer, chars, pinyin), 1);
    EXPECT_EQ(chars, L"夏");
    const int fetched = Control().CallCount("GetZDYContent");
    // A local_ id never reaches the service: no GetZDYContent call is made.
    EXPECT_EQ(ZDY_GetTableContent(L"local_坏", chars, pinyin), 0);
    EXPECT_EQ(Control().CallCount("GetZDYContent"), fetched) << "the service knows no local table";

    // Where the service answers, its title stands for the file's.
    Restart();
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_NE(list.find(summer + L"#\t#夏天#\t#"), std::wstring::npos) << kvr::WideToUtf8(list);
    EXPECT_EQ(ZDY_GetLocalContent(summer, chars, pinyin), 1);
    EXPECT_EQ(chars, L"夏");
    EXPECT_NE(list.find(L"9#\t#9.txt#\t#"), std::wstring::npos) << kvr::WideToUtf8(list);

    DeleteTableLogic dialog;
    ASSERT_EQ(dialog.Init(), DeleteTableLogic::Outcome::Stay);
    std::vector<std::wstring> titles;
    for (auto& row : dialog.rows) {
        titles.push_back(row.title);
        // Checks every row but spring.
        row.checked = row.id != spring;
    }
    std::vector<std::wstring> expectedTitles = {L"春天", L"夏天", L"秋天"};
    // The ids sent to the service, each quoted and followed by a comma. "local_空" is not among
    // them, and the list ends with '9' and an empty ''.
    std::wstring serviceIds = L"'" + summer + L"','" + autumn + L"',";
    for (const std::wstring& id : small) {
        expectedTitles.push_back(id + L".txt");
        serviceIds += L"'" + id + L"',";
    }
    expectedTitles.insert(expectedTitles.end(), {L"9.txt", L"local_空.txt"});
    EXPECT_EQ(titles, expectedTitles);
    script_->Push(IDYES);
    EXPECT_EQ(dialog.Confirm(), DeleteTableLogic::Outcome::Ok) << kvr::WideToUtf8(LastShown());
    for (const std::wstring& id : damaged) EXPECT_FALSE(fs::exists(TableFile(id))) << kvr::WideToUtf8(id);
    EXPECT_EQ(Control().Captured("DeleteZDYResources").at(0).request.Text("idStr"),
              kvr::WideToUtf8(serviceIds + L"'9',''"));
    EXPECT_EQ(ServiceList(), spring + L"#\t#春天#\t#自定义生字表");
    Restart();
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(list, spring + L"#\t#春天#\t#自定义生字表");
    EXPECT_TRUE(Kinds().empty());
}

// Tables copied from the service and tables saved here, including characters beyond the BMP,
// several lines and a pasted control character, read back after a restart. No damage message
// appears and the index is unchanged.
TEST_F(TablesTest, TablesTheProgramWroteOpenAsTheyWereWritten) {
    // Copied from the service: a content on several lines, a character beyond the BMP.
    ServiceProxy proxy(pool_);
    std::wstring reply;
    ASSERT_EQ(Remote_SaveZiDingYiRes(&proxy, L"网上\U00020000", L"网\r\n上\t\U00020000", kCategoryCustomTable,
                                     reply),
              1);
    // "0" makes the next login copy the service's tables again; test 920 shows it set to "1" after
    // a copy.
    WriteRegString(g_regKeyPath, L"0", L"zdy_demo");
    Restart();
    // Saved here: a title beyond the BMP, two lines, and a control character the content edit
    // takes from a paste.
    Create(L"\U00020000春", L"\U00020000春\n夏");
    std::wstring localReply;
    // A local save takes a control character in the content; the last argument is false here.
    ASSERT_EQ(ZDY_SaveResourceToLocal(L"贴入", L"春\x01夏", kCategoryCustomTable, localReply, false), 1);
    // Snapshots of the index and contents, compared after the next login.
    const auto lists = store_->lists;
    const auto contents = store_->contents;
    ASSERT_EQ(contents.size(), 3u);
    const auto shown = Shown();

    Restart();
    EXPECT_EQ(Shown(), shown) << kvr::WideToUtf8(LastShown());
    EXPECT_EQ(store_->lists, lists);
    for (const auto& [id, written] : contents) {
        SCOPED_TRACE(kvr::WideToUtf8(id));
        std::wstring content, title;
        EXPECT_TRUE(ZDY_ReadTableFile(TableFile(id), content, title));
        EXPECT_FALSE(title.empty());
        // The lines of a content are read back joined.
        std::wstring expected = written;
        // The expected text drops every "\r\n", since the lines are read back joined.
        for (size_t at; (at = expected.find(L"\r\n")) != std::wstring::npos;) expected.erase(at, 2);
        EXPECT_EQ(kvr::WideToUtf8(content), kvr::WideToUtf8(expected));
        std::wstring chars;
        std::vector<std::wstring> pinyin;
        EXPECT_EQ(ZDY_GetLocalContent(id, chars, pinyin), 1);
    }
}

// Deletion removes only plain table files inside the type folder. Ids that climb out, an empty id,
// a subfolder and a symlink are skipped, and the result is still 1.
TEST_F(TablesTest, DeletionOnlyRemovesTheStoresOwnTableFiles) {
    const std::wstring id = Create(L"春天", L"春天");
    WriteFileBytes(home_.path() / "escape.txt", "keep");
    WriteFileBytes(home_.path() / "demo" / "keep.txt", "keep");
    fs::create_directories(TypeFolder() / "sub.txt");
    fs::create_symlink(home_.path() / "escape.txt", TypeFolder() / "link.txt");
    std::vector<std::wstring> serviceIds;
    const std::vector<std::wstring> ids = {L"../../escape", L"../keep", L"..", L"", L"sub", L"link", id};
    EXPECT_EQ(ZDY_DeleteLocalResources(ids, serviceIds, false), 1);
    EXPECT_TRUE(fs::exists(home_.path() / "escape.txt"));
    EXPECT_TRUE(fs::exists(home_.path() / "demo" / "keep.txt"));
    EXPECT_TRUE(fs::exists(TypeFolder() / "sub.txt"));
    EXPECT_TRUE(fs::is_symlink(TypeFolder() / "link.txt"));
    EXPECT_FALSE(fs::exists(TableFile(id)));
    // Nor through a type folder that is a link to elsewhere.
    fs::create_directory_symlink(home_.path(), home_.path() / "demo" / "linked");
    // Makes the store use a type folder that is a link to the home; the delete returns 0 and
    // removes nothing.
    store_->currentType = L"linked";
    EXPECT_EQ(ZDY_DeleteLocalResources({L"escape"}, serviceIds, false), 0);
    EXPECT_TRUE(fs::exists(home_.path() / "escape.txt"));
    store_->currentType.clear();

    // A hostile service list names no file outside the user's folder.
    ZDY_StoreWebTables(
        L"../x#\t#a#\t#自定义生字表\n9#\t#b#\t#..\n8#\t#c#\t#/tmp\n.7#\t#d#\t#自定义生字表\n"
        L"6#\t#e#\t#自定义生字表");
    EXPECT_FALSE(fs::exists(home_.path() / "demo" / "x.txt"));
    EXPECT_FALSE(fs::exists(TypeFolder() / ".7.txt"));
    EXPECT_TRUE(fs::exists(TableFile(L"6")));
}

TEST_F(TablesTest, DeleteDialogConfirmsAndReportsTheOpenTable) {
    const std::wstring spring = Create(L"春天", L"春");
    const std::wstring summer = Create(L"夏天", L"夏");
    Create(L"秋天", L"秋");
    Restart();
    DeleteTableLogic dialog;
    dialog.SetOpenTitle(L"夏天");
    ASSERT_EQ(dialog.Init(), DeleteTableLogic::Outcome::Stay);
    ASSERT_EQ(dialog.rows.size(), 3u);

    // Nothing checked: the dialog stays open with kNothingCheckedText.
    EXPECT_EQ(dialog.Confirm(), DeleteTableLogic::Outcome::Stay);
    EXPECT_EQ(LastShown(), kNothingCheckedText);

    // Rows follow creation order: spring, then summer.
    dialog.rows[0].checked = dialog.rows[1].checked = true;
    script_->Push(IDNO);
    EXPECT_EQ(dialog.Confirm(), DeleteTableLogic::Outcome::Stay);
    // The confirmation names the checked titles joined with "，". IDNO leaves every file in place.
    EXPECT_EQ(LastShown(), L"您确定要删除生字表 “春天，夏天” 吗?");
    EXPECT_TRUE(fs::exists(TableFile(spring)));

    script_->Push(IDYES);
    EXPECT_EQ(dialog.Confirm(), DeleteTableLogic::Outcome::Ok);
    // The open title, set before Init, was among those deleted.
    EXPECT_TRUE(dialog.openTableDeleted);
    EXPECT_FALSE(fs::exists(TableFile(spring)));
    EXPECT_FALSE(fs::exists(TableFile(summer)));
    EXPECT_EQ(Control().Captured("DeleteZDYResources").at(0).request.Text("idStr"),
              kvr::WideToUtf8(L"'" + spring + L"','" + summer + L"',''"));
    std::wstring list;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(list.find(spring + L"#\t#"), std::wstring::npos);

    // Files gone meanwhile: nothing deleted, the failure said and logged.
    DeleteTableLogic later;
    later.Init();
    ASSERT_EQ(later.rows.size(), 1u);
    // The file vanishes after the dialog read its rows, so the delete fails with kDeleteFailedText
    // and leaves a DELETE_LOCAL record.
    fs::remove(TableFile(later.rows[0].id));
    later.rows[0].checked = true;
    script_->Push(IDYES);
    EXPECT_EQ(later.Confirm(), DeleteTableLogic::Outcome::Stay);
    EXPECT_EQ(LastShown(), kDeleteFailedText);
    EXPECT_EQ(Kinds(), std::vector<std::wstring>{L"DELETE_LOCAL"});
    Restart();
    // At the next login the record finds the file already gone and counts as done.
    EXPECT_TRUE(Kinds().empty()) << "a file that is gone is deleted";
}

// A table on the service is copied once, the registry value then reads "1", and it is listed once.
// Later logins fetch no content for tables the folder holds.
TEST_F(TablesTest, TablesOfTheServiceAreCopiedAndNeverListedTwice) {
    ServiceProxy proxy(pool_);
    std::wstring reply;
    ASSERT_EQ(Remote_SaveZiDingYiRes(&proxy, L"网上", L"网上", kCategoryCustomTable, reply), 1);
    // The fixture's first login ran before the table existed and marked the copy as made.
    WriteRegString(g_regKeyPath, L"0", L"zdy_demo");
    Restart();
    const std::wstring id = reply.substr(0, reply.find(L"#\t#"));
    EXPECT_TRUE(fs::exists(TableFile(id)));
    std::wstring value;
    ASSERT_TRUE(ReadRegString(g_regKeyPath, L"zdy_demo", value));
    EXPECT_EQ(value, L"1");
    std::wstring chars;
    std::vector<std::wstring> pinyin;
    EXPECT_EQ(ZDY_GetLocalContent(id, chars, pinyin), 1);
    EXPECT_EQ(chars, L"网上");
    std::wstring list;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(list, id + L"#\t#网上#\t#自定义生字表") << "listed once";

    // Later logins ask for the list again but fetch no table the folder holds.
    const int fetched = Control().CallCount("GetZDYContent");
    Restart();
    EXPECT_EQ(Control().CallCount("GetZDYContent"), fetched);
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(list, id + L"#\t#网上#\t#自定义生字表") << "still listed once";

    // Without an index (the user folder could not be made) the Open dialog lists the service's
    // tables and stores them on the way.
    store_->lists.clear();
    store_->contents.clear();
    ASSERT_EQ(OwnTablesList(list), 1);
    EXPECT_EQ(list, id + L"#\t#网上#\t#自定义生字表");
    EXPECT_EQ(ZDY_GetLocalContent(id, chars, pinyin), 1);
}

// Ids are joined as a list of single-quoted entries separated by commas, with any quote inside an
// id doubled. An empty list gives an empty string, and ZDY_SplitIds reverses the join.
TEST(TableIds, ListsKeepEveryIdWhole) {
    const struct {
        std::vector<std::wstring> ids;
        std::wstring text;
    } cases[] = {
        {{L"12", L"local_春天"}, L"'12','local_春天'"},
        {{L"local_it's", L"a,b"}, L"'local_it''s','a,b'"},
        {{L"','x"}, L"''',''x'"},
        {{}, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZDY_JoinIds(c.ids), c.text);
        EXPECT_EQ(ZDY_SplitIds(c.text), c.ids) << kvr::WideToUtf8(c.text);
    }
    // The trailing empty '' entry of a delete's idStr is dropped.
    EXPECT_EQ(ZDY_SplitIds(L"'12','13',''"), (std::vector<std::wstring>{L"12", L"13"}));
}

// The line of "17" contains "7" followed by the separator, yet removing "7" leaves it. After one
// removal, nothing of "7" is left to remove.
TEST(TableIndex, RemovingAnIdLeavesTheIdsItPrefixes) {
    SoapPool pool;
    TempDir home;
    KVRResLib lib(home.wide());
    ZdyStore store(pool, lib);
    ZdyStoreScope scope(store);
    ZDY_IndexAdd(L"\n甲", kCategoryCustomTable, L"17", L"17#\t#甲#\t#自定义生字表\n");
    ZDY_IndexAdd(L"\n乙", kCategoryCustomTable, L"7", L"7#\t#乙#\t#自定义生字表\n");
    ZDY_IndexAdd(L"\n乙", kCategoryCustomTable, L"7", L"7#\t#乙#\t#自定义生字表\n");
    EXPECT_TRUE(ZDY_IndexRemove(L"7"));
    EXPECT_FALSE(ZDY_IndexRemove(L"7"));
    std::wstring list;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, list), 1);
    EXPECT_EQ(list, L"17#\t#甲#\t#自定义生字表");
    // Text in parentheses is removed only when each parenthesis is closed.
    EXPECT_EQ(DeleteTableLogic::CleanName(L"春(chūn)天(tiān)"), L"春天");
    EXPECT_EQ(DeleteTableLogic::CleanName(L"春(chūn"), L"春(chūn");
}

// Created on first call and kept for the whole process. argc and argv are static because
// QApplication keeps referring to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_shell_tables";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Shows the window, runs the event loop a few times so it is laid out and painted, saves a PNG
// under KVR_SHOT_DIR, then closes it.
void Shoot(QWidget& window, const std::string& name) {
    App();
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    fs::create_directories(KVR_SHOT_DIR);
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(KVR_SHOT_DIR) + "/" + name + ".png")));
    window.close();
}

TEST_F(TablesTest, NewDialogShowsItsPageAndSavesOnOk) {
    App();
    CNewDlg dialog;
    Shoot(dialog, "new_dialog");
    dialog.findChild<QLineEdit*>(QStringLiteral("newTitle"))->setText(QStringLiteral("我的字"));
    auto* content = dialog.findChild<QPlainTextEdit*>(QStringLiteral("newContent"));
    content->setPlainText(QString(120, QChar(0x5929)));
    // The edit takes no more than 100 characters, so 120 become 100 before Ok.
    EXPECT_EQ(content->toPlainText().size(), 100) << "the 101st character is not taken";
    dialog.findChild<QPushButton*>(QStringLiteral("newOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.Logic().id.empty());
}

TEST_F(TablesTest, DeleteDialogListsTheTablesWithCheckBoxes) {
    App();
    Create(L"春天", L"春");
    Create(L"夏天", L"夏");
    CDeleteDlg dialog;
    ASSERT_EQ(dialog.Logic().Init(), DeleteTableLogic::Outcome::Stay);
    dialog.Fill();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("deleteList"));
    ASSERT_EQ(list->count(), 2);
    // Checks the second row, 夏天. After the confirm answered IDYES, 春天 alone stays listed.
    list->item(1)->setCheckState(Qt::Checked);
    Shoot(dialog, "delete_dialog");
    script_->Push(IDYES);
    dialog.findChild<QPushButton*>(QStringLiteral("deleteOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::wstring own;
    ASSERT_EQ(ZDY_GetLocalList(kCategoryCustomTable, own), 1);
    EXPECT_NE(own.find(L"#\t#春天#\t#"), std::wstring::npos);
    EXPECT_EQ(own.find(L"#\t#夏天#\t#"), std::wstring::npos);
}

}  // namespace
