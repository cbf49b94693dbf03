// The EMF and recording backends with the default metrics in a process that has no
// QGuiApplication, as the card generator may run.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "platform/gdi/emf_player.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/recording_dc.h"

namespace kvr {
namespace {

TEST(HeadlessTest, WritesAndPlaysWithoutAnApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    DeviceFacts screen = DeviceFacts::Screen(1280, 1024);
    EmfDC emf(RECT{0, 0, 12400, 17550}, screen);
    std::unique_ptr<Font> font = CreateGbFont(14, L"宋体", false);
    emf.SelectFont(font.get());
    RECT rect{0, 0, 200, 40};
    EXPECT_GT(emf.DrawText(L"所用时间：______分", rect, DT_SINGLELINE | DT_CENTER | DT_BOTTOM), 0);
    const POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    emf.FillRgn(Region::FromPolygon(tri), RGB(160, 160, 160));
    std::unique_ptr<EnhMetaFile> file = EnhMetaFile::FromBytes(emf.Finish());
    ASSERT_NE(file, nullptr);
    RecordingDC recording(screen);
    ASSERT_TRUE(PlayEnhMetaFile(recording, *file, RECT{0, 0, 496, 702}));
    EXPECT_EQ(recording.Calls().size(), 2u);
}

}  // namespace
}  // namespace kvr
