// The message boxes as the user sees them: Chinese standard buttons, the application's name as
// caption unless the caller names one, and a name that scripts find them by. One screenshot of a
// box goes into the test's output folder.
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/msg_bridge.h"
#include "platform/ui/prompt_provider.h"
#include "platform/ui/qt_translations.h"

namespace {

struct SeenBox {
    QString name;
    QString caption;
    QStringList buttons;
};

class MessageBoxLook : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_platform_ui_look";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        translated_ = InstallQtTranslations();
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // Shows the box, reads it while it is open (saving its picture when `shot` names a file) and
    // answers with its last button.
    SeenBox Show(const std::wstring& caption, unsigned type, const QString& shot = {}) {
        SeenBox seen;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            reader.stop();
            seen.name = box->objectName();
            seen.caption = box->windowTitle();
            const auto buttons = box->buttons();
            for (QAbstractButton* button : buttons) seen.buttons << button->text();
            seen.buttons.sort();
            if (!shot.isEmpty()) {
                EXPECT_TRUE(box->grab().save(shot));
            }
            buttons.back()->click();
        });
        reader.start(10);
        KvrMessageBox(L"确定要删除这张生字表吗？", caption, type);
        return seen;
    }

    static QApplication* app_;
    static bool translated_;
    GuiThreadScope scope_;
};
QApplication* MessageBoxLook::app_ = nullptr;
bool MessageBoxLook::translated_ = false;

TEST_F(MessageBoxLook, StandardButtonsReadInChinese) {
    ASSERT_TRUE(translated_) << "Qt's Chinese translations are installed (qt6-translations-l10n)";
    // Qt's Chinese texts, mnemonics as Chinese programs show them.
    struct Case {
        unsigned type;
        const char* buttons;  // sorted, joined by "|"
    };
    const Case cases[] = {
        {MB_OK, "确定"},
        {MB_OKCANCEL, "取消|确定"},
        {MB_YESNO, "否(&N)|是(&Y)"},
        {MB_YESNOCANCEL, "取消|否(&N)|是(&Y)"},
        {MB_RETRYCANCEL, "取消|重试"},
    };
    std::filesystem::create_directories(KVR_SHOT_DIR);
    for (const Case& c : cases) {
        const QString shot = c.type == MB_YESNOCANCEL
                                 ? QString::fromUtf8(KVR_SHOT_DIR "/message_box_chinese_buttons.png")
                                 : QString();
        const QStringList shown = Show(L"", c.type | MB_ICONQUESTION, shot).buttons;
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), c.buttons);
    }
}

TEST_F(MessageBoxLook, BoxesCarryTheApplicationsNameUnlessTheCallerNamesACaption) {
    SetMessageBoxCaption(L"Qorv凯瓦隆软件");
    const SeenBox unnamed = Show(L"", MB_OK);
    EXPECT_EQ(unnamed.caption, QStringLiteral("Qorv凯瓦隆软件"));
    EXPECT_EQ(unnamed.name, QStringLiteral("messageBox"));
    EXPECT_EQ(Show(L"凯瓦隆资源下载", MB_OKCANCEL).caption, QStringLiteral("凯瓦隆资源下载"));
    SetMessageBoxCaption(L"");
}

}  // namespace
