/*
 * Keeps accounts, point cards, balances, histories, logs and saved tables in one SQLite file,
 * hashing passwords with libsodium's crypto_pwhash and storing card codes only as generic hashes.
 * Open must run first: it starts libsodium, opens or creates the file in WAL mode and creates any
 * missing tables. Every query goes through the Statement wrapper under lock_, and each change that
 * writes to more than one table runs inside a Transaction that rolls back unless committed.
 * Methods report failure as 0, false or an empty string; histories come back as tab- and
 * newline-joined text.
 */
#include "standin/service/account_store.h"

#include <sodium.h>
#include <sqlite3.h>

#include <charconv>
#include <set>

namespace kvr::standin {
namespace {

// Longest text a field may hold; longer input is refused, never cut silently.
constexpr size_t kMaxName = 64;
constexpr size_t kMaxPassword = 128;
constexpr size_t kMaxField = 512;
constexpr size_t kMaxTableContent = 4000;
// Bounds a print job's point cost so that pages × copies cannot overflow.
constexpr int kMaxPrintCount = 100000;

// Every statement is CREATE TABLE IF NOT EXISTS, so running it on an existing file adds missing
// tables and keeps data. The CHECK constraints make any update that would drive points or jifen
// below zero fail.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, pw_hash TEXT NOT NULL,
  real_name TEXT DEFAULT '', email TEXT DEFAULT '', address TEXT DEFAULT '', postcode TEXT DEFAULT '',
  telephone TEXT DEFAULT '', invitation_code TEXT DEFAULT '',
  points INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0), jifen INTEGER NOT NULL DEFAULT 0 CHECK (jifen >= 0));
CREATE TABLE IF NOT EXISTS point_cards (
  code_hash TEXT PRIMARY KEY, points INTEGER NOT NULL, amount INTEGER NOT NULL, jifen INTEGER NOT NULL,
  used_by INTEGER REFERENCES users(id));
