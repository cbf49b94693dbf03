// The view's print commands over the real print state: a lesson opened into the tracing page by
// its own load, then printed to PDF with what the state holds.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <regex>

#include "platform/ui/msg_bridge.h"
#include "sheets/print/print_commands.h"
#include "sheets/print_state.h"
#include "sheets/tracing/trace_page.h"
#include "tests/sheets/print/print_fixture.h"
#include "tests/support/run_text.h"

namespace {

using kvr::test::RunText;

TEST_F(PrintJobTest, PrintStateLessonPrintsWhatTheTracingPageLoaded) {
    GuiThreadScope gui;
    CBookMsgHandler state(std::make_unique<ServiceSession>(pool_, *lib_), 1280, 800);
    const std::wstring id = L"课文/三年级上册/爷爷的菜园";
    state.resourceId = id;
    state.folder = L"课文/三年级上册";
    state.pinyinList = {L"yé", L"ye", L"de", L"cài", L"yuán"};
    SetResourceType(L"课文");
    SetResourceTitle(L"爷爷的菜园");
    ASSERT_TRUE(state.Page().Load(id));
    g_pageLoading = false;

    ViewPrintCommands commands(ViewPrintCommands::PrintStateHooks([] {}, &printing_));
    commands.Printer().setOutputFormat(QPrinter::PdfFormat);
    commands.Printer().setResolution(600);
    commands.Printer().setOutputFileName(QString::fromStdString(pdf_.string()));
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<QDialog*>(w); d != nullptr && d->isVisible()) d->accept();
        }
    });
    ASSERT_TRUE(commands.OnFileDirectPrint(nullptr));
    const std::string text = RunText("pdftotext -layout -enc UTF-8 '" + pdf_.string() + "' -");
    EXPECT_NE(text.find("yuán"), std::string::npos) << text;
    EXPECT_NE(text.find("shū"), std::string::npos) << text;  // the page's own pinyin, not the title's
    EXPECT_TRUE(std::regex_search(text, std::regex("共1页\\s+第1页"))) << text;
    const auto logs = Control().Captured("writePrintLog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].request.Text("tag"), "课文/三年级上册/爷爷的菜园");
    SetResourceType(L"首页");
}

}  // namespace
