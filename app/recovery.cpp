// At start, the edits an earlier run left in crash-recovery logs are
// offered back, one document at a time, as the "crashrecovery" preference
// says: "Ask" asks, "Always" recovers without asking, "Never" leaves them.

#include "app/runner.h"
#include "patcheredit/jpatcher_recovery.h"
#include "zel/alert.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/recent.h"
#include "zel/sysmem.h"

#include <string>
#include <vector>

namespace zel::app {
namespace {

enum Answer : short { kRecover = 1, kDiscard = 3, kLater = 2 };

short ask(const std::string &document) {
  const std::string explanation = "Zel ended before the changes to \"" + document +
                                  "\" were saved. Recover them, discard them, or decide at the next start.";
  // Escape or closing the alert means "Later": nothing is lost by it.
  return advise_explain("Recover unsaved changes?", explanation.c_str(), "Recover", "Discard", "Later");
}

// The recent documents: logs are made in the folder of the document opened
// last before them.
std::vector<std::string> recentDocuments() {
  std::vector<std::string> out;
  long n = 0;
  t_atom *atoms = nullptr;
  recent_getlist(&n, &atoms);
  for (long i = 0; i < n; ++i)
    if (t_symbol *s = atom_getsym(atoms + i); s && s->s_name[0]) out.push_back(s->s_name);
  if (atoms) sysmem_freeptr(atoms);
  return out;
}

}  // namespace

void offerRecovery() {
  t_object *app = ps_zel->s_thing;
  t_symbol *mode = app ? object_attr_getsym(app, ps_crashrecovery) : nullptr;
  if (mode == ps_Never) return;
  for (patcheredit::RecoveryOffer &offer : patcheredit::recovery_find(recentDocuments())) {
    const short answer = mode == ps_Ask || !mode ? ask(offer.document) : kRecover;
    if (answer == kRecover) {
      if (!patcheredit::recovery_restore(offer))
        object_error(nullptr, "crash recovery: the changes to %s could not be recovered", offer.document.c_str());
    } else if (answer == kDiscard) {
      patcheredit::recovery_discard(offer);
    }
  }
}

}  // namespace zel::app
