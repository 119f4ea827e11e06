// bravik-fonts OUT: the VGA fonts the window reads from the console fonts at run time, packed
// into one small file for the web page, which has no console fonts to read (make web).
#include <fstream>
#include <iostream>
#include <string>

#include "window/cell_font.h"
#include "window/psf_font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bravik-fonts OUT\n";
    return 2;
  }
  std::string why;
  const auto fonts = bravik::window::findVgaFonts(why);
  if (!fonts) {
    std::cerr << "bravik-fonts: " << why << '\n';
    return 1;
  }
  const auto packed = bravik::window::packFonts(*fonts);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  out.close();
  if (!out) {
    std::cerr << "bravik-fonts: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
