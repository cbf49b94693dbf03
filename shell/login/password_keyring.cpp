/*
 * Implements PasswordKeyring over QtKeychain and in memory. Each SystemKeyring call builds a stack
 * job for the service and user and runs it synchronously in a local event loop that ends at the
 * job's finish or after boundMs_. MemoryKeyring keeps a map and fails every call while available
 * is false.
 */
#include "shell/login/password_keyring.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the job to its end or the bound; true when it finished without error.
bool RunJob(QKeychain::Job& job, int boundMs) {
    // The job lives on the caller's stack, so it must not delete itself after finishing.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The timer belongs to the loop, so it is dropped along with the loop when the function
    // returns early.
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    job.start();
    // The job can finish during start(), and then the loop would wait for a signal that has
    // already come.
    if (!finished) loop.exec();
    // A timeout counts as failure even if the job completes later.
    return finished && job.error() == QKeychain::NoError;
}

}  // namespace

SystemKeyring::SystemKeyring(std::wstring service, int boundMs)
    : service_(std::move(service)), boundMs_(boundMs) {}

bool SystemKeyring::Read(const std::wstring& user, std::wstring& password) {
    QKeychain::ReadPasswordJob job(QString::fromStdWString(service_));
    job.setKey(QString::fromStdWString(user));
    if (!RunJob(job, boundMs_)) return false;
    // On failure the caller's password is left untouched.
    password = job.textData().toStdWString();
    return true;
}

bool SystemKeyring::Write(const std::wstring& user, const std::wstring& password) {
    QKeychain::WritePasswordJob job(QString::fromStdWString(service_));
    job.setKey(QString::fromStdWString(user));
    job.setTextData(QString::fromStdWString(password));
    return RunJob(job, boundMs_);
}

bool SystemKeyring::Remove(const std::wstring& user) {
    QKeychain::DeletePasswordJob job(QString::fromStdWString(service_));
    job.setKey(QString::fromStdWString(user));
    return RunJob(job, boundMs_);
}

bool MemoryKeyring::Read(const std::wstring& user, std::wstring& password) {
    if (!available) return false;
    const auto found = entries.find(user);
    if (found == entries.end()) return false;
    password = found->second;
    return true;
}

bool MemoryKeyring::Write(const std::wstring& user, const std::wstring& password) {
    if (!available) return false;
    entries[user] = password;
    return true;
}

bool MemoryKeyring::Remove(const std::wstring& user) {
    if (!available) return false;
    // Removing a user that has no entry still succeeds.
    entries.erase(user);
    return true;
}
