// Find in a jweb box's page through the patcher window's find bar. Only
// on-screen boxes become the find master of a view.
#include "web/ZelCefClient.h"
#include "web/jweb.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/sysmem.h"

namespace zel::web {
namespace {

void showfind(t_cweb *x, long *answer) {
  if (answer) *answer = x->rendermode == 1 ? 1 : 0;
}

std::string findBarText(t_cweb *x) {
  if (!x->findview) return "";
  // The view hands out a copy that is ours to free.
  char *text = nullptr;
  object_method(x->findview, ps_getfindtext, &text);
  std::string copy = text ? text : "";
  sysmem_freeptr(text);
  return copy;
}

void findtextchanged(t_cweb *x) {
  *x->findtext = findBarText(x);
  x->findrestart = 1;
  cwebFind(x, *x->findtext, true, false);
  x->findrestart = 0;
}

void findnextclicked(t_cweb *x) { cwebFind(x, *x->findtext, true, true); }
void findprevclicked(t_cweb *x) { cwebFind(x, *x->findtext, false, true); }

void findreturnkeypressed(t_cweb *x) {
  cwebFind(x, *x->findtext, true, !x->findrestart);
  x->findrestart = 0;
}

void finddoneclicked(t_cweb *x) {
  if (!x->findview) return;
  object_method(x->findview, ps_finddoneclicked);
  if (x->client) x->client->Find("", true, false, false);
  x->findrestart = 1;
}

long findEnableselectall(t_cweb *) { return 0; }

}  // namespace

void cwebFind(t_cweb *x, const std::string &text, bool forward, bool next) {
  if (text.empty()) {
    // Stops finding and clears the selection.
    if (x->client) x->client->Find("", forward, false, false);
    x->findrestart = 1;
    return;
  }
  if (x->client) x->client->Find(text.c_str(), forward, false, next);
}

void addFindMethods(t_class *c) {
  auto cant = [c](auto f, const char *name) { class_addmethod(c, zel::asMethod(f), name, atomtype_cant, 0); };
  cant(showfind, "showfind");
  cant(findnextclicked, "findnextclicked");
  cant(findprevclicked, "findprevclicked");
  cant(findtextchanged, "findtextchanged");
  cant(findreturnkeypressed, "findreturnkeypressed");
  cant(finddoneclicked, "finddoneclicked");
  cant(findEnableselectall, "find_enableselectall");
}

}  // namespace zel::web
