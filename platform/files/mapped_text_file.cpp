#include "platform/files/mapped_text_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/app_dir.h"
#include "platform/text/diagnostics.h"
#include "platform/text/text_codec.h"

namespace {

constexpr uint64_t kGranularity = 0x10000;
constexpr uint64_t kWindow = 16 * kGranularity;
constexpr char32_t kCR = 0x0D;
constexpr char32_t kLF = 0x0A;

std::string MarkOf(int encoding) {
    switch (encoding) {
        case MappedTextFile::kUtf16LE:
            return "\xFF\xFE";
        case MappedTextFile::kUtf16BE:
            return "\xFE\xFF";
        case MappedTextFile::kUtf8:
            return "\xEF\xBB\xBF";
        default:
            return {};
    }
}

std::string EncodeLine(int encoding, const std::wstring& line, bool& ok) {
    ok = true;
    std::wstring text = line + L"\r\n";
    switch (encoding) {
        case MappedTextFile::kAnsi: {
            // A character the code page cannot hold must not be written as "?" silently.
            std::string bytes = kvr::WideToGbk(line, &ok);
            return bytes + "\r\n";
        }
        case MappedTextFile::kUtf16LE:
            return kvr::WideToUtf16LE(text);
        case MappedTextFile::kUtf16BE: {
            std::string bytes = kvr::WideToUtf16LE(text);
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
            return bytes;
        }
        case MappedTextFile::kUtf8:
            return kvr::WideToUtf8(text);
        default:
            ok = false;
            return {};
    }
}

}  // namespace

MappedTextFile::MappedTextFile() {
    Reset();
}

MappedTextFile::~MappedTextFile() {
    // Callers close first; this only guards against leaking the descriptor.
    if (fd_ >= 0) Close();
}

void MappedTextFile::Reset() {
    fd_ = -1;
    encoding_ = kUnknown;
    mode_ = kRead;
    path_.clear();
    fileSize_ = position_ = writtenLength_ = 0;
    pendingMark_.clear();
    view_.clear();
    viewStart_ = viewLength_ = 0;
    window_ = 0;
    empty_ = false;
    gbkDecoder_ = nullptr;
}

void MappedTextFile::ReportError(const char* operation, int error) const {
    kvr::ReportDiagnostic(std::string(operation) + " failed with error " + std::to_string(error) + ": " +
                          std::strerror(error) + " (" + kvr::WideToUtf8(path_) + ")");
}

