// The terminal key decoder on bytes arriving in pieces at increasing times. Every key is a
// valid queue entry (an extended key, code 0, always carries a scan code); once the input
// stops and the timeout has passed, nothing is left waiting.
#include "terminal/key_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"

using namespace bravik;

namespace {

void check(const terminal::DecodedInput& out) {
  for (const auto& k : out.keys) fuzz::require(k.code != 0 || k.scan != 0, "an extended key carries a scan code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  terminal::KeyDecoder decoder;
  std::uint64_t now = 1000;
  while (input.remaining_bytes() > 0) {
    const auto piece = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 16));
    now += input.ConsumeIntegralInRange<std::uint64_t>(0, 100);
    terminal::DecodedInput out;
    decoder.feed(piece, now, out);
    check(out);
    if (const auto due = decoder.deadline(); due && *due <= now) {
      terminal::DecodedInput late;
      decoder.expire(now, late);
      check(late);
    }
  }
  // However the input ended, the tail settles within one timeout.
  for (int round = 0; round < 2 && decoder.deadline(); ++round) {
    now = *decoder.deadline() + 1;
    terminal::DecodedInput out;
    decoder.expire(now, out);
    check(out);
  }
  fuzz::require(!decoder.deadline().has_value(), "no tail waits after the timeout");
  return 0;
}
