// Cards and bound books printed the way the program prints them: the in-process stand-in service on
// a copy of the shipped content (plus the test's own cards and books), the card generator with the
// shipped library files in the program folder, transactions in the headless download window on the
// test's thread, the dispatch and controller writing PDF through a QPrinter.
#pragma once

#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/emf_writer.h"
#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "platform/ui/msg_bridge.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_card_maker.h"
#include "service/session/service_session.h"
#include "sheets/print/print_controller.h"
#include "standin/service/content_service.h"
#include "tests/support/run_text.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

namespace books {

namespace fs = std::filesystem;

using kvr::test::PdfPages;
using kvr::test::RunText;

// The text of one page (from 1), as poppler lays it out.
inline std::string PdfPageText(const fs::path& pdf, int page) {
    const std::string n = std::to_string(page);
    return RunText("pdftotext -layout -enc UTF-8 -f " + n + " -l " + n + " '" + pdf.string() + "' -");
}

// A metafile of the frame's size (hundredths of a millimetre) filled black edge to edge, with a
// text near its top.
inline std::string FilledMetafile(int frameWidth, int frameHeight, const std::wstring& text) {
    const int width = frameWidth / 10;  // 10 pixels a millimetre
    const int height = frameHeight / 10;
    kvr::DeviceFacts reference = kvr::DeviceFacts::Page(254, width, height, 0, 0, width, height);
    kvr::EmfDC dc(kvr::RECT{0, 0, frameWidth, frameHeight}, reference);
    dc.FillRect(kvr::RECT{0, 0, width, height}, 0x000000);
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkMode(kvr::TRANSPARENT);
    kvr::LogFont font;
    font.height = 60;
    font.faceName = L"宋体";
    font.charSet = kvr::GB2312_CHARSET;
    dc.SelectFont(font);
    dc.TextOut(20, 20, text);
    const std::vector<uint8_t>& bytes = dc.Finish();
    return std::string(bytes.begin(), bytes.end());
}

class BookTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "book_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }

    void SetUp() override {
        CreateRegKey(g_regKeyPath);
        const fs::path source = fs::path(KVR_SOURCE_DIR) / "data";
        const fs::path data = home_.path() / "servicedata";
        fs::create_directories(data);
        fs::copy(source / "content", data / "content", fs::copy_options::recursive);
        fs::create_directory_symlink(source / "glyphs", data / "glyphs");
        fs::create_directory_symlink(source / "reslib", data / "reslib");
        fs::create_directory_symlink(source / "lib", data / "lib");  // the catalogue's cards are listed
        // The card generator's library files beside the program, and its working folder.
        fs::create_directory_symlink(source / "lib", home_.path() / "lib");
        fs::create_directories(home_.path() / "TMP");
        content_ = data / "content";
        AddTestContent();

        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = content_;
        config.demoPassword = "secret99";
        config.demoPoints = 1000;
        ASSERT_TRUE(standin_.Start(service_, config, script_));
        g_cancelTransfer = 0;
        lib_ = std::make_unique<KVRResLib>(home_.wide() + L"KVRResLib/");
        SetCardLookupLibrary(lib_.get());
        session_ = std::make_unique<ServiceSession>(pool_, *lib_);
        account_ = MakeSessionPrintAccount(session_.get(), [] {});
        dispatch_ = std::make_unique<PrintDispatch>([this] { return subject_; }, *account_,
                                                    [this](OptionsDialog& d) { return AnswerOptions(d); });
        transfer_.pool = &pool_;
        transfer_.library = lib_.get();
        transfer_.rowStartGap = std::chrono::milliseconds(0);
        dispatch_->tika.transfer = transfer_;
        dispatch_->book.transfer = transfer_;
        controller_ = std::make_unique<PrintController>(*dispatch_, [](QPrinter&, int) { return true; });
        // One advertising text for every job, so that two prints of one book read the same.
        kvr::standin::Script advert;
        advert.value = kvr::standin::ServiceAnswer::OfText("广告");
        service_->Control().SetScript("GetAD", advert);
    }

