/*
 * Builds, compares and prints the tagged values that cross between the processes, and turns them
 * into GVariants and back. Each static factory sets the type tag together with the one field that
 * belongs to it, and the accessors rely on that pairing. toGVariant and fromGVariant walk nested
 * containers and mirror each other type by type, so a change to one form has to be made in both.
 * Lists and dictionaries are held by shared pointer: copies of a value see changes made to the
 * same container.
 */
#include "web/common/BridgeValue.h"

#include <glib.h>

#include <cstring>

namespace zel::web {
namespace {

// Fallbacks for the getters that return a reference when the type, index or key does not match.
// They have static storage, so such a reference does not dangle.
const std::string kEmpty;
const std::vector<uint8_t> kNoBytes;
const BridgeValue kInvalid;

// GVariant's own limit on nesting; deeper parts arrive invalid.
constexpr int kMaxDepth = 128;

// Depth is 0 for the outermost value and rises by one per container. A container at depth 128 is
// still converted, but its elements, at 129, become the empty tuple, which fromGVariant reads as
// invalid. Results are floating and the container they are put into takes them over, so nothing is
// unreferenced here.
GVariant *toGVariant(const BridgeValue &v, int depth) {
  if (depth > kMaxDepth) return g_variant_new_tuple(nullptr, 0);
  switch (v.type()) {
    case BridgeType::Invalid:
      return g_variant_new_tuple(nullptr, 0);
    case BridgeType::Null:
      // An empty maybe keeps null apart from invalid: its type is "mv", that of an invalid value
      // "()".
      return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
    case BridgeType::Bool:
      return g_variant_new_boolean(v.getBool());
    case BridgeType::Int:
      return g_variant_new_int32(v.getInt());
    case BridgeType::Double:
      return g_variant_new_double(v.getDouble());
    case BridgeType::String:
      // GVariant strings are valid UTF-8 without zero bytes.
      if (!g_utf8_validate(v.getString().data(), static_cast<gssize>(v.getString().size()), nullptr)) {
        // Because the length is passed, a zero byte inside the text fails validation just as
        // broken UTF-8 does. The repaired copy has U+FFFD where bytes were bad;
        // g_variant_new_string copies it, so it can be freed at once.
        gchar *fixed = g_utf8_make_valid(v.getString().data(), static_cast<gssize>(v.getString().size()));
        GVariant *g = g_variant_new_string(fixed);
        g_free(fixed);
        return g;
      }
      return g_variant_new_string(v.getString().c_str());
    case BridgeType::Binary: {
      const std::vector<uint8_t> &b = v.getBinary();
      return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, b.data(), b.size(), 1);
    }
    case BridgeType::Dictionary: {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
      if (auto d = v.getDictionary())
        for (const auto &e : d->entries()) {
          // A valid key comes back as a plain copy, so no test is needed first. The "s" in the
          // format copies the key again, which is why it is freed here, and the "v" boxes the
          // value.
          gchar *key = g_utf8_make_valid(e.first.data(), static_cast<gssize>(e.first.size()));
          g_variant_builder_add(&builder, "{sv}", key, toGVariant(e.second, depth + 1));
          g_free(key);
        }
      return g_variant_builder_end(&builder);
    }
    case BridgeType::List: {
      const std::vector<BridgeValue> &items = v.getList()->items();
      std::vector<GVariant *> children(items.size());
      for (size_t i = 0; i < items.size(); ++i) children[i] = g_variant_new_variant(toGVariant(items[i], depth + 1));
      // The element type is passed because an empty list has no child to infer it from; it still
      // becomes an "av".
      return g_variant_new_array(G_VARIANT_TYPE_VARIANT, children.data(), children.size());
    }
  }
  return g_variant_new_tuple(nullptr, 0);
}

// Borrows g: the caller keeps its reference. Types are matched exactly, so an array of int32
// ("ai") is not taken for a list and ends as invalid.
BridgeValue fromGVariant(GVariant *g, int depth) {
  if (!g || depth > kMaxDepth) return BridgeValue();
  const GVariantType *t = g_variant_get_type(g);
  if (g_variant_type_equal(t, G_VARIANT_TYPE_BOOLEAN)) return BridgeValue::boolean(g_variant_get_boolean(g));
  if (g_variant_type_equal(t, G_VARIANT_TYPE_INT32)) return BridgeValue::integer(g_variant_get_int32(g));
  if (g_variant_type_equal(t, G_VARIANT_TYPE_DOUBLE)) return BridgeValue::real(g_variant_get_double(g));
  if (g_variant_type_equal(t, G_VARIANT_TYPE_STRING)) {
    gsize n = 0;
    const gchar *s = g_variant_get_string(g, &n);
    return BridgeValue::string(std::string(s, n));
  }
  if (g_variant_type_equal(t, G_VARIANT_TYPE("mv"))) return BridgeValue::null();
  if (g_variant_type_equal(t, G_VARIANT_TYPE("ay"))) {
    gsize n = 0;
    const auto *bytes = static_cast<const uint8_t *>(g_variant_get_fixed_array(g, &n, 1));
    // An empty array may come as a null pointer with n at 0, which gives an empty vector.
    return BridgeValue::binary(std::vector<uint8_t>(bytes, bytes + n));
  }
  if (g_variant_type_equal(t, G_VARIANT_TYPE("a{sv}"))) {
    auto d = BridgeDictionary::create();
    const gsize n = g_variant_n_children(g);
    for (gsize i = 0; i < n; ++i) {
      const gchar *key = nullptr;
      GVariant *inner = nullptr;
      // The & makes key a pointer into the GVariant's own data, not to be freed, while inner is a
      // new reference to release in each round. If a key occurs twice, set keeps its first place
      // and the later value.
      g_variant_get_child(g, i, "{&sv}", &key, &inner);
      d->set(key, fromGVariant(inner, depth + 1));
      g_variant_unref(inner);
    }
    return BridgeValue::dictionary(d);
  }
  if (g_variant_type_equal(t, G_VARIANT_TYPE("av"))) {
    auto l = BridgeList::create();
    GVariantIter iter;
    g_variant_iter_init(&iter, g);
    GVariant *inner = nullptr;
    // "v" hands the boxed value itself, one reference each.
    while (g_variant_iter_next(&iter, "v", &inner)) {
      l->append(fromGVariant(inner, depth + 1));
      g_variant_unref(inner);
    }
    return BridgeValue::list(l);
  }
  return BridgeValue();
}

}  // namespace

