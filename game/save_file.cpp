#include "game/save_file.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "engine/files.h"
#include "engine/logger.h"

namespace dv {

namespace {

// Receives every saved field in file order. `resetTo` is what a full reset gives.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void boolean(bool& value, bool resetTo) = 0;
    virtual void number(int& value, int resetTo) = 0;
    virtual void text(std::string& value, const std::string& resetTo) = 0;
    // The four service fields, which a reset leaves alone and a short file may lack.
    virtual void service(GameContext& context) = 0;
};

template <typename State>
void walkFields(State& s, FieldVisitor& v) {
    const Flags d{};
    v.boolean(s.inputLocked, false);
    v.boolean(s.soundOn, s.soundOn);  // a reset keeps the player's sound choice
    v.number(s.view, 1);
    v.number(s.lastScene, 0);
    v.text(s.handHolding, "hand");
    for (Item& item : s.items) {
        if (item.key == "hand") continue;
        v.boolean(item.found, item.defaultfound);
        v.boolean(item.presentInInventory, true);
        v.boolean(item.isrealstate, true);
    }
    Flags& f = s.flags;
    v.number(f.tutorialStep, d.tutorialStep);
    v.boolean(f.roomLit, d.roomLit);
    v.number(f.mooseCounter, d.mooseCounter);
    v.boolean(f.pov3SafeUnlocked, d.pov3SafeUnlocked);
    v.number(f.pov3SafeNum1, d.pov3SafeNum1);
    v.number(f.pov3SafeNum2, d.pov3SafeNum2);
    v.number(f.pov3SafeNum3, d.pov3SafeNum3);
    v.number(f.pov3SafeNum4, d.pov3SafeNum4);
    v.boolean(f.windowHandlePlaced, d.windowHandlePlaced);
    v.boolean(f.wonDarts, d.wonDarts);
    v.boolean(f.dart1Thrown, d.dart1Thrown);
    v.boolean(f.dart2Thrown, d.dart2Thrown);
    v.boolean(f.dart3Thrown, d.dart3Thrown);
    v.number(f.dartsThrown, d.dartsThrown);
    v.boolean(f.paperPulled, d.paperPulled);
    v.boolean(f.sceneInProgress, d.sceneInProgress);
    v.number(f.gameTimer1, d.gameTimer1);
    v.number(f.gameTimer1State, d.gameTimer1State);
    v.boolean(f.jarBroken, d.jarBroken);
    v.boolean(f.doorHandleRemoved, d.doorHandleRemoved);
    v.boolean(f.balloonsPopped, d.balloonsPopped);
    v.boolean(f.pov2SafeUnlocked, d.pov2SafeUnlocked);
    v.number(f.pov2SafeNum1, d.pov2SafeNum1);
    v.number(f.pov2SafeNum2, d.pov2SafeNum2);
    v.number(f.pov2SafeNum3, d.pov2SafeNum3);
    v.number(f.pov2SafeNum4, d.pov2SafeNum4);
    v.boolean(f.pianoSequenceFound, d.pianoSequenceFound);
    v.boolean(f.pianoOpen, d.pianoOpen);
    v.number(f.pianoSequence, d.pianoSequence);
    v.boolean(f.cabinetOpen, d.cabinetOpen);
    v.boolean(f.clockUnscrewed, d.clockUnscrewed);
    v.boolean(f.canAdvanceScene, d.canAdvanceScene);
    v.number(f.fireTimerState, d.fireTimerState);
    v.number(f.fireTimer, d.fireTimer);
    v.boolean(f.paperPlaced, d.paperPlaced);
    v.boolean(f.keyDropped, d.keyDropped);
    v.boolean(f.doorUnlocked, d.doorUnlocked);
    v.boolean(f.hidingInterface, d.hidingInterface);
    v.boolean(f.safeDartFound, d.safeDartFound);
}

std::string textToken(const std::string& s) { return s.empty() ? "NULL" : s; }

class Writer final : public FieldVisitor {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void boolean(bool& value, bool) override { put(value ? "true" : "false"); }
    void number(int& value, int) override { put(std::to_string(value)); }
    void text(std::string& value, const std::string&) override { put(textToken(value)); }
    void service(GameContext& c) override {
        put(std::to_string(c.serverConfigVersion));
        put(textToken(c.serverConfigContent));
        put(std::to_string(c.newsNextIndex));
        put(textToken(c.newsLastDisplayDate));
    }

private:
    void put(std::string_view token) {
        out_ += ',';
        out_ += token;
    }
    std::string& out_;
};

template <typename Int>
std::optional<Int> parseWhole(const std::string* token) {
    if (!token) return std::nullopt;
    const char* first = token->data();
    const char* last = first + token->size();
    if (first != last && *first == '+') ++first;
    Int value{};
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last) return std::nullopt;
    return value;
}

