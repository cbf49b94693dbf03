/*
 * Checks for and installs program updates. Settings come from the registry store and the
 * environment. Updater fetches three version texts, from the local update folder or over one HTTP
 * connection, parses them, and compares the offered software version with the recorded one; it
 * also applies a newer resource description to the resource library. RunUpdate depends on those
 * parsed fields: it reads or downloads the update pack and its signature, checks the signature
 * against the trusted keys, then unpacks and installs it, reporting 0–90 percent for the download
 * and 91–100 for extraction. RunUpdateCheck drives both steps on worker threads, joining each
 * before its results are read, and maps the outcome to one update result code.
 */
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/files/app_dir.h"
#include "platform/files/mapped_text_file.h"
#include "platform/settings/registry.h"
#include "platform/text/desc_text.h"
#include "platform/text/diagnostics.h"
#include "platform/text/string_helpers.h"
#include "platform/text/text_codec.h"
#include "service/reslib/res_lib.h"
#include "service/update/update_http.h"
#include "service/update/update_install.h"
#include "service/update/update_pack.h"
#include "service/update/update_version.h"
#include "service/update/updater.h"

namespace fs = std::filesystem;

namespace {

// 1 MiB caps a version text, both as an HTTP body and as a local file; the signature cap applies
// to .sig files.
constexpr size_t kMaxTextBytes = 1024 * 1024;
constexpr size_t kMaxSignatureBytes = 1024;
constexpr size_t kInfoLineBuffer = 1024;

std::wstring ReadSetting(const wchar_t* name) {
    std::wstring value;
    ReadRegString(g_regKeyPath, name, value);
    return value;
}

// When the first write fails, the key is created and the write is tried once more.
bool WriteSetting(const std::wstring& name, const std::wstring& value) {
    return WriteRegString(g_regKeyPath, value, name) ||
           (CreateRegKey(g_regKeyPath) && WriteRegString(g_regKeyPath, value, name));
}

// A pack name goes into a request line and a file name: plain characters only.
bool IsPlainPackName(const std::wstring& name) {
    // The size and leading-dot tests refuse empty names and names such as "." or "..". The loop
    // allows no slash, so the name stays inside the update folder: "kvr_2.1.pak" passes and
    // "a/b.pak" fails.
    if (name.empty() || name.size() > 200 || name.front() == L'.') return false;
    for (const wchar_t c : name) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'.' || c == L'_' || c == L'-' || c == L'~' || c == L'+';
        if (!plain) return false;
    }
    return true;
}

// One version text: the body of a 200 answer up to its first zero byte, in the ANSI code page; the
// error marker for anything else, an HTML page included.
std::wstring FetchText(UpdateConnection& connection, const std::string& name) {
    HttpAnswer answer;
    // The test for "HTML" is case-sensitive and looks anywhere in the body. A failed request, a
    // non-200 status and such a page all give the same marker.
    if (connection.Get(kUpdatePathPrefix + name, kMaxTextBytes, answer) != HttpFetch::Ok ||
        answer.status != 200 || answer.body.find("HTML") != std::string::npos) {
        return kUpdateErrorMarker;
    }
    // A zero byte and everything after it are dropped before the bytes are converted.
    const size_t zero = answer.body.find('\0');
    if (zero != std::string::npos) answer.body.resize(zero);
    return StringToWString(answer.body);
}

// A version text is one line: a server that ends its file with a line end must not put it into
// the pack name (the local files are read the same way).
std::wstring FirstLine(std::wstring text) {
    // With no CR or LF, find_first_of gives npos and the min keeps the whole text; "abc\r\n"
    // becomes "abc".
    text.resize(std::min(text.find_first_of(L"\r\n"), text.size()));
    return text;
}

bool ReadFileBytes(const fs::path& path, std::string& bytes, size_t cap) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    // The size is checked before reading so an oversized file is refused without loading it. The
    // byte count is checked again after reading because the file can grow in between.
    const auto size = fs::file_size(path, ec);
    if (ec || size > cap) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && bytes.size() <= cap;
}

