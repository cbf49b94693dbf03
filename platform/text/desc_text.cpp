/*
 * Parses comma-separated key=value description text into a DescMap and reads typed values and
 * lists back out of it. ParseDescText walks the text key by key, letting ReadValue take one value
 * and the comma after it. FindClosingQuote and FindClosingParen find where a quoted value or
 * bracketed group ends. The map keeps each value as raw text with its outer quotes or brackets
 * removed. The getters convert on demand, and the list getters split a value with DescSplitList
 * and then parse every item.
 */
#include "platform/text/desc_text.h"

#include <charconv>
#include <climits>
#include <string>

#include "platform/text/string_helpers.h"

namespace {

constexpr size_t kEnd = std::wstring_view::npos;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Position of the quote that closes the one at `open`, skipping quotes after a backslash.
size_t FindClosingQuote(std::wstring_view text, size_t open) {
    // The closing quote must match the opening one, so a ' inside a "..." value does not end it.
    wchar_t quote = text[open];
    for (size_t i = open + 1; i < text.size(); ++i)
        if (text[i] == quote && text[i - 1] != L'\\') return i;
    return kEnd;
}

// Position of the ")" that closes the "(" at `open`.
size_t FindClosingParen(std::wstring_view text, size_t open) {
    int depth = 0;
    // Scanning starts on the "(" itself, so depth is 1 right away and a ")" seen at depth 1 is the
    // match: in "(a(b))" the inner ")" drops depth from 2 to 1 and the last ")" at index 5 is
    // returned.
    for (size_t i = open; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            if (depth == 1) return i;
            --depth;
        } else if (c == L'\'' || c == L'"') {
            // Quoted text is jumped over whole so brackets inside quotes do not change the depth;
            // an unclosed quote leaves the group unclosed.
            i = FindClosingQuote(text, i);
            if (i == kEnd) return kEnd;
        }
    }
    return kEnd;
}

