/*
 * Brings the game up on a platform, keeps its saved state and answers the application's questions
 * about it. Game owns the Shell, which start() creates and nearly everything else works on; until
 * then the queries give fallback answers. The order inside start() carries dependencies: language
 * before service wiring, wiring before the saved game is loaded, and loading before the stored
 * configuration and the countdown are used. Loading, saving and resetting all go through
 * persistState on the same save file.
 */
#include "game/game.h"

#include <cstdio>

#include "game/ads_wiring.h"
#include "game/carousel_wiring.h"
#include "game/backbone_wiring.h"
#include "game/cutscenes.h"
#include "game/focus_targets.h"
#include "game/hover_help.h"
#include "game/news_wiring.h"
#include "game/save_file.h"
#include "game/screen_objects.h"
#include "game/sharing.h"
#include "game/shell.h"
#include "game/touch.h"
#include "services/backbone/server_string.h"

namespace dv {

namespace {

constexpr const char* kStartupSounds[] = {"core/click_x.wav", "core/audioon.wav",
                                          "core/error.wav"};

std::filesystem::path saveFilePath(const Shell& shell) {
    return shell.platform.files.documentsDir() / kSaveFileName;
}

// The second argument is the middle part of the key: "game" reads store.game.ios_app_id and its
// neighbours.
StoreIdentity storeIdentity(const Settings& settings, const std::string& which) {
    StoreIdentity id;
    id.iOSAppId = settings.get("store." + which + ".ios_app_id");
    id.nookAppEAN = settings.get("store." + which + ".nook_ean");
    id.androidAppPackageName = settings.get("store." + which + ".android_package");
    id.windowsAppId = settings.get("store." + which + ".windows_app_id");
    return id;
}

void fixBuild(Shell& shell) {
    GameContext& c = shell.context;
    c.edition = shell.platform.settings.get("build.edition", "lite");
    c.market = shell.platform.device.info().market;
    if (c.market.empty()) c.market = "google";
    // Ads start out on in the lite edition alone. The market rules applied later can switch them
    // off but not on.
    c.useAds = c.isLite();
    const std::string captions = shell.platform.settings.get("display.captions", "always");
    // An unknown mode is logged and the setting left at its default, so a typing error doesn't
    // stop the start.
    if (const auto mode = captionModeNamed(captions)) {
        shell.roomObjects.captionMode = *mode;
    } else {
        shell.log("SETTINGS: display.captions must be always, hover or off, not \"" + captions +
                  "\"; captions are always shown");
    }
}

// Has to run before the modules are wired, because the switches decide which are created. Nook
// loses ads and news, Samsung ads alone.
void applySwitchOffRules(GameContext& c) {
    if (c.market == "nook" || c.market == "samsung") c.useAds = false;
    if (c.market == "nook") c.useNews = false;
}

}  // namespace

void onServerConfigReceived(Shell& shell, const std::string& versionText, const std::string& config) {
    const auto version = backbone::readConfigVersion(versionText);
    // An empty configuration is turned away like an unreadable version, so neither can replace the
    // one in force.
    if (!version || config.empty()) {
        shell.log(std::string(backbone::kUnreadableConfigVersionLine));
        return;
    }
    GameContext& c = shell.context;
    // Strictly newer: with version 5 in force, 5 and 4 are logged as stale and 6 is applied. The
    // call goes through the function that wireBackbone installs; the default one in the context
    // does nothing.
    if (*version > c.serverConfigVersion) {
        shell.log("SERVER CONFIG: We received new configs v=" + std::to_string(*version) +
                  " (we had v= " + std::to_string(c.serverConfigVersion) + ")");
        c.processServerConfigurations(versionText, config);
    } else {
        shell.log(backbone::staleConfigVersionLine(*version));
    }
}

namespace {

void wireServices(Shell& shell, const Game::ServiceWiring& wiring) {
    GameContext& c = shell.context;
    applySwitchOffRules(c);
    // Sharing first: the carousel's end-of-game buttons rate and share.
    wireSharing(shell);
    // Clears useBackbone when its settings can't be read, so the switch is final only after this
    // call.
    wireBackbone(shell);
    if (c.useAds) wireAds(shell);
    if (c.useCarousel) wireCarousel(shell);
    // Called whatever useNews says, unlike the two calls above.
    wireNews(shell);
    // Tests' wiring comes last, so it can stand in for a module.
    if (wiring) wiring(shell);
    // The switches are read again after the extra wiring, which may have changed them, and the
    // calls made here are those it left installed.
    if (c.useAds) c.services.configAdEngine();
    if (c.useCarousel) c.resetCarousel();
}

void installExpiryAlert(Shell& shell) {
    // Runs when the countdown reaches zero and puts the player's choice in an alert; time starts
    // again once it is answered.
    shell.countdown.endFunc = [&shell] {
        Alert alert;
        alert.title = "Title";
        alert.message = shell.getMessage(340);
        alert.buttons = {shell.getMessage(313), shell.getMessage(314)};
        alert.onButton = [&shell](int button) {
            // Both answers give another 600 seconds, shown as 10:00. startTime is set first
            // because a restart counts from it. Button 2 then also brings up a second alert.
            shell.countdown.startTime = 600;
            shell.countdown.restart();
            if (button != 2) return;
            Alert tooBad;
            tooBad.message = shell.getMessage(278);
            tooBad.buttons = {shell.getMessage(246)};
            shell.platform.alerts.show(std::move(tooBad));
        };
        shell.platform.alerts.show(std::move(alert));
    };
}

// Control characters written as escapes, so the description stays one line.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // As an unsigned value, a byte of a multi-byte UTF-8 character is 0x80 or more and passes
        // through unchanged; as a signed char it could be negative and be taken for a control
        // character.
        const auto code = static_cast<unsigned char>(ch);
        if (ch == '"') out += "\\\"";
        else if (ch == '\n') out += "\\n";
        else if (code < 0x20 || code == 0x7f) {
            // An escape takes four characters and the terminator, so it fits: a tab becomes \x09.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", code);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + escaped(text) + "\""; }

// A scene and a locked input are told apart elsewhere in the line: the screen is
// what lies beneath them.
std::string screenName(const Shell& shell) {
    const Screen top = screenOnTop(shell);
    // A scene or a locked moment is replaced by the screen beneath it, so the view, hint or
    // inventory below still shows in the description.
    const Screen screen = top == Screen::Scene || top == Screen::Locked ? baseScreen(shell) : top;
    switch (screen) {
        case Screen::Ad: return "ad:" + shell.context.services.interstitialOnScreen();
        case Screen::Carousel: return "carousel";
        case Screen::News: return "news";
        case Screen::Intro: return "intro:" + std::to_string(shell.introStep);
        case Screen::Hint: return "hint:" + shell.currentHintKey;
        case Screen::Zoom: return "zoom:" + shell.zoomedItem;
        case Screen::Inventory: return "inventory";
        case Screen::Scene:
        case Screen::Locked:
        case Screen::View:
        case Screen::Blank: return "view";
    }
    return "view";
}

}  // namespace

void loadGame(Shell& shell) {
    // The icon is redrawn only when persistState reports success; otherwise the sound setting on
    // screen still holds.
    if (persistState(shell, shell.context, PersistMode::Load, saveFilePath(shell),
                     shell.platform.log))
        shell.drawAudioIcon();
}

void saveGame(Shell& shell) {
    // Without the data folder the save is skipped quietly, with no attempt to write.
    if (!shell.dataFolderPresent()) return;
    persistState(shell, shell.context, PersistMode::Save, saveFilePath(shell), shell.platform.log);
}

void resetGame(Shell& shell) {
    // The language is detected anew, and the text face set with it, before anything is drawn
    // again.
    shell.currentLanguage =
        detectLanguage(shell.platform.device.info(), shell.context.market, shell.platform.log);
    shell.platform.stage.setTextLanguage(shell.currentLanguage);
    shell.countdown.killit();
    // Positions count from 1, so each scene begins again at its first line.
    for (Scene* scene : {&shell.scene1, &shell.scene2, &shell.scene3}) scene->dialoguePos = 1;
    // Resets the fields whether or not the emptied file can be written.
    persistState(shell, shell.context, PersistMode::Reset, saveFilePath(shell), shell.platform.log);
    shell.drawAudioIcon();
    shell.messageSuppressed = false;
    shell.pendingMessage.clear();
    shell.zoomedItem.clear();
    shell.inventoryShown = false;
    shell.hintShown = false;
    // With step and ticks at zero, the next startDisplay begins from the intro's loading. Nothing
    // is displayed here; that is left to the caller.
    shell.introRunning = true;
    shell.introStep = 0;
    shell.loaderTicks = 0;
}

void processFullGameReset(Shell& shell) {
    // The state is cleared first and the display started last, so the first composition already
    // sees a new game.
    resetGame(shell);
    // The carousel's restart comes after it has cancelled every animation.
    startAmbientLoops(shell);
    shell.startDisplay();
}

std::string describeShellState(const Shell& shell) {
    // Null when no alert is up, which the line reports as alert=-.
    const Alert* alert = shell.platform.alerts.top();
    std::string timer = "-";
    // A hidden countdown, a missing digits object and empty digits all give "-", so the field is
    // never blank. A fire countdown just started reads timer=20:00.
    if (shell.countdownShown())
        if (const DisplayObject* digits = shell.platform.stage.get(shell.countdown.textObj))
            timer = digits->text.empty() ? "-" : digits->text;
    return "view=" + std::to_string(shell.view) + " hand=" + escaped(shell.handHolding) +
           " screen=" + screenName(shell) +
           " scene=" + std::to_string(shell.visibleSceneNumber()) +
           " message=" + quoted(shell.shownMessage()) + " timer=" + timer +
           " alert=" + (alert ? quoted(alert->title) : std::string("-"));
}

Game::Game(ServiceWiring wiring) : wiring_(std::move(wiring)) {}
Game::~Game() = default;

void Game::start(Platform& platform) {
    // The callbacks installed below keep a reference to this Shell, so it must live as long as the
    // platform can still run them.
    shell_ = std::make_unique<Shell>(platform);
    Shell& shell = *shell_;
    GameContext& c = shell.context;

    // 1. Build values and the context record.
    fixBuild(shell);
    // Comes after fixBuild, which settles the edition and market that later steps read.
    createRightsNotice(shell);

    // 2. Store identities, sounds, overlay slots, state, items and flags.
    c.gameStoreIdentity = storeIdentity(platform.settings, "game");
    c.nextPartStoreIdentity = storeIdentity(platform.settings, "next_part");
    for (const char* sound : kStartupSounds) platform.audio.durationMs(sound);
    shell.loaderTickLimit = 50 + platform.device.randomInt(1, 20);

    // 3. Language and messages.
    shell.currentLanguage = detectLanguage(platform.device.info(), c.market, platform.log);
    // Texts created from now on are set in this language's face.
    platform.stage.setTextLanguage(shell.currentLanguage);
    // Has to precede the screen objects: createScenes, for one, takes its label text from the
    // table at creation.
    shell.messageTable.loadDirectory(platform.files.resource("messages"), platform.log);

    // 4. Service modules.
    c.processFullGameReset = [&shell] { processFullGameReset(shell); };
    // Needs the language settled, since wireBackbone copies it into its settings record, and has
    // to come before step 7, which uses the calls installed here.
    wireServices(shell, wiring_);

    // 5. Lasting screen objects.
    createScenes(shell);
    createAmbientLayers(shell);
    createScreenObjects(shell);

    // 6. The saved game.
    loadGame(shell);

    // 7. A stored server configuration is validated and applied again; packages of
    // earlier configurations go.
    if (c.serverConfigVersion != 0) {
        // The backbone's record was filled during wiring, before the save was read, so it gets the
        // loaded version here, ahead of the first call home.
        c.services.setCurrentServerConfigs(std::to_string(c.serverConfigVersion));
        // Goes straight to the processing function: onServerConfigReceived would turn the stored
        // configuration away as stale, its version being equal to the one in force.
        c.processServerConfigurations(std::to_string(c.serverConfigVersion), c.serverConfigContent);
    }
    // Follows the step above, so packages are judged by the configuration now in force.
    removeUnnamedPackages(shell);

    // 8. Ads start a little later.
    if (c.useAds) platform.loop.after(6000, [&shell] { shell.context.services.startAdEngine(); });

    // 9. The countdown, from the saved time.
    shell.countdown.create(shell.flags.gameTimer1);
    installExpiryAlert(shell);

    // 10. The one touch listener.
    platform.stage.setListener(shell.objects.splashImage,
                               [&shell](const TouchEvent& ev) { return onScreenTouch(shell, ev); });

    // 11. Hello to the publisher's server.
    if (c.useBackbone) c.services.callHomeInitial("NA");

    // 12. The first composition and the intro.
    shell.startDisplay();
}

// Doesn't touch shell_, so it can be asked before start().
std::string Game::settingsProblem(const Settings& settings) const {
    return backboneSettingsProblem(settings);
}

std::string Game::describeState() const {
    return shell_ ? describeShellState(*shell_) : std::string("not started");
}

void Game::systemEvent(const std::string& type) {
    // An event that arrives before start() is dropped, not kept for later.
    if (shell_) shell_->context.services.systemEvent(type);
}

std::vector<FocusTarget> Game::focusTargets() const {
    // The dv:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    return shell_ ? dv::focusTargets(*shell_) : std::vector<FocusTarget>{};
}

std::vector<HoverTarget> Game::hoverTargets() const {
    return shell_ ? dv::hoverTargets(*shell_) : std::vector<HoverTarget>{};
}

std::vector<Rect> Game::pictureWriting() const {
    return shell_ ? dv::pictureWriting(*shell_) : std::vector<Rect>{};
}

// The message speech confirms itself with.
constexpr int kSpeechOnMessage = 1120;

std::string Game::speechOnNotice() const {
    // Before start() no message table exists, so the base class supplies the text.
    return shell_ ? shell_->getMessage(kSpeechOnMessage) : Application::speechOnNotice();
}

CaptionMode Game::captionMode() const {
    return shell_ ? shell_->roomObjects.captionMode : CaptionMode::Always;
}

void Game::cycleCaptionMode() {
    // Before start() there is no mode to change, and captionMode() goes on reporting Always.
    if (!shell_) return;
    CaptionMode& mode = shell_->roomObjects.captionMode;
    // The cycle runs from always to hover to off and back to always.
    mode = mode == CaptionMode::Always    ? CaptionMode::OnHover
           : mode == CaptionMode::OnHover ? CaptionMode::Off
                                          : CaptionMode::Always;
    shell_->log(std::string("CAPTIONS: ") + captionModeName(mode));
    // Only a view shows captions; any other screen keeps its picture.
    const Screen screen = baseScreen(*shell_);
    // Blank is treated like a view here, so both are composed again at once. Elsewhere the new
    // mode shows when a view is next drawn.
    if (screen == Screen::View || screen == Screen::Blank) shell_->displayImages();
}

}  // namespace dv
