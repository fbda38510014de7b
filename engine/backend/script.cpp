/*
 * Turns the text of a test script into a list of commands and plays that list against a host. Text
 * goes from load to parse to parseLine, which picks a parser by the first word; that parser
 * returns a command or puts the cause of the failure in *reason. The whole text is parsed before a
 * command is handed out, so a bad last line stops the script before its first tap. A Runner keeps
 * its place between calls: the caller resumes it with the current time, and it runs on until a
 * wait, a failure or the end.
 */
#include "engine/backend/script.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <utility>

#include "engine/files.h"
#include "engine/geometry.h"

namespace dv::script {

namespace {

// The views point into `text` and are good only as long as its buffer. A run of blanks counts as
// one separator.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // Blanks at the end of the text leave `start` at its size; this test keeps them from
        // adding an empty word.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Dropping '\r' lets scripts with CRLF line ends parse. words() does not split on it, so parseLine
// trims first.
std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Longest stretch of a bad line quoted back in an error message, in bytes; a longer
// one is cut at a character boundary and marked with "...".
constexpr std::size_t kQuotedBytes = 80;

// One wait may let at most a day of virtual time pass.
constexpr std::int64_t kLongestWaitMs = 24LL * 60 * 60 * 1000;

std::string shortened(std::string_view s) {
    if (s.size() <= kQuotedBytes) return std::string(s);
    // s[cut] is the first byte left out. If it is a UTF-8 continuation byte (10xxxxxx), the cut
    // would split a character: with a three-byte character starting at byte 79, cut goes from 80
    // to 79 and the whole character is dropped.
    std::size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

std::string quoted(std::string_view s) { return "'" + shortened(s) + "'"; }

template <typename T>
std::optional<T> number(std::string_view s) {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so "12px" parses as 12 with `end` at
    // the 'p'; the second test refuses it.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> coordinate(std::string_view s, float limit, std::string* reason,
                                const char* axis) {
    const auto v = number<float>(s);
    // from_chars accepts "nan" and "inf". NaN has to be caught here, because both range
    // comparisons below are false for it.
    if (!v || !std::isfinite(*v)) {
        *reason = "bad number " + quoted(s);
        return std::nullopt;
    }
    if (*v < 0 || *v > limit) {
        *reason = std::string(axis) + " " + shortened(s) + " is off the screen (0 to " +
                  std::to_string(static_cast<int>(limit)) + ")";
        return std::nullopt;
    }
    return v;
}

bool arity(const std::vector<std::string_view>& w, std::size_t args, std::string* reason) {
    // w[0] is the command word itself, so `tap 10 20` has three words for two arguments.
    if (w.size() == args + 1) return true;
    *reason = shortened(w[0]) + " takes " +
              (args == 0 ? std::string("no arguments")
                         : std::to_string(args) + (args == 1 ? " argument" : " arguments"));
    return false;
}

std::optional<Command> parseTap(const std::vector<std::string_view>& w, std::string* reason) {
    if (!arity(w, 2, reason)) return std::nullopt;
    Command c;
    c.op = Op::Tap;
    const auto x = coordinate(w[1], static_cast<float>(kScreenWidth), reason, "x");
    if (!x) return std::nullopt;
    const auto y = coordinate(w[2], static_cast<float>(kScreenHeight), reason, "y");
    if (!y) return std::nullopt;
    c.x = *x;
    c.y = *y;
    return c;
}

std::optional<Command> parseWait(const std::vector<std::string_view>& w, std::string* reason) {
    if (!arity(w, 1, reason)) return std::nullopt;
    const auto ms = number<std::int64_t>(w[1]);
    if (!ms || *ms < 0) {
        *reason = "bad number " + quoted(w[1]) + " (milliseconds, 0 or more)";
        return std::nullopt;
    }
    // The limit itself passes: 86400000 is accepted and 86400001 refused. A number too big for 64
    // bits has already failed above as a bad number.
    if (*ms > kLongestWaitMs) {
        *reason = "wait " + shortened(w[1]) + " is longer than a day (at most " +
                  std::to_string(kLongestWaitMs) + " ms)";
        return std::nullopt;
    }
    Command c;
    c.op = Op::Wait;
    c.ms = *ms;
    return c;
}

std::optional<Command> parseAlert(const std::vector<std::string_view>& w, std::string* reason) {
    if (!arity(w, 1, reason)) return std::nullopt;
    const auto n = number<int>(w[1]);
    // Only the lower bound can be checked here; how many buttons the alert has is known when the
    // command runs, in Runner::execute.
    if (!n || *n < 1) {
        *reason = "bad number " + quoted(w[1]) + " (buttons count from 1)";
        return std::nullopt;
    }
    Command c;
    c.op = Op::Alert;
    c.button = *n;
    return c;
}

// The name is the rest of the line: some SDL names hold a space ("Keypad Enter").
std::optional<Command> parseKey(std::string_view name, std::string* reason) {
    if (name.empty()) {
        *reason = "key needs a key name";
        return std::nullopt;
    }
    const auto key = keyNamed(name);
    if (!key) {
        *reason = "unknown key " + quoted(name) + " (keys: " + keyNameList() + ")";
        return std::nullopt;
    }
    Command c;
    c.op = Op::Key;
    c.key = *key;
    return c;
}

}  // namespace

std::string Error::message() const {
    return "script line " + std::to_string(line) + ": " + reason;
}

std::optional<Command> parseLine(std::string_view text, int line, std::string* reason) {
    // Cleared first because parse() tells a skipped line from a bad one by whether the reason is
    // empty.
    reason->clear();
    const std::string_view body = trim(text);
    if (body.empty() || body.front() == '#') return std::nullopt;
    const auto w = words(body);
    // There is at least one word, since body is not empty and starts with a non-blank.
    const std::string_view verb = w[0];
    std::optional<Command> c;
    if (verb == "tap") {
        c = parseTap(w, reason);
    } else if (verb == "wait") {
        c = parseWait(w, reason);
    } else if (verb == "alert") {
        c = parseAlert(w, reason);
    } else if (verb == "print") {
        // A default Command already has Op::Print, so no op is set.
        if (arity(w, 0, reason)) c = Command{};
    } else if (verb == "shot") {
        // The file name is the rest of the line, so it may hold spaces.
        const std::string_view file = trim(body.substr(verb.size()));
        if (file.empty()) {
            *reason = "shot needs a file name";
        } else {
            c = Command{};
            c->op = Op::Shot;
            c->file = std::string(file);
        }
    } else if (verb == "key") {
        c = parseKey(trim(body.substr(verb.size())), reason);
    } else {
        *reason = "unknown command " + quoted(verb);
    }
    if (c) c->line = line;
    return c;
}

Parsed parse(std::string_view text) {
    Parsed out;
    int line = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // script.
        ++line;
        const std::size_t end = text.find('\n', pos);
        const std::string_view row =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        std::string reason;
        if (auto c = parseLine(row, line, &reason)) {
            out.commands.push_back(std::move(*c));
        } else if (!reason.empty()) {
            out.error = Error{line, std::move(reason)};
            out.commands.clear();
            return out;
        }
    }
    return out;
}

std::optional<Parsed> load(const std::filesystem::path& file, std::string* error) {
    std::optional<std::string> text;
    if (file == "-") {
        // Reads until standard input ends, so no command runs while the script is still being
        // typed or piped in.
        text.emplace(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        text = Files::read(file);
    }
    if (!text) {
        *error = "cannot read the script " + file.string();
        return std::nullopt;
    }
    // A bad line still gives a value, with Parsed::error set; nullopt means only that the text
    // could not be read.
    return parse(*text);
}

std::optional<std::vector<Command>> loadForRun(const std::filesystem::path& file,
                                               std::ostream& err, int* status) {
    std::string error;
    std::optional<Parsed> parsed = load(file, &error);
    if (!parsed) {
        err << "dustvale: " << error << std::endl;
        *status = 1;
        return std::nullopt;
    }
    if (parsed->error) {
        err << parsed->error->message() << std::endl;
        *status = 2;
        return std::nullopt;
    }
    // *status is written only on failure; here it keeps the caller's value.
    return std::move(parsed->commands);
}

// The host and the stream are held by reference and must outlive the runner.
Runner::Runner(std::vector<Command> commands, Host& host, std::ostream& out)
    : commands_(std::move(commands)), host_(host), out_(out) {}

// next_ is the command to run next, and a negative wakeAtMs_ means no wait has begun, so the clock
// must not be negative. Example: resume(1000) at `wait 500` sets wakeAtMs_ to 1500 and returns
// Waiting; resume(1400) returns Waiting again; resume(1500) resets it to -1 and goes on with the
// next command.
Runner::Status Runner::resume(std::int64_t nowMs) {
    // A failure is final: later calls leave the host alone.
    if (error_) return Status::Failed;
    while (next_ < commands_.size()) {
        const Command& c = commands_[next_];
        if (c.op == Op::Wait) {
            // Even `wait 0` hands control back once, so what is due now gets to run.
            if (wakeAtMs_ < 0) {
                // Compares with the room left below the maximum, as adding first could overflow.
                wakeAtMs_ = c.ms > std::numeric_limits<std::int64_t>::max() - nowMs
                                ? std::numeric_limits<std::int64_t>::max()
                                : nowMs + c.ms;
                return Status::Waiting;
            }
            if (nowMs < wakeAtMs_) return Status::Waiting;
            wakeAtMs_ = -1;
        } else if (!execute(c)) {
            return Status::Failed;
        }
        ++next_;
    }
    return Status::Done;
}

bool Runner::execute(const Command& c) {
    switch (c.op) {
        case Op::Tap:
            host_.tap(c.x, c.y);
            return true;
        case Op::Alert: {
            const auto buttons = host_.alertButtons();
            if (!buttons) return fail(c, "no alert is up");
            if (c.button > *buttons) {
                return fail(c, "the alert has " + std::to_string(*buttons) +
                                   (*buttons == 1 ? " button" : " buttons") + ", not " +
                                   std::to_string(c.button));
            }
            host_.pressAlert(c.button);
            return true;
        }
        case Op::Shot: {
            // Stays empty if the host gives no cause; the message then ends after the file name.
            std::string why;
            if (!host_.shot(c.file, &why)) {
                return fail(c, "cannot write " + shortened(c.file) + (why.empty() ? "" : ": " + why));
            }
            return true;
        }
        case Op::Print:
            // Flushed so that a program reading the output gets the line at once, even while the
            // script waits.
            out_ << host_.describe() << '\n' << std::flush;
            return true;
        case Op::Key:
            host_.key(c.key);
            return true;
        // resume() handles waits itself and does not pass them here.
        case Op::Wait:
            return true;
    }
    return true;
}

bool Runner::fail(const Command& c, std::string reason) {
    error_ = Error{c.line, std::move(reason)};
    return false;
}

}  // namespace dv::script
