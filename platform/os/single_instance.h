// The single-instance guard: an exclusive lock on a file named after the program's mutex name, held
// for the life of the process. A second start finds it held and gives up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline constexpr char kInstanceMutexName[] = "D88423A5-7F97-4F3B-8C33-F861870CE3DA-0000";

// The name of the lock file of a lock name: "<name>.lock".
std::string InstanceLockFileName(const std::string& name);

class SingleInstanceLock {
  public:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Locks folder/InstanceLockFileName(name) without waiting. `lock` is set only when Acquired.
    static Outcome Acquire(const std::filesystem::path& folder, const std::string& name,
                           std::unique_ptr<SingleInstanceLock>& lock);

    const std::filesystem::path& path() const { return path_; }

  private:
    SingleInstanceLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

// Where the lock files live: $XDG_RUNTIME_DIR when it names a folder (one program per session),
// and always the program folder, so that starts with and without a runtime folder (su, ssh, cron)
// still meet there.
std::vector<std::filesystem::path> InstanceLockFolders(const std::filesystem::path& programFolder);
