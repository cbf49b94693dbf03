#include "standin/update/update_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/files/atomic_file.h"
#include "platform/files/confined_path.h"
#include "platform/text/text_codec.h"
#include "standin/service/http_exchange.h"

namespace kvr::standin {
namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "/update/kvr/";
constexpr int kIdleSeconds = 30;
constexpr size_t kMaxConnections = 32;

bool ReadAll(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 15]);
    }
    return hex;
}

bool WriteSecretFile(const fs::path& path, const unsigned char* bytes, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = write(fd, bytes, size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

std::string Response(int status, const std::string& body) {
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace

bool LoadOrCreateKeyPair(const fs::path& dataDir, UpdateKeyPair& keys, std::string& error) {
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return false;
    }
    const fs::path folder = dataDir / "keys";
    const fs::path secretPath = folder / "update_key";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, ec);
    struct stat info {};
    if (stat(secretPath.c_str(), &info) == 0) {
        if ((info.st_mode & 077) != 0) {
            error = secretPath.string() + " may be read by others; make it 0600";
            return false;
        }
        std::string secret;
        if (!ReadAll(secretPath, secret) || secret.size() != keys.secretKey.size()) {
            error = "cannot read the key in " + secretPath.string();
            return false;
        }
        std::copy(secret.begin(), secret.end(), keys.secretKey.begin());
        sodium_memzero(secret.data(), secret.size());
        crypto_sign_ed25519_sk_to_pk(keys.publicKey.data(), keys.secretKey.data());
        return true;
    }
    crypto_sign_keypair(keys.publicKey.data(), keys.secretKey.data());
    if (!WriteSecretFile(secretPath, keys.secretKey.data(), keys.secretKey.size()) ||
        !ReplaceFileAtomically(folder / "update_key.pub", PublicKeyHex(keys) + "\n")) {
        error = "cannot write the key pair into " + folder.string();
        return false;
    }
    return true;
}

std::string PublicKeyHex(const UpdateKeyPair& keys) {
    return Hex(keys.publicKey.data(), keys.publicKey.size());
}

std::string SignBytes(const UpdateKeyPair& keys, const std::string& bytes) {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         keys.secretKey.data());
    return signature;
}

std::string PackRecordBytes(const std::wstring& name, const std::string& data) {
    std::string record = WideToUtf16LE(name);
    record.resize(256, '\0');
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    return record + data;
}

std::string GzipBytes(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool MakePack(const fs::path& dataDir, const UpdateKeyPair& keys, const PackSource& source,
              std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(source.folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), source.folder));
    }
    if (ec) {
        error = "cannot list " + source.folder.string();
        return false;
    }
    std::sort(files.begin(), files.end());
    std::string pack;
    for (const fs::path& file : files) {
        std::wstring name;
        for (const fs::path& part : file) {
            const std::wstring text = Utf8ToWide(part.string());
            if (text.find(L'-') != std::wstring::npos) {
                error = "\"" + file.string() + "\" has a \"-\", which a pack reads as a folder";
                return false;
            }
            name += (name.empty() ? L"" : L"-") + text;
        }
        std::string data;
        if (!ReadAll(source.folder / file, data)) {
            error = "cannot read " + file.string();
            return false;
        }
        pack += PackRecordBytes(name, data);
    }
    for (std::wstring deletion : source.deletions) {
        std::replace(deletion.begin(), deletion.end(), L'/', L'-');
        pack += PackRecordBytes(L"del_" + deletion, {});
    }
    fs::create_directories(dataDir, ec);
    const std::string packed = GzipBytes(pack);
    const std::string text =
        "softwareVer=" + WideToUtf8(source.version) + ",updatePack=" + source.packName + "\n";
    if (!ReplaceFileAtomically(dataDir / source.packName, packed) ||
        !ReplaceFileAtomically(dataDir / (source.packName + ".sig"), SignBytes(keys, packed)) ||
        !ReplaceFileAtomically(dataDir / "kvr_latestVersion.txt", text)) {
        error = "cannot write the pack into " + dataDir.string();
        return false;
    }
    return true;
}

