#include "platform/os/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

std::string InstanceLockFileName(const std::string& name) {
    return name + ".lock";
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock; the file stays for the next start
}

SingleInstanceLock::Outcome SingleInstanceLock::Acquire(const std::filesystem::path& folder,
                                                        const std::string& name,
                                                        std::unique_ptr<SingleInstanceLock>& lock) {
    std::filesystem::path path = folder / InstanceLockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Outcome::Failed;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Outcome::HeldElsewhere : Outcome::Failed;
    }
    lock.reset(new SingleInstanceLock(fd, std::move(path)));
    return Outcome::Acquired;
}

std::vector<std::filesystem::path> InstanceLockFolders(const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime, ec))
        folders.emplace_back(runtime);
    folders.push_back(programFolder);
    return folders;
}
