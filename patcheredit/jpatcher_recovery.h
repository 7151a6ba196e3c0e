// Crash-recovery logs left by an earlier run that ended without closing its
// patchers, gathered into one offer per document for the next start to
// make. Main thread.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::patcheredit {

struct RecoveryOffer {
  RecoveryOffer() = default;
  RecoveryOffer(RecoveryOffer &&other) noexcept;
  RecoveryOffer &operator=(RecoveryOffer &&other) noexcept;
  RecoveryOffer(const RecoveryOffer &) = delete;
  RecoveryOffer &operator=(const RecoveryOffer &) = delete;
  ~RecoveryOffer();

  // What the user knows the document by: its file's native path, or the
  // name of an untitled patcher.
  std::string document;
  // The offer's logs, by native path.
  std::vector<std::string> logs;
  // The workspace data that restores the document, every log named in it
  // (owned).
  t_dictionary *data = nullptr;
};

// The logs whose program no longer runs, one offer per document, the most
// recently written first. Logs are made in the default folder of their
// moment, which follows the documents opened: the folders of the given
// documents (the recent ones) are looked in too. Logs older than their document (it was saved
// again since) and logs of documents that are gone are deleted on the way,
// each with a console line; logs of a running program, of another form or
// without a document are left alone.
std::vector<RecoveryOffer> recovery_find(const std::vector<std::string> &documents = {});
// Opens the document again with the logged edits replayed; the patcher, or
// null when it could not be restored. Logs no patcher took are deleted.
t_object *recovery_restore(RecoveryOffer &offer);
// Deletes the offer's logs.
void recovery_discard(RecoveryOffer &offer);

}  // namespace zel::patcheredit