// The first line of a local version file, without its line end; false when missing or empty.
bool ReadFirstLine(const fs::path& path, std::wstring& text) {
    std::string bytes;
    if (ReadFileBytes(path, bytes, kMaxTextBytes)) {
        // Only the first LF ends the line, and one CR before it is dropped, so LF and CR LF files
        // give the same text.
        bytes.resize(std::min(bytes.find('\n'), bytes.size()));
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        if (!bytes.empty()) {
            text = StringToWString(bytes);
            return true;
        }
    }
    // Any failure leaves the error marker in text, so later code sees the same value as for a
    // failed HTTP fetch.
    text = kUpdateErrorMarker;
    return false;
}

std::wstring ReadLocalVersionInfo(const fs::path& path) {
    MappedTextFile file;
    std::wstring text;
    if (!file.Open(MappedTextFile::kRead, PathToWide(path), MappedTextFile::kDetect)) return text;
    // Lines are collected up to the end of the file or the first empty line, each ending in CR LF,
    // the same shape NormalizeInfoLines gives an HTTP text. A file that cannot be opened gives an
    // empty description.
    std::wstring line;
    while (file.ReadLine(line) && !line.empty()) text += line + L"\r\n";
    file.Close();
    return text;
}

std::wstring RunningProgramName() {
    std::error_code ec;
    // The running executable's path is read from the /proc/self/exe link; when that fails, a fixed
    // name is used instead.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::wstring(L"KelVaRon") : PathToWide(self.filename());
}

fs::path DefaultLocalDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME/.local/share is used,
    // and with neither an empty path is returned. For example, HOME=/home/u gives
    // /home/u/.local/share/kelvaron/update/, where the trailing empty element adds the final
    // separator.
    if (data != nullptr && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return base / "kelvaron" / "update" / "";
}

}  // namespace

UpdateSettings ReadUpdateSettings() {
    UpdateSettings settings;
    // An unset host keeps the default host already in UpdateSettings.
    if (const std::wstring host = ReadSetting(kUpdateHostValue); !host.empty())
        settings.host = kvr::WideToUtf8(host);
    if (const std::string port = kvr::WideToUtf8(ReadSetting(kUpdatePortValue)); !port.empty()) {
        int value = 0;
        // The whole text must be the digits of a value from 1 to 65535: "8080" is taken, while
        // "80x", "0" or "70000" leave the default port.
        const auto parsed = std::from_chars(port.data(), port.data() + port.size(), value);
        if (parsed.ec == std::errc() && parsed.ptr == port.data() + port.size() && value > 0 &&
            value < 65536) {
            settings.port = value;
        }
    }
    const std::wstring localDir = ReadSetting(kUpdateLocalDirValue);
    // An empty folder setting falls back to the per-user data folder, which is itself empty when
    // no home is known.
    settings.localDir = localDir.empty() ? DefaultLocalDir() : WidePath(localDir);
    settings.trustedKeys = ReadSetting(kUpdatePublicKeyValue);
    std::wstring appDir;
    // programFolder keeps its default when the application folder cannot be found.
    if (GetAppDir(appDir)) settings.programFolder = WidePath(appDir);
    settings.programName = RunningProgramName();
    return settings;
}

// Turns an HTTP info text into CR LF lines. Each LF-ended line loses a trailing CR, an empty line
// ends the text, and a line of kInfoLineBuffer characters or more is cut to 1023 and ends the text
// without a line end. For example, "a\r\nb\n\nc" gives "a\r\nb\r\n".
std::wstring NormalizeInfoLines(const std::wstring& text) {
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        // A CR LF file's carriage return is part of the line end, not of the text shown.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) break;
        if (line.size() >= kInfoLineBuffer) {
            out += line.substr(0, kInfoLineBuffer - 1);
            break;
        }
        out += line + L"\r\n";
    }
    return out;
}

Updater::Updater(bool local, UpdateSettings settings) : local_(local), settings_(std::move(settings)) {}

// Runs the fetch and the decision in one call on this thread; a failed fetch gives -1.
int Updater::Check(std::wstring& description) {
    return Decide(FetchVersionTexts(), description);
}

// The description is set from info_ before the software decision. Resources are updated whatever
// that decision is, even when it is -1 because the software version is the error marker.
int Updater::Decide(bool fetched, std::wstring& description) {
    if (!fetched) return -1;
    ParseVersionTexts();
    description = info_;
    const int decided = DecideSoftware();
    UpdateResources();
    return decided;
}

