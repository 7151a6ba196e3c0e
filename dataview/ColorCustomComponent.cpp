// Colour cells: the value read from the client before every paint, the
// colour pop-up over a hidden well, and colour drags in and out. The proxy
// object turns the well's and the pop-up's notifications into calls on the
// cell; it forgets the cell before the cell goes.
#include "dataview/ColorCustomComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "zel/host/jdrag.h"
#include "zel/host/jgraphics_fill.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systime.h"

namespace nb = zel::dataview::links;

namespace {

// Room for the longest form read here, 12 atoms, with some to spare; readValue drops an answer
// that claims more.
constexpr long kValueRoom = 16;

t_class *g_proxyClass = nullptr;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Needs at least three atoms. With n = 3 the values 1.2, 0.5, -0.1 become 1, 0.5, 0 with alpha 1;
// the fourth atom is read only when n says it is there.
t_jrgba rgbaOf(const t_atom *a, long n) {
  t_jrgba c{1, 1, 1, 1};
  c.red = clamp01(atom_getfloat(a));
  c.green = clamp01(atom_getfloat(a + 1));
  c.blue = clamp01(atom_getfloat(a + 2));
  c.alpha = n > 3 ? clamp01(atom_getfloat(a + 3)) : 1.0;
  return c;
}

juce::Colour colourOf(const t_jrgba &c) { return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha); }

