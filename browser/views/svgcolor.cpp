// See svgcolor.h.
#include "browser/views/svgcolor.h"
#include "browser/views/svgcolor_testing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/views/views_neighbours_internal.h"
#include "dataview/uiboxes.h"
#include "zel/host/jsvg.h"
#include "patcherview/BoxComponent.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/post.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/value_registry.h"

namespace {

// Set at the very end of svgcolor_initclass, so a non-null value means the class is complete and
// registered; svgcolorNew allocates from it.
t_class *g_class = nullptr;

using zel::asMethod;

// Indexed by SvgRemapState, so the order must follow that enum. remapMessage prints these names
// and clear matches its argument against them.
const char *const kRemapMessages[kRemapStates] = {"remap_global", "remap_mouseover", "remap_mousedown", "remap_on",
                                                  "remap_off"};

juce::Colour colourOf(const double *c) {
  auto byte = [](double d) { return (juce::uint8)std::lround(std::clamp(d, 0.0, 1.0) * 255.0); };
  return juce::Colour(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

// A view may delete its component before the box hears of it; the SafePointer is then null and the
// entry is skipped.
template <typename F>
void eachView(t_svgcolor *x, F f) {
  for (auto &entry : *x->views)
    if (SvgButtonComponent *c = entry.second.getComponent()) f(*c);
}

void repaintAll(t_svgcolor *x) {
  eachView(x, [](SvgButtonComponent &c) { c.repaint(); });
}

// The source colour is the key of a table: a known source gets its target replaced, a new one is
// appended. Sources are compared byte by byte, so 0.1 and 0.1000001 are two entries even though
// colourOf turns both into the same byte.
void setRemap(t_svgcolor *x, int state, const double *source, const double *target) {
  SvgRemapTable &t = x->tables[state];
  int i = 0;
  while (i < t.count && std::memcmp(t.source[i], source, sizeof t.source[i]) != 0) ++i;
  if (i == t.count) {
    // A full table (8 entries) drops a new source without a message or a repaint, while the
    // targets of its existing sources can still be changed.
    if (t.count >= kSvgRemapEntries) return;
    ++t.count;
  }
  std::memcpy(t.source[i], source, sizeof t.source[i]);
  std::memcpy(t.target[i], target, sizeof t.target[i]);
  repaintAll(x);
}

// The first four numbers are the source colour, the next four its target; anything after the
// eighth is ignored.
void remapMessage(t_svgcolor *x, int state, long argc, t_atom *argv) {
  if (argc < 8 || !argv) {
    object_error(&x->box.ob, "%s requires 8 arguments", kRemapMessages[state]);
    return;
  }
  double v[8];
  for (int i = 0; i < 8; ++i) v[i] = atom_getfloat(argv + i);
  setRemap(x, state, v, v + 4);
}

// A message handler is not told which message called it, so each state gets an instance of its own
// with the state built in.
template <int State>
void remap(t_svgcolor *x, t_symbol *, long argc, t_atom *argv) {
  remapMessage(x, State, argc, argv);
}

// The attribute carries a target only. It is paired with the source of the table's first entry, or
// with 0 0 0 0 when the table is empty, which then becomes entry 0. Setting it again therefore
// changes that same entry instead of adding one. A value that is not exactly four atoms is ignored
// without an error.
template <int State>
t_zel_err remapAttrSet(t_svgcolor *x, t_object *, long argc, t_atom *argv) {
  if (argc != 4 || !argv) return KERR_NONE;
  const SvgRemapTable &t = x->tables[State];
  // A copy rather than a pointer into the table, since setRemap copies the source back into the
  // matching entry and memcpy must not be given overlapping memory.
  double source[4] = {0, 0, 0, 0};
  if (t.count > 0) std::memcpy(source, t.source[0], sizeof source);
  double target[4];
  for (int i = 0; i < 4; ++i) target[i] = atom_getfloat(argv + i);
  setRemap(x, State, source, target);
  return KERR_NONE;
}

}  // namespace

// ---- the component ----

SvgButtonComponent::SvgButtonComponent(t_svgcolor *b, t_object *v, t_symbol *filename)
    : box(b), view(v), file(filename) {
  // A click on the button leaves the keyboard focus where it was.
  setMouseClickGrabsKeyboardFocus(false);
  setWantsKeyboardFocus(false);
  setFile(filename);
}

SvgButtonComponent::~SvgButtonComponent() { stopTimer(); }

// The drawable is borrowed from the SVG cache and is not deleted here. It is cleared first so that
// an empty name leaves it null, which makes paint draw nothing. The remapper is bound to one
// drawable, so it is made anew with each file.
void SvgButtonComponent::setFile(t_symbol *name) {
  file = name;
  drawable_ = nullptr;
  if (file && *file->s_name) jsvg_load_drawable(file, &drawable_);
  remapper_ = std::make_unique<DrawableRemapper>(drawable_);
  repaint();
}

// The cache entry has to go before setFile asks for the same name again, or the picture already
// held could come back.
void SvgButtonComponent::reload() {
  if (file && *file->s_name) jsvg_uncache_drawable(file);
  setFile(file);
}

// Both starting and stopping reset the opacity to 1, so a button stopped halfway through a fade
// does not stay faint.
void SvgButtonComponent::startPulsing(bool on) {
  opacity = 1.0f;
  opacityStep = 0.05f;
  if (on)
    startTimer(50);
  else
    stopTimer();
  repaint();
}

// Ten ticks of 0.05 take the opacity from 1.0 down to 0.5, where the step changes sign, and ten
// more bring it back: one cycle is 20 ticks of 50 ms, about a second. Overshooting a limit would
// matter, since the step back from 0.45 lands near 0.5 again and could flip the direction a second
// time.
void SvgButtonComponent::timerCallback() {
  opacity -= opacityStep;
  // Float steps drift: the limits are met within a hair.
  if (opacity <= 0.5f + 1e-4f || opacity >= 1.0f - 1e-4f) opacityStep = -opacityStep;
  repaint();
}

// The global entries are always loaded, then those of one state table. A table without entries
// passes the choice on: pressed and over with an empty mouse-down table gives mouse over, and an
// on button whose on table is empty gives off. Off is the last resort, even when empty itself.
int SvgButtonComponent::chooseRemaps() {
  remapper_->clear();
  auto give = [this](const SvgRemapTable &t) {
    for (int i = 0; i < t.count; ++i) remapper_->setMapColor(colourOf(t.source[i]), colourOf(t.target[i]));
  };
  give(box->tables[kRemapGlobal]);
  int chosen = -1;
  // Counts as empty while nothing is chosen, which lets the tests below run as one chain.
  auto entries = [&] { return chosen >= 0 ? box->tables[chosen].count : 0; };
  if (pressed) chosen = kRemapMouseDown;
  if ((entries() == 0 || !pressed) && over) chosen = kRemapMouseOver;
  // The on state also wins when the pointer is not over the button, even if it is pressed and the
  // mouse-down table has entries.
  if ((entries() == 0 || !over) && onState) chosen = kRemapOn;
  // Also catches the case where nothing was chosen, so the index used below is never -1.
  if (entries() == 0) chosen = kRemapOff;
  give(box->tables[chosen]);
  return chosen;
}

void SvgButtonsTesting::setPointer(SvgButtonComponent &button, bool pressed, bool over) {
  button.pressed = pressed;
  button.over = over;
}

// A 100 x 60 button with a border of 5 leaves 90 x 50; kept square it becomes 50 x 50 at (5, 5),
// against the top left corner and not centred. A border wider than half the button gives an empty
// rectangle instead of a negative one.
juce::Rectangle<float> SvgButtonComponent::targetArea() const {
  const float b = (float)box->bordersize;
  float w = getWidth() - 2 * b, h = getHeight() - 2 * b;
  if (keepSquare) w = h = std::min(w, h);
  return {b, b, std::max(0.0f, w), std::max(0.0f, h)};
}

// Draws a recoloured copy, so the cached drawable keeps its own colours for the next choice of
// remaps. The remaps must be chosen before the copy is made.
void SvgButtonComponent::paint(juce::Graphics &g) {
  if (!drawable_) return;
  remapper_->setDrawable(drawable_);
  chooseRemaps();
  std::unique_ptr<juce::Drawable> copy = remapper_->createRemappedCopy();
  if (!copy) return;
  auto *composite = dynamic_cast<juce::DrawableComposite *>(drawable_);
  // Only a composite has a content area; any other drawable falls back to its bounds.
  const bool useContent = contentArea && composite;
  const juce::Rectangle<float> source = useContent ? composite->getContentArea() : drawable_->getDrawableBounds();
  // Without a size there is nothing to scale from.
  if (source.isEmpty()) return;
  const juce::AffineTransform t =
      juce::RectanglePlacement(juce::RectanglePlacement::centred).getTransformToFit(source, targetArea());
  // Here the transform goes on the graphics context, so that the clip can be given in the
  // picture's own coordinates. The clip is rounded outwards to whole units and cuts off what lies
  // outside the content area; the other branch does not clip.
  if (useContent) {
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(t);
    g.reduceClipRegion(source.getSmallestIntegerContainer());
    copy->draw(g, opacity);
  } else {
    copy->draw(g, opacity, t);
  }
}

// The component lies inside its box's component, so the hint is taken from the nearest
// BoxComponent above it.
juce::String SvgButtonComponent::getTooltip() {
  if (auto *b = findParentComponentOfClass<BoxComponent>()) return b->getTooltip();
  return {};
}

// As in the other pointer handlers, the notification comes last: its listeners run arbitrary code,
// and no member is touched after it.
void SvgButtonComponent::mouseEnter(const juce::MouseEvent &) {
  over = true;
  repaint();
  object_notify(box, ps_mouseenter, nullptr);
}

void SvgButtonComponent::mouseExit(const juce::MouseEvent &) {
  over = false;
  repaint();
  object_notify(box, ps_mouseleave, nullptr);
}

void SvgButtonComponent::mouseDown(const juce::MouseEvent &) {
  pressed = true;
  dragged_ = false;
  repaint();
  object_notify(box, ps_mousedown, nullptr);
}

// Starts at most one drag per press, as dragging_ stays set until the release. dragged_ is set
// before the draggable test, so moving a button that cannot be dragged still keeps the release
// from counting as a click.
void SvgButtonComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!e.mouseWasDraggedSinceMouseDown()) return;
  dragged_ = true;
  if (!box->draggable || dragging_) return;
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  if (!container || container->isDragAndDropActive()) return;
  const juce::String description = zel::views::dragDescription({&box->box.ob});
  if (description.isEmpty()) return;
  // At least 1 x 1, since an image cannot have a zero side.
  juce::Image image(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()), true);
  {
    juce::Graphics g(image);
    g.fillAll(juce::Colour(83, 88, 95));
    paintEntireComponent(g, false);
  }
  image.multiplyAllAlphas(0.9f);
  dragging_ = true;
  const juce::Point<int> grab = e.getMouseDownPosition();
  container->startDragging(description, this, juce::ScaledImage(image), true, &grab);
}

