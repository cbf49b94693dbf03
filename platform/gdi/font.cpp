#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/gdi/font_config_data.h"
#include "platform/text/text_codec.h"

namespace kvr {

namespace {

constexpr int kDefaultEm = 12;

bool IsWideChar(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
           (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x20000 && ch <= 0x3FFFD);
}

QString ToQString(std::wstring_view text) {
    return QString::fromStdU16String(WideToUtf16(text));
}

std::wstring FontKey(const LogFont& lf) {
    return lf.faceName + L'|' + std::to_wstring(lf.height) + L'|' + std::to_wstring(lf.weight) + L'|' +
           std::to_wstring(lf.italic) + std::to_wstring(lf.underline) + std::to_wstring(lf.strikeOut);
}

// Qt's font database exists only with a QGuiApplication; without one, measure with fixed metrics
// rather than fail.
bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::once_flag g_configOnce;

void LoadFontConfigurationOnce() {
    std::call_once(g_configOnce, [] {
        // Without it the faces fall back to fontconfig's defaults; nothing else depends on it.
        if (FcConfig* config = FcConfigGetCurrent()) {
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfigXml), FcTrue);
        }
    });
}

}  // namespace

std::unique_ptr<Font> Font::Create(const LogFont& lf) {
    if (Utf16Length(lf.faceName) >= LF_FACESIZE) return nullptr;
    return std::unique_ptr<Font>(new Font(lf));
}

std::unique_ptr<Font> CreateGbFont(int height, const std::wstring& faceName, bool underline) {
    LogFont lf;
    lf.height = height;
    lf.weight = 200;
    lf.underline = underline ? 1 : 0;
    lf.charSet = GB2312_CHARSET;
    lf.faceName = faceName;
    return Font::Create(lf);
}

int32_t FontMetricsProvider::TextWidth(const LogFont& lf, std::wstring_view text) {
    int32_t width = 0;
    for (wchar_t ch : text) width += CharWidth(lf, static_cast<char32_t>(ch));
    return width;
}

namespace {

struct FixedSizes {
    int32_t em;
    int32_t cell;
};

int32_t ClampedHeight(int32_t height) {
    return std::clamp(height, -kMaxFontHeight, kMaxFontHeight);
}

FixedSizes FixedSizesOf(const LogFont& lf) {
    const int32_t height = ClampedHeight(lf.height);
    if (height > 0) return {std::max(1, height * 7 / 8), height};
    int32_t em = height < 0 ? -height : kDefaultEm;
    return {em, std::max(em, em * 8 / 7)};
}

}  // namespace

TextMetric FixedMetrics::Metrics(const LogFont& lf) {
    FixedSizes s = FixedSizesOf(lf);
    TextMetric tm;
    tm.height = s.cell;
    tm.ascent = s.cell * 4 / 5;
    tm.descent = s.cell - tm.ascent;
    tm.internalLeading = s.cell - s.em;
    tm.externalLeading = s.cell / 10;
    tm.aveCharWidth = s.em / 2;
    tm.maxCharWidth = s.em;
    return tm;
}

int32_t FixedMetrics::CharWidth(const LogFont& lf, char32_t ch) {
    if (ch < 0x20) return 0;
    int32_t em = FixedSizesOf(lf).em;
    return IsWideChar(ch) ? em : em / 2;
}

std::wstring ResolveFontFamily(const std::wstring& faceName) {
    LoadFontConfigurationOnce();
    static std::mutex mutex;
    static std::unordered_map<std::wstring, std::wstring> resolved;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = resolved.find(faceName);
    if (it != resolved.end()) return it->second;

    std::wstring family = faceName;
    std::string utf8 = WideToUtf8(faceName);
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* name = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
            name != nullptr) {
            family = Utf8ToWide(reinterpret_cast<const char*>(name));
        }
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    resolved.emplace(faceName, family);
    return family;
}

