// Every exercise card a parent can find under "题卡", opened the way the program opens it, against the
// stand-in service on the shipped content: the Open dialog's rules over the service's folders, the open
// command with its page load and preview start, the options answered as a parent does, the card made by
// the program's own card maker in the program folder, every page drawn as the preview draws it, and
// the prepared pages printed to PDF. Every card of the generator's catalogue must be there, and every
// page of every card and card set must carry ink. A few pages go to "card_pages" to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/gdi/qpainter_dc.h"
#include "platform/settings/registry.h"
#include "platform/text/text_codec.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "platform/ui/window_messages.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/session/service_session.h"
#include "sheets/command_helpers.h"
#include "sheets/page_loader.h"
#include "sheets/print/print_commands.h"
#include "sheets/print/print_controller.h"
#include "sheets/print/print_preview.h"
#include "sheets/print_state.h"
#include "sheets/sheet_view_host.h"
#include "shell/open/open_dialog.h"
#include "shell/open/open_logic.h"
#include "standin/service/content_service.h"
#include "tests/support/pump_until.h"
#include "tests/support/run_text.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The view as far as opening a resource needs it: the Open dialog delivers the parent's choice, the
// page loader's messages are handled as the view handles them, and a started preview is counted.
class CardView : public QWidget, public MsgReceiver, public SheetViewHost {
  public:
    CardView() { ResizeBackBuffer(800, 600); }
    void RequestRepaint() override {}
    void RepaintNow() override {}
    MsgTarget ViewTarget() override { return MsgTarget(this); }
    MsgTarget MainTarget() override { return MsgTarget(this); }
    void SetMainTitle(const std::wstring& text) override { title = text; }
    void Invalidate() override {}
    void SetHandCursor(bool) override {}
    kvr::RECT ClientRect() override { return {0, 0, 800, 600}; }
    void SetScrollPosition(int, int) override {}
    void SetFontFace(const std::wstring&) override {}
    bool RunNewDialog(ResourceChoice&) override { return false; }
    bool RunOpenDialog(const std::wstring&, ResourceChoice& choice, std::wstring& endFolder) override {
        choice = next;
        endFolder = next.folder;
        return true;
    }
    bool RunDeleteDialog(const std::wstring&, bool&) override { return false; }
    SettingsResult RunSettingsDialog() override { return SettingsResult::Cancelled; }
    void RunAccountDialog() override {}
    bool StartPrintPreview() override {
        ++previews;
        return true;
    }

    LRESULT OnMessage(unsigned id, WPARAM, LPARAM) override {
        if (id == ZTM_PAGE_LOADED) FinishPageLoad(*this);
        if (id == ZTM_PAGE_LOAD_FAILED) CleanupFailedLoad(*this);
        return 0;
    }

    ResourceChoice next;
    std::wstring title;
    int previews = 0;
};

using kvr::test::PumpUntil;

// The ids of the card generator's catalogue: each line's first field without its "$".
std::set<std::wstring> CatalogueIds(const fs::path& catalogue) {
    std::ifstream in(catalogue, std::ios::binary);
    std::set<std::wstring> ids;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line[0] == '$') ids.insert(kvr::Utf8ToWide(line.substr(1, line.find(';') - 1)));
    }
    return ids;
}

// Walks the Open dialog from the root into "题卡" and every folder below it, as a parent clicks,
// collecting the choice each card or card set hands over.
void CollectCards(OpenLogic& logic, std::vector<ResourceChoice>& cards, int depth = 0) {
    ASSERT_LT(depth, 8) << "the folders nest too deep";
    const std::wstring here = logic.path;
    const int rows = static_cast<int>(logic.rows.size());
    for (int row = 0; row < rows; ++row) {
        const bool folder = row < logic.folderRows;
        if (depth == 0 && (!folder || logic.rows[row].text != L"题卡")) continue;
        const OpenLogic::Outcome outcome = logic.Open(row);
        if (folder) {
            ASSERT_EQ(outcome, OpenLogic::Outcome::Stay);
            CollectCards(logic, cards, depth + 1);
            ASSERT_EQ(logic.Up(), OpenLogic::Outcome::Stay);
            ASSERT_EQ(logic.path, here);
            continue;
        }
        ASSERT_EQ(outcome, OpenLogic::Outcome::Ok);
        if (logic.resultType != L"题卡" && logic.resultType != L"题卡集") continue;
        cards.push_back({logic.resultId, logic.resultType, logic.resultTitle, logic.path, logic.resultPinyin,
                         logic.fontIndex});
    }
}

// Dark pixels of a rendered page.
int Ink(const QImage& page) {
    int ink = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) ink += qGray(line[x]) < 128 ? 1 : 0;
    }
    return ink;
}

using kvr::test::PdfPages;
using kvr::test::RunText;

