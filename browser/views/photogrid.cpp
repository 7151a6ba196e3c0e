// See photogrid.h.
#include "browser/views/photogrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "browser/views/photogrid_testing.h"
#include "browser/views/views_neighbours_internal.h"
#include "dataview/uiboxes.h"
#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "zel/host/jsvg.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_surface.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/zelstring.h"

namespace {

t_class *g_class = nullptr;
// Owns the cached items of all grids. Grids list them by plain pointer, so an item must be taken
// out of its grid before it is deleted here.
Photo2ComponentCache *g_cache = nullptr;
// Counts the reads from disk in getImage, for photogrid2_filereads.
long g_fileReads = 0;

using zel::asMethod;

juce::Colour toColour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

// Accepts null, so a grid without a controller or supplier needs no test of its own at each call.
method methodOf(t_object *o, const char *name) { return o ? object_getmethod(o, gensym(name)) : nullptr; }

// Null before a view has made its component and again once that component is deleted, so callers
// test the result each time.
PhotoGrid2Component *viewOf(t_photogrid *x) { return x->view ? x->view->getComponent() : nullptr; }

// Sends one of the box's own messages by name, the way the outside would, and drops it if the
// class has no such method.
void boxMethod(t_photogrid *x, const char *name, long a = 0, long b = 0, long c = 0) {
  if (method m = object_getmethod(&x->box.ob, gensym(name))) zel::invoke(m, x, a, b, c);
}

// Draws a recoloured copy with black replaced by the theme colour, so the loaded drawable stays
// unchanged. The map is cleared first, leaving this one replacement in it.
void drawRecoloured(juce::Graphics &g, juce::Drawable *d, DrawableRemapper &remapper, juce::Rectangle<float> area) {
  remapper.setDrawable(d);
  remapper.clear();
  remapper.setMapColor(juce::Colours::black, zel::uikit::themeColour("patcherbrowser_results_lightrowbg"));
  if (auto copy = remapper.createRemappedCopy())
    copy->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
}

}  // namespace

// ---- the cache ----

Photo2ComponentCache &Photo2ComponentCache::get() {
  if (!g_cache) g_cache = new Photo2ComponentCache();
  return *g_cache;
}

void Photo2ComponentCache::shutdown() {
  // Before the items are deleted, each is taken out of the grid that shows it. That also clears
  // its content pointer, so its destructor has no grid left to call.
  if (!g_cache) return;
  for (auto &entry : g_cache->items_)
    if (entry.second && entry.second->content) entry.second->content->forget(entry.second.get());
  delete g_cache;
  g_cache = nullptr;
}

