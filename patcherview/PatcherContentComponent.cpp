// The scrolled content of a canvas: its layers' bounds, the background,
// device area and grid under them, the rubber band and drop highlight over
// them, and its events handed to the canvas.
#include "patcherview/PatcherContentComponent.h"

#include <algorithm>
#include <cmath>

#include "patcheredit/jpatcher_editor.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherKeyboardFocusTraverser.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace {

// Colours are made opaque when the window is opaque and this canvas is the
// one its frame shows.
bool forcedOpaque(const juce::Component &c, PatcherComponent &canvas) {
  // A component outside any window or outside a PatcherFrameComponent gives false, and its colours
  // then keep their own alpha.
  const juce::Component *top = c.getTopLevelComponent();
  if (!top || !top->isOpaque()) return false;
  auto *frame = c.findParentComponentOfClass<PatcherFrameComponent>();
  return frame && pvlinks::frame_getActivePatcherComponent(frame) == &canvas;
}

// The colour of a patcher painted inside its box, as the box's mode says.
juce::Colour boxOverride(t_object *patcher, juce::Colour c) {
  // jpatcher_bgcolor_override changes the colour in place as doubles, so it is converted there and
  // back. Channels are clamped before scaling: 1.2 becomes 255 and 0.5 becomes 128.
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jpatcher_bgcolor_override(patcher, &rgba);
  auto byte = [](double v) { return (juce::uint8)juce::roundToInt(juce::jlimit(0.0, 1.0, v) * 255.0); };
  return juce::Colour(byte(rgba.red), byte(rgba.green), byte(rgba.blue), byte(rgba.alpha));
}

}  // namespace

