/*
 * Remembers which messages the current client answers. Both look-ups first call follow(), which
 * forgets everything when the client or its method table differs from the last one, and then ask
 * only if no answer is stored. Fixed messages are stored by index, named ones in a list searched
 * from the front.
 */
#include "dataview/DataViewClientAnswers.h"

#include <algorithm>
#include <iterator>

#include "dataview/jdataview_parts.h"
#include "zel/host/symbols.h"

namespace {

// Indexed by Message, so the order here must match the enum exactly.
t_symbol *const kFixed[DataViewClientAnswers::messageCount] = {
    ps_getrowcolor, ps_getcellcolor,  ps_getcelltextlength, ps_getcelldefaultvalue, ps_haspaintoverchildren,
    ps_selected,    ps_doubleclick,   ps_selectedrow,       ps_unselected};

}  // namespace

// Another client, or another object at the same address, asks afresh.
void DataViewClientAnswers::follow(t_object *client) {
  void *cls = client ? client->o_messlist : nullptr;
  if (client == client_ && cls == clientClass_) return;
  client_ = client;
  clientClass_ = cls;
  std::fill(std::begin(fixed_), std::end(fixed_), 0);
  named_.clear();
}

bool DataViewClientAnswers::answers(t_object *client, Message m) {
  // messageCount itself is refused too, since it would index past the end of both arrays.
  if (!client || m < 0 || m >= messageCount) return false;
  follow(client);
  if (!fixed_[m]) fixed_[m] = zel::dataview::clientAnswers(client, kFixed[m]) ? 1 : -1;
  return fixed_[m] > 0;
}

bool DataViewClientAnswers::answers(t_object *client, t_symbol *msg) {
  if (!client || !msg) return false;
  follow(client);
  for (const auto &[name, yes] : named_)
    if (name == msg) return yes;
  const bool yes = zel::dataview::clientAnswers(client, msg);
  named_.emplace_back(msg, yes);
  return yes;
}
