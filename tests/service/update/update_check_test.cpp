// The update check and installation against the stand-in update server over loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "platform/ui/msg_bridge.h"
#include "service/reslib/res_lib.h"
#include "service/update/update_http.h"
#include "service/update/update_pack.h"
#include "service/update/updater.h"
#include "standin/update/update_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;
using kvr::standin::GzipBytes;
using kvr::standin::PackRecordBytes;
using kvr::standin::Script;
using kvr::standin::ScriptKind;
using kvr::standin::UpdateKeyPair;
using kvr::standin::UpdateServer;

namespace {

// Every entry below a folder: type, mode and contents, to show that nothing changed.
std::map<std::string, std::string> TreeState(const fs::path& root) {
    // Each key is a path relative to the root, so two snapshots of the same folder compare entry
    // by entry through std::map equality, and an added, removed or changed entry makes them
    // differ.
    std::map<std::string, std::string> state;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // symlink_status describes a link itself rather than its target, so a link replaced by a
        // folder, or the reverse, changes the recorded type.
        const auto status = it->symlink_status();
        std::string value = std::to_string(static_cast<int>(status.type())) + ":" +
                            std::to_string(static_cast<int>(status.permissions())) + ":";
        // Only regular files add their bytes; folders and links compare by type and permission
        // bits alone.
        if (status.type() == fs::file_type::regular) value += ReadFileBytes(it->path());
        state[fs::relative(it->path(), root).string()] = value;
    }
    return state;
}

// Reads one value under the program's registry key, starting from a placeholder so that the result
// can be compared with a version string whether or not the read fills it.
std::wstring Reg(const std::wstring& name) {
    std::wstring value = L"<unset>";
    ReadRegString(g_regKeyPath, name, value);
    return value;
}

// The records are encoded in list order, so the position of a pair in the list is its position in
// the pack; one test puts the program record first to show that placement does not decide when it
// is applied.
struct Records {
    std::vector<std::pair<std::wstring, std::string>> list;
    std::string Bytes() const {
        std::string bytes;
        for (const auto& [name, data] : list) bytes += PackRecordBytes(name, data);
        return bytes;
    }
};

// Each test starts with version 1 0 3 installed, 1 0 4 offered by a running server, an empty
// resource description and a release note, and a program folder holding one file to replace, one
// folder to delete and an executable program file.
class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateRegKey(g_regKeyPath);
        fs::create_directories(program);
        fs::create_directories(data);
        std::string error;
        // The key pair is stored in the server's folder and must exist before any pack is signed
        // or any trusted key is handed to the updater.
        ASSERT_TRUE(kvr::standin::LoadOrCreateKeyPair(data, keys, error)) << error;
        // Port 0 lets the system choose a free port; Settings reads the chosen one back through
        // Port().
        ASSERT_TRUE(server.Start(0, error)) << error;
        // A program folder with something to replace and something to delete.
        fs::create_directories(program / "lib" / "old");
        WriteFileBytes(program / "lib" / "old" / "x.dat", "old x");
        WriteFileBytes(program / "readme.txt", "old readme");
        WriteFileBytes(program / "KelVaRon", "old program");
        // The program file gets the owner's execute bit, as an installed program has, and the
        // install tests expect its bytes to be left alone.
        fs::permissions(program / "KelVaRon", fs::perms::owner_all);
        // The value comes before the name in this call, here and throughout.
        WriteRegString(g_regKeyPath, L"1 0 3", L"kvrVersion");
        Offer("1 0 4", "kvr_1_0_4.pack");
        // An empty update description with an old resource version leaves the resource library
        // alone at each check.
        WriteFileBytes(data / "kvr_latestVersionRes.txt",
                       "resVersion=1 0 0,resDiscription=(updateDescription=())");
        // The check is expected to return the note only up to its first empty line: "New in
        // 1.0.4:\r\nfaster sheets\r\n", without the line after the gap.
        WriteFileBytes(data / "kvr_versioninfo.txt", "New in 1.0.4:\r\nfaster sheets\r\n\r\nnot shown\r\n");
    }
    // Stopping here releases the port even when a test ends at a failed assertion.
    void TearDown() override { server.Stop(); }

    // Served as a file ends, with a line end that is no part of the pack's name.
    void Offer(const std::string& version, const std::string& pack) {
        // The trailing "\r\n" is kept so each test shows that the pack name is read without it.
        WriteFileBytes(data / "kvr_latestVersion.txt",
                       "softwareVer=" + version + ",updatePack=" + pack + "\r\n");
    }
    // Publishes the records as the offered pack, signed by the server's key unless told otherwise.
    void Publish(const std::string& unpacked, bool sign = true, const std::string& name = "kvr_1_0_4.pack") {
        // The signature is made over the gzipped bytes that are served, not over the records, so
        // swapping the pack file after signing breaks verification.
        const std::string packed = GzipBytes(unpacked);
        WriteFileBytes(data / name, packed);
        if (sign) WriteFileBytes(data / (name + ".sig"), kvr::standin::SignBytes(keys, packed));
    }
    // The trusted key is the public half of the pair that Publish signs with, so a published pack
    // verifies unless a test changes the key, the signature or the pack.
    UpdateSettings Settings() {
        UpdateSettings settings;
        settings.port = server.Port();
        settings.programFolder = program;
        settings.programName = L"KelVaRon";
        settings.trustedKeys = kvr::Utf8ToWide(kvr::standin::PublicKeyHex(keys));
        settings.timeout = std::chrono::milliseconds(5000);
        // The updater applies resource descriptions to the fixture's library, which the resource
        // test then reads back.
        settings.resLib = &library;
        return settings;
    }
    // The whole check with an accepting user and no window; progress collected.
    int RunAccepted(Updater& updater) {
        UpdateUiHooks hooks;
        hooks.askUpdate = [this](const UpdateOffer& offer) {
            offered = offer;
            return true;
        };
        return RunUpdateCheck(updater, hooks);
    }

    // Members are built in declaration order, so `home` exists before the paths taken from it, and
    // `data` before the server that serves it.
    TempDir home;
    // The registry values are kept under this configuration folder, as the test that points the
    // variable elsewhere to get an empty registry shows, so each test's values stay in its own
    // temporary home.
    ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
    fs::path program = home / "program";
    fs::path data = home / "server";
    KVRResLib library{kvr::Utf8ToWide((home / "reslib").string()) + L"/"};
    UpdateKeyPair keys;
    UpdateServer server{data};
    UpdateOffer offered;
};