class Reader final : public FieldVisitor {
public:
    explicit Reader(const std::vector<std::string>& tokens) : tokens_(tokens) {}
    void boolean(bool& value, bool) override {
        const std::string* t = take();
        value = t && *t == "true";
    }
    void number(int& value, int resetTo) override {
        value = parseWhole<int>(take()).value_or(resetTo);
    }
    void text(std::string& value, const std::string& resetTo) override {
        const std::string* t = take();
        value = !t ? resetTo : (*t == "NULL" ? std::string() : *t);
    }
    void service(GameContext& c) override {
        c.serverConfigVersion = parseWhole<std::int64_t>(take()).value_or(0);
        c.serverConfigContent = optionalText(take());
        c.newsNextIndex = parseWhole<int>(take()).value_or(1);
        c.newsLastDisplayDate = optionalText(take());
    }

private:
    static std::string optionalText(const std::string* t) {
        return !t || *t == "NULL" ? std::string() : *t;
    }
    const std::string* take() {
        return next_ < tokens_.size() ? &tokens_[next_++] : nullptr;
    }
    const std::vector<std::string>& tokens_;
    std::size_t next_ = 0;
};

class Resetter final : public FieldVisitor {
public:
    void boolean(bool& value, bool resetTo) override { value = resetTo; }
    void number(int& value, int resetTo) override { value = resetTo; }
    void text(std::string& value, const std::string& resetTo) override { value = resetTo; }
    void service(GameContext&) override {}
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The file is replaced through a temporary file and a rename, so a crash of the game
// mid-write leaves the old save, never half a new one. It is not synced to the
// disk: the save runs at every tap, and a sync costs milliseconds each time.
bool replaceFile(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temp, file, renamed);
    if (!renamed) return true;
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
}

}  // namespace

std::string serializeState(const SharedState& state, const GameContext& context) {
    std::string out;
    out.reserve(1024);
    Writer writer(out);
    // The walk takes references for the reading modes; writing changes nothing.
    walkFields(const_cast<SharedState&>(state), writer);
    writer.service(const_cast<GameContext&>(context));
    return out;
}

std::vector<std::string> splitSaveTokens(std::string_view content) {
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos <= content.size()) {
        std::size_t comma = content.find(',', pos);
        if (comma == std::string_view::npos) comma = content.size();
        std::string_view token = content.substr(pos, comma - pos);
        while (!token.empty() && isSpace(token.front())) token.remove_prefix(1);
        while (!token.empty() && isSpace(token.back())) token.remove_suffix(1);
        if (!token.empty()) tokens.emplace_back(token);
        pos = comma + 1;
    }
    return tokens;
}

void applySaveTokens(SharedState& state, GameContext& context,
                     const std::vector<std::string>& tokens) {
    Reader reader(tokens);
    walkFields(state, reader);
    reader.service(context);
}

void resetSavedFields(SharedState& state) {
    Resetter resetter;
    walkFields(state, resetter);
}

bool persistState(SharedState& state, GameContext& context, PersistMode mode,
                  const std::filesystem::path& file, const Logger& log) {
    switch (mode) {
    case PersistMode::Load: {
        log.line("Performing Load");
        const std::optional<std::string> content = Files::read(file);
        if (!content) {
            log.line("Loading error. stoping");
            return false;
        }
        if (content->empty()) {
            log.line("Loading content error. stoping");
            return false;
        }
        applySaveTokens(state, context, splitSaveTokens(*content));
        return true;
    }
    case PersistMode::Save:
        log.line("Performing Save");
        if (!replaceFile(file, serializeState(state, context))) {
            log.line("Saving error. stoping");
            return false;
        }
        return true;
    case PersistMode::Reset:
        // The file is emptied: until the next intro is over a launch starts afresh.
        if (!replaceFile(file, "")) log.line("Saving error. stoping");
        resetSavedFields(state);
        return true;
    }
    return false;
}

}  // namespace dv
