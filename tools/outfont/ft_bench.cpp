// The same glyphs as font_bench, rendered by FreeType to anti-aliased bitmaps, unhinted as the
// system's own scan converter: glyphs per second at a pixel size.
//
//   ft_bench <font.ttf> <text file> <pixel size>...
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ft_bench <font.ttf> <text file> <pixel size>...\n");
    return 2;
  }
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) return 1;
  std::ifstream input(argv[2], std::ios::binary);
  std::stringstream buffer;
  buffer << input.rdbuf();
  const std::string text = buffer.str();
  for (int a = 3; a < argc; ++a) {
    const int size = std::atoi(argv[a]);
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
    double best = 1e30;
    unsigned long glyphs = 0;
    for (int round = 0; round < 5; ++round) {
      glyphs = 0;
      auto start = std::chrono::steady_clock::now();
      for (unsigned char c : text) {
        if (c == ' ') continue;
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return 1;
        ++glyphs;
      }
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("FreeType %2d px: %lu glyphs in %.2f ms, %.0f glyphs/s\n", size, glyphs, best * 1000.0, glyphs / best);
  }
  return 0;
}
