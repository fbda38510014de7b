/*
 * Adds sounds to a mono sample buffer and then shapes the whole mix. The generators turn a start
 * and duration in seconds into a clipped sample range through index() and add to what is already
 * there, so overlapping events layer. A strike and the piano's thump are built from tone(), and
 * steady noise is a sweep with equal ends. The filters, reverb and finish() rewrite the buffer in
 * place, so they reach only what was added before them; finish() sets the level and edge fades, so
 * it belongs last.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dv::artgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Phase counts cycles, not radians, and only its fraction matters: 2.25 becomes 0.25, where the
// sine peaks at 1.
double waveform(Wave wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * p);
        // Starts at its crest: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
        case Wave::Triangle: return 4.0 * std::abs(p - 0.5) - 1.0;
        case Wave::Saw: return 2.0 * p - 1.0;
        case Wave::Square: return p < 0.5 ? 1.0 : -1.0;
    }
    return 0.0;
}

// Biquad band-pass (constant peak gain), Robert Bristow-Johnson's cookbook form.
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Replaces the coefficients but keeps the sample history, so the band can be moved mid-sound
    // without restarting the filter. The x1 coefficient is zero in this form, hence no b1. `q`
    // must be above zero.
    void set(double centre, double q) {
        // Keeps the centre under half the sample rate; the upper limit is 19845 Hz.
        const double w = kTwoPi * std::clamp(centre, 20.0, kSampleRate * 0.45) / kSampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // Older values shift first; the other order would overwrite x1 and y1 before they are
        // saved.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

double Envelope::at(double t, double duration) const {
    if (t < 0.0 || t > duration) return 0.0;
    double level = attack > 0.0 && t < attack ? t / attack : 1.0;
    // Decay counts from the end of the attack: with attack 0.005 and decay 0.2, the level at 0.205
    // s is 1/e, about 0.37.
    if (decay > 0.0 && t > attack) level *= std::exp(-(t - attack) / decay);
    const double left = duration - t;
    // Scales whatever level the decay has left, so the event reaches zero at `duration` even when
    // `decay` is long or off.
    if (release > 0.0 && left < release) level *= left / release;
    return level;
}

Buffer::Buffer(double seconds)
    : samples_(static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate), 0.0f) {}

// Clips to 0..size(), so loops between two indices stay inside the buffer. A negative time counts
// as zero, and an event past the end gets an empty range.
std::size_t Buffer::index(double seconds) const {
    const double i = std::max(0.0, seconds) * kSampleRate;
    return std::min(samples_.size(), static_cast<std::size_t>(i));
}

void Buffer::tone(double start, double duration, double f0, double f1, double amp, Envelope env,
                  Wave wave) {
    const std::size_t first = index(start);
    const std::size_t last = index(start + duration);
    // A glide needs both frequencies positive; otherwise the pitch stays at `f0`. From 440 to 880
    // Hz, the halfway pitch is about 622 Hz.
    const double ratio = f0 > 0.0 && f1 > 0.0 ? std::log(f1 / f0) : 0.0;
    double phase = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / kSampleRate;
        const double f = f0 * std::exp(ratio * t / duration);
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        phase += f / kSampleRate;
        samples_[i] += static_cast<float>(amp * env.at(t, duration) * waveform(wave, phase));
    }
}

void Buffer::strike(double start, double duration, double freq, double amp, double decay,
                    const std::vector<double>& ratios, double inharmonic) {
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const double rank = static_cast<double>(k);
        // The shift grows with the square of the rank: at 0.01 the first partial is untouched and
        // the fourth is raised by 9%.
        const double f = freq * ratios[k] * (1.0 + inharmonic * rank * rank);
        const double a = amp / (1.0 + rank * 0.8);
        tone(start, duration, f, f, a, {0.001, decay / (1.0 + rank * 0.6), 0.02});
    }
}

void Buffer::pianoNote(double start, double duration, double freq, double amp) {
    const std::size_t first = index(start);
    const std::size_t last = index(start + duration);
    constexpr int kHarmonics = 10;
    constexpr double kStretch = 0.0004;  // string stiffness lifts the upper partials
    std::array<double, kHarmonics> phase{};
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / kSampleRate;
        double v = 0.0;
        for (int h = 1; h <= kHarmonics; ++h) {
            const double f = freq * h * std::sqrt(1.0 + kStretch * h * h);
            // Frequencies rise with h, so the first one too high ends the loop. A 4186 Hz note
            // keeps four harmonics.
            if (f > kSampleRate * 0.45) break;
            phase[h - 1] += f / kSampleRate;
            const double level = 1.0 / (h * (1.0 + 0.15 * h));
            // fast first decay (the prompt sound), slow second (the after-sound)
            const double fast = std::exp(-t * (2.5 + 0.9 * h));
            // For the fundamental after one second, the fast part has fallen to about 0.02 and
            // this one still gives about 0.17, so it carries the tail.
            const double slow = std::exp(-t * (0.5 + 0.25 * h));
            v += level * (0.65 * fast + 0.35 * slow) * std::sin(kTwoPi * phase[h - 1]);
        }
        const double attack = std::min(1.0, t / 0.004);
        const double left = duration - t;
        const double release = left < 0.08 ? left / 0.08 : 1.0;
        samples_[i] += static_cast<float>(amp * attack * release * v);
    }
    // felt hammer on the string
    const double thumpFreq = std::min(freq * 0.5, 120.0);
    tone(start, 0.06, thumpFreq * 2, thumpFreq, amp * 0.25, {0.001, 0.015, 0.01});
}

void Buffer::pluck(double start, double duration, double freq, double amp, Rng& rng,
                   double damping) {
    // One period of the string in samples: 440 Hz gives 100. At least two are needed so that each
    // sample has a distinct neighbour to average with.
    const auto period = static_cast<std::size_t>(std::max(2.0, kSampleRate / freq));
    std::vector<double> line(period);
    // Takes one draw per sample of the period, so changing `freq` also shifts what later users of
    // the same `rng` receive.
    for (double& v : line) v = rng.signedUnit();
    const std::size_t first = index(start);
    const std::size_t last = index(start + duration);
    std::size_t pos = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / kSampleRate;
        const std::size_t next = (pos + 1) % period;
        const double out = line[pos];
        // Each trip round the line averages neighbours, which dulls the highs first, and `damping`
        // below 1 drains the rest.
        line[pos] = damping * 0.5 * (line[pos] + line[next]);
        pos = next;
        const double left = duration - t;
        const double release = left < 0.05 ? left / 0.05 : 1.0;
        samples_[i] += static_cast<float>(amp * release * out);
    }
}

void Buffer::noise(double start, double duration, double centre, double q, double amp, Envelope env,
                   Rng& rng) {
    sweptNoise(start, duration, centre, centre, q, amp, env, rng);
}

void Buffer::sweptNoise(double start, double duration, double c0, double c1, double q, double amp,
                        Envelope env, Rng& rng) {
    const std::size_t first = index(start);
    const std::size_t last = index(start + duration);
    BandPass filter;
    // Both centres must be above zero for the logarithm.
    const double ratio = std::log(c1 / c0);
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / kSampleRate;
        // Retuning every 32 samples, about 0.7 ms, saves work; the first pass always sets the
        // filter before it runs.
        if ((i - first) % 32 == 0) filter.set(c0 * std::exp(ratio * t / duration), q);
        const double x = rng.signedUnit();
        samples_[i] += static_cast<float>(amp * env.at(t, duration) * filter.run(x) * 2.0);
    }
}

void Buffer::mix(const Buffer& other, double start, double gain) {
    const std::size_t first = index(start);
    for (std::size_t i = 0; i < other.size() && first + i < samples_.size(); ++i)
        samples_[first + i] += static_cast<float>(gain * other.samples_[i]);
}

void Buffer::lowPass(double cutoff) {
    // One-pole smoothing factor: a 1000 Hz cutoff gives about 0.13, the share of the gap closed
    // per sample.
    const double a = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
    double y = 0.0;
    for (float& s : samples_) {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
}

void Buffer::highPass(double cutoff) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
    double low = 0.0;
    for (float& s : samples_) {
        // Tracks the low part as lowPass() does, then subtracts it.
        low += a * (s - low);
        s = static_cast<float>(s - low);
    }
}

void Buffer::reverb(double room, double wet) {
    // four parallel combs, then two all-passes; delays in samples at 44.1 kHz
    constexpr std::array<std::size_t, 4> kCombs{1557, 1617, 1491, 1422};
    constexpr std::array<std::size_t, 2> kAllPasses{225, 556};
    // Stays within 0.7..0.98; below 1, each echo returns weaker and the tail dies out.
    const double feedback = 0.7 + 0.28 * std::clamp(room, 0.0, 1.0);
    std::vector<float> out(samples_.size(), 0.0f);
    for (const std::size_t delay : kCombs) {
        std::vector<double> line(delay, 0.0);
        double damp = 0.0;
        std::size_t pos = 0;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const double y = line[pos];
            // Smooths the echo before feeding it back, so highs fade faster than lows.
            damp = y * 0.6 + damp * 0.4;
            line[pos] = samples_[i] + damp * feedback;
            pos = (pos + 1) % delay;
            out[i] += static_cast<float>(y * 0.25);
        }
    }
    for (const std::size_t delay : kAllPasses) {
        std::vector<double> line(delay, 0.0);
        std::size_t pos = 0;
        // Works in place on the wet signal, so the second pass takes the first one's output.
        for (float& s : out) {
            const double buffered = line[pos];
            line[pos] = s + buffered * 0.5;
            s = static_cast<float>(buffered - s);
            pos = (pos + 1) % delay;
        }
    }
    // The buffer keeps its length, so any tail past its end is cut.
    for (std::size_t i = 0; i < samples_.size(); ++i)
        samples_[i] = static_cast<float>((1.0 - wet) * samples_[i] + wet * out[i]);
}

void Buffer::finish(double peak) {
    // bring the loudest sample to 1, round off the peaks, then set the level
    double loudest = 0.0;
    for (const float s : samples_) loudest = std::max(loudest, static_cast<double>(std::abs(s)));
    // Silent or empty buffers stop here, before the division by `loudest`.
    if (loudest <= 0.0) return;
    for (float& s : samples_) s = static_cast<float>(std::tanh(s / loudest));
    // The loudest sample was scaled to 1, so its new level is tanh(1), about 0.76, without another
    // scan.
    loudest = std::tanh(1.0);
    {
        const double gain = peak / loudest;
        for (float& s : samples_) s = static_cast<float>(s * gain);
    }
    // 88 samples, about 2 ms; the half-length limit keeps the two fades from overlapping in very
    // short buffers.
    const std::size_t edge = std::min(samples_.size() / 2, static_cast<std::size_t>(kSampleRate / 500));
    for (std::size_t i = 0; i < edge; ++i) {
        const auto fade = static_cast<float>(static_cast<double>(i) / edge);
        samples_[i] *= fade;
        samples_[samples_.size() - 1 - i] *= fade;
    }
}

}  // namespace dv::artgen
