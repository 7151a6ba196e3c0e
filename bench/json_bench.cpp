// JSON reading and writing on a generated patcher of about 10 MB: boxes
// with rectangles, texts and attributes, every 25th box holding a
// subpatcher two levels deep, and the patch cords as arrays. Reported in
// bytes of JSON text per second and as an MB/s counter; the round trip
// writes and reads again.
//
// Before -> after (10.5 MB; instructions from callgrind, the same workload
// on both sides; times are medians of three on the shared machine, which
// vary by half again with its load):
//   read into dictionaries  2.14 G -> 1.19 G Ir   212 -> 105 ms (50 -> 100 MB/s)
//   free the tree           1.51 G -> 1.31 G Ir   340 -> 275 ms
//   write, tabs (format 1)  1.75 G -> 0.58 G Ir   152 -> 88 ms (70 -> 120 MB/s)
//   write, one line (0)     1.73 G -> 0.56 G Ir   145 -> 88 ms
// The parse itself is now a fifth of the read; the rest, and most of the
// free, is the five kernel objects and blocks made per key (two entries,
// two list elements, a slot list) and the allocator behind them.
//
// Then the per-key records of a dictionary the reader builds share blocks
// sized by the brace census (entries, table entries and slot lists, order
// elements; a slot list keeps its first two elements inside), and the
// writer's literals carry their lengths. Same measures; the times were taken
// with the machine at a load of 11 to 15, where the figures before were
// 215 ms read, 416 ms free and 142 ms write (format 1):
//   read into dictionaries  1.19 G -> 0.96 G Ir   215 -> 120-135 ms
//   free the tree           1.31 G -> 0.67 G Ir   416 -> 160-175 ms
//   write, tabs (format 1)  0.58 G -> 0.54 G Ir   142 -> 98-111 ms
//   write, one line (0)     0.56 G -> 0.52 G Ir   140 -> 97-109 ms
// What is left of the read is the parse (0.35 G), the dictionaries (up to
// seven blocks each: dictionary, table, slot array, order list and three
// record blocks), the strings and arrays (two blocks each) and the
// allocator; of the free, freeobject on those same objects and the
// allocator.
//
// Then -> now, reading and freeing: a read text and a read array are one
// block with their contents; a read dictionary's table keeps its slot array
// in its records' block and its order list its elements in its own; a table
// going away visits only the slot lists it made (from its block, in block
// order) and a chuck with no one watching frees its entries in one pass; the
// reader skips blanks and line ends in runs and finds the text's end once.
// Instructions from callgrind (the read as jsonreader_parse_len; the free as
// BM_JsonFreeTree less the document and the parse, which puts the free
// before at 0.52 G); times are medians of three or five, the two builds run
// in turn seven times at loads of 2 to 9, which moved them by half again:
//   read into dictionaries  0.96 G -> 0.78 G Ir   130-271 -> 118-223 ms
//   free the tree           0.52 G -> 0.39 G Ir   173-272 -> 114-159 ms
// Left: the per-key records (dictionary entry, table entry, a slot list of
// some 250 bytes for nearly every key, order element), whose memory more
// than their instructions now sets the read's time, and the parse (0.30 G).
//
// Then -> now, the writer: it walks a dictionary's order list under the
// dictionary's lock alone (no call and no list lock per entry), writes at
// a cursor and terminates the text once per call, takes one reservation
// for an entry's separator, tabs, key and colon, copies plain bytes eight
// at a time, formats numbers in place, and asks the memory ahead for the
// entries, the values and a nested dictionary's lock: with the
// instructions cut, waiting for the tree's records was most of a write.
// Times are the least and the median of sixteen runs, the old writer run
// in turn with the new, the machine at a load of 4 to 7; format 0 is
// 6.3 MB of text:
//   write, tabs (format 1)  0.54 G -> 0.33 G Ir   97-139 -> 70-92 ms (about 90 -> 130 MB/s)
//   write, one line (0)     0.52 G -> 0.33 G Ir   97-133 -> 59-70 ms (about 55 -> 100 MB/s)
// What is left is mostly the walk from one element of an order list to the
// next, which no prefetch can run ahead of.
//
// Then -> now, freeing (the list records): a list is 168 bytes, not 248
// (one element kept inside, not two; a clear's leftovers kept by the walks
// that may still step on them; a block of elements naming its own room), so
// a read table's block of slot lists is a third smaller; a table's slot
// list takes its first entry before it is published; a list emptied before
// it goes skips its clear; a table made by hashtab_new keeps its slot
// array in its own block. Instructions from callgrind, one iteration of
// BM_JsonFreeTree (read as jsonreader_parse_len, free as the freeobject of
// the tree); times are medians of five, the two builds run in turn three
// times at loads of 5 to 8:
//   read into dictionaries  0.784 G -> 0.775 G Ir   146-179 -> 124-174 ms
//   free the tree           0.396 G -> 0.369 G Ir   138-143 -> 128-141 ms
// The document's own dictionaries, built store by store: 1.33 G -> 1.17 G Ir.
// Left in the free: freeobject and the extension-store check for each
// record, and the allocator, which take most of it.
//
// Then -> now, the read's parse: a string's body is scanned sixteen bytes
// at a time, and a key or value that opens, runs and closes at once is one
// step with the colon or comma after it; a number's bytes follow their
// states in one loop, which takes the comma ending it too; keys come from a
// cache of the parse's own keys, and the key entry becomes the pair and
// back in place. Instructions from callgrind (jsonreader_parse_len; "own"
// is the reader's functions, the brace census and the key symbols, without
// the records); times are medians of five, the two builds run in turn
// fourteen times at a load of 5 to 11:
//   read into dictionaries  0.78 G -> 0.62 G Ir   106-258 (median 145) -> 110-218 (130) ms
//   of it the reader's own  0.43 G -> 0.27 G Ir   (41 -> 26 per byte)
// Left: the records (dictionary_appendatom 0.14 G, the dictionaries 0.13 G,
// strings and arrays 0.07 G) and their allocator, some 0.35 G of the read.
//
// Then -> now, the write: the two formats take the same instructions and
// the same waits (format 0 differs only in leaving the tabs out), so its
// lower rate is that of the waits over fewer bytes. Before a batch of
// values is written (32 of an array, 16 entries of a dictionary) a
// look-ahead steps through all their trees at once, each step reading what
// the last asked the memory for, under the write's own locks (dictionaries
// by trylock, let go before writing): the chains of waits of up to 32 boxes
// overlap instead of following one another. Each key and symbol is
// measured and checked for escapes once per writer, and short texts go as
// overlapping words. Instructions from callgrind (jsonwriter_writedictionary);
// times the least and the median of 24 runs, the old and new builds in
// turn, at a load of 5 to 9:
//   write, tabs (format 1)  0.331 G -> 0.442 G Ir   77-88 -> 45-54 ms (119 -> 194 MB/s median)
//   write, one line (0)     0.326 G -> 0.437 G Ir   61-82 -> 34-42 ms (77 -> 149 MB/s median)
// The look-ahead's steps are a third of the instructions and most of what
// is left of the time: each step still waits for its slowest record, and
// a box's order list is as many steps as it has entries.
//
// Then -> now, reading and freeing: a dictionary the reader sizes is three
// blocks (its record, its table's record, and one for its entries, its
// table's slot array, slot lists and entries and its order list, which
// goes with the last of the dictionary's and the table's holds) where it
// was five; a pair goes in without the new-entry notice and list lock a
// dictionary no one has seen yet cannot need; the brace census takes each
// block's marks from one mask. Instructions from callgrind (the read as
// jsonreader_parse_len; the free as BM_JsonFreeTree less the document and
// the parse); times are the medians of five, the two builds run in turn
// six times at loads of 2.8 to 3.4, first the three quieter pairs, then
// the three run while other builds were compiling:
//   read into dictionaries  0.621 G -> 0.547 G Ir   86-90 -> 77-79 ms (about 120 -> 135 MB/s)
//                                                   busy: 102-158 -> 82-115 ms
//   free the tree           0.369 G -> 0.331 G Ir   104-113 -> 110-124 ms
//                                                   busy: 137-146 -> 134-179 ms
// The free's instructions fell but not its time: what it spends is freeing
// the blocks (glibc free 0.08 G), freeobject and the extension-store check
// for each record (0.07 G), and waiting for memory. Left of the read: the
// allocator behind the three blocks, the texts and the arrays (0.10 G), the
// reader's own steps (0.25 G) and one slot list, table entry, entry and
// order element per key (0.12 G).
//
// Then -> now, the read's parse loop: a plain key and its colon, a plain
// text value, and an object or array opening are taken in the loop without
// the calls that end a token; a number without exponent is read in the
// pass that scans it, and a comma, blank or bracket after it ends it there;
// the line end and indentation after a comma, bracket or colon go with it.
// Instructions from callgrind (jsonreader_parse_len; "own" is the reader's
// functions without the brace census and the records); times are medians
// of three, the two builds run in turn, two pairs at a load of 2, then
// seven while other builds ran (loads of 3 to 9):
//   read into dictionaries  0.547 G -> 0.509 G Ir   78-80 -> 75 ms (about 127 -> 134 MB/s)
//                                                   busy: 80-161 (median 103) -> 81-136 (99) ms
//   of it the reader's own  0.249 G -> 0.216 G Ir
// Left of the reader's own: the key cache (56 Ir a key), the ends of
// objects and arrays (pop, storePair, action: 0.04 G) and the loop's state
// dispatch and blank runs, some 0.13 G.
//
// Then -> now, freeing: a read table whose slot lists each hold their one
// entry inside themselves (no second key in a slot, no lock) goes with one
// pass over its block's entries, its lists not visited; a table without an
// extension store goes without the store look-up and the two notices no
// one hears, and leaves the slot array of a table whose memory goes next
// as it is; the values of a dictionary's entries are asked for six entries
// ahead, its order list and first entries while its table goes; freeobject
// skips the store look-up, context and watch walks where none can apply,
// and a class without a superclass runs its destructor without the chain's
// bookkeeping. Instructions from callgrind (the free counted in freeTree,
// the read in jsonreader_parse_len, one iteration each); times are the
// medians of five, the two builds run in turn six times at loads of 8 to
// 11 (the least of each pair in brackets):
//   free the tree           0.331 G -> 0.227 G Ir   107-121 (101-115) -> 92-105 (87-102) ms
//   read into dictionaries  0.5086 G -> 0.5092 G Ir (the marks of a spread table)
// Left of the free: glibc's free of some 790,000 blocks (0.083 G Ir and a
// third of the time, most of it merging the small blocks its fast bins
// took), freeobject's own steps on each dictionary, table, text and array
// (0.036 G), and each dictionary's entries and order elements; 14,000 of
// the 93,000 tables still visit their slot lists (two keys in one slot).
//
// Then -> now, the read's stores and stack: a key the dictionary being
// filled has not met (a bit per key address, kept by its stack entry) goes
// in without a look-up, its entry taken from the block without a locked
// step, and the key index's step is called only for an indexed dictionary;
// the text's NUL is found by the loop instead of a pass of its own; a key
// cache slot keeps its key's length and end words, so a hit reads no
// symbol; the brace census reads 32 bytes a block; the steps of a comma
// and of a closing bracket on the stack are made where they are taken, the
// stack's top read without a check, a space after "[" or before "]"
// taken with its neighbour, and a blank run's line ends counted in locals.
// Instructions from callgrind
// (jsonreader_parse_len; "own" is the read less the dictionaries' stores
// and making, the texts and the arrays); times are medians of five, the
// two builds run in turn five times at a load of 7 to 9, measured before
// the last three steps (0.466 G Ir then); before the last step (0.455 G
// Ir), at loads of 6 to 10 with other builds running, the least of seven
// runs was 74-131 ms before and 65-84 ms after in four pairs:
//   read into dictionaries  0.509 G -> 0.453 G Ir   77-86 (median 79.5) -> 66-73 (67.9) ms (about 132 -> 155 MB/s)
//   of it the reader's own  0.239 G -> 0.204 G Ir
//   a key's store           476 -> 391 Ir
// What is left is the records, untouched here: a key's table entry and
// slot list (a list record of its own for nearly every key, 257 Ir a key
// in hashtab storeNew), a dictionary's three blocks and its table's slot
// array of 59 words cleared (1,090 Ir a dictionary), a text's or an
// array's block, and glibc's allocator behind them (0.08 G
// here, more in the timed loop, where each read reuses what the last free
// gave back).
//
// Then -> now, the memory behind the records: a text from 32 kB on is read
// in a region, where the thread's blocks are carved in order from chunks
// of 2 MB (offered as huge pages) instead of each being a malloc, and a
// block's free takes one from its chunk's count, the counts of one chunk
// gathered per thread; the live-block count and the count of frees in
// progress are kept per thread, and a dictionary being read takes its
// table's entries and slot lists and appends to its lists with no locked
// step. Instructions from callgrind (the read in jsonreader_parse_len, the
// free in freeTree, one iteration each); times are medians of five, the
// two builds run in turn on one core at the highest priority while other
// work ran (loads of 3 to 10), so the pairs moved together by half:
//   read into dictionaries  0.455 G -> 0.375 G Ir   74-125 -> 59-91 ms
//   free the tree           0.278 G -> 0.158 G Ir   106-151 -> 55-111 ms (mostly 55-70)
// The read's time fell less than its instructions until the chunks were
// huge pages: most of it waits for the records' memory and the parse's
// own steps. Left: the reader's own loop (0.17 G), a key's four records
// (391 Ir), a dictionary's three (590 Ir), and freeobject's own steps on
// each of some 395,000 records.
//
// Then -> now, the read's records and census: a dictionary is made and
// filled when its object closes, its pairs waiting in its stack entry till
// then, so its block has room for exactly its keys; the brace census is
// made only when a closing object's slot count could differ from the
// default (500 keys or more, or a brace or colon in one of its strings,
// where a string's run now stops), which this document never needs; a
// key's entry, its table entry in an empty slot with the one-entry list
// holding it, and its order element are made in one inline pass over the
// pairs, the table's block checked once a dictionary. Instructions from
// callgrind (jsonreader_parse_len); times are medians of five, the two
// builds run in turn eight times on one core at the highest priority at
// loads of 3.5 to 7.5:
//   read into dictionaries  0.380 G -> 0.297 G Ir   45-65 (mostly 48-56) -> 38-52 ms (about 190-210 -> 205-275 MB/s)
//   the brace census        26 M -> 0 Ir (made, and asked at each "{")
//   a key's stores          410 -> 212 Ir (appendFresh then, appendRead now)
//   a dictionary's making   598 -> 483 Ir
// Left: the reader's own steps (0.18 G: the state dispatch, string and
// blank runs, numbers, keys, the stack), the texts' and arrays' blocks
// (0.03 G), and the allocator behind the three blocks of each dictionary.
//
// Then -> now, freeing: a read table whose entries no caller was ever
// handed (a look-up, a walk or a list of them; the dictionary's own
// look-ups do not count) lets them go with its block unvisited; an object
// with no store, inlet, outlet or superclass goes from freeobject's first
// checks straight to its destructor and last steps, and a text or table
// its container frees takes those steps inline; the container test, a list
// element's release and an entry's destructor are inline where a
// dictionary ends its entries; a container met inside another's free waits
// on a per-thread stack without a call, and the next one waiting and the
// objects of a long array are asked for before they go; a freed array's
// atoms are not cleared first. Instructions from callgrind (freeTree, one
// iteration); times are medians of five (and the least of seven in
// brackets), the two builds run in turn 23 times in four series at loads
// of 3 to 10, an outlier of each now and then:
//   free the tree           0.153 G -> 0.115 G Ir   48-63, mostly 51-56 (45-58) -> 38-61, mostly 40-44 (36-68, mostly 38-44) ms
// Left: the block frees (sysmem_freeptr, 0.015 G for 600,000 blocks), the
// last steps every record takes (the "#X" test, the magic word, the
// watches, the held-blocks switch), freeobject on each dictionary and
// array, and some 45 Ir for each key's entry and order element.
//
// Reading against the fastest readers (goal: at least half RapidJSON's
// speed on the same text): BM_JsonReadRapidJson reads the same 10.5 MB with
// RapidJSON 1.1 (Debian's rapidjson-dev) when its headers are installed.
// Medians of three, three times, the 15-core machine at a load of 19:
// BM_JsonRead 37.7-38.9 ms (about 270 MB/s), RapidJSON 12.7-12.8 ms (about
// 820 MB/s): 0.33 of its speed.
//
// Then -> now, the memory the read writes: the tree of this text takes
// 189 MB of region chunks (regionMB; 79,000 dictionaries of about 1 kB
// each, 240,000 keys of four records, 157,000 texts, 80,000 arrays), some
// 18 bytes per byte of text, and the read waited on the first write to
// each new line of it: the cost sat on whichever step came next (the hold
// a table takes on its dictionary's block showed a fifth of the samples).
// Now each block carved asks for the lines 2 kB ahead of the carving, so
// those waits overlap the parse. Instructions from callgrind
// (jsonreader_parse_len: the asking costs some 100 Ir a kB of records);
// times are medians of three, the two builds run in turn four times at a
// load of 21 to 25, RapidJSON in the same runs at 11.4-12.1 ms:
//   read into dictionaries  0.293 G -> 0.311 G Ir   38.3-42.1 -> 17.6-20.1 ms (about 260 -> 560 MB/s)
// 0.28-0.31 -> 0.57-0.68 of RapidJSON's speed; the free is as it was.
// Left: the records' size itself (the 59-slot array of every table and a
// slot list of 168 bytes for nearly every key are a third of it), which
// sets how much memory the read must write, and the reader's own steps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#if ZEL_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#endif

