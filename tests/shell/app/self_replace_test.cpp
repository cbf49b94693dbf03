// The self-replacing copy against a fake program folder: real pidfds of real child processes, a
// recording stand-in for starting programs, and the folder's whole tree compared before and after.
#include "shell/app/self_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "tests/support/temp_dir.h"

// Declared here so posix_spawn can hand the child this process's own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every file below the folder with its bytes and mode.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    // Keys are paths relative to the folder, and values are the mode, plus the bytes for regular
    // files, so comparing two maps catches added, removed, rewritten or re-moded entries.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // lstat keeps a symlink as itself rather than following it out of the folder.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        // Mode is written in decimal, so a regular file with mode 0644 (0100644 octal) becomes
        // "33188:" followed by its bytes.
        std::string value = std::to_string(st.st_mode);
        if (entry.is_regular_file()) value += ":" + ReadFileBytes(entry.path());
        out[fs::relative(entry.path(), folder).string()] = value;
    }
    return out;
}

unsigned Mode(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps the permission and setuid/setgid/sticky bits only, so 0100750 becomes 0750.
    return st.st_mode & 07777;
}

void WriteFile(const fs::path& path, const std::string& bytes, unsigned mode) {
    // Creates parent folders first, so nested paths like "~temp/KelVaRon" work on a fresh folder.
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    ::chmod(path.c_str(), mode);
}

// A child process standing for the old program, with a pidfd on it.
class OldProcess {
  public:
    // Runs "sleep 60" as a real child, then opens a pidfd on it, which is what the copy expects as
    // its handle.
    OldProcess() {
        char sleepPath[] = "/bin/sleep", arg[] = "60";
        char* argv[] = {sleepPath, arg, nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        EXPECT_GE(pidfd_, 0);
    }
    ~OldProcess() {
        // Kill, then reap, then close. After Give the pidfd is -1 and is not closed here, because
        // the copy owns it.
        End();
        Reap();
        if (pidfd_ >= 0) ::close(pidfd_);
    }
    // Ends the process; it stays unreaped, as the old program does until its parent waits.
    void End() {
        // After Reap sets pid_ to -1, later calls do nothing, so the destructor is harmless after
        // an explicit End.
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    void Reap() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        // Reset even when already -1, so a second Reap never waits on a reused pid.
        pid_ = -1;
    }
    // The handle text for the copy, which takes the descriptor over.
    std::wstring Give() {
        // Hands the descriptor over, so this object no longer closes it; for example, fd 7 becomes
        // L"7".
        const int fd = std::exchange(pidfd_, -1);
        return std::to_wstring(fd);
    }

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

class SelfReplaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old program is 0750 and the new one 0644, so tests can see which mode survives. The
        // "outside/victim" file lets the tree comparison catch writes that escape the program
        // folder.
        folder_ = home_.path() / "program";
        WriteFile(folder_ / "KelVaRon", "old program", 0750);
        WriteFile(folder_ / "lib" / "TikaLib.txt", "library", 0644);
        WriteFile(folder_ / "~temp" / "KelVaRon", "new program", 0644);
        WriteFile(folder_ / "~temp" / "extra.txt", "left behind", 0644);
        WriteFile(home_.path() / "outside" / "victim", "not ours", 0755);
    }

    CopyOutcome Copy(const std::wstring& handle, const fs::path& oldProgram, const std::wstring& name,
                     std::chrono::milliseconds bound = 10s) {
        // The start callback records argv instead of running anything and reports success, so
        // started_ lists every restart the copy asked for.
        return RunSelfReplaceCopy(
            {handle, kvr::Utf8ToWide(oldProgram.string()), name}, folder_, bound,
            [this](const std::vector<std::string>& argv, int, const std::vector<std::string>&) {
                started_.push_back(argv);
                return true;
            });
    }

    TempDir home_;
    fs::path folder_;
    std::vector<std::vector<std::string>> started_;
};

