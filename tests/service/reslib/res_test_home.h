// A private program folder and registry for tests of the resource library.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "platform/settings/registry.h"
#include "tests/support/temp_dir.h"

struct ResTestHome {
    ResTestHome() { CreateRegKey(g_regKeyPath); }

    // The library folder the tests build on.
    std::wstring LibDir() const { return dir.wide() + L"lib/"; }
    std::filesystem::path LibPath(const std::string& name) const { return dir / ("lib/" + name); }

    std::wstring Reg(const std::wstring& name) const {
        std::wstring value = L"<unset>";
        ReadRegString(g_regKeyPath, name, value);
        return value;
    }

    TempDir dir;
    ScopedEnv home{"KVR_HOME", dir.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
};

// While it lives, a file written past `bytes` fails to grow (EFBIG) instead of ending the process:
// a full disk for one write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// Little-endian int32 and UTF-16LE texts, to spell out expected file bytes.
inline std::string Le32(int value) {
    const unsigned v = static_cast<unsigned>(value);
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}
std::string Utf16(const std::wstring& text);
// One index entry: length, key, length, value.
std::string IndexEntry(const std::wstring& key, const std::wstring& value);
