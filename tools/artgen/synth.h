#pragma once
// A small offline synthesiser: mono float buffers, oscillators, noise, filters,
// envelopes and a room reverb. Every recipe builds its sound from these.
#include <cstddef>
#include <vector>

#include "seed.h"

namespace dv::artgen {

inline constexpr int kSampleRate = 44100;

// Amplitude shape of one event: linear attack, exponential decay with time
// constant `decay`, and a short linear release at the end so nothing clicks.
struct Envelope {
    double attack = 0.005;
    double decay = 0.2;      // seconds to fall to 1/e; <= 0 holds the level
    double release = 0.01;
    double at(double t, double duration) const;
};

enum class Wave { Sine, Triangle, Saw, Square };

class Buffer {
public:
    explicit Buffer(double seconds);

    std::size_t size() const { return samples_.size(); }
    double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
    float* data() { return samples_.data(); }
    const std::vector<float>& samples() const { return samples_; }
    float& operator[](std::size_t i) { return samples_[i]; }

    // A tone whose pitch glides exponentially from `f0` to `f1` over its length.
    void tone(double start, double duration, double f0, double f1, double amp, Envelope env,
              Wave wave = Wave::Sine);
    // A struck body: partials at `freq` × ratio, each decaying faster with its rank.
    void strike(double start, double duration, double freq, double amp, double decay,
                const std::vector<double>& ratios, double inharmonic = 0.0);
    // A piano-like note: harmonics with stretch, hammer thump and two-stage decay.
    void pianoNote(double start, double duration, double freq, double amp);
    // A plucked string (Karplus–Strong), bright and short like a banjo.
    void pluck(double start, double duration, double freq, double amp, Rng& rng,
               double damping = 0.996);
    // Band-limited noise: white noise through a band-pass at `centre` with quality `q`.
    void noise(double start, double duration, double centre, double q, double amp, Envelope env,
               Rng& rng);
    // Noise whose band centre glides from `c0` to `c1`.
    void sweptNoise(double start, double duration, double c0, double c1, double q, double amp,
                    Envelope env, Rng& rng);
    // Mixes `other` in, starting at `start` seconds, scaled by `gain`.
    void mix(const Buffer& other, double start, double gain);

    void lowPass(double cutoff);
    void highPass(double cutoff);
    // Schroeder reverb: `room` 0..1 sets the tail, `wet` the mix.
    void reverb(double room, double wet);
    // Soft saturation, then scaling so the loudest sample is `peak`; fades the
    // first and last milliseconds so the file starts and ends in silence.
    void finish(double peak = 0.8);

private:
    std::vector<float> samples_;
    std::size_t index(double seconds) const;
};

}  // namespace dv::artgen