// A '-' in a record name separates folders, so the first record lands at lib/pictureFile/head.wmf;
// the "del_" prefix names lib/old for deletion, and the bytes of that record are not used.
Records GoodPack() {
    return {{{L"lib-pictureFile-head.wmf", "new head"},
             {L"readme.txt", "new readme"},
             {L"del_lib-old", "ignored"}}};
}

}  // namespace

TEST_F(UpdateCheckTest, SendsTheThreeExactRequestsOnOneConnection) {
    // Check returns 1 when a newer version is offered; the three text files must travel as three
    // requests over a single connection, each with exactly these bytes.
    Updater updater(false, Settings());
    std::wstring description;
    EXPECT_EQ(updater.Check(description), 1);
    EXPECT_EQ(server.Connections(), 1);
    for (const char* name : {"kvr_latestVersion.txt", "kvr_latestVersionRes.txt", "kvr_versioninfo.txt"}) {
        const auto captured = server.Control().Captured(name);
        ASSERT_EQ(captured.size(), 1u) << name;
        EXPECT_EQ(captured[0].body, std::string("GET /update/kvr/") + name +
                                        " HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // The note is cut at its first blank line, and the version and pack name are read without the
    // line end the offer carries.
    EXPECT_EQ(description, L"New in 1.0.4:\r\nfaster sheets\r\n");
    EXPECT_EQ(updater.SoftwareVer(), L"1 0 4");
    EXPECT_EQ(updater.UpdatePack(), L"kvr_1_0_4.pack");
}

// Versions compare field by field as numbers: 1 0 10 is newer than 1 0 9 although it sorts lower
// as text, and a change in the first field makes the offer mandatory.
TEST_F(UpdateCheckTest, OffersOnlyNewerVersionsAndDeclinesAsMandatoryOrNot) {
    struct Case {
        const char* installed;
        const char* offered;
        int declined;  // RunUpdateCheck with a user who declines
    };
    // Declining an ordinary offer gives Skipped and declining a mandatory one gives MandatoryEnd;
    // an equal, older or empty offered version gives None without asking.
    const Case cases[] = {
        {"1 0 3", "1 0 4", kUpdateResultSkipped},  {"1 0 3", "2 0 0", kUpdateResultMandatoryEnd},
        {"1 0 9", "1 0 10", kUpdateResultSkipped}, {"1 0 4", "1 0 4", kUpdateResultNone},
        {"1 0 5", "1 0 4", kUpdateResultNone},     {"1 0 3", "", kUpdateResultNone},
    };
    for (const Case& c : cases) {
        WriteRegString(g_regKeyPath, kvr::Utf8ToWide(c.installed), L"kvrVersion");
        // The pack name is never fetched, since every user in these cases declines.
        Offer(c.offered, "p.pack");
        Updater updater(false, Settings());
        bool asked = false;
        UpdateUiHooks hooks;
        hooks.askUpdate = [&](const UpdateOffer& offer) {
            asked = true;
            // The offer is marked mandatory exactly in the case where declining is expected to end
            // the program.
            EXPECT_EQ(offer.mandatory, c.declined == kUpdateResultMandatoryEnd);
            return false;
        };
        EXPECT_EQ(RunUpdateCheck(updater, hooks), c.declined) << c.installed << " / " << c.offered;
        EXPECT_EQ(asked, c.declined != kUpdateResultNone);
    }
    // Without the windows installed, nothing is offered and nothing blocks.
    WriteRegString(g_regKeyPath, L"1 0 3", L"kvrVersion");
    Offer("1 0 4", "p.pack");
    Updater updater(false, Settings());
    // Empty hooks have no question to ask, so the check ends as Skipped rather than waiting on a
    // user.
    EXPECT_EQ(RunUpdateCheck(updater, UpdateUiHooks{}), kUpdateResultSkipped);
}

// A configuration folder of its own leaves no installed version, so Check returns 0 and stores the
// offered version as the installed one.
TEST_F(UpdateCheckTest, RecordsTheOfferedVersionWhenNoneIsInstalled) {
    TempDir otherConfig;
    ScopedEnv fresh{"XDG_CONFIG_HOME", otherConfig.path().string()};
    Updater updater(false, Settings());
    std::wstring description;
    EXPECT_EQ(updater.Check(description), 0);
    EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 4");
}

// Each case makes one of the fetches fail; Check must return -1, and the full run must end as
// Skipped without asking the user.
TEST_F(UpdateCheckTest, FailedFetchesEndTheCheckQuietly) {
    struct Case {
        const char* name;
        std::function<void(UpdateSettings&)> arrange;
    };
    // A 404 status for the version text, scripted on the server.
    Script notFound = Script::Of(ScriptKind::HttpError);
    notFound.httpStatus = 404;
    const Case cases[] = {
        {"404", [&](UpdateSettings&) { server.Control().SetScript("kvr_latestVersion.txt", notFound); }},
        {"HTML body",
         [&](UpdateSettings&) {
             // A body that is not the key=value text counts as a failed fetch even though the
             // transfer itself succeeds.
             WriteFileBytes(data / "kvr_latestVersionRes.txt", "<HTML>proxy error</HTML>");
         }},
        {"close before the length",
         [&](UpdateSettings&) {
             server.Control().SetScript("kvr_latestVersion.txt", Script::Of(ScriptKind::CloseAfterHeaders));
         }},
        {"no server",
         [&](UpdateSettings& settings) {
             // The second server is started only for its port and goes out of scope when this
             // lambda returns, before the updater connects to that port.
             UpdateServer closed(home / "closed");
             std::string error;
             ASSERT_TRUE(closed.Start(0, error));
             settings.port = closed.Port();
         }},
    };
    for (const Case& c : cases) {
        // Scripts and the resource text are reset at each pass, since an earlier case scripted an
        // error or replaced the text with HTML.
        server.Control().ClearScripts();
        WriteFileBytes(data / "kvr_latestVersionRes.txt", "resVersion=1 0 0");
        UpdateSettings settings = Settings();
        c.arrange(settings);
        Updater updater(false, settings);
        std::wstring description;
        EXPECT_EQ(updater.Check(description), -1) << c.name;
        Updater again(false, settings);
        EXPECT_EQ(RunAccepted(again), kUpdateResultSkipped) << c.name;
        // `offered` is only written by the question hook, so an empty version shows that no case
        // reached the question.
        EXPECT_EQ(offered.offeredVersion, L"") << c.name;
    }
}

TEST_F(UpdateCheckTest, ReassemblesAnswersSplitIntoPieces) {
    // Every answer arrives in three pieces, so the client has to join reads for headers and body
    // alike.
    server.SetPieces(3);
    Publish(GoodPack().Bytes());
    Updater updater(false, Settings());
    EXPECT_EQ(RunAccepted(updater), kUpdateResultInstalled) << updater.LastError();
    EXPECT_EQ(offered.description, L"New in 1.0.4:\r\nfaster sheets\r\n");
    EXPECT_EQ(ReadFileBytes(program / "readme.txt"), "new readme");
}

TEST_F(UpdateCheckTest, InstallsASignedPackAndRecordsTheVersion) {
    Publish(GoodPack().Bytes());
    Updater updater(false, Settings());
    std::vector<int> percents;
    std::wstring description;
    // Check has to run first: it reads the version and pack name that RunUpdate then downloads.
    ASSERT_EQ(updater.Check(description), 1);
    // The progress callback receives each percentage; the test expects them to rise without
    // falling, to pass through 90 and to end at 100.
    EXPECT_EQ(updater.RunUpdate([&](int percent, const std::wstring&) { percents.push_back(percent); }),
              kUpdateResultInstalled)
        << updater.LastError();
    EXPECT_EQ(ReadFileBytes(program / "lib" / "pictureFile" / "head.wmf"), "new head");
    EXPECT_EQ(ReadFileBytes(program / "readme.txt"), "new readme");
    // The deletion record removed the old folder with its contents, and the scratch folder ~temp
    // is gone once the install is done.
    EXPECT_FALSE(fs::exists(program / "lib" / "old"));
    EXPECT_FALSE(fs::exists(program / "~temp"));
    // A pack without a program record never touches the running program.
    EXPECT_EQ(ReadFileBytes(program / "KelVaRon"), "old program");
    EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 4");
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::find(percents.begin(), percents.end(), 90) != percents.end());
}

// The program record is first in the pack, yet when the copy is started every other file must
// already be in place and the new program must sit, executable, in the scratch folder.
TEST_F(UpdateCheckTest, AProgramRecordStartsTheCopyAfterEverythingElseIsInPlace) {
    Records records = GoodPack();
    records.list.insert(records.list.begin(), {L"KelVaRon", "new program"});
    Publish(records.Bytes());
    std::vector<SelfReplaceRequest> requests;
    bool copyStarts = true;
    UpdateUiHooks hooks;
    // Every request is collected: the first comes from the run whose copy fails to start, the
    // second from the run that succeeds.
    hooks.startSelfReplace = [&](const SelfReplaceRequest& request) {
        requests.push_back(request);
        EXPECT_EQ(ReadFileBytes(program / "readme.txt"), "new readme");
        EXPECT_EQ(ReadFileBytes(request.newProgram), "new program");
        EXPECT_TRUE((fs::status(request.newProgram).permissions() & fs::perms::owner_exec) !=
                    fs::perms::none);
        return copyStarts;
    };
    // RunAccepted passes only the question hook, so the copy-starting hook has to come from the
    // installed hooks; the previous set is kept for restoring.
    const UpdateUiHooks old = InstallUpdateUi(hooks);

    const auto before = TreeState(program);
    // When the copy cannot start, the run must end as Skipped with the folder and the recorded
    // version exactly as before.
    copyStarts = false;
    Updater failing(false, Settings());
    EXPECT_EQ(RunAccepted(failing), kUpdateResultSkipped);
    EXPECT_EQ(TreeState(program), before);
    EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 3");

    copyStarts = true;
    Updater updater(false, Settings());
    EXPECT_EQ(RunAccepted(updater), kUpdateResultReplacing) << updater.LastError();
    // The old hooks are restored before the assertions, so a failing assertion leaves no hook
    // behind for later tests.
    InstallUpdateUi(old);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].programFolder, program);
    EXPECT_EQ(requests[1].runningProgram, program / "KelVaRon");
    EXPECT_EQ(requests[1].newProgram, program / "~temp" / "KelVaRon");
    // The request carries this process's id, which is the process the copy waits on before
    // replacing the program.
    EXPECT_EQ(requests[1].pid, static_cast<int>(getpid()));
    EXPECT_EQ(ReadFileBytes(program / "KelVaRon"), "old program");  // the copy replaces it later
    // The new version is recorded as soon as the copy is started, while the old program file is
    // still in place.
    EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 4");
}

