// The run log: one UTF-16LE file per run, named after its start time, holding thread waits, the
// service call trace records and a few state lines. Every write holds the log's lock, and a trace
// record holds it across all its lines, so lines of different threads never interleave.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class CZtLog {
  public:
    CZtLog() = default;
    // Opens at once when the folder is not empty.
    explicit CZtLog(const std::wstring& folder);
    virtual ~CZtLog();
    CZtLog(const CZtLog&) = delete;
    CZtLog& operator=(const CZtLog&) = delete;

    // The run logs kept in a folder, the one just opened included, and the most their older ones
    // may hold together: a program used every day must not fill the disk with them.
    static constexpr int kKeptLogs = 20;
    static constexpr std::uintmax_t kKeptLogBytes = std::uintmax_t{64} << 20;

    // Creates the folder when it does not exist yet, then creates folder/<start time>.log, or
    // <start time>_2.log and so on when another run holds the name. A file that cannot be created
    // leaves the log silent for the run. Then removes the folder's older run logs beyond the newest
    // kKeptLogs or beyond kKeptLogBytes. The program's log also receives the foundations' diagnostics.
    void Open(const std::wstring& folder, const std::wstring& filter,
              const std::wstring& fileName = MakeFileName());
    void Close();
    static std::wstring MakeFileName();

    void WriteLine(const std::wstring& text);
    // No filter test and no flush: the caller's last line flushes.
    void AppendLine(const std::wstring& text);
    // The filter is tested on the prefix alone.
    void WriteFiltered(const std::wstring& prefix, const std::wstring& text);
    void WriteIntsFiltered(const std::wstring& text, int number);

    // Held across a whole record; the write operations lock again, which the lock allows. The
    // record's lines reach the file together, flushed once when the hold ends.
    class RecordHold {
      public:
        explicit RecordHold(CZtLog& log) : log_(log), lock_(log.mutex_) { ++log_.recordDepth_; }
        ~RecordHold() {
            if (--log_.recordDepth_ == 0 && log_.file_) std::fflush(log_.file_);
        }
        RecordHold(const RecordHold&) = delete;
        RecordHold& operator=(const RecordHold&) = delete;

      private:
        CZtLog& log_;
        std::unique_lock<std::recursive_mutex> lock_;
    };
    [[nodiscard]] RecordHold HoldRecord() { return RecordHold(*this); }

    std::wstring path() const;

  private:
    bool Passes(const std::wstring& tested) const;
    void Put(const std::wstring& text, bool flush);

    mutable std::recursive_mutex mutex_;
    FILE* file_ = nullptr;
    int recordDepth_ = 0;  // records being written: their lines wait for one flush
    std::wstring folder_;
    std::wstring filter_;
    std::wstring path_;
};

// The program's run log, opened by start-up on the resource library folder.
extern CZtLog g_log;

void LogResultText(const std::wstring& prefix, const std::wstring& text);
