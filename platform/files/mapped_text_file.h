// Line-oriented text files, read through windows of positioned reads (a file cut short under a reader
// ends its text, never the process): the one text-file class of the program and of the card generator.
// Detects UTF-16LE, UTF-16BE and UTF-8 by byte-order mark (GBK without one), reads lines that end at CR LF
// and writes lines in the encoding the caller names, each followed by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MappedTextFile {
  public:
    enum Encoding : int { kAnsi = 0, kUtf16LE = 1, kUtf16BE = 2, kUtf8 = 3, kDetect = 4, kUnknown = 5 };
    enum Mode : int { kRead = 0, kReadWrite = 1, kRewrite = 2, kAppend = 3 };
    // Longest piece ReadLine returns, in UTF-16 units; the rest of a longer line follows.
    static constexpr size_t kLineCapacity = 32767;

    MappedTextFile();
    ~MappedTextFile();
    MappedTextFile(const MappedTextFile&) = delete;
    MappedTextFile& operator=(const MappedTextFile&) = delete;

    // Opens the file; a writer holds it alone, readers share it. Failures of system calls are reported
    // as diagnostics (standard error and the run log): "<call> failed with error <errno>: <text> (<path>)".
    bool Open(int mode, const std::wstring& path, int encoding);
    // The next line without its CR LF; false at the end of the file.
    bool ReadLine(std::wstring& line);
    bool WriteLine(const std::wstring& line);
    // Releases the file; in rewrite and append modes cuts it at the furthest byte written.
    bool Close();

    // 1, 2 or 3 by the file's byte-order mark, 0 without one, 5 when the file cannot be opened.
    static int DetectEncoding(const std::wstring& path);

    int encoding() const { return encoding_; }

  private:
    void Reset();
    void ReportError(const char* operation, int error) const;
    bool EnsureView();
    void ReleaseView();
    bool ReadByte(uint8_t& byte);
    bool PeekByte(uint8_t& byte);
    bool ReadUnit16(bool littleEndian, char16_t& unit);
    bool ReadChar(char32_t& ch);
    bool ReadCharUtf16(bool littleEndian, char32_t& ch);
    bool ReadCharUtf8(char32_t& ch);
    bool ReadCharAnsi(char32_t& ch);
    bool WriteBytes(const std::string& bytes);

    int fd_ = -1;
    int encoding_ = kUnknown;
    int mode_ = kRead;
    std::wstring path_;
    uint64_t fileSize_ = 0;
    uint64_t position_ = 0;
    uint64_t writtenLength_ = 0;
    // Byte-order mark of a rewritten file, written with its first line so that a file closed
    // without lines stays empty.
    std::string pendingMark_;
    std::vector<uint8_t> view_;
    uint64_t viewStart_ = 0;
    uint64_t viewLength_ = 0;
    uint64_t window_ = 0;
    bool empty_ = false;
    void* gbkDecoder_ = nullptr;
};
