#include "window/png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/file_replacement.h"

namespace bravik::window {
namespace {

// libpng's simplified interface: it handles its own error recovery, so no longjmp crosses
// our frames. The picture is made in memory and written through the safe replace, so that no
// fixed temporary name beside the target can be a link planted to another file.
std::vector<std::uint8_t> encode(std::span<const Rgba> pixels, int width, int height) {
  std::vector<png_byte> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = pixels[i].r;
    rgb[i * 3 + 1] = pixels[i].g;
    rgb[i * 3 + 2] = pixels[i].b;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  int ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::vector<std::uint8_t> bytes(ok != 0 ? size : 0);
  if (ok != 0) ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  if (ok == 0) throw PngError("cannot encode the PNG: " + message);
  bytes.resize(size);
  return bytes;
}

}  // namespace

void writePng(const std::filesystem::path& path, std::span<const Rgba> pixels, int width, int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw PngError("the picture's size does not match its pixels");
  const std::vector<std::uint8_t> bytes = encode(pixels, width, height);
  if (const int error = host::replaceFile(path, bytes); error != 0)
    throw PngError("cannot write " + path.string() + ": " + std::strerror(error));
}

void writeScreenshot(const std::filesystem::path& path, const platform::VideoState& video, const VgaFonts& fonts) {
  FrameRenderer renderer(fonts);
  renderer.render(video, true, true);
  writePng(path, renderer.pixels(), renderer.width(), renderer.height());
}

}  // namespace bravik::window