#include "kernel/core/obex_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

constexpr size_t kTargetBytes = 10u << 20;

void appendFloats(t_dictionary *d, const char *key, std::initializer_list<double> values) {
  t_atom atoms[8];
  long n = 0;
  for (double v : values) atom_setfloat(&atoms[n++], v);
  dictionary_appendatoms(d, gensym(key), n, atoms);
}

t_dictionary *patcher(long boxes, int depth);

t_dictionary *box(long i, int depth) {
  t_dictionary *b = dictionary_new();
  std::string id = "obj-" + std::to_string(i);
  dictionary_appendstring(b, gensym("id"), id.c_str());
  dictionary_appendstring(b, gensym("zelclass"), i % 3 ? "newobj" : "message");
  dictionary_appendlong(b, gensym("numinlets"), 2);
  dictionary_appendlong(b, gensym("numoutlets"), 1);
  t_atom types[2];
  atom_setobj(&types[0], string_new("bang"));
  atom_setobj(&types[1], string_new(""));
  dictionary_appendatoms(b, gensym("outlettype"), 2, types);
  appendFloats(b, "patching_rect", {(double)(i * 17 % 900), (double)(i * 29 % 700) + 0.5, 50.0, 22.0});
  dictionary_appendstring(b, gensym("text"), ("metro " + std::to_string(i) + " @active 1").c_str());
  if (depth > 0 && i % 25 == 0)
    dictionary_appenddictionary(b, gensym("patcher"), reinterpret_cast<t_object *>(patcher(30, depth - 1)));
  t_dictionary *wrapper = dictionary_new();
  dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(b));
  return wrapper;
}

