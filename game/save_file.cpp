#include "game/save_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/files.h"
#include "engine/logger.h"
#include "rooms/rooms.h"

namespace dv {

namespace {

// The values a numeric field can take in play; a loaded value is clamped into them.
struct Range {
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
};
constexpr Range kAnyNumber{};
constexpr Range kDigit{0, 9};
constexpr Range kOnOff{0, 1};
// A count of taps or throws: never below zero, and far above what any play reaches
// while still leaving room to count on.
constexpr Range kCount{0, 1'000'000};

// Receives every saved field in file order. `resetTo` is what a full reset gives.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void boolean(bool& value, bool resetTo) = 0;
    virtual void number(int& value, int resetTo, Range range) = 0;
    virtual void text(std::string& value, const std::string& resetTo) = 0;
    // The four service fields, which a reset leaves alone and a short file may lack.
    virtual void service(GameContext& context) = 0;
};

Range rangeOf(FlagRange range, int resetTo) {
    switch (range) {
        case FlagRange::Count: return kCount;
        case FlagRange::Digit: return kDigit;
        case FlagRange::OnOff: return kOnOff;
        case FlagRange::PianoStep: return Range{0, 5};
        case FlagRange::UpToStart: return Range{0, resetTo};
        case FlagRange::YesNo:
        case FlagRange::Any: break;
    }
    return kAnyNumber;
}

void walkFlag(FieldVisitor& v, bool& value, bool resetTo, FlagRange) { v.boolean(value, resetTo); }
void walkFlag(FieldVisitor& v, int& value, int resetTo, FlagRange range) {
    v.number(value, resetTo, rangeOf(range, resetTo));
}

template <typename State>
void walkFields(State& s, FieldVisitor& v) {
    const Flags d{};
    v.boolean(s.inputLocked, false);
    v.boolean(s.soundOn, s.soundOn);  // a reset keeps the player's sound choice
    v.number(s.view, 1, kAnyNumber);
    v.number(s.lastScene, 0, Range{0, 3});
    v.text(s.handHolding, "hand");
    for (Item& item : s.items) {
        if (item.key == "hand") continue;
        v.boolean(item.found, item.defaultfound);
        v.boolean(item.presentInInventory, true);
        v.boolean(item.isrealstate, true);
    }
    Flags& f = s.flags;
#define DV_SAVED_FLAG(kind, name, value, range) walkFlag(v, f.name, d.name, FlagRange::range);
    DV_GAME_FLAGS(DV_SAVED_FLAG, DV_SAVED_FLAG)
#undef DV_SAVED_FLAG
}

// A character that would end the line or break a reader's view of it.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Text that can stand as one field: no comma (the separator) and no control
// character (the file is one line).
bool fitsInAField(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == ',' || isControl(c); });
}

// An empty text, or one that cannot stand as a field, is written as NULL: the field
// keeps its place and reads back as empty.
std::string textToken(const std::string& s) { return s.empty() || !fitsInAField(s) ? "NULL" : s; }

