/*
 * Installs pack records into the program folder in three passes. The first pass classifies every
 * record and refuses the whole pack before the disk is touched. The second writes each file record
 * to "~temp/~new/<index>" and the program record to "~temp/<programName>", reporting progress. The
 * third handles steps in record order: it makes the missing folders, moves any existing entry to
 * "~temp/~old/<index>", then moves the staged file in; a deletion stops after the move aside. The
 * first failure makes Undo walk the steps back, so the folder ends as it was or as the whole pack
 * left it.
 */
#include "service/update/update_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/confined_path.h"
#include "platform/text/text_codec.h"

namespace fs = std::filesystem;

namespace {

// One non-program record on its way in; Undo reads only backedUp, placed and madeFolders, so a
// step that failed part way is undone exactly as far as it got.
struct Step {
    const PackRecord* record = nullptr;
    RecordTarget target;
    fs::path staged;  // the new file in "~temp"
    fs::path backup;  // where the replaced or deleted entry went
    bool backedUp = false;
    bool placed = false;
    std::vector<fs::path> madeFolders;  // made for the target, deepest last
};

// Loops because write may take fewer bytes than asked. A result of zero or below ends with false.
// The mode takes effect only when the file is created, which holds for the fresh "~temp" files
// staged here. The result of close is returned so a late write error still fails.
bool WriteWholeFile(const fs::path& path, std::string_view data, fs::perms mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return close(fd) == 0;
}

// symlink_status does not follow links, so a link counts as existing even when it dangles and is
// itself moved aside; a lookup error counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Makes the folders along `folder` that are missing, noting each one made.
bool MakeFolders(const fs::path& root, const fs::path& relativeFolder, std::vector<fs::path>& made) {
    fs::path current = root;
    for (const fs::path& part : relativeFolder) {
        current /= part;
        std::error_code ec;
        // A part that is a link, even to a folder, is not a directory by symlink_status and fails
        // the step. With root /p and a/b where /p/a exists, only /p/a/b is made and noted.
        const fs::file_status status = fs::symlink_status(current, ec);
        if (status.type() == fs::file_type::directory) continue;
        if (status.type() != fs::file_type::not_found) return false;
        if (!fs::create_directory(current, ec) || ec) return false;
        made.push_back(current);
    }
    return true;
}

// Puts back everything the steps changed, newest first; false when something could not be put back
// (its backup then stays in "~temp").
bool Undo(const fs::path& folder, std::vector<Step>& steps) {
    // Newest first matters when two records name the same target. The later step moved the earlier
    // step's new file into its own backup, so restoring it first lets the earlier step remove that
    // file and bring back the original.
    bool whole = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        std::error_code ec;
        const fs::path target = folder / step->target.relative;
        if (step->placed && !fs::remove(target, ec)) whole = false;
        if (step->backedUp) {
            fs::rename(step->backup, target, ec);
            if (ec) whole = false;
        }
        // Only empty folders can be removed, so a folder that still holds other entries stays;
        // this failure does not clear `whole`.
        for (auto made = step->madeFolders.rbegin(); made != step->madeFolders.rend(); ++made)
            fs::remove(*made, ec);
    }
    return whole;
}

// removeTemp is false when Undo could not put something back, so the backups that are still in
// "~temp" are kept rather than deleted.
InstallOutcome Fail(const fs::path& temp, std::string& error, std::string message, bool removeTemp = true) {
    error = std::move(message);
    if (removeTemp) {
        std::error_code ec;
        fs::remove_all(temp, ec);
    }
    return InstallOutcome::Failed;
}

}  // namespace

