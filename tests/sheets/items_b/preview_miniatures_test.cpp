// The download preview pane with the sheets' miniatures installed: pictures, the halves of a stick
// drawing and the eight exercise-book templates, drawn into the pane's surface and saved for a look.
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <filesystem>

#include <gtest/gtest.h>

#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "service/ui/kvr_preview.h"
#include "sheets/preview_miniatures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

QApplication& App() {
    static int argc = 1;
    static char name[] = "preview_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

int Inked(const QImage& image, const kvr::RECT& r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) dark += qGray(image.pixel(x, y)) < 200;
    }
    return dark;
}

class PreviewMiniatures : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        const fs::path files = fs::path(KVR_SOURCE_DIR) / "data" / "content" / "files";
        for (const char* name :
             {"预览_笔记本.jpg", "预览_数学作业本.jpg", "预览_作文本.jpg", "预览_生字本.jpg",
              "预览_拼音本.jpg", "预览_英文本.jpg", "预览_五线谱.jpg", "预览_田字格练习本.jpg",
              "预览_缺省图片.jpg", "简笔画/小猫.jpg", "图片/夜空.jpg"}) {
            const std::string bytes = ReadFileBytes(files / fs::u8path(name));
            ASSERT_FALSE(bytes.empty()) << name;
            const QString key = QString::fromUtf8(name);
            StoreCachedPic(lib_, key.toStdWString(), reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size());
        }
        InstallPreviewMiniatures(&lib_);
    }
    void TearDown() override {
        for (int kind : {3, 4, 7, 10, 11, 12, 13, 14, 15, 16, 17}) SetPreviewDrawer(kind, {});
    }

    // The pane as the download window places it.
    std::unique_ptr<ZtKVRPreview> Pane() {
        return std::make_unique<ZtKVRPreview>(QRect(QPoint(143, 25), QPoint(377, 186)), nullptr, &lib_);
    }

    TempDir home_;
    KVRResLib lib_{home_.wide() + L"KVRResLib/"};
};

TEST_F(PreviewMiniatures, BooksPicturesDrawingsAndIdiomsShowTheirMiniatures) {
    const fs::path out = fs::current_path() / "print_output";
    fs::create_directories(out);
    QImage sheet(235 * 4, 162 * 3, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int kind = 10; kind <= 17; ++kind) {
        SCOPED_TRACE(kind);
        auto pane = Pane();
        pane->ShowItem(L"获取作业本", nullptr, kind, 0);
        const QImage& surface = pane->Surface();
        const kvr::RECT right = pane->RightArea();
        EXPECT_GT(Inked(surface, right), 100) << "no ruling";
        // The fixed picture fills the left area.
        int coloured = 0;
        const kvr::RECT left = pane->LeftArea();
        for (int y = left.top; y < left.bottom; ++y) {
            for (int x = left.left; x < left.left + 50; ++x)
                coloured += surface.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_GT(coloured, 100) << "no picture";
        // Only the first item of a window draws a book.
        const QImage first = surface.copy();
        pane->ShowItem(L"获取作业本", nullptr, kind, 0);
        EXPECT_EQ(pane->Surface(), first);
        painter.drawImage(((kind - 10) % 4) * 235, ((kind - 10) / 4) * 162, first);
    }
    // A picture, then a stick drawing in two halves.
    auto pane = Pane();
    pane->ShowItem(L"获取文件：图片/夜空.jpg", nullptr, 3, 0);
    const kvr::RECT main = pane->MainArea();
    EXPECT_GT(
        Inked(pane->Surface(), kvr::RECT{main.left + 5, main.top + 10, main.right - 5, main.bottom - 10}),
        100);
    painter.drawImage(0, 2 * 162, pane->Surface());
    pane = Pane();
    pane->ShowItem(L"获取文件：简笔画/小猫.jpg", nullptr, 4, 0);
    painter.drawImage(235, 2 * 162, pane->Surface());
    // An idiom text in boxes.
    pane = Pane();
    pane->ShowItem(L"一心一意,画龙点X\n答案", nullptr, 7, 0);
    EXPECT_GT(Inked(pane->Surface(), pane->MainArea()), 20);
    painter.drawImage(2 * 235, 2 * 162, pane->Surface());
    painter.end();
    sheet.save(QString::fromStdString((out / "preview-miniatures.png").string()));
}

// The lower half of a stick drawing comes from the picture's lower rows: a picture whose upper half
// is white and lower half black leaves the left area white and fills the right one.
TEST_F(PreviewMiniatures, StickDrawingHalvesComeFromTheirOwnRows) {
    QImage picture(40, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 40; y < 80; ++y) {
        for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    StoreCachedPic(lib_, L"halves.png", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    auto pane = Pane();
    pane->ShowItem(L"获取文件：halves.png", nullptr, 4, 0);
    const kvr::RECT l = pane->LeftArea(), r = pane->RightArea();
    EXPECT_EQ(Inked(pane->Surface(), kvr::RECT{l.left + 6, l.top + 11, l.right - 6, l.bottom - 11}), 0);
    const int area = (r.Width() - 12) * (r.Height() - 22);
    EXPECT_EQ(Inked(pane->Surface(), kvr::RECT{r.left + 6, r.top + 11, r.right - 6, r.bottom - 11}), area);
}

}  // namespace
