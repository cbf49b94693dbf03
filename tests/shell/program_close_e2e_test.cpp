// The end of the real KelVaRon binary while a call of a closed preview is still on its way: once the
// last window has closed, a new start on the same program folder must be let in, although the
// process still waits for that call, and the process must leave the folder to it.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/single_instance.h"
#include "standin/service/content_service.h"
#include "tests/shell/program_service.h"
#include "tests/support/scripted_program.h"
#include "tests/support/temp_dir.h"

namespace {

using kvr::standin::ContentService;

class ProgramCloseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service_ = std::make_unique<ContentService>(
            kvr::test::ProgramServiceConfig(home_.path() / "service.db"), kvr::standin::MakeSoapCodec());
        std::string error;
        ASSERT_TRUE(service_->Start(0, error)) << error;
        kvr::test::WriteProgramSettings(config_.path(), service_->Address());
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (service_) service_->Stop();
    }

    std::filesystem::path ProgramFolder() const { return home_.path() / "program"; }

    bool Spawn(const std::vector<std::string>& script) {
        const auto scriptPath = home_.path() / "ui-script.txt";
        {
            std::ofstream out(scriptPath);
            for (const auto& line : script) out << line << "\n";
        }
        kvr::test::InstallInformationPages(KVR_PROGRAM, ProgramFolder());
        const std::vector<std::string> env = kvr::test::ScriptedProgramEnvironment(
            {home_.path(), ProgramFolder(), config_.path(), runtime_.path(), scriptPath});
        pid_ = kvr::test::StartProgram(KVR_PROGRAM, {}, env, home_.path() / "program.out");
        return pid_ > 0;
    }

    // Both places a new start takes its lock: the session's runtime folder and the program folder.
    bool NewStartLetIn() const {
        for (const auto& folder : {runtime_.path(), ProgramFolder()}) {
            std::unique_ptr<SingleInstanceLock> lock;
            if (SingleInstanceLock::Acquire(folder, kInstanceMutexName, lock) !=
                SingleInstanceLock::Outcome::Acquired)
                return false;
        }
        return true;
    }

    std::string Output() const { return ReadFileBytes(home_.path() / "program.out"); }

    // The program folder, but for the run log, which may go on, and the settings.
    std::map<std::string, std::string> WrittenState() const {
        std::map<std::string, std::string> states;
        for (const auto& [name, state] : FileStates(ProgramFolder()))
            if (!name.ends_with(".log")) states["program/" + name] = state;
        for (const auto& [name, state] : FileStates(config_.path())) states["settings/" + name] = state;
        return states;
    }

    TempDir home_;
    TempDir config_;
    TempDir runtime_;
    std::unique_ptr<ContentService> service_;
    pid_t pid_ = -1;
};

TEST_F(ProgramCloseTest, ANewStartIsLetInWhileTheAdvertCallOfAClosedPreviewIsStillHeld) {
    // Every attempt of the advertising call runs into the program's time-out: the series goes on
    // well after the windows have closed.
    kvr::standin::Script held = kvr::standin::Script::Of(kvr::standin::ScriptKind::Delay);
    held.delay = std::chrono::seconds(60);
    service_->Control().SetScript("GetAD", held);
    std::vector<std::string> script = kvr::test::LessonSteps();
    script.insert(script.end(),
                  {"click cmd57609", "wait printOptions", "click printOptionsOk", "wait printPreview",
                   "close printPreview", "wait mainFrame", "close mainFrame"});
    ASSERT_TRUE(Spawn(script));

    // The GetAD attempts the service had seen when the lock came free, and what was on the disk then.
    int attemptsWhenLetIn = -1;
    bool indexOnDisk = false;
    std::map<std::string, std::string> writtenWhenLetIn;
    const kvr::test::ProgramExit exit = kvr::test::WaitForProgram(pid_, std::chrono::seconds(120), [&] {
        if (attemptsWhenLetIn > 0) return;
        // Only once the program has made the call does it certainly hold its lock.
        const int attempts = service_->Control().CallCount("GetAD");
        if (attempts > 0 && NewStartLetIn()) {
            attemptsWhenLetIn = attempts;
            indexOnDisk = std::filesystem::exists(ProgramFolder() / "KVRResLib" / "mh.kvr");
            writtenWhenLetIn = WrittenState();
        }
    });
    pid_ = -1;
    ASSERT_GT(attemptsWhenLetIn, 0) << "a new start was never let in\n" << Output();
    // The process still ends by itself, cleanly.
    ASSERT_TRUE(exit.exited) << "the program did not end within 120 s\n" << Output();
    EXPECT_EQ(exit.code, 0) << Output();
    EXPECT_GT(service_->Control().CallCount("GetAD"), attemptsWhenLetIn)
        << "the lock was held until the advertising call had ended\n"
        << Output();
    // The coordinate texts of the lesson, which the run stored, were on the disk for the new start.
    EXPECT_TRUE(indexOnDisk) << Output();
    // From then on the folder and the settings were the new start's: the process wrote nothing
    // more into them, through the end of its late call and its own end.
    EXPECT_EQ(ChangedFiles(writtenWhenLetIn, WrittenState()), std::vector<std::string>{}) << Output();
}

}  // namespace
