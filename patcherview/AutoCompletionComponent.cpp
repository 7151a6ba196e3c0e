/*
 * Puts a popup list beside a text editor, offering object names, arguments or attributes, and
 * writes the chosen entry back into the editor. A text change enters through the editor listener
 * and runs a pass: the completing object reports which kind of token the caret is in, its answers
 * fill the name, argument or attribute tables, and the list model methods serve rows from those
 * tables. Choosing a row rewrites the editor text through one helper that marks the change as the
 * window's own, so it starts no new pass. Rewriting can run listeners that delete the window, so
 * several methods hold a weak reference and stop once it is null. Section states, the remembered
 * size and the winners are shared by all windows, while the tables belong to one window and are
 * freed by it.
 */
#include "patcherview/AutoCompletionComponent.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "patcheredit/jbox_assist.h"
#include "patcherview/TextfieldComponent.h"
#include "patcherview/patcherview_testing.h"
#include "uikit/HypertextComponent.h"
#include "uikit/markupmakers.h"
#include "uikit/rowpainters.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// The event-context code under which the window asks its completing object.
constexpr t_atom_long kCompletionContextCode = 773;
// Also sets the default window height: 7 rows give 140 pixels and 10 rows give 200.
constexpr int kRowHeight = 20;
// The panel itself gets one pixel less than this; the spare line separates it from the list.
constexpr int kDescriptionHeight = 60;
// How long after a click in the window a focus loss of the editor counts as
// caused by that click (the window system's round trip).
constexpr juce::uint32 kClickFocusMs = 1000;

juce::String tr(const char *s) { return juce::String::fromUTF8(str_tr(s)); }
// Null gives an empty string, so optional fields of the kernel's records can be passed without a
// check.
juce::String text(const char *s) { return s ? juce::String::fromUTF8(s) : juce::String(); }
juce::String text(t_symbol *s) { return s ? juce::String::fromUTF8(s->s_name) : juce::String(); }
// An unknown colour name gives JUCE's default colour, which is fully transparent.
juce::Colour named(const char *name) { return zel::uikit::findThemeColour(name).value_or(juce::Colour()); }

// Shared by every window for the rest of the run.
bool textCompletionOpen = true, descriptionsTagsOpen = true, argumentsOpen = true, attributesOpen = true;
// Zero means that no size is remembered yet. resized() stores the content's size here and
// updateListBox() prefers it to the computed default.
int windowHSize = 0, windowVSize = 0;
bool s_winnersRead = false;
std::unordered_set<t_symbol *> &s_winners() {
  static std::unordered_set<t_symbol *> w;
  return w;
}
// Section handles: the name sections are their symbols; the argument and
// attribute sections theirs.
t_symbol *nameSection(int i) { return i == 0 ? ps_text_completion : ps_descriptions_tags; }

// Asks the completing object inside the context the kernel knows it by.
struct CompletionContext {
  // The destructor ends what the constructor begins, so each pair stays balanced on every way out.
  // Callers wrap it in braces of its own to keep the context around the kernel call and off the
  // editor changes that follow.
  explicit CompletionContext(t_object *o) { eventcontext_begin(EVENTCONTEXT_CLASS_UI, kCompletionContextCode, 0, o); }
  ~CompletionContext() { eventcontext_end(); }
};

// The kernel counts UTF-8 bytes while JUCE counts characters. For "éa", character index 1 is byte
// offset 2, because "é" takes two bytes.
long byteOffset(const juce::String &t, int index) { return (long)t.substring(0, index).getNumBytesAsUTF8(); }
// The way back from byteOffset(): 3 bytes into "éab" is character 2. Null text or a non-positive
// offset gives 0, and an offset past the end is cut to the text's length.
int charIndex(const char *utf8, long bytes) {
  if (!utf8 || bytes <= 0) return 0;
  const long n = (long)std::strlen(utf8);
  return juce::String::fromUTF8(utf8, (int)std::min(bytes, n)).length();
}

// How many entries of a kernel block of pointers it really holds.
long entriesIn(void *block, long claimed, size_t entrySize) {
  // The block's real size limits the claim: a 40-byte block of 8-byte pointers holds 5 entries, so
  // a claimed 9 becomes 5.
  if (!block || claimed <= 0) return 0;
  const long held = (long)(sysmem_ptrsize(block) / entrySize);
  return std::min(claimed, held);
}

bool beginsWith(const char *name, const char *word, bool ignoreCase) {
  // Just the length of the word is compared, so an empty word matches every name.
  const size_t n = std::strlen(word);
  return ignoreCase ? strncasecmp(name, word, n) == 0 : std::strncmp(name, word, n) == 0;
}

// Reads "winners.json" from the "interfaces" folder; on any failure nothing
// is kept and the next window tries again.
void winnersInitialize() {
  if (s_winnersRead) return;
  short folder = 0;
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) return;
  t_dictionary *d = nullptr;
  if (dictionary_read("winners.json", folder, &d) != KERR_NONE || !d) return;
  // Names are gathered here first and reach the shared set after the whole file has passed, so a
  // malformed file adds nothing.
  std::vector<t_symbol *> found;
  bool sound = true;
  long nkeys = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &nkeys, &keys);
  for (long k = 0; k < nkeys && sound; ++k) {
    // Each top-level value has to be a dictionary; a single other value rejects the whole file.
    if (!dictionary_entryisdictionary(d, keys[k])) {
      sound = false;
      break;
    }
    t_object *sub = nullptr;
    dictionary_getdictionary(d, keys[k], &sub);
    auto *entry = reinterpret_cast<t_dictionary *>(sub);
    // A dictionary without the winners key is skipped and does not count as an error.
    if (!entry || !dictionary_hasentry(entry, ps_winners)) continue;
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(entry, ps_winners, &n, &atoms) != KERR_NONE) {
      sound = false;
      break;
    }
    for (long i = 0; i < n; ++i) {
      if (atom_gettype(atoms + i) != atomtype_sym) {
        sound = false;
        break;
      }
      found.push_back(atom_getsym(atoms + i));
    }
  }
  // The key list goes back while the dictionary it came from still exists, and both are released
  // on the failure path too.
  if (keys) dictionary_freekeys(d, nkeys, keys);
  object_free(d);
  // A file without keys is treated like a failed read, so the flag stays false and the next window
  // reads again.
  if (!sound || nkeys == 0) return;
  s_winners().insert(found.begin(), found.end());
  s_winnersRead = true;
}

// ---- the link target of every description panel

t_class *s_actantClass = nullptr;
// Created on first use and then shared as link target by all windows.
t_object *s_actant = nullptr;

