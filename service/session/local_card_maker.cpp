/*
 * Connects the program to the card generator library. LocalCardMaker generates each card into a
 * numbered question and answer metafile pair under the program folder's TMP, and a process-wide
 * atomic counter keeps the numbers unique. Before generating, Local_GetTikaAndAnswerWithHeadBottom
 * registers two callbacks the generator uses for stroke kinds ("hzbh") and "楷体" outlines ("lk").
 * Both read the library set by SetCardLookupLibrary, or the program's own when none is set.
 * IsLocalCardFile recognises the generated paths, ResetTmpFolder empties TMP, and ReadWholeFile
 * loads a file into memory.
 */
#include "service/session/local_card_maker.h"

#include <atomic>
#include <fstream>

#include "platform/files/app_dir.h"
#include "platform/files/shell_file_ops.h"
#include "service/calls/call_trace.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"

namespace {

std::atomic<int> g_cardFileCounter{0};
// This is atomic so the callbacks on any thread see a whole pointer; null means the program's own
// library.
std::atomic<ZtResLib*> g_lookupLib{nullptr};

ZtResLib& LookupLibrary() {
    ZtResLib* lib = g_lookupLib.load();
    return lib != nullptr ? *lib : GlobalResLib();
}

std::wstring ProgramFolderWithoutSlash() {
    std::wstring dir;
    if (!GetAppDir(dir) || dir.empty()) return std::wstring();
    // The last character of the app dir is dropped as its trailing separator, so callers add
    // "/TMP/..." themselves. The result is empty when no dir is available.
    dir.pop_back();
    return dir;
}

// Card page size in the generator's units, for the question and the answer page.
constexpr int kCardWidth = 496;
constexpr int kCardHeight = 702;

// The largest card file read back into memory.
constexpr std::streamoff kMaxCardFile = 256 << 20;

bool IsCardNumber(const std::wstring& text) {
    // The text must be one to ten digits, the first not zero: "7" passes, while "0", "007" and ""
    // fail.
    if (text.empty() || text.size() > 10 || (text[0] == L'0')) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

}  // namespace

LocalCardMaker::LocalCardMaker() : LocalCardMaker(ProgramFolderWithoutSlash()) {}

// The head and bottom specs are each a picture path and its scale on two lines, built once here.
// With an empty folder they begin at "/lib/...".
LocalCardMaker::LocalCardMaker(std::wstring folder)
    : folder_(std::move(folder)),
      headSpec_(folder_ + L"/lib/pictureFile/head.wmf\n" + kCardHeadScale),
      bottomSpec_(folder_ + L"/lib/pictureFile/bottom.wmf\n" + kCardBottomScale) {}

int LastCardFileNumber() {
    return g_cardFileCounter.load();
}

int TakeCardFileNumber() {
    // This is a pre-increment on the atomic, so the first number handed out is 1, and
    // LastCardFileNumber gives 0 until then.
    return ++g_cardFileCounter;
}

std::wstring CardQuestionPath(const std::wstring& folder, int n) {
    return folder + L"/TMP/localTmpTika_" + std::to_wstring(n) + L".wmf";
}

std::wstring CardAnswerPath(const std::wstring& folder, int n) {
    return folder + L"/TMP/localTmpAns_" + std::to_wstring(n) + L".wmf";
}

bool IsLocalCardFile(const std::wstring& path) {
    const std::wstring folder = ProgramFolderWithoutSlash();
    if (folder.empty()) return false;
    const std::wstring tmp = folder + L"/TMP/";
    // The path must start with the TMP folder and be longer than it.
    if (path.size() <= tmp.size() || path.compare(0, tmp.size(), tmp) != 0) return false;
    const std::wstring name = path.substr(tmp.size());
    static const std::wstring kEnd = L".wmf";
    if (name.size() <= kEnd.size() || name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return false;
    // The text between the prefix and ".wmf" must pass IsCardNumber: "localTmpAns_12.wmf" passes,
    // while "localTmpAns_.wmf" and "localTmpAns_012.wmf" do not.
    for (const wchar_t* start : {L"localTmpTika_", L"localTmpAns_"}) {
        const std::wstring prefix = start;
        if (name.compare(0, prefix.size(), prefix) == 0)
            return IsCardNumber(name.substr(prefix.size(), name.size() - prefix.size() - kEnd.size()));
    }
    return false;
}

bool LocalCardMaker::MakeCard(const std::wstring& cardId, std::wstring& cardText) {
    cardText.clear();
    // The number is taken in one atomic step, so makers on other threads never share a file pair.
    const int n = TakeCardFileNumber();
    const std::wstring question = CardQuestionPath(folder_, n);
    const std::wstring answer = CardAnswerPath(folder_, n);
    const std::wstring cardName = L"$" + cardId;
    // The generator gets pointers to locals and members that outlive the call; both pages use the
    // same size.
    if (!GenerateTika(&folder_, &cardName, &question, kCardWidth, kCardHeight, &answer, kCardWidth,
                      kCardHeight, true, true, true))
        return false;
    // Example with folder "F" and n 3: "F/TMP/localTmpTika_3.wmf", "F/TMP/localTmpAns_3.wmf", then
    // the head path and scale and the bottom path and scale, six lines in all.
    cardText = question + L"\n" + answer + L"\n" + headSpec_ + L"\n" + bottomSpec_;
    return true;
}

int Local_GetTikaAndAnswerWithHeadBottom(LocalCardMaker* maker, const std::wstring& cardId,
                                         std::wstring& cardText) {
    CallTrace trace(L"Local_GetTikaAndAnswerWithHeadBottom");
    trace.AddParam(L"id", cardId);
    trace.resultText = &cardText;
    cardText.clear();
    if (maker == nullptr) return 0;
    // The callbacks are registered on every call, before generation needs them.
    SetBihuaFunc(LookupStrokesCallback, LookupGlyphCoordsCallback);
    return maker->MakeCard(cardId, cardText) ? 1 : 0;
}

std::wstring CallLibGetContent(LocalCardMaker* maker, const std::wstring& contentId) {
    std::wstring text;
    if (maker != nullptr) LibGetContent(&maker->Folder(), &contentId, &text);
    return text;
}

void SetCardLookupLibrary(ZtResLib* lib) {
    g_lookupLib.store(lib);
}

bool LookupStrokesCallback(const std::wstring* request, std::wstring* reply) {
    if (reply == nullptr) return false;
    reply->clear();
    if (request == nullptr) return false;
    ZtResLib& lib = LookupLibrary();
    bool found = true;
    std::wstring kinds;
    for (wchar_t c : *request) {
        kinds.clear();
        // A missing character adds an empty value but still its ";", so the reply keeps one field
        // per character and found turns false. Example: "ab" with only 'a' stored as "12" gives
        // "12;;" and false.
        if (!lib.GetText(kResHzbh, std::wstring(1, c), kinds)) {
            kinds.clear();
            found = false;
        }
        *reply += kinds;
        *reply += L';';
    }
    return found;
}

bool LookupGlyphCoordsCallback(const std::wstring* request, std::wstring* reply) {
    if (reply == nullptr) return false;
    reply->clear();
    if (request == nullptr || request->empty()) return false;
    std::wstring stored;
    // The key uses the whole request, but only its first character labels the outline.
    if (!LookupLibrary().GetText(kResLk, *request + L"#楷体", stored)) return false;
    *reply = LabelledOutline((*request)[0], stored);
    // A character the service had no data for is stored empty: the generator draws its own.
    return !reply->empty();
}

std::wstring LabelledOutline(wchar_t character, const std::wstring& stored) {
    std::wstring strokes;
    int count = 0;
    size_t start = 0;
    while (start < stored.size()) {
        size_t end = stored.find(L'\r', start);
        if (end == std::wstring::npos) end = stored.size();
        const std::wstring line = stored.substr(start, end - start);
        start = end + 1;
        // Lines end in "\r" with an optional "\n", and a last line without "\r" still counts.
        // Example: "(1,2)(3,4)\r\n(5,6)" gives "#c#0:(1,2) (3,4)1:(5,6)". An empty line still adds
        // a stroke number with no points.
        if (start < stored.size() && stored[start] == L'\n') ++start;

        std::wstring points;
        for (size_t open = line.find(L'('); open != std::wstring::npos; open = line.find(L'(', open + 1)) {
            const size_t close = line.find(L')', open);
            if (close == std::wstring::npos) break;
            if (!points.empty()) points += L' ';
            points += line.substr(open, close - open + 1);
            // An unclosed "(" ends the line's points; text outside brackets is ignored.
            open = close;
        }
        // The generator reads one character in front of each ":" as the stroke number.
        strokes += static_cast<wchar_t>(L'0' + count % 10);
        strokes += L':';
        strokes += points;
        ++count;
    }
    if (count == 0) return std::wstring();
    return L"#" + std::wstring(1, character) + L"#" + strokes;
}

void ResetTmpFolder() {
    std::wstring dir;
    if (!GetAppDir(dir) || dir.empty()) return;
    const std::wstring tmp = dir + L"TMP";
    std::error_code error;
    if (std::filesystem::exists(WidePath(tmp), error)) {
        // When deletion fails, the folder is left as it is. Otherwise, or when it did not exist,
        // it is created empty. An error from exists counts as not existing.
        if (!ShellDeletePath(tmp)) return;
    }
    CreateDirectories(tmp + L"/");
}

std::unique_ptr<unsigned char[]> ReadWholeFile(const std::wstring& path, size_t& length) {
    length = 0;
    std::ifstream in(WidePath(path), std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Empty files, an unknown size (tellg gives -1) and files over 256 << 20 bytes (256 MiB) all
    // give null with length 0.
    if (size <= 0 || size > kMaxCardFile) return nullptr;
    in.seekg(0, std::ios::beg);
    auto bytes = std::make_unique<unsigned char[]>(static_cast<size_t>(size));
    // A short read also gives null with length 0, since length is set only after a full read.
    if (!in.read(reinterpret_cast<char*>(bytes.get()), size)) return nullptr;
    length = static_cast<size_t>(size);
    return bytes;
}
