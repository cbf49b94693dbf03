#include "platform/settings/registry.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <mutex>

#include "platform/text/text_codec.h"

const std::wstring g_regKeyPath = L"Software\\qorv\\qokvr\\";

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

QSettings OpenStore() {
    return QSettings(ToQString(RegistryFilePath()), QSettings::IniFormat);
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
        base = L"/tmp";
    }
    return base + L"/qorv/registry.ini";
}

bool CreateRegKey(const std::wstring& keyPath) {
    std::lock_guard lock(StoreMutex());
    QSettings store = OpenStore();
    QString group = GroupOf(keyPath);
    if (!KeyExists(store, group)) store.setValue(group + QLatin1Char('/') + kKeyMarker, true);
    store.sync();
    return store.status() == QSettings::NoError;
}

bool ReadRegString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& out) {
    std::lock_guard lock(StoreMutex());
    QSettings store = OpenStore();
    QString key = GroupOf(keyPath) + QLatin1Char('/') + EscapeName(valueName);
    if (store.status() != QSettings::NoError || !store.contains(key)) return false;
    out = store.value(key).toString().toStdWString();
    return true;
}

bool WriteRegString(const std::wstring& keyPath, const std::wstring& text, const std::wstring& valueName) {
    std::lock_guard lock(StoreMutex());
    QSettings store = OpenStore();
    QString group = GroupOf(keyPath);
    if (store.status() != QSettings::NoError || !KeyExists(store, group)) return false;
    store.setValue(group + QLatin1Char('/') + EscapeName(valueName), ToQString(text));
    store.sync();
    return store.status() == QSettings::NoError;
}

void InitRegistryDefaults() {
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
    CreateRegKey(g_regKeyPath);
    for (const auto& [name, value] : kDefaults) {
        std::wstring current;
        if (!ReadRegString(g_regKeyPath, name, current)) WriteRegString(g_regKeyPath, value, name);
    }
}
