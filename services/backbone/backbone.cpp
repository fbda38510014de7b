/*
 * Sends game events to the server as form posts and passes acceptable answers back to the game.
 * The constructor settles once whether the server address may be used, and callHome posts nothing
 * when it may not. callHome gathers the values, has the body built and stores the game's callback;
 * the answer handler later classifies the reply and calls that callback. The configuration text is
 * proven separately, in parseAndValidateServerData. Both entry points first run the one-time
 * set-up.
 */
#include "services/backbone/backbone.h"

#include "engine/encoding.h"
#include "services/backbone/server_string.h"

namespace dv::backbone {

namespace {

std::string orError(const std::string& s) { return s.empty() ? BLANKorERRORorNILorBAD : s; }

}  // namespace

Backbone::Backbone(Platform& platform, BackboneSettings settings, HostEvents* host)
    : platform_(platform), settings_(std::move(settings)), host_(host) {
    std::string why;
    // An empty address skips the check, so serverUsable_ stays false and why stays empty; the two
    // log branches below rely on that.
    serverUsable_ = !settings_.baseUrl.empty() && isUsableServerUrl(settings_.baseUrl, &why);
    if (settings_.baseUrl.empty())
        log("BACKBONE: No server address is set (server.base_url); nothing will be sent or "
            "downloaded.");
    else if (!serverUsable_)
        log("BACKBONE: The server address is refused (" + why + "); nothing will be sent.");
    windowsPhone_ = host_ != nullptr && platform_.device.info().platformName == kWindowsPhonePlatform;
    if (windowsPhone_) {
        const HostFields answer = host_->raise("Native_GetWindowsLiveAnonymousID", {});
        const auto id = answer.find("id");
        // A host answer without "id" is treated as an empty id, which reportValues later turns
        // into "ERROR".
        windowsUniqueID_ = formEscape(id == answer.end() ? "" : id->second);
        log("BACKBONE: Windows ANID is " + windowsUniqueID_);
    }
}

void Backbone::initiateBackboneLibsAndConfigs(const BackboneInfo& info) {
    // The flag makes repeated calls harmless, so each entry point can call this without knowing
    // which came first.
    if (FLAG_INITIATED_) return;
    FLAG_INITIATED_ = true;
    removeLeftovers(getFileDirectory(&info));
    defaultCarousel_ = platform_.files.resource("carousel/defaultcarousel.zip");
}

ReportValues Backbone::reportValues(BackboneInfo& info, const std::string& primary,
                                    const std::string& secondary) {
    const DeviceInfo& device = platform_.device.info();
    ReportValues v;
    v.deviceId = orError(windowsPhone_ ? windowsUniqueID_ : device.deviceId);
    // Only an empty value becomes "0"; the record's default "NOT_SET" is sent as it stands.
    v.configVersion = info.CURRENT_SERVER_CONFIGS.empty() ? "0" : info.CURRENT_SERVER_CONFIGS;
    // The device's market is written back into the caller's record, so later reports start from
    // it.
    if (info.MARKET == NOTconfigured) info.MARKET = device.market;
    // The desktop is a shipped product, so the market is reported as it is; only a
    // build for no store at all counts as the simulator.
    v.market = formEscape(info.MARKET);
    // A device market of "none" wins even when the record names another store.
    if (v.market == "none" || device.market == "none") v.market = "simulator";
    v.market = orError(v.market);
    v.version = info.CALL_HOME_VERSION;
    v.country = device.localeCountry;
    v.language = device.localeLanguage;
    v.primary = primary;
    v.secondary = secondary;
    v.token = info.CALL_HOME_TOKEN;
    v.businessModel = info.GAME_BUSINESS_MODEL;
    v.gameLanguage = info.GAME_SELECTED_LANG;
    return v;
}

void Backbone::callHome(BackboneInfo& info, const std::string& primary,
                        const std::string& secondary) {
    if (!info.ENABLED) return;
    // Set-up comes before the server check, so leftovers are removed and the default carousel is
    // found even when nothing can be sent.
    initiateBackboneLibsAndConfigs(info);
    if (!serverUsable_) return;
    Device& device = platform_.device;
    // Braced initialisers are evaluated left to right, so the draws keep this order: first number,
    // time, last number.
    const KeyDraw draw{device.randomInt(1, 900000), device.nowSeconds(),
                       device.randomInt(1, 200000)};
    const std::string body = reportBody(reportValues(info, primary, secondary), draw);
    // Stored before the post so that the answer finds it. There is one slot: a later callHome
    // replaces the callback for an answer still on its way.
    parentUpdateFunction_ = info.SERVER_UPDATE_FUNC;
    platform_.http.post(settings_.baseUrl + "callhome.php",
                        {"Content-Type: application/x-www-form-urlencoded",
                         "Accept-Language: en-US"},
                        body, settings_.maxConfigBytes,
                        [this](const HttpResponse& r) { quorvaneServerResponseOrError(r); });
}

void Backbone::callHomeInitial(BackboneInfo& info, const std::string& secondary) {
    if (!info.ENABLED) return;
    callHome(info, "Hi", secondary);
}

void Backbone::quorvaneServerResponseOrError(const HttpResponse& response) {
    // The status is not looked at: an answer is an answer, and whatever it holds must
    // still pass the configuration key before the game takes it. Only a transfer that
    // brought no complete answer counts as a network error.
    if (response.tooLarge)
        log("BACKBONE: The call-home answer is larger than the " +
            std::to_string(settings_.maxConfigBytes) + " bytes an answer may have; it was cut off.");
    // Status 0, an oversized answer or an incomplete 2xx counts as a network error; a complete 500
    // with a body is still read as an answer.
    const bool networkError = response.tooLarge || response.status == 0 ||
                              (!response.ok && response.status >= 200 && response.status < 300);
    const ReadAnswer answer = readAnswer(networkError, response.body, platform_.log);
    if (answer.kind == Answer::Accepted && parentUpdateFunction_)
        parentUpdateFunction_(answer.version, response.body);
}

std::optional<ServerRecord> Backbone::parseAndValidateServerData(const std::string& text,
                                                                 const BackboneInfo& info) {
    initiateBackboneLibsAndConfigs(info);
    // The raw text is checked against the size cap before it is split, and a failure in either
    // step gives nullopt.
    if (!isKeepableServerText(text, settings_.maxConfigBytes, platform_.log)) return std::nullopt;
    return validateServerRecord(splitServerString(text), settings_.configKey, platform_.log);
}

}  // namespace dv::backbone
