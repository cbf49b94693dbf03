// The stand-in service's SQLite store: accounts with password hashes, print points and reward points,
// point cards, exchanges, invitations, rewards, usage and print logs, and the users' own character
// tables. Every call is one locked transaction, so connections served at once see consistent rows.
// Texts are UTF-8; record texts are rows joined by "\n", fields by "\t", as the account pages read them.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "standin/service/service_config.h"

struct sqlite3;

namespace kvr::standin {

struct UserInfo {
    std::string realName;
    std::string email;
    std::string address;
    std::string postcode;
    std::string telephone;
    std::string invitationCode;
};

struct PrintLogEntry {
    std::string resourceId;
    int copies = 0;
    int pages = 0;
    std::string ip;
    std::string tag;
    std::string printer;
    std::string userName;
};

// Answers of ChargePoint, as the point page reads them.
inline constexpr int kChargeOk = 1;
inline constexpr int kChargeInvalidCode = -1;
inline constexpr int kChargeUsedCode = -2;
// UpdatePw's answer when the old password does not match, told apart from other refusals.
inline constexpr int kPasswordOldWrong = -1;
// ExchangeMyReward's confirmation.
inline constexpr int kRewardClaimed = 2;

class AccountStore {
  public:
    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens (creating when missing) the database file and its tables.
    bool Open(const std::filesystem::path& file, HashStrength strength, std::string& error);
    // On first start (no account yet): the demo account, its invitations and reward, and the point cards.
    bool SeedIfEmpty(const ServiceConfig& config, std::string& error);

    // A new account; its id, or 0 when the name is taken or a value is refused.
    int AddUser(const std::string& name, const std::string& password, int points, int jifen);

    // The user's id when name and password match, else 0.
    int CheckLogin(const std::string& name, const std::string& password);
    bool GetUserInfo(const std::string& name, UserInfo& info);
    int UpdateUserInfo(const std::string& name, const UserInfo& info);
    // 1 when the old password matched and the new one (6 to 20 letters or digits) is stored;
    // kPasswordOldWrong when the old one does not match; else 0.
    int UpdatePassword(const std::string& name, const std::string& oldPassword,
                       const std::string& newPassword);

    int GetPoints(const std::string& name);
    int GetJifen(const std::string& name);
    // kChargeOk, kChargeInvalidCode, kChargeUsedCode, or 0 for an unknown user.
    int ChargePoint(const std::string& name, const std::string& code);
    std::string ChargeHistory(const std::string& name);
    // 1 when jifen:points is one of the offered pairs and the balance covers it, else 0.
    int ExchangeJifen(const std::string& name, int jifen, int points, const std::string& scale);
    std::string ExchangeHistory(const std::string& name);
    std::string InvitationHistory(const std::string& name);
    // "id\tinformation" of the user's unclaimed reward, or empty.
    std::string PendingReward(const std::string& name);
    int ClaimReward(const std::string& name, const std::string& rewardId);
    std::string OtherExchanges(const std::string& name);

    int SaveUsageLog(const std::string& name, const std::string& type, const std::string& content);
    // Records the job and takes pages × copies points (never below 0). 1, or 0 when refused.
    int WritePrintLog(const PrintLogEntry& entry);
    int CountUsageLogs(const std::string& name);

    // The new table's id and title joined by "#\t#", or empty when refused.
    std::string SaveTable(const std::string& name, const std::string& title, const std::string& content,
                          const std::string& type);
    // Lines "id#\t#title#\t#type" joined by "\n".
    std::string ListTables(const std::string& name, const std::string& type);
    bool GetTable(const std::string& name, const std::string& id, std::string& content);
    // ids as the program sends them: '12','13',''; the number of the user's tables deleted.
    int DeleteTables(const std::string& name, const std::string& ids);

  private:
    int UserId(const std::string& name);
    // The rows of a query on ?1 = the user's id, as a record text.
    std::string UserRecords(const char* sql, const std::string& name);
    // The first column of a query on ?1 = the user's name, 0 when there is no row.
    int UserNumber(const char* sql, const std::string& name);
    std::string HashPassword(const std::string& password);

    std::mutex lock_;
    sqlite3* db_ = nullptr;
    HashStrength strength_ = HashStrength::Interactive;
};

// The pairs of a scale text "points:jifen;points:jifen;".
struct JifenOption {
    int points = 0;
    int jifen = 0;
};
std::vector<JifenOption> ParseJifenScale(const std::string& scale);

// 6 to 20 characters, each a letter or digit, as the password page allows.
bool IsAcceptablePassword(const std::string& password);

}  // namespace kvr::standin
