// A tracing page on a resource library in a temporary folder, with glyphs stored for a few
// characters and the settings of the test.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "service/remote/remote_content.h"
#include "service/reslib/res_lib.h"
#include "service/session/local_cache.h"
#include "service/session/service_session.h"
#include "sheets/print_state.h"
#include "sheets/tracing/trace_page.h"
#include "sheets/tracing/trace_settings.h"
#include "tests/support/temp_dir.h"

class PageTest : public ::testing::Test {
  protected:
    static constexpr int kScreenW = 400;
    static constexpr int kScreenH = 300;

    void SetUp() override {
        lib_ = std::make_unique<KVRResLib>(home_.wide() + L"KVRResLib/");
        // 口: one square over the whole cell. 二: a top and a bottom bar, one strip of two quads each.
        Store(L'口', L"0:(0,0) (768,0) (768,768) (0,768)\r\n", L"0:0 768 0 0 768 0 768 768;\r\n");
        Store(L'二',
              L"0:(100,100) (668,100) (668,300) (100,300)\r\n1:(100,468) (668,468) (668,668) (100,668)\r\n",
              L"0:100 300 100 100 384 100 384 300 668 300 668 100;\r\n"
              L"1:100 668 100 468 384 468 384 668 668 668 668 468;\r\n");
        previous_ = SetTraceSettingsHooks({[this] { return settings_; }, {}, {}});
        SetResourceType(L"课文");
        page_ = std::make_unique<TracePage>(kScreenW, kScreenH);
        page_->SetLibrary(lib_.get());
        page_->SetSessionFactory([this]() -> std::unique_ptr<ServiceSession> {
            ++sessionsMade_;
            return nullptr;
        });
    }
    void TearDown() override {
        page_.reset();
        SetTraceSettingsHooks(previous_);
    }

    void Store(wchar_t c, const std::wstring& lk, const std::wstring& mh) {
        lib_->PutText(L"lk", CoordsKey(c, CurrentGlyphFontFace()), lk);
        lib_->PutText(L"mh", CoordsKey(c, CurrentGlyphFontFace()), mh);
    }
    // Lays the text out and shows page 1 as the loader's end would.
    void Show(const std::wstring& text) {
        page_->SetText(text);
        page_->Relayout();
        page_->SetHomeFlag(false);
        page_->Render();
    }

    TempDir home_;
    std::unique_ptr<KVRResLib> lib_;
    TraceSettings settings_;
    TraceSettingsHooks previous_;
    std::unique_ptr<TracePage> page_;
    int sessionsMade_ = 0;
};
