// The whole self-update with the real program: an installed KelVaRon in its own program folder is
// offered a signed pack by the stand-in update server that holds another build of itself and a
// library file; a scripted user accepts, the update window installs it, the program ends, its copy
// puts the new build in place and starts it, and the new build comes up and logs its stamp.
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"
#include "standin/service/content_service.h"
#include "standin/update/update_server.h"
#include "tests/shell/program_service.h"
#include "tests/support/scripted_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every run log of the program folder, as narrow text.
std::string RunLogs(const fs::path& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder / "KVRResLib", ec))
        if (entry.path().extension() == ".log")
            text += kvr::WideToUtf8(kvr::Utf16LEToWide(ReadFileBytes(entry.path()))) + "\n";
    return text;
}

unsigned Mode(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class SelfUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = home_.path() / "program";
        fs::create_directories(program_);
        fs::create_directories(shots_);

        service_ = std::make_unique<kvr::standin::ContentService>(
            kvr::test::ProgramServiceConfig(home_.path() / "service.db"), kvr::standin::MakeSoapCodec());
        std::string error;
        ASSERT_TRUE(service_->Start(0, error)) << error;

        // The update server's pack: the stamped build as the program file, and a library file.
        const fs::path data = home_.path() / "update-server";
        const fs::path source = home_.path() / "pack";
        fs::create_directories(source / "lib");
        fs::copy_file(KVR_STAMPED_PROGRAM, source / "KelVaRon");
        WriteFileBytes(source / "lib" / "readme.txt", "new library file");
        kvr::standin::UpdateKeyPair keys;
        ASSERT_TRUE(kvr::standin::LoadOrCreateKeyPair(data, keys, error)) << error;
        kvr::standin::SeedVersionTexts(data);
        // Version texts are in the ANSI code page.
        WriteFileBytes(data / "kvr_versioninfo.txt",
                       kvr::WideToGbk(L"1. 新增题卡\r\n2. 修正打印\r\n\r\nhidden\r\n"));
        ASSERT_TRUE(kvr::standin::MakePack(data, keys, {source, {}, "kvr_1_0_4.pack", L"1 0 4"}, error))
            << error;
        server_ = std::make_unique<kvr::standin::UpdateServer>(data);
        ASSERT_TRUE(server_->Start(0, error)) << error;

        kvr::test::WriteProgramSettings(config_.path(), service_->Address(),
                                        {"qorv\\qokvr\\updatePort=" + std::to_string(server_->Port()),
                                         "qorv\\qokvr\\updatePublicKey=" + kvr::standin::PublicKeyHex(keys),
                                         "qorv\\qokvr\\kvrVersion=1 0 3"});
    }

    void TearDown() override {
        if (server_) server_->Stop();
    }

    kvr::test::ProgramExit Run(const fs::path& executable, const std::string& script) {
        const fs::path scriptPath = home_.path() / "ui-script.txt";
        WriteFileBytes(scriptPath, script);
        const std::vector<std::string> env = kvr::test::ScriptedProgramEnvironment(
            {home_.path(), program_, config_.path(), runtime_.path(), scriptPath});
        const pid_t pid = kvr::test::StartProgram(executable, {}, env, output_);
        return pid > 0 ? kvr::test::WaitForProgram(pid, 120s) : kvr::test::ProgramExit{};
    }

    std::string Output() const { return ReadFileBytes(output_); }
    std::string Settings() const { return ReadFileBytes(config_.path() / "qorv" / "registry.ini"); }
    std::string Shot(const std::string& name) const {
        return (shots_ / ("self_update_" + name + ".png")).string();
    }

    TempDir home_, config_, runtime_;
    fs::path program_;
    fs::path output_ = home_.path() / "program.out";
    fs::path shots_ = fs::path(KVR_SHOT_DIR);
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::unique_ptr<kvr::standin::UpdateServer> server_;
};