void actantAction(t_object *, t_symbol *, long argc, t_atom *argv) {
  // A link's text arrives as one symbol or as atoms; only "object <name>"
  // opens anything.
  std::string joined;
  // Each atom becomes text and the pieces are joined by single spaces, so the two atoms "object"
  // and "metro" give "object metro". atom_gettext allocates the text, which is freed here.
  for (long i = 0; i < argc; ++i) {
    char *t = nullptr;
    long size = 0;
    atom_gettext(1, argv + i, &size, &t, 0);
    if (t) {
      if (!joined.empty()) joined += ' ';
      joined += t;
      sysmem_freeptr(t);
    }
  }
  // Parsing the joined text again lets the single symbol "object metro" and the two separate atoms
  // take the same path below. Words after the second are ignored.
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, joined.c_str());
  if (n >= 2 && atom_gettype(atoms) == atomtype_sym && atom_getsym(atoms) == ps_object && atom_gettype(atoms + 1) == atomtype_sym)
    openrefpage(atom_getsym(atoms + 1)->s_name);
  sysmem_freeptr(atoms);
}

// The class has to be registered before the first instance is allocated. Both steps happen once,
// and later calls return the same object.
t_object *actant() {
  if (!s_actantClass) {
    s_actantClass = class_new("autocompletion_actant", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(s_actantClass, zel::asMethod(actantAction), "action", atomtype_gimme, 0);
    class_register(ps_nobox, s_actantClass);
  }
  if (!s_actant) s_actant = static_cast<t_object *>(object_alloc(s_actantClass));
  return s_actant;
}

// The plain view's owner: sends a clicked link's target to the actant.
struct PlainLinks : HypertextComponent::Listener {
  void linkClicked(HypertextComponent *, juce::String &target) override {
    // The whole target travels as one symbol, which is why actantAction() has to split it into
    // words again.
    t_atom a;
    atom_setsym(&a, gensym(target.toRawUTF8()));
    object_method_typed(actant(), ps_action, 1, &a, nullptr);
  }
};
PlainLinks s_plainLinks;

}  // namespace

// ============================================================================
// The content component

AutoCompletionContentComp::AutoCompletionContentComp(HierarchicalListBox *list, AutoCompletionComponent *o,
                                                     bool show)
    : listBox(list), owner(o), showDescription(show) {
  // The editor must keep the keyboard focus while the list is used, so this component, the list
  // and the description view all refuse it.
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  setBroughtToFrontOnMouseClick(false);
  t_object *target = actant();
  addAndMakeVisible(listBox);
  // There are two kinds of description view. With markup makers, elements is set and plain_ stays
  // null; without them it is the other way round. setDescriptionText() and the destructor tell the
  // two apart by these pointers.
  if (const zel::uikit::MarkupMakers *makers = zel::uikit::markupMakers(); makers && makers->make) {
    markup.reset(makers->make(target, true));
    if (makers->setBorderSize) makers->setBorderSize(markup.get(), 5);
    if (makers->setBackgroundColour) makers->setBackgroundColour(markup.get(), named("toolbar_background_active"));
    elements = hashtab_new(0);
    if (makers->elementNew) {
      const t_jrgba none{0, 0, 0, 0};
      // The format "object %s" yields the "object <name>" form that actantAction() accepts.
      hashtab_store(elements, ps_o,
                    static_cast<t_object *>(makers->elementNew(ps_o, gensym("object %s"), 1, 0, 0, 1, &none)));
    }
  } else {
    auto viewport = std::make_unique<juce::Viewport>();
    plainOwned_ = std::make_unique<HypertextComponent>(viewport.get());
    plain_ = plainOwned_.get();
    plain_->setJustification(juce::Justification::left);
    plain_->setBorder(5, 5);
    plain_->addLinkListener(&s_plainLinks);
    // The false leaves ownership of the text view with plainOwned_, so the viewport must not
    // delete it.
    viewport->setViewedComponent(plain_, false);
    viewport->setScrollBarsShown(true, false);
    markup = std::move(viewport);
  }
  markup->setWantsKeyboardFocus(false);
  markup->setMouseClickGrabsKeyboardFocus(false);
  addChildComponent(markup.get());
  markup->setVisible(showDescription);
}

AutoCompletionContentComp::~AutoCompletionContentComp() {
  // The listener is removed while the text view still exists. Then the view that shows it goes,
  // and the text view itself last.
  if (plain_) plain_->removeLinkListener(&s_plainLinks);
  markup.reset();
  plainOwned_.reset();
  if (elements) {
    // The element blocks are ours; the table only holds them.
    long n = 0;
    // The key list is a block of its own and is freed separately from the elements and the table.
    t_symbol **keys = nullptr;
    hashtab_getkeys(elements, &n, &keys);
    for (long i = 0; i < n; ++i) {
      t_object *e = nullptr;
      if (hashtab_lookup(elements, keys[i], &e) == KERR_NONE && e) sysmem_freeptr(e);
    }
    if (keys) sysmem_freeptr(keys);
    hashtab_chuck(elements);
  }
}

void AutoCompletionContentComp::setShowDescription(bool show) {
  // Without a change there is nothing to lay out. Otherwise resized() must run, because the list
  // and the panel share the height.
  if (show == showDescription) return;
  showDescription = show;
  markup->setVisible(show);
  resized();
}

void AutoCompletionContentComp::resized() {
  const int w = getWidth(), h = getHeight();
  if (showDescription) {
    // At a height of 200 the list gets rows 0 to 139 and the panel 141 to 199; row 140 between
    // them shows the painted background. Below a height of 60 the list shrinks to nothing instead
    // of getting a negative height.
    listBox->setBounds(0, 0, w, std::max(0, h - kDescriptionHeight));
    markup->setBounds(0, h - (kDescriptionHeight - 1), w, kDescriptionHeight - 1);
  } else {
    listBox->setBounds(0, 0, w, h);
    // A hidden panel is parked below the bottom edge.
    markup->setBounds(0, h + 10, 10, 10);
  }
}

void AutoCompletionContentComp::paint(juce::Graphics &g) {
  if (!showDescription) return;
  g.setColour(named("toolbar_background_active"));
  const int h = getHeight();
  // When there is no room for the full strip, its top would lie above the component, so the whole
  // area is filled.
  if (h <= kDescriptionHeight - 1)
    g.fillAll();
  else
    g.fillRect(0, h - kDescriptionHeight, getWidth(), kDescriptionHeight);
}

void AutoCompletionContentComp::setDescriptionText(const juce::String &t) {
  // Text that arrives while the panel is hidden is dropped, not kept for later, so the panel has
  // to be switched on before its text is set.
  if (!showDescription) return;
  if (plain_) {
    plain_->clear();
    plain_->appendText(t, zel::uikit::interfaceFont(11.0f), named("toolbar_enabled_off"));
    plain_->relayout();
    // Scrolls back to the top, since the view may still be scrolled down in the previous text.
    if (auto *v = dynamic_cast<juce::Viewport *>(markup.get())) v->setViewPosition(0, 0);
    plain_->repaint();
    return;
  }
  t_object *layout = static_cast<t_object *>(object_new(ps_nobox, ps_layout));
  if (!layout) return;
  // Both colours start out transparent, so they hold defined values even if a lookup fills nothing
  // in.
  t_jrgba ink{0, 0, 0, 0}, link{0, 0, 0, 0};
  jcolor_getcolor(ps_toolbar_enabled_off, &ink, nullptr);
  jcolor_getcolor(ps_iceice, &link, nullptr);
  // The component, font and link style are set before parsing begins, as the parse works with
  // them.
  object_method(layout, ps_setcomponent, markup.get());
  object_method(layout, ps_setjustification, (void *)0);
  object_method(layout, ps_setinitialfont, systemfontsym(), (void *)(t_ptr_int)11, &ink);
  object_method(layout, ps_setlinkstyle, (void *)0, (void *)1, &link);
  object_method(layout, ps_initparsing, t.toRawUTF8(), elements);
  object_method(layout, ps_parse);
  markup->resized();
  markup->repaint();
  // The layout object serves one text and is released once the view has been laid out and asked to
  // repaint.
  object_free(layout);
}

