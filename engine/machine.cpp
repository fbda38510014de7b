/*
 * Builds a Machine from its parts and wires them into one Platform.
 */
#include "engine/machine.h"

namespace dv {

namespace {
// Drops each request without calling Done, so code waiting for a completion keeps waiting.
class SilentHttp final : public HttpClient {
public:
    void post(const std::string&, const std::vector<std::string>&, const std::string&,
              std::uint64_t, Done) override {}
    void download(const std::string&, const std::filesystem::path&, std::uint64_t,
                  Done) override {}
    std::size_t pending() const override { return 0; }
};
}  // namespace

// Members initialise in declaration order: loop before audio and http, which take it, and platform
// last. The default sink captures this and appends to lines, declared ahead of log.
Machine::Machine(MachineParts parts)
    : audio(loop, parts.soundDir),
      device(std::move(parts.device)),
      files(std::move(parts.files)),
      http(parts.makeHttp ? parts.makeHttp(loop) : std::make_unique<SilentHttp>()),
      log(parts.logSink ? std::move(parts.logSink)
                        : Logger::Sink([this](std::string_view l) { lines.emplace_back(l); })),
      platform{loop, stage, alerts, audio, device, files, *http, system, settings, log,
               silentSpeech(), parts.xml, parts.zip} {}

}  // namespace dv
