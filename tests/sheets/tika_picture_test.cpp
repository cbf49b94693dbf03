#include <gtest/gtest.h>

#include "platform/gdi/emf_player.h"
#include "sheets/tika_item.h"
#include "tests/support/bare_emf.h"

namespace kvr {
namespace {

// A card picture whose header corners lie far apart fits the area by its true aspect: a side of
// more than 32 bits is still a side.
TEST(TikaPicture, CornersFarApartKeepTheirAspect) {
    constexpr int32_t kFar = static_cast<int32_t>(0x80000042);
    const SIZE device{1000, 800};
    const SIZE mm{250, 200};
    const RECT area{0, 0, 1000, 1000};
    const struct {
        const char* name;
        test::BareEmfHeader header;
        RECT fitted;
    } cases[] = {
        {"bounds top", {{0, kFar, 99, 210}, {}, {}, {}}, {500, 0, 500, 1000}},
        {"bounds left", {{kFar, 0, 210, 99}, {}, {}, {}}, {0, 500, 1000, 500}},
        {"frame top", {{0, 0, 99, 99}, {0, kFar, 2500, 210}, device, mm}, {500, 0, 500, 1000}},
        {"frame left", {{0, 0, 99, 99}, {kFar, 0, 210, 2500}, device, mm}, {0, 500, 1000, 500}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<EnhMetaFile> picture = EnhMetaFile::FromBytes(test::BareEmf(c.header));
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(FitPictureRect(*picture, area), c.fitted) << c.name;
    }
}

}  // namespace
}  // namespace kvr
