// The legacy box colours and the fixed palette. Entry 0 of the box colours
// never changes; entries 1 to 15 do, and are kept in "zelboxcolors.txt" as
// one "zel boxcolor" line per entry whose last argument 0 keeps a read of
// the file from writing it again. Main thread only.

#include <array>
#include <cstdint>

#include "zel/boxcolor.h"
#include "zel/host/symbols.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/textpreferences.h"

namespace {

constexpr const char *kFileName = "zelboxcolors.txt";
constexpr long kBoxColours = 16;

constexpr t_qd_rgbcolor kInitialBoxColours[kBoxColours] = {
    {0xaaaa, 0xaaaa, 0xaaaa}, {0xcccc, 0x9c28, 0x6147}, {0xffff, 0xbd6f, 0x9c28}, {0xcccc, 0x8ccc, 0x8ccc},
    {0xffff, 0x9c28, 0x9c28}, {0xffff, 0xe3d6, 0x170a}, {0x28f5, 0xcccc, 0x8ccc}, {0x4a3d, 0x9c28, 0x6147},
    {0x6147, 0x9c28, 0x9c28}, {0x9c28, 0xb332, 0xffff}, {0xc28e, 0xb5c1, 0xcf5b}, {0x9999, 0x9999, 0xffff},
    {0x6666, 0x6666, 0xcccc}, {0x9999, 0x6666, 0x9999}, {0xffff, 0x5c28, 0xae13}, {0xffff, 0x8a3c, 0xd709}};

t_qd_rgbcolor g_boxColours[kBoxColours] = {
    kInitialBoxColours[0],  kInitialBoxColours[1],  kInitialBoxColours[2],  kInitialBoxColours[3],
    kInitialBoxColours[4],  kInitialBoxColours[5],  kInitialBoxColours[6],  kInitialBoxColours[7],
    kInitialBoxColours[8],  kInitialBoxColours[9],  kInitialBoxColours[10], kInitialBoxColours[11],
    kInitialBoxColours[12], kInitialBoxColours[13], kInitialBoxColours[14], kInitialBoxColours[15]};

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

bool same(const t_qd_rgbcolor &a, const t_qd_rgbcolor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

extern "C" {

void boxcolor_init(void) {
  textpreferences_allow(ps_zel, ps_boxcolor);
  textpreferences_read(kFileName, 0, 0);
}

void boxcolor_setcolor(long index, const t_qd_rgbcolor *color, long save) {
  if (!color || index < 1 || index >= kBoxColours) return;
  g_boxColours[index] = *color;
  if (save) boxcolor_saveprefs();
}

void boxcolor_saveprefs(void) {
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) != 0 || !folder) return;
  t_binbuf *list = textpreferences_open();
  if (!list) return;
  for (long i = 0; i < kBoxColours; ++i) {
    const t_qd_rgbcolor &c = g_boxColours[i];
    // The format's integers are read as int.
    textpreferences_add(list, "slllll", ps_boxcolor, (int)i, (int)(c.red >> 8), (int)(c.green >> 8), (int)(c.blue >> 8),
                        0);
  }
  textpreferences_close(list, kFileName, folder);
}

t_zel_err box_getcolor(void *, long index, t_qd_rgbcolor *color) {
  if (!color || index < 0 || index >= kBoxColours) return KERR_GENERIC;
  *color = g_boxColours[index];
  return KERR_NONE;
}

t_zel_err palette_getcolor(void *, long index, t_qd_rgbcolor *color) {
  if (!color || index < 0 || index >= (long)kPalette.size()) return KERR_GENERIC;
  *color = kPalette[(size_t)index];
  return KERR_NONE;
}

long boxcolor_rgb2index(const t_qd_rgbcolor *color) {
  if (!color) return -1;
  for (long i = 0; i < kBoxColours; ++i)
    if (same(g_boxColours[i], *color)) return i;
  return -1;
}

}  // extern "C"
