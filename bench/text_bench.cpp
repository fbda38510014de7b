// What a new text costs the first time it is drawn (later frames take it from the
// texture cache): laying it out in its language's face, shrinking it to its box,
// and rendering it.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/backend/sdl/font_library.h"
#include "engine/backend/sdl/language_faces.h"
#include "engine/backend/sdl/text_setter.h"

namespace {

using dv::sdl::TextRequest;

struct Sample {
    const char* lang;
    const char* text;
};
// A hint-length text, twice, so it overflows the 796 x 80 hint box at 30 points.
const Sample kSamples[] = {
    {"en", "Tap the front doors of the hall, then tap again to talk to the sheriff. "
           "Tap the front doors of the hall, then tap again to talk to the sheriff."},
    {"ar", "اضغط على أبواب القاعة الأمامية، ثم اضغط مرة أخرى للتحدث إلى الشريف. "
           "اضغط على أبواب القاعة الأمامية، ثم اضغط مرة أخرى للتحدث إلى الشريف."},
    {"hi", "हॉल के सामने के दरवाज़ों पर टैप करें, फिर शेरिफ़ से बात करने के लिए दोबारा टैप करें। "
           "हॉल के सामने के दरवाज़ों पर टैप करें, फिर शेरिफ़ से बात करने के लिए दोबारा टैप करें।"},
    {"th", "แตะประตูหน้าห้องโถง แล้วแตะอีกครั้งเพื่อคุยกับนายอำเภอ "
           "แตะประตูหน้าห้องโถง แล้วแตะอีกครั้งเพื่อคุยกับนายอำเภอ"},
    {"ja", "ホールの正面の扉をタップし、もう一度タップして保安官と話しましょう。"
           "ホールの正面の扉をタップし、もう一度タップして保安官と話しましょう。"},
};

struct Fonts {
    dv::sdl::FontLibrary library;
    dv::sdl::TextSetter setter{library};
    Fonts() { dv::sdl::registerLanguageFaces(library); }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

void BM_FitWrappedTextToItsBox(benchmark::State& state) {
    const Sample& s = kSamples[state.range(0)];
    Fonts& f = fonts();
    const TextRequest request{s.text, &f.library.faceFor(s.lang), 30, true, 796,
                              dv::TextAlign::Left};
    for (auto _ : state) benchmark::DoNotOptimize(f.setter.sizeToFitBox(request, 80));
    state.SetLabel(s.lang);
}
BENCHMARK(BM_FitWrappedTextToItsBox)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_RenderFittedText(benchmark::State& state) {
    const Sample& s = kSamples[state.range(0)];
    Fonts& f = fonts();
    TextRequest request{s.text, &f.library.faceFor(s.lang), 30, true, 796, dv::TextAlign::Left};
    request.size = f.setter.sizeToFitBox(request, 80);
    for (auto _ : state) {
        SDL_Surface* surface = f.setter.render(request);
        benchmark::DoNotOptimize(surface);
        dv::sdl::TextSetter::freeSurface(surface);
    }
    state.SetLabel(s.lang);
}
BENCHMARK(BM_RenderFittedText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