BridgeValue BridgeValue::null() {
  BridgeValue v;
  v.type_ = BridgeType::Null;
  return v;
}
BridgeValue BridgeValue::boolean(bool b) {
  BridgeValue v;
  v.type_ = BridgeType::Bool;
  v.b_ = b;
  return v;
}
BridgeValue BridgeValue::integer(int32_t i) {
  BridgeValue v;
  v.type_ = BridgeType::Int;
  v.i_ = i;
  return v;
}
BridgeValue BridgeValue::real(double d) {
  BridgeValue v;
  v.type_ = BridgeType::Double;
  v.d_ = d;
  return v;
}
BridgeValue BridgeValue::string(std::string s) {
  BridgeValue v;
  v.type_ = BridgeType::String;
  v.s_ = std::move(s);
  return v;
}
BridgeValue BridgeValue::binary(std::vector<uint8_t> bytes) {
  BridgeValue v;
  v.type_ = BridgeType::Binary;
  v.bin_ = std::move(bytes);
  return v;
}
// A null pointer becomes an empty dictionary, so a value tagged Dictionary has one behind it.
// operator== dereferences dict_ without a test on the strength of this.
BridgeValue BridgeValue::dictionary(std::shared_ptr<BridgeDictionary> d) {
  BridgeValue v;
  v.type_ = BridgeType::Dictionary;
  v.dict_ = d ? std::move(d) : BridgeDictionary::create();
  return v;
}
// Replaces null by an empty list for the same reason: toGVariant calls getList()->items()
// unchecked.
BridgeValue BridgeValue::list(std::shared_ptr<BridgeList> l) {
  BridgeValue v;
  v.type_ = BridgeType::List;
  v.list_ = l ? std::move(l) : BridgeList::create();
  return v;
}

const std::string &BridgeValue::getString() const { return type_ == BridgeType::String ? s_ : kEmpty; }
const std::vector<uint8_t> &BridgeValue::getBinary() const { return type_ == BridgeType::Binary ? bin_ : kNoBytes; }

