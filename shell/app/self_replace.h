// Self-replacement of the program file. A running program cannot safely overwrite itself, so it
// starts a copy of itself ("临时升级.tmp") in copy mode with an inherited pidfd of its own process;
// the copy waits for the old process to end, puts the new program from "~temp" in place with an
// atomic rename, removes "~temp" and starts the new program. Every path lies in the program folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline constexpr char kTempExeName[] = "临时升级.tmp";
inline constexpr char kUpdateFolderName[] = "~temp";

std::filesystem::path GetTempExePath(const std::filesystem::path& programFolder);
// Removes the temporary copy left by the last self-replacement; silent.
void DeleteTempExe(const std::filesystem::path& programFolder);

// Starts a program: argv[0] is the file to run. Keeps `keepFd` (>= 0) open in the child and adds
// the NAME=VALUE texts of `env` to the caller's environment. False when it could not be started.
using ProgramSpawner = std::function<bool(const std::vector<std::string>& argv, int keepFd,
                                          const std::vector<std::string>& env)>;
// Starts the program detached from the caller (own session).
bool SpawnDetached(const std::vector<std::string>& argv, int keepFd,
                   const std::vector<std::string>& env = {});

// The copy's environment variable with the program version recorded before the update, which the
// copy puts back into "kvrVersion" when the new program cannot be put in place.
inline constexpr char kReplacedVersionVariable[] = "KVR_REPLACED_VERSION";

// True when `path` is the executable file of this process (the same file, not merely the name).
bool IsRunningExecutable(const std::filesystem::path& path);

// The running side: copies `runningProgram` to the temporary copy and starts it as
//   临时升级.tmp cpy <pidfd of pid> <runningProgram> <file name of newProgram>
// runningProgram must lie directly in programFolder and newProgram directly in its "~temp".
// `installedVersion` (may be empty) goes to the copy for a failed replacement. False, with nothing
// started, when a path is refused, the copy fails or the start fails.
bool StartSelfReplace(const std::filesystem::path& programFolder, const std::filesystem::path& runningProgram,
                      const std::filesystem::path& newProgram, int pid,
                      const std::wstring& installedVersion = {}, const ProgramSpawner& spawn = SpawnDetached);

enum class CopyOutcome {
    Replaced,       // the new program is in place and was started
    RefusedHandle,  // the handle text is no number or names no process handle: nothing touched
    RefusedPath,    // a path is not the program folder's: nothing touched
    WaitTimedOut,   // the old process did not end within the bound: nothing touched
    CopyFailed,     // the new program could not be put in place: old program kept and started again
    MissingArgs,    // too few arguments: nothing touched
};

struct CopyModeArgs {
    std::wstring handleText;      // decimal number of the inherited pidfd
    std::wstring oldProgram;      // full path of the program being replaced
    std::wstring newProgramName;  // file name of the new program in "~temp"
};

// The copy mode: waits (bounded) on the pidfd, then replaces the program as said above. The
// program folder is the copy's own (GetAppDir); paths on the command line outside it are refused.
CopyOutcome RunSelfReplaceCopy(const CopyModeArgs& args, const std::filesystem::path& programFolder,
                               std::chrono::milliseconds waitBound,
                               const ProgramSpawner& spawn = SpawnDetached);

// The copy mode of the command line ("cpy" as argument 1) with arguments 2, 3 and 4, in the
// program folder GetAppDir names; with fewer arguments it touches no file and starts nothing.
// When the old program stays, "kvrVersion" gets back the version the running program handed over.
CopyOutcome RunCopyModeCommand(const std::vector<std::wstring>& args,
                               const ProgramSpawner& spawn = SpawnDetached);

// Writes `source` as `target` through a temporary file beside it that gets `mode` and is renamed
// over the target. False, with the target untouched and no temporary file left, on any failure or
// when the result would not be executable.
bool PlaceExecutable(const std::filesystem::path& source, const std::filesystem::path& target, unsigned mode);
