// The helpers of array_ops_testing.h.

#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {

// Turns box text into messages and messages back into text, so that operator tests can state input
// and output as strings. input() parses a line, building nested atom arrays for brackets, and
// sends it. watch() renders what arrives at each outlet through valueText into the shared log_,
// guarded by logLock_, and heard() hands that log over and empties it. runTable joins them: make,
// watch, input, then one comparison per row.
std::string valueText(long count, const t_atom *atoms) {
  std::string s;
  for (long i = 0; i < count; ++i) {
    if (i) s += ' ';
    const t_atom &a = atoms[i];
    t_object *o = a.a_type == atomtype_obj ? a.a_w.w_obj : nullptr;
    if (o && object_classname(o) == gensym("atomarray")) {
      auto *nested = reinterpret_cast<t_atomarray *>(o);
      long n = 0;
      t_atom *p = nullptr;
      atomarray_rdlock(nested);
      atomarray_getatoms(nested, &n, &p);
      s += "[" + valueText(n, p) + "]";
      atomarray_rdunlock(nested);
    } else {
      s += text(1, &a);
    }
  }
  return s;
}

void ArrayOpsTest::watch(t_object *x, long outlets, React react) {
  for (long k = 0; k < outlets; ++k) {
    Listener &l = listen(x, k);
    l.onMessage = [this, k, react](t_symbol *s, long count, t_atom *a) {
      std::string line = std::to_string(k) + ": ";
      // A name that does not resolve leaves v null, and the message is then logged as plain
      // selector and atoms, so the failure shows up in the comparison.
      t_object *v = s == gensym("array") && count == 1 && a->a_type == atomtype_sym
                        ? arrayobj_findregistered_retain(a->a_w.w_sym)
                        : nullptr;
      if (v) {
        auto *array = reinterpret_cast<t_atomarray *>(v);
        long n = 0;
        t_atom *p = nullptr;
        atomarray_rdlock(array);
        atomarray_getatoms(array, &n, &p);
        line += "[" + valueText(n, p) + "]";
        atomarray_rdunlock(array);
        arrayobj_release(v);
      } else {
        line += s->s_name;
        if (count > 0) line += " " + valueText(count, a);
      }
      {
        // The lock covers just the append. It is released before react runs, so react may call
        // heard() or cause further output without blocking on this non-recursive mutex.
        std::lock_guard<std::mutex> hold(logLock_);
        log_.push_back(line);
      }
      if (react) react(k, s, count, a);
    };
  }
}

std::vector<std::string> ArrayOpsTest::heard() {
  std::lock_guard<std::mutex> hold(logLock_);
  std::vector<std::string> out;
  out.swap(log_);
  return out;
}

}  // namespace zel::test

namespace zel::test {

namespace {

// Atoms of "1 [2 [3]] 5" from pos to the matching "]" (or the end).
std::vector<t_atom> parseNested(const std::vector<std::string> &tokens, size_t &pos) {
  std::vector<t_atom> out;
  while (pos < tokens.size()) {
    const std::string &t = tokens[pos++];
    if (t == "]") break;
    if (t == "[") {
      // pos is shared by reference: the inner call moves it past its own "]", and this level
      // carries on from there.
      std::vector<t_atom> inner = parseNested(tokens, pos);
      t_atomarray *a = atomarray_new((long)inner.size(), inner.data());
      // With this flag, freeing an array also frees the arrays nested in it, so freeAtoms needs to
      // free the top-level objects alone.
      atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
      t_atom o;
      atom_setobj(&o, a);
      out.push_back(o);
    } else {
      std::vector<t_atom> one = atoms(t);
      out.insert(out.end(), one.begin(), one.end());
    }
  }
  return out;
}

}  // namespace

std::vector<t_atom> nestedAtoms(const std::string &text) {
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ' ') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
      if (c != ' ') tokens.push_back(std::string(1, c));
    } else {
      cur += c;
    }
  }
  // A word is pushed when a separator follows it, so one that ends the text has to be pushed here.
  if (!cur.empty()) tokens.push_back(cur);
  size_t pos = 0;
  return parseNested(tokens, pos);
}

void freeAtoms(std::vector<t_atom> &list) {
  for (t_atom &a : list)
    if (a.a_type == atomtype_obj && a.a_w.w_obj) freeobject(a.a_w.w_obj);
  list.clear();
}

std::string chainText(long from, long to) {
  std::string s = std::to_string(to);
  // Built from the inside out: for 1 to 3, s goes from "3" to "2 [3]" to "1 [2 [3]]".
  for (long i = to - 1; i >= from; --i) s = std::to_string(i) + " [" + s + "]";
  return s;
}

std::string numbersText(long from, long to) {
  std::string s;
  for (long i = from; i <= to; ++i) s += (i > from ? " " : "") + std::to_string(i);
  return s;
}

void ArrayOpsTest::input(t_object *x, long inlet, const std::string &line) {
  if (line.find('[') == std::string::npos) {
    // An empty list never leaves a kernel outlet; the symbol stands for it.
    send(x, inlet, line.empty() ? "emptyarray" : line);
    return;
  }
  std::vector<t_atom> a = nestedAtoms(line);
  outlet_list(sender(x, inlet).outlet(), nullptr, (short)a.size(), a.data());
  // The nested arrays still belong to this function after the send, and are freed once delivery
  // has returned.
  freeAtoms(a);
}

}  // namespace zel::test

namespace zel::test {

void ArrayOpsTest::runTable(const std::vector<OpCase> &cases) {
  for (const OpCase &c : cases) {
    std::string trace = std::string(c.name) + " " + c.args + " /";
    for (const OpStep &s : c.steps) trace += " " + std::to_string(s.inlet) + ":" + s.text;
    SCOPED_TRACE(trace);
    t_object *x = make(c.name, c.args);
    // A box that cannot be made ends the whole table, not just its row.
    ASSERT_NE(x, nullptr);
    watch(x, c.outlets);
    for (const OpStep &s : c.steps) input(x, s.inlet, s.text);
    // heard() also empties the log, so the next row starts from nothing although this box lives on
    // until TearDown.
    EXPECT_EQ(heard(), c.expect);
  }
}

}  // namespace zel::test