// Each case makes the pack or its path unacceptable; the run must end without touching the program
// folder, the recorded version or a folder outside the program folder.
TEST_F(UpdateCheckTest, RefusedPacksLeaveTheProgramFolderUntouched) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool mandatory = false;
    };
    UpdateKeyPair stranger;
    std::string error;
    // A second key pair, never trusted, to sign with.
    ASSERT_TRUE(kvr::standin::LoadOrCreateKeyPair(home / "stranger", stranger, error));
    // A folder outside the program folder, reached through a link inside it.
    const fs::path outside = home / "outside";
    fs::create_directories(outside / "deeper");
    WriteFileBytes(outside / "keep.txt", "keep");
    const auto outsideBefore = TreeState(outside);
    // The link stays in the program folder after its first case, so it is only made when absent;
    // snapshots are taken after each arrangement, with the link in place.
    const auto LinkOutside = [&] {
        if (!fs::is_symlink(program / "lib" / "link"))
            fs::create_directory_symlink(outside, program / "lib" / "link");
    };
    // The good pack with one more record, published; first the link, where the record goes through it.
    const auto WithRecord = [&](const std::wstring& name, const std::string& bytes,
                                bool throughLink = false) {
        // Name, bytes and flag are captured by value because the function runs later, after
        // WithRecord has returned.
        return std::function<void()>([&, name, bytes, throughLink] {
            if (throughLink) LinkOutside();
            Records r = GoodPack();
            r.list.push_back({name, bytes});
            Publish(r.Bytes());
        });
    };
    const Case cases[] = {
        {"unsigned", [&] { Publish(GoodPack().Bytes(), false); }},
        {"unsigned, mandatory",
         [&] {
             Publish(GoodPack().Bytes(), false);
             Offer("2 0 0", "kvr_1_0_4.pack");
         },
         true},
        {"wrong signature",
         [&] {
             // Here the served pack is signed, but by a key the updater does not trust.
             const std::string packed = GzipBytes(GoodPack().Bytes());
             WriteFileBytes(data / "kvr_1_0_4.pack", packed);
             WriteFileBytes(data / "kvr_1_0_4.pack.sig", kvr::standin::SignBytes(stranger, packed));
         }},
        {"signature of other bytes",
         [&] {
             // The signature made for the good pack is left beside a pack with one extra record.
             Publish(GoodPack().Bytes());
             WriteFileBytes(data / "kvr_1_0_4.pack",
                            GzipBytes(GoodPack().Bytes() + PackRecordBytes(L"x", "y")));
         }},
        {"traversal", WithRecord(L"..-..-evil", "x")},
        {"absolute", WithRecord(L"-tmp-evil", "x")},
        {"backslash", WithRecord(L"lib\\evil", "x")},
        {"del_..", WithRecord(L"del_..", "")},
        {"truncated pack", [&] { Publish(GoodPack().Bytes().substr(0, 300)); }},
        {"pack 404", [&] { Offer("1 0 4", "missing.pack"); }},
        {"pack name with a path",
         [&] {
             Publish(GoodPack().Bytes());
             // The offered name hides slashes as %2F, to make the pack path point outside the
             // server's update folder.
             Offer("1 0 4", "..%2Fkeys%2Fupdate_key");
         }},
        {"html error for the pack",
         [&] {
             Script s = Script::Of(ScriptKind::HttpError);
             s.httpStatus = 500;
             Publish(GoodPack().Bytes());
             server.Control().SetScript("kvr_1_0_4.pack", s);
         }},
        {"close before the length",
         [&] {
             Publish(GoodPack().Bytes());
             server.Control().SetScript("kvr_1_0_4.pack", Script::Of(ScriptKind::CloseAfterHeaders));
         }},
        {"a file in the way of a folder", WithRecord(L"readme.txt-inner", "x")},
        {"a deletion through a linked folder", WithRecord(L"del_lib-link-keep.txt", "", true)},
        {"a file through a linked folder", WithRecord(L"lib-link-keep.txt", "replaced", true)},
        {"a file through a linked folder further down", WithRecord(L"lib-link-deeper-new.txt", "x", true)},
    };
    for (const Case& c : cases) {
        server.Control().ClearScripts();
        // Each case starts from the default offer without a signature, so only cases that publish
        // with signing have one.
        Offer("1 0 4", "kvr_1_0_4.pack");
        fs::remove(data / "kvr_1_0_4.pack.sig");
        c.arrange();
        // The snapshot follows the arrangement, so a link created by the case is part of the
        // expected state.
        const auto before = TreeState(program);
        Updater updater(false, Settings());
        // The one mandatory case offers 2 0 0, so a refused install ends the program rather than
        // skipping.
        EXPECT_EQ(RunAccepted(updater), c.mandatory ? kUpdateResultMandatoryEnd : kUpdateResultSkipped)
            << c.name;
        EXPECT_FALSE(updater.LastError().empty()) << c.name;
        EXPECT_EQ(TreeState(program), before) << c.name << ": " << updater.LastError();
        EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 3") << c.name;
        // With '-' as a separator, the traversal record would land at home/evil and the absolute
        // one at /tmp/evil; neither may exist.
        EXPECT_FALSE(fs::exists(home / "evil") || fs::exists("/tmp/evil")) << c.name;
        EXPECT_EQ(TreeState(outside), outsideBefore) << c.name;
    }
}

