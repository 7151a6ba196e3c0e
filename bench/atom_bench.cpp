// Atom conversions on the dispatch path, and text to atoms and back for box
// and message texts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Times the atom functions on two fixed inputs: this text for the parsers, and eight mixed atoms
// for conversion, comparison and printing. The text mixes plain words, numbers, attributes, dollar
// arguments, a quoted string and punctuation, so parsing takes varied paths. Results go through
// DoNotOptimize so that the work is not removed.
const char *const kBoxText = "metro 250 @active 1 @interval 0.5 ms; $1-vol 0x1F \"a b\" $2, bang";

std::vector<t_atom> mixedAtoms() {
  std::vector<t_atom> atoms(8);
  atom_setlong(&atoms[0], 42);
  atom_setfloat(&atoms[1], 0.25);
  atom_setsym(&atoms[2], gensym("gain"));
  atom_setfloat(&atoms[3], -1.5);
  atom_setlong(&atoms[4], 7);
  atom_setsym(&atoms[5], gensym("a b"));
  atom_setfloat(&atoms[6], 1e20);
  atom_setlong(&atoms[7], -3);
  return atoms;
}

}  // namespace

// Symbols are skipped, so six of the eight atoms are converted, each both ways; the item rate
// still counts all eight.
static void BM_AtomGetNumbers(benchmark::State &state) {
  std::vector<t_atom> atoms = mixedAtoms();
  for (auto _ : state) {
    double sum = 0;
    for (const t_atom &a : atoms)
      if (a.a_type != atomtype_sym) sum += (double)atom_getlong(&a) + atom_getfloat(&a);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)atoms.size());
}
BENCHMARK(BM_AtomGetNumbers);

// Compares every atom with every atom, itself included: 64 calls a pass.
static void BM_AtomEqual(benchmark::State &state) {
  std::vector<t_atom> atoms = mixedAtoms();
  for (auto _ : state) {
    long n = 0;
    for (const t_atom &a : atoms)
      for (const t_atom &b : atoms) n += atom_equal(&a, &b);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_AtomEqual);

static void BM_ReadatomBoxText(benchmark::State &state) {
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  const t_atom_long length = (t_atom_long)std::strlen(kBoxText);
  for (auto _ : state) {
    // The text pointer and position are reset on each pass, because readatom advances through them
    // and would otherwise start at the end.
    char *text = const_cast<char *>(kBoxText);
    t_atom_long pos = 0;
    t_atom a;
    long n = 0;
    while (readatom(buf.data(), &text, &pos, length, &a)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadatomBoxText);

static void BM_AtomSetparseNewBlock(benchmark::State &state) {
  for (auto _ : state) {
    // A zero count and null pointer ask for a new block, so the time includes allocating and
    // freeing it.
    long count = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&count, &atoms, kBoxText);
    benchmark::DoNotOptimize(atoms);
    sysmem_freeptr(atoms);
  }
}
BENCHMARK(BM_AtomSetparseNewBlock);

static void BM_AtomGettext(benchmark::State &state) {
  std::vector<t_atom> atoms = mixedAtoms();
  char buf[256];
  for (auto _ : state) {
    char *text = buf;
    // Passed by address, so it is set again to the full 256 bytes on each pass.
    long size = sizeof buf;
    atom_gettext((long)atoms.size(), atoms.data(), &size, &text, 0);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_AtomGettext);

static void BM_AtomString(benchmark::State &state) {
  std::vector<t_atom> atoms = mixedAtoms();
  for (auto _ : state)
    for (const t_atom &a : atoms) benchmark::DoNotOptimize(atom_string(&a));
}
BENCHMARK(BM_AtomString);