t_dictionary *patcher(long boxes, int depth) {
  t_dictionary *p = dictionary_new();
  dictionary_appendlong(p, gensym("fileversion"), 1);
  appendFloats(p, "rect", {34.0, 79.0, 1200.0, 800.0});
  dictionary_appendfloat(p, gensym("gridsize"), 15.0);
  t_atomarray *list = atomarray_new(0, nullptr);
  atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
  for (long i = 0; i < boxes; ++i) {
    t_atom a;
    atom_setobj(&a, box(i, depth));
    atomarray_appendatom(list, &a);
  }
  dictionary_appendatomarray(p, gensym("boxes"), reinterpret_cast<t_object *>(list));
  t_atomarray *lines = atomarray_new(0, nullptr);
  atomarray_flags(lines, ATOMARRAY_FLAG_FREECHILDREN);
  for (long i = 1; i < boxes; ++i) {
    t_dictionary *line = dictionary_new();
    t_atom ends[2];
    atom_setobj(&ends[0], string_new(("obj-" + std::to_string(i - 1)).c_str()));
    atom_setlong(&ends[1], 0);
    dictionary_appendatoms(line, gensym("source"), 2, ends);
    t_atom a;
    atom_setobj(&a, line);
    atomarray_appendatom(lines, &a);
  }
  dictionary_appendatomarray(p, gensym("lines"), reinterpret_cast<t_object *>(lines));
  t_dictionary *top = dictionary_new();
  dictionary_appenddictionary(top, gensym("patcher"), reinterpret_cast<t_object *>(p));
  return top;
}

