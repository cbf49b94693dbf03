// Checks a folder of library files against the rules the card generator relies on: the byte form
// of each file, the fields of each record line, and that every card can find what it names. The
// files are loaded through the library's own readers.
#pragma once
#include <string>
#include <vector>

namespace pelgrum {

// Appends one readable line per problem found in `baseDir`/lib; true when there was none.
bool CheckLibraryFolder(const std::wstring& baseDir, std::vector<std::string>& problems);

}  // namespace pelgrum
