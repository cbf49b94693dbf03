/*
 * Converts wide text, held as whole code points, to and from UTF-8, UTF-16 units, UTF-16LE bytes
 * and GBK. UTF-8 and UTF-16 are encoded and decoded by hand, with invalid input becoming U+FFFD.
 * GBK goes through iconv, with UTF-8 in between, via IconvConvert. That function replaces each
 * piece iconv rejects and goes on, so a bad character never cuts the text short.
 */
#include "platform/text/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kvr {

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot start one.
int Utf8LeadLength(unsigned char b) {
    // C0 and C1 would only start overlong two-byte forms, F5 and up would start values past
    // U+10FFFF, and continuation bytes 80 to BF cannot lead; all of these give 0.
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Converts through iconv; input it cannot convert is replaced piece by piece: `skip` says how many
// input bytes one bad piece takes, `substitute` is written in its place. Counts the replacements.
std::string IconvConvert(const char* to, const char* from, std::string_view in,
                         size_t (*skip)(std::string_view), std::string_view substitute, size_t& replaced) {
    replaced = 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // A starting guess; room() grows the buffer whenever iconv runs out of space.
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // The write offset is saved and restored because resize may move the buffer.
    auto room = [&](size_t needed) {
        if (outLeft >= needed) return;
        size_t used = static_cast<size_t>(outPtr - out.data());
        out.resize(out.size() * 2 + needed);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
    };
    while (inLeft > 0) {
        // A call that does not fail has consumed all input, so the loop ends.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            // Output full: grow to more than twice the size and resume where iconv stopped.
            room(out.size());
            continue;
        }
        // EILSEQ or EINVAL (cut short at the end): replace one piece and go on after it.
        const size_t bad = std::min(inLeft, std::max<size_t>(1, skip(std::string_view(inPtr, inLeft))));
        inPtr += bad;
        inLeft -= bad;
        room(substitute.size());
        std::copy(substitute.begin(), substitute.end(), outPtr);
        outPtr += substitute.size();
        outLeft -= substitute.size();
        ++replaced;
        // Resets iconv's shift state so the next piece starts cleanly.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    // Trims the buffer to what was written.
    out.resize(static_cast<size_t>(outPtr - out.data()));
    return out;
}

// One UTF-8 character (the input is always well formed: it comes from WideToUtf8).
size_t Utf8CharLength(std::string_view bytes) {
    // Falls back to one byte for a byte that cannot lead, so progress is always made.
    return static_cast<size_t>(std::max(1, Utf8LeadLength(static_cast<unsigned char>(bytes.front()))));
}

// One byte: the byte after a bad lead byte may start the next character.
size_t OneByte(std::string_view) {
    return 1;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // UTF-8 cannot carry surrogates or values past U+10FFFF, so they become U+FFFD. Example:
    // U+00E9 gives C0|3 = C3, then 80|29 = A9.
    if (cp > 0x10FFFF || IsSurrogate(cp)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    // Surrogate values are written as single units unchanged, which keeps lone units through a
    // round trip. Example: U+1F600 minus 0x10000 is 0xF600, giving D800+3D = D83D and DC00+200 =
    // DE00.
    if (cp > 0x10FFFF) cp = kReplacementChar;
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int len = Utf8LeadLength(lead);
        if (len == 1) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; the continuation bytes then add 6 bits each.
        char32_t cp = len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
        int taken = 1;
        bool ok = len > 0;
        for (; ok && taken < len; ++taken) {
            if (i + taken >= utf8.size()) {
                ok = false;
                break;
            }
            auto next = static_cast<unsigned char>(utf8[i + taken]);
            // On a non-continuation byte only the `taken` bytes before it are skipped, so that
            // byte is read again as a new lead: E2 82 41 gives U+FFFD then "A".
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok &&
            ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || IsSurrogate(cp)))
            ok = false;
        if (ok) {
            out += static_cast<wchar_t>(cp);
            i += len;
        } else {
            out += static_cast<wchar_t>(kReplacementChar);
            // `taken` is at least 1 here, so a bad lead byte costs exactly one byte.
            i += std::max(taken, 1);
        }
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size() * 3);
    for (wchar_t c : wide) AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::u16string WideToUtf16(std::wstring_view wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) AppendUtf16(out, static_cast<char32_t>(c));
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t u = utf16[i];
        // Only a high unit followed by a low unit is combined (D83D DE00 gives
        // 0x10000+0xF400+0x200 = U+1F600); reversed or lone units pass through as they are.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

size_t Utf16Length(std::wstring_view wide) {
    size_t n = 0;
    for (wchar_t c : wide)
        n += static_cast<char32_t>(c) >= 0x10000 && static_cast<char32_t>(c) <= 0x10FFFF ? 2 : 1;
    return n;
}

std::string WideToUtf16LE(std::wstring_view wide) {
    std::u16string units = WideToUtf16(wide);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        // Low byte first, with no byte-order mark.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::wstring Utf16LEToWide(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // The bound i + 1 < size drops an odd last byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return Utf16ToWide(units);
}

std::string WideToGbk(std::wstring_view wide, bool* lossless) {
    size_t replaced = 0;
    std::string out = wide.empty()
                          ? std::string()
                          : IconvConvert("GBK", "UTF-8", WideToUtf8(wide), Utf8CharLength, "?", replaced);
    if (lossless) *lossless = replaced == 0;
    return out;
}

std::wstring GbkToWide(std::string_view gbk) {
    if (gbk.empty()) return {};
    size_t replaced = 0;
    // Bad GBK bytes are skipped one at a time; the substitute is the UTF-8 form of U+FFFD, so
    // Utf8ToWide turns each into that character.
    return Utf8ToWide(IconvConvert("UTF-8", "GBK", gbk, OneByte, "\xEF\xBF\xBD", replaced));
}

}  // namespace kvr