TEST_F(UpdateCheckTest, NoTrustedKeyMeansNoInstallation) {
    Publish(GoodPack().Bytes());
    UpdateSettings settings = Settings();
    // With no trusted key, even a correctly signed pack has to be refused.
    settings.trustedKeys.clear();
    const auto before = TreeState(program);
    Updater updater(false, settings);
    EXPECT_EQ(RunAccepted(updater), kUpdateResultSkipped);
    EXPECT_EQ(TreeState(program), before);
}

TEST_F(UpdateCheckTest, AppliesANewerResourceDescriptionAtTheCheck) {
    // The library holds one value, key "a" under "content", which the description's del entry
    // removes.
    library.PutText(L"content", L"a", L"1");
    library.SaveAll();
    // The installed resource version is 1 0 9 so that 1 0 10 counts as newer under field-by-field
    // numeric comparison.
    WriteRegString(g_regKeyPath, L"1 0 9", L"kvrResVersion");
    WriteFileBytes(
        data / "kvr_latestVersionRes.txt",
        "resVersion=1 0 10,resDiscription=(updateDescription=((updateType=del,resName=content,oldKey=a)))");
    Updater updater(false, Settings());
    std::wstring description;
    updater.Check(description);
    // Check applies the description and records the new resource version even though its own
    // result is ignored here.
    EXPECT_EQ(Reg(L"kvrResVersion"), L"1 0 10");
    std::wstring text = L"<missing>";
    library.GetText(L"content", L"a", text);
    EXPECT_EQ(text, L"<missing>");

    // A description naming an unknown resource keeps the installed resource version.
    WriteFileBytes(
        data / "kvr_latestVersionRes.txt",
        "resVersion=1 0 11,resDiscription=(updateDescription=((updateType=del,resName=nothing,oldKey=a)))");
    // The del names a resource the library lacks, so the description is not applied and the
    // recorded resource version stays 1 0 10.
    Updater again(false, Settings());
    again.Check(description);
    EXPECT_EQ(Reg(L"kvrResVersion"), L"1 0 10");
}

