// Any answer to a call home is handled without harm: the handler hands the game at
// most one configuration, and the game's validation keeps only a string that
// validates again the same way, as it must at every later start. Most inputs are
// signed here with the build's recipe, so every check behind the configuration key
// is reached, not only the key check itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/machine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "services/backbone/backbone.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"

namespace {

using namespace dv;

const backbone::KeyRecipe kRecipe{"abcdefghijkl", "0123456789ABCDEF", {1, 2, 3, 30, 31, 32}};

// The game's side of the answer, as the platform and the backbone give it. The
// network never answers: the target hands the backbone its answers itself.
struct World {
    fuzz::ScratchDir dir;
    std::size_t lines = 0;
    Machine machine{{.files = Files{dir.path(), dir.path(), dir.path()},
                     .soundDir = dir.path(),
                     .logSink = [this](std::string_view) { ++lines; }}};
    Platform& platform = machine.platform;
    backbone::Backbone module{platform, [] {
                                  backbone::BackboneSettings s;
                                  s.baseUrl = "https://publisher.example/backbone/";
                                  s.configKey = kRecipe;
                                  return s;
                              }()};
};

// The body with the key its pairs call for appended: a later pair of the same key
// replaces an earlier one, so the appended key is the one checked.
std::string signedBody(std::string body) {
    const Logger quiet([](std::string_view) {});
    backbone::ServerRecord record = backbone::splitServerString(body);
    record.erase("NEW_SERVER_CONFIG_KEY");
    const std::string key = backbone::generateServerKey(record, kRecipe, quiet);
    if (key.empty()) return body;
    return body + ":NEW_SERVER_CONFIG_KEY=" + key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    // The first byte says how the answer came; the rest is its body.
    const std::uint8_t how = data[0];
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((how & 1) == 0) body = signedBody(std::move(body));
    HttpResponse response;
    response.status = (how & 2) ? 500 : 200;
    response.ok = (how & 6) == 0;
    response.tooLarge = (how & 8) != 0;
    if (!response.tooLarge) response.body = body;

    backbone::BackboneInfo& info = world.module.backboneDefautls;
    int handed = 0;
    std::optional<backbone::ServerRecord> kept;
    info.SERVER_UPDATE_FUNC = [&](const std::string& version, const std::string& config) {
        ++handed;
        FUZZ_CHECK(config == response.body);
        FUZZ_CHECK(config.find(',') == std::string::npos);
        FUZZ_CHECK(backbone::splitServerString(config).at("NEW_SERVER_CONFIG") == version);
        kept = world.module.parseAndValidateServerData(config, info);
    };
    world.module.callHome(info, "Hi", "NA");  // the handler serves the latest report
    world.lines = 0;
    world.module.quorvaneServerResponseOrError(response);
    FUZZ_CHECK(handed <= 1);
    if (response.tooLarge) FUZZ_CHECK(handed == 0);
    if (kept) {
        // What the game keeps goes into a one-line save file and is validated again
        // at every start: it must come through unchanged and pass again.
        for (const char c : response.body) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        FUZZ_CHECK(response.body.size() <= world.module.settings().maxConfigBytes);
        const std::size_t before = world.lines;
        const auto again = world.module.parseAndValidateServerData(response.body, info);
        FUZZ_CHECK(again && *again == *kept);
        FUZZ_CHECK(world.lines == before);  // an accepted string logs no rejection
    }
    return 0;
}
