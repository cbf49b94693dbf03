#include "service/calls/service_globals.h"

std::atomic<bool> g_appQuitting{false};
std::atomic<int> g_cancelTransfer{0};
std::atomic<int> g_userId{-1};
SharedText g_userName;
SharedText g_loginText;
std::string g_endpointOverride;