TEST_F(UpdateCheckTest, LocalModeReadsTheLocalFolderAndStillNeedsASignature) {
    UpdateSettings settings = Settings();
    settings.localDir = data;
    // The server is stopped before the run, so local mode can only succeed by reading the files in
    // localDir.
    server.Stop();
    Publish(GoodPack().Bytes());
    Updater updater(true, settings);
    EXPECT_EQ(RunAccepted(updater), kUpdateResultInstalled) << updater.LastError();
    EXPECT_EQ(ReadFileBytes(program / "readme.txt"), "new readme");

    // The version and readme are put back so the next run has a newer offer to install over
    // unchanged files.
    WriteRegString(g_regKeyPath, L"1 0 3", L"kvrVersion");
    WriteFileBytes(program / "readme.txt", "old readme");
    // With the signature removed, the same local pack must be refused.
    fs::remove(data / "kvr_1_0_4.pack.sig");
    const auto before = TreeState(program);
    Updater unsigned_(true, settings);
    EXPECT_EQ(RunAccepted(unsigned_), kUpdateResultSkipped);
    EXPECT_EQ(TreeState(program), before);

    // With no version text in the local folder, Check returns -1 as a failed fetch does.
    fs::remove(data / "kvr_latestVersion.txt");
    Updater missing(true, settings);
    std::wstring description;
    EXPECT_EQ(missing.Check(description), -1);
}

// A stand-in for the update window: it takes the worker's messages on the GUI thread.
class ProgressWindow : public QObject, public MsgReceiver {
  public:
    // Progress must arrive on the GUI thread with the percentage in wParam and, when not zero, a
    // wide-text pointer in lParam that is copied at once; the result message ends the window's
    // event loop.
    LRESULT OnMessage(unsigned id, WPARAM wParam, LPARAM lParam) override {
        if (id == ZTM_UPDATE_PROGRESS) {
            EXPECT_TRUE(IsGuiThread());
            percents.push_back(static_cast<int>(wParam));
            if (lParam != 0) texts.push_back(reinterpret_cast<const wchar_t*>(lParam));
        } else if (id == ZTM_UPDATE_RESULT) {
            result = static_cast<int>(wParam);
            loop.quit();
        }
        return 0;
    }
    std::vector<int> percents;
    std::vector<std::wstring> texts;
    int result = 0;
    QEventLoop loop;
};

TEST_F(UpdateCheckTest, TheWindowGetsProgressAndTheResultThroughTheBridge) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // A QCoreApplication has to exist before the window's QEventLoop can run.
    QCoreApplication app(argc, argv);
    GuiThreadScope gui;
    Publish(GoodPack().Bytes());
    ProgressWindow window;
    UpdateUiHooks hooks;
    hooks.askUpdate = [](const UpdateOffer&) { return true; };
    // The window hook starts the job with its messages aimed at the window, runs the loop until
    // the result message quits it, and passes the result on as the window's answer.
    hooks.runUpdateWindow = [&window](UpdateJob& job) {
        job.Start(MsgTarget(&window));
        window.loop.exec();
        return window.result;
    };
    Updater updater(false, Settings());
    EXPECT_EQ(RunUpdateCheck(updater, hooks), kUpdateResultInstalled) << updater.LastError();
    EXPECT_EQ(window.result, kUpdateResultInstalled);
    ASSERT_FALSE(window.percents.empty());
    EXPECT_EQ(window.percents.front(), 0);
    EXPECT_EQ(window.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(window.percents.begin(), window.percents.end()));
    // The first text announces the download and the last the extraction.
    EXPECT_EQ(window.texts.front(), kDownloadingText);
    EXPECT_EQ(window.texts.back(), kExtractingText);
}

