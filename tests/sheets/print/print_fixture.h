// A print job against the in-process stand-in service: a lesson loaded as the page loader leaves it
// (text, pinyin and outlines in a temporary resource library), the dispatch over the session, a
// scripted options dialog and print dialog, and a QPrinter writing PDF into the test's folder.
#pragma once

#include <QApplication>
#include <QPrinter>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/remote/remote_tables.h"
#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "sheets/print/print_controller.h"
#include "standin/service/content_service.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

class PrintJobTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "print_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }

    void SetUp() override {
        CreateRegKey(g_regKeyPath);
        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = ContentDir();
        config.demoPassword = "secret99";
        config.demoPoints = 100;
        ASSERT_TRUE(standin_.Start(service_, config, script_));
        lib_ = std::make_unique<KVRResLib>(home_.wide() + L"KVRResLib/");
        session_ = std::make_unique<ServiceSession>(pool_, *lib_);
        account_ = MakeSessionPrintAccount(session_.get(), [this] { ++closeRequests_; });
        MakeDispatch(*account_);
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setResolution(600);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        printer_->setOutputFileName(QString::fromStdString(pdf_.string()));
        Control().ClearCaptured();
    }
    void TearDown() override {
        controller_.reset();
        dispatch_.reset();
        account_.reset();
        session_.reset();
        lib_.reset();
        standin_.Stop(service_);
    }

    // The dispatch and controller over the account, the sheets drawing the library's outlines.
    void MakeDispatch(PrintAccount& account) {
        controller_.reset();
        dispatch_ = std::make_unique<PrintDispatch>([this] { return subject_; }, account,
                                                    [this](OptionsDialog& d) { return AnswerOptions(d); });
        auto outlines = [this](wchar_t ch) {
            std::wstring text;
            GetCachedLkCoords(*lib_, ch, text);
            return text;
        };
        dispatch_->keWen = KeWenItem(outlines);
        dispatch_->szb = SZBItem(outlines);
        controller_ = std::make_unique<PrintController>(
            *dispatch_, [this](QPrinter& p, int maxPage) { return AnswerPrintDialog(p, maxPage); },
            &printing_);
    }

    // Opens a resource as the Open dialog and the page loader leave it: title and pinyin from the
    // service's annotated title, text and per-character pinyin, outlines of every character cached.
    void OpenResource(const std::wstring& id) {
        std::wstring title;
        std::wstring type;
        ASSERT_EQ(session_->GetTitleType(id, title, type), 1);
        subject_ = {};
        subject_.category = type;
        subject_.resourceId = id;
        subject_.folder = id.substr(0, id.rfind(L'/'));
        SplitAnnotatedChars(L"~" + title, subject_.title, subject_.titlePinyin);
        ASSERT_EQ(session_->GetContent(id, true, subject_.pageText, subject_.charPinyin), 1);
        std::wstring distinct = subject_.pageText;
        SortUniqueChars(distinct);
        session_->FetchCoords(distinct, L"lk");
        Control().ClearCaptured();
    }

    // The stand-in's content folder; tests that need content of their own put it elsewhere.
    virtual std::filesystem::path ContentDir() {
        return std::filesystem::path(KVR_SOURCE_DIR) / "data" / "content";
    }

    // The options dialog answers with the chosen lesson layout.
    virtual DialogEnd AnswerOptions(OptionsDialog& dialog) {
        ++optionDialogs_;
        if (auto* lesson = dynamic_cast<CKeWenDlg*>(&dialog)) {
            defaultLayout_ = lesson->layout;
            lesson->layout = layout_;
        }
        return optionsAnswer_;
    }
    // The print dialog answers with the chosen range and copies.
    bool AnswerPrintDialog(QPrinter& printer, int maxPage) {
        ++printDialogs_;
        maxPage_ = maxPage;
        if (from_ > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from_, to_);
        }
        printer.setCopyCount(copies_);
        return printAnswer_;
    }

    kvr::standin::TestControl& Control() { return service_->Control(); }
    int Calls(const char* operation) { return Control().CallCount(operation); }
    int Points() { return service_->Store().GetPoints("demo"); }

    TempDir home_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
    std::filesystem::path pdf_ = home_.path() / "out.pdf";
    SoapPool pool_;
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::unique_ptr<KVRResLib> lib_;
    std::unique_ptr<ServiceSession> session_;
    std::unique_ptr<PrintAccount> account_;
    std::unique_ptr<PrintDispatch> dispatch_;
    std::unique_ptr<PrintController> controller_;
    std::unique_ptr<QPrinter> printer_;
    std::atomic<bool> printing_{false};
    PrintSubject subject_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;

    int layout_ = KeWenItem::kReading;
    int defaultLayout_ = -1;
    DialogEnd optionsAnswer_ = DialogEnd::kOk;
    bool printAnswer_ = true;
    int from_ = 0;
    int to_ = 0;
    int copies_ = 1;
    int optionDialogs_ = 0;
    int printDialogs_ = 0;
    int maxPage_ = 0;
    int closeRequests_ = 0;
};