class Writer final : public FieldVisitor {
public:
    explicit Writer(std::string& out) : out_(out) {}
    // A save is made at every composition: tokens go straight into the text.
    void boolean(bool& value, bool) override {
        if (value) out_.append(",true", 5);
        else out_.append(",false", 6);
    }
    void number(int& value, int, Range) override {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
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

// A token read as a decimal number, fractions and exponents included ("131.0" and
// "1.31e2" are 131), rounded to the nearest whole number and clamped into
// [low, high]; nullopt for anything that is not a finite number.
template <typename Int>
std::optional<Int> parseNumber(const std::string* token, Int low, Int high) {
    if (!token) return std::nullopt;
    const char* first = token->data();
    const char* last = first + token->size();
    if (first != last && *first == '+') ++first;
    Int whole{};
    if (const auto [end, ec] = std::from_chars(first, last, whole); ec == std::errc{} && end == last)
        return std::clamp(whole, low, high);
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    value = std::nearbyint(value);
    if (value <= static_cast<double>(low)) return low;
    if (value >= static_cast<double>(high)) return high;
    return static_cast<Int>(value);
}

std::optional<std::string> readableText(const std::string* t) {
    if (!t || !fitsInAField(*t)) return std::nullopt;
    return *t == "NULL" ? std::string() : *t;
}

class Reader final : public FieldVisitor {
public:
    explicit Reader(const std::vector<std::string>& tokens) : tokens_(tokens) {}
    void boolean(bool& value, bool) override {
        const std::string* t = take();
        value = t && *t == "true";
    }
    void number(int& value, int resetTo, Range range) override {
        value = parseNumber<int>(take(), range.low, range.high).value_or(resetTo);
    }
    void text(std::string& value, const std::string& resetTo) override {
        value = readableText(take()).value_or(resetTo);
    }
    void service(GameContext& c) override {
        c.serverConfigVersion =
            parseNumber<std::int64_t>(take(), 0, std::numeric_limits<std::int64_t>::max())
                .value_or(0);
        c.serverConfigContent = readableText(take()).value_or("");
        c.newsNextIndex = parseNumber<int>(take(), kAnyNumber.low, kAnyNumber.high).value_or(1);
        c.newsLastDisplayDate = readableText(take()).value_or("");
    }

private:
    const std::string* take() {
        return next_ < tokens_.size() ? &tokens_[next_++] : nullptr;
    }
    const std::vector<std::string>& tokens_;
    std::size_t next_ = 0;
};

class Resetter final : public FieldVisitor {
public:
    void boolean(bool& value, bool resetTo) override { value = resetTo; }
    void number(int& value, int resetTo, Range) override { value = resetTo; }
    void text(std::string& value, const std::string& resetTo) override { value = resetTo; }
    void service(GameContext&) override {}
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The file is replaced through a temporary file of its own and a rename, so a killed
// game, or a second one writing at the same moment, leaves a whole save, never half
// of one. It is not synced to the disk: the save runs at every tap, and a sync costs
// milliseconds each time.
bool replaceFile(const std::filesystem::path& file, std::string_view content) {
    return Files::writeAtomic(file, content, /*durable=*/false);
}

// Values no play can produce, which would leave the loaded game stuck for good.
void repairLoaded(SharedState& state) {
    // Nothing in play locks the input: a lock read from a file could never be lifted,
    // not even by the restart, so a loaded game always takes taps.
    state.inputLocked = false;
    if (!rooms::isView(state.view)) state.view = 1;
    if (!state.handHolding.empty() && !state.items.contains(state.handHolding))
        state.handHolding = "hand";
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
        // A field of white space is still a field: dropping it would shift every
        // later one. It reads as an empty, unreadable token.
        const bool present = !token.empty();
        while (!token.empty() && isSpace(token.front())) token.remove_prefix(1);
        while (!token.empty() && isSpace(token.back())) token.remove_suffix(1);
        if (present) tokens.emplace_back(token);
        pos = comma + 1;
    }
    return tokens;
}

void applySaveTokens(SharedState& state, GameContext& context,
                     const std::vector<std::string>& tokens) {
    Reader reader(tokens);
    walkFields(state, reader);
    reader.service(context);
    repairLoaded(state);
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
        // Left by a copy killed while saving; this one holds the folder now.
        Files::removeStaleTemporaries(file);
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
        context.savedBytes = *content;
        return true;
    }
    case PersistMode::Save: {
        log.line("Performing Save");
        std::string bytes = serializeState(state, context);
        // The same bytes again: the file already holds them whole, and replacing it
        // would only make the file system flush.
        if (context.savedBytes == bytes) return true;
        context.savedBytes.reset();  // a failed replacement leaves either file
        if (!replaceFile(file, bytes)) {
            log.line("Saving error. stoping");
            return false;
        }
        context.savedBytes = std::move(bytes);
        return true;
    }
    case PersistMode::Reset:
        // The file is emptied: until the next intro is over a launch starts afresh.
        context.savedBytes.reset();
        if (!replaceFile(file, "")) log.line("Saving error. stoping");
        else context.savedBytes = std::string();
        resetSavedFields(state);
        return true;
    }
    return false;
}

}  // namespace dv