// ============================================================================
// The window

AutoCompletionComponent::AutoCompletionComponent(BoxComponent *, juce::TextEditor *ed, t_object *o, int margin)
    : juce::ResizableWindow({}, false),
      juce::ComponentMovementWatcher(ed),
      editor(ed),
      object(o),
      doneButton(tr("Done")),
      bottomMargin(margin) {
  setOpaque(true);
  setResizeLimits(250, 150, 5000, 5000);
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  setBroughtToFrontOnMouseClick(false);
  // The true includes nested children, so mouseDown() also sees clicks on the list and the
  // description and can note their time.
  addMouseListener(this, true);
  setResizable(true, true);
  if (editor) editor->addListener(this);
  winnersInitialize();
  doneButton.setWantsKeyboardFocus(false);
  doneButton.setMouseClickGrabsKeyboardFocus(false);
  doneButton.addListener(this);
  // The button sits directly in the window, beside the content component, so it is added through
  // Component's own method rather than as window content.
  Component::addAndMakeVisible(doneButton);
  t_object *zel = ps_zel->s_thing;
  // Space accepts by default. Only an attribute that exists and is 0 turns it off; a missing
  // object or attribute leaves it on.
  spaceAccepts = !(zel && object_attr_get(zel, ps_autocompletionspace) &&
                   object_attr_getlong(zel, ps_autocompletionspace) == 0);
}

AutoCompletionComponent::~AutoCompletionComponent() {
  // Clears the weak references first, so that code reached during the teardown already sees this
  // window as gone.
  masterReference.clear();
  doneButton.removeListener(this);
  if (editor) editor->removeListener(this);
  // The list reads the name, argument and attribute tables, so it has to go before they are freed.
  removeListBox();
  replaceNames(textCompletion, 0, nullptr, nullptr);
  replaceNames(descriptionsTags, 0, nullptr, nullptr);
  freeInfo();
}

juce::Point<int> AutoCompletionComponent::rememberedSize() { return {windowHSize, windowVSize}; }

void AutoCompletionComponent::forgetRememberedSize() { windowHSize = windowVSize = 0; }

void zel::patcherview::completion::setWinnersForTesting(const std::vector<const char *> &names) {
  AutoCompletionComponent::forgetWinners();
  // An empty list leaves the read flag false, so the next window reads the file; any other list
  // stands in for the file.
  for (const char *n : names) s_winners().insert(gensym(n));
  s_winnersRead = !names.empty();
}

void AutoCompletionComponent::forgetWinners() {
  s_winners().clear();
  s_winnersRead = false;
}

bool AutoCompletionComponent::wasJustClicked() const {
  // Zero means no click so far. The unsigned subtraction stays right when the counter wraps: a
  // click at 0xFFFFFF00 seen at 0x100 is 512 ms old.
  return clickedAt != 0 && juce::Time::getMillisecondCounter() - clickedAt < kClickFocusMs;
}

int AutoCompletionComponent::getDesktopWindowStyleFlags() const {
  // A temporary window that ignores key presses leaves the typing to the editor's window.
  return juce::ResizableWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsTemporary |
         juce::ComponentPeer::windowIgnoresKeyPresses;
}

// The 20 pixels at the bottom hold the Done button, which resized() places 15 pixels above the
// lower edge.
juce::BorderSize<int> AutoCompletionComponent::getBorderThickness() { return {0, 0, 20, 0}; }

void AutoCompletionComponent::resized() {
  // The base class lays out the content first, so the sizes read below are the new ones.
  juce::ResizableWindow::resized();
  // A size counts as remembered only while the window is showing, and zero is not stored because
  // it stands for no size.
  if (isShowing() && content) {
    if (content->getWidth() != 0) windowHSize = content->getWidth();
    if (content->getHeight() != 0) windowVSize = content->getHeight();
  }
  doneButton.setBounds(7, getHeight() - 15, 12, 12);
}

void AutoCompletionComponent::paint(juce::Graphics &g) { g.fillAll(named("toolbar_background_active")); }

void AutoCompletionComponent::mouseDown(const juce::MouseEvent &e) {
  clickedAt = juce::Time::getMillisecondCounter();
  // Clicks on children arrive here as well through the mouse listener. They just set the time; the
  // base class sees a click on the window itself, where dragging starts.
  if (e.eventComponent == this) juce::ResizableWindow::mouseDown(e);
}

// ---- name lists

void AutoCompletionComponent::replaceNames(NameList &list, long count, t_symbol **names, t_symbol **values) {
  // Takes over both new blocks and frees the old ones. A block passed in again is kept, and values
  // that share the names block are not freed a second time. Calling it with nulls empties the
  // list.
  if (list.names != names) sysmem_freeptr(list.names);
  if (list.values != values && list.values != list.names) sysmem_freeptr(list.values);
  list.names = names;
  list.values = values;
  // Never trust a count past what the blocks hold.
  list.count = entriesIn(names, count, sizeof(t_symbol *));
  // Every row needs a name and a value, so the shorter block decides: 6 names with 4 values make 4
  // rows.
  if (values) list.count = std::min(list.count, entriesIn(values, count, sizeof(t_symbol *)));
}

void AutoCompletionComponent::queryNames(const juce::String &word, long mode, NameList &into) {
  long count = 0, rank = 0;
  t_symbol **names = nullptr, **values = nullptr;
  t_hashtab *history = nullptr;
  {
    CompletionContext context(object);
    object_method(object, ps_autocompletion_query, word.toRawUTF8(), (void *)(t_ptr_int)mode, &count, &names,
                  &values, &history, &rank);
  }
  count = entriesIn(names, count, sizeof(t_symbol *));
  if (values) count = std::min(count, entriesIn(values, count, sizeof(t_symbol *)));
  if (count > 0 && rank && names) {
    // sort2() reorders the names alone, so each name's value is noted first and put back
    // afterwards. Names a, b with values X, Y that are sorted to b, a get Y, X.
    std::map<t_symbol *, t_symbol *> kinds;
    for (long i = 0; i < count; ++i) kinds[names[i]] = values ? values[i] : nullptr;
    sort2(word.toRawUTF8(), names, count, history);
    if (values)
      for (long i = 0; i < count; ++i) values[i] = kinds[names[i]];
    // sort2() puts its best candidate first, so autofill() should start from row 0.
    topIndex = 0;
  }
  replaceNames(into, count, names, values);
  // The history table is needed for the sorting only and is released here; the names and values
  // now belong to the list.
  if (history) object_free(history);
}

