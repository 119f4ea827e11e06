// The audio thread's own small WebAssembly program: the chip engine behind a few plain calls
// for the page's AudioWorklet processor, which holds the engine's handle.
#include <emscripten.h>

#include <memory>

#include "web/chip_engine.h"

using bravik::web::ChipEngine;

extern "C" {

EMSCRIPTEN_KEEPALIVE ChipEngine* chip_create(unsigned outputRate) {
  return std::make_unique<ChipEngine>(outputRate).release();  // owned by the processor for good
}

EMSCRIPTEN_KEEPALIVE void chip_write(ChipEngine* engine, double sample, int reg, int value) {
  engine->write(static_cast<std::uint64_t>(sample), static_cast<std::uint8_t>(reg),
                static_cast<std::uint8_t>(value));
}

// The next frames, scaled to [-1, 1]; the pointer stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const float* chip_render(ChipEngine* engine, int frames) {
  return engine->render(static_cast<std::size_t>(frames)).data();
}

EMSCRIPTEN_KEEPALIVE double chip_position(ChipEngine* engine) { return static_cast<double>(engine->position()); }

EMSCRIPTEN_KEEPALIVE double chip_peak(ChipEngine* engine) { return engine->takePeak(); }

EMSCRIPTEN_KEEPALIVE double chip_late_writes(ChipEngine* engine) {
  return static_cast<double>(engine->lateWrites());
}
}
