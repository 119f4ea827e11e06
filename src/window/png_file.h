#pragma once
// Screenshots: a frame of the renderer written as a PNG file (with libpng), and the VideoState
// drawn and written in one step.
#include <filesystem>
#include <span>
#include <stdexcept>

#include "platform/video.h"
#include "window/frame_renderer.h"

namespace bravik::window {

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes width x height RGBA pixels as an 8-bit RGB PNG (the frame is opaque), through the
// safe replace (host/file_replacement.h): a reader never sees half a picture, and no link
// planted beside the target is ever followed.
// Throws PngError.
void writePng(const std::filesystem::path& path, std::span<const Rgba> pixels, int width, int height);

// The screen as the window shows it, blinking text and the cursor in their visible phase.
void writeScreenshot(const std::filesystem::path& path, const platform::VideoState& video, const VgaFonts& fonts);

}  // namespace bravik::window
