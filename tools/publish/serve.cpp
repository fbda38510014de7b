// dustvale-publish serve --root DIR [--port N] [--answer FILE] [--settings F]
//                        [--fault MODE] [--fault-on reports|packages|all]
// MODE is what a broken or hostile server does: delay[:MS], drop, 500, truncate,
// junk[:BYTES], huge[:BYTES] (declared in full, made as it goes out), endless (a body
// that never ends), slow[:MS] (16 bytes per pause), redirect[:URL].
// Serves call-home reports and packages on 127.0.0.1 until interrupted.
#include "commands.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/settings.h"
#include "publisher_routes.h"

namespace dv::publish {

namespace {

constexpr int kDefaultPort = 8765;

struct ServeArgs {
    ServeConfig config;
    std::optional<int> port;
    std::string settingsFile;
    std::vector<std::string> origins;  // empty: pages served from this machine
};

constexpr const char* kUsage =
    "usage: dustvale-publish serve --root DIR [--port N] [--answer FILE] "
    "[--settings F] [--fault delay[:MS]|drop|500|truncate|junk[:BYTES]|"
    "huge[:BYTES]|endless|slow[:MS]|redirect[:URL]] "
    "[--fault-on reports|packages|all] [--allow-origin ORIGIN]...\n"
    "Serves call-home reports and packages on 127.0.0.1 until interrupted.\n";

int usage(const std::string& problem) {
    std::cerr << "serve: " << problem << "\n" << kUsage;
    return 2;
}

bool asksForHelp(const std::vector<std::string>& args) {
    return std::find_if(args.begin(), args.end(), [](const std::string& a) {
               return a == "--help" || a == "-h";
           }) != args.end();
}

std::optional<int> parsePort(const std::string& text) {
    try {
        std::size_t used = 0;
        const int port = std::stoi(text, &used);
        if (used == text.size() && port >= 0 && port <= 65535) return port;
    } catch (...) {
    }
    return std::nullopt;
}

// The port of a loopback http base URL ("http://127.0.0.1:8765/backbone/").
std::optional<int> portOfBaseUrl(std::string_view url) {
    for (const std::string_view prefix :
         {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        if (!url.starts_with(prefix)) continue;
        const std::string_view rest = url.substr(prefix.size());
        return parsePort(std::string(rest.substr(0, rest.find('/'))));
    }
    return std::nullopt;
}

// Fills `out` from the arguments; an empty text on success, else what is wrong.
std::string parseArgs(const std::vector<std::string>& args, ServeArgs& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size()) return flag + " needs a value";
        const std::string& value = args[++i];
        if (flag == "--root") {
            out.config.root = value;
        } else if (flag == "--answer") {
            out.config.answerFile = value;
        } else if (flag == "--settings") {
            out.settingsFile = value;
        } else if (flag == "--port") {
            out.port = parsePort(value);
            if (!out.port) return "--port takes a number from 0 to 65535";
        } else if (flag == "--fault") {
            if (!parseFaultKind(value, out.config.fault)) return "unknown fault mode " + value;
        } else if (flag == "--allow-origin") {
            out.origins.push_back(value);
        } else if (flag == "--fault-on") {
            const auto scope = parseFaultScope(value);
            if (!scope) return "--fault-on takes reports, packages or all";
            out.config.fault.scope = *scope;
        } else {
            return "unknown option " + flag;
        }
    }
    if (out.config.root.empty()) return "--root is required";
    return {};
}

// Without --port, the settings' server address names it when it is a loopback one.
std::optional<int> portFromSettings(const std::string& file) {
    std::string error;
    const auto settings = Settings::load(file, &error);
    if (!settings) {
        std::cerr << "serve: " << file << ": " << error << "\n";
        return std::nullopt;
    }
    const auto port = portOfBaseUrl(settings->get("server.base_url", ""));
    if (!port) std::cerr << "serve: server.base_url of " << file << " is no loopback http address\n";
    return port;
}

}  // namespace

int runServe(const std::vector<std::string>& args) {
    if (asksForHelp(args)) {
        std::cout << kUsage;
        return 0;
    }
    ServeArgs parsed;
    if (const std::string problem = parseArgs(args, parsed); !problem.empty()) return usage(problem);
    if (!parsed.port && !parsed.settingsFile.empty()) {
        parsed.port = portFromSettings(parsed.settingsFile);
        if (!parsed.port) return 1;
    }

    // Signals wait for the main thread alone: the server's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::mutex outputMutex;
    const auto report = [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(outputMutex);
        std::cout << line << std::endl;
    };
    const auto note = [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(outputMutex);
        std::cerr << "serve: " << line << std::endl;
    };
    try {
        // The browser edition reads the answers only with the CORS headers; they go to
        // the pages named, else to pages served from this machine.
        const auto allowed = [origins = parsed.origins](const std::string& origin) {
            if (origins.empty()) return loopbackOrigin(origin);
            return std::find(origins.begin(), origins.end(), origin) != origins.end();
        };
        LoopbackServer server(publisherHandler(parsed.config, report, note),
                              parsed.port.value_or(kDefaultPort), allowed);
        note("listening on " + server.url("/backbone/"));
        int signal = 0;
        sigwait(&signals, &signal);
        note("stopping");
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "serve: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace dv::publish
