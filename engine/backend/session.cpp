/*
 * Opens a session in a fixed order of steps, returning null at the first one that fails. The
 * settings are merged and checked before the documents and caches folders are created; then the
 * documents folder is locked, the device described and everything moved into the constructor,
 * which wires the parts together and bundles them as the platform. After that, rememberChoice
 * changes a setting both for the running session and in the player's file.
 */
#include "engine/backend/session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/backend/libzip_extractor.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/picture_limits.h"
#include "engine/text_limits.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// Neither step needs the folder to exist, which matters because it may be created only afterwards.
// Normalising works on the text alone: "/a/b/../c" becomes "/a/c" without looking at links. If no
// absolute path can be formed, the path comes back as given.
fs::path madeAbsolute(const fs::path& path) {
    std::error_code ec;
    const fs::path out = fs::absolute(path, ec);
    return ec ? path : out.lexically_normal();
}

std::int64_t wallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The first of LC_ALL, LC_MESSAGES, LANG that names a real language ("C" and
// "POSIX" name none).
std::string environmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v == nullptr || *v == '\0') continue;
        const std::string tag(v);
        // The first variable that is set and not empty decides, even if it names no language:
        // LC_ALL=C with LANG=th_TH gives an empty result, just as LC_ALL outranks LANG in the C
        // library. The prefix test catches forms such as "C.UTF-8".
        if (tag == "C" || tag == "POSIX" || tag.rfind("C.", 0) == 0) return {};
        return tag;
    }
    return {};
}

std::optional<Settings> loadSettings(const BackendOptions& o, const Logger& log,
                                     std::string* error) {
    const bool explicitFile = !o.settingsFile.empty();
    const fs::path file = explicitFile ? o.settingsFile : o.resourceDir / "settings" / "dustvale.toml";
    std::error_code ec;
    // Only the default file may be missing. A file named in the options goes to Settings::load
    // regardless, so a failure there is reported instead of passing as empty settings.
    if (!explicitFile && !fs::exists(file, ec)) {
        log.line("settings: no default settings at " + file.string() + ", every value unset");
        return Settings{};
    }
    std::string why;
    auto settings = Settings::load(file, &why);
    if (!settings) *error = "cannot use the settings file " + file.string() + ": " + why;
    return settings;
}

DeviceInfo deviceInfo(const BackendOptions& o, const Settings& settings, bool fromEnvironment) {
    DeviceInfo info;
    info.market = !o.market.empty() ? o.market : settings.get("build.market", "google");
    std::string lang = o.lang;
    if (lang.empty() && fromEnvironment) lang = environmentLanguage();
    if (!lang.empty()) applyLocaleTag(info, lang);
    // Applied after the locale tag, so a country from the options wins over one the tag brought.
    if (!o.country.empty()) info.localeCountry = o.country;
    return info;
}

// The longest a transfer may take, from the settings: network.timeout_ms, a whole
// number of milliseconds from 1 to 600000 (default 30 s). A connection is given at
// most 10 s of it.
std::optional<HttpTimeouts> transferTimeouts(const Settings& settings, std::string* error) {
    HttpTimeouts timeouts;
    if (!settings.gives("network.timeout_ms")) return timeouts;
    // The fallback 0 lies outside the accepted range, so it can never slip through as a timeout.
    const std::int64_t total = settings.getInt("network.timeout_ms", 0);
    if (total < 1 || total > 600000) {
        *error = "settings: network.timeout_ms must be a whole number of milliseconds from 1 to 600000";
        return std::nullopt;
    }
    timeouts.totalMs = static_cast<long>(total);
    // A total of 5000 ms cuts the 10 s for connecting down to 5000; a total of 60000 leaves it as
    // it is.
    timeouts.connectMs = std::min(timeouts.connectMs, timeouts.totalMs);
    return timeouts;
}

}  // namespace

