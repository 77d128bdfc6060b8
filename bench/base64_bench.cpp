// Base64 of the largest upload (about 1 MiB) against copying the same bytes:
// the encoder should cost a small multiple of touching the memory once.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "support/text_encoding.h"

namespace {

constexpr size_t kUploadBytes = size_t{1} << 20;

std::vector<unsigned char> UploadLikeBytes() {
  // Varied byte values, so the table lookups are not all the same entry.
  std::vector<unsigned char> bytes(kUploadBytes);
  uint32_t state = 0x12345678;
  for (unsigned char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

void BM_Base64Encode(benchmark::State& state) {
  const std::vector<unsigned char> bytes = UploadLikeBytes();
  for (auto _ : state) {
    std::string encoded = Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
    benchmark::DoNotOptimize(encoded.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_Base64Encode);

void BM_Memcpy(benchmark::State& state) {
  const std::vector<unsigned char> bytes = UploadLikeBytes();
  std::vector<unsigned char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_Memcpy);

}  // namespace

int main(int argc, char** argv) {
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"Base64Encode/memcpy (1 MiB)", "BM_Base64Encode", "BM_Memcpy"},
      });
}