TEST(UpdateConnection, RefusesAHostThatWouldAddHeaderLines) {
    // A host containing "\r\n" would put an extra header line into the request, so Connect refuses
    // it.
    UpdateConnection connection("127.0.0.1\r\nX-Evil: 1", 1, std::chrono::milliseconds(100));
    EXPECT_FALSE(connection.Connect());
}

namespace {

// Canned answers, byte for byte, to reach the reader's limits: each sent all at once, or trickled
// one byte every `gap` as a slow server sends it, until the peer is destroyed. The answer goes by
// the request's path ("" for any path), to any number of requests on connections one after another.
class RawPeer {
  public:
    // With a zero gap the whole answer is sent at once and atOnce is ignored; otherwise atOnce
    // bytes go at once and each later byte follows after one gap.
    struct Answer {
        std::string bytes;
        std::chrono::milliseconds gap{};
        size_t atOnce = 0;  // bytes sent at once before the trickle
    };

    // A single answer under the empty path serves every request.
    explicit RawPeer(std::string answer, std::chrono::milliseconds gap = {})
        : RawPeer(std::map<std::string, Answer>{{"", {std::move(answer), gap}}}) {}
    explicit RawPeer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
        // The socket listens on loopback port 0, and the port the system picks is read back; the
        // backlog of 1 is enough for the one connection at a time that Serve handles.
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listen_, 1), 0);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Stop makes accept fail, so Serve returns and the join cannot hang; the listening socket is
    // closed only after the thread is gone.
    ~RawPeer() {
        Stop();
        thread_.join();
        close(listen_);
    }
    // Ends the answer and the connection: the client sees the peer close.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        shutdown(listen_, SHUT_RDWR);
        if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
    }
    int Port() const { return port_; }
    // Paths are recorded in Serve before an answer is sent, so a request shows up here while its
    // answer is still trickling.
    bool Requested(const std::string& path) {
        std::lock_guard lock(mutex_);
        return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
    }

  private:
    void Serve() {
        for (;;) {
            // accept fails once Stop has shut the listening socket, which ends Serve.
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            {
                std::lock_guard lock(mutex_);
                // The connection is published under the lock so Stop can shut it; if Stop already
                // ran, it is shut at once here.
                connection_ = fd;
                if (stopping_) shutdown(fd, SHUT_RDWR);
            }
            std::string request;
            char buffer[4096];
            // Several requests may arrive on one connection, one after another; each is read up to
            // its blank line and answered before the next.
            for (;;) {
                size_t end;
                while ((end = request.find("\r\n\r\n")) == std::string::npos) {
                    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<size_t>(n));
                }
                // The peer closed or failed before a full request header arrived, so this
                // connection is done.
                if (end == std::string::npos) break;
                const size_t pathStart = request.find(' ') + 1;
                // The path is the text between the first and second space of the request line, for
                // example "/update/kvr/x" from "GET /update/kvr/x HTTP/1.1".
                const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
                // Only the request just answered is removed, so bytes of a following request stay
                // in the buffer.
                request.erase(0, end + 4);
                const auto found = answers_.find(path);
                // An unknown path takes the answer under ""; if none was given, operator[] inserts
                // an empty one, and the client then gets no bytes.
                const Answer& answer = found != answers_.end() ? found->second : answers_[""];
                // The lock is held while sending, and wait_for releases it between bytes, so Stop
                // and Requested can run during a trickle.
                std::unique_lock lock(mutex_);
                paths_.push_back(path);
                const size_t atOnce = answer.gap.count() == 0 ? answer.bytes.size() : answer.atOnce;
                send(fd, answer.bytes.data(), atOnce, MSG_NOSIGNAL);
                if (atOnce < answer.bytes.size()) {
                    for (size_t i = atOnce; i < answer.bytes.size() && !stopping_; ++i) {
                        if (send(fd, &answer.bytes[i], 1, MSG_NOSIGNAL) != 1) break;
                        // The predicate makes the wait end early once stopping_ is set, rather
                        // than after the full gap.
                        wake_.wait_for(lock, answer.gap, [this] { return stopping_; });
                    }
                }
            }
            // The descriptor is closed and forgotten under the lock, so Stop never shuts a
            // descriptor that has already been closed.
            std::lock_guard lock(mutex_);
            close(fd);
            connection_ = -1;
        }
    }

    std::map<std::string, Answer> answers_;
    int listen_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    int connection_ = -1;
    std::vector<std::string> paths_;
    std::thread thread_;
};

// Runs `work` on a thread of its own and waits for it at most `bound`; false when it had not ended,
// and then `release` (which must end it) runs before the thread is joined.
bool EndsWithin(std::chrono::milliseconds bound, const std::function<void()>& work,
                const std::function<void()>& release) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // The work runs on its own thread so the caller can give up waiting on it; `finished` is set
    // under the mutex and the wait uses it as a predicate, so a notify sent before the wait starts
    // is not lost.
    std::thread thread([&] {
        work();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    bool inTime;
    {
        std::unique_lock lock(mutex);
        inTime = done.wait_for(lock, bound, [&] { return finished; });
    }
    // Without the release the join below would wait for as long as the work keeps going.
    if (!inTime) release();
    // The thread is always joined before returning, so the locals it uses by reference stay valid.
    thread.join();
    return inTime;
}

}  // namespace