void AutoCompletionComponent::sort2(const char *word, t_symbol **names, long n, t_hashtab *history) {
  // Sorts the names in place: one best candidate first, then the remaining groups in a fixed
  // order. For the word "me", "metro" lands in starts, "Message" in caseBlind and "timer" in
  // others, while a name equal to the word is set aside as exact.
  if (!names || n <= 0 || !word) return;
  t_symbol *exact = nullptr;
  std::vector<t_symbol *> starts, caseBlind, others, recent, recentOthers;
  for (long i = 0; i < n; ++i) {
    t_symbol *s = names[i];
    if (!s) continue;
    if (!exact && std::strcmp(s->s_name, word) == 0) {
      exact = s;
      continue;
    }
    if (beginsWith(s->s_name, word, false))
      starts.push_back(s);
    else if (beginsWith(s->s_name, word, true))
      caseBlind.push_back(s);
    else
      others.push_back(s);
  }
  // Succeeds only for names found in the history table, so it must not be called without one; the
  // uses below sit behind the check on history.
  auto recency = [history](t_symbol *s, t_atom_long *v) { return hashtab_lookuplong(history, s, v) == KERR_NONE; };
  // Moves the names with a history entry to the other group and keeps the order of those that
  // stay.
  auto segregate = [&](std::vector<t_symbol *> &from, std::vector<t_symbol *> &to) {
    std::vector<t_symbol *> kept;
    for (t_symbol *s : from) {
      t_atom_long v = 0;
      (recency(s, &v) ? to : kept).push_back(s);
    }
    from.swap(kept);
  };
  auto byDate = [&](std::vector<t_symbol *> &list) {
    // Most recent first; equal recencies in reverse order of arrival.
    std::reverse(list.begin(), list.end());
    // The sort is stable, so ties keep the reversed order. Arrivals a (5), b (9), c (5) are
    // reversed to c, b, a and end as b, c, a.
    std::stable_sort(list.begin(), list.end(), [&](t_symbol *a, t_symbol *b) {
      t_atom_long va = 0, vb = 0;
      recency(a, &va);
      recency(b, &vb);
      return va > vb;
    });
  };
  if (history) {
    // Exact-case and case-blind beginnings share one recent group, so between them recency decides
    // and not the case.
    segregate(starts, recent);
    segregate(caseBlind, recent);
    segregate(others, recentOthers);
    byDate(recent);
    byDate(recentOthers);
  }
  const auto &winners = s_winners();
  // Removes the name it returns, so the chosen top entry cannot show up again in the groups
  // written out below.
  auto takeFirst = [](std::vector<t_symbol *> &list, bool onlyWinners,
                      const std::unordered_set<t_symbol *> &w) -> t_symbol * {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (!onlyWinners || w.count(*it)) {
        t_symbol *s = *it;
        list.erase(it);
        return s;
      }
    return nullptr;
  };
  // The first group that yields a name wins. With no history, starts of "mean" and "metro" and
  // "metro" among the winners, "metro" comes out on top and "mean" follows with the rest.
  t_symbol *top = exact;
  if (!top) top = takeFirst(recent, false, winners);
  if (!top) top = takeFirst(starts, true, winners);
  if (!top) top = takeFirst(starts, false, winners);
  if (!top) top = takeFirst(caseBlind, false, winners);
  if (!top) top = takeFirst(recentOthers, false, winners);
  if (!top) top = takeFirst(others, true, winners);
  if (!top) top = takeFirst(others, false, winners);
  long w = 0;
  if (top) names[w++] = top;
  // This order differs from the one for the top entry: recently used names that merely contain the
  // word, or match in another way, come before unused names that begin with it.
  for (auto *list : {&recent, &recentOthers, &starts, &caseBlind, &others})
    for (t_symbol *s : *list) names[w++] = s;
  // Null entries were skipped above, so fewer names may come back. With 5 entries and one null, w
  // is 4 and the last slot is cleared so that no stale pointer stays there.
  if (w < n) {
    cpost("we lost %d entries along the way\n", (int)(n - w));
    for (long i = w; i < n; ++i) names[i] = nullptr;
  }
}

// ---- a completion pass

void AutoCompletionComponent::tryToComplete(bool autofillNow) {
  if (!editor || !object) return;
  juce::String t = editor->getText();
  if (t.isEmpty()) {
    removeListBox();
    return;
  }
  const int oldMode = tokenMode;
  long start = 0;
  {
    const std::string utf8 = t.toStdString();
    CompletionContext context(object);
    // The object gets the text as UTF-8 with the caret in bytes. It returns the mode, where 2
    // means attributes, 1 arguments and anything else names, and stores where the relevant part
    // begins.
    tokenMode = (int)(t_ptr_int)object_method(object, ps_tokenmode, utf8.c_str(),
                                              (void *)(t_ptr_int)byteOffset(t, editor->getCaretPosition()), &start);
    // The passes work on the text from that start on: with a start of 3, "x, metro" becomes
    // "metro". The clamp keeps an out-of-range start inside the string.
    t = juce::String::fromUTF8(utf8.c_str() + std::clamp<long>(start, 0, (long)utf8.size()));
  }
  if (tokenMode != oldMode) {
    // nameRemainder is set when the typed text was not the beginning of the completed name. On
    // leaving name mode the caret then moves to the end and the whole text is read again without
    // leading spaces.
    if (oldMode == 0 && nameRemainder) {
      editor->setCaretPosition(editor->getTotalNumChars());
      t = editor->getText().trimStart();
    }
    if (listBox) {
      // The sections change with the mode, so a row selected under the old mode would now mean
      // something else.
      listBox->deselectAllRows();
      setDescription({});
    }
  }
  if (content && content->getShowDescription() != (tokenMode != 0)) content->setShowDescription(tokenMode != 0);
  if (tokenMode == 2) {
    attributeCompletion(t, oldMode);
  } else if (tokenMode == 1) {
    argumentCompletion(t, oldMode);
  } else {
    // autofill() writes into the editor, and listeners of that change can delete this window. No
    // member may be touched after it unless self is still set.
    juce::WeakReference<AutoCompletionComponent> self(this);
    nameCompletionInTextCompletionMode(t);
    if (!self || !autofillNow) return;
    const int row = autofill(tokenMode, t);
    if (!self) return;
    if (row == -1)
      nameRemainder = false;
    else if (listBox) {
      // Name sections have no visible headers, so a row of the first section is also the row of
      // the list.
      listBox->selectRow(row);
    }
  }
}

void AutoCompletionComponent::nameCompletionInTextCompletionMode(const juce::String &t) {
  const juce::String word = t.upToFirstOccurrenceOf(" ", false, false);
  queryNames(word, 0, textCompletion);
  // Words of one or two characters are queried with mode 1, longer ones with mode 2.
  queryNames(word, word.length() < 3 ? 1 : 2, descriptionsTags);
  updateListBox(t, textCompletion.count + descriptionsTags.count > 0);
}

