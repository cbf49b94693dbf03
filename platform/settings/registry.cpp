#include "platform/settings/registry.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/files/atomic_file.h"
#include "platform/text/text_codec.h"

const std::wstring g_regKeyPath = L"Software\\qorv\\qokvr\\";
const std::wstring kNoRegistryLocationMessage =
    L"无法保存设置：找不到用户的配置文件夹（XDG_CONFIG_HOME 和 HOME 都没有设置）。";

namespace {

// Marks a key that exists without values, as a registry key can.
const QString kKeyMarker = QStringLiteral(".key");

std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// "Software\qorv\qokvr\" becomes the settings group "Software/qorv/qokvr".
QString GroupOf(const std::wstring& keyPath) {
    QString group = ToQString(keyPath);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/'))) group.chop(1);
    while (group.startsWith(QLatin1Char('/'))) group.remove(0, 1);
    return group;
}

// Value names come from outside (user names): keep separators from opening sub-groups.
QString EscapeName(const std::wstring& name) {
    QString out;
    for (QChar c : ToQString(name)) {
        if (c == QLatin1Char('%') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Nothing is read or written without the user's own settings folder.
std::unique_ptr<QSettings> OpenStore() {
    const std::wstring path = RegistryFilePath();
    if (path.empty()) return nullptr;
    return std::make_unique<QSettings>(ToQString(path), QSettings::IniFormat);
}

bool KeyExists(QSettings& store, const QString& group) {
    store.beginGroup(group);
    bool exists = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
    store.endGroup();
    return exists;
}

}  // namespace

std::wstring RegistryFilePath() {
    std::wstring base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = kvr::Utf8ToWide(xdg);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = kvr::Utf8ToWide(home) + L"/.config";
    } else {
        // A shared folder such as /tmp is not the user's own: another user could create the file
        // first and feed the program its settings.
        return std::wstring();
    }
    return base + L"/qorv/registry.ini";
}

bool CheckRegistryLocation(std::wstring& message) {
    const std::wstring path = RegistryFilePath();
    if (path.empty()) {
        message = kNoRegistryLocationMessage;
        return false;
    }
    const std::wstring folder = path.substr(0, path.rfind(L'/'));
    if (MakeWritableFolder(kvr::WideToUtf8(folder))) return true;
    message = L"无法保存设置：配置文件夹“" + folder + L"”不能写入。";
    return false;
}

bool CreateRegKey(const std::wstring& keyPath) {
    std::lock_guard lock(StoreMutex());
    auto store = OpenStore();
    if (!store) return false;
    QString group = GroupOf(keyPath);
    if (!KeyExists(*store, group)) store->setValue(group + QLatin1Char('/') + kKeyMarker, true);
    store->sync();
    return store->status() == QSettings::NoError;
}

bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out) {
    std::lock_guard lock(StoreMutex());
    auto store = OpenStore();
    if (!store) return false;
    QString key = GroupOf(keyPath) + QLatin1Char('/') + EscapeName(valueName);
    if (store->status() != QSettings::NoError || !store->contains(key)) return false;
    out = store->value(key).toString().toStdWString();
    return true;
}

bool WriteRegString(const std::wstring& keyPath, const std::wstring& text, const std::wstring& valueName) {
    std::lock_guard lock(StoreMutex());
    auto store = OpenStore();
    if (!store) return false;
    QString group = GroupOf(keyPath);
    if (store->status() != QSettings::NoError || !KeyExists(*store, group)) return false;
    store->setValue(group + QLatin1Char('/') + EscapeName(valueName), ToQString(text));
    store->sync();
    return store->status() == QSettings::NoError;
}

bool InitRegistryDefaults() {
    static const std::pair<const wchar_t*, const wchar_t*> kDefaults[] = {
        {L"kvrVersion", L"1 0 3"},
        {L"kvrResVersion", L"1 0 0"},
        {L"kvrUpdate_mh", L"no record"},
        {L"kvrUpdate_lk", L"no record"},
        {L"kvrUpdate_pic", L"no record"},
        {L"kvrUpdate_content", L"no record"},
        {L"kvrUpdate_catagery", L"no record"},
        {L"kvrUpdate_hzbh", L"no record"},
        {L"kvrInstallPath", L"default"},
    };
    bool ok = CreateRegKey(g_regKeyPath);
    for (const auto& [name, value] : kDefaults) {
        std::wstring current;
        if (!ReadRegString(g_regKeyPath, name, current)) ok = WriteRegString(g_regKeyPath, value, name) && ok;
    }
    return ok;
}
