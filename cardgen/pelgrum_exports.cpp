#include <mutex>

#include "cardgen/card_driver.h"
#include "cardgen/library/content_texts.h"
#include "cardgen/library/host_callbacks.h"
#include "cardgen/pelgrum.h"
#include "cardgen/runtime/cs_random.h"

namespace pelgrum {

namespace {

// The tables, the callbacks and the generator state are shared by every call; one lock held for
// the whole of each export lets the host call from several threads at once.
std::recursive_mutex& LibraryLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

}  // namespace pelgrum

using namespace pelgrum;

extern "C" {

BihuaFunc SetBihuaFunc(BihuaFunc strokeKinds, BihuaFunc glyphOutline) {
    std::lock_guard<std::recursive_mutex> hold(LibraryLock());
    g_strokeKindsCallback = strokeKinds;
    g_glyphOutlineCallback = glyphOutline;
    return strokeKinds;
}

bool GenerateTika(const std::wstring* baseDir, const std::wstring* cardName, const std::wstring* questionPath,
                  int32_t pageWidth, int32_t pageHeight, const std::wstring* answerPath,
                  int32_t /*answerWidth*/, int32_t /*answerHeight*/, bool drawHeadPicture,
                  bool /*middleFlag*/, bool drawBottomPicture) {
    if (!baseDir || !cardName || !questionPath || !answerPath) return false;
    try {
        std::lock_guard<std::recursive_mutex> hold(LibraryLock());
        CardRequest request;
        request.questionPath = *questionPath;
        request.pageWidth = pageWidth;
        request.pageHeight = pageHeight;
        request.answerPath = *answerPath;
        request.drawHeadPicture = drawHeadPicture;
        request.drawBottomPicture = drawBottomPicture;
        return GenerateTikaCard(*baseDir, *cardName, request);
    } catch (...) {
        // Nothing may cross into the host; the driver has already removed any page it began.
        return false;
    }
}

void LibGetContent(const std::wstring* baseDir, const std::wstring* contentId, std::wstring* text) {
    if (!text) return;
    text->clear();
    if (!baseDir || !contentId) return;
    try {
        std::lock_guard<std::recursive_mutex> hold(LibraryLock());
        CSRandom::Reseed();
        *text = GetLibContent(*contentId, *baseDir);
    } catch (...) {
        text->clear();
    }
}

}  // extern "C"
