/*
 * Keeps up to kRememberedSlots accounts, most recent first, with names stored scrambled under
 * numbered profile sections and passwords only in the keyring. Load reads names back, drops
 * unusable ones and fetches passwords. Promote moves the account just logged in to slot 0. Save
 * writes all names and then updates only slot 0's keyring entry.
 */
#include "shell/login/remembered_logins.h"

#include "platform/log/zt_log.h"
#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "shell/login/password_keyring.h"

const std::wstring kProfileKeyPath = L"Software\\qorv\\Qorv凯瓦隆软件\\";

namespace {

constexpr unsigned short kMultiplier = 0x3B1D;
constexpr unsigned short kAddend = 0x1F2B;

// The scrambled form holds one byte per letter pair. A name within Latin-1 keeps its stored form of
// one byte per character; any other name is kept as UTF-8, so a Chinese user name comes back whole.
std::string ScrambledBytesOf(const std::wstring& clear) {
    std::string bytes;
    for (const wchar_t c : clear) {
        // A single character above 0xFF switches the whole name to UTF-8; otherwise each character
        // becomes one byte.
        if (static_cast<unsigned long>(c) > 0xFF) return kvr::WideToUtf8(clear);
        bytes += static_cast<char>(c);
    }
    return bytes;
}

bool IsMultiByteUtf8(const std::string& bytes) {
    bool multiByte = false;
    // For example, "ab" is all single bytes and gives false, so it is read as Latin-1, while the
    // bytes E4 B8 AD form one valid 3-byte sequence and give true.
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 0;
        } else if (lead >= 0xC2) {
            length = 2;
        } else if (lead >= 0x80) {
            length = 0;
        }
        // Any invalid lead byte or truncated sequence means the bytes are not UTF-8, and they are
        // kept one byte per character.
        if (length == 0 || i + length > bytes.size()) return false;
        for (size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(bytes[i + j]) & 0xC0) != 0x80) return false;
        }
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

std::wstring TextOfScrambledBytes(const std::string& bytes) {
    if (IsMultiByteUtf8(bytes)) return kvr::Utf8ToWide(bytes);
    std::wstring text;
    for (const char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
}

std::wstring SectionOf(int slot) {
    // Slots are numbered from 1 in the key, so slot 0 is the "USER#1" section.
    return kProfileKeyPath + L"USER#" + std::to_wstring(slot + 1) + L"\\";
}

}  // namespace

std::wstring ScrambleText(const std::wstring& clear, unsigned short startKey) {
    unsigned short k = startKey;
    std::wstring out;
    const std::string bytes = ScrambledBytesOf(clear);
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const unsigned short o = static_cast<unsigned short>(static_cast<unsigned char>(c) ^ (k >> 8));
        const unsigned b = o & 0xFF;
        k = static_cast<unsigned short>((b + k) * kMultiplier + kAddend);
        // Each byte b becomes two letters, b / 26 and b % 26; for example, b = 200 gives 7 and 18,
        // that is "HS".
        out += static_cast<wchar_t>(L'A' + b / 26);
        out += static_cast<wchar_t>(L'A' + b % 26);
    }
    return out;
}

std::wstring UnscrambleText(const std::wstring& scrambled, unsigned short startKey) {
    unsigned short k = startKey;
    std::string bytes;
    // A trailing odd letter is ignored, and each pair is masked to one byte before the key
    // advances exactly as it did in ScrambleText.
    for (size_t i = 0; i + 1 < scrambled.size(); i += 2) {
        const unsigned b =
            static_cast<unsigned>((scrambled[i] - L'A') * 26 + (scrambled[i + 1] - L'A')) & 0xFF;
        bytes += static_cast<char>((b ^ (k >> 8)) & 0xFF);
        k = static_cast<unsigned short>((b + k) * kMultiplier + kAddend);
    }
    return TextOfScrambledBytes(bytes);
}

bool IsUsableUserName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F || c == L'/' || c == L'\\') return false;
    }
    return true;
}

void RememberedLogins::Load() {
    for (int n = 0; n < kRememberedSlots; ++n) {
        std::wstring stored;
        names[n].clear();
        passwords[n].clear();
        if (ReadRegString(SectionOf(n), L"USERNAME", stored))
            names[n] = UnscrambleText(stored, kScrambleStartKey);
        // A tampered profile must not hand a path-like name to the login.
        if (!names[n].empty() && !IsUsableUserName(names[n])) names[n].clear();
        // A failed keyring read leaves the password empty, so only the name is remembered.
        if (!names[n].empty() && keyring_ != nullptr) keyring_->Read(names[n], passwords[n]);
    }
}

void RememberedLogins::Promote(const std::wstring& name, const std::wstring& password, bool remember) {
    // An unknown name takes the last slot's place, so the oldest entry drops off. For example,
    // promoting the name in slot 2 shifts slots 0 and 1 down by one and puts it first.
    int found = kRememberedSlots - 1;
    for (int n = 0; n < kRememberedSlots; ++n) {
        if (names[n] == name) {
            found = n;
            break;
        }
    }
    for (int n = found; n > 0; --n) {
        names[n] = names[n - 1];
        passwords[n] = passwords[n - 1];
    }
    names[0] = name;
    // forgetPassword_ makes Save delete any keyring entry for this name when remember is off.
    passwords[0] = remember ? password : std::wstring();
    forgetPassword_ = !remember;
}

bool RememberedLogins::Save() {
    for (int n = 0; n < kRememberedSlots; ++n) {
        if (names[n].empty()) continue;
        const std::wstring section = SectionOf(n);
        CreateRegKey(section);
        WriteRegString(section, ScrambleText(names[n], kScrambleStartKey), L"USERNAME");
        // Passwords never go to the settings file; an old entry is overwritten with empty text.
        WriteRegString(section, L"", L"USERPW");
    }
    // Only slot 0's password is written or removed; the keyring entries of the other slots are not
    // changed.
    if (names[0].empty()) return true;
    if (!passwords[0].empty()) {
        if (keyring_ != nullptr && keyring_->Write(names[0], passwords[0])) return true;
        g_log.WriteLine(L"No keyring answered: the password is not remembered, only the name.");
        return false;
    }
    // The keyring entry is removed only when the last Promote turned remember off.
    if (forgetPassword_ && keyring_ != nullptr) keyring_->Remove(names[0]);
    return true;
}