std::unique_ptr<Session> Session::open(const BackendOptions& options, Config config,
                                       std::string* error) {
    std::error_code ec;
    if (options.resourceDir.empty() || !fs::is_directory(options.resourceDir, ec)) {
        *error = "resource folder " + options.resourceDir.string() + " not found";
        return nullptr;
    }
    // The session's own log_ does not exist until the constructor runs, so the steps before it log
    // through this one.
    const Logger probe;
    auto settings = loadSettings(options, probe, error);
    if (!settings) return nullptr;
    // The configuration folder from the options comes first, then the default file if the backend
    // asks for it. Otherwise the path stays empty and no player file is named.
    PlayerSettings player(!options.configDir.empty()          ? options.configDir / "settings.toml"
                          : config.playerSettingsByDefault ? PlayerSettings::defaultFile()
                                                           : fs::path(),
                          probe);
    if (!player.file().empty()) probe.line("settings: the player's choices are kept in " + player.file().string());
    // Order is precedence here: the player's choices go over the settings file, and the offline
    // option over both. The checks come after, so they judge the merged values. The offline value
    // is not passed to player, so it is not remembered as a choice.
    player.applyTo(*settings);
    if (options.offline) settings->set("server.call_home", "false");
    const auto timeouts = transferTimeouts(*settings, error);
    if (!timeouts) return nullptr;
    if (!readPictureLimits(*settings, error) || !readTextLimits(*settings, error)) return nullptr;
    if (config.checkSettings) {
        if (std::string why = config.checkSettings(*settings); !why.empty()) {
            *error = why;
            return nullptr;
        }
    }

    // Absolute from here on: what is found in these folders is later drawn and played
    // by path, and a relative one would be looked up under the resources.
    const fs::path documents = madeAbsolute(
        options.documentsDir.empty() ? Files::defaultDocumentsDir() : options.documentsDir);
    // Caches follow a documents folder chosen in the options, so a run pointed at "/tmp/run1"
    // keeps them in "/tmp/run1/caches" and leaves the default caches alone.
    const fs::path caches = madeAbsolute(!options.cachesDir.empty()      ? options.cachesDir
                                         : !options.documentsDir.empty() ? documents / "caches"
                                                                         : Files::defaultCachesDir());
    if (!Files::ensureDir(documents)) {
        *error = "cannot create the folder " + documents.string();
        return nullptr;
    }
    // A documents folder that cannot be written (read-only, full) still plays: every
    // save and download is then skipped, and logged, where it fails.
    if (!Files::ensureDir(caches))
        probe.line("files: cannot create the folder " + caches.string() + ", downloads will fail");

    // The folder has to exist before it can be locked, and the lock is held before
    // persistentDeviceId is given the folder. The session takes the lock over; a return before
    // that releases it.
    auto lock = FolderLock::acquire(documents, error);
    if (!lock) return nullptr;

    // persistentDeviceId gets options.seed itself and not this value, so a run that merely fell
    // back to the default seed does not count as a seeded one.
    const std::uint64_t seed = options.seed.value_or(config.defaultSeed);
    DeviceInfo info = deviceInfo(options, *settings, config.languageFromEnvironment);
    // A seeded run gets a seeded identifier too, so two runs with one seed match.
    info.deviceId = persistentDeviceId(documents, options.seed);
    Device device(std::move(info), options.nowSeconds.value_or(wallSeconds()), seed,
                  /*realTime=*/false);

    return std::unique_ptr<Session>(new Session(config, std::move(lock), *timeouts, std::move(*settings),
                                                std::move(player),
                                                Files(options.resourceDir, documents, caches),
                                                std::move(device)));
}

// Members are built in the order the class declares them, whatever the order of this list, and
// many take references to others: audio_ needs loop_, files_ and log_, and platform_ needs nearly
// everything. Moving a declaration can hand a part something not yet built. makeAudio, makeHttp
// and makeSystem must return an object, since platform_ dereferences the results; makeVoice may be
// unset, and speech_ then gets null.
Session::Session(Config& config, std::unique_ptr<FolderLock> lock, HttpTimeouts timeouts,
                 Settings settings, PlayerSettings player, Files files,
                 Device device)
    : lock_(std::move(lock)),
      clock_(config.clock),
      originMs_(config.clock.nowMs()),
      settings_(std::move(settings)),
      player_(std::move(player)),
      files_(std::move(files)),
      device_(std::move(device)),
      loop_(clock_),
      animator_(stage_),
      alerts_(loop_),
      audio_(config.makeAudio(loop_, files_, log_)),
      http_(config.makeHttp(loop_, timeouts)),
      system_(config.makeSystem(log_)),
      touches_(stage_, alerts_),
      speech_(config.makeVoice ? config.makeVoice(log_) : nullptr,
              speechSettingOn(settings_.get("accessibility.speech", "false")),
              [this] { return stage_.textLanguage(); }, log_),
      platform_{loop_, stage_, alerts_, *audio_, device_, files_, *http_, *system_, settings_,
                log_, speech_, pugixmlReader(), config.zip ? *config.zip : loopZipExtractor()} {
    // These links wait for the body, where both sides exist. The alert callback holds this, so the
    // session must stay at one address, as it does behind the pointer open returns.
    loop_.attachAnimator(animator_);
    alerts_.setOnShow([this](const Alert& alert) { speech_.say(alertSpeech(alert)); });
}

Session::~Session() = default;

// The running settings change first, so if the file cannot be written the choice still holds for
// this session and the failure is only logged.
void Session::rememberChoice(const std::string& key, const std::string& value) {
    settings_.set(key, value);
    if (!player_.remember(key, value))
        log_.line("settings: cannot write the player's settings to " + player_.file().string());
}

}  // namespace dv
