/*
 * Handles the dashboard's password, its login sessions and the slowing of repeated login attempts.
 * LoginThrottle holds its records in memory under a mutex, while the password hash and the
 * sessions live in the database. An attempt starts with begin and, if that returns 0, must end
 * with failed, succeeded or abandoned.
 */
#include "tools/publish/server/dashboard_auth.h"

#include <algorithm>

#include "tools/publish/server/password.h"

namespace dv::publish::server {

namespace {

constexpr long long kLongestWaitSeconds = 300;
constexpr std::size_t kTrackedAddresses = 10000;

}  // namespace

// Returns 0 when the attempt may go ahead, else the seconds to wait. A second attempt during a
// running check is told to wait 1 second. The added second rounds up: 1.4 seconds left gives 2,
// and 0.3 gives 1 instead of the 0 that means "go ahead".
long long LoginThrottle::begin(const std::string& address) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    const auto found = records_.find(address);
    if (found != records_.end()) {
        if (found->second.checking) return 1;
        if (found->second.until > now)
            return std::chrono::duration_cast<std::chrono::seconds>(found->second.until - now).count() + 1;
    }
    makeRoomLocked(address);
    records_[address].checking = true;
    return 0;
}

// The table stays bounded under a spray of addresses: those whose wait is over are
// forgotten first.
void LoginThrottle::makeRoomLocked(const std::string& address) {
    // The caller already holds the mutex, and locking it again here would deadlock. A known
    // address needs no new room.
    if (records_.size() < kTrackedAddresses || records_.count(address)) return;
    const auto now = Clock::now();
    std::erase_if(records_, [now](const auto& r) { return !r.second.checking && r.second.until < now; });
    if (records_.size() >= kTrackedAddresses) records_.erase(records_.begin());
}

void LoginThrottle::failed(const std::string& address, Clock::duration answerDelay) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The record may have been dropped to make room since begin, in which case the next line
    // creates it again.
    makeRoomLocked(address);
    Record& r = records_[address];
    r.checking = false;
    r.failures = std::min(r.failures + 1, 30);
    // The wait doubles with each failure: 1, 2, 4 and so on up to 256 seconds at the ninth, then
    // 300 from the tenth, where 512 is capped. It is counted from after the delayed answer.
    const long long wait = std::min<long long>(kLongestWaitSeconds, 1LL << std::min(r.failures - 1, 20));
    r.until = Clock::now() + answerDelay + std::chrono::seconds(wait);
}

void LoginThrottle::succeeded(const std::string& address) {
    const std::lock_guard<std::mutex> lock(mutex_);
    records_.erase(address);
}

// Ends a check that reached no verdict. Earlier failures still count, and a record without any is
// removed.
void LoginThrottle::abandoned(const std::string& address) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = records_.find(address);
    if (found == records_.end()) return;
    found->second.checking = false;
    if (found->second.failures == 0) records_.erase(found);
}

void setPassword(Database& db, const std::string& password, int iterations) {
    // Hashed before the transaction opens, so a failure here leaves nothing to roll back.
    const std::string hash = hashPassword(password, iterations);
    db.run("BEGIN");
    try {
        db.run("DELETE FROM admin WHERE name = 'password'");
        db.run("INSERT INTO admin (name, value) VALUES ('password', $1)", {text(hash)});
        // A new password ends every session of the old one.
        db.run("DELETE FROM sessions");
        db.run("COMMIT");
    } catch (...) {
        db.run("ROLLBACK");
        throw;
    }
}

bool hasPassword(Database& db) {
    return !db.query("SELECT value FROM admin WHERE name = 'password'").empty();
}

std::optional<Session> logIn(Database& db, const std::string& password, int sessionHours, long long now) {
    const auto rows = db.query("SELECT value FROM admin WHERE name = 'password'");
    if (rows.empty() || !verifyPassword(password, rows[0][0].value_or(""))) return std::nullopt;
    Session session{randomToken(), randomToken(16)};
    db.run("DELETE FROM sessions WHERE expires_at < $1", {integer(now)});
    // Only the token's hash is stored; the token itself goes back to the caller in the Session.
    // With 12 session hours the expiry is now + 43200.
    db.run("INSERT INTO sessions (token_hash, csrf, expires_at) VALUES ($1, $2, $3)",
           {text(sha256Hex(session.token)), text(session.csrf), integer(now + sessionHours * 3600LL)});
    return session;
}

std::optional<std::string> sessionCsrf(Database& db, const std::string& token, long long now) {
    // A token of the wrong length is turned away before any hashing or query.
    if (token.size() != 64) return std::nullopt;
    const auto rows = db.query("SELECT csrf FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                               {text(sha256Hex(token)), integer(now)});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

void logOut(Database& db, const std::string& token) {
    db.run("DELETE FROM sessions WHERE token_hash = $1", {text(sha256Hex(token))});
}

}  // namespace dv::publish::server
