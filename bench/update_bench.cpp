// Installing an update: verifying, un-gzipping and installing a signed 20 MiB pack of 500 files
// into a program folder, beside `tar -xzf` of the same files into an empty folder.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "service/update/update_install.h"
#include "service/update/update_pack.h"
#include "standin/update/update_server.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
constexpr size_t kFileBytes = 20 * 1024 * 1024 / kFiles;

struct Fixture {
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "kvr-bench-update-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        std::string error;
        if (!kvr::standin::LoadOrCreateKeyPair(root / "server", keys, error)) std::abort();
        // Files of the kind a program folder holds: text-like bytes that compress about as well.
        std::mt19937 random(7);
        std::string unpacked;
        for (int i = 0; i < kFiles; ++i) {
            std::string data(kFileBytes, '\0');
            for (char& c : data) c = static_cast<char>('a' + random() % 16);
            const std::string folder = "lib" + std::to_string(i % 10);
            const std::string name = "file" + std::to_string(i) + ".dat";
            fs::create_directories(root / "src" / folder);
            std::ofstream(root / "src" / folder / name, std::ios::binary) << data;
            unpacked += kvr::standin::PackRecordBytes(
                std::wstring(folder.begin(), folder.end()) + L"-" + std::wstring(name.begin(), name.end()),
                data);
        }
        pack = kvr::standin::GzipBytes(unpacked);
        signature = kvr::standin::SignBytes(keys, pack);
        key = keys.publicKey;
        const std::string tar =
            "tar -czf '" + (root / "files.tar.gz").string() + "' -C '" + (root / "src").string() + "' .";
        if (std::system(tar.c_str()) != 0) std::abort();
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    kvr::standin::UpdateKeyPair keys;
    UpdatePublicKey key{};
    std::string pack;
    std::string signature;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void ResetFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
}

void BM_VerifyAndInstallPack(benchmark::State& state) {
    Fixture& f = Shared();
    const fs::path program = f.root / "program";
    for (auto _ : state) {
        state.PauseTiming();
        ResetFolder(program);
        state.ResumeTiming();
        if (!VerifyPackSignature(f.pack, f.signature, {f.key})) state.SkipWithError("signature");
        std::string unpacked;
        std::vector<PackRecord> records;
        if (!GunzipPack(f.pack, unpacked) || !ParsePackRecords(unpacked, records))
            state.SkipWithError("pack");
        InstallRequest request;
        request.programFolder = program;
        request.programName = L"KelVaRon";
        std::string error;
        if (InstallPack(request, records, error) != InstallOutcome::Installed)
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles *
                            static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_VerifyAndInstallPack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same pack over an installed copy: every file is moved aside and replaced.
void BM_VerifyAndInstallPackOverOldFiles(benchmark::State& state) {
    Fixture& f = Shared();
    const fs::path program = f.root / "program";
    ResetFolder(program);
    for (auto _ : state) {
        if (!VerifyPackSignature(f.pack, f.signature, {f.key})) state.SkipWithError("signature");
        std::string unpacked;
        std::vector<PackRecord> records;
        if (!GunzipPack(f.pack, unpacked) || !ParsePackRecords(unpacked, records))
            state.SkipWithError("pack");
        InstallRequest request;
        request.programFolder = program;
        request.programName = L"KelVaRon";
        std::string error;
        if (InstallPack(request, records, error) != InstallOutcome::Installed)
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_VerifyAndInstallPackOverOldFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_TarExtract(benchmark::State& state) {
    Fixture& f = Shared();
    const fs::path target = f.root / "tar";
    const std::string command =
        "tar -xzf '" + (f.root / "files.tar.gz").string() + "' -C '" + target.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        ResetFolder(target);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("tar");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles *
                            static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
