// Every sound the game plays, synthesised. Each recipe is short, shaped by
// envelopes and normalised below full scale, and seeded by its file name.
#include <cmath>
#include <string>
#include <vector>

#include "audio_writer.h"
#include "job.h"
#include "synth.h"

namespace dv::artgen {
namespace {

using Recipe = Buffer (*)(Rng&);

// One octave of the saloon piano, B3 to G4.
constexpr double kB3 = 246.94, kC4 = 261.63, kCs4 = 277.18, kD4 = 293.66, kDs4 = 311.13,
                 kE4 = 329.63, kF4 = 349.23, kFs4 = 369.99, kG4 = 392.00;

// Two strings 0.25% apart beat slowly against each other: at C4 the gap is about 0.65 Hz, or one
// swell in roughly 1.5 seconds, close to the note's whole length. No generator is needed, so the
// pitch alone decides the result.
Buffer note(double freq) {
    Buffer b(1.6);
    b.pianoNote(0.0, 1.6, freq, 0.6);
    // a touch of the second string, slightly out, as on an old upright
    b.pianoNote(0.0, 1.6, freq * 1.0025, 0.35);
    // Reverb comes after both strings so that they share it, and finish comes last because
    // everything before it changes the level.
    b.reverb(0.4, 0.18);
    b.finish(0.7);
    return b;
}

// The partials are not whole multiples of 118 Hz (2.37 gives about 280 Hz), which is what keeps
// the strike from sounding like a clear pitch. The faint piano note underneath still hints at a
// string.
Buffer brokenKey(Rng& rng) {
    Buffer b(0.9);
    b.strike(0.0, 0.9, 118.0, 0.7, 0.09, {1.0, 2.37, 3.9, 5.1}, 0.01);  // a dead, detuned clunk
    b.noise(0.0, 0.35, 900.0, 3.0, 0.5, {0.001, 0.05, 0.02}, rng);      // rattle of the loose hammer
    b.noise(0.05, 0.25, 2400.0, 8.0, 0.25, {0.001, 0.04, 0.02}, rng);
    b.pianoNote(0.02, 0.85, 161.0, 0.25);
    b.finish(0.65);
    return b;
}

// The tail, in seconds, sets both the buffer's length and the reverb: 1.6 gives 1.85 s and a
// reverb of 0.79, while 0.9 gives 1.15 s and 0.685. The longest dry layer runs 0.6 s, so a tail
// under 0.35 would not leave room for it.
Buffer gunshot(Rng& rng, double tail) {
    Buffer b(0.25 + tail);
    b.noise(0.0, 0.5, 1800.0, 0.7, 1.0, {0.0005, 0.045, 0.05}, rng);
    b.noise(0.0, 0.6, 200.0, 0.9, 1.0, {0.001, 0.09, 0.05}, rng);
    b.tone(0.0, 0.25, 140.0, 45.0, 0.9, {0.0005, 0.06, 0.04});
    b.reverb(0.55 + tail * 0.15, 0.35);
    // Filtering after the reverb dulls the echo along with the blast.
    b.lowPass(7000.0);
    b.finish(0.85);
    return b;
}

// Beats are start times in seconds, read in pairs. The length is not worked out from them, so the
// caller must leave at least 0.16 s after the last one; {0.0, 0.3} with 0.8 ends its last thump at
// 0.46 and leaves the rest as a pause.
Buffer heartbeat(const std::vector<double>& beats, double length) {
    Buffer b(length);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double amp = i % 2 == 0 ? 1.0 : 0.7;  // lub, then the softer dub
        b.tone(beats[i], 0.16, 70.0, 38.0, amp, {0.006, 0.045, 0.03});
        // A shorter layer about an octave higher, at a quarter of the strength, gives each thump a
        // defined start.
        b.tone(beats[i], 0.08, 140.0, 70.0, amp * 0.25, {0.003, 0.02, 0.02});
    }
    b.lowPass(400.0);
    b.finish(0.75);
    return b;
}

Buffer crackle(Rng& rng, double length, int pops) {
    Buffer b(length);
    b.noise(0.0, length, 250.0, 0.6, 0.35, {0.3, 0.0, 0.3}, rng);  // the roar
    b.noise(0.0, length, 900.0, 0.8, 0.12, {0.3, 0.0, 0.3}, rng);
    for (int i = 0; i < pops; ++i) {
        // Stopping 0.1 s short of the end leaves room for a whole 0.03 s pop. The length must
        // therefore stay above 0.15, or the range would turn round.
        const double at = rng.range(0.05, length - 0.1);
        b.noise(at, 0.03, rng.range(1500.0, 5000.0), 2.0, rng.range(0.3, 0.9), {0.0003, 0.006, 0.005},
                rng);
    }
    b.finish(0.7);
    return b;
}

// Melody has one entry per step and bass one per two steps, with 0 as a rest in both. Bass should
// have no more than half as many entries as melody, or its later notes run past the time the
// melody was given.
Buffer jingle(Rng& rng, const std::vector<double>& melody, const std::vector<double>& bass,
              double step, double tail) {
    // Four notes at 0.16 with a tail of 0.9 make 1.54 s. The last starts at 0.48 and lasts 1.06,
    // so it rings to the very end.
    const double length = static_cast<double>(melody.size()) * step + tail;
    Buffer b(length);
    for (std::size_t i = 0; i < melody.size(); ++i) {
        // A rest sounds nothing but still takes up its step, because start times come from the
        // index.
        if (melody[i] <= 0.0) continue;
        b.pluck(i * step, step + tail, melody[i], 0.6, rng, 0.995);
        // The same note an octave up, a third as loud and 4 ms late, so the pair does not start as
        // one hard edge.
        b.pluck(i * step + 0.004, step + tail, melody[i] * 2.0, 0.2, rng, 0.99);
    }
    for (std::size_t i = 0; i < bass.size(); ++i)
        if (bass[i] > 0.0) b.pianoNote(i * 2 * step, 2 * step + 0.2, bass[i], 0.35);
    b.reverb(0.35, 0.15);
    b.finish(0.75);
    return b;
}

// The table is built on the first call and kept, so the returned reference stays valid. Recipes
// are plain function pointers, which means a lambda here cannot capture anything. Each name is
// both the output path and the seed, so renaming an entry changes any noise in it. Carousel
// entries carry no extension because addSounds appends it.
const std::vector<std::pair<const char*, Recipe>>& recipes() {
    static const std::vector<std::pair<const char*, Recipe>> table = {
        {"core/b.wav", [](Rng&) { return note(kB3); }},
        {"core/c.wav", [](Rng&) { return note(kC4); }},
        {"core/c_sharp.wav", [](Rng&) { return note(kCs4); }},
        {"core/d.wav", [](Rng&) { return note(kD4); }},
        {"core/d_sharp.wav", [](Rng&) { return note(kDs4); }},
        {"core/e.wav", [](Rng&) { return note(kE4); }},
        {"core/f.wav", [](Rng&) { return note(kF4); }},
        {"core/f_sharp.wav", [](Rng&) { return note(kFs4); }},
        {"core/g.wav", [](Rng&) { return note(kG4); }},
        {"core/broken.wav", brokenKey},
        {"core/click_x.wav",
         [](Rng& rng) {
             Buffer b(0.07);
             b.noise(0.0, 0.02, 3500.0, 2.0, 0.8, {0.0005, 0.004, 0.004}, rng);
             b.tone(0.0, 0.05, 1900.0, 1500.0, 0.4, {0.001, 0.01, 0.01});
             b.finish(0.55);
             return b;
         }},
        {"core/buttonclick.wav",
         [](Rng& rng) {
             Buffer b(0.14);
             b.noise(0.0, 0.03, 2600.0, 4.0, 0.9, {0.0005, 0.005, 0.005}, rng);
             // Comes 15 ms after the click's noise has ended, so press and detent are heard as two
             // events, and it is over at 0.135 of 0.14 s.
             b.strike(0.045, 0.09, 1350.0, 0.6, 0.02, {1.0, 2.7, 4.1});  // the dial's detent
             b.finish(0.6);
             return b;
         }},
        {"core/audioon.wav",
         [](Rng&) {
             Buffer b(0.7);
             b.strike(0.0, 0.7, 659.25, 0.6, 0.25, {1.0, 2.0, 3.0});
             // The second bell is a fifth above the first, 987.77 being about 1.5 times 659.25.
             // Its length of 0.58 makes both end together at 0.7.
             b.strike(0.12, 0.58, 987.77, 0.6, 0.25, {1.0, 2.0, 3.0});
             b.reverb(0.3, 0.15);
             b.finish(0.6);
             return b;
         }},
        {"core/error.wav",
         [](Rng&) {
             Buffer b(0.34);
             b.tone(0.0, 0.14, 140.0, 130.0, 0.5, {0.004, 0.0, 0.02}, Wave::Square);
             // Starts 40 ms after the first buzz stops, and 20 Hz lower, so the pair falls.
             b.tone(0.18, 0.14, 120.0, 110.0, 0.5, {0.004, 0.0, 0.02}, Wave::Square);
             // Takes the harsh upper harmonics off the square waves.
             b.lowPass(1400.0);
             b.finish(0.35);
             return b;
         }},
        {"core/audioGunShot.wav", [](Rng& rng) { return gunshot(rng, 1.6); }},
        {"core/gunshot_single.wav", [](Rng& rng) { return gunshot(rng, 0.9); }},
        {"core/heartbeat.wav", [](Rng&) { return heartbeat({0.0, 0.3}, 0.8); }},
        {"core/heartbeatquick.wav", [](Rng&) { return heartbeat({0.0, 0.2, 0.46, 0.66}, 0.92); }},
        {"core/fire.wav", [](Rng& rng) { return crackle(rng, 2.2, 28); }},
        {"core/fireext.wav",
         [](Rng& rng) {
             Buffer b(2.8);
             b.tone(0.0, 0.12, 300.0, 120.0, 0.4, {0.001, 0.03, 0.02});  // the valve
             // Both hiss layers end at 2.75, just inside the 2.8 s buffer.
             b.noise(0.05, 2.7, 5000.0, 0.5, 0.9, {0.25, 1.8, 0.6}, rng);
             b.noise(0.05, 2.7, 1800.0, 0.7, 0.5, {0.3, 1.5, 0.6}, rng);
             b.finish(0.7);
             return b;
         }},
        {"core/floorcrack2.wav",
         [](Rng& rng) {
             Buffer b(1.0);
             // Nine creaks of 0.06 s start every 0.045 s, so neighbours overlap and read as one
             // groan. The last ends at 0.44, just before the crack at 0.45.
             for (int i = 0; i < 9; ++i)  // the board creaking under a boot
                 b.tone(0.02 + i * 0.045, 0.06, rng.range(170.0, 230.0), rng.range(140.0, 200.0), 0.5,
                        {0.004, 0.02, 0.01}, Wave::Saw);
             b.noise(0.45, 0.4, 700.0, 1.2, 0.9, {0.0005, 0.05, 0.05}, rng);  // the crack
             b.tone(0.45, 0.3, 110.0, 60.0, 0.7, {0.001, 0.07, 0.05});
             b.lowPass(3000.0);
             b.reverb(0.3, 0.15);
             b.finish(0.7);
             return b;
         }},
        {"core/keydrop.wav",
         [](Rng& rng) {
             Buffer b(0.9);
             // The gaps shrink from 0.17 to 0.11 s, as a bouncing key's would.
             for (const double at : {0.0, 0.17, 0.28}) {
                 // Comparing with exact zero works because the value is taken straight from the
                 // list and never computed. Only the first landing is loud.
                 const double amp = at == 0.0 ? 0.8 : 0.45;
                 // Shortening each ring by its start time makes all three end with the buffer.
                 b.strike(at, 0.9 - at, 2150.0, amp, 0.12, {1.0, 1.58, 2.46, 3.31}, 0.002);
                 b.noise(at, 0.03, 6000.0, 1.5, amp * 0.6, {0.0003, 0.006, 0.005}, rng);
             }
             b.finish(0.6);
             return b;
         }},
        {"core/doorunlock.wav",
         [](Rng& rng) {
             Buffer b(0.8);
             b.noise(0.0, 0.03, 3000.0, 3.0, 0.6, {0.0005, 0.006, 0.005}, rng);
             // The slide ends at 0.33, so the clunk at 0.34 sounds like the bolt reaching its
             // stop.
             b.sweptNoise(0.08, 0.25, 900.0, 1500.0, 2.0, 0.5, {0.03, 0.0, 0.04}, rng);  // the bolt
             b.strike(0.34, 0.45, 240.0, 0.9, 0.05, {1.0, 2.3, 3.8});                   // the clunk
             b.noise(0.34, 0.05, 1200.0, 1.0, 0.6, {0.0005, 0.01, 0.01}, rng);
             b.reverb(0.25, 0.12);
             b.finish(0.7);
             return b;
         }},
        {"core/opendrawer.wav",
         [](Rng& rng) {
             Buffer b(0.9);
             b.sweptNoise(0.0, 0.65, 450.0, 700.0, 1.8, 0.7, {0.08, 0.0, 0.06}, rng);  // wood on wood
             // Fourteen ticks roughen the slide. The last ends near 0.61, before the slide stops
             // at 0.65 and the drawer hits its end at 0.66.
             for (int i = 0; i < 14; ++i)
                 b.noise(0.03 + i * 0.043, 0.02, 1200.0, 3.0, 0.25, {0.001, 0.005, 0.004}, rng);
             b.strike(0.66, 0.24, 160.0, 0.9, 0.04, {1.0, 2.1, 3.4});
             b.finish(0.7);
             return b;
         }},
        {"core/click_moose.wav",
         [](Rng& rng) {
             Buffer b(0.2);
             b.strike(0.0, 0.2, 310.0, 0.8, 0.03, {1.0, 2.25, 3.6});  // a knock on the wooden mount
             b.noise(0.0, 0.02, 2000.0, 2.0, 0.4, {0.0005, 0.004, 0.004}, rng);
             b.finish(0.6);
             return b;
         }},
        {"core/openmoose.wav",
         [](Rng& rng) {
             Buffer b(1.3);
             b.tone(0.0, 0.7, 520.0, 760.0, 0.35, {0.05, 0.0, 0.1}, Wave::Saw);  // the hinge
             // Starting 3 Hz from the first wave and ending 10 Hz away, this makes the hinge waver
             // faster as it opens.
             b.tone(0.0, 0.7, 523.0, 770.0, 0.2, {0.05, 0.0, 0.1}, Wave::Triangle);
             // Applied before the knock is added, so only the hinge is muffled. Moving it below
             // the strike would dull the knock as well.
             b.lowPass(2500.0);
             b.strike(0.72, 0.55, 140.0, 0.9, 0.08, {1.0, 2.2, 3.5});
             b.noise(0.72, 0.1, 800.0, 1.0, 0.5, {0.0005, 0.02, 0.02}, rng);
             b.reverb(0.35, 0.15);
             b.finish(0.7);
             return b;
         }},
        {"core/openwindow.wav",
         [](Rng& rng) {
             Buffer b(1.1);
             b.sweptNoise(0.0, 0.9, 600.0, 1100.0, 1.5, 0.6, {0.1, 0.0, 0.15}, rng);  // the sash
             // The two squeaks, one rising and one falling, both sit inside the 0.9 s slide, and
             // the thud lands as the slide ends.
             b.tone(0.15, 0.3, 1250.0, 1600.0, 0.3, {0.03, 0.0, 0.08}, Wave::Triangle);  // squeak
             b.tone(0.55, 0.25, 1500.0, 1300.0, 0.25, {0.03, 0.0, 0.08}, Wave::Triangle);
             b.strike(0.9, 0.2, 200.0, 0.6, 0.04, {1.0, 2.4});
             b.finish(0.65);
             return b;
         }},
        {"core/pianoopen.wav",
         [](Rng& rng) {
             Buffer b(2.2);
             b.tone(0.0, 0.5, 300.0, 420.0, 0.2, {0.05, 0.0, 0.1}, Wave::Saw);  // the lid
             // Muffles the lid alone; the chord must be added after this to keep its brightness.
             b.lowPass(2000.0);
             b.noise(0.45, 0.1, 500.0, 1.0, 0.4, {0.001, 0.02, 0.03}, rng);
             const double chord[] = {kC4, kE4, kG4, kC4 * 2, kE4 * 2};
             // Each note starts 0.09 s later and is 0.09 s shorter, so the rolled C major chord
             // ends together at 2.15, inside the 2.2 s buffer.
             for (int i = 0; i < 5; ++i) b.pianoNote(0.55 + i * 0.09, 1.6 - i * 0.09, chord[i], 0.4);
             b.reverb(0.5, 0.2);
             b.finish(0.7);
             return b;
         }},
        {"core/safelocked.wav",
         [](Rng& rng) {
             Buffer b(0.55);
             // The second thud starts while the first, 0.35 s long, still rings, and it ends at
             // 0.53 of 0.55 s.
             for (const double at : {0.0, 0.18}) {
                 b.strike(at, 0.35, 190.0, 0.9, 0.05, {1.0, 2.76, 5.4}, 0.003);
                 b.noise(at, 0.05, 2500.0, 2.0, 0.4, {0.0005, 0.01, 0.01}, rng);
             }
             b.finish(0.7);
             return b;
         }},
        {"core/safeopen.wav",
         [](Rng& rng) {
             Buffer b(1.5);
             for (int i = 0; i < 3; ++i)  // the tumblers falling into place
                 b.noise(i * 0.09, 0.03, 3200.0, 4.0, 0.5, {0.0005, 0.006, 0.005}, rng);
             b.strike(0.3, 0.4, 260.0, 0.8, 0.05, {1.0, 2.5, 4.2});
             b.tone(0.45, 0.9, 95.0, 130.0, 0.4, {0.1, 0.0, 0.2}, Wave::Saw);  // the heavy door
             // Has to come before the ping, whose partials at about 2093 and 3140 Hz lie above
             // this cutoff.
             b.lowPass(1800.0);
             b.strike(0.5, 1.0, 1046.5, 0.35, 0.3, {1.0, 2.0, 3.0});          // and a bright ping
             b.reverb(0.4, 0.18);
             b.finish(0.7);
             return b;
         }},
        {"core/trapdartdoor.wav",
         [](Rng& rng) {
             Buffer b(1.1);
             b.noise(0.0, 0.04, 2000.0, 2.0, 0.6, {0.0005, 0.008, 0.01}, rng);
             // This recipe writes samples directly, so the start time is turned into a sample
             // index first.
             const std::size_t start = static_cast<std::size_t>(0.05 * kSampleRate);
             for (std::size_t i = start; i < b.size(); ++i) {  // the spring: a wobbling twang
                 // Time counts from the twang's own start, so the sine begins at zero and does not
                 // click.
                 const double t = static_cast<double>(i - start) / kSampleRate;
                 // The wobble is at most a quarter of 150, keeping f between 112.5 and 187.5. It
                 // swings about 9.5 times a second and dies away.
                 const double f = 150.0 * (1.0 + 0.25 * std::exp(-t * 4.0) * std::sin(t * 60.0));
                 // Added to what is there, so the tail of the opening noise is kept.
                 b[i] += static_cast<float>(0.6 * std::exp(-t * 3.5) * std::sin(2 * 3.14159265 * f * t));
             }
             b.strike(0.5, 0.5, 120.0, 0.7, 0.06, {1.0, 2.2});
             b.finish(0.7);
             return b;
         }},
        {"core/water.wav",
         [](Rng& rng) {
             Buffer b(1.6);
             b.noise(0.0, 1.6, 1200.0, 0.8, 0.5, {0.15, 0.0, 0.3}, rng);
             for (int i = 0; i < 26; ++i) {  // the bubbles of the pour
                 const double at = rng.range(0.05, 1.4);
                 // Kept in a variable because the bubble's end pitch is worked out from its start:
                 // 500 Hz rises to 900.
                 const double f = rng.range(500.0, 1300.0);
                 b.tone(at, 0.05, f, f * 1.8, rng.range(0.15, 0.35), {0.002, 0.015, 0.01});
             }
             b.finish(0.6);
             return b;
         }},
        {"core/waterboil.wav",
         [](Rng& rng) {
             Buffer b(2.0);
             b.noise(0.0, 2.0, 180.0, 0.7, 0.4, {0.3, 0.0, 0.3}, rng);
             // Lower and denser than the pour in water.wav: about 39 bubbles a second against 19.
             // The latest ends by 1.89, inside the 2 s buffer.
             for (int i = 0; i < 70; ++i) {
                 const double at = rng.range(0.05, 1.85);
                 const double f = rng.range(250.0, 700.0);
                 b.tone(at, 0.04, f, f * 2.2, rng.range(0.1, 0.3), {0.002, 0.01, 0.01});
             }
             b.finish(0.6);
             return b;
         }},
        {"core/wineopen.wav",
         [](Rng& rng) {
             Buffer b(0.9);
             b.sweptNoise(0.0, 0.25, 400.0, 900.0, 3.0, 0.3, {0.05, 0.0, 0.05}, rng);  // the cork turning
             // The falling pitch makes the pop, and the 30 ms of quiet after the cork stops
             // turning sets it apart.
             b.tone(0.28, 0.12, 700.0, 230.0, 0.9, {0.0005, 0.03, 0.02});              // pop
             b.noise(0.28, 0.03, 2500.0, 1.0, 0.4, {0.0003, 0.006, 0.005}, rng);
             for (int i = 0; i < 3; ++i)  // a glug
                 b.tone(0.5 + i * 0.11, 0.09, 220.0, 380.0, 0.35, {0.005, 0.03, 0.02});
             b.finish(0.65);
             return b;
         }},
        {"core/eating.wav",
         [](Rng& rng) {
             Buffer b(1.3);
             // Bites start at 0.05, 0.45 and 0.85. Crunches are scattered over the first 0.2 s of
             // each, so even the last is over by 1.08 and a pause separates the bites.
             for (int bite = 0; bite < 3; ++bite) {
                 const double at = 0.05 + bite * 0.4;
                 for (int i = 0; i < 10; ++i)
                     b.noise(at + rng.range(0.0, 0.2), 0.03, rng.range(1500.0, 4000.0), 1.5,
                             rng.range(0.2, 0.5), {0.001, 0.008, 0.008}, rng);
                 b.tone(at, 0.12, 90.0, 70.0, 0.4, {0.01, 0.04, 0.03});
             }
             b.finish(0.6);
             return b;
         }},
        {"core/dart.wav",
         [](Rng& rng) {
             Buffer b(0.6);
             // The whoosh ends at 0.25, 10 ms before the hit.
             b.sweptNoise(0.0, 0.25, 1500.0, 4000.0, 1.5, 0.5, {0.15, 0.0, 0.02}, rng);  // whoosh
             b.strike(0.26, 0.33, 420.0, 0.9, 0.04, {1.0, 2.4, 3.9});                    // thock
             b.noise(0.26, 0.02, 2500.0, 1.0, 0.5, {0.0003, 0.004, 0.004}, rng);
             b.finish(0.7);
             return b;
         }},
        {"core/balloon_pop.wav",
         [](Rng& rng) {
             Buffer b(0.5);
             b.noise(0.0, 0.3, 2500.0, 0.5, 1.0, {0.0002, 0.02, 0.03}, rng);
             b.tone(0.0, 0.08, 300.0, 90.0, 0.6, {0.0005, 0.015, 0.01});
             b.reverb(0.3, 0.2);
             b.finish(0.8);
             return b;
         }},
        {"core/www.wav",
         [](Rng& rng) { return jingle(rng, {kG4, kC4 * 2, kE4 * 2, kG4 * 2}, {kC4 / 2, kG4 / 2}, 0.16, 0.9); }},
        {"core/wwwlong.wav",
         [](Rng& rng) {
             // Sixteen steps of 0.2 plus the tail make 4.4 s, and eight bass entries of two steps
             // cover the same 3.2 s of tune. Keep that ratio when editing either list.
             return jingle(rng,
                           {kG4, kC4 * 2, kE4 * 2, kG4 * 2, kE4 * 2, kC4 * 2, kD4 * 2, 0.0, kB3 * 2,
                            kD4 * 2, kG4 * 2, kF4 * 2, kE4 * 2, kD4 * 2, kC4 * 2, 0.0},
                           {kC4 / 2, kC4 / 2, kG4 / 2, kG4 / 2, kG4 / 2, kG4 / 2, kC4 / 2, kC4 / 2}, 0.2,
                           1.2);
         }},
        {"carousel/fx_button",
         [](Rng& rng) {
             Buffer b(0.12);
             b.tone(0.0, 0.1, 880.0, 1320.0, 0.6, {0.002, 0.03, 0.02});
             b.noise(0.0, 0.015, 4000.0, 2.0, 0.3, {0.0005, 0.003, 0.003}, rng);
             b.finish(0.55);
             return b;
         }},
        {"carousel/fx_close",
         [](Rng&) {
             Buffer b(0.3);
             b.tone(0.0, 0.12, 988.0, 988.0, 0.5, {0.002, 0.05, 0.02});
             // Begins 10 ms before the first tone ends, so the falling fifth has no gap. Equal
             // start and end frequencies hold each pitch steady.
             b.tone(0.11, 0.18, 659.0, 659.0, 0.5, {0.002, 0.07, 0.03});
             b.finish(0.55);
             return b;
         }},
        {"carousel/fx_end",
         [](Rng& rng) {
             return jingle(rng, {kC4 * 2, kE4 * 2, kG4 * 2, kC4 * 4}, {kC4 / 2, kG4 / 2}, 0.12, 1.0);
         }},
    };
    return table;
}

// The seed is separate from the name so that several files can carry the same sound. The job
// copies the seed and the function pointer, and the sound is made only when the job runs.
void addSound(JobList& jobs, const std::string& name, const std::string& seed, Recipe recipe) {
    jobs.push_back({name, [seed, recipe](const std::filesystem::path& target, std::string& error) {
                        Rng rng(seed);
                        return writeSound(recipe(rng), target, error);
                    }});
}

}  // namespace

void addSounds(JobList& jobs) {
    for (const auto& [name, recipe] : recipes()) {
        // A string copy is needed because the table holds plain character pointers, which cannot
        // be searched or joined with +.
        const std::string file = name;
        // the carousel plays Ogg on one store and MP3 on the others; ship both
        if (file.rfind("carousel/", 0) == 0) {
            // Both formats take the name without extension as their seed, so they are made from
            // the same waveform. Seeding by the full file name would give them different noise.
            addSound(jobs, file + ".mp3", file, recipe);
            addSound(jobs, file + ".ogg", file, recipe);
        } else {
            addSound(jobs, file, file, recipe);
        }
    }
}

}  // namespace dv::artgen