TEST_F(SelfReplaceTest, PutsTheNewProgramInPlaceWithTheOldModeAndStartsIt) {
    struct Case {
        std::string newName;
    };
    for (const Case& c : {Case{"KelVaRon"}, Case{"KelVaRon-3.3"}}) {
        SCOPED_TRACE(c.newName);
        // SetUp is called again because the loop's end removes the whole folder; the first pass
        // simply rewrites the same files.
        SetUp();
        started_.clear();
        if (c.newName != "KelVaRon")
            fs::rename(folder_ / "~temp" / "KelVaRon", folder_ / "~temp" / c.newName);
        OldProcess old;
        // Killed but unreaped, like an old program whose parent has not waited yet; the copy must
        // still see it as ended.
        old.End();
        EXPECT_EQ(Copy(old.Give(), folder_ / "KelVaRon", kvr::Utf8ToWide(c.newName)), CopyOutcome::Replaced);
        EXPECT_EQ(ReadFileBytes(folder_ / c.newName), "new program");
        // The placed file takes the old program's 0750, not the 0644 of the file in "~temp".
        EXPECT_EQ(Mode(folder_ / c.newName), 0750u);
        // With a versioned name, the old "KelVaRon" is gone; with the same name, it is overwritten
        // in place.
        EXPECT_EQ(fs::exists(folder_ / "KelVaRon"), c.newName == "KelVaRon");
        EXPECT_FALSE(fs::exists(folder_ / "~temp"));
        EXPECT_EQ(ReadFileBytes(folder_ / "lib" / "TikaLib.txt"), "library");
        // No temporary file of the atomic write is left behind.
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0], std::vector<std::string>{(folder_ / c.newName).string()});
        // Clears everything, so the next case starts from a fresh SetUp.
        fs::remove_all(folder_);
    }
}

TEST_F(SelfReplaceTest, AHandleTextThatIsNoProcessHandleTouchesNothing) {
    // A real open descriptor that is not a process handle.
    const int plainFile = ::open((folder_ / "KelVaRon").c_str(), O_RDONLY | O_CLOEXEC);
    // The duplicate's number is closed right away, so it names no open descriptor.
    const int closed = ::dup(plainFile);
    ::close(closed);
    const auto before = Tree(home_.path());
    // Covers an empty string, letters, trailing junk, a negative number, a leading space and a
    // number past int range, each of which must be refused before anything on disk changes.
    for (const std::wstring& handle : {std::wstring(L""), std::wstring(L"abc"), std::wstring(L"12x"),
                                       std::wstring(L"-3"), std::wstring(L" 5"), std::wstring(L"99999999999"),
                                       std::to_wstring(plainFile), std::to_wstring(closed)}) {
        SCOPED_TRACE(kvr::WideToUtf8(handle));
        EXPECT_EQ(Copy(handle, folder_ / "KelVaRon", L"KelVaRon"), CopyOutcome::RefusedHandle);
    }
    ::close(plainFile);
    EXPECT_EQ(Tree(home_.path()), before);
    EXPECT_TRUE(started_.empty());
}

TEST_F(SelfReplaceTest, PathsOutsideTheProgramFolderAreRefused) {
    struct Case {
        fs::path oldProgram;
        std::wstring newName;
    };
    const fs::path outside = home_.path() / "outside" / "victim";
    // Each case tries a path outside the folder, a file that is not the old program, ".."
    // traversal, a relative old path, or a new name that climbs, has a separator, is empty or is
    // not in "~temp".
    const Case cases[] = {
        {outside, L"KelVaRon"},
        {folder_ / "lib" / "TikaLib.txt", L"KelVaRon"},
        {folder_ / ".." / "outside" / "victim", L"KelVaRon"},
        {"KelVaRon", L"KelVaRon"},
        {folder_ / "KelVaRon", L"../outside/victim"},
        {folder_ / "KelVaRon", L"lib/TikaLib.txt"},
        {folder_ / "KelVaRon", L".."},
        {folder_ / "KelVaRon", L""},
        {folder_ / "KelVaRon", L"临时升级.tmp"},
    };
    const auto before = Tree(home_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldProgram.string() + " " + kvr::WideToUtf8(c.newName));
        OldProcess old;
        old.End();
        // Refusal must happen even though the handle is valid and the process has ended.
        EXPECT_EQ(Copy(old.Give(), c.oldProgram, c.newName), CopyOutcome::RefusedPath);
    }
    EXPECT_EQ(Tree(home_.path()), before);
    EXPECT_TRUE(started_.empty());
}