// Returns the row to select, or -1 when there is nothing to offer. Only the first name section is
// used for filling in.
int AutoCompletionComponent::autofill(int mode, const juce::String &t) {
  if (mode != 0 || !listBox) return -1;
  const juce::String word = t.upToFirstOccurrenceOf(" ", false, false);
  if (textCompletion.count == 0) return -1;
  // A negative topIndex falls back to row 0, and one past the end to the last row.
  const int row = topIndex < 0 ? 0 : std::min<int>(topIndex, (int)textCompletion.count - 1);
  t_symbol *candidate = textCompletion.names[row];
  if (!candidate) return -1;
  const int length = text(candidate).length();
  // A name no longer than the typed word leaves nothing to fill in, so it is just selected.
  if (length > word.length()) {
    juce::WeakReference<AutoCompletionComponent> self(this);
    const int p = nameAutocomplete(candidate, false, false);
    if (!self) return -1;
    if (p != -1) {
      // Highlights the filled-in part, so that the next typed character replaces it. With "met"
      // typed and "metro" chosen, p is 3 and the highlight runs from 3 to 5.
      editor->setHighlightedRegion({p, p + (length - word.length())});
      completionHighlighted = true;
    }
  }
  return row;
}

int AutoCompletionComponent::nameAutocomplete(t_symbol *nameSym, bool useReturnedRange, bool wholeName) {
  if (!nameSym || !editor) return -1;
  // Read before the text changes, because the final highlight starts from the old selection.
  const juce::Range<int> old = editor->getHighlightedRegion();
  const juce::String name = text(nameSym);
  const int k = currentText.upToFirstOccurrenceOf(" ", false, false).length();
  // Typed text that equals the beginning of the name, whatever its case, takes the whole name:
  // "met" against "metro" compares "met" with "met". Typing "tro" compares it with "met", fails
  // and sets nameRemainder.
  const juce::String prefix = name.substring(0, k);
  juce::String replacement = name;
  if (wholeName || currentText.equalsIgnoreCase(prefix)) {
    nameRemainder = false;
  } else {
    const int at = name.indexOfIgnoreCase(prefix);
    replacement = at >= 0 ? name.substring(at) : name;
    nameRemainder = true;
  }
  const juce::String editorText = editor->getText();
  char *made = nullptr;
  long start = 0, end = 0;
  {
    CompletionContext context(object);
    object_method(object, ps_replacenametext, replacement.toRawUTF8(), editorText.toRawUTF8(),
                  (void *)(t_ptr_int)byteOffset(editorText, editor->getCaretPosition()), &made, &start, &end);
  }
  // Stays -1 when the text did not change; otherwise it is the caret position from before the
  // replacement, which autofill() uses as the start of its highlight.
  int result = -1;
  // The returned offsets are bytes of the new text, so they are converted against that text and
  // before it is freed.
  const int startChar = charIndex(made, start), endChar = charIndex(made, end);
  if (made) {
    const juce::String fresh = juce::String::fromUTF8(made);
    if (fresh != editorText) {
      result = editor->getCaretPosition();
      // Replacing the text can delete this window. The returned text is then still freed, and the
      // editor is left alone.
      juce::WeakReference<AutoCompletionComponent> self(this);
      replaceEditorText(fresh);
      if (!self) {
        sysmem_freeptr(made);
        return -1;
      }
    }
    if (useReturnedRange)
      editor->setHighlightedRegion({startChar, std::max(startChar, endChar)});
    else
      editor->setHighlightedRegion({old.getStart(), std::max(old.getStart(), endChar)});
    sysmem_freeptr(made);
  }
  return result;
}

void AutoCompletionComponent::replaceEditorText(const juce::String &t) {
  // The marks are set before the write because the change may be reported during it. The flag
  // covers the next notice, and the stored text covers later ones that report the same text again.
  suppressNextChange = true;
  replacedText = t;
  replacedPending = true;
  if (auto *field = dynamic_cast<TextfieldTextEditor *>(editor))
    field->replaceAllText(t);
  else
    editor->setTextSynchronous(t);
}

void AutoCompletionComponent::updateNameDescription(void *section, int row) {
  NameList *list = namesOf(section);
  if (!list || row < 0 || row >= list->count || !list->names[row]) return;
  char *description = nullptr;
  {
    CompletionContext context(object);
    // A list without values has its entries asked about as ps_object.
    object_method(object, ps_getdescription, list->names[row], list->values ? list->values[row] : ps_object,
                  &description);
  }
  // An empty answer leaves the panel as it was.
  if (description && *description) setDescription(juce::String::fromUTF8(description));
  sysmem_freeptr(description);
}

void AutoCompletionComponent::setDescription(const juce::String &t) {
  if (content) content->setDescriptionText(t);
}

// ---- arguments and attributes

void AutoCompletionComponent::freeInfo() {
  sysmem_freeptr(arguments);
  sysmem_freeptr(attributes);
  // The pointers are cleared as well, so a second call, as from the destructor, does not free the
  // same blocks again.
  arguments = nullptr;
  attributes = nullptr;
  argumentCount = attributeCount = markedCount = 0;
}

void AutoCompletionComponent::getNameInfo(const juce::String &className) {
  t_symbol *cls = gensym(className.toRawUTF8());
  // Symbols are unique, so comparing pointers is enough, and typing on behind the same name asks
  // nothing again. removeListBox() clears infoClassName, which forces a fresh query the next time.
  if (cls == infoClassName) return;
  freeInfo();
  {
    CompletionContext context(object);
    object_method(object, ps_getargumentinfo, cls, &argumentCount, &arguments);
    object_method(object, ps_getattributeinfo, cls, &attributeCount, &attributes);
  }
  argumentCount = entriesIn(arguments, argumentCount, sizeof(t_newobj_arginfo));
  attributeCount = entriesIn(attributes, attributeCount, sizeof(t_newobj_attrinfo));
  infoClassName = cls;
  hasInfo = argumentCount != 0 || attributeCount != 0;
}

void AutoCompletionComponent::markAttributes() {
  markedCount = 0;
  for (long i = 0; i < attributeCount; ++i) {
    const juce::String n = text(attributes[i].name);
    // The field serves as a filter flag here: 1 means that the name begins with the prefix. For
    // "fo", the names font, color and format get 1, 0 and 1, and markedCount is 2. An empty prefix
    // marks them all.
    attributes[i].unused = (char)(n.startsWithIgnoreCase(attributePrefix) ? 1 : 0);
    markedCount += attributes[i].unused;
  }
}

const t_newobj_attrinfo *AutoCompletionComponent::markedAttribute(int row) const {
  // Rows count marked attributes only: with flags 1, 0, 1, row 1 is the attribute at index 2. The
  // flag is tested first so that seen grows for marked ones alone. A row past the last gives null.
  for (long i = 0, seen = 0; i < attributeCount; ++i)
    if (attributes[i].unused && seen++ == row) return &attributes[i];
  return nullptr;
}

