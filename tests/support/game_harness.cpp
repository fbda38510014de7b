/*
 * Runs a whole game inside a test, on a virtual clock, with temporary folders, fixture message
 * tables, recorded speech and a network that never answers. Construction writes the files and
 * builds the platform; launch then creates the game and the keyboard focus, which key presses
 * need. Taps, keys and alert presses run the loop's due work before they return, while waiting
 * moves the clock from one due moment to the next. What a test sees on screen is read from the
 * stage's drawing order, and the picture and text queries filter that one list.
 */
#include "support/game_harness.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <fstream>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/pugixml_reader.h"
#include "engine/files.h"
#include "game/messages.h"
#include "game/save_file.h"

namespace dv::test {

namespace {

// Requests are kept and never answered: the game must not depend on the network.
class SilentHttpClient final : public HttpClient {
public:
    using HttpClient::download;
    using HttpClient::post;
    // The Done callback is dropped, so the caller never hears back. Posts and downloads share one
    // list in the order they were made.
    void post(const std::string& url, const std::vector<std::string>&, const std::string&,
              std::uint64_t, Done) override {
        urls.push_back(url);
    }
    void download(const std::string& url, const std::filesystem::path&, std::uint64_t,
                  Done) override {
        urls.push_back(url);
    }
    std::size_t pending() const override { return 0; }
    std::vector<std::string> urls;
};

std::filesystem::path makeTempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-game-XXXXXX").string();
    // mkdtemp overwrites the six X characters in the string's own buffer and creates the folder,
    // so each harness gets a unique one.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    return pattern;
}

// A backdrop is an opaque JPEG centred on the screen and at least as large as it, so it hides what
// lies beneath. The test for more than four characters keeps `size() - 4` from wrapping round on
// short names.
bool isBackdrop(const DisplayObject& o) {
    return o.kind == ObjectKind::Image && o.width >= kScreenWidth && o.height >= kScreenHeight &&
           o.x == kScreenWidth / 2.0f && o.y == kScreenHeight / 2.0f && o.alpha >= 1 &&
           o.file.size() > 4 && o.file.compare(o.file.size() - 4, 4, ".jpg") == 0;
}

}  // namespace

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {
    root_ = makeTempRoot();
    resources_ = root_ / "resources";
    documents_ = root_ / "documents";
    caches_ = root_ / "caches";
    for (const auto& d : {resources_, documents_, caches_}) std::filesystem::create_directories(d);
    writeFixtureMessages();
    // The save file has to be on disk before launch, as a game left by an earlier run would have
    // it.
    if (options_.saveFile) writeSaveFile(*options_.saveFile);
    buildPlatform();
}

