#pragma once
// Named events exchanged with a native host application, on systems where the game
// runs inside one and reaches some facilities (an anonymous user id, unzipping,
// deleting folders) only through it. The desktop has no such host.
#include <functional>
#include <map>
#include <string>

namespace dv {

using HostFields = std::map<std::string, std::string>;

class HostEvents {
public:
    virtual ~HostEvents() = default;
    // Raises the event; the host's listener may answer at once with fields.
    virtual HostFields raise(const std::string& name, const HostFields& fields) = 0;
    // Events the host raises back, later, on the event thread.
    virtual void listen(const std::string& name, std::function<void(const HostFields&)> fn) = 0;
    virtual void unlisten(const std::string& name) = 0;
};

// The platform name under which a Windows Phone device reports itself.
inline constexpr const char* kWindowsPhonePlatform = "WinPhone";

}  // namespace dv