CREATE TABLE IF NOT EXISTS recharges (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, code_shown TEXT NOT NULL, amount INTEGER, jifen INTEGER,
  points INTEGER, at TEXT DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS exchanges (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, jifen INTEGER, points INTEGER,
  at TEXT DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS invitations (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, invitee TEXT, reg_jifen INTEGER, reg_points INTEGER,
  charge_jifen INTEGER, charge_points INTEGER);
CREATE TABLE IF NOT EXISTS rewards (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, reward_id TEXT NOT NULL, info TEXT NOT NULL,
  claimed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS ledger (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, kind TEXT, jifen INTEGER, points INTEGER,
  at TEXT DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS usage_log (
  id INTEGER PRIMARY KEY, user_name TEXT, type TEXT, content TEXT, at TEXT DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS print_log (
  id INTEGER PRIMARY KEY, user_name TEXT, resource_id TEXT, copies INTEGER, pages INTEGER, ip TEXT, tag TEXT,
  printer TEXT, at TEXT DEFAULT (datetime('now','localtime')));
CREATE TABLE IF NOT EXISTS tables (
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, type TEXT NOT NULL);
)sql";

// One prepared statement; values bound by position from 1.
class Statement {
  public:
    // A failed prepare leaves stmt_ null; Step and Run then return false, so the caller sees the
    // failure when it executes.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as CodeHash(code) can
        // be bound and dropped before the statement runs.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // Step is for reading rows; Run is for writes and accepts SQLITE_ROW too, so a statement that
    // returns a row also counts as run.
    bool Step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool Run() {
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) {
        // A NULL column yields an empty string; the length comes from sqlite3_column_bytes, so
        // embedded NUL bytes are kept.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    int Columns() { return sqlite3_column_count(stmt_); }

    // Every row's columns joined by "\t", rows by "\n".
    std::string Records() {
        std::string out;
        // No rows give an empty string; rows (a, b) and (c, d) give a\tb\nc\td.
        while (Step()) {
            if (!out.empty()) out += '\n';
            for (int c = 0; c < Columns(); ++c) {
                if (c) out += '\t';
                out += Text(c);
            }
        }
        return out;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL that binds nothing, possibly several statements in one string as kSchema does; only
// SQLITE_OK counts as success.
bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Commits when Commit() was called, rolls back otherwise.
class Transaction {
  public:
    // BEGIN IMMEDIATE takes the write lock at once, so another connection cannot change a row
    // between the reads and writes that follow.
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
    // Any early return after a Transaction is made rolls back, which is what undoes a half-applied
    // charge, exchange or claim.
    ~Transaction() { Exec(db_, done_ ? "COMMIT" : "ROLLBACK"); }
    void Commit() { done_ = true; }

  private:
    sqlite3* db_;
    bool done_ = false;
};

// Card codes are stored and looked up only as this hex digest: crypto_generichash with no key
// gives 32 bytes, hence 64 hex characters plus the terminator in hex.
std::string CodeHash(const std::string& code) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(code.data()), code.size(),
                       nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// The history shows a card by its first and last four characters only.
std::string MaskCode(const std::string& code) {
    // A 16-character card ABCD1234EFGH5678 shows as ABCD********5678; anything under 8 characters
    // becomes all stars.
    return code.size() < 8
               ? std::string(code.size(), '*')
               : code.substr(0, 4) + std::string(code.size() - 8, '*') + code.substr(code.size() - 4);
}

// Compares byte length, so every limit counts bytes of whatever encoding the caller passes.
bool Fits(const std::string& text, size_t limit) {
    return text.size() <= limit;
}

}  // namespace

bool IsAcceptablePassword(const std::string& password) {
    // Six to twenty ASCII letters or digits: abc12 is too short and abc_123 fails on the
    // underscore.
    if (password.size() < 6 || password.size() > 20) return false;
    for (const char c : password) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// The scale lists points:jifen pairs separated by semicolons; 100:10;300:25 gives two options. A
// pair without a colon or whose numbers fail to parse is skipped, and an empty scale gives none.
std::vector<JifenOption> ParseJifenScale(const std::string& scale) {
    std::vector<JifenOption> options;
    size_t start = 0;
    while (start < scale.size()) {
        size_t end = scale.find(';', start);
        if (end == std::string::npos) end = scale.size();
        const std::string pair = scale.substr(start, end - start);
        const auto colon = pair.find(':');
        JifenOption option;
        if (colon != std::string::npos) {
            const auto* p = pair.data();
            const bool okPoints = std::from_chars(p, p + colon, option.points).ec == std::errc();
            const bool okJifen =
                std::from_chars(p + colon + 1, p + pair.size(), option.jifen).ec == std::errc();
            if (okPoints && okJifen) options.push_back(option);
        }
        start = end + 1;
    }
    return options;
}

AccountStore::~AccountStore() {
    sqlite3_close(db_);
}

bool AccountStore::Open(const std::filesystem::path& file, HashStrength strength, std::string& error) {
    // sodium_init must succeed before any hashing; it may run again on a later Open.
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return false;
    }
    strength_ = strength;
    // Opening again closes the previous connection first, so one store holds one connection.
    sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    // Missing folders are created; a failure here is left for the open call below to report.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // SQLITE_OPEN_FULLMUTEX serializes use of the one connection across threads, alongside lock_.
    if (sqlite3_open_v2(file.string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open the database " + file.string();
        return false;
    }
    // Personal details and hashes: readable by the service's user only (SQLite gives its journal files the
    // same).
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    // A statement that finds the file locked waits up to 5000 ms before it fails.
    sqlite3_busy_timeout(db_, 5000);
    // WAL mode lets readers proceed while a writer holds a transaction; the schema step then
    // creates the tables.
    if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, kSchema)) {
        error = std::string("cannot set up the database: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::string AccountStore::HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    // HashStrength::Min uses libsodium's minimum cost limits, which make hashing fast; any other
    // strength uses the interactive limits.
    const bool min = strength_ == HashStrength::Min;
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          min ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          min ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        // An empty string signals failure; AddUser and UpdatePassword check for it.
        return {};
    }
    return hash;
}

bool AccountStore::SeedIfEmpty(const ServiceConfig& config, std::string& error) {
    {
        std::lock_guard guard(lock_);
        Statement count(db_, "SELECT COUNT(*) FROM users");
        // Seeding happens only when the users table is empty, so a restart on a filled database
        // changes nothing.
        if (!count.Step() || count.Int(0) > 0) return true;
    }
    if (config.demoPassword.empty()) {
        error = "the configuration names no demo password";
        return false;
    }
    // Called with lock_ released, as AddUser takes lock_ itself; the user row is written by its
    // own insert, outside the transaction that follows.
    const int id = AddUser(config.demoUser, config.demoPassword, config.demoPoints, config.demoJifen);
    if (id == 0) {
        error = "cannot create the demo account";
        return false;
    }
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    Statement details(db_, "UPDATE users SET real_name=?1, email=?2, invitation_code=?3 WHERE id=?4");
    details.Bind(1, config.demoRealName)
        .Bind(2, config.demoEmail)
        .Bind(3, config.demoInvitationCode)
        .Bind(4, id);
    // ok chains through each insert with &&, so after the first failure the remaining statements
    // are prepared but neither bound nor run, and the whole transaction rolls back.
    bool ok = details.Run();
    for (const auto& seed : config.demoInvitations) {
        Statement insert(db_,
                         "INSERT INTO invitations (user_id, invitee, reg_jifen, reg_points, charge_jifen, "
                         "charge_points) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.Bind(1, id).Bind(2, seed.invitee).Bind(3, seed.regJifen).Bind(4, seed.regPoints);
        ok = ok && insert.Bind(5, seed.chargeJifen).Bind(6, seed.chargePoints).Run();
    }
    if (!config.demoRewardId.empty()) {
        Statement insert(db_, "INSERT INTO rewards (user_id, reward_id, info) VALUES (?1, ?2, ?3)");
        ok = ok && insert.Bind(1, id).Bind(2, config.demoRewardId).Bind(3, config.demoRewardInfo).Run();
    }
    for (const auto& seed : config.rechargeCodes) {
        // INSERT OR IGNORE skips a card whose hash is already stored, so listing the same code
        // twice in the configuration is not an error.
        Statement insert(db_,
                         "INSERT OR IGNORE INTO point_cards (code_hash, points, amount, jifen) "
                         "VALUES (?1, ?2, ?3, ?4)");
        ok = ok && insert.Bind(1, CodeHash(seed.code))
                       .Bind(2, seed.points)
                       .Bind(3, seed.amount)
                       .Bind(4, seed.jifen)
                       .Run();
    }
    if (!ok) {
        error = std::string("cannot seed the database: ") + sqlite3_errmsg(db_);
        return false;
    }
    transaction.Commit();
    return true;
}

int AccountStore::AddUser(const std::string& name, const std::string& password, int points, int jifen) {
    // Refused input returns 0, as do a hashing failure and a name that already exists, which the
    // UNIQUE column rejects.
    if (name.empty() || !Fits(name, kMaxName) || password.empty() || !Fits(password, kMaxPassword) ||
        points < 0 || jifen < 0) {
        return 0;
    }
    const std::string hash = HashPassword(password);
    if (hash.empty()) return 0;
    std::lock_guard guard(lock_);
    Statement insert(db_, "INSERT INTO users (name, pw_hash, points, jifen) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.Bind(1, name).Bind(2, hash).Bind(3, points).Bind(4, jifen).Run()) return 0;
    // Read while the guard is still held, so no other insert on this connection can come between
    // the insert and this rowid.
    return static_cast<int>(sqlite3_last_insert_rowid(db_));
}

int AccountStore::UserId(const std::string& name) {
    // Takes no lock; each caller already holds lock_. An unknown name gives 0, which matches no
    // user_id, so queries bound with it return nothing.
    Statement query(db_, "SELECT id FROM users WHERE name=?1");
    return query.Bind(1, name).Step() ? static_cast<int>(query.Int(0)) : 0;
}

std::string AccountStore::UserRecords(const char* sql, const std::string& name) {
    std::lock_guard guard(lock_);
    Statement query(db_, sql);
    return query.Bind(1, UserId(name)).Records();
}

// Returns the first column of the first row, or 0 when there is none, so an unknown user reads as
// 0 points or 0 jifen.
int AccountStore::UserNumber(const char* sql, const std::string& name) {
    std::lock_guard guard(lock_);
    Statement query(db_, sql);
    return query.Bind(1, name).Step() ? static_cast<int>(query.Int(0)) : 0;
}

int AccountStore::CheckLogin(const std::string& name, const std::string& password) {
    // An over-long password is refused before any hashing work is spent on it.
    if (!Fits(password, kMaxPassword)) return 0;
    int id = 0;
    std::string hash;
    {
        std::lock_guard guard(lock_);
        Statement query(db_, "SELECT id, pw_hash FROM users WHERE name=?1");
        // An unknown name returns 0, the same as a wrong password.
        if (!query.Bind(1, name).Step()) return 0;
        id = static_cast<int>(query.Int(0));
        hash = query.Text(1);
    }
    // Verified outside the lock: a hash takes long enough to hold up the other connections.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0 ? id : 0;
}

bool AccountStore::GetUserInfo(const std::string& name, UserInfo& info) {
    std::lock_guard guard(lock_);
    Statement query(db_,
                    "SELECT real_name, email, address, postcode, telephone, invitation_code FROM users "
                    "WHERE name=?1");
    if (!query.Bind(1, name).Step()) return false;
    info = {query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5)};
    return true;
}

int AccountStore::UpdateUserInfo(const std::string& name, const UserInfo& info) {
    // Every field but the invitation code is checked and written; the invitation code is left as
    // stored.
    for (const auto* field : {&info.realName, &info.email, &info.address, &info.postcode, &info.telephone}) {
        if (!Fits(*field, kMaxField)) return 0;
    }
    std::lock_guard guard(lock_);
    Statement update(db_,
                     "UPDATE users SET real_name=?1, email=?2, address=?3, postcode=?4, telephone=?5 "
                     "WHERE name=?6");
    update.Bind(1, info.realName).Bind(2, info.email).Bind(3, info.address).Bind(4, info.postcode);
    // Only exactly one matched row counts as success, so an unknown name returns 0.
    return update.Bind(5, info.telephone).Bind(6, name).Run() && sqlite3_changes(db_) == 1 ? 1 : 0;
}

int AccountStore::UpdatePassword(const std::string& name, const std::string& oldPassword,
                                 const std::string& newPassword) {
    // The old password is checked first, so a wrong one reports kPasswordOldWrong even when the
    // new one would also fail.
    if (CheckLogin(name, oldPassword) == 0) return kPasswordOldWrong;
    if (!IsAcceptablePassword(newPassword)) return 0;
    const std::string hash = HashPassword(newPassword);
    if (hash.empty()) return 0;
    std::lock_guard guard(lock_);
    Statement update(db_, "UPDATE users SET pw_hash=?1 WHERE name=?2");
    return update.Bind(1, hash).Bind(2, name).Run() && sqlite3_changes(db_) == 1 ? 1 : 0;
}

int AccountStore::GetPoints(const std::string& name) {
    return UserNumber("SELECT points FROM users WHERE name=?1", name);
}

int AccountStore::GetJifen(const std::string& name) {
    return UserNumber("SELECT jifen FROM users WHERE name=?1", name);
}

int AccountStore::ChargePoint(const std::string& name, const std::string& code) {
    std::lock_guard guard(lock_);
    const int user = UserId(name);
    if (user == 0) return 0;
    // The user is looked up before the code length is checked, so an unknown user gives 0 rather
    // than kChargeInvalidCode; card codes have exactly 16 characters.
    if (code.size() != 16) return kChargeInvalidCode;
    Transaction transaction(db_);
    Statement card(db_, "SELECT points, amount, jifen, used_by FROM point_cards WHERE code_hash=?1");
    if (!card.Bind(1, CodeHash(code)).Step()) return kChargeInvalidCode;
    // used_by is NULL on an unused card, which sqlite3_column_int64 reads as 0.
    if (card.Int(3) != 0) return kChargeUsedCode;
    const int64_t points = card.Int(0), amount = card.Int(1), jifen = card.Int(2);
    Statement use(db_, "UPDATE point_cards SET used_by=?1 WHERE code_hash=?2 AND used_by IS NULL");
    Statement credit(db_, "UPDATE users SET points=points+?1, jifen=jifen+?2 WHERE id=?3");
    Statement record(
        db_, "INSERT INTO recharges (user_id, code_shown, amount, jifen, points) VALUES (?1,?2,?3,?4,?5)");
    // The used_by IS NULL guard plus the one-change check keep a card from being spent twice;
    // marking, crediting and recording with the masked code succeed together or roll back
    // together.
    const bool ok =
        use.Bind(1, user).Bind(2, CodeHash(code)).Run() && sqlite3_changes(db_) == 1 &&
        credit.Bind(1, points).Bind(2, jifen).Bind(3, user).Run() &&
        record.Bind(1, user).Bind(2, MaskCode(code)).Bind(3, amount).Bind(4, jifen).Bind(5, points).Run();
    if (!ok) return 0;
    transaction.Commit();
    return kChargeOk;
}

std::string AccountStore::ChargeHistory(const std::string& name) {
    return UserRecords(
        "SELECT code_shown, amount, jifen, points, at FROM recharges WHERE user_id=?1 ORDER BY id", name);
}

int AccountStore::ExchangeJifen(const std::string& name, int jifen, int points, const std::string& scale) {
    // Only a pair listed in the scale is accepted: with scale 100:10, exchanging 10 jifen for 100
    // points passes, and 10 for 200 does not.
    if (jifen <= 0 || points <= 0) return 0;
    bool offered = false;
    for (const auto& option : ParseJifenScale(scale))
        offered = offered || (option.jifen == jifen && option.points == points);
    if (!offered) return 0;
    std::lock_guard guard(lock_);
    const int user = UserId(name);
    if (user == 0) return 0;
    Transaction transaction(db_);
    // The jifen>=?1 condition makes an exchange the user cannot afford change no row, which
    // returns 0 and rolls back.
    Statement debit(db_, "UPDATE users SET jifen=jifen-?1, points=points+?2 WHERE id=?3 AND jifen>=?1");
    Statement record(db_, "INSERT INTO exchanges (user_id, jifen, points) VALUES (?1, ?2, ?3)");
    if (!debit.Bind(1, jifen).Bind(2, points).Bind(3, user).Run() || sqlite3_changes(db_) != 1 ||
        !record.Bind(1, user).Bind(2, jifen).Bind(3, points).Run()) {
        return 0;
    }
    transaction.Commit();
    return 1;
}

std::string AccountStore::ExchangeHistory(const std::string& name) {
    return UserRecords("SELECT jifen, points, at FROM exchanges WHERE user_id=?1 ORDER BY id", name);
}

std::string AccountStore::InvitationHistory(const std::string& name) {
    return UserRecords(
        "SELECT reg_jifen, reg_points, charge_jifen, charge_points FROM invitations "
        "WHERE user_id=?1 ORDER BY id",
        name);
}

std::string AccountStore::PendingReward(const std::string& name) {
    return UserRecords(
        "SELECT reward_id, info FROM rewards WHERE user_id=?1 AND claimed=0 ORDER BY id LIMIT 1", name);
}

int AccountStore::ClaimReward(const std::string& name, const std::string& rewardId) {
    std::lock_guard guard(lock_);
    const int user = UserId(name);
    if (user == 0 || rewardId.empty()) return 0;
    Transaction transaction(db_);
    Statement claim(db_, "UPDATE rewards SET claimed=1 WHERE user_id=?1 AND reward_id=?2 AND claimed=0");
    Statement record(db_, "INSERT INTO ledger (user_id, kind, jifen, points) VALUES (?1, '领奖', 0, 0)");
    // The claimed=0 condition means a reward already claimed, or not the user's, changes nothing
    // and returns 0; a successful claim adds a ledger row with zero amounts.
    if (!claim.Bind(1, user).Bind(2, rewardId).Run() || sqlite3_changes(db_) == 0 ||
        !record.Bind(1, user).Run()) {
        return 0;
    }
    transaction.Commit();
    return kRewardClaimed;
}

std::string AccountStore::OtherExchanges(const std::string& name) {
    return UserRecords("SELECT kind, jifen, points, at FROM ledger WHERE user_id=?1 ORDER BY id", name);
}

int AccountStore::SaveUsageLog(const std::string& name, const std::string& type, const std::string& content) {
    if (!Fits(type, kMaxField) || !Fits(content, kMaxField)) return 0;
    std::lock_guard guard(lock_);
    Statement insert(db_, "INSERT INTO usage_log (user_name, type, content) VALUES (?1, ?2, ?3)");
    // An over-long name is cut to kMaxName bytes here rather than refused, and no user lookup is
    // made, so a name without an account can be logged.
    return insert.Bind(1, name.substr(0, kMaxName)).Bind(2, type).Bind(3, content).Run() ? 1 : 0;
}

int AccountStore::CountUsageLogs(const std::string& name) {
    return UserNumber("SELECT COUNT(*) FROM usage_log WHERE user_name=?1", name);
}

int AccountStore::WritePrintLog(const PrintLogEntry& entry) {
    // Both counts are capped at kMaxPrintCount, so the cost is at most 10^10, well inside int64_t.
    if (entry.copies < 0 || entry.pages < 0 || entry.copies > kMaxPrintCount || entry.pages > kMaxPrintCount)
        return 0;
    for (const auto* field : {&entry.resourceId, &entry.ip, &entry.tag, &entry.printer}) {
        if (!Fits(*field, kMaxField)) return 0;
    }
    std::lock_guard guard(lock_);
    const int user = UserId(entry.userName);
    if (user == 0) return 0;
    const int64_t cost = static_cast<int64_t>(entry.copies) * entry.pages;
    Transaction transaction(db_);
    Statement log(db_,
                  "INSERT INTO print_log (user_name, resource_id, copies, pages, ip, tag, printer) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    log.Bind(1, entry.userName).Bind(2, entry.resourceId).Bind(3, entry.copies).Bind(4, entry.pages);
    // MAX(points-cost, 0) floors the balance at zero while the ledger records the full cost: 3
    // copies of 2 pages write -6 to the ledger even on a balance of 4, which ends at 0.
    Statement debit(db_, "UPDATE users SET points=MAX(points-?1, 0) WHERE id=?2");
    Statement record(db_, "INSERT INTO ledger (user_id, kind, jifen, points) VALUES (?1, '打印', 0, ?2)");
    if (!log.Bind(5, entry.ip).Bind(6, entry.tag).Bind(7, entry.printer).Run() ||
        !debit.Bind(1, cost).Bind(2, user).Run() || !record.Bind(1, user).Bind(2, -cost).Run()) {
        return 0;
    }
    transaction.Commit();
    return 1;
}

std::string AccountStore::SaveTable(const std::string& name, const std::string& title,
                                    const std::string& content, const std::string& type) {
    if (title.empty() || content.empty() || type.empty() || !Fits(title, kMaxField) ||
        !Fits(content, kMaxTableContent) || !Fits(type, kMaxField)) {
        return {};
    }
    std::lock_guard guard(lock_);
    const int user = UserId(name);
    if (user == 0) return {};
    Statement insert(db_, "INSERT INTO tables (user_id, title, content, type) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.Bind(1, user).Bind(2, title).Bind(3, content).Bind(4, type).Run()) return {};
    // The reply is the new id and the title joined by #\t#, so a table saved as id 7 with title T
    // gives 7#\t#T.
    return std::to_string(sqlite3_last_insert_rowid(db_)) + "#\t#" + title;
}

std::string AccountStore::ListTables(const std::string& name, const std::string& type) {
    std::lock_guard guard(lock_);
    // Each row is id, title and type joined by #\t# in SQL, so Records gives one such line per
    // table.
    Statement query(db_,
                    "SELECT id || '#\t#' || title || '#\t#' || type FROM tables WHERE user_id=?1 AND type=?2 "
                    "ORDER BY id");
    return query.Bind(1, UserId(name)).Bind(2, type).Records();
}

bool AccountStore::GetTable(const std::string& name, const std::string& id, std::string& content) {
    int64_t tableId = 0;
    // The whole of id must parse as a number, so 12a fails; the empty check is needed because
    // from_chars on an empty range leaves ptr at the end.
    if (std::from_chars(id.data(), id.data() + id.size(), tableId).ptr != id.data() + id.size() ||
        id.empty()) {
        return false;
    }
    std::lock_guard guard(lock_);
    Statement query(db_, "SELECT content FROM tables WHERE id=?1 AND user_id=?2");
    // Matching user_id too means a table of another user is not returned.
    if (!query.Bind(1, tableId).Bind(2, UserId(name)).Step()) return false;
    content = query.Text(0);
    return true;
}

int AccountStore::DeleteTables(const std::string& name, const std::string& ids) {
    std::set<int64_t> tableIds;
    size_t start = 0;
    // Using <= also processes the piece after the last comma, even an empty one; ids 1,'2',x,2
    // give the set {1, 2}, with quotes stripped, x skipped and the duplicate merged.
    while (start <= ids.size()) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos) end = ids.size();
        std::string piece = ids.substr(start, end - start);
        if (piece.size() >= 2 && piece.front() == '\'' && piece.back() == '\'')
            piece = piece.substr(1, piece.size() - 2);
        int64_t value = 0;
        const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && result.ec == std::errc() && result.ptr == piece.data() + piece.size()) {
            tableIds.insert(value);
        }
        start = end + 1;
    }
    std::lock_guard guard(lock_);
    const int user = UserId(name);
    int deleted = 0;
    for (const int64_t id : tableIds) {
        Statement remove(db_, "DELETE FROM tables WHERE id=?1 AND user_id=?2");
        // Ids of other users' tables delete nothing, so the count covers only the caller's own
        // tables.
        if (remove.Bind(1, id).Bind(2, user).Run()) deleted += sqlite3_changes(db_);
    }
    return deleted;
}

}  // namespace kvr::standin