    void TearDown() override {
        controller_.reset();
        dispatch_.reset();
        account_.reset();
        session_.reset();
        SetCardLookupLibrary(nullptr);
        lib_.reset();
        standin_.Stop(service_);
    }

    // Cards the generator does not know, served by the stand-in: a wide and a tall picture, a card
    // whose file is no metafile, a card set and a short character table.
    void AddTestContent() {
        WriteFileBytes(content_ / "files/cards/test_wide_q.emf", FilledMetafile(20000, 10000, L"宽题"));
        WriteFileBytes(content_ / "files/cards/test_wide_a.emf", FilledMetafile(20000, 10000, L"宽答"));
        WriteFileBytes(content_ / "files/cards/test_tall_q.emf", FilledMetafile(10000, 30000, L"窄题"));
        WriteFileBytes(content_ / "files/cards/test_tall_a.emf", FilledMetafile(10000, 30000, L"窄答"));
        WriteFileBytes(content_ / "files/cards/test_bad.emf", "not a metafile at all");
        Append("cards.tsv",
               "测试-宽\tcards/test_wide_q.emf\tcards/test_wide_a.emf\n"
               "测试-高\tcards/test_tall_q.emf\tcards/test_tall_a.emf\n"
               "测试-坏\tcards/test_bad.emf\tcards/test_bad.emf\n");
        Append("pagemargins.tsv", "测试-宽\t题卡\t5,5,27\n");
        Append("resources.tsv",
               "题卡\t测试-宽\t宽\t题卡\n"
               "题卡\t测试-高\t高\t题卡\n"
               "题卡\t测试-坏\t坏\t题卡\n"
               "题卡\t题卡/测试集\t测试集\t题卡集\n"
               "生字表\t生字表/测试表\t测试表\t生字表\n");
        WriteFileBytes(content_ / "texts/生字表/测试表.txt", "~天(tiān)地(dì)人(rén)你(nǐ)我(wǒ)他(tā)");
        fs::create_directories(content_ / "texts/题卡");
        WriteFileBytes(content_ / "texts/题卡/测试集.txt", "测试-宽\n\n  测试-高\t(ignored)\n");
    }

    // A bound book of the given list, served under 合订本/<name>.
    std::wstring AddBook(const std::string& name, const std::string& list) {
        WriteFileBytes(content_ / "texts/合订本" / (name + ".txt"), list);
        return L"合订本/" + kvr::Utf8ToWide(name);
    }
    void Append(const std::string& file, const std::string& text) {
        WriteFileBytes(content_ / file, ReadFileBytes(content_ / file) + text);
    }

    DialogEnd AnswerOptions(OptionsDialog&) { return DialogEnd::kOther; }

    // The subject of a resource as the Open dialog leaves it for a category printed from preview.
    void Open(const std::wstring& id, const std::wstring& category) {
        subject_ = {};
        subject_.category = category;
        subject_.resourceId = id;
        subject_.folder = id.substr(0, id.rfind(L'/') == std::wstring::npos ? 0 : id.rfind(L'/'));
        subject_.title = id;
    }

    // Prints every prepared page to a PDF at 600 dpi (a copy stays in print_output/).
    bool PrintToPdf(const fs::path& pdf) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        const bool printed = controller_->Print(printer);
        // A copy beside the test program, to look at.
        const fs::path kept = fs::current_path() / "print_output";
        fs::create_directories(kept);
        if (printed) fs::copy_file(pdf, kept / pdf.filename(), fs::copy_options::overwrite_existing);
        return printed;
    }

    kvr::standin::TestControl& Control() { return service_->Control(); }

    TempDir home_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
    GuiThreadScope gui_;
    fs::path content_;
    SoapPool pool_;
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::unique_ptr<KVRResLib> lib_;
    std::unique_ptr<ServiceSession> session_;
    std::unique_ptr<PrintAccount> account_;
    std::unique_ptr<PrintDispatch> dispatch_;
    std::unique_ptr<PrintController> controller_;
    SheetTransfer transfer_;
    PrintSubject subject_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;
};

}  // namespace books