// The receive bound is wide enough for a loaded machine to hand over an answer the peer sends at
// once; only the two answers that never complete wait it out.
TEST(UpdateConnection, BoundsEveryAnswer) {
    // Get is called with a body limit of 1000 bytes; a Content-Length above it gives TooLarge
    // before any body is read.
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    struct Case {
        std::string answer;
        HttpFetch expected;
    };
    // The header name is matched without regard to case and the value with its spaces trimmed;
    // bytes past the announced length are dropped, leaving "hello".
    const Case cases[] = {
        {ok + "Content-Length: 5\r\n\r\nhello", HttpFetch::Ok},
        {ok + "content-length:  5 \r\n\r\nhello and more", HttpFetch::Ok},
        {ok + "\r\nhello", HttpFetch::NoLength},
        {ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", HttpFetch::NoLength},
        {ok + "Content-Length: 5000\r\n\r\nhello", HttpFetch::TooLarge},
        {ok + "Content-Length: 18446744073709551616\r\n\r\n", HttpFetch::Malformed},
        {ok + "Content-Length: -1\r\n\r\n", HttpFetch::Malformed},
        {ok + "X: " + std::string(70 * 1024, 'x') + "\r\nContent-Length: 0\r\n\r\n",
         HttpFetch::HeaderTooLarge},
        {"SSH-2.0-OpenSSH\r\n\r\n", HttpFetch::Malformed},
        {ok + "Content-Length: 10\r\n\r\nhello", HttpFetch::TimedOut},
        {"", HttpFetch::TimedOut},
    };
    for (const Case& c : cases) {
        RawPeer peer(c.answer);
        // The name localhost is used here, where the other tests connect to 127.0.0.1.
        UpdateConnection connection("localhost", peer.Port(), std::chrono::seconds(3));
        ASSERT_TRUE(connection.Connect());
        HttpAnswer answer;
        EXPECT_EQ(connection.Get("/update/kvr/x", 1000, answer), c.expected) << c.answer.substr(0, 60);
        if (c.expected == HttpFetch::Ok) {
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, "hello");
        }
    }
}

// A server that sends its answer one byte at a time gets no further than the answer's limit, and
// one that accepts and never answers no further either, however long each receive may wait.
TEST(UpdateConnection, AWholeAnswerEndsAtItsLimit) {
    struct Case {
        const char* name;
        std::string answer;
        std::chrono::milliseconds gap;
    };
    const Case cases[] = {
        {"trickling", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'),
         std::chrono::milliseconds(10)},
        {"silent", "", {}},
    };
    for (const Case& c : cases) {
        RawPeer peer(c.answer, c.gap);
        UpdateConnection connection("127.0.0.1", peer.Port(), std::chrono::seconds(60));
        connection.LimitAnswers(std::chrono::milliseconds(300));
        ASSERT_TRUE(connection.Connect()) << c.name;
        // `fetched` starts as Ok, so TimedOut can only come from Get itself.
        HttpFetch fetched = HttpFetch::Ok;
        HttpAnswer answer;
        EXPECT_TRUE(EndsWithin(
            std::chrono::seconds(20), [&] { fetched = connection.Get("/update/kvr/x", 1 << 20, answer); },
            [&] { peer.Stop(); }))
            << c.name << ": the answer did not end at its limit";
        EXPECT_EQ(fetched, HttpFetch::TimedOut) << c.name;
    }
}

// A pack's answer ends when it falls below its lowest rate over the window or passes its ceiling,
// whatever length it announces; one that keeps the rate arrives whole.
TEST(UpdateConnection, AnAnswerKeepsItsRateAndCeilingWhateverItsAnnouncedLength) {
    using std::chrono::milliseconds;
    // A body of 300 bytes at one byte every 10 ms takes about 3 s to arrive.
    const std::string body(300, 'p');
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: ";
    const std::string whole = header + "300\r\n\r\n" + body;
    // 536870912 is 512 MiB; since the expected result is TimedOut rather than TooLarge, that
    // announced length is accepted against kMaxPackBytes, and only the rate or the ceiling can end
    // the answer.
    const std::string huge = header + "536870912\r\n\r\n" + body;
    struct Case {
        const char* name;
        std::string answer;
        size_t minRate;
        milliseconds window;
        milliseconds ceiling;
        HttpFetch expected;
    };
    // The peer sends a byte every 10 ms, about 100 a second: a due of one a second over 3 s leaves
    // room for a loaded machine's late wake-ups.
    const Case cases[] = {
        {"keeps the rate", whole, 1, milliseconds(3000), milliseconds(60000), HttpFetch::Ok},
        {"below the rate", whole, 1000000, milliseconds(300), milliseconds(60000), HttpFetch::TimedOut},
        {"below the rate, 512 MiB announced", huge, 16 * 1024, milliseconds(300), std::chrono::hours(1),
         HttpFetch::TimedOut},
        {"past the ceiling, 512 MiB announced", huge, 1, std::chrono::hours(1), milliseconds(300),
         HttpFetch::TimedOut},
    };
    // Each case gets a new peer trickling one byte every 10 ms, with the ceiling, lowest rate and
    // window passed to LimitAnswers in that order.
    for (const Case& c : cases) {
        RawPeer peer(c.answer, milliseconds(10));
        UpdateConnection connection("127.0.0.1", peer.Port(), std::chrono::seconds(60));
        connection.LimitAnswers(c.ceiling, c.minRate, c.window);
        ASSERT_TRUE(connection.Connect()) << c.name;
        HttpFetch fetched = HttpFetch::Ok;
        HttpAnswer got;
        EXPECT_TRUE(EndsWithin(
            std::chrono::seconds(20), [&] { fetched = connection.Get("/update/kvr/p", kMaxPackBytes, got); },
            [&] { peer.Stop(); }))
            << c.name << ": the answer did not end at its limits";
        EXPECT_EQ(fetched, c.expected) << c.name;
        // A failed answer must hand back an empty body, not the bytes received so far.
        EXPECT_EQ(got.body, c.expected == HttpFetch::Ok ? body : std::string()) << c.name;
    }
}

