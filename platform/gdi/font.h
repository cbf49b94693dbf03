// Fonts of the drawing layer: a LOGFONT-like description, text metrics, and the providers that
// measure text. Chinese face names ("楷体", "楷体_GB2312", "仿宋", "宋体", "黑体") resolve to the
// installed Debian fonts through data/fonts/kvr-fonts.conf, a fontconfig file compiled into the
// library and added to fontconfig's current configuration (FcConfigParseAndLoadFromMemory) the
// first time a face is resolved or EnsureGuiApplication runs. Each face name is then matched once
// through fontconfig, and the family it resolves to is what QFont is given; Qt's own lookup of
// family names is not relied on.
//
// Measuring and drawing with real fonts needs a QGuiApplication (Qt's font database lives there).
// Programs without a window (tools, tests, libraries loaded into such programs) call
// EnsureGuiApplication() once on their main thread first; it creates one on the "offscreen" platform
// when none exists. Without one, QtFontMetrics measures with FixedMetrics instead of failing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/gdi_types.h"

class QFont;

namespace kvr {

inline constexpr size_t LF_FACESIZE = 32;  // the face field holds 31 characters and its end
// Font heights beyond this many pixels are measured and drawn as this many.
inline constexpr int32_t kMaxFontHeight = 16384;

// Width, escapement, orientation and the precision fields are carried (and written to metafiles)
// but not applied when measuring or drawing.
struct LogFont {
    int32_t height = 0;  // > 0 cell height, < 0 character (em) height, 0 a default of 12 pixels
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = FW_NORMAL;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::wstring faceName;
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

struct TextMetric {
    int32_t height = 0;  // ascent + descent: the cell
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
    friend bool operator==(const TextMetric&, const TextMetric&) = default;
};

// A created logical font. Creation refuses a face name that does not fit the face field.
class Font {
  public:
    static std::unique_ptr<Font> Create(const LogFont& lf);
    const LogFont& GetLogFont() const { return lf_; }

  private:
    explicit Font(const LogFont& lf) : lf_(lf) {}
    LogFont lf_;
};

// Height, face name and underline flag; weight 200, character set GB2312, everything else 0.
// Null for a face name of 32 characters or more.
std::unique_ptr<Font> CreateGbFont(int height, const std::wstring& faceName, bool underline);

// Measures text for layout. Widths are whole device pixels per character; a text's extent is the
// sum of its characters' widths, so that every backend lays out the same text the same way.
class FontMetricsProvider {
  public:
    virtual ~FontMetricsProvider() = default;
    virtual TextMetric Metrics(const LogFont& lf) = 0;
    virtual int32_t CharWidth(const LogFont& lf, char32_t ch) = 0;
    int32_t TextWidth(const LogFont& lf, std::wstring_view text);
};

// Deterministic metrics for tests, independent of the installed fonts: the em is |height| for a
// negative height and 7/8 of the cell for a positive one; ideographs and full-width forms are one
// em wide, everything else half an em; ascent 4/5 of the cell; external leading a tenth of the cell.
class FixedMetrics : public FontMetricsProvider {
  public:
    TextMetric Metrics(const LogFont& lf) override;
    int32_t CharWidth(const LogFont& lf, char32_t ch) override;
};

// Metrics of the real fonts through Qt, cached per font and character. Safe to call from any
// thread once a QGuiApplication exists; without one it answers with FixedMetrics.
class QtFontMetrics : public FontMetricsProvider {
  public:
    TextMetric Metrics(const LogFont& lf) override;
    int32_t CharWidth(const LogFont& lf, char32_t ch) override;

  private:
    struct Entry;
    Entry& Lookup(const LogFont& lf);
    std::mutex mutex_;
    std::unordered_map<std::wstring, std::shared_ptr<Entry>> cache_;
};

// The process-wide provider used by device contexts that are given none.
FontMetricsProvider& DefaultFontMetrics();

// True when the font of a face name has a glyph for every character given (tests use it to check
// the Chinese fonts are installed and mapped).
bool FontCoversText(const LogFont& lf, std::wstring_view text);

// The installed family a face name resolves to ("楷体" -> "AR PL UKai CN" and so on).
std::wstring ResolveFontFamily(const std::wstring& faceName);

// The QFont that draws a logical font at the pixel size its height asks for.
QFont MakeQFont(const LogFont& lf);

// Makes sure a QGuiApplication exists, creating one on the offscreen platform when there is none.
// Call it on the main thread before any text is measured; false when no application could be made.
bool EnsureGuiApplication();

}  // namespace kvr
