/*
 * Keeps one process-wide atomic byte total that wrappers add to from any thread and the speed
 * display reads.
 */
#include "service/remote/downloaded_bytes.h"

#include <atomic>

#include "platform/text/text_codec.h"

namespace {
std::atomic<uint64_t> g_downloadedBytes{0};
}

void AddDownloadedBytes(uint64_t count) {
    g_downloadedBytes.fetch_add(count);
}

void AddDownloadedText(const std::wstring& text) {
    AddDownloadedBytes(2 * uint64_t{kvr::Utf16Length(text)});
}

uint64_t DownloadedBytes() {
    return g_downloadedBytes.load();
}
