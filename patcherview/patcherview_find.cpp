// Find in a patcher view: the main view's find bar sends its actions here;
// the view asks its patcher to search, keeps the matches (box ids, and a
// count per subpatcher), steps through them and reports the counts. A box
// deleted since the search resolves to nothing and is skipped. Every text
// is at most 512 bytes, formatted with bounds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherTabbedComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_commands.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "uikit/FindComponent.h"
#include "zel/host/jpopupmenu.h"
#include "zel/atom.h"
#include "zel/external.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_names.h"
#include "zel/jpopupmenu.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::patcherview {
namespace {

namespace pvlinks = zel::patcherview::links;

// The size counts the closing zero, so a text holds at most 511 bytes.
constexpr size_t kTextBytes = 512;

// Falls back to the view itself when its root is not a patcher view, so callers can use the result
// without a test.
t_patcherview *mainView(t_patcherview *x) {
  t_patcherview *main = asView(rootPatcherView(x));
  return main ? main : x;
}

PatcherFrameComponent *mainFrame(t_patcherview *x) { return mainView(x)->frame; }

// The bar belongs to the frame of the main view, so the views under one root share its text, flags
// and labels. Null when that view has no frame, or its frame has no bar.
FindComponent *findBar(t_patcherview *x) {
  PatcherFrameComponent *f = mainFrame(x);
  return f ? f->getFindComponent() : nullptr;
}

// A translated text with one number in it. The translation must hold the
// English text's one conversion, else the English text is used: the
// number is put in by hand, so no translation reaches a format parser.
std::string withNumber(const char *english, const char *conversion, long long n) {
  const char *translated = str_tr(english);
  std::string text = translated ? translated : english;
  size_t at = text.find(conversion);
  // The missing case must be tested first, because the later tests use the position. The other two
  // demand that the conversion is the first and the only percent sign, so even a doubled percent
  // sign sends the text back to English.
  if (at == std::string::npos || text.find('%', at + 1) != std::string::npos ||
      text.find('%') != at) {
    text = english;
    at = text.find(conversion);
  }
  // The English text must hold the conversion itself, or the position would be invalid here and
  // replace would throw. With 3, "(%lld in a subpatcher)" becomes "(3 in a subpatcher)".
  text.replace(at, std::strlen(conversion), std::to_string(n));
  if (text.size() >= kTextBytes) text.resize(kTextBytes - 1);
  return text;
}

// Pointers and counts are cleared together, so the loops and matchBox see an empty list and not
// freed atoms. The current index is left as it was; findnextclicked wraps one that is too large
// back to 0.
void freeMatches(t_patcherview *x) {
  sysmem_freeptr(x->findboxes);
  sysmem_freeptr(x->findsubboxes);
  x->findboxes = x->findsubboxes = nullptr;
  x->findcount = x->findsubcount = 0;
}

void giveCanvasFocus(t_patcherview *x) {
  if (!x->canvas) return;
  juce::Component *content = x->canvas->getContentComponent();
  // Focus goes to the content when it is on screen, otherwise to the canvas around it. When
  // neither is showing nothing is grabbed, since a hidden component cannot take the keyboard
  // focus.
  if (content && content->isShowing())
    content->grabKeyboardFocus();
  else if (x->canvas->isShowing())
    x->canvas->grabKeyboardFocus();
}

t_object *matchBox(t_patcherview *x, t_atom_long i) {
  // The range test lets callers pass an index kept from an earlier, longer list, or the -1 that
  // stepping back through an empty list leaves.
  if (i < 0 || i >= x->findcount || !x->findboxes) return nullptr;
  return jpatcher_boxfromatom(x->patcher, x->findboxes + i);
}

// Selects the boxes (skipping gone ones), scrolls them into view and gives
// the canvas the focus; nothing when none is left.
void selectMatches(t_patcherview *x, const std::vector<t_object *> &boxes) {
  std::vector<t_atom> atoms;
  for (t_object *b : boxes) {
    if (!b) continue;
    t_atom a;
    atom_setobj(&a, b);
    atoms.push_back(a);
  }
  if (atoms.empty()) return;
  // The selection has to be set before the scroll message, which works on whatever is selected.
  // The 1 asks for an animated scroll.
  object_attr_setvalueof(&x->ob, ps_selectedboxes, (long)atoms.size(), atoms.data());
  object_method(&x->ob, ps_scrollselectedobjectsintoview, (void *)1);
  giveCanvasFocus(x);
}

// ---- opening and searching

void setFindText(t_patcherview *x, const char *text);

// Shows the bar and decides who receives its actions: the view itself when unlocked, its find
// master when locked. Returns false, with the bar left as it was, when there is no bar or no
// willing master.
bool openFind(t_patcherview *x) {
  PatcherFrameComponent *frame = mainFrame(x);
  if (!frame || !frame->getFindComponent()) return false;
  t_object *master = &x->ob;
  if (x->locked) {
    master = x->findmaster;
    if (!master) return false;
    void *shown = nullptr;
    // The master answers through the pointer. If it stays null the master has nothing to show and
    // find does not open.
    object_method(master, ps_showfind, &shown);
    if (!shown) return false;
  }
  // The method is looked up before it is called, so a master without it simply gets no select-all
  // button. An unlocked view is its own master and answers 1 through find_enableselectall.
  const bool selectAll = zgetfn(master, ps_find_enableselectall) && object_method(master, ps_find_enableselectall);
  frame->setFindVisible(true, selectAll);
  // Opening from a locked view marks both states active, while an unlocked view marks only its
  // own. find_active later reads the one that fits the lock state at that time.
  x->findactive_unlocked = 1;
  if (x->locked) x->findactive_locked = 1;
  frame->getFindComponent()->setFindMaster(master);
  return true;
}

// The search is queued and not run here, so a caller returns before the match list is replaced.
void scheduleFind(t_patcherview *x) {
  if (x->findqelem) qelem_set(x->findqelem);
}

void executefind(t_patcherview *x, const char *text) {
  if (x->locked || !openFind(x)) return;
  // The text goes into the bar before the search is queued, because search reads it from there and
  // takes no text of its own.
  setFindText(x, text);
  scheduleFind(x);
}

void search(t_patcherview *x) {
  if (x->locked) return;
  FindComponent *bar = findBar(x);
  if (!bar) return;
  const std::string text = bar->getFindText().toStdString();
  const long flags = (long)bar->getFindFlags();
  // The old lists go before the new search, so an empty text or a failed search ends with no
  // matches and not with the previous ones.
  freeMatches(x);
  long count = 0, subcount = 0;
  t_atom *boxes = nullptr, *subs = nullptr;
  // A result of 0 means success. The two arrays then belong to the view, which releases them in
  // freeMatches.
  if (!text.empty() && jpatcher_find(x->patcher, text.c_str(), flags, &count, &boxes, &subcount, &subs) == 0) {
    // A count above zero is stored only together with a list, and a list only with such a count.
    // Code that loops up to the count can therefore read the atoms without testing the pointer. An
    // array that came with no usable count is released at once.
    x->findcount = count > 0 && boxes ? count : 0;
    x->findboxes = x->findcount ? boxes : nullptr;
    if (!x->findcount) sysmem_freeptr(boxes);
    x->findsubcount = subcount > 0 && subs ? subcount : 0;
    x->findsubboxes = x->findsubcount ? subs : nullptr;
    if (!x->findsubcount) sysmem_freeptr(subs);
  } else {
    sysmem_freeptr(boxes);
    sysmem_freeptr(subs);
  }
  // Only matches in this patcher enable the bar's buttons; matches in subpatchers alone do not.
  bar->setFindEnablement(x->findcount > 0);
  char first[kTextBytes];
  std::snprintf(first, sizeof first, "%ld %s", x->findcount, str_tr(x->findcount == 1 ? "match" : "matches"));
  bar->setFindResult1Text(juce::String::fromUTF8(first));
  std::string second;
  // The list holds two atoms for each subpatcher, its id and then its count, so atom 1 is the
  // count of the only one. One subpatcher with 4 matches gives "(4 in a subpatcher)" and three
  // subpatchers give "(3 subpatchers have matches)". With none the text stays empty and clears the
  // label.
  if (x->findsubcount == 1)
    second = withNumber("(%lld in a subpatcher)", "%lld", (long long)atom_getlong(x->findsubboxes + 1));
  else if (x->findsubcount > 1)
    second = withNumber("(%ld subpatchers have matches)", "%ld", x->findsubcount);
  bar->setFindResult2Text(juce::String::fromUTF8(second.c_str()));
}

// ---- stepping

void selectIndex(t_patcherview *x) { selectMatches(x, {matchBox(x, x->findindex)}); }

// A step that lands on a gone box goes on in the same direction, at most
// once round the list.
void findnextclicked(t_patcherview *x) {
  for (t_atom_long tries = 0; tries < std::max<t_atom_long>(x->findcount, 1); ++tries) {
    // The step wraps at the end: with 3 matches, index 2 goes to 0. The loop runs at least once,
    // so an empty list still resets the index to 0 before the next line returns.
    x->findindex = x->findindex + 1 >= x->findcount ? 0 : x->findindex + 1;
    if (x->findindex >= x->findcount) return;
    if (matchBox(x, x->findindex)) return selectIndex(x);
  }
}

void findprevclicked(t_patcherview *x) {
  for (t_atom_long tries = 0; tries < std::max<t_atom_long>(x->findcount, 1); ++tries) {
    if (x->findindex <= 0) {
      // Stepping back from the first match goes to the last: with 3 matches, 0 becomes 2. With
      // none the index becomes -1, from which the next forward step lands on 0.
      x->findindex = x->findcount - 1;
      if (x->findcount == 0) return;
    } else if (x->findindex > x->findcount) {
      --x->findindex;
      return;
    } else {
      --x->findindex;
    }
    if (matchBox(x, x->findindex)) return selectIndex(x);
  }
}

void findselectallclicked(t_patcherview *x) {
  std::vector<t_object *> boxes;
  // Gone boxes are pushed as null, and selectMatches drops them.
  for (t_atom_long i = 0; i < x->findcount; ++i) boxes.push_back(matchBox(x, i));
  selectMatches(x, boxes);
}

void findreturnkeypressed(t_patcherview *x) {
  scheduleFind(x);
  // The flash shows the matches listed now; the new search runs later.
  for (t_atom_long i = 0; i < x->findcount; ++i)
    patcherview_showboxes(&x->ob, 1, x->findboxes + i, nullptr, 0, 0, 1, 0);
}

// Hides the bar but keeps the match list and the index. Without the active flag the step commands
// are disabled. The locked flag is cleared only from a locked view.
void finddoneclicked(t_patcherview *x) {
  x->findactive_unlocked = 0;
  if (x->locked) x->findactive_locked = 0;
  if (PatcherFrameComponent *frame = mainFrame(x)) frame->setFindVisible(false, false);
}

// ---- the subpatchers' matches

struct SubMatch {
  t_object *patcher;
  t_atom_long count;
  // The place in the view's full list, counted from 1, and not in the filtered one. With the
  // second of three subpatchers gone the menu holds items 1 and 3, and a choice still leads back
  // to the right pair.
  int item;
};

// Picks one of the subpatchers with matches: the only one, or the one
// chosen from a menu at the screen point; null for none.
t_object *chooseSubpatcher(t_patcherview *x, double sx, double sy) {
  std::vector<SubMatch> subs;
  for (long i = 0; i < x->findsubcount; ++i) {
    // Each subpatcher takes two atoms, so the third one has its id at atom 4 and its count at atom
    // 5.
    t_atom *pair = x->findsubboxes + 2 * i;
    t_symbol *id = atom_getsym(pair);
    t_object *p = id && id != ps_ ? jpatcher_frompatcherid(id) : nullptr;
    if (p) subs.push_back({p, atom_getlong(pair + 1), (int)i + 1});
  }
  if (x->findsubcount < 1 || subs.empty()) return nullptr;
  // This looks at the full list, not the filtered one: with two subpatchers listed and one of them
  // gone, the menu is still shown.
  if (x->findsubcount == 1) return subs.front().patcher;
  t_jpopupmenu *menu = jpopupmenu_create();
  t_jrgba header, text, back, hilite;
  jrgba_set(&header, 0.5, 0.5, 0.5, 1);
  jrgba_set(&text, 61 / 255., 53 / 255., 53 / 255., 1);
  jrgba_set(&back, 244 / 255., 251 / 255., 215 / 255., 1);
  jrgba_set(&hilite, 216 / 255., 221 / 255., 192 / 255., 1);
  jpopupmenu_setheadercolor(menu, &header);
  jpopupmenu_setcolors(menu, text, back, text, hilite);
  t_jfont *font = jfont_create(systemfontname(), 0, 1, 11.5);
  jpopupmenu_setfont(menu, font);
  for (const SubMatch &s : subs) {
    // Starts as an empty text, so the item can be formatted even if no description is written. The
    // item buffer is twice as large, leaving room for the count after a description of full
    // length.
    char description[kTextBytes] = "";
    jpatcher_getdescription(s.patcher, description, (long)sizeof description);
    char item[kTextBytes * 2];
    std::snprintf(item, sizeof item, "%s (%lld match%s)", description, (long long)s.count, s.count == 1 ? "" : "es");
    jpopupmenu_additem(menu, s.item, item, nullptr, 0, 0, nullptr);
  }
  const int chosen = jpopupmenu_popup(menu, t_pt{sx, sy}, 0);
  // The menu was given the font, so it is destroyed first and the font after it.
  jpopupmenu_destroy(menu);
  if (font) jfont_destroy(font);
  // The count is read again because the list may have been replaced while the menu was open. A
  // number outside the present list counts as no choice.
  if (chosen < 1 || chosen > x->findsubcount) return nullptr;
  // Looked up again: choosing may have run anything.
  t_symbol *id = atom_getsym(x->findsubboxes + 2 * (chosen - 1));
  return id ? jpatcher_frompatcherid(id) : nullptr;
}

// False means that the window has no tabs or that the view is in none of them; the caller then
// opens the subpatcher itself.
bool selectTabOf(t_patcherview *x, t_object *view) {
  PatcherFrameComponent *frame = mainFrame(x);
  PatcherTabbedComponent *tabs = frame ? frame->getTabbedComponent() : nullptr;
  if (!tabs || tabs->getNumTabs() == 0) return false;
  const int index = tabs->findTabOfPatcherView(view);
  if (index < 0) return false;
  tabs->setCurrentTabIndex(index);
  return true;
}

void findresults1clicked(t_patcherview *, double, double) {}

void findresults2clicked(t_patcherview *x, double sx, double sy) {
  t_object *sub = chooseSubpatcher(x, sx, sy);
  if (!sub) return;
  t_object *target = jpatcher_get_firstview(sub);
  // A tab is tried only from the main view of a window, or from a view without one. In other cases
  // the subpatcher is told to show itself.
  const bool mainOfWindow = !x->window || rootPatcherView(x) == &x->ob;
  if (!(mainOfWindow && target && selectTabOf(x, target))) {
    object_method(sub, ps_vis);
    // Asked for again, since the subpatcher may have had no view until it was made visible.
    target = jpatcher_get_firstview(sub);
    if (!target) return;
  }
  FindComponent *bar = findBar(x);
  const juce::String text = bar ? bar->getFindText() : juce::String();
  // The subpatcher is already on show at this point, so an empty find text only leaves out the
  // search.
  if (text.isEmpty()) return;
  // The target must be unlocked first, because executefind returns at once in a locked view.
  object_attr_setlong(target, ps_locked, 0);
  // The bytes belong to the local string, which outlives the call; the receiver copies them into
  // the bar before it returns.
  object_method(target, ps_executefind, (void *)text.toRawUTF8());
}

// ---- the bar's state

long find_enableselectall(t_patcherview *) { return 1; }
long find_active(t_patcherview *x) { return x->locked ? x->findactive_locked : x->findactive_unlocked; }

// The caller receives its own copy and must release it with sysmem_freeptr. The result is null
// when there is no bar or no memory.
void getfindtext(t_patcherview *x, char **out) {
  if (!out) return;
  *out = nullptr;
  FindComponent *bar = findBar(x);
  if (!bar) return;
  const juce::String text = bar->getFindText();
  // The byte count leaves out the closing zero, so one more byte is allocated. A longer text is
  // cut to 511 bytes, and JUCE's copy does not write part of a character at the cut.
  const size_t n = std::min(text.getNumBytesAsUTF8(), kTextBytes - 1);
  char *copy = static_cast<char *>(sysmem_newptr((long)n + 1));
  if (!copy) return;
  text.copyToUTF8(copy, n + 1);
  copy[n] = 0;
  *out = copy;
}

void setFindText(t_patcherview *x, const char *text) {
  if (FindComponent *bar = findBar(x)) bar->setFindText(juce::String::fromUTF8(text ? text : ""));
}

// Without a bar the answer has the low sixteen bits all set, so the caller still gets a defined
// value.
void getfindflags(t_patcherview *x, unsigned long *out) {
  if (!out) return;
  FindComponent *bar = findBar(x);
  *out = bar ? bar->getFindFlags() : 0xffff;
}

void setfindflags(t_patcherview *x, long flags) {
  if (FindComponent *bar = findBar(x)) bar->setFindFlags((unsigned long)flags);
}

void setLabel(t_patcherview *x, const char *text, bool first) {
  FindComponent *bar = findBar(x);
  if (!bar) return;
  char bounded[kTextBytes];
  // The text is passed as an argument and not as the format, so percent signs in it are shown as
  // they are. A longer text is cut to fit and null gives an empty label.
  std::snprintf(bounded, sizeof bounded, "%s", text ? text : "");
  if (first)
    bar->setFindResult1Text(juce::String::fromUTF8(bounded));
  else
    bar->setFindResult2Text(juce::String::fromUTF8(bounded));
}

void setfindresult1text(t_patcherview *x, const char *text) { setLabel(x, text, true); }
void setfindresult2text(t_patcherview *x, const char *text) { setLabel(x, text, false); }

void setfindenablement(t_patcherview *x, long on) {
  if (FindComponent *bar = findBar(x)) bar->setFindEnablement(on != 0);
}

}  // namespace

