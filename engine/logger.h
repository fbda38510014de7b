#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// Diagnostic lines, one per call, no levels. Modules prefix their own lines.
class Logger {
public:
    using Sink = std::function<void(std::string_view)>;
    Logger();  // writes to standard error
    explicit Logger(Sink sink) : sink_(std::move(sink)) {}
    void line(std::string_view text) const { if (sink_) sink_(text); }
    void setSink(Sink sink) { sink_ = std::move(sink); }
private:
    Sink sink_;
};

}  // namespace dv
