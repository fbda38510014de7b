/*
 * Renders the static hotspot tables as text without reading any game state. printHotspots walks
 * the views and sends each row to printRow, which builds the condition and step columns with the
 * describe functions. Those work from the inside out: atoms are joined into a condition, single
 * steps into a step list.
 */
#include "rooms/hotspot_dump.h"

#include <ostream>

#include "rooms/catalogue.h"
#include "rooms/dispatcher.h"

namespace dv::rooms {
namespace {

// A null item key becomes an empty string here, because building a std::string from a null pointer
// is undefined. The flag name is looked up before the switch, so flagName also runs for atoms that
// only test an item.
std::string describe(const Atom& atom) {
    const std::string item = atom.item ? atom.item : "";
    const std::string flag = flagName(atom.flag);
    switch (atom.test) {
        case Test::Holding: return "holding " + item;
        case Test::NotHolding: return "!holding " + item;
        case Test::Found: return "found " + item;
        case Test::NotFound: return "!found " + item;
        case Test::Present: return "present " + item;
        case Test::Set: return flag;
        case Test::Clear: return "!" + flag;
        case Test::Equals: return flag + "=" + std::to_string(atom.value);
        case Test::NotEquals: return flag + "!=" + std::to_string(atom.value);
    }
    // Reached only by a value outside the listed tests. Without a default label, compilers that
    // check enum switches can report a new test that has no text here.
    return "?";
}

std::string flagValue(Flag flag, int value) {
    if (isNumericFlag(flag)) return std::to_string(value);
    return value ? "true" : "false";
}

void printRow(std::ostream& out, int view, int number, const Hotspot& row) {
    out << view << '\t' << number << '\t' << int(row.rect.x1) << '\t' << int(row.rect.x2) << '\t'
        << int(row.rect.y1) << '\t' << int(row.rect.y2) << '\t' << describe(row.when) << '\t'
        << describeSteps(row) << '\t' << row.label << '\n';
}

}  // namespace

std::string describe(const Condition& condition) {
    if (condition.always()) return "-";
    std::string text;
    for (std::uint8_t i = 0; i < condition.count; ++i) {
        if (i) text += " & ";
        text += describe(condition.atoms[i]);
    }
    return text;
}

// Item keys pass through the small lambda so that a null key prints as nothing.
std::string describe(const Step& step) {
    const auto item = [](const char* key) { return std::string(key ? key : ""); };
    switch (step.verb) {
        case Verb::Goto: return "goto " + std::to_string(step.n);
        case Verb::Say: return "say " + std::to_string(step.n);
        case Verb::Force: return "force " + std::to_string(step.n);
        case Verb::Pickup: return "pickup " + item(step.a);
        case Verb::Replace: return "replace " + item(step.a) + " " + item(step.b);
        case Verb::Remove: return "remove " + item(step.a);
        case Verb::MarkFound: return "found " + item(step.a);
        case Verb::SetFlag:
            return "flag " + std::string(flagName(step.flag)) + "=" + flagValue(step.flag, step.n);
        case Verb::Play: return "play " + item(step.a);
        case Verb::LightCigar: return "light-cigar";
        case Verb::Scene: return "scene " + std::to_string(step.n);
        case Verb::SoundToggle: return "sound-toggle";
        case Verb::Call: {
            std::string name = namedStepName(step.call);
            // A zero argument counts as no argument: n = 3 gives the name followed by "-3", n = 0
            // the bare name.
            if (step.n != 0) name += "-" + std::to_string(step.n);
            return "call " + name;
        }
    }
    return "?";
}

// Steps keep their table order, so the kitchen's stew row prints "play core/eating.wav;say 473".
std::string describeSteps(const Hotspot& row) {
    if (row.stepCount == 0) return "-";
    std::string text;
    for (std::uint8_t i = 0; i < row.stepCount; ++i) {
        if (i) text += ";";
        text += describe(row.steps[i]);
    }
    return text;
}

void printHotspots(std::ostream& out) {
    for (const ViewDef* view : allViews()) {
        // Restarts for each view and runs on from the control rows into the view's own: after two
        // control rows the first own row is 3.
        int number = 0;
        const ControlRows controls = controlRows(*view);
        for (int i = 0; i < controls.count; ++i) printRow(out, view->number, ++number, controls.rows[i]);
        for (const Hotspot& row : view->rows) printRow(out, view->number, ++number, row);
    }
}

}  // namespace dv::rooms