void patcherview_find_search(t_patcherview *x) { search(x); }

bool patcherview_openfind(t_patcherview *x) { return openFind(x); }

// ---- the window's Find, Find Next and Find Previous commands

t_zel_err findCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  // The result is dropped: the command reports no error even when the bar could not be opened.
  openFind(x);
  return KERR_NONE;
}

// A locked view finds only through its find master.
long findEnable(t_patcherview *x, t_symbol *) {
  PatcherFrameComponent *frame = mainFrame(x);
  return frame && frame->getFindComponent() && (!x->locked || x->findmaster) ? 1 : 0;
}

// The steps go where the bar's own buttons send them: to the view, or to
// the find master of a locked view.
t_zel_err findnextCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (FindComponent *bar = findBar(x)) bar->findNext();
  return KERR_NONE;
}

t_zel_err findprevCommand(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (FindComponent *bar = findBar(x)) bar->findPrevious();
  return KERR_NONE;
}

long findstepEnable(t_patcherview *x, t_symbol *) {
  // Stepping needs an open find. An unlocked view also needs a match of its own, while a locked
  // one needs only its master, because it does no searching itself.
  if (!find_active(x) || !findBar(x)) return 0;
  return (x->locked ? x->findmaster != nullptr : x->findcount > 0) ? 1 : 0;
}

