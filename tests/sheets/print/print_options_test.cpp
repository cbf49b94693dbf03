// The print option dialogs: their controls, defaults and rules, the ask steps that store what they
// chose, and the real Qt dialog shown offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ui/scripted_prompt_provider.h"
#include "sheets/print/print_dispatch.h"
#include "sheets/print/print_options_view.h"

namespace {

// Stands in for the service account so a PrintDispatch can be built without one: the command check
// always passes, points are never readable, tips and advert come back empty and the print log is
// dropped.
class NoAccount : public PrintAccount {
  public:
    bool CheckCommand() override { return true; }
    bool GetPoints(int&) override { return false; }
    std::vector<std::wstring> GetTip(const std::wstring&) override { return {}; }
    std::wstring GetAdvert() override { return {}; }
    void WritePrintLog(const std::wstring&, int, int, const std::wstring&, const std::wstring&) override {}
};

// Creates one QApplication for the whole suite, and only if none exists, since the dialogs and
// widgets need it. Each test swaps in a scripted prompt provider, so every message lands in
// script_'s history instead of being shown.
class PrintOptionsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "options_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }
    // SetPromptProvider hands back the provider it replaces; it is kept so TearDown can put it
    // back and later suites see the provider they started with.
    void SetUp() override { previous_ = SetPromptProvider(script_); }
    void TearDown() override { SetPromptProvider(previous_); }

    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previous_;
};

TEST_F(PrintOptionsTest, DialogsStartWithTheirOwnDefaults) {
    CKeWenDlg lesson;
    EXPECT_EQ(lesson.DialogId(), 394);
    EXPECT_EQ(lesson.Caption(), L"课文打印设置");
    EXPECT_EQ(lesson.Value(1042), 1);  // tracing
    CPuzzleDlg puzzle;
    EXPECT_EQ(puzzle.Caption(), L"成语填空打印设置");
    EXPECT_EQ(puzzle.Value(1043), 2);
    EXPECT_EQ(puzzle.Value(1055), 1);
    CShuErTeDlg schulte;
    ASSERT_NE(schulte.Find(1048), nullptr);
    // The size list runs from "3 * 3" to "10 * 10", so index i means an (i + 3) by (i + 3) table:
    // index 2 is "5 * 5" and index 7 is "10 * 10".
    const auto& sizes = schulte.Find(1048)->choices;
    ASSERT_EQ(sizes.size(), 8u);
    EXPECT_EQ(sizes.front(), L"3 * 3");
    EXPECT_EQ(sizes.back(), L"10 * 10");
    EXPECT_EQ(schulte.Value(1048), 2);  // "5 * 5"
    CZuoYeBenDlg book(L"作业本/田字格");
    EXPECT_EQ(book.Value(1043), 25);
    EXPECT_EQ(book.Value(1019), 1);
    EXPECT_EQ(book.Value(1044), 0);
}

TEST_F(PrintOptionsTest, RulesOfTheDialogs) {
    // Arithmetic drills have no answer pages; exercise cards may switch them.
    EXPECT_FALSE(CShuXueTiDlg(L"算术练习题").IsEnabled(1019));
    EXPECT_TRUE(CShuXueTiDlg(L"题卡").IsEnabled(1019));

    // The composition book's page-number controls are off from the start; for the other kinds the
    // number format follows "打印页码".
    CZuoYeBenDlg composition(L"作业本/作文本");
    // On the composition book these four stay disabled whatever 1040 holds.
    for (int id : {1045, 1040, 1042, 1044}) EXPECT_FALSE(composition.IsEnabled(id)) << id;
    CZuoYeBenDlg book(L"作业本/田字格");
    // Clearing 1040 disables its three dependents, and setting it again re-enables 1044, so the
    // enabled state is worked out anew on each SetValue.
    book.SetValue(1040, 0);
    for (int id : {1045, 1042, 1044}) EXPECT_FALSE(book.IsEnabled(id)) << id;
    book.SetValue(1040, 1);
    EXPECT_TRUE(book.IsEnabled(1044));

    // Nothing to print is refused with its message; the cover alone is enough.
    book.SetValue(1019, 0);
    book.SetValue(1043, 0);
    EXPECT_FALSE(book.Confirm());
    ASSERT_EQ(script_->Count(), 1u);
    EXPECT_EQ(script_->History().back().text, L"您没有选择打印封面且输入的页数为0，请选择打印内容！");
    book.SetValue(1019, 1);
    EXPECT_TRUE(book.Confirm());

    // Numbers outside their range are refused with the range prompt, the limits accepted.
    struct Range {
        int value;
        bool accepted;
    };
    // These are boundary values for the 1..20 range: 0 and 21 lie just outside it, and 1 and 20
    // are the limits. Each pass builds a fresh dialog, so no earlier value carries over, and the
    // refusal of 21 leaves the range prompt as the last message.
    for (const Range r : {Range{0, false}, Range{1, true}, Range{20, true}, Range{21, false}}) {
        CPuzzleDlg puzzle;
        puzzle.SetValue(1043, r.value);
        EXPECT_EQ(puzzle.Confirm(), r.accepted) << r.value;
    }
    EXPECT_EQ(script_->History().back().text, L"请输入一个介于 1 和 20 之间的整数。");
    CZuoYeBenDlg tooMany(L"作业本/田字格");
    // The exercise book's page count has a higher cap than the puzzle's, but 101 is still past it.
    tooMany.SetValue(1043, 101);
    EXPECT_FALSE(tooMany.Confirm());
}

