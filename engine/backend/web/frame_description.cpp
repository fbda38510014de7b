/*
 * Turns one frame into a JSON array of drawing steps, painted in array order, so later steps lie
 * over earlier ones. The stage's objects come first, then the top alert if there is one, then the
 * overlays. An alert is expanded into ordinary display objects, so its parts and the stage's
 * objects pass through the same serializer.
 */
#include "engine/backend/web/frame_description.h"

#include "engine/backend/alert_look.h"
#include "engine/json_text.h"

#include <cstdio>

namespace dv::web {
namespace {

using namespace alert_look;

// Writes its own leading comma, so the object must already hold a member. Six significant digits
// are kept: x = 512.25 becomes ,"x":512.25.
void appendNumber(std::string& out, const char* key, float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, ",\"%s\":%.6g", key, static_cast<double>(v));
    out += buf;
}

void appendColour(std::string& out, Color c) {
    char buf[24];
    std::snprintf(buf, sizeof buf, ",\"c\":\"#%02x%02x%02x\"", c.r, c.g, c.b);
    out += buf;
}

// Accumulates the array in out_, which holds an unclosed "[" until finish() returns a closed copy.
class Steps {
public:
    void object(const DisplayObject& o, bool middle = false) {
        // Returning before begin() matters: a skipped object must not leave a comma behind.
        if (!o.visible || o.alpha <= 0) return;
        begin();
        switch (o.kind) {
            case ObjectKind::Image:
                out_ += "{\"k\":\"i\",\"f\":";
                // jsonString has to supply the quotes itself, as none are added around it here.
                out_ += jsonString(o.file);
                break;
            case ObjectKind::Rect:
            case ObjectKind::RoundedRect:
                out_ += "{\"k\":\"r\"";
                if (o.kind == ObjectKind::RoundedRect) appendNumber(out_, "rad", o.cornerRadius);
                break;
            case ObjectKind::Text:
                out_ += "{\"k\":\"t\",\"s\":";
                out_ += jsonString(o.text);
                out_ += ",\"l\":";
                out_ += jsonString(o.language);
                appendNumber(out_, "z", o.fontSize);
                // The enum's numeric value goes to the page, so reordering TextAlign would change
                // the format.
                appendNumber(out_, "al", static_cast<float>(o.align));
                appendNumber(out_, "mw", o.maxWidth);
                if (o.bold) out_ += ",\"b\":1";
                if (o.wrap) out_ += ",\"wr\":1";
                if (o.inkCentred) out_ += ",\"ink\":1";
                if (middle) out_ += ",\"mid\":1";
                break;
        }
        appendNumber(out_, "x", o.x);
        appendNumber(out_, "y", o.y);
        appendNumber(out_, "w", o.width);
        appendNumber(out_, "h", o.height);
        // Rotation and alpha are written only when they differ from 0 and 1, which keeps the usual
        // step short.
        if (o.rotation != 0) appendNumber(out_, "r", o.rotation);
        if (o.alpha < 1) appendNumber(out_, "a", o.alpha);
        appendColour(out_, o.color);
        out_ += '}';
    }

    void stage(const Stage& s, std::size_t from = 0) {
        const auto& order = s.order();
        for (std::size_t i = from; i < order.size(); ++i) {
            // An id in the order that resolves to no object is skipped.
            if (const DisplayObject* o = s.get(order[i])) object(*o);
        }
    }

    void alert(const Alert& alert, const std::string& language) {
        const Alerts::Layout layout = Alerts::layoutFor(alert);
        // The dimming sheet must come first, or it would darken the panel too.
        object(box(Rect{0, 0, kScreenWidth, kScreenHeight}, ObjectKind::Rect, Color{0, 0, 0}, kDim));
        DisplayObject panel = box(layout.panel, ObjectKind::RoundedRect, kPanel, 1);
        panel.cornerRadius = kPanelRadius;
        object(panel);
        object(label(alert.title, layout.titleBox, kTitleSize, kTitle, language));
        DisplayObject message = label(alert.message, layout.messageBox, kMessageSize, kMessage, language);
        // label() makes its text bold, so the message has to undo it.
        message.bold = false;
        message.wrap = true;
        object(message, /*middle=*/true);
        // Stops at the shorter list: three titles with two boxes draw two buttons.
        for (std::size_t i = 0; i < layout.buttons.size() && i < alert.buttons.size(); ++i) {
            DisplayObject button = box(layout.buttons[i], ObjectKind::RoundedRect, kButton, 1);
            button.cornerRadius = kButtonRadius;
            object(button);
            object(label(alert.buttons[i], layout.buttons[i], kButtonSize, kButtonText, language));
        }
    }

    std::string finish() { return out_ + "]"; }

private:
    void begin() {
        // A length of 1 means only the opening bracket is there, so the first step gets no comma.
        if (out_.size() > 1) out_ += ',';
    }
    static DisplayObject box(const Rect& r, ObjectKind kind, Color c, float alpha) {
        DisplayObject o;
        o.kind = kind;
        // Steps are placed by their centre: the full 1024x640 screen gives x 512, y 320.
        o.x = (r.x1 + r.x2) / 2;
        o.y = (r.y1 + r.y2) / 2;
        o.width = r.x2 - r.x1;
        o.height = r.y2 - r.y1;
        o.color = c;
        o.alpha = alpha;
        return o;
    }
    // A bold one-line text centred in the box.
    static DisplayObject label(const std::string& text, const Rect& r, float size, Color c,
                               const std::string& language) {
        DisplayObject o = box(r, ObjectKind::Text, c, 1);
        o.text = text;
        o.fontSize = size;
        o.bold = true;
        o.language = language;
        o.align = TextAlign::Center;
        o.width = 0;
        return o;
    }

    std::string out_ = "[";
};

}  // namespace

std::string describeFrame(const Stage& stage, const Alerts& alerts, const OpaquePicture& opaque,
                          std::initializer_list<const Stage*> overlays) {
    Steps steps;
    // Starts at the index firstSeen gives, while overlays are drawn from their first object.
    steps.stage(stage, firstSeen(stage, opaque));
    if (const Alert* top = alerts.top()) steps.alert(*top, stage.textLanguage());
    for (const Stage* overlay : overlays) {
        // Callers may pass null for an overlay that is not showing.
        if (overlay) steps.stage(*overlay);
    }
    return steps.finish();
}

}  // namespace dv::web