// The cache keeps ownership; the pointer holds until the key is stored again or the cache shuts
// down.
Photo2Component *Photo2ComponentCache::find(t_symbol *key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

void Photo2ComponentCache::store(t_symbol *key, std::unique_ptr<Photo2Component> item) {
  std::unique_ptr<Photo2Component> &slot = items_[key];
  if (slot && slot != item) {
    // No grid may go on listing an item that dies here.
    if (slot->content) slot->content->forget(slot.get());
  }
  slot = std::move(item);
}

// The key is the full path, so files of the same name in different folders stay apart. If no full
// path can be made, the folder number and the name are used, such as "12/cat.png".
t_symbol *photogrid2_cachekey(short path, const char *name) {
  char full[MAX_PATH_CHARS] = {0};
  if (path_topathname(path, name, full) != 0) std::snprintf(full, sizeof full, "%d/%s", (int)path, name);
  return gensym(full);
}

long photogrid2_filereads() { return g_fileReads; }

// ---- one item ----

Photo2Component::Photo2Component(t_photogrid *b, const juce::String &n, short p)
    : name(n), path(p), madeFor(b) {
  isSvg = name.endsWithIgnoreCase(".svg");
  // Read once here, so an item taken from the cache later keeps the setting it was made with.
  previewEnabled = b && b->playpreview;
  setMouseClickGrabsKeyboardFocus(false);
}

Photo2Component::~Photo2Component() {
  stopTimer();
  // Otherwise the grid would go on listing a deleted item.
  if (content) content->forget(this);
}

// A cached item can move to another grid, so the grid showing it now comes before the box it was
// made for.
t_photogrid *Photo2Component::boxOf() const { return content ? content->box : madeFor; }

// The square around the circle of drawPlayPause. In an item 100 wide it covers x from 38 to 61 and
// y from 20 to 43.
bool Photo2Component::overPlayButton(juce::Point<int> p) const {
  const int half = getWidth() / 2;
  return p.x >= half - 12 && p.x < half + 12 && p.y >= 20 && p.y < 44;
}

// The drawable and its remapper are made at the first paint and reused. A failed load sets failed,
// and paintItem then draws the placeholder within the same paint.
void Photo2Component::drawSVG(juce::Graphics &g) {
  if (!drawable) jsvg_load_drawable(gensym(name.toRawUTF8()), &drawable);
  if (!drawable) {
    failed = true;
    return;
  }
  if (!remapper) remapper = std::make_unique<DrawableRemapper>(drawable);
  drawRecoloured(g, drawable, *remapper, getLocalBounds().toFloat());
}

// The placeholder for an item without a picture: the "no" symbol in the middle 60 percent, so from
// 20 to 80 in an item 100 wide, with the title over it.
void Photo2Component::drawBogus(juce::Graphics &g) {
  const float w = (float)getWidth(), h = (float)getHeight();
  juce::Drawable *no = nullptr;
  jsvg_load_drawable(ps_no_svg, &no);
  if (no) {
    DrawableRemapper r(no);
    drawRecoloured(g, no, r, {0.2f * w, 0.2f * h, 0.6f * w, 0.6f * h});
  }
  drawTitle(g);
}

// The texts come from the box's "gettext", which asks the controller for the row at index. Missing
// texts count as empty, so a grid without a controller draws no title.
void Photo2Component::drawTitle(juce::Graphics &g) {
  char *title = nullptr, *second = nullptr;
  t_photogrid *b = boxOf();
  if (b) {
    if (method m = object_getmethod(&b->box.ob, ps_gettext)) zel::invoke(m, b, (long)index, &title, &second);
  }
  const int w = getWidth(), h = getHeight();
  const int half = (h - 2) / 2;
  g.setColour(juce::Colours::white);
  const juce::String t = title ? juce::String::fromUTF8(title) : juce::String();
  const juce::String s = second ? juce::String::fromUTF8(second) : juce::String();
  g.setFont(juce::Font("Arial", 12.0f, juce::Font::bold));
  // A title on its own goes into the lower half, below the play button. With a second text the
  // title takes the upper half instead.
  if (s.isEmpty()) {
    g.drawFittedText(t, 1, half, w - 2, half, juce::Justification::centred, 2);
    return;
  }
  g.drawFittedText(t, 1, 1, w - 2, half, juce::Justification::centred, 2);
  g.setFont(juce::Font("Arial", 12.0f, juce::Font::plain));
  g.drawFittedText(s, 1, half, w - 2, half, juce::Justification::centred, 2);
}

// In an item 100 wide the circle runs from x 38 to 62 and the sign inside starts at 45: two bars
// while playing, else a triangle.
void Photo2Component::drawPlayPause(juce::Graphics &g) {
  const int w = getWidth();
  g.setColour(juce::Colours::white.withAlpha(overButton ? 0.8f : 0.6f));
  g.drawEllipse((float)(w / 2 - 12), 20.0f, 24.0f, 24.0f, 4.0f);
  const int x = w / 2 - 5;
  if (playing) {
    g.fillRect(x, 27, 4, 10);
    g.fillRect(x + 6, 27, 4, 10);
  } else {
    juce::Path p;
    p.addTriangle((float)x + 1, 27, (float)x + 10, 32, (float)x + 1, 37);
    g.fillPath(p);
  }
}

// Loads the picture at the first paint, so items never scrolled into view cost no read. failed is
// never cleared here: once a load fails, later paints go straight to the placeholder. plain leaves
// out everything that belongs to hovering and selection.
void Photo2Component::paintItem(juce::Graphics &g, bool plain) {
  const int w = getWidth(), h = getHeight();
  if (isSvg && !failed) {
    drawSVG(g);
  } else if (!failed && thumbnail.isNull() && content) {
    // The size leaves a margin of one pixel on each side, which is why the image is later drawn at
    // 1, 1.
    thumbnail = content->getImage(*this, w - 2, h - 2);
    if (thumbnail.isNull()) failed = true;
  }
  if (failed) {
    drawBogus(g);
    return;
  }
  if (!isSvg) {
    juce::Image shown = thumbnail;
    // While a preview runs, each paint asks for a current picture. If none comes and no read is
    // pending, the preview has ended; if one is pending, the still thumbnail bridges the gap.
    if (previewEnabled && previewStarted && playing && content) {
      juce::Image fresh = content->getImage(*this, w - 2, h - 2);
      if (fresh.isValid())
        shown = fresh;
      else if (!content->box->readpending)
        playing = false;
    }
    if (shown.isValid()) g.drawImageAt(shown, 1, 1);
  }
  if (plain) return;
  if (overlayAlpha > 0) {
    g.setColour(juce::Colour(40, 40, 40).withAlpha(overlayAlpha));
    g.fillRect(0, 0, w - 2, h - 2);
    // The overlay goes on fading for a moment after the mouse has left, but the title and button
    // disappear at once.
    if (hover) {
      drawTitle(g);
      if (previewEnabled) drawPlayPause(g);
    }
  }
  if (content && content->isSelected(index)) {
    g.setColour(zel::uikit::themeColour("patcher_box_selection"));
    g.drawRect(0, 0, w - 2, h - 2, 3);
  }
}

void Photo2Component::paint(juce::Graphics &g) { paintItem(g, false); }
void Photo2Component::paintPlain(juce::Graphics &g) { paintItem(g, true); }

// One step of the fade. Entering starts at 0.2, so the next tick reaches 0.4 and stops. Leaving
// goes from 0.4 through 0.2 to 0. The small tolerance absorbs float rounding, which could
// otherwise cost an extra tick.
void Photo2Component::timerCallback() {
  overlayAlpha += overlayStep;
  if ((overlayStep > 0 && overlayAlpha >= 0.4f - 1e-4f) || (overlayStep <= 0 && overlayAlpha <= 1e-4f)) {
    overlayAlpha = overlayStep > 0 ? 0.4f : 0.0f;
    stopTimer();
  }
  repaint();
}

void Photo2Component::mouseEnter(const juce::MouseEvent &) {
  if (content && !content->items.empty()) boxMethod(content->box, "mousetrack", index);
  hover = true;
  // Starts partly visible, so the title shows at once and not after the first tick.
  overlayAlpha = 0.2f;
  overlayStep = 0.2f;
  startTimer(100);
  repaint();
}

void Photo2Component::mouseExit(const juce::MouseEvent &) {
  hover = false;
  overButton = false;
  overlayStep = -0.2f;
  startTimer(100);
}

void Photo2Component::mouseMove(const juce::MouseEvent &e) {
  const bool now = overPlayButton(e.getPosition());
  // Repaints when the pointer crosses the button's edge, not on every move.
  if (now != overButton) {
    overButton = now;
    repaint();
  }
}

void Photo2Component::mouseDown(const juce::MouseEvent &e) {
  if (!content) return;
  t_photogrid *b = content->box;
  // Entry ids start at 1 because the menu returns 0 when dismissed; the chosen id goes back to the
  // box less 1, as a row in the entries.
  if (e.mods.isPopupMenu()) {
    long count = 0;
    t_symbol **entries = nullptr;
    if (method m = object_getmethod(&b->box.ob, ps_getcontextmenu)) zel::invoke(m, b, (long)index, &count, &entries);
    if (count <= 0 || !entries) return;
    DarkStylePopupMenu menu;
    for (long i = 0; i < count; ++i)
      menu.addItem((int)i + 1, entries[i] ? juce::String::fromUTF8(entries[i]->s_name) : juce::String());
    // The answer comes after this handler has returned. By then the item may be deleted or out of
    // its grid, and both are checked before index is used.
    juce::Component::SafePointer<Photo2Component> alive(this);
    zel::views::showMenu(menu, e.getScreenPosition(), [alive](int id) {
      if (!alive || id <= 0 || !alive->content) return;
      boxMethod(alive->content->box, "contextmenu", alive->index, id - 1);
    });
    return;
  }
  // A press on the button returns before mouseIsDown is set, so it neither changes the selection
  // nor starts a drag.
  if (previewEnabled && overPlayButton(e.getPosition())) {
    if (playing) {
      content->playPreview(*this, false);
    } else {
      content->playPreview(*this, true);
      previewStarted = playing = true;
    }
    repaint();
    return;
  }
  mouseIsDown = true;
  dragging = false;
  // Done before the box hears of the press, so a controller that reads "selected" in its answer
  // sees the new selection.
  content->selectItemsBasedOnModifierKeys(index, e.mods);
  if (content && !content->items.empty()) boxMethod(b, "mouse", index, e.getNumberOfClicks(), 1);
}

// The box ignores "mouse" with a down value of 0. "dragend" goes out after every press, dragged or
// not, so the click screen is switched back on even when no drag took place.
void Photo2Component::mouseUp(const juce::MouseEvent &) {
  mouseIsDown = false;
  if (content) {
    t_photogrid *b = content->box;
    if (!content->items.empty()) boxMethod(b, "mouse", index, 0, 0);
    boxMethod(b, "dragend");
  }
  dragging = false;
}

void Photo2Component::mouseDrag(const juce::MouseEvent &e) {
  if (dragging || !mouseIsDown || !content || !e.mouseWasDraggedSinceMouseDown() || failed) return;
  // Set before the steps that can still give up, so a drag that cannot start is not tried again
  // until the next press.
  dragging = true;
  t_photogrid *b = content->box;
  std::vector<t_object *> sources;
  method getdrag = object_getmethod(&b->box.ob, ps_getdrag);
  // One source per selected item, in ascending row order. Items for which the controller gives no
  // object are left out; if none gives one, the description is empty and no drag starts.
  for (int i : content->selectedIndices()) {
    t_object *o = nullptr;
    if (getdrag) zel::invoke(getdrag, b, (long)i, &o);
    if (o) sources.push_back(o);
  }
  const juce::String description = zel::views::dragDescription(sources);
  if (description.isEmpty()) return;
  juce::Point<int> offset;
  juce::Image image = content->dragImage(*this, offset);
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  if (!container) return;
  // Sent after the last early return, so the click screen is not switched off for a drag that
  // never begins.
  boxMethod(b, "dragstart");
  // Moves the grab point from the item into the drag image. Pressed at 10, 12 in the right one of
  // two selected neighbours with cells of 80, the offset is 80, 0 and the grab point 90, 12.
  const juce::Point<int> grab = e.getMouseDownPosition() + offset;
  container->startDragging(description, this, juce::ScaledImage(image), true, &grab);
}

// ---- the content ----

PhotoGrid2ContentComponent::PhotoGrid2ContentComponent(t_photogrid *b) : box(b) {}

PhotoGrid2ContentComponent::~PhotoGrid2ContentComponent() {
  // Cached items are merely unlinked, since the cache owns them. The owned ones must be unlinked
  // before owned_ is cleared, so their destructors do not call back into this component.
  removeAll();
  owned_.clear();
}

void PhotoGrid2ContentComponent::paint(juce::Graphics &g) { g.fillAll(toColour(box->bgcolor)); }

int PhotoGrid2ContentComponent::cellSize() const { return columns > 0 ? getWidth() / columns : 0; }

// Fits square cells to the width. With a width of 330, an itemsize of 80 and 9 items there are 4
// columns of 82 and 3 rows, and the height is 247. Widths up to 100 get 2 columns, and an itemsize
// of 0 counts as 80.
void PhotoGrid2ContentComponent::layout(int width) {
  const long size = box->itemsize ? box->itemsize : 80;
  columns = width <= 100 ? 2 : std::max(2, (int)(width / size));
  const int rows = ((int)items.size() + columns - 1) / columns;
  const int height = std::max(100, (int)((double)width / columns * rows));
  setSize(width, height);
  const int cell = width / columns;
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->setBounds((int)(i % columns) * cell, (int)(i / columns) * cell, cell, cell);
  // The supplier is told the new cell size, so it can prepare pictures to match.
  if (box->imagesupplier)
    if (method m = methodOf(box->imagesupplier, "imagedimensions")) zel::invoke(m, box->imagesupplier, (long)cell, (long)cell);
}

// An item sits in one grid at a time and once in it. It leaves its earlier grid first, and adding
// it again does nothing, so two results for the same file share one cell.
void PhotoGrid2ContentComponent::append(Photo2Component *item) {
  if (!item) return;
  if (item->content && item->content != this) item->content->forget(item);
  if (item->content == this) return;
  item->content = this;
  item->index = (int)items.size();
  items.push_back(item);
  addAndMakeVisible(item);
}

// Takes the item out without deleting it and closes the gap in everything that counts by index.
// Removing index 2 with 1, 2 and 4 selected leaves 1 and 3 selected, and an anchor of 4 becomes 3.
void PhotoGrid2ContentComponent::forget(Photo2Component *item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return;
  const int removed = (int)(it - items.begin());
  items.erase(it);
  removeChildComponent(item);
  item->content = nullptr;
  for (size_t i = removed; i < items.size(); ++i) items[i]->index = (int)i;
  // Indices above the one removed move down by one.
  juce::SparseSet<int> moved;
  for (int k = 0; k < selection.size(); ++k) {
    const int s = selection[k];
    if (s < removed) moved.addRange({s, s + 1});
    else if (s > removed) moved.addRange({s - 1, s});
  }
  selection = moved;
  if (anchor == removed) anchor = -1;
  else if (anchor > removed) --anchor;
  if (playingIndex == removed) playingIndex = -1;
  else if (playingIndex > removed) --playingIndex;
  repaint();
}

// Unlinks without deleting, and leaves selection, anchor and playingIndex as they are; refresh
// resets those itself.
void PhotoGrid2ContentComponent::removeAll() {
  for (Photo2Component *item : items) {
    removeChildComponent(item);
    item->content = nullptr;
  }
  items.clear();
}

// Ownership moves after the item is listed; the item's address does not change with the move, so
// the pointer in items stays good.
void PhotoGrid2ContentComponent::addOwned(std::unique_ptr<Photo2Component> item) {
  append(item.get());
  owned_.push_back(std::move(item));
}

// A supplier, if set, is the only source, and no file is read here. Otherwise kind decides between
// an image file and the picture stored in a snippet. For any other kind, or when loading fails,
// the result is a null image.
juce::Image PhotoGrid2ContentComponent::getImage(Photo2Component &item, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  t_jsurface *surface = nullptr;
  if (box->imagesupplier) {
    if (method m = methodOf(box->imagesupplier, "supplyimage"))
      zel::invoke(m, box->imagesupplier, (long)item.index, item.name.toRawUTF8(), (long)item.path, &surface);
  } else if (box->kind == ps_imagefile) {
    ++g_fileReads;
    surface = jgraphics_image_surface_create_from_file(item.name.toRawUTF8(), item.path);
  } else if (box->kind == ps_snippetfile) {
    ++g_fileReads;
    t_ptr_uint bytes = 0;
    // A snippet's picture is refused before anything is decoded when its
    // file could hold a text beyond the limit.
    if (path_getfilesize(item.name.toRawUTF8(), item.path, &bytes) == 0 && bytes <= kSnippetImageTextLimit + 65536) {
      t_dictionary *d = nullptr;
      if (dictionary_read(item.name.toRawUTF8(), item.path, &d) == KERR_NONE && d) {
        t_object *patcher = nullptr, *info = nullptr;
        t_atom image;
        // A valid empty value, so the type tests below also hold if the lookup leaves the atom
        // alone.
        atom_setsym(&image, ps_);
        if (dictionary_getdictionary(d, ps_patcher, &patcher) == KERR_NONE && patcher &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), ps_snippetinfo, &info) == KERR_NONE &&
            info &&
            dictionary_getatom_unchanged(reinterpret_cast<t_dictionary *>(info), ps_image, &image) == KERR_NONE) {
          // Long texts stay strings: read in place, never made symbols.
          const char *text = nullptr;
          if (atom_gettype(&image) == atomtype_sym && atom_getsym(&image))
            text = atom_getsym(&image)->s_name;
          else if (atom_gettype(&image) == atomtype_obj && atom_getobj(&image) &&
                   object_classname(atom_getobj(&image)) == ps_string)
            text = string_getptr(static_cast<t_string *>(atom_getobj(&image)));
          const size_t length = text ? std::strlen(text) : 0;
          if (length > 0 && length <= kSnippetImageTextLimit)
            surface = jgraphics_image_surface_create_from_base64(text, length);
        }
        // The picture's text lives inside this dictionary, so it is freed only after the surface
        // has been made from it.
        freeobject(reinterpret_cast<t_object *>(d));
      }
    }
  }
  if (!surface) return {};
  juce::Image source = jgraphics_image_from_surface(surface);
  juce::Image out;
  if (source.isValid()) {
    item.sourceWidth = source.getWidth();
    item.sourceHeight = source.getHeight();
    out = rescaleImagePreservingSquareness(source, w, h);
  }
  // The scaled copy is drawn by now, so the surface behind the source can go.
  jgraphics_surface_destroy(surface);
  return out;
}

