#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/keys.h"

namespace dv::script {

// A test script drives a run line by line:
//   tap X Y     touch down and up at a virtual point
//   wait MS     let MS milliseconds pass
//   alert N     press button N of the alert on top
//   shot FILE   write a picture of the screen
//   print       one line describing the state, on standard output
//   key NAME    press and release a key, by its SDL name (Right, Return, Escape...)
// '#' starts a comment line; blank lines are skipped.
enum class Op { Tap, Wait, Alert, Shot, Print, Key };

struct Command {
    Op op = Op::Print;
    int line = 0;  // 1-based line in the script text
    float x = 0, y = 0;
    std::int64_t ms = 0;
    int button = 0;
    std::string file;
    Key key = Key::Activate;
};

struct Error {
    int line = 0;
    std::string reason;
    // "script line N: reason", the form printed on standard error.
    std::string message() const;
};

struct Parsed {
    std::vector<Command> commands;
    std::optional<Error> error;  // the first line that cannot be parsed
};

// Parses one line; nullopt with *reason empty for blank and comment lines, nullopt
// with *reason set when the line is malformed.
std::optional<Command> parseLine(std::string_view text, int line, std::string* reason);
// Parses a whole script. A malformed line stops parsing, so nothing of a script that
// cannot run to its end is executed.
Parsed parse(std::string_view text);
// Reads and parses a script file ("-" is standard input); nullopt with *error set when
// the file cannot be read.
std::optional<Parsed> load(const std::filesystem::path& file, std::string* error);
// The commands of a run's script; when it cannot run, nullopt, the reason written to
// `err` and *status the run's exit status (1: the file cannot be read, 2: a bad line).
std::optional<std::vector<Command>> loadForRun(const std::filesystem::path& file,
                                               std::ostream& err, int* status);

// What a script acts on. The headless and the window backend each provide one.
class Host {
public:
    virtual ~Host() = default;
    virtual void tap(float x, float y) = 0;
    // Buttons of the alert on top, or nullopt when none is up.
    virtual std::optional<int> alertButtons() const = 0;
    virtual void pressAlert(int n) = 0;
    virtual void key(Key key) = 0;
    virtual bool shot(const std::string& file, std::string* error) = 0;
    virtual std::string describe() const = 0;
};

// Executes commands in order. A `wait` pauses the runner until the clock the caller
// passes in reaches its end; the caller lets that time pass (virtually or really) and
// resumes it.
class Runner {
public:
    Runner(std::vector<Command> commands, Host& host, std::ostream& out);

    enum class Status { Waiting, Done, Failed };
    // Runs commands until one needs time to pass, the script ends or a line fails.
    Status resume(std::int64_t nowMs);
    // When the current wait ends (valid while Waiting).
    std::int64_t wakeAtMs() const { return wakeAtMs_; }
    const std::optional<Error>& error() const { return error_; }

private:
    bool execute(const Command& c);  // false: failed
    bool fail(const Command& c, std::string reason);  // records the error, returns false

    std::vector<Command> commands_;
    Host& host_;
    std::ostream& out_;
    std::size_t next_ = 0;
    std::int64_t wakeAtMs_ = -1;
    std::optional<Error> error_;
};

}  // namespace dv::script
