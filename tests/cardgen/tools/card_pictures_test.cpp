#include "cardgen/tools/card_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cardgen/pages/card_layout.h"
#include "platform/files/app_dir.h"
#include "tests/support/temp_dir.h"

namespace pelgrum {
namespace {

// The shipped pictures are what the drawing program makes, and keep the aspect ratios the program
// announces with every card (head 0.0856353591160221, bottom 0.0743034055727554).
TEST(CardPictures, ShippedPicturesAreDrawnAndKeepTheirAspect) {
    const char* source = std::getenv("KVR_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path folder = std::filesystem::path(source) / "data" / "lib" / "pictureFile";
    const struct {
        const char* name;
        std::vector<uint8_t> drawn;
        double aspect;
    } pictures[] = {{"head.wmf", DrawHeadPicture(), 0.0856353591160221},
                    {"bottom.wmf", DrawBottomPicture(), 0.0743034055727554}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(ReadFileBytes(folder / p.name), std::string(p.drawn.begin(), p.drawn.end()));
        int32_t height = 0, width = 0;
        ASSERT_TRUE(ReadPictureSize(PathToWide(folder / p.name), height, width));
        EXPECT_DOUBLE_EQ(static_cast<double>(height) / width, p.aspect);
    }
}

}  // namespace
}  // namespace pelgrum
