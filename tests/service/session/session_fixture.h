// A session talking to the in-process stand-in service on 127.0.0.1, with a resource library, a
// program folder and settings in a temporary folder, a scripted prompt and waits that do not sleep.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/settings/registry.h"
#include "platform/ui/scripted_prompt_provider.h"
#include "service/calls/service_globals.h"
#include "service/calls/service_proxy.h"
#include "service/calls/soap_pool.h"
#include "service/reslib/res_lib.h"
#include "service/session/service_session.h"
#include "standin/service/content_service.h"
#include "tests/service/calls/trace_log_fixture.h"
#include "tests/support/standin_harness.h"
#include "tests/support/temp_dir.h"

class SessionTest : public ::testing::Test {
  protected:
    // Glyph records ("char TAB lk TAB mh", entries joined by "|") the service answers for "楷体"; it
    // reads its ".txt.gz" file through zlib, which takes plain text as well.
    static std::string KaitiGlyphs() {
        // 赢: twelve strokes, each a triangle further to the right.
        std::string many;
        for (int i = 0; i < 12; ++i) {
            const std::string x = std::to_string(100 + 50 * i);
            many += (i ? "|" : "") + std::to_string(i) + ":(" + x + ",100) (" + x + ",700) (" +
                    std::to_string(120 + 50 * i) + ",700)";
        }
        return "天\t0:(1,2) (3,4)|1:(7,8) (9,10)\t0:1 2 3 4 5 6 7 8;|1:9 10 11 12 13 14 15 16;\n"
               "赢\t" +
               many + "\t0:1 2 3 4 5 6 7 8;\n";
    }

    void SetUp() override {
        namespace fs = std::filesystem;
        CreateRegKey(g_regKeyPath);
        const fs::path source = fs::path(KVR_STANDIN_FIXTURES) / "data";
        const fs::path data = home_ / "servicedata";
        fs::create_directories(data / "glyphs");
        fs::copy(source / "content", data / "content", fs::copy_options::recursive);
        fs::copy(source / "reslib", data / "reslib", fs::copy_options::recursive);
        WriteFileBytes(data / "glyphs" / "kaiti.txt.gz", KaitiGlyphs());

        kvr::standin::ServiceConfig config;
        config.hashStrength = kvr::standin::HashStrength::Min;
        config.database = home_.path() / "service.db";
        config.contentDir = data / "content";
        config.demoPassword = "secret99";
        ASSERT_TRUE(standin_.Start(service_, config, script_));
        lib_ = std::make_unique<KVRResLib>(home_.wide() + L"KVRResLib/");
        session_ = std::make_unique<ServiceSession>(pool_, *lib_);
    }
    void TearDown() override {
        session_.reset();
        lib_.reset();
        standin_.Stop(service_);
    }

    kvr::standin::TestControl& Control() { return service_->Control(); }
    int Calls(const char* operation) { return Control().CallCount(operation); }
    // Every later call of the operation fails as if the service were down.
    void TakeDown(const char* operation) {
        Control().SetScript(operation, kvr::standin::Script::Of(kvr::standin::ScriptKind::HttpError));
    }
    // The operation answers with this text.
    void Answer(const char* operation, const std::string& text) {
        kvr::standin::Script script;
        script.kind = kvr::standin::ScriptKind::Value;
        script.value = kvr::standin::ServiceAnswer::OfText(text);
        Control().SetScript(operation, script);
    }
    void MarkOutOfDate(const std::wstring& resName, const std::wstring& key) {
        ASSERT_NE(lib_->FindResource(resName), nullptr);
        lib_->FindResource(resName)->MarkOutOfDate(key);
    }

    TempDir home_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv kvrHome_{"KVR_HOME", home_.path().string()};
    TraceLog log_;
    SoapPool pool_;
    std::unique_ptr<kvr::standin::ContentService> service_;
    std::unique_ptr<KVRResLib> lib_;
    std::unique_ptr<ServiceSession> session_;
    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    kvr::test::StandinHarness standin_;
};
