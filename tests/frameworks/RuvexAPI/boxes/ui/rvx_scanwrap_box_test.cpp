// The matrix-operator box "rvx.scanwrap": a matrix in, the operator's
// "matrix_calc" into the box's own output matrix, sent on by its name.
#include <string>
#include <vector>

#include "rvx/rvx_matrix.h"
#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"

namespace {

using namespace rvxbox::test;

// Receiver for the box's outlet. As a kernel object it needs `ob` first, and it holds just a
// pointer to the test's vector because `object_alloc` runs no C++ constructors.
struct ScanHeard {
  t_object ob;
  std::vector<std::string> *lines;
};
// Stores the selector, a space and the first argument if that is a symbol. With no symbol the line
// still ends in the space, so the test can cut off a prefix of fixed length.
void scanHeardMatrix(ScanHeard *x, t_symbol *s, long argc, t_atom *argv) {
  x->lines->push_back(std::string(s->s_name) + " " +
                      (argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv)->s_name : ""));
}
t_class *scanHeardClass() {
  // Made and registered once per process, on first use.
  static t_class *c = [] {
    t_class *k = class_new("scanwrapbox_heard", nullptr, nullptr, sizeof(ScanHeard), nullptr, 0L);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(scanHeardMatrix)), "rvx_matrix",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(RvxScanwrapBox, AMatrixInIsWrappedIntoTheOutputSentOnByName) {
  start();
  long n = 0;
  t_atom *args = nullptr;
  atom_setparse(&n, &args, "@mode 3 @dim 5 3 @planecount 1 @type float32");
  auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.scanwrap"), n, args));
  sysmem_freeptr(args);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> lines;
  auto *heard = static_cast<ScanHeard *>(object_alloc(scanHeardClass()));
  heard->lines = &lines;
  outlet_add(outlet_nth(box, 0), heard);

  // The box's bundle loaded the framework, whose matrix class is made by
  // name as the kernel makes any.
  t_rvx_matrix_info info = {};
  // Describes a 2 by 2 input with one float plane, smaller than the 5 by 3 output so that wrapping
  // shows in both directions.
  info.type = gensym("float32");
  info.planecount = 1;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = 2;
  auto *in = static_cast<t_object *>(object_new(gensym("ruvex"), gensym("rvx_matrix"), &info));
  ASSERT_NE(in, nullptr);
  // Boxes pass matrices by name, so the input must be registered before its name is sent.
  object_register(gensym("nobox"), gensym("scanwrapbox_in"), in);
  char *data = nullptr;
  // This overwrites the request in `info` with the matrix's actual layout, which gives the row
  // stride used below.
  object_method(in, gensym("getinfo"), &info);
  object_method(in, gensym("getdata"), &data);
  // Fills the rows 0 1 and 2 3, so each value tells which cell it came from. A cell is 4 bytes
  // wide, being a single float32.
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 2; ++x) *reinterpret_cast<float *>(data + y * info.dimstride[1] + x * 4) = (float)(x + 2 * y);

  // The console has to exist before the bad name is sent in order to catch its error.
  zel::test::TestConsole console;
  t_atom a;
  atom_setsym(&a, gensym("scanwrapbox_nobody"));
  // An unknown name must post an error and send nothing on, not even an old output.
  typedmess(box, gensym("rvx_matrix"), 1, &a);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(has(console, "rvx_matrix: no matrix named scanwrapbox_nobody")) << testing::PrintToString(texts(console));

  atom_setsym(&a, gensym("scanwrapbox_in"));
  typedmess(box, gensym("rvx_matrix"), 1, &a);
  ASSERT_EQ(lines.size(), 1u);
  // What is left after the selector is the output's name, through which the matrix itself is
  // found.
  const std::string outName = lines[0].substr(std::string("rvx_matrix ").size());
  auto *out = static_cast<t_object *>(object_findregistered(gensym("nobox"), gensym(outName.c_str())));
  ASSERT_NE(out, nullptr);
  t_rvx_matrix_info got;
  object_method(out, gensym("getinfo"), &got);
  EXPECT_EQ(got.dim[0], 5);
  EXPECT_EQ(got.dim[1], 3);
  char *o = nullptr;
  object_method(out, gensym("getdata"), &o);
  // Each output cell repeats the input cell at its coordinates modulo 2. The rows are 0 1 0 1 0,
  // then 2 3 2 3 2, then the first again; cell (3, 1) gives 1 + 2 = 3.
  for (long y = 0; y < 3; ++y)
    for (long x = 0; x < 5; ++x)
      EXPECT_EQ(*reinterpret_cast<float *>(o + y * got.dimstride[1] + x * got.dimstride[0]),
                (float)(x % 2 + 2 * (y % 2)))
          << x << "," << y;
  // "bang" sends the same output again.
  typedmess(box, gensym("bang"), 0, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);
  object_free(box);
  object_free(heard);
  object_free(in);
}

}  // namespace
