/*
 * Carries out both sides of replacing the program file. The running side, StartSelfReplace, checks
 * the paths, copies its own file to the temporary copy with PlaceExecutable, opens a pidfd for the
 * given pid and starts the copy with that descriptor kept open. The copy side, RunCopyModeCommand
 * followed by RunSelfReplaceCopy, checks the descriptor and the paths, waits on the pidfd, puts
 * the new program in place, removes the old file and the update folder, and starts the result. On
 * a timeout or a failed placement, the copy puts back the version record passed in its
 * environment. Every start goes through a ProgramSpawner, which is SpawnDetached unless the caller
 * passes another.
 */
#include "shell/app/self_replace.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/atomic_file.h"
#include "platform/files/confined_path.h"
#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"

// SpawnDetached builds the child's environment from this.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reports go to stderr because the copy mode opens no run log.
void Report(const std::string& text) {
    std::fprintf(stderr, "self-update: %s\n", text.c_str());
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1);
    const fs::path cb = fs::weakly_canonical(b, ec2);
    // A failure to resolve either path gives false, so an unresolvable folder never matches; a
    // folder reached through a symlink matches its target.
    return !ec1 && !ec2 && ca == cb;
}

// The file `path` names when it is a plain name directly inside `folder`.
bool FileInFolder(const fs::path& folder, const fs::path& path, fs::path& out) {
    // The path must be absolute and its parent must resolve to the folder: "/p/kvr" with folder
    // "/p" passes, while a bare "kvr" fails.
    if (!path.is_absolute() || !SameFolder(path.parent_path(), folder)) return false;
    return ConfineName(folder, PathToWide(path.filename()), out);
}

// A decimal descriptor number, nothing else: no sign, no blanks, no trailing text.
bool ParseHandle(const std::wstring& text, int& fd) {
    // Nine digits at most keep the value below 2^31 (999,999,999). "12" gives 12, while "+12", "
    // 12" and "12a" are refused, as is any non-ASCII digit.
    if (text.empty() || text.size() > 9) return false;
    std::string narrow;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        narrow += static_cast<char>(c);
    }
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), fd);
    return ec == std::errc() && end == narrow.data() + narrow.size();
}

// True when the descriptor is a pidfd (its fdinfo names a process).
bool IsPidfd(int fd) {
    // A pidfd's fdinfo has a "Pid:" line that other descriptors lack; a descriptor that is not
    // open gives no file and so false.
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("Pid:", 0) == 0) return true;
    return false;
}

// The update recorded the new version before this copy ran; while the old program stays, the
// record goes back to the version it replaced, so the update is offered again.
void RestoreInstalledVersion() {
    const char* version = std::getenv(kReplacedVersionVariable);
    // An unset or empty variable leaves the record unchanged; the key is created first so that the
    // write has somewhere to go.
    if (version == nullptr || *version == '\0') return;
    CreateRegKey(g_regKeyPath);
    WriteRegString(g_regKeyPath, kvr::Utf8ToWide(version), L"kvrVersion");
}

bool WaitForExit(int pidfd, std::chrono::milliseconds bound) {
    // Each poll waits the time left, capped at 60,000 ms so it fits the int argument; EINTR polls
    // again with the time recomputed. The pidfd becomes readable when the process ends.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd p{pidfd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool CopyAll(int from, int to) {
    // A 64 KiB buffer; partial writes are resumed at the offset reached, and EINTR repeats the
    // read or write.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof(buffer));
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

}  // namespace

fs::path GetTempExePath(const fs::path& programFolder) {
    return programFolder / fs::path(std::string(kTempExeName));
}

void DeleteTempExe(const fs::path& programFolder) {
    std::error_code ec;
    // The error_code overload means a missing file or a failed removal neither throws nor reports.
    fs::remove(GetTempExePath(programFolder), ec);
}

bool SpawnDetached(const std::vector<std::string>& argv, int keepFd, const std::vector<std::string>& env) {
    if (argv.empty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // dup2 of a descriptor onto itself clears its close-on-exec flag in the child only, so no
    // other child of this process can inherit it meanwhile.
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
    // The child starts with no signal blocked, whatever the calling thread blocks;
    // POSIX_SPAWN_SETSID puts it in its own session.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    // A copy of argv, because the spawn call takes non-const char pointers.
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    // The caller's environment with the given variables in place of any of the same name.
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // The name includes its '=', so "PATH=/bin" is replaced by "PATH=..." but not by
        // "PATHX=...". An entry without '=' gets an empty name, which every given variable
        // matches, so such entries are dropped whenever env is not empty.
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const auto& e : env) replaced = replaced || e.compare(0, name.size(), name) == 0;
        if (!replaced) environment.emplace_back(text);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // copy[0] is run as a path with no PATH search; r is an error number, not errno.
    const int r = ::posix_spawn(&pid, copy[0].c_str(), &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) Report("cannot start " + argv[0] + ": " + std::strerror(r));
    return r == 0;
}

bool PlaceExecutable(const fs::path& source, const fs::path& target, unsigned mode) {
    // Refuses any mode without owner-execute before opening anything.
    if ((mode & S_IXUSR) == 0) return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Only a regular file is copied.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // The temporary file sits beside the target so the rename stays on one file system: target
    // /x/kvr gives /x/.kvr.XXXXXX.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // Only the permission bits of mode are applied, and the data is synced before the rename so
    // the name never points at a partly written file.
    bool ok = CopyAll(in, out) && ::fchmod(out, mode & 07777) == 0 && ::fsync(out) == 0;
    ::close(in);
    // A failed close also counts as failure.
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(pattern.c_str());
        return false;
    }
    // The folder is synced so the rename itself lasts.
    SyncPath(target.parent_path());
    return true;
}

