// The legacy colour tables in their least form: the 16 box colours that old
// boxes and cords name by number (every box colour of the program reads
// this one table) and the fixed 256-colour palette of old plug-ins.

#include <array>
#include <cstdint>

#include "patcher/patcher_neighbours_internal.h"

namespace zel::patcher::neighbours {
namespace {

constexpr t_qd_rgbcolor kBoxColours[16] = {
    {0xaaaa, 0xaaaa, 0xaaaa}, {0xcccc, 0x9c28, 0x6147}, {0xffff, 0xbd6f, 0x9c28}, {0xcccc, 0x8ccc, 0x8ccc},
    {0xffff, 0x9c28, 0x9c28}, {0xffff, 0xe3d6, 0x170a}, {0x28f5, 0xcccc, 0x8ccc}, {0x4a3d, 0x9c28, 0x6147},
    {0x6147, 0x9c28, 0x9c28}, {0x9c28, 0xb332, 0xffff}, {0xc28e, 0xb5c1, 0xcf5b}, {0x9999, 0x9999, 0xffff},
    {0x6666, 0x6666, 0xcccc}, {0x9999, 0x6666, 0x9999}, {0xffff, 0x5c28, 0xae13}, {0xffff, 0x8a3c, 0xd709}};

// The palette: ten fixed colours, then a 6 x 6 x 6 cube (red slowest) and
// a ramp of 30 greys between black and white.
constexpr std::array<t_qd_rgbcolor, 256> makePalette() {
  std::array<t_qd_rgbcolor, 256> p{};
  constexpr t_qd_rgbcolor first[10] = {{0xffff, 0xffff, 0xffff}, {0x0000, 0x0000, 0x0000},
                                       {0xce00, 0x9c00, 0x6300}, {0xffff, 0x6666, 0x3333},
                                       {0x2900, 0xcc00, 0x8d00}, {0x0000, 0xbbbb, 0x0000},
                                       {0x3100, 0x9c00, 0x6300}, {0x3333, 0x6666, 0x6666},
                                       {0x9999, 0xffff, 0xffff}, {0x0000, 0x9999, 0xffff}};
  size_t n = 0;
  for (const auto &c : first) p[n++] = c;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p[n++] = {(uint16_t)(r * 0x3333), (uint16_t)(g * 0x3333), (uint16_t)(b * 0x3333)};
  for (int k = 1; n < p.size(); ++k) {
    const auto v = (uint16_t)(0xffff * k / 31);
    p[n++] = {v, v, v};
  }
  return p;
}

constexpr std::array<t_qd_rgbcolor, 256> kPalette = makePalette();

}  // namespace

bool box_getcolor(long index, t_qd_rgbcolor *out) {
  if (!out || index < 0 || index > 15) return false;
  *out = kBoxColours[index];
  return true;
}

long boxcolor_rgb2index(const t_qd_rgbcolor &c) {
  for (long i = 0; i < 16; ++i)
    if (kBoxColours[i].red == c.red && kBoxColours[i].green == c.green && kBoxColours[i].blue == c.blue) return i;
  return -1;
}

bool palette_getcolor(long index, t_qd_rgbcolor *out) {
  if (!out || index < 0 || index >= (long)kPalette.size()) return false;
  *out = kPalette[(size_t)index];
  return true;
}

}  // namespace zel::patcher::neighbours
