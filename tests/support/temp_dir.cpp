/*
 * Implements the per-test temporary folder, environment overrides undone on destruction,
 * whole-file reads and writes, and file snapshots. FileStates records each non-folder entry's
 * inode, size and modification time as one string, and ChangedFiles compares two such maps by
 * name.
 */
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/text/text_codec.h"

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvr-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; failure throws.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::wstring TempDir::wide() const {
    return kvr::Utf8ToWide(path_.string()) + L"/";
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // An unset variable leaves old_ empty, so the destructor unsets it rather than setting it to
    // an empty value.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> FileStates(const std::filesystem::path& folder) {
    std::map<std::string, std::string> states;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat st {};
        // lstat does not follow links, so a link is recorded as itself; entries that fail lstat or
        // are folders are skipped.
        if (::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        states[std::filesystem::relative(it->path(), folder).string()] =
            "inode " + std::to_string(st.st_ino) + ", " + std::to_string(st.st_size) + " bytes, modified " +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return states;
}

std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::map<std::string, std::pair<std::string, std::string>> both;
    // A name found in only one snapshot gets an empty state on the other side, shown as none, e.g.
    // a new file reads "name: none -> inode ...".
    for (const auto& [name, state] : before) both[name].first = state;
    for (const auto& [name, state] : after) both[name].second = state;
    std::vector<std::string> changed;
    for (const auto& [name, states] : both) {
        if (states.first == states.second) continue;
        const auto shown = [](const std::string& state) {
            return state.empty() ? std::string("none") : state;
        };
        changed.push_back(name + ": " + shown(states.first) + " -> " + shown(states.second));
    }
    return changed;
}
