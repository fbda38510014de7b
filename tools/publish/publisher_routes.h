#pragma once
// What the publisher's local server answers: call-home reports and content packages,
// each optionally answered with a fault, and the report's fields decoded for the log.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "loopback_server.h"

namespace dv::publish {

// What a hostile or broken server does to its answers.
struct FaultMode {
    enum class Kind { None, Delay, Drop, Status500, Truncated, Junk, Huge, Endless, Slow, Redirect };
    enum class Scope { All, Reports, Packages };
    Kind kind = Kind::None;
    Scope scope = Scope::All;
    int delayMs = 40000;                  // beyond the game's 30 s transfer limit
    std::size_t junkBytes = 10u << 20;    // 10 MiB
    std::uint64_t hugeBytes = 1ull << 30; // declared in full, made as it goes out
    int slowPauseMs = 200;                // between pieces of 16 bytes
    // Plain http to another host: what a package download must never follow.
    std::string redirectTo = "http://publisher.example/backbone/elsewhere.zip";
};

// "delay[:MS]", "drop", "500", "truncate", "junk[:BYTES]", "huge[:BYTES]", "endless",
// "slow[:MS]", "redirect[:URL]"; nothing for anything else.
std::optional<FaultMode::Kind> parseFaultKind(std::string_view text, FaultMode& mode);
// "all", "reports", "packages".
std::optional<FaultMode::Scope> parseFaultScope(std::string_view text);

struct ServeConfig {
    std::filesystem::path root;        // <id>.zip files
    std::filesystem::path answerFile;  // empty: reports get an empty answer
    FaultMode fault;
};

// Report lines go to onReport (one JSON object per report), other traffic to onNote.
LoopbackServer::Handler publisherHandler(ServeConfig config,
                                         std::function<void(const std::string&)> onReport,
                                         std::function<void(const std::string&)> onNote);

// The form's fields in their order, percent-decoded, as one JSON object; the request
// key's eight parts are added decoded as "REQUEST_KEY_PARTS" when it reads as one.
std::string reportJson(std::string_view formBody);

// A package id the server will look up: letters, digits, '_', '-' and inner dots.
bool isServablePackageId(std::string_view id);

}  // namespace dv::publish