t_dictionary *dictionaryOf(const t_atom *a) {
  if (atom_gettype(a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == ps_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The one entry for messages from the well and the pop-up, both of which popUpColourSelector
// attaches to this proxy. A null cell means the cell is being destroyed, and the message is
// dropped.
void proxyNotify(t_colorcomponentproxy *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  ColorCustomComponent *cell = x->cell;
  if (!cell || !msg) return;
  if (msg == ps_colorchange) {
    if (data) cell->handleGradientColorChange(*static_cast<t_fillspec *>(data), x->inTransaction != 0);
  } else if (msg == ps_colorchange_dynamic) {
    cell->handleDynamicColorChangeNotification(static_cast<t_symbol *>(data));
  } else if (msg == ps_colorwell_begintransaction) {
    // Set before the cell is told, and cleared after it is told of the end. Gradient changes in
    // between see the flag and send no begin or end of their own, so a whole gesture reaches the
    // client as one change.
    x->inTransaction = 1;
    cell->wellBeganTransaction();
  } else if (msg == ps_colorwell_endtransaction) {
    cell->wellEndedTransaction();
    x->inTransaction = 0;
  } else if (msg == ps_popuphiding) {
    cell->popupHiding();
  } else if (msg == ps_free && sender && object_classname(sender) == ps_colorpopup) {
    // The well is attached as well and can also send "free", hence the class test in the
    // condition. From here clicks in the screen are ignored until another pop-up has been shown.
    x->popupFreed = 1;
    cell->popupFreed();
  }
}

void proxyClickInScreen(t_colorcomponentproxy *x) {
  if (x->cell && !x->popupFreed) x->cell->clickInScreen();
}

void *proxyNew(ColorCustomComponent *cell) {
  auto *x = static_cast<t_colorcomponentproxy *>(object_alloc(g_proxyClass));
  if (!x) return nullptr;
  x->cell = cell;
  x->hidTime = 0;
  x->inTransaction = 0;
  x->popupFreed = 0;
  return x;
}

void registerProxyClass() {
  if (g_proxyClass) return;
  t_class *c = class_new("colorcomponentproxy", zel::asMethod(proxyNew), nullptr, sizeof(t_colorcomponentproxy),
                         nullptr, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(proxyNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(proxyClickInScreen), "clickinscreen", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_proxyClass = c;
}

}  // namespace

ColorCustomComponent::ColorCustomComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : DataTableComponent(owner, flags, option), themeName_(ps_) {
  fill_.type = 0;
  fill_.color = t_jrgba{1, 1, 1, 1};
  fill_.color1 = fill_.color2 = fill_.color;
  // The class has to be registered before object_new looks it up by name on the next line.
  registerProxyClass();
  proxy_ = static_cast<t_colorcomponentproxy *>(object_new(ps_nobox, ps_colorcomponentproxy, this));
}

ColorCustomComponent::~ColorCustomComponent() {
  // No notification may reach this cell from here on.
  if (proxy_) proxy_->cell = nullptr;
  // Pop-up and well go while the proxy still exists: freePopup and freeWell detach them through
  // it, and forgetPopupAndScreen compares the click screen's target with it.
  freePopup();
  freeWell();
  forgetPopupAndScreen();
  if (proxy_) freeobject(&proxy_->ob);
  proxy_ = nullptr;
}

//==============================================================================
void ColorCustomComponent::setState() { readValue(); }

// The atom count tells the form of the value: 3 or 4 is a plain colour, 5 a colour that may also
// take a theme colour, 12 a theme colour, and 1 or 2 a gradient dictionary. Any other answer
// leaves the cell as it was.
void ColorCustomComponent::readValue() {
  t_object *cl = nullptr;
  t_symbol *col = nullptr;
  if (!address(&cl, &col)) return;
  t_atom a[kValueRoom];
  std::memset(a, 0, sizeof a);
  // The count given is the room: the theme-colour form takes 12 atoms.
  t_atom_long count = kValueRoom;
  object_method(cl, ps_getcellvalue, col, rowRefOrLookUp(), &count, a);
  if (count < 0 || count > kValueRoom) return;
  if (count >= 3 && count <= 5) {
    // The fifth atom is not read; its presence alone gives kind 1.
    kind_ = count == 5 ? 1 : 0;
    themeOn_ = false;
    colour_ = rgbaOf(a, count);
  } else if (count == 12) {
    handleDynamicColorValue(a);
  } else if ((count == 1 || count == 2) && dictionaryOf(a)) {
    t_dictionary *d = dictionaryOf(a);
    gradient_ = true;
    kind_ = count == 2 ? 1 : 0;
    fillspec_fromdictionary(d, &fill_);
    long n = 0;
    t_atom *dyn = nullptr;
    // A gradient may carry the 12-atom theme form inside its dictionary. handleDynamicColorValue
    // then raises the kind to 2, over the 0 or 1 set from the count.
    if (dictionary_hasentry(d, ps_dynamiccolor) && dictionary_getatoms(d, ps_dynamiccolor, &n, &dyn) == KERR_NONE &&
        dyn && n >= 12)
      handleDynamicColorValue(dyn);
  } else {
    return;
  }
  if (well_) updateWell(a, count);
}

// Reads 12 atoms: 0 to 3 the cell's own colour, 4 the theme name, 5 the on flag, 6 to 9 the
// theme's colour, 10 the readable name, 11 the gradient fill flag. The caller must have checked
// the count.
void ColorCustomComponent::handleDynamicColorValue(const t_atom *a) {
  colour_ = rgbaOf(a, 4);
  themeName_ = atom_getsym(a + 4);
  if (!themeName_) themeName_ = ps_;
  const bool on = atom_getlong(a + 5) == 1;
  // The fill flag is taken over only when the theme colour goes from off to on, and a negative
  // atom 11 leaves it alone. While the theme stays on, later values do not change it.
  if (on && !themeOn_) {
    if (atom_getlong(a + 11) >= 0) themeGradientFill_ = atom_getlong(a + 11) != 0;
  } else if (!on && themeOn_) {
    themeGradientFill_ = false;
  }
  themeOn_ = on;
  themeColour_ = rgbaOf(a + 6, 4);
  t_symbol *human = atom_getsym(a + 10);
  // An empty readable name is kept as null, so that paint falls back to the theme name.
  humanName_ = human && human->s_name[0] ? human : nullptr;
  kind_ = 2;
}

void ColorCustomComponent::updateWell(const t_atom *value, long count) {
  if (gradient_) {
    // The well's third argument, notify, stays 0: the cell only shows the
    // value it was given, which no client needs to hear back.
    object_method(well_, ps_set, &fill_, reinterpret_cast<void *>((intptr_t)(kind_ == 2 ? !themeOn_ : 1)), nullptr);
    if (kind_ == 2 && themeOn_) object_attr_setlong(well_, ps_dynamiccolor_on, 1);
  } else if (kind_ == 2 && themeOn_) {
    // This branch is reached with the 12-atom form; the well takes its first six: colour, theme
    // name and on flag.
    t_atom six[6];
    std::copy(value, value + std::min<long>(6, count), six);
    object_method_typed(well_, ps_dynamiccolor, 6, six, nullptr);
    if (popup_) object_method(popup_, ps_update_dynamic);
  } else {
    t_atom c[4];
    atom_setfloat(c, colour_.red);
    atom_setfloat(c + 1, colour_.green);
    atom_setfloat(c + 2, colour_.blue);
    atom_setfloat(c + 3, colour_.alpha);
    object_attr_setvalueof(well_, ps_color, 4, c);
  }
}

bool ColorCustomComponent::returnKeyPressed() {
  popUpColourSelector();
  return true;
}

// Must run while owner_ is still usable, because the pop-up cell and the click screen are cleared
// through it.
void ColorCustomComponent::ownerClosing(bool) {
  freePopup();
  freeWell();
  forgetPopupAndScreen();
}

//==============================================================================
juce::Rectangle<float> ColorCustomComponent::swatchArea() const {
  // The swatch grows with the cell up to 180: a width of 100 gives 92, 187 gives 179, and from 188
  // on it stays at 180. Cells narrower than 8 or lower than 6 get an empty area, not a negative
  // one.
  const float w = getWidth() < 188 ? (float)getWidth() - 8.f : 180.f;
  return {4.f, 3.f, std::max(0.f, w), std::max(0.f, (float)getHeight() - 6.f)};
}

juce::Colour ColorCustomComponent::shownColour() const {
  return colourOf(kind_ == 2 && themeOn_ ? themeColour_ : colour_);
}

void ColorCustomComponent::paint(juce::Graphics &g) {
  // Reading here means a plain repaint is enough to show a client's new value; an open well is
  // brought up to date by the same call.
  readValue();
  const auto area = swatchArea();
  const float w = area.getWidth(), h = area.getHeight(), radius = h / 2.f;
  const juce::Colour shown = shownColour();
  if (gradient_) {
    juce::FillType fill;
    jgraphics_filltype_from_fillspec(&fill_, area.getX(), area.getY(), w, h, fill);
    g.setFillType(fill);
  } else if (shown.getFloatAlpha() >= 1.f) {
    g.setColour(shown);
  } else {
    // A translucent colour is laid over black and over white, split along the rising diagonal. The
    // gradient's line is at right angles to that diagonal and very short, which makes the split
    // look sharp. For a swatch of 180 by 18 the centre is (94, 12) and the line runs from (93.82,
    // 10.2) to (94.18, 13.8).
    const float cx = w / 2.f + 4.f, cy = h / 2.f + 3.f;
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.overlaidWith(shown), cx - 0.01f * h, cy - 0.01f * w,
                                           juce::Colours::white.overlaidWith(shown), cx + 0.01f * h, cy + 0.01f * w,
                                           false));
  }
  g.fillRoundedRectangle(area, radius);
  // A drag over the cell wins over an open pop-up.
  const char *outline = dragHover_ ? "patcher_box_selection" : popupOpen_ ? "text_editingcolor" : "zelwindow_posttext";
  g.setColour(zel::uikit::themeColour(outline));
  g.drawRoundedRectangle(area, radius, dragHover_ || popupOpen_ ? 2.f : 1.f);
  if (kind_ == 2 && themeOn_ && owner_) {
    juce::Font f = owner_->getCellFont();
    f = f.withHeight(f.getHeight() * 0.93f).boldened();
    juce::Colour ink = shown.getPerceivedBrightness() < 0.6f ? juce::Colours::white.darker(0.15f)
                                                             : juce::Colours::black.brighter(0.25f);
    ink = ink.withAlpha(isEnabled() ? 1.f : 0.5f);
    t_symbol *text = humanName_ ? humanName_ : themeName_;
    g.setFont(f);
    g.setColour(ink);
    g.drawText(juce::String::fromUTF8(text->s_name), juce::Rectangle<float>(10.f, 3.f, w - 12.f, h),
               juce::Justification::centredLeft, true);
  }
  // The base class paints last, so whatever it draws lies over the swatch.
  DataTableComponent::paint(g);
}

//==============================================================================
void ColorCustomComponent::sendBegin() {
  if (!owner_) return;
  inChange_ = true;
  owner_->notifyBeginChange(section_, row_, column_);
}

void ColorCustomComponent::sendEnd() {
  if (!owner_) return;
  inChange_ = false;
  owner_->notifyEndChange(section_, row_, column_);
}

void ColorCustomComponent::freePopup() {
  t_object *p = popup_;
  if (!p) return;
  // Cleared before the pop-up is freed, so a call that comes back in meanwhile finds nothing to
  // free. Detaching first keeps the pop-up's own "free" from reaching proxyNotify.
  popup_ = nullptr;
  if (proxy_) object_detach_byptr(&proxy_->ob, p);
  freeobject(p);
  popupOpen_ = false;
}

void ColorCustomComponent::freeWell() {
  t_object *w = well_, *patcher = wellPatcher_;
  well_ = nullptr;
  wellPatcher_ = nullptr;
  if (w && proxy_) object_detach_byptr(&proxy_->ob, w);
  // The well goes with its patcher.
  if (patcher) freeobject(patcher);
}

void ColorCustomComponent::forgetPopupAndScreen() {
  if (!owner_) return;
  // Both are cleared only if they belong to this cell; another cell may have opened its pop-up
  // since.
  if (owner_->getCellWithPopup() == this) owner_->setCellWithPopup(nullptr);
  if (auto *screen = owner_->getClickScreen(); screen && proxy_ && screen->getTarget() == &proxy_->ob)
    owner_->removeClickScreen();
}

void ColorCustomComponent::popUpColourSelector() {
  if (!proxy_ || !owner_) return;
  const uint32_t now = systime_ms();
  // A click that hides the pop-up may land on this same cell and would open it again at once, so
  // opening is refused for half a second. The unsigned difference survives the clock's wrap: now
  // 100 and hidTime 4294967200 give 196.
  if (proxy_->hidTime && now - proxy_->hidTime < 500) return;
  // A pop-up left from before goes with its well.
  freePopup();
  freeWell();
  // The well needs a patcher to live in. This one exists only for that, and the well sits in it
  // hidden and off to the side.
  wellPatcher_ = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  if (!wellPatcher_) return;
  well_ = newobject_sprintf(wellPatcher_,
                            "@zelclass colorwell @patching_rect -100 -100 10 10 @colorattrname %s @bgcolor 0 0 0 1 "
                            "@preview default @captiontext %s @draggable 0 @dragrole color @isfillattr %ld @hidden 1",
                            option_->s_name[0] ? option_->s_name : "\"\"", "\"\"", (long)(gradient_ ? 1 : 0));
  if (!well_) {
    // Frees the patcher too, although there is no well.
    freeWell();
    return;
  }
  if (kind_ == 1 || kind_ == 2) {
    object_method(well_, ps_enabledynamiccolor, themeName_, reinterpret_cast<void *>((intptr_t)themeOn_));
    if (themeGradientFill_) object_attr_setlong(well_, ps_dynamiccolor_fillgradient, 1);
  }
  object_attach_byptr_register(&proxy_->ob, well_, ps_nobox);
  owner_->addClickScreen(&proxy_->ob);
  if (gradient_) {
    object_method(well_, ps_set, &fill_, reinterpret_cast<void *>((intptr_t)1), nullptr);
    if (kind_ == 2 && themeOn_) object_attr_setlong(well_, ps_dynamiccolor_on, 1);
  } else {
    t_atom c[4];
    atom_setfloat(c, colour_.red);
    atom_setfloat(c + 1, colour_.green);
    atom_setfloat(c + 2, colour_.blue);
    atom_setfloat(c + 3, colour_.alpha);
    object_attr_setvalueof(well_, ps_color, 4, c);
  }
  // The flags add up: a gradient cell of kind 2 with the theme fill gives 8 + 16 + 32 = 56, a
  // plain cell of kind 0 gives 0.
  const long flags = (gradient_ ? 8 : 0) + (kind_ == 1 || kind_ == 2 ? 16 : 0) + (themeGradientFill_ ? 32 : 0);
  popup_ = static_cast<t_object *>(object_new(ps_nobox, ps_colorpopup, well_, reinterpret_cast<void *>(0),
                                              reinterpret_cast<void *>((intptr_t)flags)));
  if (!popup_) {
    // Without a pop-up there is nothing to choose with: no screen, no well.
    freeWell();
    forgetPopupAndScreen();
    return;
  }
  object_attach_byptr_register(&proxy_->ob, popup_, ps_nobox);
  const auto r = getScreenBounds();
  t_atom args[6];
  atom_setobj(args, owner_->getPatcherView());
  atom_setobj(args + 1, owner_->getPatcherView());
  atom_setfloat(args + 2, r.getX());
  atom_setfloat(args + 3, r.getY());
  atom_setfloat(args + 4, r.getWidth());
  atom_setfloat(args + 5, r.getHeight());
  object_method_typed(popup_, ps_show, 6, args, nullptr);
  // Showing can send notifications, and popupFreed sets popup_ to null; a pop-up that is already
  // gone must not be marked as open.
  if (!proxy_ || !popup_) return;
  // Lets proxyClickInScreen through again after an earlier pop-up was freed.
  proxy_->popupFreed = 0;
  owner_->setCellWithPopup(this);
  inChange_ = false;
  popupOpen_ = true;
  repaint();
}

//==============================================================================
void ColorCustomComponent::wellBeganTransaction() {
  if (!inChange_) sendBegin();
}

void ColorCustomComponent::wellEndedTransaction() {
  if (inChange_) sendEnd();
}

// Closes a change still open, so the client is not left waiting for its end. The pop-up and well
// objects stay until the next opening, a click in the screen or the closing of the owner frees
// them.
void ColorCustomComponent::popupHiding() {
  if (inChange_) sendEnd();
  popupOpen_ = false;
  repaint();
  // At least 1, because 0 stands for "not hidden yet" in popUpColourSelector.
  if (proxy_) proxy_->hidTime = std::max<uint32_t>(1, systime_ms());
  if (owner_ && proxy_)
    if (auto *screen = owner_->getClickScreen(); screen && screen->getTarget() == &proxy_->ob) owner_->removeClickScreen();
}

void ColorCustomComponent::popupFreed() {
  // Only forgotten, not freed: this runs while the pop-up is already being freed.
  popup_ = nullptr;
  popupOpen_ = false;
}

void ColorCustomComponent::clickInScreen() {
  freePopup();
  freeWell();
  forgetPopupAndScreen();
  repaint();
}

// Sends four atoms, or six with theme name and on flag for kind 2, so kind_ must be right before
// the call. The colour sent is the cell's own even while a theme colour is on.
void ColorCustomComponent::handleColorChange(const t_jrgba &c, bool on, t_symbol *name) {
  if (!owner_) return;
  t_atom a[6];
  atom_setfloat(a, c.red);
  atom_setfloat(a + 1, c.green);
  atom_setfloat(a + 2, c.blue);
  atom_setfloat(a + 3, c.alpha);
  long n = 4;
  if (kind_ == 2) {
    atom_setsym(a + 4, name ? name : ps_);
    atom_setlong(a + 5, on ? 1 : 0);
    n = 6;
  }
  owner_->setSectionCellValues(section_, row_, column_, n, a);
  repaint();
}

void ColorCustomComponent::handleGradientColorChange(const t_fillspec &fill, bool inTransaction) {
  // Calls to the owner may delete this cell, so the pointer is tested after each one before a
  // member is touched.
  juce::Component::SafePointer<ColorCustomComponent> self(this);
  if (!inTransaction && !inChange_) sendBegin();
  if (!self) return;
  colour_ = fill.color;
  // Choosing a colour by hand switches the theme colour off but keeps its name.
  themeOn_ = false;
  handleColorChange(colour_, false, themeName_);
  if (!self) return;
  // A gradient cell sends a second value after the plain colour: the whole fill as one dictionary
  // atom, the form readValue knows by its count of 1.
  if (gradient_ && owner_) {
    fill_ = fill;
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&fill_, d);
    t_atom a;
    atom_setobj(&a, d);
    owner_->setSectionCellValues(section_, row_, column_, 1, &a);
    if (!self) return;
    repaint();
  }
  if (!inTransaction && inChange_) sendEnd();
}

void ColorCustomComponent::handleDynamicColorChangeNotification(t_symbol *name) {
  if (!name || !name->s_name[0]) return;
  juce::Component::SafePointer<ColorCustomComponent> self(this);
  // Choosing the theme colour that is already on sends nothing; the value is just read again.
  if (!(kind_ == 2 && themeOn_ && themeName_ == name)) {
    sendBegin();
    if (!self) return;
    // The kind is set first because handleColorChange reads it to decide on six atoms.
    kind_ = 2;
    themeOn_ = true;
    themeName_ = name;
    t_symbol *human = dynamiccolor_colorname_to_humanname(name);
    humanName_ = human && human->s_name[0] ? human : nullptr;
    dynamiccolor_rgba_from_colorname(&themeColour_, name);
    handleColorChange(colour_, true, name);
    if (!self) return;
    sendEnd();
    if (!self) return;
  }
  // The client has the last word: whatever it made of the change is read back and shown.
  readValue();
  repaint();
}

//==============================================================================
void ColorCustomComponent::mouseDown(const juce::MouseEvent &) {
  if (owner_ && owner_->isCellMenuShowing()) owner_->inputAttemptWhenModal();
}

juce::Image ColorCustomComponent::createColorBox() const {
  // At least one pixel, so a cell without height still gives a valid image.
  const int side = std::max(1, getHeight());
  juce::Image img(juce::Image::ARGB, side, side, true);
  {
    juce::Graphics g(img);
    g.setColour(shownColour());
    g.fillRect(0, 0, side, side);
    g.setColour(juce::Colours::black);
    g.drawRect(0, 0, side, side, 1);
  }
  img.multiplyAllAlphas(0.9f);
  return img;
}

void ColorCustomComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!e.mouseWasDraggedSinceMouseDown() || gradient_ || dragStarted_) return;
  // Set before the drag is known to work, so a failed start is not tried again at every move;
  // mouseUp clears it.
  dragStarted_ = true;
  const t_jrgba rgba = kind_ == 2 && themeOn_ ? themeColour_ : colour_;
  const juce::String description = juce::String::fromUTF8(
      jdrag_color_tostring(option_, kind_ == 2, themeName_, themeOn_, rgba.red, rgba.green, rgba.blue, rgba.alpha));
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  if (description.isEmpty() || !container) return;
  // The first term is the cell's own origin, (0, 0) in local terms, so the offset is the mouse
  // position negated. With the mouse at (30, 8) it is (-30, -8), which puts the image at the
  // cell's top left corner.
  const juce::Point<int> offset = getLocalPoint(nullptr, getScreenPosition()) - e.getPosition();
  container->startDragging(description, this, juce::ScaledImage(createColorBox()), true, &offset);
}

