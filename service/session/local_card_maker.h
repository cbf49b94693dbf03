// The program's side of the card generator library: which content ids are made locally, the two
// stroke-data lookups it calls back, the names of each locally made card's metafiles, and the
// working folder "TMP" those files live in.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "cardgen/pelgrum.h"

class ZtResLib;

inline constexpr wchar_t kCardHeadScale[] = L"0.0856353591160221";
inline constexpr wchar_t kCardBottomScale[] = L"0.0743034055727554";

class LocalCardMaker {
  public:
    // folder: the program folder without its trailing "/" (empty when it cannot be found).
    LocalCardMaker();
    explicit LocalCardMaker(std::wstring folder);
    LocalCardMaker(const LocalCardMaker&) = delete;
    LocalCardMaker& operator=(const LocalCardMaker&) = delete;

    // Generates the card "$" + cardId into a new numbered pair of files under "TMP"; on success the
    // six-line card text (question path, answer path, head picture, its scale, bottom picture, its
    // scale). Every call takes a new number, also when generation fails.
    bool MakeCard(const std::wstring& cardId, std::wstring& cardText);

    const std::wstring& Folder() const { return folder_; }
    const std::wstring& HeadSpec() const { return headSpec_; }
    const std::wstring& BottomSpec() const { return bottomSpec_; }

  private:
    std::wstring folder_;
    std::wstring headSpec_;
    std::wstring bottomSpec_;
};

// The number of the last card file pair, process-wide; taking the next one is one atomic step.
int LastCardFileNumber();
int TakeCardFileNumber();

// The question and answer file of card number n: folder + "/TMP/localTmpTika_" n ".wmf" and
// "/TMP/localTmpAns_" n ".wmf".
std::wstring CardQuestionPath(const std::wstring& folder, int n);
std::wstring CardAnswerPath(const std::wstring& folder, int n);
// Whether the path names a local card file: exactly <program folder>/TMP/localTmpTika_<n>.wmf or
// localTmpAns_<n>.wmf, n decimal without leading zeros.
bool IsLocalCardFile(const std::wstring& path);

// Registers the lookups and makes the card; 1 on success with the card text, else 0.
int Local_GetTikaAndAnswerWithHeadBottom(LocalCardMaker* maker, const std::wstring& cardId,
                                         std::wstring& cardText);
// The generator's text of a locally made content id (arithmetic drills, idiom fill-ins).
std::wstring CallLibGetContent(LocalCardMaker* maker, const std::wstring& contentId);

// The library the lookups read (nullptr: the program's own).
void SetCardLookupLibrary(ZtResLib* lib);
// Stroke kinds: for each character its "hzbh" value and ";"; false when one was missing.
bool LookupStrokesCallback(const std::wstring* request, std::wstring* reply);
// The "楷体" outline of the character from "lk", in the labelled form the generator parses.
bool LookupGlyphCoordsCallback(const std::wstring* request, std::wstring* reply);

// The stored outline (one "(x,y)(x,y)…" line per stroke, each ended by "\r", a "\n" after it and
// any label before the first "(" skipped) as "#c#" and, per stroke, a one-character stroke number,
// ":" and the points separated by spaces. Empty when the text holds no stroke.
std::wstring LabelledOutline(wchar_t character, const std::wstring& stored);

// Empties the program folder's "TMP" (creating it when missing); card files of earlier runs go.
void ResetTmpFolder();
// The whole file as a new buffer; null and 0 when it cannot be read or is empty.
std::unique_ptr<unsigned char[]> ReadWholeFile(const std::wstring& path, size_t& length);