bool Updater::FetchVersionTexts() {
    // info_ is cleared first so a failed fetch leaves no description from an earlier call.
    info_.clear();
    if (local_) {
        // Both version files must be read for the fetch to count. The info file is read even when
        // they are not, and it never makes the fetch fail.
        const bool read = ReadFirstLine(settings_.localDir / "kvr_latestVersion.txt", latest_) &&
                          ReadFirstLine(settings_.localDir / "kvr_latestVersionRes.txt", latestRes_);
        info_ = ReadLocalVersionInfo(settings_.localDir / "kvr_versioninfo.txt");
        return read;
    }
    // All three texts come over one connection, and stop_ lets a waiting read end early.
    UpdateConnection connection(settings_.host, settings_.port, settings_.timeout);
    connection.LimitAnswers(settings_.textLimit);
    connection.StopWhen(&stop_);
    if (!connection.Connect()) return false;
    // A missing software version stops before the other two requests are made; a failed info text
    // does not fail the fetch.
    latest_ = FirstLine(FetchText(connection, "kvr_latestVersion.txt"));
    if (latest_ == kUpdateErrorMarker) return false;
    latestRes_ = FirstLine(FetchText(connection, "kvr_latestVersionRes.txt"));
    if (latestRes_ == kUpdateErrorMarker) return false;
    info_ = NormalizeInfoLines(FetchText(connection, "kvr_versioninfo.txt"));
    return true;
}

void Updater::ParseVersionTexts() {
    // Each group of fields is read only when its text parses as a description; otherwise the
    // fields keep their earlier values.
    if (const auto map = ParseDescText(latest_)) {
        DescGetString(*map, L"softwareVer", softwareVer_);
        DescGetString(*map, L"updatePack", updatePack_);
    }
    if (const auto map = ParseDescText(latestRes_)) {
        DescGetString(*map, L"resVersion", resVersion_);
        DescGetString(*map, L"resDiscription", resDiscription_);
    }
}

int Updater::DecideSoftware() {
    // The error marker means there is no usable offer, so -1 is returned.
    if (softwareVer_ == kUpdateErrorMarker) return -1;
    installed_.clear();
    ReadRegString(g_regKeyPath, L"kvrVersion", installed_);
    // With a recorded version, the comparison's result is returned.
    if (!installed_.empty()) return CompareSoftwareVersion(installed_, softwareVer_, mandatory_);
    // With no recorded version, the offered one is recorded as installed and 0 is returned, so a
    // first run offers no update.
    if (!softwareVer_.empty()) WriteSetting(L"kvrVersion", softwareVer_);
    return 0;
}

void Updater::UpdateResources() {
    std::wstring installed;
    ReadRegString(g_regKeyPath, L"kvrResVersion", installed);
    // Resources change only when both versions are known and the offered one is newer. The new
    // version is recorded only after the library accepts the description, so a refused description
    // is tried again on the next check.
    if (installed.empty() || resVersion_.empty() || !IsNewerVersion(installed, resVersion_)) return;
    // A library set in the settings is used instead of the global one.
    KVRResLib& library = settings_.resLib != nullptr ? *settings_.resLib : GlobalResLib();
    if (library.ApplyUpdateDescription(resDiscription_)) WriteSetting(L"kvrResVersion", resVersion_);
}

UpdateOffer Updater::Offer(const std::wstring& description) const {
    return UpdateOffer{installed_, softwareVer_, mandatory_, description};
}

int Updater::Fail(std::string message) {
    error_ = std::move(message);
    kvr::ReportDiagnostic("update failed: " + error_);
    // A mandatory update gives the mandatory end code; any other update gives the skipped code.
    return mandatory_ ? kUpdateResultMandatoryEnd : kUpdateResultSkipped;
}

