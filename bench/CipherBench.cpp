// The program's Blowfish beside OpenSSL's on the same buffer.
#include "Blowfish.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <string>

namespace {

// Times the enciphering of a 1 MiB buffer by each implementation and reports the throughput in
// bytes. Both work in place, so each pass enciphers the output of the one before. A check on a
// single block runs during static initialization, before main starts any benchmark.
constexpr std::size_t kBytes = 1 << 20;

void OwnBlowfish(benchmark::State& state)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    std::string buffer(kBytes, 'a');
    for (auto _ : state) {
        BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(buffer.data()), kBytes);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(OwnBlowfish);

void OpenSslBlowfish(benchmark::State& state)
{
    BF_KEY key;
    const std::string_view dataKey = DataFileKey();
    BF_set_key(&key, static_cast<int>(dataKey.size()),
               reinterpret_cast<const unsigned char*>(dataKey.data()));
    std::string buffer(kBytes, 'a');
    for (auto _ : state) {
        auto* data = reinterpret_cast<unsigned char*>(buffer.data());
        // BF_ecb_encrypt takes one 8-byte block per call, so kBytes must stay a multiple of 8:
        // 1,048,576 bytes make 131,072 calls a pass, and with a remainder the last call would run
        // past the buffer.
        for (std::size_t at = 0; at < kBytes; at += 8) {
            BF_ecb_encrypt(data + at, data + at, &key, BF_ENCRYPT);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(OpenSslBlowfish);

// The two must agree, or the comparison means nothing.
const bool kAgree = [] {
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BF_KEY key;
    BF_set_key(&key, 8, reinterpret_cast<const unsigned char*>(DataFileKey().data()));
    unsigned char own[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char theirs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BlowfishEncipherBuffer(context, own, 8);
    BF_ecb_encrypt(theirs, theirs, &key, BF_ENCRYPT);
    if (std::memcmp(own, theirs, 8) != 0) {
        // Ends the process before main, so no figures appear for ciphers that differ.
        std::abort();
    }
    return true;
}();

}  // namespace