void SeedVersionTexts(const fs::path& dataDir) {
    const std::pair<const char*, const char*> texts[] = {
        {"kvr_latestVersion.txt", "softwareVer=1 0 3,updatePack=\n"},
        {"kvr_latestVersionRes.txt", "resVersion=1 0 0,resDiscription=(updateDescription=())\n"},
        {"kvr_versioninfo.txt", "\n"},
    };
    for (const auto& [name, text] : texts) {
        if (!fs::exists(dataDir / name)) ReplaceFileAtomically(dataDir / name, text);
    }
}

UpdateServer::UpdateServer(fs::path dataDir, std::function<void(const std::string&)> log)
    : dataDir_(std::move(dataDir)), log_(std::move(log)) {}

UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start(int port, std::string& error) {
    if (!ListenOnLoopback(port, 16, listenFd_, wakePipe_, port_, error)) return false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void UpdateServer::Stop() {
    stopping_ = true;
    control_.Interrupt();
    if (wakePipe_[1] >= 0) (void)!write(wakePipe_[1], "x", 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard guard(lock_);
        for (const int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    for (Connection& connection : threads_) {
        if (connection.thread.joinable()) connection.thread.join();
    }
    threads_.clear();
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void UpdateServer::AcceptLoop() {
    while (!stopping_) {
        const int fd = AcceptConnection(listenFd_, wakePipe_[0], kIdleSeconds);
        if (fd < 0) return;
        std::lock_guard guard(lock_);
        if (open_.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        // Ended connections are joined here so that a long run keeps no thread objects behind.
        std::erase_if(threads_, [](Connection& connection) {
            if (!connection.done->load()) return false;
            connection.thread.join();
            return true;
        });
        open_.insert(fd);
        ++connections_;
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([this, fd, done] {
                                Serve(fd);
                                *done = true;
                            }),
                            done});
    }
}

void UpdateServer::Serve(int fd) {
    bool keepOpen = true;
    while (keepOpen && !stopping_) {
        HttpRequest request;
        if (ReadHttpRequest(fd, request) != HttpReadResult::Ok) break;
        std::string name;
        if (request.path.rfind(kPrefix, 0) == 0) name = request.path.substr(sizeof kPrefix - 1);
        ServiceRequest captured;
        captured.operation = name;
        control_.Record(name, captured, request.raw);
        if (request.method != "GET") {
            Send(fd, Response(405, HttpErrorPage(405)));
            break;
        }
        if (!Answer(fd, name, keepOpen)) break;
    }
    std::lock_guard guard(lock_);
    open_.erase(fd);
    close(fd);
}

bool UpdateServer::Answer(int fd, const std::string& name, bool& keepOpen) {
    const std::optional<Script> script = control_.TakeScript(name);
    if (script && script->kind == ScriptKind::Delay && !control_.Sleep(script->delay)) return false;
    if (script && script->kind == ScriptKind::HttpError) {
        if (log_) log_("GET " + name + " -> " + std::to_string(script->httpStatus) + " (scripted)");
        return Send(fd, Response(script->httpStatus, HttpErrorPage(script->httpStatus)));
    }
    std::string body;
    bool found = false;
    if (script && script->kind == ScriptKind::Value) {
        body = script->value.text;
        found = true;
    } else if (fs::path file; ConfineName(dataDir_, Utf8ToWide(name), file) && fs::is_regular_file(file)) {
        found = ReadAll(file, body);
    }
    if (!found) {
        if (log_) log_("GET " + name + " -> 404");
        return Send(fd, Response(404, HttpErrorPage(404)));
    }
    if (log_) log_("GET " + name + " -> 200 (" + std::to_string(body.size()) + " bytes)");
    const std::string answer = Response(200, body);
    if (script && script->kind == ScriptKind::CloseAfterHeaders) {
        keepOpen = false;
        Send(fd, answer.substr(0, answer.size() - body.size() + body.size() / 2));
        return false;
    }
    return Send(fd, answer);
}

bool UpdateServer::Send(int fd, const std::string& bytes) {
    const size_t piece = pieces_.load();
    if (piece == 0) return SendAll(fd, bytes);
    for (size_t pos = 0; pos < bytes.size(); pos += piece) {
        if (!SendAll(fd, bytes.substr(pos, piece))) return false;
        // Lets the peer see each piece in a receive of its own.
        if (!control_.Sleep(std::chrono::milliseconds(2))) return false;
    }
    return true;
}

}  // namespace kvr::standin
