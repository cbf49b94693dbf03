// Where remembered passwords live: the system keyring (service = the program, key = user name),
// never the settings file. Tests use the in-memory double.
#pragma once

#include <map>
#include <string>

class PasswordKeyring {
  public:
    virtual ~PasswordKeyring() = default;
    // False when no keyring answers (then only names are remembered).
    virtual bool Read(const std::wstring& user, std::wstring& password) = 0;
    virtual bool Write(const std::wstring& user, const std::wstring& password) = 0;
    virtual bool Remove(const std::wstring& user) = 0;
};

// The system keyring through QtKeychain; each job waits (serving the event loop) with a bound.
class SystemKeyring : public PasswordKeyring {
  public:
    explicit SystemKeyring(std::wstring service, int boundMs = 3000);
    bool Read(const std::wstring& user, std::wstring& password) override;
    bool Write(const std::wstring& user, const std::wstring& password) override;
    bool Remove(const std::wstring& user) override;

  private:
    std::wstring service_;
    int boundMs_;
};

class MemoryKeyring : public PasswordKeyring {
  public:
    bool available = true;
    std::map<std::wstring, std::wstring> entries;

    bool Read(const std::wstring& user, std::wstring& password) override;
    bool Write(const std::wstring& user, const std::wstring& password) override;
    bool Remove(const std::wstring& user) override;
};
