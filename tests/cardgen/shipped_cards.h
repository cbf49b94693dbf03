// Whole cards from the shipped library: a copy of "data/lib/" in a program folder named in Chinese,
// clean tables around each test, a fixed clock for the draws and pages recorded as drawn.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "cardgen/library/library_files.h"
#include "cardgen/pages/card_renderer.h"
#include "cardgen/pages/page_card_renderer.h"
#include "cardgen/pelgrum.h"
#include "platform/files/app_dir.h"
#include "platform/gdi/font.h"
#include "platform/gdi/recording_dc.h"
#include "tests/support/temp_dir.h"

namespace pelgrum {

constexpr int32_t kPageWidth = 496;
constexpr int32_t kPageHeight = 702;

inline int64_t FixedClock() {
    return 1765700000;
}

// Keeps the calls of every page it records, in the order the pages close.
struct PageRecorder {
    class Page : public kvr::RecordingDC {
      public:
        Page(const kvr::DeviceFacts& facts, std::vector<std::vector<kvr::DrawCall>>& store)
            : RecordingDC(facts, &CardFontMetrics()), store_(store) {}
        ~Page() override { store_.push_back(Calls()); }

      private:
        std::vector<std::vector<kvr::DrawCall>>& store_;
    };
    PageRecorderFactory Factory() {
        return [this](const kvr::RECT&, const kvr::DeviceFacts& facts) {
            return std::make_unique<Page>(facts, pages);
        };
    }
    std::vector<std::vector<kvr::DrawCall>> pages;  // answer page first: it is saved first
};

class ShippedCards : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("KVR_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The program runs a GUI application, so its cards are measured with the real fonts.
        ASSERT_TRUE(kvr::EnsureGuiApplication());
        std::filesystem::create_directories(base_);
        std::filesystem::copy(std::filesystem::path(source) / "data" / "lib", base_ / "lib",
                              std::filesystem::copy_options::recursive);
        ClearLibraryTables();
    }
    void TearDown() override { ClearLibraryTables(); }

    // Both pages of the card, written as the host asks for them.
    bool GenerateCard(const std::wstring& card, const std::filesystem::path& question,
                      const std::filesystem::path& answer, int32_t width = kPageWidth,
                      int32_t height = kPageHeight) {
        const std::wstring base = PathToWide(base_);
        const std::wstring q = PathToWide(question);
        const std::wstring a = PathToWide(answer);
        return GenerateTika(&base, &card, &q, width, height, &a, width, height, true, true, true);
    }
    // The card drawn onto recorded pages instead, answer page first.
    std::vector<std::vector<kvr::DrawCall>> RecordCard(const std::wstring& card,
                                                       const std::filesystem::path& question,
                                                       const std::filesystem::path& answer,
                                                       int32_t width = kPageWidth,
                                                       int32_t height = kPageHeight) {
        PageRecorder recorder;
        PageCardRenderer renderer(recorder.Factory());
        ScopedCardRenderer use(renderer);
        GenerateCard(card, question, answer, width, height);
        return std::move(recorder.pages);
    }

    TempDir dir_;
    std::filesystem::path base_ = dir_.path() / "凯瓦隆";
};

}  // namespace pelgrum
