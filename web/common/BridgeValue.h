// The values that cross between the program and its web processes: one
// type for both sides, with no kernel calls, and its GVariant form for the
// WebKitUserMessages that carry it. Lists and dictionaries are shared by
// reference, as the engine's counted values were; dictionaries keep their
// keys in insertion order. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _GVariant GVariant;

namespace zel::web {

enum class BridgeType { Invalid, Null, Bool, Int, Double, String, Binary, Dictionary, List };

class BridgeList;
class BridgeDictionary;

class BridgeValue {
 public:
  BridgeValue() = default;  // invalid
  static BridgeValue null();
  static BridgeValue boolean(bool b);
  static BridgeValue integer(int32_t i);
  static BridgeValue real(double d);
  static BridgeValue string(std::string s);
  static BridgeValue binary(std::vector<uint8_t> bytes);
  static BridgeValue dictionary(std::shared_ptr<BridgeDictionary> d);
  static BridgeValue list(std::shared_ptr<BridgeList> l);

  BridgeType type() const { return type_; }
  bool isValid() const { return type_ != BridgeType::Invalid; }
  bool getBool() const { return type_ == BridgeType::Bool && b_; }
  int32_t getInt() const { return type_ == BridgeType::Int ? i_ : 0; }
  double getDouble() const { return type_ == BridgeType::Double ? d_ : 0.0; }
  const std::string &getString() const;
  const std::vector<uint8_t> &getBinary() const;
  // Null for values of other types.
  std::shared_ptr<BridgeDictionary> getDictionary() const { return dict_; }
  std::shared_ptr<BridgeList> getList() const { return list_; }

  // Same type and content, nested values compared in depth.
  bool operator==(const BridgeValue &other) const;
  bool operator!=(const BridgeValue &other) const { return !(*this == other); }

 private:
  BridgeType type_ = BridgeType::Invalid;
  bool b_ = false;
  int32_t i_ = 0;
  double d_ = 0.0;
  std::string s_;
  std::vector<uint8_t> bin_;
  std::shared_ptr<BridgeDictionary> dict_;
  std::shared_ptr<BridgeList> list_;
};

class BridgeList {
 public:
  static std::shared_ptr<BridgeList> create() { return std::make_shared<BridgeList>(); }
  size_t size() const { return items_.size(); }
  // Grows with null slots or shrinks.
  void setSize(size_t n) { items_.resize(n, BridgeValue::null()); }
  // Out of range: grows the list up to the index first.
  void set(size_t index, BridgeValue v);
  // Out of range: an invalid value.
  const BridgeValue &get(size_t index) const;
  void append(BridgeValue v) { items_.push_back(std::move(v)); }
  const std::vector<BridgeValue> &items() const { return items_; }

 private:
  std::vector<BridgeValue> items_;
};

class BridgeDictionary {
 public:
  static std::shared_ptr<BridgeDictionary> create() { return std::make_shared<BridgeDictionary>(); }
  size_t size() const { return entries_.size(); }
  // A key set again keeps its place.
  void set(const std::string &key, BridgeValue v);
  bool has(const std::string &key) const;
  // Absent: an invalid value.
  const BridgeValue &get(const std::string &key) const;
  bool remove(const std::string &key);
  const std::vector<std::pair<std::string, BridgeValue>> &entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, BridgeValue>> entries_;
};

// The text form used for console lines: "(invalid)", "null", "true",
// decimal ints, doubles with six decimals, strings between quotes with
// nothing escaped, "(binary)", {"key" : value, ...} and [a, b].
std::string CefValueToString(const BridgeValue &v);
std::string CefDictionaryValueToString(const BridgeDictionary *d);
std::string CefListValueToString(const BridgeList *l);

// The GVariant form: invalid "()", null an empty "mv", then "b", "i",
// "d", "s", "ay", dictionaries "a{sv}" in key order and lists "av". The
// result is a new floating reference.
GVariant *BridgeValueToGVariant(const BridgeValue &v);
// Back from that form; anything else gives an invalid value.
BridgeValue BridgeValueFromGVariant(GVariant *g);

}  // namespace zel::web