void AutoCompletionComponent::argumentCompletion(const juce::String &t, int oldMode) {
  getNameInfo(t.upToFirstOccurrenceOf(" ", false, false));
  // Without a prefix every attribute is marked, so their section is complete in argument mode.
  attributePrefix.clear();
  markAttributes();
  updateListBox(t, hasInfo);
  // The sections are opened and closed on entering the mode only, so what the user toggles
  // afterwards lasts through further typing.
  if (oldMode != 1 && listBox) {
    listBox->setHeaderOpen(ps_arguments, true);
    listBox->setHeaderOpen(ps_attributes, false);
  }
}

void AutoCompletionComponent::attributeCompletion(const juce::String &t, int oldMode) {
  getNameInfo(t.upToFirstOccurrenceOf(" ", false, false));
  // Takes the word after the last "@": "foo @size 3 @na 1" gives "na".
  attributePrefix = t.fromLastOccurrenceOf("@", false, false).upToFirstOccurrenceOf(" ", false, false);
  markAttributes();
  // With a single match left there is nothing to choose, so its description is shown without a
  // selection.
  if (markedCount == 1) {
    const t_newobj_attrinfo *a = markedAttribute(0);
    setDescription(a ? text(a->description) : juce::String());
  }
  updateListBox(t, hasInfo);
  if (oldMode != 2 && listBox) {
    listBox->setHeaderOpen(ps_arguments, false);
    listBox->setHeaderOpen(ps_attributes, true);
  }
}

void AutoCompletionComponent::argumentsAttributesAutocompleteWithSelectedRow(void *section, int row) {
  if (section == ps_attributes) {
    const t_newobj_attrinfo *a = markedAttribute(row);
    if (!a) return;
    // Copied before the editor changes, because a pass started by that change can free the
    // attribute record.
    const juce::String description = text(a->description);
    juce::WeakReference<AutoCompletionComponent> self(this);
    argumentsAttributesAutocomplete("@" + text(a->name));
    if (self) setDescription(description);
  } else if (section == ps_arguments && row >= 0 && row < argumentCount) {
    // An argument row just explains itself; nothing is written into the editor.
    setDescription(text(arguments[row].description));
  }
}

void AutoCompletionComponent::argumentsAttributesAutocomplete(const juce::String &inserted) {
  const juce::String t = editor->getText();
  // Replaces the text from the last "@" up to the next space. With "foo @si 3" and "@size", at is
  // 4, the result is "foo @size 3" and the caret goes to 4 + 5 = 9. Without an "@" the new text is
  // added at the end.
  const int at = t.lastIndexOfChar('@');
  juce::String fresh = at < 0 ? t : t.substring(0, at);
  fresh += inserted;
  if (at >= 0) {
    const int space = t.indexOfChar(at, ' ');
    if (space >= 0) fresh += t.substring(space);
  }
  juce::WeakReference<AutoCompletionComponent> self(this);
  replaceEditorText(fresh);
  if (!self) return;
  const int caret = at < 0 ? fresh.length() : at + inserted.length();
  editor->setHighlightedRegion({caret, caret});
}

void AutoCompletionComponent::autocompleteWithSelectedRow() {
  if (!listBox) return;
  eventcontext_begin(0, 0, 0, nullptr);
  void *section = nullptr;
  int row = -1;
  bool header = false;
  const int selected = listBox->getSelectedRow();
  // Without a selected row section stays null and the step below is skipped.
  if (selected >= 0) listBox->rowToSectionAndRow(selected, &section, row, header);
  if (section && !header) {
    if (tokenMode != 0) {
      argumentsAttributesAutocompleteWithSelectedRow(section, row);
    } else {
      // Marks the highlight as a completion, which space, tab and return check before they move
      // the caret behind it.
      completionHighlighted = true;
      NameList *list = namesOf(section);
      juce::WeakReference<AutoCompletionComponent> self(this);
      if (list && row < list->count) nameAutocomplete(list->names[row], false, false);
      if (self) updateNameDescription(section, row);
    }
  }
  // Reached on every path, even if the window was deleted meanwhile; it touches no member.
  eventcontext_end();
}

// ---- showing, placing, sizing

void AutoCompletionComponent::updateListBox(const juce::String &t, bool show) {
  if (!show) {
    removeListBox();
    return;
  }
  showListBox();
  // Keeps the text this list was built for. nameAutocomplete() measures the typed word from it and
  // topWasSelected() writes it back.
  currentText = t;
  listBox->updateContent();
  listBox->repaint();
  if (tokenMode != 0) {
    int first = 0;
    // Scrolls to the first section, counting from its header where headers are visible. JUCE takes
    // the position as a share of the scrollable rows, and a list that fits is handled apart, which
    // also avoids dividing by zero.
    listBox->sectionAndRowToRow(getSectionAtIndex(0), isSectionHeaderVisible(getSectionAtIndex(0)) ? -1 : 0, first);
    const int all = listBox->getNumRows(), onScreen = listBox->getNumRowsOnScreen();
    listBox->setVerticalPosition(all <= onScreen ? 0.0 : (double)first / (double)(all - onScreen));
  }
  int w = 350, h = 0;
  if (windowHSize != 0 || windowVSize != 0) {
    w = windowHSize;
    h = windowVSize;
  } else {
    // Without a remembered size, 5 rows are given room for 7 (140 pixels), 9 rows get 180 and 30
    // rows are held at 10 (200).
    int n = std::min(listBox->getNumRows(), 10);
    if (n < 8) n = 7;
    h = kRowHeight * n;
  }
  if (content && (content->getWidth() != w || content->getHeight() != h)) {
    // A size we set is not the user's.
    const int keepH = windowHSize, keepV = windowVSize;
    // This triggers resized(), which would store the size as remembered, hence the saving before
    // and the restoring after.
    setContentComponentSize(w, h);
    windowHSize = keepH;
    windowVSize = keepV;
  }
}

void AutoCompletionComponent::showListBox() {
  if (!listBox) {
    listBox = std::make_unique<HierarchicalListBox>(juce::String(), this);
    listBox->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox->setOpaque(false);
    listBox->setWantsKeyboardFocus(false);
    listBox->setMouseClickGrabsKeyboardFocus(false);
    listBox->setRowHeight(kRowHeight);
    listBox->getViewport()->setScrollBarsShown(true, false);
    content = std::make_unique<AutoCompletionContentComp>(listBox.get(), this, false);
    // The window holds a plain pointer and the member owns the content, so removeListBox() has to
    // detach it before deleting it.
    setContentNonOwned(content.get(), false);
  }
  if (!isOnDesktop()) {
    // Placed before it goes on the desktop, so that it does not appear at an old position first.
    placeWindow();
    addToDesktop(getDesktopWindowStyleFlags());
    setAlwaysOnTop(true);
    setVisible(true);
  }
}

