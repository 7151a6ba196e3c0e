#include "tests/patcherframe/frame_testing.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "tests/support/scratch_kernel.h"
#include "zel/jcolor.h"
#include "zel/jwind.h"

namespace zel::test::frame {
namespace {

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *g_viewClass = nullptr, *g_controllerClass = nullptr, *g_clickClass = nullptr;

void *patchercomponent(TestView *v, juce::Component **out) {
  if (out) *out = v->canvas;
  return nullptr;
}
void *getcomponent(TestView *v, juce::Component **out) {
  if (out) *out = v->frame;
  return nullptr;
}
void *activate(TestView *v, long on) {
  if (v->activations) v->activations->push_back(on);
  return nullptr;
}
void *getwind(TestView *v) { return v->wind; }
t_atom_long toolbarcommandvisible(TestView *v, t_symbol *item, t_atom_long filter) {
  if (v->hiddenForKind && v->hiddenForKind->count(item)) return 0;
  if (filter && v->hiddenForPatcher && v->hiddenForPatcher->count(item)) return 0;
  return 1;
}
void *paintovericon(TestView *v, t_symbol *, t_atom_long active, t_atom_long enabled, juce::Graphics *,
                    t_atom_long w, t_atom_long h) {
  if (v->paintovers) v->paintovers->push_back({active, enabled, w, h});
  return nullptr;
}
t_zel_err recordCommand(TestView *v, t_symbol *s, long, t_atom *) {
  if (v->received) v->received->push_back(s->s_name);
  return KERR_NONE;
}
t_atom_long hasfocus(TestView *v) { return v->hasfocus; }
void *clickinscreen(ClickOwner *o) {
  ++o->clicks;
  return nullptr;
}

void addDoubles(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, (long)offset));
}

void makeClasses() {
  if (g_viewClass) return;
  t_class *c = class_new("frametestview", nullptr, nullptr, sizeof(TestView), nullptr, 0);
  class_addmethod(c, fn(patchercomponent), "patchercomponent", atomtype_cant, 0);
  class_addmethod(c, fn(getcomponent), "getcomponent", atomtype_cant, 0);
  class_addmethod(c, fn(getcomponent), "getframecomponent", atomtype_cant, 0);
  class_addmethod(c, fn(activate), "activate", atomtype_cant, 0);
  class_addmethod(c, fn(getwind), "getwind", atomtype_cant, 0);
  class_addmethod(c, fn(toolbarcommandvisible), "toolbarcommandvisible", atomtype_cant, 0);
  class_addmethod(c, fn(hasfocus), "hasfocus", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                   offsetof(TestView, zoomfactor)));
  class_addmethod(c, fn(paintovericon), "paintovericon", atomtype_cant, 0);
  class_addmethod(c, fn(recordCommand), "tb_owner", atomtype_gimme, 0);
  class_addmethod(c, fn(recordCommand), "tb_hold", atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr, offsetof(TestView, owner)));
  class_addattr(c, attr_offset_new("captionowner", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(TestView, captionowner)));
  class_addattr(c, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestView, toolbarid)));
  class_addattr(c, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                   offsetof(TestView, toolbarvisible)));
  class_addattr(c, attr_offset_new("active", gensym("long"), 0, nullptr, nullptr, offsetof(TestView, active)));
  class_addattr(c, attr_offset_new("drawercontroller", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(TestView, drawercontroller)));
  class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(TestView, patcher)));
  class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestView, title)));
  class_addattr(c, attr_offset_new("drawer_cantresize", gensym("char"), 0, nullptr, nullptr,
                                   offsetof(TestView, drawer_cantresize)));
  addDoubles(c, "windowrect", offsetof(TestView, windowrect));
  addDoubles(c, "rect", offsetof(TestView, rect));
  addDoubles(c, "bgcolor", offsetof(TestView, bgcolor));
  class_register(gensym("nobox"), c);
  g_viewClass = c;

  c = class_new("frametestdrawer", nullptr, nullptr, sizeof(DrawerController), nullptr, 0);
  class_addattr(c, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(DrawerController, drawerwidth)));
  class_register(gensym("nobox"), c);
  g_controllerClass = c;

  c = class_new("frametestclickowner", nullptr, nullptr, sizeof(ClickOwner), nullptr, 0);
  class_addmethod(c, fn(clickinscreen), "clickinscreen", 0);
  class_register(gensym("nobox"), c);
  g_clickClass = c;
}

void startKernel() { zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2); }