GameHarness::~GameHarness() {
    // The focus refers to the game, and both refer to platform parts, so they go first, while
    // those parts still exist. Removing the folder reports through `ec`, because an exception must
    // not leave a destructor.
    focus_.reset();
    game_.reset();
    platform_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void GameHarness::writeFixtureMessages() const {
    std::filesystem::create_directories(resources_ / "messages");
    for (const std::string& lang : {std::string("en"), options_.language}) {
        // English is written whatever the options say. Another language gets a table here only if
        // its code has one to three characters: "de" passes, while an empty code or "pt-BR" is
        // skipped.
        if (lang.empty() || (lang != "en" && lang.size() > 3)) continue;
        writeFixtureTable(resources_ / "messages" / (lang + ".txt"));
    }
    if (!options_.everyTable) return;
    for (const std::string_view code : kSupportedLanguages)
        writeFixtureTable(resources_ / "messages" / (std::string(code) + ".txt"));
}

void GameHarness::writeFixtureTable(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "# fixture table\n";
    for (int id = 1; id <= 1200; ++id) {
        const auto it = options_.messages.find(id);
        // Without an override the text names its own id, so id 7 reads "T7" and a test can tell
        // which message is shown.
        out << id << '\t' << (it != options_.messages.end() ? it->second : "T" + std::to_string(id))
            << '\n';
    }
    // An override for 1500 is appended here, while one for 12 has already replaced "T12" above.
    // Ids below 1 are not written.
    for (const auto& [id, text] : options_.messages)
        if (id > 1200) out << id << '\t' << text << '\n';
}

// The order matters: each part is handed references to parts made before it, and the Platform
// comes last because it draws on nearly all of them. A relaunch calls this again and replaces
// every part.
void GameHarness::buildPlatform() {
    clock_ = std::make_unique<VirtualClock>();
    loop_ = std::make_unique<EventLoop>(*clock_);
    stage_ = std::make_unique<Stage>();
    animator_ = std::make_unique<Animator>(*stage_);
    loop_->attachAnimator(*animator_);
    alerts_ = std::make_unique<Alerts>(*loop_);
    audio_ = std::make_unique<RecordingAudio>(*loop_, resources_);
    DeviceInfo info;
    info.market = options_.market;
    info.interfaceLanguage = options_.language;
    info.localeLanguage = options_.language;
    info.model = options_.deviceModel;
    device_ = std::make_unique<Device>(info, options_.startSeconds, options_.seed, false);
    files_ = std::make_unique<Files>(resources_, documents_, caches_);
    http_ = std::make_unique<SilentHttpClient>();
    system_ = std::make_unique<RecordingSystemServices>();
    settings_ = std::make_unique<Settings>();
    for (const auto& [key, value] : options_.settings) settings_->set(key, value);
    // The line arrives as a view, so a copy is stored for later queries.
    logger_ = std::make_unique<Logger>([this](std::string_view line) { log_.emplace_back(line); });
    // The language is asked of the stage through a callback, so speech follows a change of text
    // language made after this point.
    speech_ = std::make_unique<Narrator>(std::make_unique<TranscriptVoice>(spoken_),
                                         options_.speech,
                                         [this] { return stage_->textLanguage(); }, *logger_);
    alerts_->setOnShow([this](const Alert& alert) { speech_->say(alertSpeech(alert)); });
    touches_ = std::make_unique<TouchRouter>(*stage_, *alerts_);
    platform_ = std::make_unique<Platform>(Platform{*loop_, *stage_, *alerts_, *audio_, *device_,
                                                    *files_, *http_, *system_, *settings_,
                                                    *logger_, *speech_, pugixmlReader(),
                                                    threadedZipExtractor()});
}

const std::vector<std::string>& GameHarness::requestedUrls() const {
    // The cast holds because buildPlatform installs no other client. The list starts empty again
    // after a relaunch.
    return static_cast<const SilentHttpClient&>(*http_).urls;
}

void GameHarness::launch() {
    game_ = std::make_unique<Game>(options_.wiring);
    focus_ = std::make_unique<KeyboardFocus>(*game_, *touches_, *alerts_, *stage_, *speech_);
    game_->start(*platform_);
    // Carries out whatever starting the game left due at the current moment, without moving the
    // clock.
    loop_->runDue();
}

void GameHarness::relaunch() {
    // Both must be gone before buildPlatform replaces the objects they refer to.
    focus_.reset();
    game_.reset();
    // A new process: nothing of the old run survives but the documents folder.
    const std::int64_t now = clock_->nowMs();
    log_.clear();
    buildPlatform();
    // The new clock takes over the old one's time, so the second run continues from where the
    // first stopped.
    clock_->set(now);
    launch();
}

void GameHarness::skipIntro() {
    wait(4500);
    // 35 * 80 is 2800 ms, which leaves 40 ms for each of 70 ticks.
    wait(35 * 80);  // the loader runs at most 70 ticks
    for (int i = 0; i < 6; ++i) tap(512, 320);
}

void GameHarness::launchIntoGame() {
    launch();
    skipIntro();
}

void GameHarness::tap(float x, float y) {
    if (focus_) focus_->pointerUsed();
    // An alert that is up takes the tap alone and nothing reaches the stage. Otherwise a press and
    // a release at the same point make the tap.
    if (alerts_->isUp()) {
        alerts_->handleTouch(x, y);
    } else {
        stage_->dispatchTouch(TouchEvent{TouchPhase::Began, x, y});
        stage_->dispatchTouch(TouchEvent{TouchPhase::Ended, x, y});
    }
    loop_->runDue();
}

void GameHarness::wait(std::int64_t ms) {
    // Stops at every due moment so the device clock reads the right second inside
    // every callback.
    const std::int64_t end = clock_->nowMs() + ms;
    for (;;) {
        const std::int64_t now = clock_->nowMs();
        const std::int64_t next = loop_->nextDueMs();
        // With the clock at 0, a wait of 1000 and work due at 300 and 700, the steps end at 300,
        // 700 and 1000. The next moment is asked for on each round, so work scheduled by a
        // callback gets its own stop. If nothing is due strictly between now and the end, one step
        // goes straight to the end.
        const std::int64_t to = (next > now && next < end) ? next : end;
        // Set before the loop advances, since the callbacks run inside that call.
        device_->setElapsedMs(to);
        loop_->advance(*clock_, to - now);
        if (to == end) break;
    }
}

void GameHarness::key(Key key) {
    // Needs a launched game, because the focus does not exist before.
    focus_->press(key);
    loop_->runDue();
}

std::vector<std::string> GameHarness::spoken() const {
    std::vector<std::string> lines;
    std::istringstream in(spoken_.str());
    for (std::string line; std::getline(in, line);) {
        // The prefix has seven characters, so "speak: Hello" yields "Hello"; transcript lines of
        // other kinds are left out.
        if (line.rfind("speak: ", 0) == 0) lines.push_back(line.substr(7));
    }
    return lines;
}

bool GameHarness::pressAlert(int n) {
    // The answer is kept before due work runs, as that work may change which alert is up.
    const bool pressed = alerts_->press(n);
    loop_->runDue();
    return pressed;
}

std::vector<std::string> GameHarness::screen() const {
    const std::vector<ObjectId>& order = stage_->order();
    std::size_t first = 0;
    // Searches from the top of the drawing order down to the highest visible backdrop and lists
    // from there, since anything lower is covered. For backdrop a.jpg, a button, backdrop b.jpg
    // and the text "T5", the result is "picture:b.jpg" and "text:T5". Without a backdrop `first`
    // stays 0 and the whole stage is listed.
    for (std::size_t i = order.size(); i-- > 0;) {
        const DisplayObject* o = stage_->get(order[i]);
        if (o && o->visible && isBackdrop(*o)) {
            first = i;
            break;
        }
    }
    std::vector<std::string> out;
    for (std::size_t i = first; i < order.size(); ++i) {
        const DisplayObject* o = stage_->get(order[i]);
        // Hidden and fully transparent objects are left out, as a player would not see them.
        if (!o || !o->visible || o->alpha <= 0) continue;
        if (o->kind == ObjectKind::Image) out.push_back("picture:" + o->file);
        else if (o->kind == ObjectKind::Text && !o->text.empty()) out.push_back("text:" + o->text);
    }
    return out;
}

std::vector<std::string> GameHarness::pictures() const {
    std::vector<std::string> out;
    for (const std::string& e : screen())
        if (e.rfind("picture:", 0) == 0) out.push_back(e.substr(8));
    return out;
}

std::vector<std::string> GameHarness::texts() const {
    std::vector<std::string> out;
    for (const std::string& e : screen())
        if (e.rfind("text:", 0) == 0) out.push_back(e.substr(5));
    return out;
}

bool GameHarness::showsPicture(const std::string& file) const {
    const auto p = pictures();
    return std::find(p.begin(), p.end(), file) != p.end();
}

bool GameHarness::showsText(const std::string& text) const {
    const auto t = texts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

std::string GameHarness::backgroundFile() const {
    const auto p = pictures();
    // The list begins at the topmost backdrop, so its first picture is that backdrop. With none on
    // stage this is simply the lowest visible picture, and with no pictures an empty string.
    return p.empty() ? std::string() : p.front();
}

bool GameHarness::logged(const std::string& line) const {
    return std::find(log_.begin(), log_.end(), line) != log_.end();
}

std::filesystem::path GameHarness::saveFilePath() const { return documents_ / kSaveFileName; }

std::optional<std::string> GameHarness::readSaveFile() const { return Files::read(saveFilePath()); }

void GameHarness::writeSaveFile(const std::string& content) const {
    // Replaces any earlier content; the temporary stream closes at the end of the statement, so
    // the file can be read straight afterwards.
    std::ofstream(saveFilePath(), std::ios::binary) << content;
}

}  // namespace dv::test