namespace {

QFont BaseQFont(const LogFont& lf, int pixelSize) {
    QFont font(QString::fromStdU16String(WideToUtf16(ResolveFontFamily(lf.faceName))));
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight == 0 ? FW_NORMAL : lf.weight, 100, 900)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    font.setKerning(false);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

QFont MakeQFont(const LogFont& requested) {
    LogFont lf = requested;
    lf.height = ClampedHeight(lf.height);
    if (lf.height >= 0 && HaveGuiApplication()) {
        // A positive height is the cell; scale the em so that ascent + descent fills it.
        constexpr int kProbe = 1000;
        QFontMetricsF probe(BaseQFont(lf, kProbe));
        double cell = probe.ascent() + probe.descent();
        int wanted = lf.height == 0 ? kDefaultEm * 8 / 7 : lf.height;
        int em = cell > 0 ? static_cast<int>(std::lround(wanted * kProbe / cell)) : wanted;
        return BaseQFont(lf, em);
    }
    if (lf.height >= 0)
        return BaseQFont(lf, std::max(1, (lf.height == 0 ? kDefaultEm * 8 / 7 : lf.height) * 7 / 8));
    return BaseQFont(lf, -lf.height);
}

struct QtFontMetrics::Entry {
    explicit Entry(const LogFont& requested) : font(MakeQFont(requested)), fm(font) {
        LogFont lf = requested;
        lf.height = ClampedHeight(lf.height);
        double ascent = fm.ascent();
        double descent = fm.descent();
        if (lf.height > 0 && ascent + descent > 0) {
            tm.height = lf.height;
            tm.ascent = static_cast<int32_t>(std::lround(ascent * lf.height / (ascent + descent)));
        } else {
            tm.ascent = static_cast<int32_t>(std::lround(ascent));
            tm.height = tm.ascent + static_cast<int32_t>(std::lround(descent));
        }
        tm.descent = tm.height - tm.ascent;
        tm.internalLeading = std::max(0, tm.height - font.pixelSize());
        tm.externalLeading = std::max(0, static_cast<int32_t>(std::lround(fm.leading())));
        tm.aveCharWidth = static_cast<int32_t>(std::lround(fm.averageCharWidth()));
        tm.maxCharWidth = static_cast<int32_t>(std::lround(fm.maxWidth()));
    }
    QFont font;
    QFontMetricsF fm;
    TextMetric tm;
    std::unordered_map<char32_t, int32_t> widths;
};

QtFontMetrics::Entry& QtFontMetrics::Lookup(const LogFont& lf) {
    std::wstring key = FontKey(lf);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, std::make_shared<Entry>(lf)).first;
    return *it->second;
}

namespace {

FixedMetrics& Fallback() {
    static FixedMetrics fixed;
    return fixed;
}

}  // namespace

TextMetric QtFontMetrics::Metrics(const LogFont& lf) {
    if (!HaveGuiApplication()) return Fallback().Metrics(lf);
    std::lock_guard<std::mutex> lock(mutex_);
    return Lookup(lf).tm;
}

int32_t QtFontMetrics::CharWidth(const LogFont& lf, char32_t ch) {
    if (ch < 0x20) return 0;
    if (!HaveGuiApplication()) return Fallback().CharWidth(lf, ch);
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = Lookup(lf);
    auto it = entry.widths.find(ch);
    if (it != entry.widths.end()) return it->second;
    char32_t one[1] = {ch};
    int32_t width = static_cast<int32_t>(std::lround(entry.fm.horizontalAdvance(QString::fromUcs4(one, 1))));
    entry.widths.emplace(ch, width);
    return width;
}

FontMetricsProvider& DefaultFontMetrics() {
    static QtFontMetrics metrics;
    return metrics;
}

bool FontCoversText(const LogFont& lf, std::wstring_view text) {
    if (!HaveGuiApplication()) return false;
    QRawFont raw = QRawFont::fromFont(MakeQFont(lf));
    if (!raw.isValid()) return false;
    QString q = ToQString(text);
    for (uint ch : q.toUcs4()) {
        if (!raw.supportsCharacter(ch)) return false;
    }
    return true;
}

bool EnsureGuiApplication() {
    LoadFontConfigurationOnce();
    if (QCoreApplication::instance() != nullptr) return HaveGuiApplication();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kvr";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: destroying it during static destruction would race Qt's own clean-up.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

}  // namespace kvr