void setColour(const char *name, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(name), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// The scrolled content: a light grid with a few boxes, so a screenshot
// shows where the canvas is.
class GridContent : public juce::Component {
 public:
  void paint(juce::Graphics &g) override {
    g.fillAll(juce::Colour(0xfff4f4f0));
    g.setColour(juce::Colour(0xffdcdcd8));
    for (int x = 0; x < getWidth(); x += 15) g.drawVerticalLine(x, 0.0f, (float)getHeight());
    for (int y = 0; y < getHeight(); y += 15) g.drawHorizontalLine(y, 0.0f, (float)getWidth());
    g.setColour(juce::Colour(0xff505058));
    for (const auto &r : {juce::Rectangle<int>(60, 60, 90, 22), juce::Rectangle<int>(200, 150, 120, 22),
                          juce::Rectangle<int>(400, 100, 80, 50)})
      g.drawRect(r, 2);
  }
};

}  // namespace

void FrameTest::holdIfAsked() {
  if (const char *ms = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(ms));
}

TestCanvas::TestCanvas() : content(std::make_unique<GridContent>()) {
  content->setSize(4000, 4000);
  content->setWantsKeyboardFocus(true);
  viewport.setViewedComponent(content.get(), false);
  addAndMakeVisible(viewport);
}

void TestCanvas::scrollSelectedObjectsIntoView(bool) {
  if (selection.isEmpty()) return;
  juce::Point<int> p = viewport.getViewPosition();
  const int visibleW = viewport.getMaximumVisibleWidth();
  if (selection.getRight() > p.x + visibleW) p.x = selection.getRight() - visibleW;
  if (selection.getX() < p.x) p.x = selection.getX();
  viewport.setViewPosition(p);
}

ClickOwner *newClickOwner() {
  makeClasses();
  return static_cast<ClickOwner *>(object_alloc(g_clickClass));
}

void FrameTest::SetUp() {
  startKernel();
  ui::startGui();
  jwind_initclass();
  makeClasses();
  setColour("toolbar_divider_active", juce::Colour(0xff2040c0));
  setColour("toolbar_divider_inactive", juce::Colour(0xffc0c0c0));
}

void FrameTest::TearDown() {
  settle();
  if (view) view->wind = nullptr;
  if (wind) object_free(wind);
  wind = nullptr;
  frame.reset();
  canvas.reset();
  if (view) object_free(view);
  if (controller) object_free(controller);
  view = nullptr;
  controller = nullptr;
  ui::pump(20);
}

TestFrame &FrameTest::makeFrame(const char *toolbarid, bool toolbarvisible, long drawerwidth) {
  view = static_cast<TestView *>(object_alloc(g_viewClass));
  view->toolbarid = gensym(toolbarid);
  view->toolbarvisible = toolbarvisible ? 1 : 0;
  view->activations = &activations;
  view->hiddenForKind = &hiddenForKind;
  view->hiddenForPatcher = &hiddenForPatcher;
  view->paintovers = &paintovers;
  view->received = &received;
  view->patcher = patcherForViews;
  view->zoomfactor = 1.0;
  const double white[4] = {1, 1, 1, 1};
  std::memcpy(view->bgcolor, white, sizeof white);
  if (drawerwidth >= 0) {
    controller = static_cast<DrawerController *>(object_alloc(g_controllerClass));
    controller->drawerwidth = drawerwidth;
    view->drawercontroller = &controller->ob;
  }
  canvas = std::make_unique<TestCanvas>();
  view->canvas = canvas.get();
  frame = std::make_unique<TestFrame>(&view->ob);
  view->frame = frame.get();
  return *frame;
}

void FrameTest::showWindow(juce::Rectangle<int> canvasOnScreen) {
  const juce::Rectangle<int> f = frame->getBoundsForPatcherComponentBounds(canvasOnScreen);
  const double r[4] = {(double)f.getX(), (double)f.getY(), (double)f.getWidth(), (double)f.getHeight()};
  std::memcpy(view->windowrect, r, sizeof r);
  std::memcpy(view->rect, r, sizeof r);
  t_atom a;
  atom_setobj(&a, &view->ob);
  wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
  ASSERT_NE(wind, nullptr);
  view->wind = wind;
  object_method(wind, gensym("vis"));
  ASSERT_TRUE(ui::pumpUntil([this, f] { return frame->isShowing() && frame->getScreenBounds() == f; }, 10000))
      << "the frame shows at " << f.toString() << ", not " << frame->getScreenBounds().toString();
  settle();
}

ZelTopLevelWindow &FrameTest::window() {
  return *dynamic_cast<ZelTopLevelWindow *>(frame->getTopLevelComponent());
}

void FrameTest::showToolbar(PatcherToolbarComponent *t, bool pinned) {
  t->setPinned(pinned);
  t->setRevealed(pinned);
  t->setVisible(true);
}

void FrameTest::settle() {
  ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
  ui::pump(20);
}

}  // namespace zel::test::frame
