// The card generator library's exports, as the program calls them: every text crosses as a pointer
// to a std::wstring of the caller. Calls from several threads are serialised inside the library.
#pragma once
#include <cstdint>
#include <string>

// Only these three names are visible outside the library.
#define PELGRUM_API __attribute__((visibility("default")))

// A host lookup: fills `reply` for `request`; true when every lookup succeeded.
typedef bool (*BihuaFunc)(const std::wstring* request, std::wstring* reply);

extern "C" {

// Keeps the stroke-kinds and glyph-outline lookups for later cards; returns the first argument.
PELGRUM_API BihuaFunc SetBihuaFunc(BihuaFunc strokeKinds, BihuaFunc glyphOutline);

// Writes the question and answer pages of the catalogue card `cardName` ("$" + card id) as two
// metafiles; both pages take the question page's size. The answer size and the middle flag have no
// effect. False (and no file) for an unknown or unusable card or when a page cannot be written.
PELGRUM_API bool GenerateTika(const std::wstring* baseDir, const std::wstring* cardName,
                              const std::wstring* questionPath, int32_t pageWidth, int32_t pageHeight,
                              const std::wstring* answerPath, int32_t answerWidth, int32_t answerHeight,
                              bool drawHeadPicture, bool middleFlag, bool drawBottomPicture);

// Empties `text` and assigns the content the library generates for `contentId` (empty when none).
PELGRUM_API void LibGetContent(const std::wstring* baseDir, const std::wstring* contentId,
                               std::wstring* text);

}  // extern "C"
