// The backbone's hot paths: checking a configuration string as it arrives, and the
// data key of a downloaded package next to a bare MD5 of the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "engine/logger.h"
#include "services/backbone/keys.h"
#include "services/backbone/server_string.h"

namespace {

using namespace dv::backbone;

const KeyRecipe kConfig{"abcdefghijkl", "0123456789ABCDEF", {1, 2, 3, 30, 31, 32}};
const KeyRecipe kData{"abcdefg", "hijklmnopqr", {32, 1, 16, 2, 31, 3}};
const dv::Logger kQuiet([](std::string_view) {});

// Twenty pairs, every known key and some free ones, signed as the server signs them.
std::string twentyPairs() {
    std::string pairs =
        "NEW_SERVER_CONFIG=42:NEWSLIST_ID=news42:NEWSLIST_ID_KEY=A1B2C3:CAROUSEL_ID=car42:"
        "CAROUSEL_ID_KEY=D4E5F6:NEWSLIST_SEC_DELTA=600:AD_FREQUENCY_INITIAL=50000:"
        "AD_FREQUENCY_ONGOING=90000:AD_FREQUENCY_NEWS=6:"
        "AD_NETWORK_PRILIST=chartboost>iads>revmod>admob>adbuddiz>vungle:TYPEINTlevel=3:"
        "TYPEBOOLsound=1:TYPESTRINGgreeting=hello:PROMO=spring:REGION=eu:SEGMENT=b:"
        "TYPEINTcap=-1:TYPEBOOLnight=0:THEME=dark";
    return pairs + ":NEW_SERVER_CONFIG_KEY=" +
           generateServerKey(splitServerString(pairs), kConfig, kQuiet);
}

void BM_ValidateTwentyPairConfiguration(benchmark::State& state) {
    const std::string text = twentyPairs();
    if (splitServerString(text).size() != 20 ||
        !validateServerRecord(splitServerString(text), kConfig, kQuiet)) {
        state.SkipWithError("the sample configuration does not validate");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(validateServerRecord(splitServerString(text), kConfig, kQuiet));
}
BENCHMARK(BM_ValidateTwentyPairConfiguration);

std::string mebibyte() {
    std::mt19937 random(7);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void BM_DataKeyOfOneMebibyte(benchmark::State& state) {
    const std::string bytes = mebibyte();
    for (auto _ : state) benchmark::DoNotOptimize(generateDataKey(bytes, kData, kQuiet));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DataKeyOfOneMebibyte);

// The floor the data key is measured against: one MD5 of the same bytes, straight
// from OpenSSL, without hex text or the salted second digest.
void BM_BareMd5OfOneMebibyte(benchmark::State& state) {
    const std::string bytes = mebibyte();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_BareMd5OfOneMebibyte);

}  // namespace
