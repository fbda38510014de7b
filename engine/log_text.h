#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

// A name that came from outside (an archive entry, a picture named by an index),
// cut for a log line: at most `limit` bytes, never inside a UTF-8 sequence, with
// "..." and the full length in bytes when something was left out. A hostile name may
// be tens of kilobytes; the line only has to say which one it was.
std::string loggedName(std::string_view name, std::size_t limit = 80);

}  // namespace dv
