#pragma once
// Who may see the dashboard: one password, kept as a salted PBKDF2 hash; sessions
// kept as hashes of their tokens in the shared database, so any server process
// knows them; failed logins slow down per address.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/publish/server/database.h"

namespace dv::publish::server {

struct Session {
    std::string token;  // only ever in the cookie
    std::string csrf;   // echoed by every form of the session
};

// Taken before a password is checked, so parallel guesses from one address cannot
// all pass: while one is being checked the others are refused.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // 0 when the address may try now, and its try is under way from then on; else
    // the seconds it must still wait.
    long long begin(const std::string& address);
    // A failed try, answered after `answerDelay`: each doubles the wait, counted
    // from the answer, up to five minutes.
    void failed(const std::string& address, Clock::duration answerDelay = {});
    void succeeded(const std::string& address);
    // A try that ended without a verdict (the database was away).
    void abandoned(const std::string& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point until;
        bool checking = false;
    };
    void makeRoomLocked(const std::string& address);
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

// Sets the dashboard password (the `passwd` command).
void setPassword(Database& db, const std::string& password, int iterations);
bool hasPassword(Database& db);
// A new session when the password is right, else nothing.
std::optional<Session> logIn(Database& db, const std::string& password, int sessionHours, long long now);
// The session's CSRF value when the token names a live session.
std::optional<std::string> sessionCsrf(Database& db, const std::string& token, long long now);
void logOut(Database& db, const std::string& token);

}  // namespace dv::publish::server
