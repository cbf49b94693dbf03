// Readers of the stand-in's data files: whole files (gzip unpacked), tab-separated tables, and the
// splitting of their texts. The service and the build-time page maker read the same files with them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvr::standin {

// The pieces of `text` between separators; one piece when there is none.
std::vector<std::string> Split(const std::string& text, char separator);

// The whole file; false when it cannot be opened.
bool ReadFile(const std::filesystem::path& path, std::string& out);
// The whole file; a name ending in ".gz" is unpacked. Empty when unreadable.
std::string ReadText(const std::filesystem::path& path);

// The rows of a table text: comment and empty lines skipped, a CR before the LF dropped.
std::vector<std::vector<std::string>> TsvRows(const std::string& text);
// The rows of a .tsv file (plain or gzip); none when unreadable.
std::vector<std::vector<std::string>> ReadTsv(const std::filesystem::path& path);

// Every code point of a UTF-8 text as its own UTF-8 piece; a broken byte becomes a piece of its own.
std::vector<std::string> SplitUtf8Chars(const std::string& text);

}  // namespace kvr::standin
