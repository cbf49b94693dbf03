#include "service/reslib/res_lib.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/files/app_dir.h"
#include "platform/files/atomic_file.h"
#include "platform/log/zt_log.h"
#include "service/reslib/res_kinds.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kIndexExt[] = L".kvr";
const wchar_t kDamagedExt[] = L".kvr.damaged";

std::wstring WithSlash(std::wstring dir) {
    if (!dir.empty() && dir.back() != L'/') dir += L'/';
    return dir;
}

}  // namespace

ZtResLib::ZtResLib(const std::wstring& rootDir) : m_rootDir(WithSlash(rootDir)) {
    std::error_code ec;
    if (!m_rootDir.empty()) fs::create_directories(WidePath(m_rootDir), ec);
}

ZtResLib::~ZtResLib() {
    SaveAll();
    DeleteResources();
}

ZtResource* ZtResLib::FindResource(const std::wstring& name) const {
    auto it = m_resources.find(name);
    return it == m_resources.end() ? nullptr : it->second.get();
}

bool ZtResLib::PutText(const std::wstring& name, const std::wstring& key, const std::wstring& text) {
    ZtResource* res = FindResource(name);
    return res != nullptr && res->StoreText(key, text);
}

bool ZtResLib::PutData(const std::wstring& name, const std::wstring& key, const unsigned char* bytes,
                       size_t length) {
    ZtResource* res = FindResource(name);
    return res != nullptr && res->StoreData(key, bytes, length);
}

bool ZtResLib::GetText(const std::wstring& name, const std::wstring& key, std::wstring& text) {
    ZtResource* res = FindResource(name);
    return res != nullptr && res->GetText(key, text);
}

std::unique_ptr<unsigned char[]> ZtResLib::GetData(const std::wstring& name, const std::wstring& key,
                                                   size_t& length) {
    length = 0;
    ZtResource* res = FindResource(name);
    return res == nullptr ? nullptr : res->GetData(key, length);
}

bool ZtResLib::IsOutOfDate(const std::wstring& name, const std::wstring& key) {
    ZtResource* res = FindResource(name);
    return res != nullptr && res->IsOutOfDate(key);
}

void ZtResLib::CreateResources() {
    for (const auto& [name, kind] : m_kinds) {
        if (m_resources.count(name) != 0 && m_resources[name]) continue;
        if (auto res = MakeResource(kind, name)) m_resources[name] = std::move(res);
    }
}

std::unique_ptr<ZtResource> ZtResLib::MakeResource(int kind, const std::wstring& name) {
    switch (kind) {
        case kFileResource: {
            // Picture keys must never name one of the library's own files.
            std::set<std::wstring> reserved;
            for (const auto& [other, otherKind] : m_kinds) {
                reserved.insert(other + kIndexExt);
                reserved.insert(other + kDamagedExt);
                if (otherKind == kDiscResource) reserved.insert(other + L"Data.kvr");
            }
            return std::make_unique<ZtFileResource>(name, m_rootDir, std::move(reserved));
        }
        case kTextResource:
            return std::make_unique<ZtTextResource>(name);
        case kDiscResource:
            return std::make_unique<ZtDiscResouce>(name, m_rootDir);
        default:
            return nullptr;
    }
}

void ZtResLib::DeleteResources() {
    for (auto& [name, res] : m_resources) res.reset();
}

void ZtResLib::SaveAll() {
    SaveResources(false);
}

void ZtResLib::Close() {
    SaveResources(true);
}

void ZtResLib::SaveResources(bool closing) {
    for (const auto& [name, res] : m_resources) {
        if (!res) continue;
        // Late users on other threads wait while the resource is written; a closing one keeps the
        // lock from the last save to the close, so no change slips in between unsaved.
        std::lock_guard guard(res->Lock());
        if (res->IsClosed()) continue;
        SaveResource(name, *res);
        if (closing) res->Close();
    }
}

void ZtResLib::SaveResource(const std::wstring& name, ZtResource& res) {
    const fs::path path = WidePath(m_rootDir + name + kIndexExt);
    std::error_code ec;
    if (m_damagedIndexes.count(name) != 0) {
        // The entries after the damage are lost to the program, not to whoever repairs the file.
        const fs::path kept = WidePath(m_rootDir + name + kDamagedExt);
        fs::rename(path, kept, ec);
        if (ec && fs::exists(path)) {
            g_log.WriteLine(L"无法保留损坏的资源索引文件，索引未写入：" + PathToWide(path));
            res.SaveOutOfDate();
            return;
        }
        SyncPath(WidePath(m_rootDir));
        g_log.WriteLine(L"损坏的资源索引文件已保留为：" + PathToWide(kept));
        m_damagedIndexes.erase(name);
    }
    // The index must never point past what its data file holds on the disk.
    if (!res.SyncData()) {
        res.SaveOutOfDate();
        return;
    }
    std::ostringstream index;
    // Through a temporary file of this save's own, so that a crash leaves the old index or the
    // new one, and two saves (another process's too) never write into one file.
    if (res.SaveIndex(index)) {
        ReplaceFileAtomically(path, index.str());
    } else {
        // A resource with nothing to write has no index.
        fs::remove(path, ec);
    }
    res.SaveOutOfDate();
}

void ZtResLib::LoadAll() {
    for (const auto& [name, res] : m_resources) {
        if (!res) continue;
        const std::wstring path = m_rootDir + name + kIndexExt;
        std::ifstream in(WidePath(path), std::ios::binary);
        if (!in) continue;
        res->LoadIndex(in);
        if (res->IsDamaged()) {
            g_log.WriteLine(L"资源索引文件已损坏，只读入了损坏处之前的条目：" + path);
            m_damagedIndexes.insert(name);
        }
    }
}

// Without a program folder the library falls back to a folder of the same name in the working one.
KVRResLib::KVRResLib() : KVRResLib(GetResLibDir().empty() ? std::wstring(L"KVRResLib/") : GetResLibDir()) {}

KVRResLib::KVRResLib(const std::wstring& rootDir) : ZtResLib(rootDir) {
    RegisterResources();
    CreateResources();
    LoadAll();
}

KVRResLib::~KVRResLib() = default;

void KVRResLib::RegisterResources() {
    m_kinds[L"pic"] = kFileResource;
    m_kinds[L"mh"] = kDiscResource;
    m_kinds[L"lk"] = kDiscResource;
    m_kinds[L"hzbh"] = kTextResource;
    m_kinds[L"hzpy"] = kTextResource;
    m_kinds[L"catagery"] = kTextResource;
    m_kinds[L"content"] = kTextResource;
}

KVRResLib& GlobalResLib() {
    static KVRResLib lib;
    return lib;
}