void AutoCompletionComponent::placeWindow() {
  if (!editor) return;
  const juce::Point<int> at = editor->getScreenPosition().translated(0, editor->getHeight() + bottomMargin);
  // Kept so that notifyTextChanged() can tell when the editor has changed height and the window
  // must move.
  editorHeight = editor->getHeight();
  setTopLeftPosition(at);
}

void AutoCompletionComponent::removeListBox() {
  // Forgets the class as well, so the next pass asks for its arguments and attributes anew.
  hasInfo = false;
  infoClassName = nullptr;
  // The window lets go of the content first, then the content goes, which holds a plain pointer to
  // the list, and the list last.
  clearContentComponent();
  content.reset();
  listBox.reset();
  if (isOnDesktop()) removeFromDesktop();
  setVisible(false);
}

// ---- notifications

void AutoCompletionComponent::notifyTextChanged() {
  if (editor && isOnDesktop() && editor->getHeight() != editorHeight) placeWindow();
}

// A click can put the caret into another token, so the mode is worked out again, but nothing is
// filled in.
void AutoCompletionComponent::notifyMouseDown() { tryToComplete(false); }

void AutoCompletionComponent::textEditorTextChanged(juce::TextEditor &) {
  // A notice that reports exactly the text last written here is the window's own change coming
  // back. The mark remains until a different text arrives, so repeated notices are caught too.
  const bool echo = replacedPending && editor->getText() == replacedText;
  if (suppressNextChange || echo) {
    suppressNextChange = false;
    if (editor->getHighlightedRegion().isEmpty()) completionHighlighted = false;
    return;
  }
  replacedPending = false;
  if (listBox) listBox->deselectAllRows();
  setDescription({});
  const juce::Range<int> region = editor->getHighlightedRegion();
  const int caret = editor->getCaretPosition();
  if (completionHighlighted && deleting && !region.isEmpty() && caret > 0) {
    editor->setCaretPosition(caret - 1);
    const int c = editor->getCaretPosition();
    editor->setHighlightedRegion({c, std::max(c, region.getEnd()) + 1});
  }
  juce::WeakReference<AutoCompletionComponent> self(this);
  // After a deletion nothing is filled in, since that would put back what the user has just
  // removed.
  tryToComplete(!deleting);
  if (!self) return;
  deleting = false;
  if (editor->getHighlightedRegion().isEmpty()) completionHighlighted = false;
}

void AutoCompletionComponent::textEditorReturnKeyPressed(juce::TextEditor &) { removeListBox(); }
void AutoCompletionComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { removeListBox(); }

void AutoCompletionComponent::componentMovedOrResized(bool wasMoved, bool) {
  // A pure resize keeps the list open; notifyTextChanged() moves the window for a new height.
  if (wasMoved) removeListBox();
}

void AutoCompletionComponent::buttonClicked(juce::Button *b) {
  if (b == &doneButton) removeListBox();
}

bool AutoCompletionComponent::handleSpaceBar() {
  // Moving the caret to the end drops the highlight, so the space is added behind the completion
  // instead of replacing it. The result is false whether or not something was accepted.
  if (spaceAccepts && completionHighlighted && editor && !editor->getHighlightedRegion().isEmpty())
    editor->setCaretPosition(editor->getHighlightedRegion().getEnd());
  completionHighlighted = false;
  return false;
}

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (code == juce::KeyPress::escapeKey) {
    removeListBox();
  } else if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) {
    // Just remembered here; the text change that follows reads it and then clears it.
    deleting = true;
  } else if (code == juce::KeyPress::upKey) {
    // Row 0 is the upper end. With no selection the value is -1, so the key still acts.
    if (listBox && listBox->getSelectedRow() != 0) {
      listBox->selectPrevious();
      autocompleteWithSelectedRow();
    }
  } else if (code == juce::KeyPress::downKey) {
    if (listBox) {
      // Shift with the down key moves upwards.
      if (key.getModifiers().isShiftDown())
        listBox->selectPrevious();
      else
        listBox->selectNext();
      autocompleteWithSelectedRow();
    }
  } else if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey) {
    if (editor && !editor->getHighlightedRegion().isEmpty() && completionHighlighted)
      editor->setCaretPosition(editor->getHighlightedRegion().getEnd());
  } else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) {
  } else if (key.getTextCharacter() != 0 && !key.getModifiers().isCommandDown()) {
    // Left and right end in the empty branch above, so they start no pass. Typed characters
    // refresh the list here without filling in; that is left to the text change.
    tryToComplete(false);
  }
}

// ---- the list model

AutoCompletionComponent::NameList *AutoCompletionComponent::namesOf(void *section) {
  // Null also tells callers that the section is not a name section.
  if (section == nameSection(0)) return &textCompletion;
  if (section == nameSection(1)) return &descriptionsTags;
  return nullptr;
}

int AutoCompletionComponent::getNumSections() {
  // In name mode a message object offers text completion alone, without descriptions and tags.
  if (tokenMode == 0 && object && object_classname(object) == ps_message) return 1;
  return 2;
}

void *AutoCompletionComponent::getSectionAtIndex(int i) {
  if (i < 0 || i > 1) return nullptr;
  // The same two positions stand for different sections depending on the mode, so a handle is
  // looked up again after a mode change.
  if (tokenMode == 0) return nameSection(i);
  return i == 0 ? ps_arguments : ps_attributes;
}

bool AutoCompletionComponent::isSectionOpen(void *s) {
  if (s == nameSection(0)) return textCompletionOpen;
  if (s == nameSection(1)) return descriptionsTagsOpen;
  if (s == ps_arguments) return argumentsOpen;
  if (s == ps_attributes) return attributesOpen;
  return false;
}

void AutoCompletionComponent::sectionSetOpen(void *s, bool open) {
  if (s == nameSection(0)) textCompletionOpen = open;
  if (s == nameSection(1)) descriptionsTagsOpen = open;
  if (s == ps_arguments) argumentsOpen = open;
  if (s == ps_attributes) attributesOpen = open;
}

// Headers appear for arguments and attributes only; in name mode the sections run together as one
// list.
bool AutoCompletionComponent::isSectionHeaderVisible(void *) { return tokenMode != 0; }
bool AutoCompletionComponent::getSectionHeaderShowItemCount(void *) { return tokenMode == 0; }
int AutoCompletionComponent::getSectionDefaultShowingItemCount(void *) { return tokenMode == 0 ? 5 : 0; }

int AutoCompletionComponent::getNumRowsForSection(void *s) {
  if (NameList *l = namesOf(s)) return (int)l->count;
  if (s == ps_arguments) return (int)argumentCount;
  // Must agree with markedAttribute(), which finds the row among the marked ones.
  if (s == ps_attributes) return (int)markedCount;
  return 0;
}

