// See PhotoGridComponent.h.
#include "dataview/PhotoGridComponent.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/jdrag.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_surface.h"
#include "zel/keycodes.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/path.h"
#include "zel/symbol.h"

namespace {

// The smallest width aimed at for a cell; layout divides the width by it to get the columns, then
// widens the cells to fill the row.
constexpr int kCell = 80;
constexpr int kTooltipDelayMs = 700;
constexpr size_t kSourceBytes = 512;  // a source looked up by name, with its end

// Packs a number into a pointer-sized argument for an untyped message. It goes through intptr_t
// because long can be narrower than a pointer.
void *arg(long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

// Sent only when the object has the method: the drag list answers neither
// "mouse" nor "getdrag", and an unanswered message is no fault here.
method methodOf(t_object *o, const char *name) { return o ? zgetfn(o, gensym(name)) : nullptr; }

// A bare window for the name. It lets mouse clicks through, so it does not get in the way of the
// items beneath it.
class PhotoTooltip : public juce::Component {
 public:
  explicit PhotoTooltip(const juce::String &t) : text(t) {
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
  }
  static juce::Point<int> sizeFor(const juce::String &t) {
    const juce::Font font(13.0f);
    return {font.getStringWidth(t) + 14, (int)font.getHeight() + 6};
  }
  void paint(juce::Graphics &g) override { getLookAndFeel().drawTooltip(g, text, getWidth(), getHeight()); }

 private:
  juce::String text;
};

}  // namespace

// ---- an item ----

PhotoComponent::PhotoComponent(PhotoGridContentComponent &c, int i, const juce::String &n, short p)
    : content(c), client(c.client), index(i), name(n), path(p) {}

PhotoComponent::~PhotoComponent() { stopTimer(); }

// The mark is set before anything can fail, so a missing or unreadable picture is tried once and
// not again at every paint.
void PhotoComponent::readPicture() {
  pictureRead = true;
  if (name.isEmpty()) return;
  t_jsurface *surface = jgraphics_image_surface_create_from_file(name.toRawUTF8(), path);
  if (!surface) return;
  juce::Image source = jgraphics_image_from_surface(surface);
  // One pixel is left free on each side: an item of 80 by 80 gets a thumbnail of 78 by 78, drawn
  // at 1, 1. The picture is stretched to that size without keeping its proportions.
  const int w = getWidth() - 2, h = getHeight() - 2;
  if (source.isValid() && w > 0 && h > 0) {
    pictureWidth = (unsigned)source.getWidth();
    pictureHeight = (unsigned)source.getHeight();
    juce::Image out(source.hasAlphaChannel() ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
    juce::Graphics g(out);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImage(source, 0, 0, w, h, 0, 0, source.getWidth(), source.getHeight());
    thumbnail = out;
  }
  // The thumbnail is an image of its own, drawn from the source, so it does not need the surface
  // any longer.
  jgraphics_surface_destroy(surface);
}

// Shared by paint and by the drag image, which leaves out the selection frame. The thumbnail goes
// over whatever the client has painted, and the frame over both.
void PhotoComponent::paintItem(juce::Graphics &g, bool withFrame) {
  const int w = getWidth(), h = getHeight();
  // The first paint reads the picture; the client paints every other time
  // and every time when there is no picture.
  bool justRead = false;
  if (!pictureRead) {
    readPicture();
    justRead = thumbnail.isValid();
  }
  method paintphoto = methodOf(client, "paintphoto");
  if (client && !justRead && paintphoto) {
    const juce::Rectangle<int> area = g.getClipBounds();
    if (t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), w, h)) {
      // The view carries the drawing context only while the client paints. It is set back to null
      // afterwards so that the view does not keep a context that has been destroyed.
      patcherview_set_jgraphics(content.view, jg);
      jgraphics_save(jg);
      jgraphics_clip(jg, area.getX(), area.getY(), area.getWidth(), area.getHeight());
      jgraphics_new_path(jg);
      zel::invoke<void>(paintphoto, client, content.view, (long)index, (long)0, (long)area.getWidth(),
                        (long)area.getHeight());
      jgraphics_restore(jg);
      jgraphics_destroy(jg);
      patcherview_set_jgraphics(content.view, nullptr);
    }
    // Remembered for send, which hands it to the client with each mouse message. It is the width
    // of the clip area, so a partial repaint gives a smaller number than the item's width.
    paintedWidth = area.getWidth();
  }
  if (thumbnail.isValid()) g.drawImageAt(thumbnail, 1, 1);
  if (withFrame && content.getSelectedIndex() == index) {
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.drawRect(0, 0, w - 2, h - 2, 3);
  }
}

void PhotoComponent::paint(juce::Graphics &g) { paintItem(g, true); }

// Passes a mouse event on if the client has a method of that name, and otherwise does nothing.
// Width and modifiers go by address but are local copies, so whatever the client writes there is
// dropped. The argument types must match the client's method, since the call is made through a
// plain function pointer.
void PhotoComponent::send(const char *message, const juce::MouseEvent &e) {
  method m = methodOf(client, message);
  if (!m) return;
  double width = paintedWidth;
  // The event's own keys: a synthetic or queued event carries its own.
  long modifiers = zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
  zel::invoke<void>(m, client, (long)index, (double)e.position.x, (double)e.position.y, &width, &modifiers);
}

