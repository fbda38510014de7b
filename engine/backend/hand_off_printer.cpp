/*
 * Builds an escaped copy in which a CRLF pair becomes four characters; backslashes already present
 * stay as they are.
 */
#include "engine/backend/hand_off_printer.h"

namespace dv {

std::string HandOffPrinter::oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else out += ch;
    }
    return out;
}

}  // namespace dv