bool Updater::FetchPack(std::string& pack, std::string& signature, const UpdateProgress& progress) {
    UpdateConnection connection(settings_.host, settings_.port, settings_.timeout);
    // The pack connection has its own ceiling and a minimum rate over a window, and it stops on
    // cancel_ instead of stop_.
    connection.LimitAnswers(settings_.packLimit, settings_.packMinRate, settings_.packRateWindow);
    connection.StopWhen(&cancel_);
    if (!connection.Connect()) {
        error_ = "cannot connect to " + settings_.host + ":" + std::to_string(settings_.port);
        return false;
    }
    const std::string name = kvr::WideToUtf8(updatePack_);
    int shown = -1;
    HttpAnswer answer;
    const HttpFetch fetched =
        connection.Get(kUpdatePathPrefix + name, kMaxPackBytes, answer, [&](size_t received, size_t total) {
            // The download maps to 0–90 percent: 5 MB of 20 MB gives 22. The callback fires only
            // when the percent changes, and a zero total reports 90.
            const int percent = total == 0 ? 90 : static_cast<int>(received * 90 / total);
            if (percent != shown && progress) progress(percent, kDownloadingText);
            shown = percent;
        });
    if (fetched != HttpFetch::Ok || answer.status != 200) {
        error_ = "cannot download the pack " + name + " (status " + std::to_string(answer.status) + ")";
        return false;
    }
    // The body is swapped out so that answer can receive the signature next, on the same
    // connection.
    pack.swap(answer.body);
    if (connection.Get(kUpdatePathPrefix + name + ".sig", kMaxSignatureBytes, answer) != HttpFetch::Ok ||
        answer.status != 200) {
        error_ = "no signature for the pack " + name;
        return false;
    }
    signature.swap(answer.body);
    return true;
}

bool Updater::ReadLocalPack(std::string& pack, std::string& signature, const UpdateProgress& progress) {
    // The pack is read from the local folder under its plain name, and the signature from the same
    // path with .sig added.
    const fs::path source = settings_.localDir / WidePath(updatePack_);
    if (!ReadFileBytes(source, pack, kMaxPackBytes)) {
        error_ = "cannot read " + source.string();
        return false;
    }
    if (!ReadFileBytes(source.string() + ".sig", signature, kMaxSignatureBytes)) {
        error_ = "no signature for " + source.string();
        return false;
    }
    if (progress) progress(90, kDownloadingText);
    return true;
}

int Updater::RunUpdate(const UpdateProgress& progress) {
    // RunUpdate depends on the parsed version text, so Check or Decide must have run first.
    if (latest_.empty() || latest_ == kUpdateErrorMarker) return Fail("no version text");
    // The name goes into both a request path and a file path, so anything beyond the plain
    // characters ends the update here.
    if (!IsPlainPackName(updatePack_)) return Fail("the update pack name is not a plain file name");
    if (progress) progress(0, kDownloadingText);
    std::string pack;
    std::string signature;
    const bool got = local_ ? ReadLocalPack(pack, signature, progress) : FetchPack(pack, signature, progress);
    // Nothing is in the program folder before the installation below.
    if (cancel_) return Fail("the download was cancelled");
    // Cancel is tested before the fetch result, so a fetch ended through cancel_ reports the
    // cancel rather than its own error.
    if (!got) return Fail(error_);
    if (progress) progress(90, kDownloadingText);
    std::vector<UpdatePublicKey> keys;
    // An empty or unparsable key setting refuses every pack. The signature is checked on the
    // packed bytes, before anything is unpacked.
    if (!ParseTrustedKeys(settings_.trustedKeys, keys) || keys.empty())
        return Fail("no trusted update key is set");
    if (!VerifyPackSignature(pack, signature, keys)) return Fail("the pack's signature is not valid");
    std::string unpacked;
    if (!GunzipPack(pack, unpacked)) return Fail("the pack is damaged");
    // The packed bytes are freed once unpacked, so both copies are not held during installation.
    pack.clear();
    pack.shrink_to_fit();
    std::vector<PackRecord> records;
    if (!ParsePackRecords(unpacked, records)) return Fail("the pack's records are cut short");

    InstallRequest request;
    request.programFolder = settings_.programFolder;
    request.programName = settings_.programName;
    int shown = -1;
    request.progress = [&](size_t written, size_t total) {
        // Extraction maps to 91–100 percent: 3 of 9 bytes written gives 94, and a zero total gives
        // 100.
        const int percent = 91 + static_cast<int>(total == 0 ? 9 : written * 9 / total);
        if (percent != shown && progress) progress(percent, kExtractingText);
        shown = percent;
    };
    // When the running program itself must be replaced, the UI hook receives the folder, the
    // current program's path, the new program and this process id. Without a hook, the request
    // fails.
    request.startSelfReplace = [this](const fs::path& newProgram) {
        const auto& start = CurrentUpdateUi().startSelfReplace;
        return start && start(SelfReplaceRequest{settings_.programFolder,
                                                 settings_.programFolder / WidePath(settings_.programName),
                                                 newProgram, static_cast<int>(getpid())});
    };
    std::string error;
    const InstallOutcome outcome = InstallPack(request, records, error);
    if (outcome == InstallOutcome::Failed) return Fail(error);
    // The new version is recorded only after installation succeeds, including when the program is
    // still waiting to be replaced.
    WriteSetting(L"kvrVersion", softwareVer_);
    if (progress) progress(100, kExtractingText);
    return outcome == InstallOutcome::Replacing ? kUpdateResultReplacing : kUpdateResultInstalled;
}