int MappedTextFile::DetectEncoding(const std::wstring& path) {
    int fd = ::open(WidePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kUnknown;
    uint8_t b[3] = {};
    ssize_t n = ::read(fd, b, 3);
    ::close(fd);
    if (n < 2) return kAnsi;
    if (n == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kUtf8;
    if (b[0] == 0xFF && b[1] == 0xFE) return kUtf16LE;
    if (b[0] == 0xFE && b[1] == 0xFF) return kUtf16BE;
    return kAnsi;
}

bool MappedTextFile::Open(int mode, const std::wstring& path, int encoding) {
    if (fd_ >= 0) Close();
    Reset();
    path_ = path;
    encoding_ = encoding == kDetect ? DetectEncoding(path) : encoding;
    mode_ = mode;
    if (mode < kRead || mode > kAppend) return false;

    int flags = mode == kRead ? O_RDONLY : (O_RDWR | O_CREAT);
    fd_ = ::open(WidePath(path).c_str(), flags | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        ReportError("CreateFile", errno);
        return false;
    }
    // A writer holds the file alone; readers share it, so that several processes or threads can
    // read the same library file at once while nobody rewrites it under them.
    if (::flock(fd_, (mode == kRead ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ReportError("CreateFile", errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        ReportError("GetFileSize", errno);
        return false;
    }
    fileSize_ = static_cast<uint64_t>(st.st_size);
    window_ = mode == kRead && fileSize_ <= kWindow ? fileSize_ : kWindow;
    if (mode == kRead && fileSize_ == 0) {
        empty_ = true;
        return true;
    }
    if (mode == kAppend && fileSize_ == 0) mode_ = kRewrite;
    if (mode_ == kReadWrite && fileSize_ == 0) {
        // A file of length zero cannot be mapped for update.
        ReportError("CreateFileMapping", EINVAL);
        return false;
    }

    std::string mark = MarkOf(encoding_);
    switch (mode_) {
        case kRead: {
            // Skip the byte-order mark only where the file has it: a file without one keeps all
            // of its text even when the caller names the encoding.
            char head[3] = {};
            ssize_t n = ::pread(fd_, head, mark.size(), 0);
            position_ = !mark.empty() && n == static_cast<ssize_t>(mark.size()) &&
                                std::memcmp(head, mark.data(), mark.size()) == 0
                            ? mark.size()
                            : 0;
            break;
        }
        case kRewrite:
            pendingMark_ = mark;
            position_ = mark.size();
            break;
        case kAppend:
            position_ = writtenLength_ = fileSize_;
            break;
        default:
            position_ = 0;
            break;
    }
    if (encoding_ == kAnsi) {
        iconv_t cd = iconv_open("UTF-32LE", "GBK");
        if (cd != reinterpret_cast<iconv_t>(-1)) gbkDecoder_ = cd;
    }
    return true;
}

void MappedTextFile::ReleaseView() {
    viewLength_ = 0;
}

bool MappedTextFile::EnsureView() {
    if (viewLength_ > 0 && position_ >= viewStart_ && position_ < viewStart_ + viewLength_) return true;
    ReleaseView();
    if (position_ >= fileSize_) return false;
    viewStart_ = position_ - position_ % kGranularity;
    const uint64_t wanted = std::min<uint64_t>(window_ ? window_ : kWindow, fileSize_ - viewStart_);
    view_.resize(static_cast<size_t>(wanted));
    uint64_t got = 0;
    while (got < wanted) {
        ssize_t n = ::pread(fd_, view_.data() + got, wanted - got, static_cast<off_t>(viewStart_ + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ReportError("ReadFile", errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
    }
    viewLength_ = got;
    // Someone cut the file short under the reader: its text ends where the file now ends.
    if (got < wanted) fileSize_ = viewStart_ + got;
    return position_ < viewStart_ + viewLength_;
}

bool MappedTextFile::ReadByte(uint8_t& byte) {
    if (!PeekByte(byte)) return false;
    ++position_;
    return true;
}

bool MappedTextFile::PeekByte(uint8_t& byte) {
    if (empty_ || fd_ < 0 || position_ >= fileSize_ || !EnsureView()) return false;
    byte = view_[static_cast<size_t>(position_ - viewStart_)];
    return true;
}

bool MappedTextFile::ReadUnit16(bool littleEndian, char16_t& unit) {
    uint8_t a = 0, b = 0;
    if (!ReadByte(a)) return false;
    if (!ReadByte(b)) return false;
    unit = littleEndian ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>((a << 8) | b);
    return true;
}

bool MappedTextFile::ReadCharUtf16(bool littleEndian, char32_t& ch) {
    char16_t unit = 0;
    if (!ReadUnit16(littleEndian, unit)) return false;
    ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint64_t mark = position_;
        char16_t low = 0;
        if (ReadUnit16(littleEndian, low) && low >= 0xDC00 && low <= 0xDFFF)
            ch = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        else
            position_ = mark;
    }
    return true;
}

bool MappedTextFile::ReadCharUtf8(char32_t& ch) {
    uint8_t lead = 0;
    if (!ReadByte(lead)) return false;
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    if (length == 1) {
        ch = lead;
        return true;
    }
    ch = kvr::kReplacementChar;
    if (length == 0) return true;
    char32_t value = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) {
        uint8_t next = 0;
        // A byte that does not continue the sequence starts the next character.
        if (!PeekByte(next) || (next & 0xC0) != 0x80) return true;
        ++position_;
        value = (value << 6) | (next & 0x3F);
    }
    bool valid = !(length == 3 && value < 0x800) && !(length == 4 && (value < 0x10000 || value > 0x10FFFF)) &&
                 !(value >= 0xD800 && value <= 0xDFFF);
    if (valid) ch = value;
    return true;
}

bool MappedTextFile::ReadCharAnsi(char32_t& ch) {
    uint8_t bytes[2] = {};
    if (!ReadByte(bytes[0])) return false;
    if (bytes[0] < 0x80) {
        ch = bytes[0];
        return true;
    }
    ch = kvr::kReplacementChar;
    if (!ReadByte(bytes[1])) return true;
    if (!gbkDecoder_) return true;
    char* in = reinterpret_cast<char*>(bytes);
    size_t inLeft = 2;
    char out[8] = {};
    char* outPtr = out;
    size_t outLeft = sizeof out;
    auto cd = static_cast<iconv_t>(gbkDecoder_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 4) {
        ch = static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8) |
             (static_cast<uint8_t>(out[2]) << 16) |
             (static_cast<char32_t>(static_cast<uint8_t>(out[3])) << 24);
    } else {
        // Not a double-byte character: only the lead byte is lost.
        --position_;
    }
    return true;
}

bool MappedTextFile::ReadChar(char32_t& ch) {
    switch (encoding_) {
        case kAnsi:
            return ReadCharAnsi(ch);
        case kUtf16LE:
            return ReadCharUtf16(true, ch);
        case kUtf16BE:
            return ReadCharUtf16(false, ch);
        case kUtf8:
            return ReadCharUtf8(ch);
        default:
            return false;
    }
}

bool MappedTextFile::ReadLine(std::wstring& line) {
    line.clear();
    if (fd_ < 0 || empty_) return false;
    bool readAny = false;
    size_t units = 0;
    auto store = [&](char32_t c) {
        line += static_cast<wchar_t>(c);
        units += c >= 0x10000 ? 2 : 1;
    };
    char32_t ch = 0;
    while (units < kLineCapacity && ReadChar(ch)) {
        readAny = true;
        if (ch != kCR) {
            store(ch);
            continue;
        }
        char32_t next = 0;
        if (!ReadChar(next)) {
            store(ch);
            break;
        }
        if (next == kLF) return true;
        store(ch);
        store(next);
    }
    return readAny;
}

bool MappedTextFile::WriteBytes(const std::string& bytes) {
    if (!pendingMark_.empty()) {
        std::string mark = std::move(pendingMark_);
        pendingMark_.clear();
        uint64_t at = position_;
        position_ = 0;
        if (!WriteBytes(mark)) {
            pendingMark_ = mark;
            position_ = at;
            return false;
        }
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(position_ + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ReportError("WriteFile", errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    position_ += bytes.size();
    writtenLength_ = std::max(writtenLength_, position_);
    fileSize_ = std::max(fileSize_, position_);
    // The read window may end before the new bytes.
    ReleaseView();
    return true;
}

bool MappedTextFile::WriteLine(const std::wstring& line) {
    if (fd_ < 0 || mode_ == kRead) return false;
    bool ok = false;
    std::string bytes = EncodeLine(encoding_, line, ok);
    return ok && WriteBytes(bytes);
}

bool MappedTextFile::Close() {
    bool ok = true;
    ReleaseView();
    if (gbkDecoder_) iconv_close(static_cast<iconv_t>(gbkDecoder_));
    gbkDecoder_ = nullptr;
    if (fd_ >= 0) {
        if ((mode_ == kRewrite || mode_ == kAppend) &&
            ::ftruncate(fd_, static_cast<off_t>(writtenLength_)) != 0) {
            ReportError("SetEndOfFile", errno);
            ok = false;
        }
        ::close(fd_);
        fd_ = -1;
    }
    return ok;
}
