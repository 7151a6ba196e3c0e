// Tables in expressions: reads with interpolation and wrapping, the table
// functions, store and the notice it sends, the exported table calls, and
// checksum with and without a formatter.

#include "tests/objects/message/expr_testing.h"
#include "zel/expr.h"

namespace zel::test {
namespace {

using namespace zel::expr;
using ExprTables = ExprTest;

struct Row {
  const char *text, *args, *value;
  std::vector<std::string> lines;
};

TEST_F(ExprTables, ReadsAndFunctionsOverATableOfTenAndTwenty) {
  StandInTable t("t", {10, 20});
  // A fractional index mixes neighbours and is cut to an integer: t[0.25] is 10 + 0.25 * 10 =
  // 12.5, so 12. Past the last entry the index wraps, so t[2] is entry 0. The index -1 gives the
  // table's name as a symbol, while other negative ones read entry 0. For Sum an end of -1 means
  // the whole table, for Avg it does not. Avg divides by the requested span, not by the entries
  // found: from 0 to 4 it is 30 / 4 = 7.
  const Row rows[] = {
      {"t[0]", "", "int 10", {}},
      {"t[0.5]", "", "int 15", {}},
      {"t[0.25]", "", "int 12", {}},
      {"t[1.5]", "", "int 20", {}},
      {"t[2]", "", "int 10", {}},
      {"t[3]", "", "int 20", {}},
      {"t[-1]", "", "symbol t", {}},
      {"t[-5]", "", "int 10", {}},
      {"t[-3.5]", "", "int 10", {}},
      {"t[sqrt(-1)]", "", "int 10", {}},
      {"t[0.5] + t[1]", "", "int 35", {}},
      {"$s1[1]", "t", "int 20", {}},
      {"$s1[1]", "", "error", {"no string for inlet 0"}},
      {"size(\"$s1\")", "t", "int 2", {}},
      {"size(\"t\")", "", "int 2", {}},
      {"size(\"nosuch\")", "", "int 0", {}},
      {"nosuch[0]", "", "error", {"no such table \"nosuch\""}},
      {"t[max(\"a\", \"a\")]", "", "error", {"bad argument for table \"t\""}},
      {"sum(\"t\")", "", "int 30", {}},
      {"avg(\"t\")", "", "int 15", {}},
      {"sum(\"nosuch\")", "", "int 0", {}},
      {"avg(\"nosuch\")", "", "int 0", {}},
      {"Sum(\"t\", 0, -1)", "", "int 30", {}},
      {"Sum(\"t\", 1, 9)", "", "int 20", {}},
      {"Sum(\"t\", -4, 1)", "", "int 10", {}},
      {"Sum(\"t\", 1, 1)", "", "int 0", {}},
      {"Sum(\"t\", 0.5, 1)", "", "int 0", {"Sum: boundries have to be int values"}},
      {"Avg(\"t\", 0, -1)", "", "int 0", {}},
      {"Avg(\"t\", 0, 2)", "", "int 15", {}},
      {"Avg(\"t\", 0, 4)", "", "int 7", {}},
      {"Avg(\"t\", 0, 1.)", "", "int 0", {"Avg: boundries have to be int values"}},
      {"size(1)", "", "int 0", {"size: need a table name"}},
      {"sum(2.5)", "", "int 0", {"sum: need a table name"}},
      {"Sum(1, 0, 1)", "", "int 0", {"Sum: need a table name"}},
      {"avg(1)", "", "int 0", {"avg: need a table name"}},
      {"Avg(1, 0, 1)", "", "int 0", {"Avg: need a table name"}},
      {"store(1, 0, 1)", "", "int 0", {"store: need a table name"}},
      {"store(\"t\", 1.5, 3)", "", "int 0", {"store: arguments have to be integer"}},
      {"store(\"t\", 1, 3.)", "", "int 0", {"store: arguments have to be integer"}},
      {"store(\"nosuch\", 0, 4)", "", "int 4", {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.text) + " with " + r.args);
    console_.take();
    EXPECT_EQ(evaluate(r.text, r.args), r.value);
    std::vector<std::string> lines = texts(console_.take());
    // A failed evaluation is not a failed compilation: no "bad expression".
    EXPECT_EQ(lines, r.lines);
  }
  EXPECT_EQ(t.entries, (std::vector<t_atom_long>{10, 20})) << "only store changes a table";
  // The rejected store calls, and the one to an unbound name, must not notify this table's client
  // either.
  EXPECT_EQ(t.modified, 0);
}

TEST_F(ExprTables, StoreWritesInsideTheTableAndTellsItsClients) {
  StandInTable t("t", {10, 20});
  EXPECT_EQ(evaluate("store(\"t\", 1, 7)"), "int 7");
  EXPECT_EQ(t.entries, (std::vector<t_atom_long>{10, 7}));
  EXPECT_EQ(t.modified, 1);
  // 4 modulo 2 is 0, so entry 0 becomes 8, and the next call overwrites it with 9. Each of the
  // three writes sends one notice.
  EXPECT_EQ(evaluate("store(\"t\", 4, 8)"), "int 8") << "index modulo the size";
  EXPECT_EQ(evaluate("store(\"t\", -9, 9)"), "int 9") << "a negative index is entry 0";
  EXPECT_EQ(t.entries, (std::vector<t_atom_long>{9, 7}));
  EXPECT_EQ(t.modified, 3);
  // With no entries there is nothing to take a modulus by. store still returns its value but sends
  // no notice, and a read gives 0.
  StandInTable empty("e", {});
  EXPECT_EQ(evaluate("store(\"e\", 0, 5)"), "int 5");
  EXPECT_EQ(empty.modified, 0);
  EXPECT_EQ(evaluate("e[0] + size(\"e\")"), "int 0");
}

TEST_F(ExprTables, ExportedCallsRefuseNamesOfOtherClasses) {
  StandInTable t("t", {1, 2, 3});
  t_atom_long **handle = nullptr;
  t_atom_long size = 0;
  ASSERT_EQ(table_get(gensym("t"), &handle, &size), 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(size, 3);
  // The handle points to the data pointer, so it takes two steps to reach an entry.
  EXPECT_EQ((*handle)[2], 3);
  EXPECT_EQ(table_dirty(gensym("t")), 0);
  EXPECT_EQ(t.modified, 1);

  t_symbol *other = gensym("exprtest-notatable");
  // Binds the name to a real object of another class, so a lookup that only tested for a non-null
  // s_thing would accept it.
  other->s_thing = make("+", "1");
  // Recognisable values that show whether a failed table_get wrote to its outputs; both must come
  // back unchanged.
  t_atom_long **keptHandle = reinterpret_cast<t_atom_long **>(0x1234);
  t_atom_long keptSize = 77;
  for (t_symbol *s : {other, gensym("exprtest-unbound"), static_cast<t_symbol *>(nullptr)}) {
    SCOPED_TRACE(s ? s->s_name : "null");
    EXPECT_EQ(table_get(s, &keptHandle, &keptSize), -1);
    EXPECT_EQ(keptHandle, reinterpret_cast<t_atom_long **>(0x1234));
    EXPECT_EQ(keptSize, 77);
    EXPECT_EQ(table_dirty(s), -1);
  }
  // Symbols outlive the test, so the binding is removed before the name can lead to an object that
  // has been freed.
  other->s_thing = nullptr;
  char *text = nullptr;
  // First a valid handle to a null pointer, then a null handle; both must give null.
  EXPECT_EQ(tabfromhandle(&text, 0), nullptr);
  EXPECT_EQ(tabfromhandle(nullptr, 5), nullptr);
}

TEST_F(ExprTables, ChecksumCallsOnlyAFormatterWithThePrivateMethod) {
  console_.take();
  EXPECT_EQ(evaluate("checksum(1, 2, 3)"), "int 0");
  EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"checksum: no current object"});
  {
    StandInFormatter f(true);
    EXPECT_EQ(evaluate("checksum(1, 2.9, 3)"), "int 14");
    EXPECT_EQ(evaluate("checksum(100, 100, 100)"), "int 88") << "600 as one byte";
    EXPECT_EQ(f.calls, 2);
    EXPECT_TRUE(console_.take().empty());
  }
  {
    // This formatter has a method of the right name but registered with a long argument. Calling
    // it with the private argument list would pass the wrong parameters, so it must be treated as
    // no formatter at all.
    StandInFormatter f(false);
    EXPECT_EQ(evaluate("checksum(1, 2, 3)"), "int 0");
    EXPECT_EQ(texts(console_.take()), std::vector<std::string>{"checksum: no current object"});
    EXPECT_EQ(f.calls, 0) << "a method of other arguments is never called";
  }
}

}  // namespace
}  // namespace zel::test
