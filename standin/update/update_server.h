// The stand-in update server: HTTP/1.1 on 127.0.0.1, several GETs per kept-alive connection, serving
// the version texts, packs and their ".sig" files under "/update/kvr/" from one data folder. Its
// Ed25519 key pair lives in the folder's "keys/" (made on first start, secret key 0600); MakePack
// builds and signs a pack from a folder. Tests start it in-process on an ephemeral port and script it
// through the content service's test controls (keyed by file name) and SetPieces.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standin/service/test_control.h"

namespace kvr::standin {

struct UpdateKeyPair {
    std::array<unsigned char, 32> publicKey{};
    std::array<unsigned char, 64> secretKey{};
};

// Reads the key pair of dataDir/keys/, making it when there is none. False with a message when the
// files cannot be read or written, or the secret key file is readable by others.
bool LoadOrCreateKeyPair(const std::filesystem::path& dataDir, UpdateKeyPair& keys, std::string& error);
std::string PublicKeyHex(const UpdateKeyPair& keys);

// The detached signature of the bytes.
std::string SignBytes(const UpdateKeyPair& keys, const std::string& bytes);

// One pack record: the name as 256 bytes of UTF-16LE, the int32 length and the data.
std::string PackRecordBytes(const std::wstring& name, const std::string& data);
std::string GzipBytes(const std::string& bytes);

struct PackSource {
    std::filesystem::path folder;         // every regular file below it becomes a record
    std::vector<std::wstring> deletions;  // relative paths ("lib/old") that become "del_" records
    std::string packName;                 // file name in the data folder
    std::wstring version;                 // written as softwareVer into kvr_latestVersion.txt
};

// Writes dataDir/<packName> (gzip), its ".sig" and kvr_latestVersion.txt. False with a message when a
// file name holds "-" (packs map "-" to folders) or anything cannot be read or written.
bool MakePack(const std::filesystem::path& dataDir, const UpdateKeyPair& keys, const PackSource& source,
              std::string& error);

// The version texts a fresh data folder starts with, so that the program finds no update.
void SeedVersionTexts(const std::filesystem::path& dataDir);

class UpdateServer {
  public:
    explicit UpdateServer(std::filesystem::path dataDir,
                          std::function<void(const std::string&)> log = nullptr);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool Start(int port, std::string& error);
    void Stop();
    int Port() const { return port_; }

    // Per file name: HttpError (that status with an HTML page), CloseAfterHeaders (the header and half
    // of the body, then the connection closes), Delay, Value (script.value.text as a 200 body).
    // Every request is recorded under its file name with the raw request bytes as body.
    TestControl& Control() { return control_; }
    // Writes every answer in pieces of this many bytes with a short pause between (0: whole).
    void SetPieces(size_t bytes) { pieces_ = bytes; }
    // The connections accepted so far.
    int Connections() const { return connections_.load(); }

  private:
    void AcceptLoop();
    void Serve(int fd);
    bool Answer(int fd, const std::string& name, bool& keepOpen);
    bool Send(int fd, const std::string& bytes);

    std::filesystem::path dataDir_;
    std::function<void(const std::string&)> log_;
    TestControl control_;
    std::atomic<size_t> pieces_{0};
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;
    std::mutex lock_;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> threads_;
    std::set<int> open_;
};

}  // namespace kvr::standin
