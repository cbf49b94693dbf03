// Library folders for the card generator tests: files written under "<folder>/lib/" in the form the
// library reads (UTF-8 with byte-order mark, lines ended by CR LF), and clean tables around each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardgen/library/library_files.h"
#include "platform/files/app_dir.h"
#include "tests/support/temp_dir.h"

class LibFolder : public ::testing::Test {
  protected:
    void SetUp() override { pelgrum::ClearLibraryTables(); }
    void TearDown() override { pelgrum::ClearLibraryTables(); }

    // The program folder (named in Chinese, as users' folders often are) as the host passes it:
    // no trailing separator.
    std::filesystem::path Folder() const { return dir_.path() / "凯瓦隆"; }
    std::wstring BaseDir() const { return PathToWide(Folder()); }

    void WriteLib(const std::string& name, const std::vector<std::string>& lines, bool mark = true) const {
        std::string bytes = mark ? "\xEF\xBB\xBF" : "";
        for (size_t i = 0; i < lines.size(); ++i) bytes += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
        WriteRaw(name, bytes);
    }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(Folder() / "lib");
        WriteFileBytes(Folder() / "lib" / name, bytes);
    }

    TempDir dir_;
};