// Only a release without a drag is a click: it flips the state in toggle mode and sends the
// mouse-up notification. A drag clears the press and does neither.
void SvgButtonComponent::mouseUp(const juce::MouseEvent &e) {
  pressed = false;
  dragging_ = false;
  const bool wasDragged = dragged_ || e.mouseWasDraggedSinceMouseDown();
  if (toggleMode && !wasDragged) onState = !onState;
  repaint();
  if (!wasDragged) object_notify(box, ps_mouseup, nullptr);
}

// ---- the box ----

namespace {

void *svgcolorNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_svgcolor *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Made before anything else can run: the failure path below ends in svgcolorFree, and the
  // attribute setters called by attr_dictionary_process walk this map.
  x->views = new std::unordered_map<t_object *, juce::Component::SafePointer<SvgButtonComponent>>(101);
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Defaults come before attr_dictionary_process, so that values in the dictionary replace them.
  x->filename = x->dataname = ps_;
  x->dragrole = ps_object;
  x->draggable = 1;
  x->visible = 1;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// The map outlives jbox_free, so that a freepatcherview arriving during it can still erase its
// entry.
void svgcolorFree(t_svgcolor *x) {
  if (x->dictionary) dictobj_release(x->dictionary);
  x->dictionary = nullptr;
  jbox_free(&x->box.ob);
  delete x->views;
  x->views = nullptr;
}

// The view takes over the component; the map keeps only a SafePointer for the box's own messages.
// State and modes are copied from the box here, so a view opened later starts like the others.
void newpatcherview(t_svgcolor *x, t_object *view) {
  auto *c = new SvgButtonComponent(x, view, x->filename);
  c->toggleMode = x->togglemode != 0;
  c->onState = x->state != 0;
  c->keepSquare = x->freesize == 0;
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  (*x->views)[view] = c;
  // A late view joins in from full opacity, so its fade need not be in step with the older ones.
  if (x->pulsating) c->startPulsing(true);
}

// Only forgets the entry; the component is the view's to delete.
void freepatcherview(t_svgcolor *x, t_object *view) { x->views->erase(view); }
void nothing(t_svgcolor *, t_object *) {}

// Any non-zero number means on: 5 is stored as 5 and shown as on. Only views whose state differs
// are repainted.
void svgInt(t_svgcolor *x, t_atom_long n) {
  x->state = n;
  eachView(x, [n](SvgButtonComponent &c) {
    if (c.onState != (n != 0)) {
      c.onState = n != 0;
      c.repaint();
    }
  });
  jbox_redraw(&x->box.ob);
}

void pulsate(t_svgcolor *x, t_atom_long flag) {
  // Reduced to 0 or 1 before it is compared, so 2 after 1 is no change and does not restart the
  // fade; a plain cast to char would also turn 256 into 0.
  const char on = flag != 0;
  if (on == x->pulsating) return;
  x->pulsating = on;
  eachView(x, [on](SvgButtonComponent &c) { c.startPulsing(on); });
}

// Without a name, all tables are emptied. Otherwise the name is that of a message, such as
// "remap_on", and an unknown one empties nothing. Resetting the count is enough, as entries beyond
// it are not read.
void clear(t_svgcolor *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argc > 0 ? atom_getsym(argv) : ps_;
  if (!name || !*name->s_name) {
    for (SvgRemapTable &t : x->tables) t.count = 0;
  } else {
    for (int i = 0; i < kRemapStates; ++i)
      if (std::strcmp(name->s_name, kRemapMessages[i]) == 0) x->tables[i].count = 0;
  }
  repaintAll(x);
}

// Each output may be null, so a caller can ask for the count alone. A colour buffer needs 4
// doubles per entry, 32 for a full table. A state out of range reports 0 and leaves the buffers
// untouched.
void getremap(t_svgcolor *x, t_atom_long state, long *count, double *sources, double *targets) {
  if (state < 0 || state >= kRemapStates) {
    if (count) *count = 0;
    return;
  }
  const SvgRemapTable &t = x->tables[state];
  if (count) *count = t.count;
  for (int i = 0; i < t.count; ++i) {
    if (sources) std::memcpy(sources + 4 * i, t.source[i], sizeof t.source[i]);
    if (targets) std::memcpy(targets + 4 * i, t.target[i], sizeof t.target[i]);
  }
}

void reload(t_svgcolor *x) {
  eachView(x, [](SvgButtonComponent &c) { c.reload(); });
}

// An empty or unknown name keeps the dictionary held so far.
void dictionaryMessage(t_svgcolor *x, t_symbol *name) {
  if (!name) return;
  t_object *d = *name->s_name ? dictobj_findregistered_retain(name) : nullptr;
  if (!d) {
    if (*name->s_name) object_error(&x->box.ob, "no dictionary named %s", name->s_name);
    return;
  }
  // The new dictionary is already retained at this point, so naming the same one again cannot free
  // it in between.
  if (x->dictionary) dictobj_release(x->dictionary);
  x->dictionary = d;
  object_attr_setsym(x, ps_dataname, name);
  object_attr_setsym(x, ps_dragrole, ps_patcherdictionary);
}

void getname(t_svgcolor *x, t_symbol **out) {
  if (out) *out = x->dataname;
}

t_zel_err filenameSet(t_svgcolor *x, t_object *, long argc, t_atom *argv) {
  x->filename = argc > 0 && argv ? atom_getsym(argv) : ps_;
  // Keeps the rule set in svgcolorNew that filename is never null.
  if (!x->filename) x->filename = ps_;
  eachView(x, [x](SvgButtonComponent &c) { c.setFile(x->filename); });
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

t_zel_err visibleSet(t_svgcolor *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->visible = atom_getlong(argv) != 0;
  eachView(x, [x](SvgButtonComponent &c) { c.setVisible(x->visible != 0); });
  return KERR_NONE;
}

t_zel_err contentSet(t_svgcolor *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->drawcontentarea = atom_getlong(argv) != 0;
  eachView(x, [x](SvgButtonComponent &c) {
    c.contentArea = x->drawcontentarea != 0;
    c.repaint();
  });
  return KERR_NONE;
}

// Leaving toggle mode does not reset a button that is on.
t_zel_err toggleSet(t_svgcolor *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->togglemode = atom_getlong(argv) != 0;
  eachView(x, [x](SvgButtonComponent &c) { c.toggleMode = x->togglemode != 0; });
  return KERR_NONE;
}

// The type name must fit the field at the offset: "long" goes with t_atom_long, "char" with char.
void addOffset(t_class *c, const char *name, const char *type, long offset, method setter = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
}

// All these attributes share the one remapAttr field as storage; the setter instance is what
// directs a value to its own state's table.
template <int State>
void addRemapAttr(t_class *c, const char *name) {
  class_addattr(c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(remapAttrSet<State>), 0,
                                         (long)offsetof(t_svgcolor, remapAttr)));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

extern "C" void svgcolor_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("svgcolor", asMethod(svgcolorNew), asMethod(svgcolorFree), sizeof(t_svgcolor), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // svgcolorNew depends on this form of creation and returns null when it gets no dictionary.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(remap<kRemapGlobal>), "remap_global", atomtype_gimme, 0);
  class_addmethod(c, asMethod(remap<kRemapMouseOver>), "remap_mouseover", atomtype_gimme, 0);
  class_addmethod(c, asMethod(remap<kRemapMouseDown>), "remap_mousedown", atomtype_gimme, 0);
  class_addmethod(c, asMethod(remap<kRemapOn>), "remap_on", atomtype_gimme, 0);
  class_addmethod(c, asMethod(remap<kRemapOff>), "remap_off", atomtype_gimme, 0);
  class_addmethod(c, asMethod(clear), "clear", atomtype_gimme, 0);
  class_addmethod(c, asMethod(svgInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(pulsate), "pulsate", atomtype_long, 0);
  class_addmethod(c, asMethod(dictionaryMessage), "dictionary", atomtype_sym, 0);
  class_addmethod(c, asMethod(reload), "reload", 0);
  // For methods whose arguments are pointers or views, which typed atoms cannot describe.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(getremap, "getremap");
  cant(getname, "getname");
  cant(jbox_notify, "notify");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  // Attributes with a setter push the new value into the live components. bordersize and draggable
  // need none, as the component reads them from the box when it uses them.
  addOffset(c, "filename", "symbol", offsetof(t_svgcolor, filename), asMethod(filenameSet));
  class_attr_addattr_parse(c, "filename", "save", ps_long, 0, "1");
  addOffset(c, "dataname", "symbol", offsetof(t_svgcolor, dataname));
  addOffset(c, "dataindex", "long", offsetof(t_svgcolor, dataindex));
  addOffset(c, "dragrole", "symbol", offsetof(t_svgcolor, dragrole));
  addOffset(c, "togglemode", "char", offsetof(t_svgcolor, togglemode), asMethod(toggleSet));
  addOffset(c, "draggable", "char", offsetof(t_svgcolor, draggable));
  class_attr_addattr_parse(c, "draggable", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "draggable", "label", ps_symbol, 0, "Draggable");
  addOffset(c, "freesize", "char", offsetof(t_svgcolor, freesize));
  addOffset(c, "visible", "char", offsetof(t_svgcolor, visible), asMethod(visibleSet));
  addOffset(c, "bordersize", "long", offsetof(t_svgcolor, bordersize));
  addOffset(c, "drawcontentarea", "char", offsetof(t_svgcolor, drawcontentarea), asMethod(contentSet));
  addRemapAttr<kRemapOff>(c, "off_remap");
  addRemapAttr<kRemapMouseOver>(c, "mouseover_remap");
  addRemapAttr<kRemapMouseDown>(c, "mousedown_remap");
  addRemapAttr<kRemapOn>(c, "on_remap");
  uibox_setdefaultsize(c, 200, 200);
  class_register(ps_box, c);
  g_class = c;
}
