// The per-class record of which attributes carry which marks. A record is
// stamped with the mark version it was made under and is made anew when the
// version has moved on; a record replaced stays allocated until its class
// is freed, since a saver may still be walking it.

#include <mutex>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "zel/host/class_attrmarks.h"
#include "zel/host/object_attr.h"
#include "zel/host/sysmem_region.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::classes {
namespace {

uint32_t g_marksVersion = 1;
std::mutex g_making;

struct Record {
  Record *older;
  uint32_t version;
  AttrMarks marks;
  MarkedAttribute entries[1];
};

struct Recorded {
  t_symbol *name;
  AttrMark bit;
};
constexpr Recorded kRecorded[] = {{ps_save, kMarkSave},
                                  {ps_frozen, kMarkFrozen},
                                  {ps_autofrozen, kMarkAutofrozen},
                                  {ps_attr_attr_save, kMarkAttrAttrSave},
                                  {ps_instanceattr, kMarkInstanceattr},
                                  {ps_bogus, kMarkBogus}};
constexpr Recorded kPresent[] = {{ps_default, kMarkHasDefault},
                                 {ps_defaultname, kMarkHasDefaultname},
                                 {ps_stylealias, kMarkHasStylealias},
                                 {ps_dynamiccolor_default, kMarkHasDynamiccolorDefault}};

// Marks read through anything but plain tables and stored values cannot be
// trusted to change only when the version does.
bool readsPlainly(t_object *attr) {
  t_class *c = fromObject(attr);
  if (__atomic_load_n(&c->attributes, __ATOMIC_ACQUIRE)) return false;
  return !object_attr_classhook(attr, &c->attr_get_cache, ps_attr_get) &&
         !object_attr_classhook(attr, &c->attr_target_cache, ps_attr_gettarget);
}

uint32_t marksOf(t_object *attr) {
  if (!attr || !zel::attr::isAttribute(attr) || !readsPlainly(attr)) return kMarkUnsure;
  uint32_t marks = 0;
  for (const Recorded &r : kRecorded) {
    t_object *mark = object_attr_get(attr, r.name);
    if (!mark) continue;
    if (!zel::attr::readsOwnBlock(mark)) return kMarkUnsure;
    if (object_attr_getlong(attr, r.name)) marks |= r.bit;
  }
  for (const Recorded &r : kPresent)
    if (object_attr_get(attr, r.name)) marks |= r.bit;
  return marks;
}

// Keeps the default of the attribute in its entry when it is a plain
// stored value, whose writes move the mark version, and short.
void recordDefault(MarkedAttribute &e) {
  if (!(e.marks & kMarkHasDefault) || (e.marks & kMarkUnsure)) return;
  t_object *def = object_attr_get(e.attr, ps_default);
  if (!def || !zel::attr::readsOwnBlock(def)) return;
  zel::attr::ValueRead v;
  if (zel::attr::readValue(e.attr, ps_default, def, v) != KERR_NONE || v.count > kRecordedDefaultAtoms) return;
  for (long k = 0; k < v.count; ++k) e.defaultAtoms[k] = v.atoms[k];
  e.defaultCount = v.count;
  e.marks |= kMarkDefaultRecorded;
}

bool sameDefault(const MarkedAttribute &p, const MarkedAttribute &q) {
  if (!(p.marks & kMarkDefaultRecorded)) return true;
  if (p.defaultCount != q.defaultCount) return false;
  for (long k = 0; k < p.defaultCount; ++k) {
    const t_atom &a = p.defaultAtoms[k], &b = q.defaultAtoms[k];
    if (a.a_type != b.a_type) return false;
    if (a.a_type == atomtype_float ? a.a_w.w_float != b.a_w.w_float : a.a_w.w_long != b.a_w.w_long) return false;
  }
  return true;
}

Record *make(t_object *x, t_class *c, uint32_t version) {
  long n = 0;
  t_symbol **names = nullptr;
  class_attr_getnames(c, &n, &names);
  auto *r = static_cast<Record *>(sysmem_newptrclear(sizeof(Record) + (t_ptr_size)(n > 0 ? n : 0) * sizeof(MarkedAttribute)));
  if (!r) {
    sysmem_freeptr(names);
    return nullptr;
  }
  r->version = version;
  for (long i = 0; i < n && names; ++i) {
    t_object *attr = class_attr_get(c, names[i]);
    r->entries[i] = MarkedAttribute{names[i], attr, marksOf(attr), n, 0, {}};
    recordDefault(r->entries[i]);
  }
  sysmem_freeptr(names);
  const long count = names ? n : 0;
  // Linked from the end, so that each entry names the next marked one.
  long next = count;
  for (long i = count - 1; i >= 0; --i) {
    r->entries[i].nextMarked = next;
    if (r->entries[i].marks & kAnyRecordedMark) next = i;
  }
  const bool listedOtherwise = (c->flags & CLASS_FLAG_NOATTRIBUTES) ||
                               object_attr_classhook(x, &c->attr_getnames_cache, ps_attr_getnames) != nullptr;
  r->marks = AttrMarks{count, r->entries, listedOtherwise, next};
  return r;
}

bool sameMarks(const AttrMarks &a, const AttrMarks &b) {
  if (a.count != b.count || a.listedOtherwise != b.listedOtherwise) return false;
  for (long i = 0; i < a.count; ++i) {
    const MarkedAttribute &p = a.attributes[i], &q = b.attributes[i];
    if (p.name != q.name || p.attr != q.attr || p.marks != q.marks || !sameDefault(p, q)) return false;
  }
  return true;
}

}  // namespace

void marksChanged() { __atomic_fetch_add(&g_marksVersion, 1u, __ATOMIC_ACQ_REL); }

void freeMarks(ClassRecord *r) {
  for (auto *m = static_cast<Record *>(r->marks); m;) {
    Record *older = m->older;
    sysmem_freeptr(m);
    m = older;
  }
  r->marks = nullptr;
}

const AttrMarks *class_attrmarks(t_object *x) {
  if (!x || x->o_magic != OBJECT_MAGIC || !x->o_messlist) return nullptr;
  ClassRecord *cr = recordOf(fromObject(x));
  const uint32_t version = __atomic_load_n(&g_marksVersion, __ATOMIC_ACQUIRE);
  auto *current = static_cast<Record *>(__atomic_load_n(&cr->marks, __ATOMIC_ACQUIRE));
  if (current && current->version == version) return &current->marks;
  std::lock_guard<std::mutex> hold(g_making);
  current = static_cast<Record *>(cr->marks);
  if (current && current->version == version) return &current->marks;
  // Made under the version read before: a change meanwhile makes it again.
  // Kept while the class lives, so never carved from a region's chunk.
  zel::sysmem::OutsideRegion kept;
  Record *made = make(x, &cr->c, version);
  if (!made) return nullptr;
  // Most changes concern other classes: a record that reads the same is
  // restamped, so that replaced records pile up only as this class changes.
  if (current && sameMarks(current->marks, made->marks)) {
    sysmem_freeptr(made);
    __atomic_store_n(&current->version, version, __ATOMIC_RELEASE);
    return &current->marks;
  }
  made->older = current;
  __atomic_store_n(&cr->marks, static_cast<void *>(made), __ATOMIC_RELEASE);
  return &made->marks;
}

uint32_t class_attrmark_bit(t_symbol *mark) {
  for (const Recorded &r : kRecorded)
    if (r.name == mark) return r.bit;
  return 0;
}

}  // namespace zel::classes