void ColorCustomComponent::mouseUp(const juce::MouseEvent &e) {
  // The end of a drag must not count as a click, even when the drag was refused, as it is for
  // gradients.
  const bool dragged = dragStarted_ || e.mouseWasDraggedSinceMouseDown();
  dragStarted_ = false;
  if (dragged) return;
  if (owner_ && owner_->isCellMenuShowing()) {
    owner_->inputAttemptWhenModal();
    return;
  }
  juce::Component::SafePointer<ColorCustomComponent> self(this);
  notifyClicked();
  // notifyClicked may have deleted the cell.
  if (self) popUpColourSelector();
}

//==============================================================================
// Drags that carry an attribute are refused: their drop would give no colour,
// so they must not show the accepting outline either.
bool ColorCustomComponent::acceptsDrag(const juce::String &description, _jdrag **out) const {
  _jdrag *drag = jdrag_fromstring(description.toRawUTF8());
  if (!drag) return false;
  // Tested before the colour role, so a drag that has both is refused. The out pointer is written
  // only on success.
  if (jdrag_matchdragrole(drag, ps_attribute, 1)) return false;
  if (!jdrag_matchdragrole(drag, ps_color, 1)) return false;
  *out = drag;
  return true;
}

bool ColorCustomComponent::isInterestedInDragSource(const SourceDetails &d) {
  _jdrag *drag = jdrag_fromstring(d.description.toString().toRawUTF8());
  if (!drag) return false;
  zel::uikit::drag::clearActions(drag);
  return acceptsDrag(d.description.toString(), &drag);
}