UpdateWorker::~UpdateWorker() {
    // A started worker thread is joined before the worker's members go away.
    if (thread_.Joinable()) Wait();
}

void UpdateWorker::Start(const MsgTarget& window) {
    thread_.Start([this, window] {
        const int result = updater_.RunUpdate([&window](int percent, const std::wstring& text) {
            // The text pointer refers to the callback's argument, so it is valid only while this
            // call runs.
            SendMsg(window, ZTM_UPDATE_PROGRESS, static_cast<WPARAM>(percent),
                    reinterpret_cast<LPARAM>(text.c_str()));
        });
        // result_ is set before the result message is posted, so a window handling that message
        // can read Result().
        result_ = result;
        PostMsg(window, ZTM_UPDATE_RESULT, static_cast<WPARAM>(result), 0);
    });
}

void UpdateWorker::Wait() {
    thread_.Join();
}

VersionFetchWorker::~VersionFetchWorker() {
    // The fetch is stopped before joining, so destruction does not wait for a full fetch.
    if (thread_.Joinable()) {
        Stop();
        Wait();
    }
}

void VersionFetchWorker::Start(const MsgTarget& window) {
    thread_.Start([this, window] {
        fetched_ = updater_.FetchVersionTexts();
        // The message carries 1 for a fetch that succeeded and 0 otherwise.
        PostMsg(window, ZTM_UPDATE_RESULT, fetched_ ? 1 : 0, 0);
    });
}

void VersionFetchWorker::Wait() {
    // The fetch is bounded by its answer limits and ends within a stop slice once stopped.
    thread_.Join();
}

int RunUpdateCheck(Updater& updater, const UpdateUiHooks& hooks) {
    VersionFetchWorker fetch(updater);
    bool skipped = false;
    if (hooks.runCheckWindow) {
        // The check window runs the fetch and returns false when the user skips; the fetch is then
        // stopped and its result ignored.
        skipped = !hooks.runCheckWindow(fetch);
        if (skipped) fetch.Stop();
    } else {
        fetch.Start(MsgTarget());
    }
    // Joined in every case before Decide reads the texts the worker thread wrote.
    fetch.Wait();
    std::wstring description;
    const int checked = updater.Decide(!skipped && fetch.Fetched(), description);
    // Negative means no usable check, zero means no newer software, and positive means an offer to
    // ask about.
    if (checked < 0) return kUpdateResultSkipped;
    if (checked == 0) return kUpdateResultNone;
    // Declining, or having no question hook, gives the mandatory end code when the update is
    // mandatory and the skipped code otherwise.
    const int declined = updater.Mandatory() ? kUpdateResultMandatoryEnd : kUpdateResultSkipped;
    if (!hooks.askUpdate || !hooks.askUpdate(updater.Offer(description))) return declined;
    UpdateWorker worker(updater);
    if (hooks.runUpdateWindow) {
        hooks.runUpdateWindow(worker);
    } else {
        worker.Start(MsgTarget());
    }
    worker.Wait();
    // The worker's own result, whatever the window ended with.
    const int code = worker.Result();
    // Only codes from kUpdateResultInstalled to kUpdateResultSkipped are passed on; any other
    // value gives the declined code.
    return code >= kUpdateResultInstalled && code <= kUpdateResultSkipped ? code : declined;
}

// Reads the settings and runs the full check with the current UI hooks.
int CheckForUpdate(bool local) {
    Updater updater(local, ReadUpdateSettings());
    return RunUpdateCheck(updater, CurrentUpdateUi());
}