bool BridgeValue::operator==(const BridgeValue &o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case BridgeType::Invalid:
    case BridgeType::Null:
      return true;
    case BridgeType::Bool:
      return b_ == o.b_;
    case BridgeType::Int:
      return i_ == o.i_;
    case BridgeType::Double:
      // Equal bytes make a NaN equal to itself, which == alone would deny; the == then makes 0.0
      // and -0.0 equal although their bytes differ.
      return std::memcmp(&d_, &o.d_, sizeof d_) == 0 || d_ == o.d_;
    case BridgeType::String:
      return s_ == o.s_;
    case BridgeType::Binary:
      return bin_ == o.bin_;
    case BridgeType::Dictionary: {
      // Two values sharing one dictionary need no walk. Otherwise entries are compared place by
      // place, so insertion order counts: {a, b} and {b, a} differ even with the same values.
      if (dict_ == o.dict_) return true;
      if (dict_->size() != o.dict_->size()) return false;
      for (size_t i = 0; i < dict_->size(); ++i)
        if (dict_->entries()[i].first != o.dict_->entries()[i].first ||
            dict_->entries()[i].second != o.dict_->entries()[i].second)
          return false;
      return true;
    }
    case BridgeType::List:
      return list_ == o.list_ || list_->items() == o.list_->items();
  }
  return false;
}

void BridgeList::set(size_t index, BridgeValue v) {
  // Skipped slots become null, not invalid: setting index 5 in a list of 2 gives size 6, with 2 to
  // 4 null and 5 taking the value.
  if (index >= items_.size()) items_.resize(index + 1, BridgeValue::null());
  items_[index] = std::move(v);
}

// The reference points into the vector, so copy the value before the list is changed.
const BridgeValue &BridgeList::get(size_t index) const { return index < items_.size() ? items_[index] : kInvalid; }

// The scan keeps keys unique, which get, has and remove count on when they stop at the first
// match.
void BridgeDictionary::set(const std::string &key, BridgeValue v) {
  for (auto &e : entries_)
    if (e.first == key) {
      e.second = std::move(v);
      return;
    }
  entries_.emplace_back(key, std::move(v));
}

bool BridgeDictionary::has(const std::string &key) const {
  for (const auto &e : entries_)
    if (e.first == key) return true;
  return false;
}

const BridgeValue &BridgeDictionary::get(const std::string &key) const {
  for (const auto &e : entries_)
    if (e.first == key) return e.second;
  return kInvalid;
}

bool BridgeDictionary::remove(const std::string &key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      // Later entries move up in order, and the iterator is invalid afterwards, so the loop has to
      // end here. A removed key that is set again goes to the end.
      entries_.erase(it);
      return true;
    }
  return false;
}

std::string CefValueToString(const BridgeValue &v) {
  switch (v.type()) {
    case BridgeType::Invalid:
      return "(invalid)";
    case BridgeType::Null:
      return "null";
    case BridgeType::Bool:
      return v.getBool() ? "true" : "false";
    case BridgeType::Int:
      return std::to_string(v.getInt());
    case BridgeType::Double:
      // Fixed notation loses small numbers: 1.5 prints as 1.500000, but 0.0000001 as 0.000000.
      return std::to_string(v.getDouble());
    case BridgeType::String:
      return "\"" + v.getString() + "\"";
    case BridgeType::Binary:
      return "(binary)";
    case BridgeType::Dictionary:
      return CefDictionaryValueToString(v.getDictionary().get());
    case BridgeType::List:
      return CefListValueToString(v.getList().get());
  }
  return "(unknown type)";
}

// Nested values go back through CefValueToString, giving for example {"a" : 1, "b" : [true,
// null]}. A null pointer prints like an empty dictionary.
std::string CefDictionaryValueToString(const BridgeDictionary *d) {
  std::string out = "{";
  if (d) {
    bool first = true;
    for (const auto &e : d->entries()) {
      if (!first) out += ", ";
      first = false;
      out += "\"" + e.first + "\" : " + CefValueToString(e.second);
    }
  }
  return out + "}";
}

std::string CefListValueToString(const BridgeList *l) {
  std::string out = "[";
  if (l) {
    for (size_t i = 0; i < l->size(); ++i) {
      if (i) out += ", ";
      out += CefValueToString(l->get(i));
    }
  }
  return out + "]";
}

GVariant *BridgeValueToGVariant(const BridgeValue &v) { return toGVariant(v, 0); }

BridgeValue BridgeValueFromGVariant(GVariant *g) { return fromGVariant(g, 0); }

}  // namespace zel::web
