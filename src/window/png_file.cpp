#include "window/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bravik::window {
namespace {

// libpng's simplified interface: it handles its own error recovery, so no longjmp crosses
// our frames.
void encode(std::FILE* file, std::span<const Rgba> pixels, int width, int height) {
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
  const int ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  if (ok == 0) throw PngError("cannot encode the PNG: " + message);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void writePng(const std::filesystem::path& path, std::span<const Rgba> pixels, int width, int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw PngError("the picture's size does not match its pixels");
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) throw PngError("cannot write " + temporary.string());
    try {
      encode(file.get(), pixels, width, height);
    } catch (...) {
      file.reset();
      std::filesystem::remove(temporary);
      throw;
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
      file.reset();
      std::filesystem::remove(temporary);
      throw PngError("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw PngError("cannot write " + path.string());
  }
}

void writeScreenshot(const std::filesystem::path& path, const platform::VideoState& video, const VgaFonts& fonts) {
  FrameRenderer renderer(fonts);
  renderer.render(video, true, true);
  writePng(path, renderer.pixels(), renderer.width(), renderer.height());
}

}  // namespace bravik::window
