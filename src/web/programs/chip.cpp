// The audio thread's own small WebAssembly program: the chip engine behind a few plain calls
// for the page's AudioWorklet processor, which holds the engine's handle.
#include <emscripten.h>

#include <memory>
#include <span>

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

// A place for the page to put a saved chip state into, `bytes` long; valid until the next call.
EMSCRIPTEN_KEEPALIVE std::uint8_t* chip_state_buffer(ChipEngine* engine, int bytes) {
  return engine->stateArea(static_cast<std::size_t>(bytes > 0 ? bytes : 0)).data();
}

// The chip takes up a host's saved state (put at `state`) at chip sample `position`: 1 if
// taken, 0 if the state was refused.
EMSCRIPTEN_KEEPALIVE int chip_start(ChipEngine* engine, const std::uint8_t* state, int bytes, double position) {
  const std::span<const std::uint8_t> saved(state, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
  return engine->start(saved, static_cast<std::uint64_t>(position)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void chip_write_stamped(ChipEngine* engine, double sample, int reg, int value) {
  engine->writeStamped(static_cast<std::uint64_t>(sample), static_cast<std::uint8_t>(reg),
                       static_cast<std::uint8_t>(value));
}

EMSCRIPTEN_KEEPALIVE void chip_rate(ChipEngine* engine, double fraction) { engine->setRateCorrection(fraction); }

// Test hook: keep the next `samples` chip samples; chip_recorded is the count kept so far.
EMSCRIPTEN_KEEPALIVE void chip_record(ChipEngine* engine, int samples) {
  engine->record(static_cast<std::size_t>(samples > 0 ? samples : 0));
}
EMSCRIPTEN_KEEPALIVE int chip_recorded(ChipEngine* engine) { return static_cast<int>(engine->recorded().size()); }
EMSCRIPTEN_KEEPALIVE const std::int16_t* chip_recording(ChipEngine* engine) { return engine->recorded().data(); }
EMSCRIPTEN_KEEPALIVE double chip_recorded_from(ChipEngine* engine) {
  return static_cast<double>(engine->recordedFrom());
}

EMSCRIPTEN_KEEPALIVE double chip_peak(ChipEngine* engine) { return engine->takePeak(); }

EMSCRIPTEN_KEEPALIVE double chip_late_writes(ChipEngine* engine) {
  return static_cast<double>(engine->lateWrites());
}
}