// Points a bar that is already on show at this view and queues a new search, so the counts fit the
// view now active. A bar that is hidden or still sliding is left alone.
void patcherview_find_activated(t_patcherview *x) {
  PatcherFrameComponent *frame = mainFrame(x);
  PatcherFrameBarContainerComponent *c = frame ? frame->getFindBarContainer() : nullptr;
  if (!c || !c->getBarComponent() || !c->isShown() || juce::Desktop::getInstance().getAnimator().isAnimating(c))
    return;
  if (openFind(x)) scheduleFind(x);
}

void addFindMethods(t_class *c) {
  addPrivateMethod(c, executefind, "executefind");
  // Both names lead to the same queued search: one is a plain request, the other reports that the
  // text was edited.
  addPrivateMethod(c, scheduleFind, "updatefind");
  addPrivateMethod(c, scheduleFind, "findtextchanged");
  addPrivateMethod(c, findnextclicked, "findnextclicked");
  addPrivateMethod(c, findprevclicked, "findprevclicked");
  addPrivateMethod(c, findselectallclicked, "findselectallclicked");
  addPrivateMethod(c, findreturnkeypressed, "findreturnkeypressed");
  addPrivateMethod(c, finddoneclicked, "finddoneclicked");
  addPrivateMethod(c, findresults1clicked, "findresults1clicked");
  addPrivateMethod(c, findresults2clicked, "findresults2clicked");
  addPrivateMethod(c, find_enableselectall, "find_enableselectall");
  addPrivateMethod(c, find_active, "find_active");
  addPrivateMethod(c, getfindtext, "getfindtext");
  addPrivateMethod(c, setFindText, "setfindtext");
  addPrivateMethod(c, getfindflags, "getfindflags");
  addPrivateMethod(c, setfindflags, "setfindflags");
  addPrivateMethod(c, setfindresult1text, "setfindresult1text");
  addPrivateMethod(c, setfindresult2text, "setfindresult2text");
  addPrivateMethod(c, setfindenablement, "setfindenablement");
}

}  // namespace zel::patcherview
