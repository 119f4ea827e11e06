// bravik-fonts [--codepage 437|865] FONTS NOTICE: the VGA fonts the window reads from the
// console fonts at run time, drawn in the code page (else the locale's) and packed into one
// small file for the web page, which has no console fonts to read (make web builds one for
// each code page); and beside them the fonts' copyright notice as the installed font package
// gives it, since the page carries a copy of the glyphs.
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "support/files.h"
#include "support/output.h"
#include "support/text.h"
#include "support/version.h"
#include "window/cell_font.h"
#include "window/psf_font.h"

namespace {

constexpr const char* tool = "bravik-fonts";

// Debian's console-setup notes the licence of each source of its fonts; the VGA shapes come
// from u_vga16.bdf.
constexpr const char* fontCopyright = "/usr/share/doc/console-setup-linux/copyright.fonts.gz";
constexpr std::string_view vgaSection = "== u_vga16.bdf";
constexpr std::size_t copyrightLimit = 1u << 20;

std::string notice() {
  std::string text = "The VGA glyphs of this page come from the console fonts of Debian's console-setup.\n";
  std::string why;
  const auto packed = bravik::tools::readInputFile(fontCopyright, copyrightLimit, why);
  if (!packed) return text + "See the copyright file of the console-setup-linux package.\n";
  try {
    const auto bytes = bravik::window::gunzip(*packed, copyrightLimit);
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

bool write(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string why;
  if (bravik::tools::writeOutputFile(path, bytes, why)) return true;
  std::cerr << tool << ": cannot write " << bravik::tools::shownName(path) << ": " << why << '\n';
  return false;
}

int run(std::vector<std::string> args) {
  auto codePage = bravik::platform::localeCodePage([](const char* name) { return std::getenv(name); });
  if (const auto error = bravik::platform::takeCodePageOption(args, codePage)) {
    std::cerr << tool << ": " << *error << '\n';
    return 2;
  }
  if (args.size() != 2) {
    std::cerr << "usage: bravik-fonts [--codepage 437|865] FONTS NOTICE\n";
    return 2;
  }
  std::string why;
  const auto fonts = bravik::window::findVgaFonts(codePage, why);
  if (!fonts) {
    std::cerr << tool << ": " << bravik::tools::shownName(why) << '\n';
    return 1;
  }
  const std::string text = notice();
  const std::span<const std::uint8_t> noticeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return write(args[0], bravik::window::packFonts(*fonts)) && write(args[1], noticeBytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (bravik::tools::printedVersion(tool, argc, argv)) return bravik::tools::finishStandardOutput(tool, 0);
  return bravik::tools::finishStandardOutput(tool, run(std::vector<std::string>(argv + 1, argv + argc)));
}