TEST_F(SelfReplaceTest, TheCommandLineWithoutItsArgumentsTouchesNothing) {
    ScopedEnv home("KVR_HOME", folder_.string());
    const auto before = Tree(home_.path());
    EXPECT_EQ(
        RunCopyModeCommand({L"临时升级.tmp", L"cpy", L"5", kvr::Utf8ToWide((folder_ / "KelVaRon").string())}),
        CopyOutcome::MissingArgs);
    EXPECT_EQ(Tree(home_.path()), before);
}

TEST_F(SelfReplaceTest, AFailedCopyKeepsTheOldProgramAndStartsItAgain) {
    // A folder where the new program should be: it cannot be read as a file.
    fs::remove(folder_ / "~temp" / "KelVaRon");
    // A directory in place of the new program makes reading it fail partway through the copy.
    fs::create_directories(folder_ / "~temp" / "KelVaRon");
    OldProcess old;
    old.End();
    EXPECT_EQ(Copy(old.Give(), folder_ / "KelVaRon", L"KelVaRon"), CopyOutcome::CopyFailed);
    EXPECT_EQ(ReadFileBytes(folder_ / "KelVaRon"), "old program");
    EXPECT_EQ(Mode(folder_ / "KelVaRon"), 0750u);
    // The old program is restarted exactly once, under its own path.
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], std::vector<std::string>{(folder_ / "KelVaRon").string()});
}

TEST_F(SelfReplaceTest, WhileTheOldProgramStaysItsVersionIsRecordedAgain) {
    TempDir config;
    ScopedEnv settings("XDG_CONFIG_HOME", config.path().string());
    ScopedEnv home("KVR_HOME", folder_.string());
    // The version the update replaced, which must go back into the settings when the copy fails.
    ScopedEnv replaced("KVR_REPLACED_VERSION", "1 0 3");
    ASSERT_TRUE(CreateRegKey(g_regKeyPath));
    // What the update recorded before its copy ran.
    ASSERT_TRUE(WriteRegString(g_regKeyPath, L"1 0 4", L"kvrVersion"));
    fs::remove(folder_ / "~temp" / "KelVaRon");
    fs::create_directories(folder_ / "~temp" / "KelVaRon");
    OldProcess old;
    old.End();
    const auto spawn = [&](const std::vector<std::string>& argv, int, const std::vector<std::string>&) {
        // The old program starts again only once the record is right.
        std::wstring version;
        // The check runs inside the start callback, so the record must already be rolled back
        // before the restart.
        ReadRegString(g_regKeyPath, L"kvrVersion", version);
        EXPECT_EQ(version, L"1 0 3");
        started_.push_back(argv);
        return true;
    };
    EXPECT_EQ(RunCopyModeCommand({L"临时升级.tmp", L"cpy", old.Give(),
                                  kvr::Utf8ToWide((folder_ / "KelVaRon").string()), L"KelVaRon"},
                                 spawn),
              CopyOutcome::CopyFailed);
    EXPECT_EQ(started_.size(), 1u);
}

TEST_F(SelfReplaceTest, AnOldProgramThatDoesNotEndWithinTheBoundIsLeftAlone) {
    // Not ended, so waiting on its pidfd cannot finish within 50ms.
    OldProcess old;
    const auto before = Tree(home_.path());
    EXPECT_EQ(Copy(old.Give(), folder_ / "KelVaRon", L"KelVaRon", 50ms), CopyOutcome::WaitTimedOut);
    // A timeout leaves the files untouched and restarts nothing.
    EXPECT_EQ(Tree(home_.path()), before);
    EXPECT_TRUE(started_.empty());
}

