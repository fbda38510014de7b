// The server facing hostile clients on loopback: clients trickling their headers
// from several addresses, a flood of failed logins and parallel guesses, bodies
// announced too large, a stop under keep-alive load. In each, the reports of real
// players must still be answered in their usual time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "support/publisher_server_fixture.h"

namespace dv {
namespace {

using Clock = std::chrono::steady_clock;
using test::systemNow;

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A connection to the server on 127.0.0.1 from another loopback address, as a
// client elsewhere would come; -1 when it cannot be made.
int connectFrom(const std::string& source, int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval wait{3, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

bool sendAll(int s, const std::string& text) {
    return ::send(s, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Everything the server sends until it closes (or 3 s pass).
std::string readAll(int s) {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// One request on a connection of its own from `source`; the answer's status, 0 for none.
int statusFrom(const std::string& source, int port, const std::string& request) {
    const int s = connectFrom(source, port);
    if (s < 0) return 0;
    int status = 0;
    if (sendAll(s, request)) {
        const std::string answer = readAll(s);
        if (answer.starts_with("HTTP/1.1 ")) status = std::atoi(answer.c_str() + 9);
    }
    close(s);
    return status;
}

std::string loginRequest(const std::string& password) {
    const std::string body = "password=" + password;
    return "POST /dashboard/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Real reports, one after another from 127.0.0.1, while `attack` runs: the slowest
// answer's time and how many were not answered 200.
struct Latency {
    long long slowestMs = 0;
    int failed = 0, sent = 0;
};

Latency reportsDuring(test::PublisherServerFixture& server, std::chrono::milliseconds span) {
    Latency out;
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto until = Clock::now() + span;
    for (int i = 0; Clock::now() < until; ++i) {
        const auto start = Clock::now();
        const auto r = client.Post("/backbone/callhome.php",
                                   test::gameReport("real" + std::to_string(i), "Hi", "NA", 0, systemNow()),
                                   "application/x-www-form-urlencoded");
        out.slowestMs = std::max(out.slowestMs, msSince(start));
        ++out.sent;
        if (!r || r->status != 200) ++out.failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return out;
}

TEST(ServerUnderAttack, ClientsTricklingHeadersFromSeveralAddressesLeaveReportsTheirUsualTime) {
    // Few connections in all, so that without a cap per address the trickling
    // clients would hold every one of them.
    test::PublisherServerFixture server("",
                                        "limits.max_idle_connections = 200\nlimits.connections_per_address = 16\n"
                                        "limits.request_deadline_s = 2\n");
    server.start();
    std::atomic<bool> stop{false};
    std::atomic<int> closedByServer{0};
    std::vector<std::thread> attackers;
    for (int a = 0; a < 4; ++a) {
        attackers.emplace_back([&, a] {
            const std::string source = "127.0.9." + std::to_string(a + 2);
            std::vector<int> open;
            const auto refill = [&] {
                while (open.size() < 80 && !stop) {
                    const int s = connectFrom(source, server.port());
                    if (s < 0 || !sendAll(s, "POST /backbone/callhome.php HTTP/1.1\r\nHost: x\r\n")) {
                        if (s >= 0) close(s);
                        break;
                    }
                    open.push_back(s);
                }
            };
            refill();
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::erase_if(open, [&](int s) {
                    if (sendAll(s, "X-Trickle: 1\r\n")) return false;
                    ++closedByServer;
                    close(s);
                    return true;
                });
                refill();
            }
            for (const int s : open) close(s);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Latency real = reportsDuring(server, std::chrono::milliseconds(4000));
    stop = true;
    for (std::thread& t : attackers) t.join();
    EXPECT_EQ(real.failed, 0) << real.sent << " sent";
    EXPECT_LT(real.slowestMs, 1000);
    EXPECT_GT(closedByServer.load(), 0) << "trickling clients are closed at their deadline";
}

TEST(ServerUnderAttack, AClientTricklingItsHeadersIsClosedAtItsDeadline) {
    test::PublisherServerFixture server("", "limits.request_deadline_s = 1\nlimits.idle_timeout_s = 30\n");
    server.start();
    const int s = connectFrom("127.0.9.7", server.port());
    ASSERT_GE(s, 0);
    const auto start = Clock::now();
    bool open = sendAll(s, "POST /backbone/callhome.php HTTP/1.1\r\nHost: x\r\n");
    while (open && msSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        open = sendAll(s, "X-Trickle: 1\r\n") && sendAll(s, "X-Trickle: 2\r\n");
    }
    close(s);
    EXPECT_FALSE(open);
    EXPECT_LT(msSince(start), 3000);
}

TEST(ServerUnderAttack, AFloodOfFailedLoginsLeavesReportsTheirUsualTime) {
    test::PublisherServerFixture server;
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> guessers;
    // More guessers than the server has workers (8 in the tests), each from an
    // address of its own, as a botnet would.
    for (int g = 0; g < 24; ++g) {
        guessers.emplace_back([&, g] {
            const std::string source = "127.0.8." + std::to_string(g + 2);
            while (!stop) {
                statusFrom(source, server.port(), loginRequest("wrong" + std::to_string(g)));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Latency real = reportsDuring(server, std::chrono::milliseconds(3000));
    stop = true;
    for (std::thread& t : guessers) t.join();
    EXPECT_EQ(real.failed, 0) << real.sent << " sent";
    EXPECT_LT(real.slowestMs, 1000);
}

TEST(ServerUnderAttack, ParallelGuessesFromOneAddressAreCheckedOneAtATime) {
    test::PublisherServerFixture server;
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> guesses;
    for (int g = 0; g < 20; ++g) {
        guesses.emplace_back([&, g] {
            const int status = statusFrom("127.0.7.2", server.port(), loginRequest("guess" + std::to_string(g)));
            const std::lock_guard<std::mutex> lock(mutex);
            ++statuses[status];
        });
    }
    for (std::thread& t : guesses) t.join();
    EXPECT_EQ(statuses, (std::map<int, int>{{401, 1}, {429, 19}}));
    // Another address is not held up by this one.
    EXPECT_EQ(statusFrom("127.0.7.3", server.port(), loginRequest("open+sesame+42")), 303);
}

TEST(ServerUnderAttack, BehindATrustedProxyTheLoginWaitKeysOnTheForwardedClient) {
    test::PublisherServerFixture server("", "listen.trusted_proxies = [\"127.0.6.2\"]\n");
    ASSERT_EQ(server.setPassword().status, 0);
    server.start();
    const auto via = [&](const std::string& source, const std::string& forwarded) {
        std::string request = loginRequest("wrong");
        request.insert(request.find("\r\n") + 2, "X-Forwarded-For: " + forwarded + "\r\n");
        return statusFrom(source, server.port(), request);
    };
    // Each failure makes its client wait a second after the answer.
    EXPECT_EQ(via("127.0.6.2", "203.0.113.5"), 401);
    EXPECT_EQ(via("127.0.6.2", "198.51.100.1, 203.0.113.5"), 429) << "what the client wrote is not believed";
    EXPECT_EQ(via("127.0.6.2", "203.0.113.6"), 401) << "another client behind the same proxy";
    EXPECT_EQ(via("127.0.6.3", "203.0.113.7"), 401);
    EXPECT_EQ(via("127.0.6.3", "203.0.113.8"), 429) << "an untrusted peer is keyed on itself";
}

TEST(ServerEdge, ABodyAnnouncedTooLargeIsRefusedBeforeItIsSentAndWithoutContinue) {
    test::PublisherServerFixture server;
    server.start();
    const int s = connectFrom("127.0.0.1", server.port());
    ASSERT_GE(s, 0);
    ASSERT_TRUE(sendAll(s,
                        "POST /backbone/callhome.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                        "Content-Length: 1000000000\r\n\r\n"));
    const std::string answer = readAll(s);
    close(s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
}

TEST(ServerEdge, StoppingClosesIdleKeepAliveConnectionsAtOnce) {
    test::PublisherServerFixture server;
    server.start();
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_keep_alive(true);
            client.set_connection_timeout(1, 0);
            client.set_read_timeout(1, 0);
            for (int i = 0; !stop; ++i) {
                const auto r = client.Post(
                    "/backbone/callhome.php",
                    test::gameReport("k" + std::to_string(c) + "-" + std::to_string(i), "Hi", "NA", 0, systemNow()),
                    "application/x-www-form-urlencoded");
                if (!r) break;
                ++answered;
            }
        });
    }
    while (answered < 20) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = Clock::now();
    server.stop();
    const long long took = msSince(start);
    stop = true;
    for (std::thread& t : clients) t.join();
    EXPECT_LT(took, 3000) << "keep-alive clients held the stop for its whole grace";
}

TEST(ServerEdge, AnswersThatMayCarryCorsHeadersSayTheyVaryByOrigin) {
    test::PublisherServerFixture server("", "browser.allowed_origins = [\"https://play.example\"]\n");
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    const auto report = client.Post("/backbone/callhome.php", test::gameReport("v1", "Hi", "NA", 0, systemNow()),
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->get_header_value("Vary"), "Origin");
    const auto missing = client.Get("/backbone/zippackages/none.zip");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->get_header_value("Vary"), "Origin");
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

TEST(ServerEdge, AFloodOfMalformedConnectionsIsLoggedAsAFewCountedLines) {
    std::mutex mutex;
    std::vector<std::string> lines;
    test::PublisherServerFixture server("", "limits.connections_per_address = 4\n");
    publish::server::ServerHooks hooks;
    hooks.log = [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    };
    server.start(hooks);
    std::vector<int> held;
    for (int i = 0; i < 60; ++i) {
        statusFrom("127.0.5.2", server.port(), "GET /\x01 HTTP/9\r\n\r\n");
        statusFrom("127.0.5.2", server.port(), "POST /backbone/callhome.php HTTP/1.1\r\nHost: x\r\nBroken\r\n\r\n");
        held.push_back(connectFrom("127.0.5.3", server.port()));
        if (i >= 4 && held.back() >= 0) {  // over the cap: wait for the server to close it
            char byte = 0;
            recv(held.back(), &byte, 1, 0);
        }
    }
    for (const int s : held)
        if (s >= 0) close(s);
    server.stop();
    // 120 malformed requests and 56 connections over the cap: the first line of each
    // kind, then its count.
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_LE(lines.size(), 6u);
    const auto counted = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(counted("119 more in the last")) << lines.size();
    EXPECT_TRUE(counted("55 more in the last")) << lines.size();
}

}  // namespace
}  // namespace dv