juce::Image PhotoGrid2ContentComponent::rescaleImagePreservingSquareness(const juce::Image &source, int w,
                                                                          int h) const {
  juce::Image out(source.hasAlphaChannel() ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
  juce::Graphics g(out);
  g.fillAll(toColour(box->imagebgcolor));
  g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
  const int sw = source.getWidth(), sh = source.getHeight();
  if (sw <= 0 || sh <= 0) return out;
  // Mode 0 fills the cell and crops what sticks out. A 200 by 100 source in a 78 by 78 cell gives
  // a crop 100 wide, starting at x 50 when centred and at 0 otherwise. A source narrower than the
  // cell is cropped in height instead.
  if (box->scalingmode == 0) {
    juce::Rectangle<int> crop(0, 0, sw, sh);
    const double cell = (double)w / h;
    if ((double)sw / sh > cell) {
      const int cw = std::max(1, (int)std::lround(sh * cell));
      crop = {box->centeringmode ? (sw - cw) / 2 : 0, 0, cw, sh};
    } else {
      const int ch = std::max(1, (int)std::lround(sw / cell));
      crop = {0, box->centeringmode ? (sh - ch) / 2 : 0, sw, ch};
    }
    g.drawImage(source, 0, 0, w, h, crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight());
  } else if (sw <= w && sh <= h) {
    g.drawImageAt(source, 0, 0);
  } else {
    // Shrinks by the tighter of the two ratios: 160 by 80 into 80 by 80 gives a factor of 0.5, so
    // 80 by 40 at the top left with imagebgcolor around it. A very thin picture keeps at least one
    // pixel.
    const double f = std::min((double)w / sw, (double)h / sh);
    g.drawImage(source, 0, 0, std::max(1, (int)(sw * f)), std::max(1, (int)(sh * f)), 0, 0, sw, sh);
  }
  return out;
}

void PhotoGrid2ContentComponent::flipItemSelection(int index) {
  if (selection.contains(index)) {
    selection.removeRange({index, index + 1});
    // The anchor must stay on a selected item, so it moves to the lowest one left, or to -1 when
    // none is.
    if (anchor == index) anchor = selection.isEmpty() ? -1 : selection[0];
  } else {
    selection.addRange({index, index + 1});
    anchor = index;
  }
}

void PhotoGrid2ContentComponent::selectItemInternal(int index) {
  // An index outside the list clears the selection.
  if (index < 0 || index >= (int)items.size()) {
    selection.clear();
    anchor = -1;
    return;
  }
  if (selection.size() == 1 && selection.contains(index)) return;
  selection.clear();
  selection.addRange({index, index + 1});
  anchor = index;
}

// Command toggles one item and shift extends from the anchor. A plain press on an already selected
// item keeps the group; any other press selects that item alone. Without multiselect the last case
// is the only one.
void PhotoGrid2ContentComponent::selectItemsBasedOnModifierKeys(int index, juce::ModifierKeys mods) {
  const int n = (int)items.size();
  if (multiselect && mods.isCommandDown() && index >= 0 && index < n) {
    flipItemSelection(index);
  } else if (multiselect && mods.isShiftDown() && anchor >= 0 && n > 0) {
    // The range is added to what is selected, and its end is exclusive. With the anchor at 2, a
    // shift press on 5 adds 2 to 5 and moves the anchor to 5. Both ends are clamped to the
    // existing items.
    const int from = std::clamp(anchor, 0, n - 1), to = std::clamp(index, 0, n - 1);
    selection.addRange({std::min(from, to), std::max(from, to) + 1});
    anchor = to;
  } else if (multiselect && selection.contains(index)) {
    // Several selected items are dragged together.
  } else {
    selectItemInternal(index);
  }
  repaint();
  // The items draw the selection frame themselves.
  for (Photo2Component *item : items) item->repaint();
}

// Skips indices outside the list and keeps the anchor if it is still selected. The controller is
// not told, unlike after a press.
void PhotoGrid2ContentComponent::setSelection(const std::vector<int> &indices) {
  selection.clear();
  for (int i : indices)
    if (i >= 0 && i < (int)items.size()) selection.addRange({i, i + 1});
  if (!selection.contains(anchor)) anchor = selection.isEmpty() ? -1 : selection[0];
  for (Photo2Component *item : items) item->repaint();
}

std::vector<int> PhotoGrid2ContentComponent::selectedIndices() const {
  std::vector<int> out;
  for (int k = 0; k < selection.size(); ++k) out.push_back(selection[k]);
  return out;
}

void PhotoGrid2ContentComponent::playPreview(Photo2Component &item, bool play) {
  // One preview plays at a time: the item that played before is reset and redrawn. The caller sets
  // the flags of the new one.
  if (playingIndex >= 0 && playingIndex != item.index && playingIndex < (int)items.size()) {
    Photo2Component *was = items[playingIndex];
    was->previewStarted = was->playing = false;
    was->repaint();
  }
  if (!play) item.playing = false;
  playingIndex = item.index;
  if (box->imagesupplier)
    if (method m = methodOf(box->imagesupplier, "playpreview"))
      zel::invoke(m, box->imagesupplier, &box->box.ob, (long)item.index, item.name.toRawUTF8(), (long)item.path,
                  (long)(play ? 1 : 0));
}

// The image spans the rectangle around all selected cells, gaps included. In 4 columns with cells
// of 80, items 1 and 6 lie in columns 1 to 2 and rows 0 to 1, giving 160 by 160. Pressing item 6
// gives an offset of 80, 80.
juce::Image PhotoGrid2ContentComponent::dragImage(Photo2Component &clicked, juce::Point<int> &offset) {
  // At least 1, so that the image never has a size of zero.
  const int cell = std::max(1, cellSize());
  int c0 = columns, c1 = -1, r0 = INT32_MAX, r1 = -1;
  const std::vector<int> chosen = selectedIndices();
  for (int i : chosen) {
    c0 = std::min(c0, i % columns);
    c1 = std::max(c1, i % columns);
    r0 = std::min(r0, i / columns);
    r1 = std::max(r1, i / columns);
  }
  if (chosen.empty()) {
    c0 = c1 = clicked.index % columns;
    r0 = r1 = clicked.index / columns;
  }
  juce::Image image(juce::Image::ARGB, (c1 - c0 + 1) * cell, (r1 - r0 + 1) * cell, true);
  {
    juce::Graphics g(image);
    for (int i : chosen) {
      if (i >= (int)items.size()) continue;
      // Moving the origin adds up, so it is restored after each item.
      juce::Graphics::ScopedSaveState s(g);
      g.setOrigin((i % columns - c0) * cell, (i / columns - r0) * cell);
      items[i]->paintPlain(g);
    }
  }
  image.multiplyAllAlphas(0.6f);
  offset = {(clicked.index % columns - c0) * cell, (clicked.index / columns - r0) * cell};
  return image;
}

// ---- the viewport ----

PhotoGrid2Component::PhotoGrid2Component(t_photogrid *b) : box_(b), gridContent_(new PhotoGrid2ContentComponent(b)) {
  // With true the viewport deletes the content, so gridContent_ must not be deleted elsewhere.
  setViewedComponent(gridContent_, true);
  setScrollBarsShown(true, false);
}

// Leaves room for the scroll bar once the viewport knows its visible width; before that the full
// width has to do.
void PhotoGrid2Component::layout() { gridContent_->layout(getMaximumVisibleWidth() > 0 ? getMaximumVisibleWidth() : getWidth()); }

void PhotoGrid2Component::resized() {
  juce::Viewport::resized();
  layout();
}

// ---- the box ----

namespace {

void loadStep(t_photogrid *x);

void *photogridNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_photogrid *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->view = new juce::Component::SafePointer<PhotoGrid2Component>();
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Defaults go in before the dictionary's attributes, so these can override them.
  x->kind = ps_;
  x->controllername = ps_;
  x->itemsize = 80;
  x->centeringmode = 1;
  x->multiselect = 1;
  x->qelem = qelem_new(x, asMethod(loadStep));
  attr_dictionary_process(x, d);
  if (x->controllername && *x->controllername->s_name) {
    // The controller is found through the object bound to the named symbol at this moment. If
    // nothing is bound, the grid stands alone and takes files through "additem" and drops.
    x->controller = static_cast<t_object *>(x->controllername->s_thing);
    if (x->controller) object_attach_byptr_register(x, x->controller, ps_box);
  }
  jbox_ready(&x->box.ob);
  return x;
}

void photogridFree(t_photogrid *x) {
  // Freed first, so no pending loadStep runs on a box that is being taken apart.
  if (x->qelem) qelem_free(x->qelem);
  x->qelem = nullptr;
  if (x->patcherview) object_detach_byptr(x, x->patcherview);
  if (x->controller) object_detach_byptr(x, x->controller);
  // The view owns its component and may outlive the box for a moment: the
  // cached items leave it now, so none is shown by a grid without a box.
  if (PhotoGrid2Component *v = viewOf(x)) v->content().removeAll();
  jbox_free(&x->box.ob);
  delete x->view;
  x->view = nullptr;
}

t_zel_err notify(t_photogrid *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender && sender == x->controller && msg == ps_free) {
    // A pending load step is cancelled, as it would ask a controller that is gone.
    qelem_unset(x->qelem);
    x->controller = nullptr;
  }
  if (sender && sender == x->patcherview && msg == ps_free) x->patcherview = nullptr;
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// Follows one view at a time. The view is stored only if attaching worked, so a stored pointer is
// one whose free is reported to notify.
void patcherviewVis(t_photogrid *x, t_object *view) {
  if (!view || view == x->patcherview) return;
  if (x->patcherview) object_detach_byptr(x, x->patcherview);
  x->patcherview = object_attach_byptr_register(x, view, ps_nobox) == KERR_NONE ? view : nullptr;
}

void patcherviewInvis(t_photogrid *x, t_object *view) {
  if (view && view == x->patcherview) {
    object_detach_byptr(x, view);
    x->patcherview = nullptr;
  }
}

void newpatcherview(t_photogrid *x, t_object *view) {
  auto *c = new PhotoGrid2Component(x);
  // Copied once, when the component is made; the selection code reads this copy.
  c->content().multiselect = x->multiselect;
  c->content().patcherview = view;
  c->setVisible(true);
  *x->view = c;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
}

void nothing(t_photogrid *, t_object *) {}

void relayout(t_photogrid *x) {
  if (PhotoGrid2Component *v = viewOf(x)) v->layout();
}

// Adds one result per run and queues itself again, so a long list fills in without blocking the
// interface. With 3 results it runs four times, the last one sending "results_refreshed". A
// missing view or controller ends the load the same way.
void loadStep(t_photogrid *x) {
  PhotoGrid2Component *v = viewOf(x);
  if (x->nextresult >= x->resultcount || !v || !x->controller) {
    object_notify(x, ps_results_refreshed, nullptr);
    return;
  }
  t_dictionary *result = nullptr;
  if (method m = methodOf(x->controller, "getnthresult"))
    result = zel::invoke<t_dictionary *>(m, x->controller, (long)x->nextresult);
  t_object *meta = nullptr;
  t_symbol *folder = nullptr, *filename = nullptr;
  // A result without a filename, metadata or path is passed over, but nextresult still advances,
  // so the load cannot get stuck on it.
  if (result && dictionary_getsym(result, ps_filename, &filename) == KERR_NONE && filename &&
      dictionary_getdictionary(result, ps_metadata, &meta) == KERR_NONE && meta &&
      dictionary_getsym(reinterpret_cast<t_dictionary *>(meta), ps_path, &folder) == KERR_NONE && folder) {
    char text[MAX_PATH_CHARS], name[MAX_FILENAME_CHARS] = {0};
    std::snprintf(text, sizeof text, "%s/%s", folder->s_name, filename->s_name);
    short path = 0;
    if (path_frompathname(text, &path, name) == 0 && *name) {
      t_symbol *key = photogrid2_cachekey(path, name);
      Photo2ComponentCache &cache = Photo2ComponentCache::get();
      if (Photo2Component *item = cache.find(key)) {
        // A cached item may still be marked as playing from its last time in a grid.
        item->playing = false;
        v->content().append(item);
      } else {
        auto made = std::make_unique<Photo2Component>(x, juce::String::fromUTF8(name), path);
        // The grid only lists the item; the cache takes ownership on the next line. That lets the
        // item keep its thumbnail when a later search finds it again.
        v->content().append(made.get());
        cache.store(key, std::move(made));
      }
      v->layout();
    }
  }
  ++x->nextresult;
  qelem_set(x->qelem);
}

// Empties the grid, goes back to the top and starts loading from row 0. A load already running
// simply continues from the reset counters, because both use the same queue element.
void refresh(t_photogrid *x) {
  PhotoGrid2Component *v = viewOf(x);
  if (!v || !x->controller) return;
  PhotoGrid2ContentComponent &c = v->content();
  c.removeAll();
  c.anchor = -1;
  c.selection.clear();
  c.playingIndex = -1;
  v->setViewPosition(0, 0);
  v->layout();
  // Stays 0 if the controller cannot count, and the first load step then just reports the end.
  long count = 0;
  if (method m = methodOf(x->controller, "results_count")) zel::invoke(m, x->controller, &count);
  x->resultcount = count;
  x->nextresult = 0;
  qelem_set(x->qelem);
  // Row -1 tells the controller that nothing is selected any more.
  if (method m = methodOf(x->controller, "results_itemselected")) zel::invoke(m, x->controller, (long)-1);
}

void additemFile(t_photogrid *x, t_symbol *file) {
  if (!file || !*file->s_name) return;
  PhotoGrid2Component *v = viewOf(x);
  // A copy, because locatefile_extended may write to the name it is given.
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", file->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || !v) return;
  // Files added by hand belong to this grid and do not go into the cache.
  v->content().addOwned(std::make_unique<Photo2Component>(x, juce::String::fromUTF8(name), path));
  v->layout();
}

void additem(t_photogrid *x, t_symbol *file) {
  if (x->controller) return;
  additemFile(x, file);
}

long acceptsdrag(t_photogrid *x) { return x->controller ? 0 : 1; }

void dragdrop(t_photogrid *x, t_object *drag) {
  if (x->controller || !drag) return;
  // Only the first item of the drag is taken.
  t_symbol *first = nullptr;
  if (method m = object_getmethod(drag, ps_getitemtext)) first = zel::invoke<t_symbol *>(m, drag, 0L);
  additemFile(x, first);
}

// Passes a message on to the controller, and does nothing without one or if it has no such method.
void controllerSays(t_photogrid *x, const char *verb, long a, void *b = nullptr, void *c = nullptr) {
  if (method m = methodOf(x->controller, verb)) zel::invoke(m, x->controller, a, b, c);
}

// Only presses count. A double click arrives as a press with 1 click and then one with 2, so the
// row is first selected and then opened.
void mouse(t_photogrid *x, long index, long clicks, long down) {
  if (!down) return;
  controllerSays(x, clicks >= 2 ? "results_itemdblclick" : "results_itemselected", index);
}

void mousetrack(t_photogrid *x, long index) { controllerSays(x, "results_displayinfo", index); }
void getdrag(t_photogrid *x, long index, t_object **out) { controllerSays(x, "results_getdrag", index, out); }

void gettextMethod(t_photogrid *x, long index, char **title, char **second) {
  char flag = 0;
  if (method m = methodOf(x->controller, "results_getitem"))
    zel::invoke(m, x->controller, index, 0L, title, (void *)nullptr, second, &flag);
}

// Repainting the playing item makes paintItem fetch its current picture, so this is how a preview
// advances.
void refreshpreview(t_photogrid *x) {
  PhotoGrid2Component *v = viewOf(x);
  if (!v) return;
  PhotoGrid2ContentComponent &c = v->content();
  if (c.playingIndex >= 0 && c.playingIndex < (int)c.items.size()) c.items[c.playingIndex]->repaint();
}

void contextmenu(t_photogrid *x, long index, long item) {
  if (method m = methodOf(x->controller, "results_contextmenu")) zel::invoke(m, x->controller, index, item);
}

void getcontextmenu(t_photogrid *x, long index, long *count, t_symbol ***entries) {
  if (method m = methodOf(x->controller, "results_getcontextmenu")) zel::invoke(m, x->controller, index, count, entries);
}

// Carries a 0 to switch the click screen off for the drag; dragend sends 1 to switch it on again.
void dragstart(t_photogrid *x) { controllerSays(x, "enableclickscreen", 0); }
void dragend(t_photogrid *x) { controllerSays(x, "enableclickscreen", 1); }

// At least one atom is allocated, so an empty selection still returns a valid array, with a count
// of 0.
t_zel_err selectedGet(t_photogrid *x, t_object *, long *argc, t_atom **argv) {
  std::vector<int> rows;
  if (PhotoGrid2Component *v = viewOf(x)) rows = v->content().selectedIndices();
  char made = 0;
  if (atom_alloc_array((long)std::max<size_t>(rows.size(), 1), argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  for (size_t i = 0; i < rows.size(); ++i) atom_setlong(*argv + i, rows[i]);
  *argc = (long)rows.size();
  return KERR_NONE;
}

t_zel_err selectedSet(t_photogrid *x, t_object *, long argc, t_atom *argv) {
  PhotoGrid2Component *v = viewOf(x);
  // The selection lives in the component, so without one the value is dropped and no error is
  // reported.
  if (!v) return KERR_NONE;
  std::vector<int> rows;
  for (long i = 0; i < argc; ++i) rows.push_back((int)atom_getlong(argv + i));
  v->content().setSelection(rows);
  return KERR_NONE;
}

// Has its own setter so that an open grid is laid out again at once.
t_zel_err itemsizeSet(t_photogrid *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->itemsize = atom_getlong(argv);
  relayout(x);
  return KERR_NONE;
}

void addOffset(t_class *c, const char *name, const char *type, long offset, method setter = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
}

void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

extern "C" void photogrid2_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("photogrid", asMethod(photogridNew), asMethod(photogridFree), sizeof(t_photogrid), nullptr,
                         atomtype_gimme, 0);
  // g_class is still null here, so a later call can try again.
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_fontattr);
  class_addmethod(c, asMethod(refresh), "refresh", 0);
  class_addmethod(c, asMethod(additem), "additem", atomtype_sym, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(patcherviewVis, "patcherview_vis");
  cant(patcherviewInvis, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(acceptsdrag, "acceptsdrag");
  cant(dragdrop, "dragdrop");
  cant(mouse, "mouse");
  cant(mousetrack, "mousetrack");
  cant(getdrag, "getdrag");
  cant(gettextMethod, "gettext");
  cant(refreshpreview, "refreshpreview");
  cant(contextmenu, "contextmenu");
  cant(getcontextmenu, "getcontextmenu");
  cant(dragstart, "dragstart");
  cant(dragend, "dragend");
  addOffset(c, "controllername", "symbol", offsetof(t_photogrid, controllername));
  addOffset(c, "imagesupplier", "object", offsetof(t_photogrid, imagesupplier));
  addColour(c, "bgcolor", offsetof(t_photogrid, bgcolor));
  addColour(c, "imagebgcolor", offsetof(t_photogrid, imagebgcolor));
  addOffset(c, "kind", "symbol", offsetof(t_photogrid, kind));
  addOffset(c, "itemsize", "long", offsetof(t_photogrid, itemsize), asMethod(itemsizeSet));
  addOffset(c, "centeringmode", "char", offsetof(t_photogrid, centeringmode));
  addOffset(c, "scalingmode", "char", offsetof(t_photogrid, scalingmode));
  addOffset(c, "playpreview", "char", offsetof(t_photogrid, playpreview));
  addOffset(c, "readpending", "char", offsetof(t_photogrid, readpending));
  addOffset(c, "multiselect", "char", offsetof(t_photogrid, multiselect));
  // Has no field in the box: both directions go through the component's selection.
  class_addattr(c, attribute_new("selected", ps_long, 0, asMethod(selectedGet), asMethod(selectedSet)));
  uibox_setdefaultsize(c, 200, 200);
  class_register(ps_box, c);
  Photo2ComponentCache::get();
  g_class = c;
}