// A colour attribute of the patcher; false when it cannot be read.
bool PatcherContentComponent::patcherColour(t_object *patcher, t_symbol *name, juce::Colour &out) {
  // Alpha starts at 1, so an attribute of three values gives an opaque colour. With fewer than
  // three the method fails and leaves out untouched, which lets paint keep the white it put there
  // beforehand.
  double c[4] = {0, 0, 0, 1};
  if (!patcher || object_attr_getdouble_array(patcher, name, 4, c) < 3) return false;
  auto byte = [](double v) { return (juce::uint8)juce::roundToInt(juce::jlimit(0.0, 1.0, v) * 255.0); };
  out = juce::Colour(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
  return true;
}

// The canvas is held by reference and must outlive this component. Keyboard focus is wanted
// because key presses arriving here are what keyPressed hands to the canvas.
PatcherContentComponent::PatcherContentComponent(PatcherComponent &canvas) : canvas_(canvas) {
  setWantsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

t_object *PatcherContentComponent::getShownObject() const { return canvas_.getPatcher(); }

void PatcherContentComponent::resized() {
  // Bounds are relative to the parent, so a layer that is missing or sits in another component is
  // skipped.
  for (juce::Component *layer : {canvas_.getBackgroundLayer(), canvas_.getBoxLayer(), canvas_.getCordLayer(),
                                 canvas_.getToolsLayer(), canvas_.getHideWhenDraggingLayer(),
                                 canvas_.getPatchingToolsLayer()})
    if (layer && layer->getParentComponent() == this) layer->setBounds(getLocalBounds());
}

// The colour before any forcing to opaque. paint and makeGridBrushImageCurrent both start from it,
// and paint compares against it to decide whether an opaque tile would show the right background.
juce::Colour PatcherContentComponent::editingBackground() const {
  juce::Colour c = juce::Colours::white;
  if (!patcherColour(canvas_.getPatcher(), ps_editing_bgcolor, c)) c = juce::Colours::white;
  return c;
}

namespace {
// The sides that Graphics::drawRect fills, one by one: drawRect fills them as
// one list, which the software renderer clips through an edge table of the
// whole clip, and a dirty area of many rectangles (a drag of many boxes)
// made that cost more than the rest of the background. A fill of one
// rectangle takes the plain path to the same pixels.
void fillOutline(juce::Graphics &g, juce::Rectangle<int> r) {
  // Each removeFrom call shrinks r, so the sides share no pixel and a translucent colour is not
  // laid twice on the corners. A 10 by 6 rectangle gives two rows of 10 and two columns of 4.
  g.fillRect(r.removeFromTop(1));
  g.fillRect(r.removeFromBottom(1));
  g.fillRect(r.removeFromLeft(1));
  g.fillRect(r.removeFromRight(1));
}
}  // namespace

void PatcherContentComponent::paint(juce::Graphics &g) {
  t_object *patcher = canvas_.getPatcher();
  t_object *view = canvas_.getView();
  const bool forced = forcedOpaque(*this, canvas_);
  // A locked canvas is one flat fill, with no grid, shading or outline, so it returns before any
  // tile is made.
  if (canvas_.getLocked()) {
    juce::Colour c = juce::Colours::white;
    patcherColour(patcher, ps_locked_bgcolor, c);
    // A view whose holder method answers non-zero keeps the plain locked colour. Otherwise, also
    // without a view, the box's mode may change it.
    const bool held = view && zgetfn(view, ps_getholder) && object_method(view, ps_getholder);
    if (!held) c = boxOverride(patcher, c);
    g.fillAll(forced ? c.withAlpha(1.0f) : c);
    return;
  }
  juce::Colour bg = editingBackground();
  if (forced) bg = bg.withAlpha(1.0f);

  const bool presentation = canvas_.getPresentation();
  const bool opens = patcher && object_attr_getlong(patcher, ps_openinpresentation) != 0;
  const bool sameMode = presentation == opens;
  const auto &zoom = canvas_.getZoomController();
  const auto origin = zoom.canvasToContent(0, 0);
  // Starts at the content's far corner, so when neither a device size nor an open size is set,
  // only what lies left of or above the origin counts as outside.
  juce::Point<int> corner(getWidth(), getHeight());
  juce::RectangleList<int> outside;
  if (sameMode) {
    const double dw = patcher ? object_attr_getfloat(patcher, ps_devicewidth) : 0;
    const double dh = patcher ? object_attr_getfloat(patcher, ps_deviceheight) : 0;
    double open[4] = {0, 0, 0, 0};
    // Fewer than four values are treated as no open size, so a partly read rectangle is not used.
    if (!patcher || object_attr_getdouble_array(patcher, ps_openrect, 4, open) < 4) open[2] = open[3] = 0;
    if (dw != 0 || open[2] > 0 || dh != 0 || open[3] > 0) {
      // Each axis chooses for itself, the device size before the open size: a device width of 320
      // with no height and an open size of 600 by 400 gives 320 by 400.
      const double W = dw != 0 ? dw : open[2];
      const double H = dh != 0 ? dh : open[3];
      corner = zoom.canvasToContent(W, H);
    }
    outside.add(getLocalBounds());
    outside.subtract(juce::Rectangle<int>::leftTopRightBottom(origin.x, origin.y, corner.x, corner.y));
  }
  // Without shading to show through, an opaque tile paints the background
  // of the area it covers as well.
  wantOpaqueTile_ = bg.isOpaque() && outside.isEmpty() && bg == editingBackground();
  // Must follow the line that sets wantOpaqueTile_, because the tile's format depends on it. The
  // tile is filled with the unforced background, so a background that was only forced opaque needs
  // the transparent tile.
  makeGridBrushImageCurrent();
  // If the tile could not be made or there is no viewport, the grid step draws nothing, and the
  // background has to be filled whole instead.
  const bool tileCovers = wantOpaqueTile_ && tile_.isValid() && cellW_ > 0 && cellH_ > 0 && canvas_.getViewport();
  if (tileCovers) {
    // Only the part the tile will not reach is filled, which avoids painting the visible area
    // twice.
    juce::RectangleList<int> rest(getLocalBounds());
    rest.subtract(gridArea());
    g.setColour(bg);
    g.fillRectList(rest);
  } else {
    g.fillAll(bg);
  }
  if (!outside.isEmpty()) {
    // Shading goes down before the grid so the lines run over it. An opaque tile would hide it,
    // which is why one is wanted only when outside is empty.
    g.setColour(bg.contrasting(0.05f));
    g.fillRectList(outside);
  }
  paintGridWithTiledImage(g);
  if (sameMode) {
    g.setColour(bg.contrasting(0.7f));
    // The outline lies one pixel outside the area: origin 40,40 and corner 360,280 give a
    // rectangle at 39,39 of 322 by 242. A corner before the origin counts as size 0.
    const int w = std::max(0, corner.x - origin.x), h = std::max(0, corner.y - origin.y);
    fillOutline(g, {origin.x - 1, origin.y - 1, w + 2, h + 2});
  }
}

void PatcherContentComponent::makeGridBrushImageCurrent() {
  const juce::Colour bg = editingBackground();
  double gx = 0, gy = 0;
  jpatcher_get_gridsize(canvas_.getPatcher(), &gx, &gy);
  const double zoom = canvas_.getZoomFactor();
  // Written as !(x > 0) so that a NaN is refused along with zero and negative products. Cell sizes
  // of 0 tell the painting code to draw no grid, whatever image tile_ still holds.
  if (gx == 0 || gy == 0 || !(gx * zoom > 0) || !(gy * zoom > 0) || !std::isfinite(gx * zoom) ||
      !std::isfinite(gy * zoom)) {
    cellW_ = cellH_ = 0;
    return;
  }
  // A document may hold any size: at least a pixel a cell keeps the count of
  // lines in a tile finite, and a bound keeps one cell's tile small.
  constexpr double kLargestCell = 2048;
  // A grid of 15 at zoom 0.05 would give cells of 0.75 pixel and is raised to 1.
  const double cw = std::clamp(gx * zoom, 1.0, kLargestCell), ch = std::clamp(gy * zoom, 1.0, kLargestCell);
  t_object *view = canvas_.getView();
  const bool lines = view && object_attr_getlong(view, ps_grid) != 0;
  // Everything that shapes the pixels is compared, the cell sizes after clamping since that is how
  // they are stored. A new input to the drawing below has to join this test, or a stale tile is
  // kept.
  if (tile_.isValid() && cw == cellW_ && ch == cellH_ && lines == tileLines_ && bg == tileBackground_ &&
      (wantOpaqueTile_ && bg.isOpaque()) == tileOpaque_)
    return;

  // Small cells are packed to about 512 pixels in whole numbers, and residue keeps what rounding
  // added. A cell of 22.5 gives 23 cells, 517.5 pixels, so size 518 and residue 0.5; a cell of
  // 700.4 gives 700 and -0.4.
  auto tileSize = [](double cell, double &residue) {
    if (cell < 512) {
      const int k = roundHalfUp(512.0 / cell);
      const int size = roundHalfUp(k * cell);
      residue = size - k * cell;
      return size;
    }
    const int size = roundHalfUp(cell);
    residue = size - cell;
    return size;
  };
  const int tw = std::max(1, tileSize(cw, residueX_)), th = std::max(1, tileSize(ch, residueY_));
  // An opaque tile carries the background too: filling with it copies
  // pixels instead of blending each one.
  const bool opaque = wantOpaqueTile_ && bg.isOpaque();
  // The image is created cleared, so in the ARGB form the gaps between lines or dots stay
  // transparent and show the background and shading.
  tile_ = juce::Image(opaque ? juce::Image::RGB : juce::Image::ARGB, tw, th, true);
  cellW_ = cw, cellH_ = ch, tileLines_ = lines, tileBackground_ = bg, tileOpaque_ = opaque;

  juce::Graphics t(tile_);
  if (opaque) t.fillAll(bg);
  if (lines) {
    t.setColour(bg.contrasting(0.1f));
    double sum = 0;
    // The exact sum is kept and only the position is rounded, so errors do not pile up: cells of
    // 22.5 put lines at 0, 23, 45 and 68.
    for (int x = 0; x < tw; x = roundHalfUp(sum += cw)) t.fillRect(x, 0, 1, th);
    sum = 0;
    for (int y = 0; y < th; y = roundHalfUp(sum += ch)) t.fillRect(0, y, tw, 1);
  } else {
    t.setColour(bg.contrasting(0.2f));
    double sy = 0;
    // One pixel at each cell corner, at the places where the lines would cross.
    for (int y = 0; y < th; y = roundHalfUp(sy += ch)) {
      double sx = 0;
      for (int x = 0; x < tw; x = roundHalfUp(sx += cw)) t.fillRect(x, y, 1, 1);
    }
  }
}

juce::Rectangle<int> PatcherContentComponent::gridArea() const {
  PatcherViewport *vp = canvas_.getViewport();
  if (!vp) return {};
  // During a smooth scroll the target position is used, as in paintGridWithTiledImage. The two
  // must agree, since paint leaves this rectangle unfilled for an opaque tile.
  const auto pos = vp->isSmoothScrolling() ? vp->getSmoothScrollTarget() : vp->getViewPosition();
  return {pos.x, pos.y, vp->getMaximumVisibleWidth(), vp->getMaximumVisibleHeight()};
}

void PatcherContentComponent::paintGridWithTiledImage(juce::Graphics &g) {
  PatcherViewport *vp = canvas_.getViewport();
  if (!vp) return;
  const auto pos = vp->isSmoothScrolling() ? vp->getSmoothScrollTarget() : vp->getViewPosition();
  // Already current when called from paint, where this costs only the comparison. It matters when
  // the method is called by itself.
  makeGridBrushImageCurrent();
  if (!(cellW_ > 0) || !(cellH_ > 0) || !tile_.isValid()) return;
  const auto origin = canvas_.getZoomController().canvasToContent(0, 0);
  // Finds where the tile pattern starts so its lines meet the canvas origin, then takes back the
  // rounding of the tiles scrolled past. Origin 100 with cells of 22.5 leaves 10; at scroll 1100
  // two tiles of 518 lie behind, each 0.5 too wide, so the anchor is 9.
  auto anchor = [](double o, double cell, double v, int tile, double residue) {
    const double r = o / cell;
    const double frac = r - std::trunc(r);
    const double tiles = std::trunc(v / tile);
    return roundHalfUp(frac * cell) - roundHalfUp(tiles * residue);
  };
  const int ax = anchor(origin.x, cellW_, pos.x, tile_.getWidth(), residueX_);
  const int ay = anchor(origin.y, cellH_, pos.y, tile_.getHeight(), residueY_);
  g.setFillType(juce::FillType(tile_, juce::AffineTransform::translation((float)ax, (float)ay)));
  g.setOpacity(1.0f);
  g.fillRect(gridArea());
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g) {
  juce::Rectangle<int> band;
  if (canvas_.getMarquee(band)) {
    g.setColour(juce::Colours::white);
    g.drawRect(band, 1);
    g.setColour(zel::uikit::themeColour("box_selection_background", juce::Colour(0x40a0a0ff)));
    // The fill covers the outline too, so a translucent theme colour tints the white edge.
    g.fillRect(band);
  }
  t_object *view = canvas_.getView();
  if (view && canvas_.isDragOver()) {
    double r[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(view, ps_visiblecanvasrect, 4, r) == 4) {
      const auto &zoom = canvas_.getZoomController();
      const auto a = zoom.canvasToContent(r[0], r[1]);
      // The attribute holds left, top, width and height in canvas units, so the far corner is
      // summed before the zoom is applied.
      const auto b = zoom.canvasToContent(r[0] + r[2], r[1] + r[3]);
      g.setColour(juce::Colour((juce::uint8)0, (juce::uint8)0, (juce::uint8)205, 0.25f));
      g.drawRect(juce::Rectangle<int>::leftTopRightBottom(a.x, a.y, b.x, b.y), 6);
    }
  }
}

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser() {
  return std::make_unique<PatcherKeyboardFocusTraverser>(canvas_);
}

// The handlers give positions relative to the canvas, because this component is what scrolling
// moves and its own coordinates shift against the canvas.
void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { canvas_.mouseMove(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e) {
  canvas_.mouseEnter(e.getEventRelativeTo(&canvas_));
}
void PatcherContentComponent::mouseExit(const juce::MouseEvent &e) { canvas_.mouseExit(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { canvas_.mouseDown(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { canvas_.mouseDrag(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { canvas_.mouseUp(e.getEventRelativeTo(&canvas_)); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  canvas_.mouseDoubleClick(e.getEventRelativeTo(&canvas_));
}
bool PatcherContentComponent::keyPressed(const juce::KeyPress &key) { return canvas_.keyPressed(key); }
// The canvas is told of the change with a fixed false and its answer is dropped. Returning false
// reports to JUCE that the change was not consumed here.
bool PatcherContentComponent::keyStateChanged(bool) {
  canvas_.keyStateChanged(false);
  return false;
}
juce::String PatcherContentComponent::getTooltip() { return canvas_.getTooltip(); }
