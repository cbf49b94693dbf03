// Where the transactions of a sheet item open their sessions and how soon their rows begin: the
// program's pool and resource library by default; tests point them at their own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CWSTransManager;
class ServiceSession;
class SoapPool;
class ZtResLib;

struct SheetTransfer {
    SoapPool* pool = nullptr;
    ZtResLib* library = nullptr;
    std::chrono::milliseconds rowStartGap{250};

    // Gives the manager this pool, library and row gap.
    void Apply(CWSTransManager& manager) const;
    // A session on this pool and library.
    std::unique_ptr<ServiceSession> OpenSession() const;
};

// Reads the content of a resource id into text; 1 when it was obtained.
using ContentReader = std::function<int(const std::wstring& id, std::wstring& text)>;

// Through a service session of the transfer (cache first, the service when missing). With split the
// content is read as its characters, its annotations dropped.
ContentReader SessionContentReader(const SheetTransfer& where, bool split);