// The client hears of the press before the selection moves, and the box after it. The box gets 1
// here and 0 from mouseUp.
void PhotoComponent::mouseDown(const juce::MouseEvent &e) {
  hideTooltip();
  send("photomousedown", e);
  mouseIsDown = 1;
  if (content.getNumItems() > 0) {
    content.select(index);
    if (method m = methodOf(content.box, "mouse")) zel::invoke<void>(m, content.box, (long)index, (long)1);
  }
}

void PhotoComponent::mouseUp(const juce::MouseEvent &e) {
  send("photomouseup", e);
  mouseIsDown = 0;
  if (content.getNumItems() > 0)
    if (method m = methodOf(content.box, "mouse")) zel::invoke<void>(m, content.box, (long)index, (long)0);
  // Ends the once-per-press mark, so that the next press can start a drag again.
  dragging = 0;
}

void PhotoComponent::mouseEnter(const juce::MouseEvent &e) {
  send("photomouseenter", e);
  mouseIsDown = 0;
  // The tooltip waits for the timer, and leaving the item or pressing on it cancels the wait
  // through hideTooltip. An item without a name has nothing to show.
  if (name.isNotEmpty()) startTimer(kTooltipDelayMs);
  repaint();
}

void PhotoComponent::mouseExit(const juce::MouseEvent &e) {
  send("photomouseexit", e);
  mouseIsDown = 0;
  hideTooltip();
  repaint();
}

void PhotoComponent::mouseMove(const juce::MouseEvent &e) {
  send("photomousemove", e);
  mouseIsDown = 0;
  repaint();
}

void PhotoComponent::mouseDrag(const juce::MouseEvent &e) {
  // With a client the drag is the client's business and is only reported. The drag and drop below
  // serves a grid without one.
  if (client) {
    send("photomousedrag", e);
    return;
  }
  if (dragging || !mouseIsDown || !e.mouseWasDraggedSinceMouseDown()) return;
  dragging = 1;  // once per press, even when nothing can be dragged
  method getdrag = methodOf(content.box, "getdrag");
  t_object *object = nullptr;
  if (getdrag) zel::invoke<void>(getdrag, content.box, (long)index, &object);
  // Stays null when the box has no "getdrag" or offers nothing for this item.
  if (!object) return;
  _jdrag *drag = jdrag_new();
  if (!drag) return;
  jdrag_addsource(drag, object, 0);
  const juce::String description = juce::String::fromUTF8(jdrag_tostring(drag));
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
  if (!container) return;
  const int side = getHeight();
  // The sides are at least 1 because an image needs a real size.
  juce::Image image(juce::Image::ARGB, std::max(1, side), std::max(1, side), true);
  {
    // The inner block ends the Graphics before the image's alpha is changed, so all drawing is
    // finished by then.
    juce::Graphics g(image);
    paintItem(g, false);
  }
  image.multiplyAllAlphas(0.6f);
  const juce::Point<int> grab = e.getMouseDownPosition();
  container->startDragging(description, this, juce::ScaledImage(image), true, &grab);
}

void PhotoComponent::timerCallback() {
  // A JUCE timer repeats until stopped, and the tooltip is wanted once.
  stopTimer();
  showTooltip();
}

// Centres the tooltip under the item, half its height below, and then moves it inside the area. An
// item at 100, 100 of 80 by 80 and a tooltip of 60 by 20 give 110, 190. The size is cut to the
// area first, so that it can always fit.
juce::Rectangle<int> PhotoComponent::placeTooltip(juce::Rectangle<int> item, juce::Point<int> size,
                                                  juce::Rectangle<int> area) {
  const int w = std::min(size.x, area.getWidth()), h = std::min(size.y, area.getHeight());
  return juce::Rectangle<int>(item.getCentreX() - w / 2, item.getBottom() + h / 2, w, h).constrainedWithin(area);
}

void PhotoComponent::showTooltip() {
  // The item may have been hidden or scrolled away with its parent since the timer was started.
  if (name.isEmpty() || !isShowing()) return;
  const juce::Rectangle<int> item = getScreenBounds();
  const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(item);
  const juce::Rectangle<int> area = display ? display->userArea : item;
  tip = std::make_unique<PhotoTooltip>(name);
  tip->setBounds(placeTooltip(item, PhotoTooltip::sizeFor(name), area));
  // The tooltip is a desktop window of its own, placed in screen coordinates, so the viewport does
  // not clip it. The flags keep it from taking keys or clicks.
  tip->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses |
                    juce::ComponentPeer::windowIgnoresMouseClicks);
  tip->setVisible(true);
}

void PhotoComponent::hideTooltip() {
  stopTimer();
  tip.reset();
}

// ---- the content ----

PhotoGridContentComponent::PhotoGridContentComponent(t_object *b, t_object *c, t_object *v)
    : box(b), client(c), view(v) {}