std::string write(t_dictionary *d, long format = 1) {
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), format);
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string text = *h;
  freeobject(reinterpret_cast<t_object *>(w));
  return text;
}

// The document and its text, made once.
struct Document {
  t_dictionary *dict;
  std::string text;
  Document() {
    obex_init();
    long boxes = 1000;
    dict = patcher(boxes, 2);
    text = write(dict);
    boxes = (long)((double)boxes * (double)kTargetBytes / (double)text.size());
    freeobject(reinterpret_cast<t_object *>(dict));
    dict = patcher(boxes, 2);
    text = write(dict);
  }
};

Document &document() {
  static Document doc;
  return doc;
}

// The text's size in MB per second, next to the bytes per second.
void rate(benchmark::State &state, size_t bytes) {
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

t_atom parse(t_jsonreader *r, const std::string &text, benchmark::State &state) {
  t_atom a;
  a.a_type = atomtype_nothing;
  if (jsonreader_parse_len(r, text.data(), (t_atom_long)text.size(), &a) != 0 || a.a_type != atomtype_obj)
    state.SkipWithError("parse failed");
  return a;
}

// Reading into dictionaries; freeing the tree is not timed here.
void BM_JsonRead(benchmark::State &state) {
  const std::string &text = document().text;
  t_jsonreader *r = jsonreader_new();
  for (auto _ : state) {
    t_atom a = parse(r, text, state);
    state.PauseTiming();
    // The chunks the tree's records took, with the one still carved from.
    state.counters["regionMB"] = (double)zel::sysmem::regionBytes() / 1e6;
    if (a.a_type == atomtype_obj) freeobject(a.a_w.w_obj);
    state.ResumeTiming();
  }
  freeobject(reinterpret_cast<t_object *>(r));
  rate(state, text.size());
  state.counters["MB"] = (double)text.size() / 1e6;
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

#if ZEL_BENCH_RAPIDJSON
// The anchor: RapidJSON reading the same text into its own tree (its
// default reader: numbers converted, texts copied into the document), and
// freeing it outside the timing, as BM_JsonRead does.
void BM_JsonReadRapidJson(benchmark::State &state) {
  const std::string &text = document().text;
  for (auto _ : state) {
    auto *d = new rapidjson::Document();
    d->Parse(text.data(), text.size());
    if (d->HasParseError()) state.SkipWithError("RapidJSON refused the text");
    benchmark::DoNotOptimize(d);
    state.PauseTiming();
    delete d;
    state.ResumeTiming();
  }
  rate(state, text.size());
}
BENCHMARK(BM_JsonReadRapidJson)->Unit(benchmark::kMillisecond);
#endif

// Out of line, so that callgrind can count the free alone
// (--toggle-collect='*freeTree*').
__attribute__((noinline)) void freeTree(t_object *tree) { freeobject(tree); }

// Freeing the tree a read made: what closing a large patcher's document costs.
void BM_JsonFreeTree(benchmark::State &state) {
  const std::string &text = document().text;
  t_jsonreader *r = jsonreader_new();
  for (auto _ : state) {
    state.PauseTiming();
    t_atom a = parse(r, text, state);
    state.ResumeTiming();
    if (a.a_type == atomtype_obj) freeTree(a.a_w.w_obj);
  }
  freeobject(reinterpret_cast<t_object *>(r));
  rate(state, text.size());
}
BENCHMARK(BM_JsonFreeTree)->Unit(benchmark::kMillisecond);

// Writing with one tab per level (format 1) and on one line (format 0).
void BM_JsonWrite(benchmark::State &state) {
  Document &doc = document();
  long format = state.range(0);
  size_t bytes = 0;
  for (auto _ : state) {
    t_jsonwriter *w = jsonwriter_new();
    object_attr_setlong(w, gensym("format"), format);
    jsonwriter_writedictionary(w, doc.dict);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    bytes = std::strlen(*h);
    freeobject(reinterpret_cast<t_object *>(w));
  }
  rate(state, bytes);
}
BENCHMARK(BM_JsonWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Write, read back and free: what saving and reopening a patcher costs.
void BM_JsonDictionaryRoundTrip(benchmark::State &state) {
  Document &doc = document();
  t_jsonreader *r = jsonreader_new();
  for (auto _ : state) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, doc.dict);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    t_atom a;
    a.a_type = atomtype_nothing;
    if (jsonreader_parse(r, *h, &a) != 0) state.SkipWithError("parse failed");
    freeobject(reinterpret_cast<t_object *>(w));
    if (a.a_type == atomtype_obj) freeobject(a.a_w.w_obj);
  }
  freeobject(reinterpret_cast<t_object *>(r));
  rate(state, doc.text.size());
}
BENCHMARK(BM_JsonDictionaryRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