bool IsRunningExecutable(const fs::path& path) {
    struct stat self {
    }, file{};
    // Device and inode are compared, so a hard link or symlink to the running file counts but a
    // copy of it does not.
    return ::stat("/proc/self/exe", &self) == 0 && ::stat(path.c_str(), &file) == 0 &&
           self.st_dev == file.st_dev && self.st_ino == file.st_ino;
}

bool StartSelfReplace(const fs::path& programFolder, const fs::path& runningProgram,
                      const fs::path& newProgram, int pid, const std::wstring& installedVersion,
                      const ProgramSpawner& spawn) {
    fs::path running, fresh;
    // The running program must be in the program folder and the new one directly in its "~temp".
    if (!FileInFolder(programFolder, runningProgram, running) ||
        !FileInFolder(programFolder / kUpdateFolderName, newProgram, fresh)) {
        Report("refused: the programs must lie in the program folder");
        return false;
    }
    struct stat st {};
    const fs::path temp = GetTempExePath(programFolder);
    // The copy gets the running file's mode plus owner-execute.
    if (::stat(running.c_str(), &st) != 0 || !PlaceExecutable(running, temp, st.st_mode | S_IXUSR)) {
        Report("Fail to copy file.");
        return false;
    }
    // A pidfd is close-on-exec; the dup2 in SpawnDetached keeps it open only in the copy.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        Report(std::string("no pidfd: ") + std::strerror(errno));
        return false;
    }
    std::vector<std::string> env;
    // With no version, no variable is passed, and the copy's RestoreInstalledVersion does nothing.
    if (!installedVersion.empty())
        env.push_back(std::string(kReplacedVersionVariable) + "=" + kvr::WideToUtf8(installedVersion));
    const bool started =
        spawn({temp.string(), "cpy", std::to_string(pidfd), running.string(), fresh.filename().string()},
              pidfd, env);
    ::close(pidfd);
    return started;
}

CopyOutcome RunSelfReplaceCopy(const CopyModeArgs& args, const fs::path& programFolder,
                               std::chrono::milliseconds waitBound, const ProgramSpawner& spawn) {
    int pidfd = -1;
    // Checked before any path is looked at or any file touched.
    if (!ParseHandle(args.handleText, pidfd) || !IsPidfd(pidfd)) {
        Report("refused: the handle is no process handle");
        return CopyOutcome::RefusedHandle;
    }
    fs::path oldProgram, source, target;
    const fs::path updateFolder = programFolder / kUpdateFolderName;
    // The target may not be the temporary copy, the file the copy itself runs from; a new program
    // named like kTempExeName is refused.
    if (!FileInFolder(programFolder, WidePath(args.oldProgram), oldProgram) ||
        !ConfineName(updateFolder, args.newProgramName, source) ||
        !ConfineName(programFolder, args.newProgramName, target) || target == GetTempExePath(programFolder)) {
        ::close(pidfd);
        Report("refused: a path lies outside the program folder");
        return CopyOutcome::RefusedPath;
    }
    // The pidfd is closed whether the wait ended or timed out.
    const bool ended = WaitForExit(pidfd, waitBound);
    ::close(pidfd);
    if (!ended) {
        Report("the old program did not end; nothing replaced");
        RestoreInstalledVersion();
        return CopyOutcome::WaitTimedOut;
    }
    struct stat st {};
    // Keeps the old file's permission bits plus owner-execute; 0755 when the old file cannot be
    // read.
    const unsigned mode = ::stat(oldProgram.c_str(), &st) == 0 ? (st.st_mode & 07777) | S_IXUSR : 0755;
    if (!PlaceExecutable(source, target, mode)) {
        Report("the new program cannot be put in place; starting the old one again");
        RestoreInstalledVersion();
        std::error_code ec;
        // The old program is restarted only if its file still exists.
        if (fs::exists(oldProgram, ec)) spawn({oldProgram.string()}, -1, {});
        return CopyOutcome::CopyFailed;
    }
    std::error_code ec;
    // Only now that the new program is in place and executable may an old one of another name go.
    if (target != oldProgram) fs::remove(oldProgram, ec);
    // The update folder goes only after the placement; errors are ignored through ec.
    fs::remove_all(updateFolder, ec);
    // Replaced is returned whatever the spawn returns.
    spawn({target.string()}, -1, {});
    return CopyOutcome::Replaced;
}

CopyOutcome RunCopyModeCommand(const std::vector<std::wstring>& args, const ProgramSpawner& spawn) {
    // Long enough for the old program to join its threads, short enough to never linger.
    constexpr std::chrono::minutes kWaitBound{2};
    std::wstring folder;
    // args[0] is the copy's path and args[1] is "cpy", so five are needed; a failed GetAppDir
    // gives MissingArgs too.
    if (args.size() < 5 || !GetAppDir(folder)) {
        Report("copy mode without its arguments; nothing to do");
        return CopyOutcome::MissingArgs;
    }
    // The two-minute bound becomes 120,000 ms in the chrono conversion.
    return RunSelfReplaceCopy({args[2], args[3], args[4]}, WidePath(folder), kWaitBound, spawn);
}