void ColorCustomComponent::itemDragEnter(const SourceDetails &) {
  dragHover_ = true;
  repaint();
}

void ColorCustomComponent::itemDragExit(const SourceDetails &) {
  dragHover_ = false;
  repaint();
}

void ColorCustomComponent::itemDropped(const SourceDetails &d) {
  juce::Component::SafePointer<ColorCustomComponent> self(this);
  // Every early way out goes through here to take the hover outline off, unless the cell itself is
  // gone.
  auto finish = [&] {
    if (!self) return;
    dragHover_ = false;
    repaint();
  };
  _jdrag *drag = nullptr;
  // Accepted: no item is an attribute and one is a colour.
  if (!acceptsDrag(d.description.toString(), &drag)) return finish();
  t_object *o = jdrag_getobject(drag, 0);
  if (!o) return finish();
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(o, ps_color, &count, &atoms) != KERR_NONE || !atoms || count < 3) {
    // An answer with fewer than three atoms still has to be freed.
    if (atoms) sysmem_freeptr(atoms);
    return finish();
  }
  t_jrgba c = rgbaOf(atoms, count);
  sysmem_freeptr(atoms);
  bool on = themeOn_;
  t_symbol *name = themeName_;
  // Only a drag with dynamic mode set replaces the theme name, flag and colour; otherwise the
  // cell's current ones are passed on. They reach the client only when the cell is of kind 2.
  if (object_attr_getlong(o, ps_dynamic_mode)) {
    t_symbol *dn = object_attr_getsym(o, ps_dynamic_name);
    name = dn ? dn : ps_;
    t_symbol *human = dynamiccolor_colorname_to_humanname(name);
    humanName_ = human && human->s_name[0] ? human : nullptr;
    on = object_attr_getlong(o, ps_dynamic_on) != 0;
    dynamiccolor_rgba_from_colorname(&themeColour_, name);
    themeName_ = name;
    themeOn_ = on;
  }
  colour_ = c;
  // Begin, value and end are sent in this order, with the state already updated, so a repaint from
  // within finds the new colour.
  if (!inChange_) sendBegin();
  if (!self) return;
  handleColorChange(c, on, name);
  if (!self) return;
  sendEnd();
  finish();
}