TEST(CardCatalogue, EveryListedCardOpensPreviewsAndPrintsWithInkOnEveryPage) {
    TempDir home;
    ScopedEnv kvrHome("KVR_HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (home.path() / "config").string());
    CreateRegKey(g_regKeyPath);
    const fs::path source = fs::path(KVR_SOURCE_DIR) / "data";
    // The program folder as run.sh makes it: the generator's library files and its working folder.
    fs::create_directory_symlink(source / "lib", home.path() / "lib");
    fs::create_directories(home.path() / "TMP");

    kvr::standin::ServiceConfig serviceConfig;
    serviceConfig.hashStrength = kvr::standin::HashStrength::Min;
    serviceConfig.database = home.path() / "service.db";
    serviceConfig.contentDir = source / "content";
    serviceConfig.demoPassword = "secret99";
    serviceConfig.demoPoints = 100000;
    std::unique_ptr<kvr::standin::ContentService> service;
    auto prompts = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness harness;
    ASSERT_TRUE(harness.Start(service, serviceConfig, prompts));

    GuiThreadScope gui;
    CardView view;
    const fs::path shots = fs::current_path() / "card_pages";
    fs::create_directories(shots);
    {
        CBookMsgHandler state(std::make_unique<ServiceSession>(), 1280, 800);
        SessionOpenSource folders;
        OpenLogic logic(folders);
        ASSERT_EQ(logic.Init(), OpenLogic::Outcome::Stay);
        std::vector<ResourceChoice> cards;
        CollectCards(logic, cards);

        std::set<std::wstring> listed;
        for (const ResourceChoice& card : cards) {
            if (card.category == L"题卡") listed.insert(card.id);
        }
        const std::set<std::wstring> catalogue = CatalogueIds(source / "lib" / "TiKaInfor.txt");
        ASSERT_EQ(catalogue.size(), 51u);
        for (const std::wstring& id : catalogue) EXPECT_EQ(listed.count(id), 1u) << kvr::WideToUtf8(id);
        ASSERT_GE(cards.size(), catalogue.size());

        // The parent keeps the options dialog's choices but prints one set of each card.
        const auto oneSet = [](OptionsDialog& dialog) {
            if (auto* cardOptions = dynamic_cast<CShuXueTiDlg*>(&dialog)) cardOptions->sets = 1;
            return DialogEnd::kOk;
        };
        const auto account = MakeSessionPrintAccount(state.Session(), [] {});
        PrintDispatch dispatch(PrintSubjectFromState, *account, oneSet);
        dispatch.tika.transfer.rowStartGap = std::chrono::milliseconds(0);
        PrintController controller(dispatch, [](QPrinter&, int) { return true; });
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        const kvr::DeviceFacts facts = kvr::PrinterFacts(printer);
        const double factor = 0.1;  // 60 pixels an inch, enough to see every line

        std::map<std::wstring, int> setPages;  // pages of each card set, by id
        int cardNumber = 0;
        for (const ResourceChoice& card : cards) {
            const std::string name = kvr::WideToUtf8(card.folder + L"/" + card.title);
            SCOPED_TRACE(name);
            // Open: the command, its page load, and the preview it starts.
            view.next = card;
            const int previews = view.previews;
            ASSERT_TRUE(Cmd_OpenResource(view));
            ASSERT_TRUE(PumpUntil([&] { return !g_pageLoading && view.previews > previews; }))
                << "the card's page did not load and start the preview";
            EXPECT_EQ(view.title, ApplicationTitle() + L"--" + card.folder + L"/" + card.title);

            // Preview: the options and the pages, drawn as the preview draws them.
            ASSERT_TRUE(dispatch.AskOptions());
            ASSERT_TRUE(dispatch.Prepare())
                << (prompts->History().empty() ? std::string("no message")
                                               : kvr::WideToUtf8(prompts->History().back().text));
            int pages = 0;
            ASSERT_TRUE(dispatch.GetPageCount(pages));
            // The reading cards have nothing to answer: their question page only.
            const bool questionOnly = card.title == L"读数字" || card.title == L"读倒写的故事";
            if (card.category == L"题卡") {
                EXPECT_EQ(pages, questionOnly ? 1 : 2) << "a question and an answer page";
            } else {
                setPages[card.id] = pages;
            }
            std::vector<QImage> images;
            for (int page = 1; page <= pages; ++page) {
                images.push_back(RenderPreviewPage(dispatch, facts, page, factor));
                EXPECT_GT(Ink(images.back()), 500) << "page " << page << " is (nearly) blank";
            }
            // The answer page shows what the question page asks, and more.
            if (card.category == L"题卡" && images.size() == 2) {
                EXPECT_NE(images[0], images[1]);
            }
            if (cardNumber++ % 5 == 0 || card.category == L"题卡集" || card.folder == L"题卡/提高注意力") {
                for (size_t i = 0; i < std::min<size_t>(images.size(), 2); ++i) {
                    const fs::path file =
                        shots / (std::to_string(cardNumber) + "-" + kvr::WideToUtf8(card.title) + "-" +
                                 std::to_string(i + 1) + ".png");
                    images[i].save(QString::fromStdString(file.string()));
                }
            }

            // Print what was previewed.
            const fs::path pdf = home.path() / "card.pdf";
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            ASSERT_TRUE(controller.PrintPrepared(printer, false));
            EXPECT_EQ(PdfPages(pdf), pages);
        }
        // A card set per grade, each printing both pages of every card of its grade.
        EXPECT_EQ(setPages.size(), 6u);
        for (const auto& [id, pages] : setPages) {
            const std::wstring grade = id.substr(id.find(L'/') + 1, 3);
            int gradeCards = 0;
            for (const ResourceChoice& card : cards) {
                gradeCards += card.category == L"题卡" && card.folder == L"题卡/小学数学题/" + grade ? 1 : 0;
            }
            EXPECT_EQ(pages, 2 * gradeCards) << kvr::WideToUtf8(id);
        }
        EXPECT_TRUE(prompts->History().empty()) << kvr::WideToUtf8(prompts->History().front().text);
        state.JoinLoader(false);
    }
    harness.Stop(service);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
