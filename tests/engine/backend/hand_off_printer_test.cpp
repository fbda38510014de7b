/*
 * Checks that requests meant for other programs are turned into single text lines, which the
 * printer passes to a callback.
 */
#include <gtest/gtest.h>

#include "engine/backend/hand_off_printer.h"

namespace dv {
namespace {

TEST(HandOffPrinter, EachRequestIsOneLineWithItsBreaksWrittenOut) {
    std::vector<std::string> lines;
    HandOffPrinter printer([&](const std::string& line) { lines.push_back(line); });
    printer.openUrl("https://a.example/?u=1");
    // The carriage return and the newline come out as backslash letters, so the subject cannot
    // split the line; the body is left out.
    printer.composeMail("Subject\r\nline", "body is not printed", "/res/core/screencapture.jpg");
    printer.composeSms("two\nlines");
    printer.showRatePage("https://r.example");
    printer.showProductPage("ms-windows-store:navigate?appid=X");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "hand-off: open https://a.example/?u=1",
                         "hand-off: mail Subject\\r\\nline | /res/core/screencapture.jpg",
                         "hand-off: sms two\\nlines",
                         "hand-off: rate https://r.example",
                         "hand-off: product ms-windows-store:navigate?appid=X",
                     }));
    // No composer is reported, although composeSms() still prints its line.
    EXPECT_FALSE(printer.hasSmsComposer());
}

}  // namespace
}  // namespace dv