TEST_F(SelfUpdateTest, AnAcceptedPackReplacesTheProgramAndStartsTheNewBuild) {
    fs::copy_file(KVR_PROGRAM, program_ / "KelVaRon");
    ::chmod((program_ / "KelVaRon").c_str(), 0755);
    // First run: accept the offer and look at both windows. Second run (the new build, started by
    // the copy): the login dialog comes up; close it.
    const kvr::test::ProgramExit first = Run(program_ / "KelVaRon",
                                             "wait updateDialog\n"
                                             "shot updateDialog " +
                                                 Shot("dialog") +
                                                 "\n"
                                                 "click updateStart\n"
                                                 "wait updateWindow\n"
                                                 "shot updateWindow " +
                                                 Shot("window") +
                                                 "\n"
                                                 "---\n"
                                                 "wait loginDialog\n"
                                                 "shot loginDialog " +
                                                 Shot("restarted_login") +
                                                 "\n"
                                                 "close loginDialog\n");
    ASSERT_TRUE(first.exited) << Output();
    // Result 2: the program ends quietly and its copy takes over.
    EXPECT_EQ(first.code, 0) << Output();

    // The new build runs detached; wait (bounded) until it has come up and ended.
    const std::string stamp = "KelVaRon " KVR_STAMP " starts.";
    std::string logs;
    for (int i = 0; i < 1200; ++i) {
        logs = RunLogs(program_);
        if (logs.find(stamp) != std::string::npos &&
            logs.find("KelVaRon ends.", logs.find(stamp)) != std::string::npos)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(logs.find(stamp), std::string::npos) << logs << Output();
    EXPECT_NE(logs.find("KelVaRon ends.", logs.find(stamp)), std::string::npos) << logs;

    EXPECT_EQ(ReadFileBytes(program_ / "KelVaRon"), ReadFileBytes(KVR_STAMPED_PROGRAM));
    EXPECT_EQ(Mode(program_ / "KelVaRon"), 0755u);
    EXPECT_EQ(ReadFileBytes(program_ / "lib" / "readme.txt"), "new library file");
    EXPECT_FALSE(fs::exists(program_ / "~temp"));
    EXPECT_FALSE(fs::exists(program_ / "kvr_1_0_4.pack"));
    EXPECT_NE(Settings().find("kvrVersion=1 0 4"), std::string::npos) << Settings();
    EXPECT_TRUE(fs::exists(Shot("window")));
    EXPECT_TRUE(fs::exists(Shot("restarted_login")));
    // The first run ended at the update check, before any service call; only the new build asked.
    EXPECT_EQ(service_->Control().Captured("GetTip").size(), 1u);
}

// A program started from outside its program folder cannot be replaced: the update fails as a
// whole, nothing of the pack stays, and the old program goes on to the login dialog.
TEST_F(SelfUpdateTest, AProgramOutsideItsFolderKeepsRunningAndNothingIsInstalled) {
    const kvr::test::ProgramExit run = Run(KVR_PROGRAM,
                                           "wait updateDialog\n"
                                           "click updateStart\n"
                                           "wait updateWindow\n"
                                           "wait loginDialog\n"
                                           "close loginDialog\n");
    ASSERT_TRUE(run.exited) << Output();
    EXPECT_EQ(run.code, 0) << Output();
    EXPECT_NE(Output().find("cannot start the copy that replaces the program"), std::string::npos)
        << Output();
    EXPECT_FALSE(fs::exists(program_ / "lib" / "readme.txt"));
    EXPECT_FALSE(fs::exists(program_ / "KelVaRon"));
    EXPECT_FALSE(fs::exists(program_ / "~temp"));
    EXPECT_FALSE(fs::exists(program_ / "临时升级.tmp"));
    EXPECT_NE(Settings().find("kvrVersion=1 0 3"), std::string::npos) << Settings();
    EXPECT_EQ(service_->Control().Captured("GetTip").size(), 1u);
}

}  // namespace