TEST_F(PrintOptionsTest, AskStepsStoreOnOkOnlyAndStartFromDefaultsEachTime) {
    NoAccount account;
    std::function<DialogEnd(OptionsDialog&)> answer;
    // answer is captured by reference, so each later assignment changes how the next options
    // dialog is answered.
    PrintDispatch dispatch([] { return PrintSubject{}; }, account,
                           [&](OptionsDialog& dialog) { return answer(dialog); });

    std::vector<int> seenSizes;
    answer = [&](OptionsDialog& dialog) {
        seenSizes.push_back(dialog.Value(1048));
        dialog.SetValue(1048, 7);  // "10 * 10"
        dialog.SetValue(1043, 30);
        return DialogEnd::kOk;
    };
    EXPECT_TRUE(dispatch.AskShuErTeOptions());
    EXPECT_TRUE(dispatch.AskShuErTeOptions());
    // Both asks saw index 2 although the first one set 7, which shows each ask starts from a fresh
    // dialog. The stored size of 10 comes from index 7, that is "10 * 10".
    EXPECT_EQ(seenSizes, (std::vector<int>{2, 2}));
    EXPECT_EQ(dispatch.options.tableSize, 10);
    EXPECT_EQ(dispatch.options.pages, 30);

    answer = [](OptionsDialog& dialog) {
        dialog.SetValue(1052, 1);  // characters only
        return DialogEnd::kCancel;
    };
    // Cancel returns false and stores nothing. kOther returns true but also leaves lessonLayout at
    // 0. Only kOk stores choice 1 of 1052, which becomes layout 3.
    EXPECT_FALSE(dispatch.AskKeWenOptions());
    EXPECT_EQ(dispatch.options.lessonLayout, 0);
    answer = [](OptionsDialog& dialog) {
        dialog.SetValue(1052, 1);
        return DialogEnd::kOther;
    };
    EXPECT_TRUE(dispatch.AskKeWenOptions());
    EXPECT_EQ(dispatch.options.lessonLayout, 0);
    answer = [](OptionsDialog& dialog) {
        dialog.SetValue(1052, 1);
        return DialogEnd::kOk;
    };
    EXPECT_TRUE(dispatch.AskKeWenOptions());
    EXPECT_EQ(dispatch.options.lessonLayout, 3);

    answer = [](OptionsDialog& dialog) {
        // 1019 is disabled for arithmetic drills, so this SetValue has no effect and answers keeps
        // its preset of 1.
        dialog.SetValue(1019, 1);  // disabled for drills: stays as preset
        dialog.SetValue(1054, 5);
        return DialogEnd::kOk;
    };
    EXPECT_TRUE(dispatch.AskShuXueTiOptions(L"算术练习题"));
    EXPECT_EQ(dispatch.options.sets, 5);
    EXPECT_EQ(dispatch.options.answers, 1);
}

TEST_F(PrintOptionsTest, RealDialogForwardsToItsControllerAndStaysOpenOnARefusal) {
    CZuoYeBenDlg book(L"作业本/田字格");
    PrintOptionsView view(book);
    view.show();
    // qobject_cast gives null when a control's widget is of another kind, hence the ASSERT before
    // any of them is used.
    auto* pageNumbers = qobject_cast<QCheckBox*>(view.ControlWidget(1040));
    auto* cover = qobject_cast<QCheckBox*>(view.ControlWidget(1019));
    auto* pages = qobject_cast<QLineEdit*>(view.ControlWidget(1043));
    ASSERT_TRUE(pageNumbers && cover && pages);
    EXPECT_EQ(pages->text(), QStringLiteral("25"));
    // The box starts checked, so this click clears it, and the view carries the dialog's rule over
    // to the widget for 1044.
    pageNumbers->click();
    EXPECT_FALSE(view.ControlWidget(1044)->isEnabled());
    const std::filesystem::path folder = std::filesystem::current_path() / "print_output";
    std::filesystem::create_directories(folder);
    view.grab().save(QString::fromStdString((folder / "exercise-book-options.png").string()));

    cover->click();
    pages->setText(QStringLiteral("0"));
    // accept() goes through the dialog's Confirm: with no cover and 0 pages it refuses, shows one
    // message and keeps the dialog open. After 3 pages it closes and writes every field back into
    // book.
    view.accept();
    EXPECT_TRUE(view.isVisible());  // refused: the message, and the dialog stays
    EXPECT_EQ(script_->Count(), 1u);
    pages->setText(QStringLiteral("3"));
    view.accept();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(book.pages, 3);
    EXPECT_EQ(book.cover, 0);
    EXPECT_EQ(book.pageNumbers, 0);

    CKeWenDlg lesson;
    PrintOptionsView lessonView(lesson);
    // The lesson's default layout 1 shows as radio 1042 checked, and clicking radio 1044 stores
    // layout 2.
    EXPECT_TRUE(qobject_cast<QRadioButton*>(lessonView.ControlWidget(1042))->isChecked());
    qobject_cast<QRadioButton*>(lessonView.ControlWidget(1044))->click();
    EXPECT_EQ(lesson.layout, 2);
}

}  // namespace
