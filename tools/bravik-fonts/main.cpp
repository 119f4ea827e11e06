// bravik-fonts FONTS NOTICE: the VGA fonts the window reads from the console fonts at run
// time, packed into one small file for the web page, which has no console fonts to read
// (make web); and beside them the fonts' copyright notice as the installed font package
// gives it, since the page carries a copy of the glyphs.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "window/cell_font.h"
#include "window/psf_font.h"

namespace {

// Debian's console-setup notes the licence of each source of its fonts; the VGA shapes come
// from u_vga16.bdf.
constexpr const char* fontCopyright = "/usr/share/doc/console-setup-linux/copyright.fonts.gz";
constexpr std::string_view vgaSection = "== u_vga16.bdf";

std::string notice() {
  std::ifstream in(fontCopyright, std::ios::binary);
  const std::vector<std::uint8_t> packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string text = "The VGA glyphs of this page come from the console fonts of Debian's console-setup.\n";
  try {
    const auto bytes = bravik::window::gunzip(packed, 1u << 20);
    const std::string all(bytes.begin(), bytes.end());
    const auto start = all.find(vgaSection);
    if (start == std::string::npos) return text + "See " + fontCopyright + ".\n";
    const auto end = all.find("\n== ", start + vgaSection.size());
    text += "Its copyright notes say all of them are public domain; of their sources:\n\n";
    return text + all.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
  } catch (const bravik::window::FontError&) {
    return text + "See the copyright file of the console-setup-linux package.\n";
  }
}

bool write(const char* path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "bravik-fonts: cannot write " << path << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bravik-fonts FONTS NOTICE\n";
    return 2;
  }
  std::string why;
  const auto fonts = bravik::window::findVgaFonts(bravik::platform::CodePage::cp437(), why);
  if (!fonts) {
    std::cerr << "bravik-fonts: " << why << '\n';
    return 1;
  }
  const auto packed = bravik::window::packFonts(*fonts);
  const std::string_view bytes(reinterpret_cast<const char*>(packed.data()), packed.size());
  return write(argv[1], bytes) && write(argv[2], notice()) ? 0 : 1;
}