InstallOutcome InstallPack(const InstallRequest& request, const std::vector<PackRecord>& records,
                           std::string& error) {
    const fs::path& folder = request.programFolder;
    const fs::path temp = folder / "~temp";
    std::vector<Step> steps;
    const PackRecord* program = nullptr;
    // The progress total counts file and program data only, since a deletion writes nothing to
    // "~temp".
    size_t total = 0;
    for (const PackRecord& record : records) {
        const RecordTarget target = ClassifyRecord(record.name, request.programName);
        if (target.kind == RecordKind::Refused) {
            error = "refused record name \"" + kvr::WideToUtf8(record.name) + "\"";
            return InstallOutcome::Failed;
        }
        // The name is confined as text; a linked folder on its way would still lead elsewhere.
        if (target.kind != RecordKind::Program && !HasPlainFolders(folder, target.relative)) {
            error = "record \"" + kvr::WideToUtf8(record.name) + "\" leads through a link or a file";
            return InstallOutcome::Failed;
        }
        if (target.kind == RecordKind::Program) {
            // Only the first program record counts, as the copy takes one file.
            if (program == nullptr) program = &record;
            continue;
        }
        // A deletion gets a step too, so that the entry it moves aside can be restored.
        steps.push_back({&record, target, {}, {}, false, false, {}});
        if (target.kind == RecordKind::File) total += record.data.size();
    }
    if (program != nullptr) total += program->data.size();

    std::error_code ec;
    // Removes what an earlier run left in "~temp", so the index-named files below never meet stale
    // ones.
    if (Exists(temp)) fs::remove_all(temp, ec);
    if (ec || !fs::create_directory(temp, ec) || !fs::create_directory(temp / "~new", ec) ||
        !fs::create_directory(temp / "~old", ec)) {
        return Fail(temp, error, "cannot make the folder ~temp");
    }

    size_t written = 0;
    const auto stage = [&](const fs::path& path, std::string_view data, fs::perms mode) {
        if (!WriteWholeFile(path, data, mode)) return false;
        written += data.size();
        if (request.progress) request.progress(written, total);
        return true;
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& step = steps[i];
        // Backups are named by step index, so two records for the same target never share a backup
        // file.
        step.backup = temp / "~old" / std::to_string(i);
        if (step.target.kind != RecordKind::File) continue;
        step.staged = temp / "~new" / std::to_string(i);
        // A replaced file keeps its mode, so a library or tool stays as executable as it was.
        fs::perms mode =
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
        // When the target is missing, the error leaves the default mode in place.
        const fs::file_status old = fs::status(folder / step.target.relative, ec);
        if (!ec && old.type() == fs::file_type::regular) mode = old.permissions() & fs::perms::mask;
        if (!stage(step.staged, step.record->data, mode)) {
            return Fail(temp, error, "cannot write " + step.staged.string());
        }
    }
    const fs::path newProgram = temp / WidePath(request.programName);
    if (program != nullptr && !stage(newProgram, program->data,
                                     fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec)) {
        return Fail(temp, error, "cannot write " + newProgram.string());
    }

    std::string failure;
    // The loop stops at the first failure. Later steps then have neither flag set, and Undo leaves
    // them alone.
    for (Step& step : steps) {
        const fs::path target = folder / step.target.relative;
        if (step.target.kind == RecordKind::File &&
            !MakeFolders(folder, step.target.relative.parent_path(), step.madeFolders)) {
            failure = "cannot make the folders of " + target.string();
            break;
        }
        if (Exists(target)) {
            fs::rename(target, step.backup, ec);
            if (ec) {
                failure = "cannot move aside " + target.string() + ": " + ec.message();
                break;
            }
            step.backedUp = true;
        }
        if (step.target.kind == RecordKind::File) {
            fs::rename(step.staged, target, ec);
            if (ec) {
                failure = "cannot put " + target.string() + " in place: " + ec.message();
                break;
            }
            step.placed = true;
        }
    }
    // The copy is started only once every other step is in place, and its refusal is treated like
    // any other failure. Without a program record, no copy is started.
    if (failure.empty() && program != nullptr &&
        !(request.startSelfReplace && request.startSelfReplace(newProgram))) {
        failure = "cannot start the copy that replaces the program";
    }
    if (!failure.empty()) {
        const bool undone = Undo(folder, steps);
        return Fail(temp, error, undone ? failure : failure + "; some replaced files stay in ~temp", undone);
    }
    // The backups go only after success. With a program record, "~temp" itself stays, because it
    // holds the new program that the copy moves into place.
    fs::remove_all(temp / "~old", ec);
    fs::remove_all(temp / "~new", ec);
    if (program == nullptr) fs::remove_all(temp, ec);
    return program != nullptr ? InstallOutcome::Replacing : InstallOutcome::Installed;
}
