// Helpers for the card page tests: pages recorded as display lists measured with the real fonts (as
// the program measures its cards), and small pictures of a chosen size written as enhanced metafiles.
#pragma once
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "cardgen/pages/page_metafiles.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/font.h"
#include "platform/gdi/recording_dc.h"
#include "platform/text/text_codec.h"
#include "tests/support/temp_dir.h"

namespace pelgrum {

inline bool operator==(const PictureRegion& a, const PictureRegion& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.spacing == b.spacing;
}
inline std::ostream& operator<<(std::ostream& out, const PictureRegion& r) {
    return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ", " << r.spacing
               << "}";
}

}  // namespace pelgrum

namespace pelgrum::testing {

inline std::string Narrow(const std::wstring& text) {
    return kvr::WideToUtf8(text);
}

// A question page and an answer page that record their calls. Fixed metrics would hide text that
// runs into its neighbour ("□" would be half an em), so the pages measure with the real fonts of
// an offscreen GUI application.
struct RecordingPages {
    RecordingPages() {
        kvr::EnsureGuiApplication();
        auto q = std::make_unique<kvr::RecordingDC>(ReferenceScreenFacts(), &CardFontMetrics());
        auto a = std::make_unique<kvr::RecordingDC>(ReferenceScreenFacts(), &CardFontMetrics());
        question = q.get();
        answer = a.get();
        pages.question.dc = std::move(q);
        pages.answer.dc = std::move(a);
    }
    PageMetafiles pages;
    kvr::RecordingDC* question;
    kvr::RecordingDC* answer;
};

// An enhanced metafile whose header bounds are width by height pixels.
inline void WritePicture(const std::filesystem::path& path, int32_t width, int32_t height) {
    std::filesystem::create_directories(path.parent_path());
    kvr::FixedMetrics metrics;
    kvr::EmfDC dc({0, 0, (width + 1) * 25, (height + 1) * 25}, ReferenceScreenFacts(), &metrics);
    dc.Rectangle(0, 0, width + 1, height + 1);
    WriteFileBytes(path, std::string(dc.Finish().begin(), dc.Finish().end()));
}

}  // namespace pelgrum::testing