TEST_F(SelfReplaceTest, TheCopyIsStartedWithAnInheritedPidfdOfTheRunningProcess) {
    // The "running program" is a script that records what it was started with.
    const fs::path seen = folder_ / "seen.txt";
    // The script prints its arguments, the fdinfo Pid line of the descriptor numbered by its
    // second argument, and the version variable. It writes to ".part" and then renames, so the
    // polling loop never reads half a file.
    WriteFile(
        folder_ / "KelVaRon",
        "#!/bin/sh\n{ echo \"$@\"; grep '^Pid:' /proc/$$/fdinfo/$2; echo \"$KVR_REPLACED_VERSION\"; } > \"" +
            seen.string() + ".part\"\nmv \"" + seen.string() + ".part\" \"" + seen.string() + "\"\n",
        0750);
    // A stale value that StartSelfReplace must replace with the version it is given.
    ScopedEnv stale("KVR_REPLACED_VERSION", "0 0 1");
    // No start callback is given, so a real process is started.
    ASSERT_TRUE(StartSelfReplace(folder_, folder_ / "KelVaRon", folder_ / "~temp" / "KelVaRon", ::getpid(),
                                 L"1 0 3"));
    // Polls for up to 1000 × 10ms, which is ten seconds.
    for (int i = 0; i < 1000 && !fs::exists(seen); ++i) std::this_thread::sleep_for(10ms);
    const std::string text = ReadFileBytes(seen);
    const auto line = text.find('\n');
    ASSERT_NE(line, std::string::npos) << text;
    const std::string args = text.substr(0, line);
    const std::string prefix = "cpy ";
    // rfind at position 0 returns 0 only when args starts with "cpy ".
    ASSERT_EQ(args.rfind(prefix, 0), 0u) << args;
    const std::string rest = args.substr(prefix.size());
    const std::string fd = rest.substr(0, rest.find(' '));
    EXPECT_EQ(rest.substr(fd.size()), " " + (folder_ / "KelVaRon").string() + " KelVaRon");
    // The inherited descriptor's Pid line names this test process, so it is a pidfd on the running
    // program.
    EXPECT_EQ(text.substr(line + 1), "Pid:\t" + std::to_string(::getpid()) + "\n1 0 3\n");
    // The copy is the running program's bytes, runnable.
    EXPECT_EQ(ReadFileBytes(GetTempExePath(folder_)), ReadFileBytes(folder_ / "KelVaRon"));
    // 0100 is the owner-execute bit.
    EXPECT_NE(Mode(GetTempExePath(folder_)) & 0100, 0u);
    // The running process keeps no descriptor of its own for it.
    EXPECT_EQ(::fcntl(std::stoi(fd), F_GETFD), -1);

    DeleteTempExe(folder_);
    EXPECT_FALSE(fs::exists(GetTempExePath(folder_)));
}

TEST_F(SelfReplaceTest, StartSelfReplaceRefusesProgramsOutsideTheFolder) {
    int spawns = 0;
    // Counts each start attempt; none may happen for refused paths.
    const auto spawn = [&](const std::vector<std::string>&, int, const std::vector<std::string>&) {
        return ++spawns, true;
    };
    const fs::path outside = home_.path() / "outside" / "victim";
    // The old program is outside the folder.
    EXPECT_FALSE(StartSelfReplace(folder_, outside, folder_ / "~temp" / "KelVaRon", ::getpid(), L"", spawn));
    // The new program is outside the folder.
    EXPECT_FALSE(StartSelfReplace(folder_, folder_ / "KelVaRon", outside, ::getpid(), L"", spawn));
    EXPECT_FALSE(
        StartSelfReplace(folder_, folder_ / "KelVaRon", folder_ / "KelVaRon", ::getpid(), L"", spawn));
    EXPECT_EQ(spawns, 0);
    EXPECT_FALSE(fs::exists(GetTempExePath(folder_)));

    // Only the file this process runs from counts as the running program, not a copy of it.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_TRUE(IsRunningExecutable(self));
    fs::copy_file(self, folder_ / "copy");
    // The copy is byte-identical but a different file, so it does not count.
    EXPECT_FALSE(IsRunningExecutable(folder_ / "copy"));
    // A path that does not exist is not the running program.
    EXPECT_FALSE(IsRunningExecutable(folder_ / "missing"));
}

}  // namespace