juce::String AutoCompletionComponent::getSectionHeaderName(void *s) {
  if (s == nameSection(0)) return tr("Text Completion");
  if (s == nameSection(1)) return tr("Descriptions and Tags");
  juce::String lead = hasInfo && infoClassName ? text(infoClassName) + " " : juce::String();
  const bool args = s == ps_arguments;
  // The header gives the total for the class, even when a prefix leaves fewer attribute rows:
  // "metro Attributes (12)" may stand above two rows.
  const long count = args ? argumentCount : attributeCount;
  lead += tr(args ? "Arguments" : "Attributes");
  if (count != 0) lead += juce::String::formatted(" (%ld)", count);
  return lead;
}

void AutoCompletionComponent::getSectionItem(void *s, int row, juce::Image &icon, juce::Image *, juce::String &t,
                                             juce::String &detail) {
  // All outputs are emptied first, so a row out of range shows as blank.
  icon = {};
  t.clear();
  detail.clear();
  if (NameList *l = namesOf(s)) {
    if (row < 0 || row >= l->count || !l->names[row]) return;
    t = text(l->names[row]);
    char *digest = nullptr;
    {
      CompletionContext context(object);
      object_method(object, ps_getnametextandicon, l->names[row], l->values ? l->values[row] : ps_object,
                    &digest, nullptr);
    }
    if (digest && *digest) detail = "- " + juce::String::fromUTF8(digest);
    // The digest is allocated for this call and freed after it has been copied.
    sysmem_freeptr(digest);
  } else if (s == ps_arguments) {
    if (row < 0 || row >= argumentCount) return;
    const t_newobj_arginfo &a = arguments[row];
    t = text(a.name);
    // Gives "(int)" for an optional argument and "(int, required)" for one that must be there;
    // without a type there is no detail.
    if (a.type && *a.type)
      detail = a.optional ? juce::String("(") + text(a.type) + ")"
                          : juce::String("(") + text(a.type) + ", " + tr("required") + ")";
  } else if (s == ps_attributes) {
    const t_newobj_attrinfo *a = markedAttribute(row);
    if (!a) return;
    t = "@" + text(a->name);
    if (!a->type) return;
    // A size of 4 and the type "float" read as "4 floats"; with a default of "0" the detail
    // becomes "(4 floats: 0)". Smaller sizes show the type alone.
    juce::String type = a->size >= 2 ? juce::String::formatted("%ld %ss", (long)a->size, a->type) : text(a->type);
    if (a->defaultvalue && *a->defaultvalue) type += ": " + text(a->defaultvalue);
    // The placeholder "TEXT_HERE" counts as no digest.
    const bool digest = a->digest && *a->digest && std::strcmp(a->digest, "TEXT_HERE") != 0;
    detail = "(" + type + ")" + (digest ? " - " + text(a->digest) : juce::String());
  }
}

void AutoCompletionComponent::sectionItemClicked(void *s, int row, const juce::MouseEvent &) {
  // Noted again for wasJustClicked(), so that the focus loss this click causes in the editor can
  // be told from a real one.
  clickedAt = juce::Time::getMillisecondCounter();
  juce::WeakReference<AutoCompletionComponent> self(this);
  if (tokenMode != 0) {
    argumentsAttributesAutocompleteWithSelectedRow(s, row);
  } else if (NameList *l = namesOf(s); l && row >= 0 && row < l->count) {
    nameAutocomplete(l->names[row], false, false);
    if (self) updateNameDescription(s, row);
  }
  // The window system gave this window the focus for the click; the
  // editor's window asks for it back.
  if (self && editor)
    if (auto *peer = editor->getPeer()) peer->grabFocus();
}

void AutoCompletionComponent::sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &) {
  // A double click accepts names; argument and attribute rows have done their work on the single
  // click.
  if (tokenMode != 0) return;
  NameList *l = namesOf(s);
  if (!l || row < 0 || row >= l->count) return;
  juce::WeakReference<AutoCompletionComponent> self(this);
  nameAutocomplete(l->names[row], false, false);
  if (!self) return;
  // Both values are taken before the list is removed and used afterwards to put the caret behind
  // the accepted name.
  juce::TextEditor *ed = editor;
  const bool highlighted = completionHighlighted;
  removeListBox();  // deletes the list whose click this is: touch nothing of it after
  if (!self) return;
  if (highlighted && ed && !ed->getHighlightedRegion().isEmpty())
    ed->setCaretPosition(ed->getHighlightedRegion().getEnd());
}

void AutoCompletionComponent::topWasSelected() {
  if (editor) replaceEditorText(currentText);
}

juce::Colour AutoCompletionComponent::getSectionItemTextColour(void *, int, bool) {
  return named("toolbar_enabled_off");
}

juce::Colour AutoCompletionComponent::getSectionItemBackgroundColour(void *s, int row, bool selected) {
  if (selected) return named("inspector_selectedrow");
  // Stripes follow the position in the whole list, so they go on alternating across sections.
  // Without a list the row within the section is used.
  int flat = row;
  if (listBox) listBox->sectionAndRowToRow(s, row, flat);
  return named(flat % 2 ? "inspector_background" : "refbar_stripe2");
}

void AutoCompletionComponent::paintBackground(juce::Graphics &g, int x, int y, int width, int height) {
  g.setColour(named("inspector_background"));
  g.fillRect(x, y, width, height);
}

bool AutoCompletionComponent::paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool) {
  g.fillAll(named("inspector_header_background"));
  g.setColour(named("inspector_headerline"));
  g.fillRect(0, 0, width, 1);
  const juce::Colour ink = named("zelwindow_posttext");
  const bool open = isSectionOpen(s);
  const bool over = listBox && listBox->isMouseOver(true);
  zel::uikit::drawDisclosureTriangle(g, juce::Rectangle<float>(4.0f, 0.0f, 14.0f, (float)height), ink, open, over);
  const juce::Font font = getSectionHeaderFont(s);
  g.setFont(font);
  g.setColour(ink);
  const juce::String name = getSectionHeaderName(s);
  g.drawText(name, 23, 0, width - 23, height, juce::Justification::centredLeft, true);
  const juce::String more = open && sectionShowsMoreOrLess(s) ? getSectionHeaderShowMoreText(s) : juce::String();
  if (more.isNotEmpty()) {
    const int mw = font.getStringWidth(more);
    // The extra text is drawn only if it cannot touch the name. At a width of 350 and 60 pixels of
    // extra text, the name has to be narrower than 262.
    if (font.getStringWidth(name) + 23 < width - 5 - mw)
      g.drawText(more, width - 5 - mw, 0, mw, height, juce::Justification::centredRight, true);
  }
  return true;
}

juce::String AutoCompletionComponent::getRowText(int row, juce::String *secondary) {
  // Cleared before any early return, so the caller gets no text left over from another row.
  if (secondary) secondary->clear();
  if (!listBox) return {};
  void *section = nullptr;
  int inSection = -1;
  bool header = false;
  listBox->rowToSectionAndRow(row, &section, inSection, header);
  if (!section) return {};
  if (header) return getSectionHeaderName(section);
  juce::Image icon;
  juce::String t, detail;
  getSectionItem(section, inSection, icon, nullptr, t, detail);
  if (secondary) *secondary = detail;
  return t;
}