PhotoGridContentComponent::~PhotoGridContentComponent() { removeAll(); }

void PhotoGridContentComponent::paint(juce::Graphics &g) {
  // The drag list has no colour attribute of its own; its client's serves.
  t_jrgba c{0, 0, 0, 0};
  if (object_attr_getjrgba(box, gensym("bgcolor"), &c) != KERR_NONE && client)
    object_attr_getjrgba(client, gensym("bgcolor"), &c);
  g.fillAll(juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha));
}

// The index is the item's place in the list and is the number sent to client and box. It stays
// right because items are removed all at once and not singly.
void PhotoGridContentComponent::addItem(const juce::String &name, short path) {
  auto item = std::make_unique<PhotoComponent>(*this, (int)items.size(), name, path);
  addAndMakeVisible(*item);
  items.push_back(std::move(item));
}

// The items leave the parent before they are destroyed, and the selection goes back to -1 because
// its index would otherwise point into the next set.
void PhotoGridContentComponent::removeAll() {
  for (auto &item : items) removeChildComponent(item.get());
  items.clear();
  selected = -1;
}

void PhotoGridContentComponent::select(int index) {
  if (index == selected) return;
  // The old item is looked up before selected changes, since its frame has to be wiped as well as
  // the new one drawn.
  if (PhotoComponent *old = getItem(selected)) old->repaint();
  selected = index;
  if (PhotoComponent *now = getItem(selected)) now->repaint();
}

// At least two columns, and rows rounded up. A width of 250 gives 3 columns of 83; ten items then
// need (10 + 2) / 3 = 4 rows and a height of 332. Fewer rows still give a height of 100.
void PhotoGridContentComponent::layout(int width) {
  columns = (width <= 100 || width / kCell < 3) ? 2 : width / kCell;
  const int rows = ((int)items.size() + columns - 1) / columns;
  setSize(width, std::max(100, width / columns * rows));
}

// Fills row by row with the columns that layout has set, so layout has to run first. With 3
// columns of 83, item 7 lands in column 1 of row 2, at 83, 166.
void PhotoGridContentComponent::resized() {
  const int cell = columns > 0 ? getWidth() / columns : 0;
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->setBounds((int)(i % (size_t)columns) * cell, (int)(i / (size_t)columns) * cell, cell, cell);
}

// ---- the viewport ----

PhotoGridComponent::PhotoGridComponent(t_object *b, t_object *c, t_object *v)
    : juce::Viewport("photogrid"), box(b), client(c), view(v), content(new PhotoGridContentComponent(b, c, v)) {
  // The viewport takes ownership and deletes the content, which is why the member is not deleted
  // in the destructor.
  setViewedComponent(content, true);
  setScrollBarsShown(true, false);
  regenerateContent();
}

PhotoGridComponent::~PhotoGridComponent() = default;

void PhotoGridComponent::resized() {
  juce::Viewport::resized();
  content->layout(getWidth());
  content->resized();
}

void PhotoGridComponent::regenerateContent() {
  if (!client) return;
  const long count = (long)reinterpret_cast<intptr_t>(object_method(client, gensym("getnumitems")));
  // A client without items empties the grid: nothing stale stays shown.
  content->removeAll();
  method manages = zgetfn(client, gensym("photomanagecontent"));
  // Each pass adds exactly one item, even for a source that cannot be found, so an item's index
  // stays equal to the client's number for it.
  for (long i = 0; i < count; ++i) {
    auto *source = static_cast<t_symbol *>(object_method(client, gensym("getitem_source"), arg(i)));
    // A client that manages the content itself gets an item with no name, which therefore reads no
    // picture and shows no tooltip.
    if (manages && zel::invoke<long>(manages, client)) {
      content->addItem({}, 0);
      continue;
    }
    const char *text = source && source->s_name ? source->s_name : "";
    char name[MAX_PATH_CHARS] = {0};
    short path = 0;
    // The source is first taken as a full path, which is split into a folder and a file name. Only
    // if that fails is it looked up by name.
    if (text[0] && path_frompathname(text, &path, name) == 0 && name[0]) {
      content->addItem(juce::String::fromUTF8(name), path);
      continue;
    }
    char wanted[kSourceBytes];
    // The lookup gets a copy in a writable buffer, since a symbol's text is shared. strncpy adds
    // no end to a text that fills the buffer, so the next line sets one, and a longer source is
    // cut to 511 bytes.
    std::strncpy(wanted, text, sizeof wanted - 1);
    wanted[sizeof wanted - 1] = 0;
    short found = 0;
    t_fourcc type = 0;
    if (wanted[0] && locatefile_extended(wanted, &found, &type, nullptr, 0) == 0)
      content->addItem(juce::String::fromUTF8(wanted), found);
    else
      content->addItem(juce::String::fromUTF8(text), 0);
  }
  content->layout(getWidth());
  // setSize calls resized only when the size changes. A new set with the same number of rows keeps
  // the size, and without this call its items would have no bounds.
  content->resized();
  content->repaint();
}