// The whole check against a trickling server ends quietly at the version text's limit, and a user
// who skips the check window ends it at once, whatever the limits.
TEST_F(UpdateCheckTest, ASlowServerCannotHoldTheStart) {
    // 1000 bytes at one every 20 ms would take about 20 s; the 300 ms limit for version texts must
    // end the check well before that.
    const std::string slow = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'x');
    {
        RawPeer peer(slow, std::chrono::milliseconds(20));
        UpdateSettings settings = Settings();
        settings.port = peer.Port();
        settings.textLimit = std::chrono::milliseconds(300);
        Updater updater(false, settings);
        int result = -1;
        EXPECT_TRUE(EndsWithin(
            std::chrono::seconds(20), [&] { result = RunAccepted(updater); }, [&] { updater.StopFetch(); }))
            << "the check did not end at the version text's limit";
        EXPECT_EQ(result, kUpdateResultSkipped);
    }
    {
        // This peer accepts and never answers, and both limits are 60 s, so only the skipped
        // window can end the check quickly.
        RawPeer peer("");
        UpdateSettings settings = Settings();
        settings.port = peer.Port();
        settings.timeout = std::chrono::seconds(60);
        settings.textLimit = std::chrono::seconds(60);
        Updater updater(false, settings);
        bool windowRan = false;
        UpdateUiHooks hooks;
        hooks.runCheckWindow = [&](UpdateCheckJob& job) {
            windowRan = true;
            // The job is started with an empty message target and the hook returns false at once,
            // as a user skipping the check would; the check must then end as Skipped without
            // waiting on the fetch.
            job.Start(MsgTarget());
            return false;  // the user pressed "跳过"
        };
        hooks.askUpdate = [](const UpdateOffer&) { return true; };
        int result = -1;
        EXPECT_TRUE(EndsWithin(
            std::chrono::seconds(20), [&] { result = RunUpdateCheck(updater, hooks); },
            [&] { updater.StopFetch(); }))
            << "a skipped check did not end";
        EXPECT_TRUE(windowRan);
        EXPECT_EQ(result, kUpdateResultSkipped);
        EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 3");
    }
}

// A pack whose header announces 512 MiB at once and whose bytes then trickle ends at its lowest
// rate, and one that keeps within every limit still ends at once when the user closes the update
// window; either way the program folder stays as it was.
TEST_F(UpdateCheckTest, AStalledPackEndsAtItsRateOrWhenTheWindowCloses) {
    // Builds a complete answer whose Content-Length matches its body, sent all at once.
    const auto Served = [](const std::string& body) {
        return RawPeer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n\r\n" + body};
    };
    const std::string prefix = kUpdatePathPrefix;
    const std::string packPath = prefix + "kvr_1_0_4.pack";
    // The pack's header, announcing 512 MiB, is sent at once as the atOnce part, and then the body
    // trickles at one byte every 20 ms.
    const std::string packHeader = "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\n\r\n";
    struct Case {
        const char* name;
        std::chrono::milliseconds window;
        bool close;
    };
    const Case cases[] = {
        {"below the rate", std::chrono::milliseconds(300), false},
        {"closed", std::chrono::hours(1), true},
    };
    for (const Case& c : cases) {
        // Answers are chosen by the full request path, so the three text files arrive at once and
        // only the pack trickles.
        RawPeer peer({
            {prefix + "kvr_latestVersion.txt", Served("softwareVer=1 0 4,updatePack=kvr_1_0_4.pack")},
            {prefix + "kvr_latestVersionRes.txt",
             Served("resVersion=1 0 0,resDiscription=(updateDescription=())")},
            {prefix + "kvr_versioninfo.txt", Served("New in 1.0.4\r\n")},
            {packPath,
             {packHeader + std::string(100000, 'x'), std::chrono::milliseconds(20), packHeader.size()}},
        });
        UpdateSettings settings = Settings();
        settings.port = peer.Port();
        // With a one-hour pack limit, only the rate window or closing the window can end the
        // download.
        settings.packLimit = std::chrono::hours(1);
        settings.packRateWindow = c.window;
        Updater updater(false, settings);
        UpdateUiHooks hooks;
        hooks.askUpdate = [](const UpdateOffer&) { return true; };
        hooks.runUpdateWindow = [&](UpdateJob& job) {
            job.Start(MsgTarget());
            if (c.close) {
                // Stopping waits until the pack has been requested, so the stop lands on the
                // download and not on an earlier step.
                EXPECT_TRUE(kvr::test::WaitUntil("the pack's request", std::chrono::seconds(20),
                                                 [&] { return peer.Requested(packPath); }));
                job.Stop();
            }
            return 0;
        };
        const auto before = TreeState(program);
        int result = -1;
        EXPECT_TRUE(EndsWithin(
            std::chrono::seconds(20), [&] { result = RunUpdateCheck(updater, hooks); }, [&] { peer.Stop(); }))
            << c.name << ": the download went on";
        EXPECT_EQ(result, kUpdateResultSkipped) << c.name;
        EXPECT_FALSE(updater.LastError().empty()) << c.name;
        EXPECT_EQ(TreeState(program), before) << c.name;
        EXPECT_EQ(Reg(L"kvrVersion"), L"1 0 3") << c.name;
    }
}
