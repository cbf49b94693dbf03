// Any bytes, read as an update pack: un-gzipped within a small cap, cut into records, each name
// classified and the pack installed into a scratch program folder. Nothing may land outside that
// folder, and the folder beside it stays as it was. The same bytes, read as version texts, go
// through the version parser and the comparison, which must agree with itself.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/text/desc_text.h"
#include "platform/text/text_codec.h"
#include "service/update/update_install.h"
#include "service/update/update_pack.h"
#include "service/update/update_version.h"
#include "tests/support/fuzz_home.h"

namespace fs = std::filesystem;

namespace {

void CheckVersions(const std::string& bytes) {
    const std::wstring text = kvr::Utf8ToWide(bytes);
    const size_t cut = text.find(L'\n');
    const std::wstring first = text.substr(0, cut);
    const std::wstring second = cut == std::wstring::npos ? std::wstring() : text.substr(cut + 1, 64);
    std::vector<std::uint32_t> a, b;
    if (ParseVersion(first, a) && ParseVersion(second, b) &&
        CompareVersions(a, b) != -CompareVersions(b, a)) {
        __builtin_trap();
    }
    bool mandatory = false;
    if (CompareSoftwareVersion(first, second, mandatory) == 1 &&
        CompareSoftwareVersion(second, first, mandatory) == 1) {
        __builtin_trap();
    }
    if (const auto map = ParseDescText(first)) {
        std::wstring version;
        DescGetString(*map, L"softwareVer", version);
        ParseVersion(version, a);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHome home("update");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckVersions(bytes);

    std::string unpacked;
    std::vector<PackRecord> records;
    if (!GunzipPack(bytes, unpacked, 4 * 1024 * 1024) || !ParsePackRecords(unpacked, records)) return 0;
    for (const PackRecord& record : records) {
        const RecordTarget target = ClassifyRecord(record.name, L"KelVaRon");
        if (target.kind != RecordKind::Refused &&
            (target.relative.empty() || target.relative.is_absolute() || *target.relative.begin() == "..")) {
            __builtin_trap();
        }
    }
    if (records.size() > 16) return 0;

    const fs::path program = home.path / "program";
    const fs::path beside = home.path / "beside";
    fs::create_directories(program);
    fs::create_directories(beside);
    std::FILE* marker = std::fopen((beside / "keep").c_str(), "w");
    std::fputs("keep", marker);
    std::fclose(marker);
    InstallRequest request;
    request.programFolder = program;
    request.programName = L"KelVaRon";
    request.startSelfReplace = [](const fs::path&) { return true; };
    std::string error;
    InstallPack(request, records, error);
    for (const auto& entry : fs::directory_iterator(home.path)) {
        const std::string name = entry.path().filename().string();
        if (name != "program" && name != "beside" && name != "config") __builtin_trap();
    }
    size_t besideEntries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(beside))
        besideEntries += entry.exists() ? 1 : 0;
    if (besideEntries != 1 || !fs::exists(beside / "keep")) __builtin_trap();
    std::error_code ec;
    fs::remove_all(program, ec);
    return 0;
}