size_t SkipBlanks(std::wstring_view text, size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

// Reads the value at `pos`; on success `pos` is past the "," that ends it (or past the end).
bool ReadValue(std::wstring_view text, size_t& pos, std::wstring& value) {
    value.clear();
    pos = SkipBlanks(text, pos);
    // Text that ends right after "=" gives an empty value.
    if (pos >= text.size()) return true;
    wchar_t c = text[pos];
    // "k=,": an empty value, and the comma is consumed.
    if (c == L',') {
        ++pos;
        return true;
    }
    if (c == L'\'' || c == L'"' || c == L'(') {
        size_t close = c == L'(' ? FindClosingParen(text, pos) : FindClosingQuote(text, pos);
        if (close == kEnd) return false;
        // Only the delimiters are stripped; the inner text is neither trimmed nor unescaped.
        value = std::wstring(text.substr(pos + 1, close - pos - 1));
        pos = SkipBlanks(text, close + 1);
        if (pos < text.size() && text[pos] != L',') return false;
        // Steps past the comma, or one past the end of the text, which the caller's loop condition
        // then stops on.
        ++pos;
        return true;
    }
    // A plain value runs to the next comma, and quotes or brackets inside it are ordinary
    // characters: "a= 1 2 ,b=3" gives "1 2" and leaves pos on "b".
    size_t comma = text.find(L',', pos);
    size_t end = comma == kEnd ? text.size() : comma;
    value = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    return true;
}

template <typename T, typename Parse>
bool GetList(const DescMap& map, const std::wstring& key, std::vector<T>& out, Parse parse) {
    // Cleared first, and cleared again on a bad item, so a failure never leaves a partial list.
    out.clear();
    std::vector<std::wstring> items;
    if (!DescGetStringList(map, key, items)) return false;
    for (const std::wstring& item : items) {
        T value{};
        // An empty item (after TrimQuotes) parses as 0 rather than failing.
        if (!parse(item, value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

// The text of a number without its leading white space and "+", as ASCII; false when another
// character would remain.
bool NumberText(const std::wstring& text, std::string& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    // std::from_chars rejects a leading "+", so one is dropped; in "+-5" it is kept and the text
    // then fails to parse.
    if (i < text.size() && text[i] == L'+' && i + 1 < text.size() && text[i + 1] != L'-') ++i;
    out.clear();
    for (; i < text.size(); ++i) {
        // Non-ASCII characters such as full-width digits fail here instead of being cut down to
        // one byte.
        if (text[i] >= 0x80) return false;
        out += static_cast<char>(text[i]);
    }
    return !out.empty();
}

}  // namespace

std::unique_ptr<DescMap> ParseDescText(std::wstring_view text) {
    auto map = std::make_unique<DescMap>();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find(L'=', pos);
        // A missing "=" or one right at pos ends parsing; the pairs read so far are returned.
        if (eq == kEnd || eq == pos) break;
        std::wstring key = TrimBlanks(text.substr(pos, eq - pos));
        if (key.empty()) break;
        pos = eq + 1;
        std::wstring value;
        // One bad value discards the whole map; a repeated key keeps its last value.
        if (!ReadValue(text, pos, value)) return nullptr;
        (*map)[key] = std::move(value);
    }
    return map;
}

bool DescParseInt(const std::wstring& text, int& out) {
    if (text.empty()) {
        out = 0;
        return true;
    }
    std::string number;
    if (!NumberText(text, number)) return false;
    long long value = 0;
    const char* last = number.data() + number.size();
    const auto result = std::from_chars(number.data(), last, value, 10);
    // The whole text must be consumed: "12abc" fails.
    if (result.ptr != last) return false;
    if (result.ec == std::errc::result_out_of_range)
        value = number.front() == '-' ? LLONG_MIN : LLONG_MAX;
    else if (result.ec != std::errc())
        return false;
    // Values beyond int clamp: "3000000000" gives INT_MAX, and out-of-range texts from from_chars
    // saturate by their sign first.
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

bool DescParseDouble(const std::wstring& text, double& out) {
    if (text.empty()) {
        out = 0.0;
        return true;
    }
    std::string number;
    if (!NumberText(text, number)) return false;
    double value = 0.0;
    const char* last = number.data() + number.size();
    // General format takes both "1.5" and "1.5e3" (1500); from_chars also accepts "inf" and "nan".
    const auto result = std::from_chars(number.data(), last, value, std::chars_format::general);
    // `out` is left unchanged on any failure.
    if (result.ec != std::errc() || result.ptr != last) return false;
    out = value;
    return true;
}

bool DescGetString(const DescMap& map, const std::wstring& key, std::wstring& out) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

bool DescGetInt(const DescMap& map, const std::wstring& key, int& out) {
    auto it = map.find(key);
    // A missing key and an unparsable value both give false; `out` is then unchanged.
    return it != map.end() && DescParseInt(it->second, out);
}

bool DescGetDouble(const DescMap& map, const std::wstring& key, double& out) {
    auto it = map.find(key);
    return it != map.end() && DescParseDouble(it->second, out);
}

void DescSplitList(std::wstring_view text, std::vector<std::wstring>& out) {
    out.clear();
    std::wstring item;
    int depth = 0;
    // Brackets stay in the item and only nest commas; a ")" at depth 0 is plain. "(1,2),3" gives
    // "(1,2)" and "3"; "a,,b" keeps an empty middle item; a trailing comma adds nothing.
    for (wchar_t c : text) {
        if (c == L'(') {
            ++depth;
        } else if (c == L')' && depth > 0) {
            --depth;
        } else if (c == L',' && depth == 0) {
            out.push_back(std::move(item));
            item.clear();
            continue;
        }
        item += c;
    }
    if (!item.empty()) out.push_back(std::move(item));
}

bool DescGetStringList(const DescMap& map, const std::wstring& key, std::vector<std::wstring>& out) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    DescSplitList(it->second, out);
    // TrimQuotes also trims blanks; an empty value yields no items and so false.
    for (std::wstring& item : out) item = TrimQuotes(item);
    return !out.empty();
}

bool DescGetIntList(const DescMap& map, const std::wstring& key, std::vector<int>& out) {
    return GetList(map, key, out, DescParseInt);
}

bool DescGetDoubleList(const DescMap& map, const std::wstring& key, std::vector<double>& out) {
    return GetList(map, key, out, DescParseDouble);
}
