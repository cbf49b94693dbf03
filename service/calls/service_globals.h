// Process-wide values of the service layer that several threads read: the quitting and cancel
// flags, the logged-in user and the command-line endpoint override.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Set while the program is closing (and after a password change).
extern std::atomic<bool> g_appQuitting;
// Set to stop every service call of every thread at its next attempt.
extern std::atomic<int> g_cancelTransfer;
// The logged-in user's id, -1 while nobody is logged in.
extern std::atomic<int> g_userId;

// A text that one thread writes and others read.
class SharedText {
  public:
    std::wstring Get() const {
        std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }
    void Set(std::wstring text) {
        std::lock_guard<std::mutex> hold(lock_);
        text_ = std::move(text);
    }

  private:
    mutable std::mutex lock_;
    std::wstring text_;
};

// The logged-in user's name, empty until a login was accepted; requests carry it in their user field.
extern SharedText g_userName;
// The text part of the login answer.
extern SharedText g_loginText;

// The endpoint given on the command line, set once during start-up before any proxy is built.
// Narrow text; empty means the built-in endpoint.
extern std::string g_endpointOverride;
