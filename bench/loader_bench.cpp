// The loader's object path: a patcher text of 10,000 boxes, each object made
// by its class name (the class already loaded), and 10,000 objects made one
// by one through newload; opening a collective of 1,000 entries as a
// volume (directory read, temporary folder, closing again).
//
// BM_LoadBoxesAndCords loads 1,000, 10,000 and 40,000 boxes with as many
// cords, so the growth shows, and counts per box: time, user-space
// instructions (where perf events are allowed), allocator calls, the bytes
// the loaded patcher keeps and the most held while it loaded.
//
// This machine, RelWithDebInfo, shared and loaded (times vary by a third);
// Ir from callgrind with --toggle-collect=lowload_jpatcher_frombuffer, the
// counting allocator included:
//   before: 1,000 boxes 253,000 Ir/box, 67.6 us/box, 183.5 allocs/box,
//           kept 3.71 kB/box, peak 12.69 kB/box; 10,000: 76.3 us/box,
//           kept 3.62 kB, peak 12.58 kB; 40,000: 112 us/box, kept 3.57 kB,
//           peak 12.53 kB
//   after:  1,000 boxes 231,500 Ir/box, 66.2 us/box, 181.6 allocs/box,
//           kept 3.72 kB/box, peak 12.53 kB/box; 10,000: 242,400 Ir/box,
//           70.8 us/box, kept 3.64 kB, peak 12.44 kB; 40,000: 89.7 us/box,
//           kept 3.58 kB, peak 12.37 kB
// Of the 231,500 Ir at 1,000 boxes, reading the document takes 78,000 and
// freeing its dictionaries 54,000; the reader's own part grows from 13,000
// to 23,000 Ir/box between 1,000 and 10,000 boxes. Most of the peak is the
// document's dictionaries (an entry object, a slot list and a mutex each).
//
// Later, 1,000 boxes, one iteration under callgrind as above (the loader has
// changed since the figures above): 182,100 Ir/box; the prototype name of
// dictionary_getattribute looked up once: 180,000 Ir/box; the text
// field's change handler looking its names up once: 178,400 Ir/box; the
// box reader's attribute names and the box notices' names looked up once:
// 175,900 Ir/box; the loadbang walk's class names looked up once:
// 175,300 Ir/box; the dictionary and subpatcher checks of each box and
// cord looking their names up once: 174,900 Ir/box.
//
// Loading boxes with cords, one iteration under callgrind as above, before
// and after: a cord reads its patcher's colour (a walk through the styles)
// only when it shows it, and makes its mid-point block with its first mid
// point; an object box is built in its patcher without lending the patcher
// to the box dictionary, and parses its text once; the kernel reaches an
// object's extension store without the exported entry point; the text
// field registers itself and hears its own notices without attaching.
//   before: 1,000 boxes 174,900 Ir/box, 10,000: 176,300, 40,000: 177,000;
//           134.0 allocs/box; kept 3.74 / 3.96 / 3.70 kB/box, peak 12.18 /
//           12.37 / 12.10 kB/box (native run, as the bench counts them)
//   after:  1,000 boxes 160,500 Ir/box, 10,000: 162,100, 40,000: 162,200;
//           125.8 allocs/box; kept 3.53 / 3.76 / 3.49 kB/box, peak 11.97 /
//           12.17 / 11.90 kB/box (the totals move by some 3,000 Ir/box
//           from run to run with the allocator's state)
// Of the Ir per box at 1,000 boxes after: parsing the document 47,000 and
// freeing it 28,000 (the JSON reader and dictionaries); making a box 62,000, of
// it the reading of its dictionary 16,600 (eighteen attribute reads, five
// values set, four of them from the class prototype), its text field 7,950
// (7,050 the field's registration: its name, record and pointer entry),
// the field's margins, flags and justification 6,800, making the held
// object 4,500, linking into the patcher's lists and id table 3,600, making
// it ready 2,400; the cord 14,000 (5,800 the outlet connection); the
// loadbang walks 8,600 (4,800 of it the allocator consolidating the freed
// document at the walk's first large block). Kept per box: the box 328 B,
// the cord 328 B, the text field 288 B, about 3.4 extension stores (table,
// slots and status block, some 850 B together) and the held object's store
// container 200 B, the field's registration, the held object with its
// inlet and outlet, and the patcher's list and id-table entries. The peak is
// the document's dictionaries.
//
// Then -> now, one iteration under callgrind as above (the tree had moved
// on since the figures above): the registration's pointer map keeps plain
// records in a pointer-keyed map, not a record object, entry and slot list
// per registered object; the text field keeps its store in a field of its
// own, with no container; the box reader takes the class prototype once per
// box and passes over the names neither it nor the dictionary holds before
// the attribute look-up; pasting sizes the id table once for the boxes to
// come; an outlet with one connection needs no sorting; the box, cord and
// loadbang code names its keys and notices by fixed symbols.
//   then: 1,000 boxes 130,000 Ir/box, 10,000: 130,900, 40,000: 131,000;
//         81.9 / 82.7 / 82.7 allocs/box; kept 3.38 / 3.40 / 3.60 kB/box,
//         peak 12.25 / 12.25 / 12.44 kB/box (native run)
//   now:  1,000 boxes 122,600 Ir/box, 10,000: 122,300, 40,000: 122,500;
//         75.4 / 75.1 / 75.2 allocs/box; kept 3.06 / 3.03 / 3.24 kB/box,
//         peak 11.92 / 11.88 / 12.08 kB/box
// Of the 122,600 Ir at 1,000 boxes now: parsing the document 36,100 and
// freeing it some 20,000 (the JSON reader and dictionaries); making a box
// 45,900 (was 52,400), of it reading its dictionary 13,400 (was 15,500), its
// text field 6,000 (was 7,500; 1,900 of it the unique name, 1,300 of that
// formatting it), its margins, flags and justification 5,200, linking it
// 1,840 (was 3,040), making it ready 1,970; a cord 12,600 (was 13,800); the
// loadbang walks 3,560 (was 5,040). Kept per box: the box and the cord 328 B
// each, the text field 264 B and its text 48 B, three extension stores of
// 288 B, the held object's container 96 B, the field's registration (record
// 120 B, name-table entry 80 B and its slot list some 290 B), the id table's
// entry 80 B and slot lists some 130 B, the outlet 144 B and its connection
// 168 B, the list elements 160 B. Most of what is left is a slot list and
// entry per key of the kernel's tables and a table per store.
//
// With the JSON reader's one-block texts, arrays and slot arrays joined to
// the above, 1,000 boxes, the same measures, the tree before both and after
// (kept and allocations from native runs of both builds side by side, which
// put the tree before at 3.63-3.72 kB kept rather than the 3.38 above):
//   before: 130,400 Ir/box, 82.2 allocs/box, kept 3.63-3.72 kB/box
//   after:  111,300 Ir/box, 62.8 allocs/box, kept 3.36-3.44 kB/box,
//           peak 12.18-12.24 kB/box
//
// Then -> now, the list and table records: a list is 168 bytes, not 248, and
// a mutex list keeps its mutex in its own block (one block of 224 bytes where
// there were two of 264 and 40); a table's first store into a slot takes
// its list's element inside and no lock; a table made by hashtab_new keeps
// its slot array in its own block (an extension store is one block fewer).
// 1,000 boxes, one iteration under callgrind as above (kept and peak as the
// counting allocator saw them in that run; native runs move kept by 0.3 kB
// either way):
//   then: 111,600 Ir/box, 63.6 allocs/box, kept 3.41 kB/box, peak 12.21 kB/box
//   now:  109,050 Ir/box, 59.6 allocs/box, kept 3.34 kB/box, peak 11.14 kB/box
// Most of what a box keeps is outside these records: the box, cord and text
// field objects, the extension stores' status blocks, the registrations.
//
// The box side, 1,000 and 10,000 boxes, one iteration under callgrind as
// above, before and after: a box's text field takes its registered name
// only when someone first asks for it (no record, name-table entry, slot
// list, pointer-map node or unique name per box); the loader makes the
// object from the class it found, and the patcher makes an object box
// without a second class look-up; setting the default path it already is
// builds no list; the box reader sets a value without finding its entry
// again; the justification is written to the field only when it changes
// it; loadbang tells a box's phase before asking about subpatchers;
// whether a class is a box class is remembered per thread; and a cord's
// ends look for renames only when the paste has made some.
//   before: 1,000 boxes 111,550 Ir/box, 10,000: 111,480; 62.4 / 62.3 / 62.1
//           allocs/box; kept 3.06-3.45 / 3.40-3.44 / 3.24 kB/box (native)
//   after:  1,000 boxes 101,670 Ir/box, 10,000: 100,960 (40,000: 101,870
//           before the renames step);
//           54.6 / 54.2 / 54.2 allocs/box; kept 2.80 / 2.77-2.86 /
//           2.88 kB/box, peak 11.61 / 11.58-11.68 / 11.69 kB/box; 29 to
//           33 us/box in one native run (36 to 51 before; times move
//           with the machine's load)
// Of the 101,670 Ir at 1,000 boxes: parsing 30,600 and freeing the
// document 15,600 (the JSON reader and dictionaries, unchanged here); making
// a box 40,300 (was 49,000), of it reading its dictionary 12,400 (was
// 13,300: eighteen names, each two entry checks, five values set), the text
// field 2,300 (was 6,550), its margins and flags 3,400; a cord 11,600 (was
// 12,300, 4,000 of it the outlet connection); the loadbang walks 3,100 (was
// 3,600). Kept per box now: the box and the cord 328 B each, the text field
// 264 B and its text 48 B, three extension stores of 296 B (table, 7-slot
// array, status block), the held object's container 96 B, its outlet 144 B
// and the connection 168 B, the id table's entry and slot lists, the list
// elements and their index nodes 160 B. What is left of the goals lies
// mostly outside the box code: the reader and the document's dictionaries
// (46,000 Ir), and the kernel's records (a slot list and entry per table
// key, a table per store).
//
// Then -> now, the reader's dictionaries: three blocks each where there were
// five, pairs stored without the notice no one can receive yet. 1,000
// boxes, one iteration under callgrind as above, and one native run:
//   then: 95,040 Ir/box (parse 25,320, freeing the document 13,400),
//         51.4 allocs/box, kept 2.76 kB/box, peak 10.56 kB/box
//   now:  89,190 Ir/box (parse 21,580, freeing the document 12,310),
//         43.4 allocs/box, kept 2.74 kB/box, peak 10.47 kB/box
//
// The box and cord side again, 1,000 and 10,000 boxes, one iteration under
// callgrind as above, before and after: one walk of the box dictionary's
// and the class prototype's keys tells the box reader which of its names
// to set and which other keys to read, so the look-ups of the eighteen
// names and of the keys a box dictionary lacks (instance, frozen and saved
// attributes, line counts, order, the object box's saved forms and colour)
// are passed over; whether an attribute class answers "getmethod" with the
// kernel's own is remembered per kernel attribute class and method version;
// the patcher's index from boxes and cords to their list elements is one
// open-addressed array, not a node per item; views are told of notices
// only when the patcher has some; telling a box asks the kernel once; the
// text field reads a notice's attribute name from the attribute.
//   before: 1,000 boxes 95,120 Ir/box, 10,000: 94,800; 51.4 / 51.0 / 51.0
//           allocs/box; kept 2.76 / 2.74-2.88 / 2.82 kB/box (native)
//   after:  1,000 boxes 85,400 Ir/box, 10,000: 85,370; 49.4-50.4 / 49.0-50.0
//           / 49.0-50.0 allocs/box; kept 2.76 / 2.71-2.72 / 2.79 kB/box, peak
//           10.56-10.61 / 10.51-10.58 / 10.59-10.65 kB/box
// Of the 85,400 Ir at 1,000 boxes: parsing 25,300 and freeing the document
// 13,400 (the JSON reader and dictionaries); making a box 31,190 (was
// 40,150), of it reading its dictionary 7,970 (was 12,520: two key walks
// of 570 each, five values set at about 1,000 each, four of them the
// prototype's), the field's margins and flags 2,840 (was 3,410), linking
// it 1,840 (was 1,960), the held object 3,130, making it ready 1,310 (was
// 1,900); a cord 10,890 (was 11,560; the view's completion of the
// connection 3,500); the loadbang walks 4,100 (was 3,130: the allocator
// consolidates the freed blocks there now, some 1,270 Ir that it spent
// elsewhere before). What a box keeps is still the
// records named above; of the goals, the reader, the document's
// dictionaries and the kernel's tables (an attribute or class look-up of
// some 100 Ir, 60 of it the table's slot list and its lock) hold the rest.
//
// The box, cord and loadbang side again, one iteration under callgrind as
// above, before and after: the "box" and "nobox" class tables are read
// without the registration lock once found (some 240 Ir less for each of
// the five class look-ups by name per box); a string the document holds becomes a symbol
// without a message to it; a cord whose dictionary holds only its two ends
// skips the look-ups of the four values and the watchpoint it lacks, and
// its own messages ("completeconnection", "initpaint") are called as
// found, not looked up again; an object box parses a text of a few words
// on the stack, reads its text and class once, checks it for commas and
// its first word without string searches, replaces its arguments in a copy
// on the stack, and makes its field without asking the new field whether
// it is editing; the box reader does not look up again an attribute the
// box's class was seen to have; a non-interface class is told from a box
// class at once, and the last box class answered needs no per-thread
// table; the box walks of loadbang ask the patcher list's index whether a
// box is still there before the id table.
//   before: 1,000 boxes 78,190 Ir/box: making a box 31,190, a cord 10,710,
//           the loadbang walks 3,980 (45,880 together); parsing 20,370 and
//           freeing the document 13,060. Native: 18.7 / 25.8 / 29.7 us/box
//           at 1,000 / 10,000 / 40,000 boxes, 41.4 / 41.0 / 41.0 allocs/box,
//           kept 2.73 / 2.71 / 2.81 kB/box, peak 10.47 / 10.45 / 10.55 kB/box
//   after:  1,000 boxes 70,890 Ir/box: making a box 26,460, a cord 8,450,
//           the loadbang walks 3,660 (38,570 together); parsing and freeing
//           unchanged; 10,000 boxes 70,590 Ir/box. Native (no instruction
//           counter here; times move by a third with the machine's load):
//           16.8-25.5 / 20.5-22.9 / 26.9-27.5 us/box, 39.4 / 39.0 / 39.0
//           allocs/box, kept 2.76 / 2.71 / 2.81 kB/box, peak 10.50 / 10.45 /
//           10.55 kB/box.
// Of the box's 26,460 now: reading its dictionary 7,160 (five values set
// at about 900 each, four of them the class prototype's), the field's
// margins and flags 2,840 (five attribute sets on the field), making the
// held object 2,690, linking 1,860 (1,030 of it the id table's store),
// making it ready 1,280. Most of what is left is the attribute path (an
// attribute set costs some 480 Ir, of it the look-up 125 and the notice
// 100), the strings made symbols (some 700 Ir each, 300 of it freeing the
// string) and the kernel's tables and allocator, outside the box code.
//
// What a loaded box keeps, before and after (native runs, kept and peak as
// the counting allocator sees them; 1,000 / 10,000 / 40,000 boxes; Ir at
// 1,000 boxes, one iteration under callgrind as above): the id table takes
// four ids a slot before it grows, not two (half the slot lists); an
// extension store that holds only quick keys (the box's, its text field's
// and its held object's) has no slot array until its first other key and
// keeps its status block in the table's own block; an outlet's message
// cache is a block made with its first message or probe; the status
// block's flags share the retain count's word, which puts each store a size
// class lower.
//   before: kept 2.76 / 2.71 / 2.81 kB/box, peak 10.55 / 10.51 / 10.61
//           kB/box, 42.4 / 42.0 / 42.0 allocs/box, 78,330 Ir/box
//   after:  kept 2.40 / 2.37 / 2.47 kB/box, peak 10.14 / 10.11 / 10.21
//           kB/box, 38.4 / 38.0 / 38.0 allocs/box, 77,650 Ir/box
// Kept per box after, as asked of the allocator (each with the kernel's
// 16-byte block header): the box and the cord 328 B each, the text field
// 264 B and its text 48 B, three stores of 200 B (each was a 160 B table
// with its slots and a 120 B status block), the connection 168 B, the
// outlet 104 B (was 144 B), the held object's container 96 B, the id
// table's entry 80 B with a quarter of a 224 B slot list and three quarters
// of a 56 B element, the two list elements 56 B each. The rest of the goal
// lies in the box, cord and text field records and the block headers.
//
// What a loaded box keeps again, before and after (native runs as above;
// the 40,000 figure holds some 100 B a box of ids made symbols for the
// first time, which the smaller runs share between their iterations): the
// patcher's box ids are an open-addressed index of 16-byte slots, not a
// table (an entry object, a share of a slot list and of a list element per
// box); a store that holds only quick keys is its status block alone (no
// table record until its first other key, or until someone asks for the
// table), and "time" is answered from the table without a slot of its own;
// a cord's drawing state (path cache, context, bounds, routing lists,
// animation) and a text field's layout cache and em are blocks made when
// a view first draws or measures them.
//   before: kept 2.41 / 2.37 / 2.47 kB/box, peak 10.17 / 10.14 / 10.24
//           kB/box, 36.4 / 36.0 / 36.0 allocs/box, 63,910 Ir/box;
//           16.9-24.6 / 20.8-30.2 / 30.0-36.4 us/box
//   after:  kept 1.81 / 1.77 / 1.87 kB/box, peak 9.58 / 9.54 / 9.64
//           kB/box, 34.4 / 34.0 / 34.0 allocs/box, 61,920 Ir/box (linking
//           a box 740 Ir, was 1,840); 15.6-21.8 / 19.1-25.0 / 24.8-27.9
//           us/box (three runs of each tree in turn)
// In some runs of either tree a box takes one block more while it loads
// (one allocation and some 56 B of peak a box more, the same kept); the
// figures above are of the runs without it.
// Kept per box after, as asked of the allocator (with the kernel's 16-byte
// header): the box 328 B, the cord 248 B (was 328 B), the text field 200 B
// (was 264 B) and its text 48 B, three stores of 104 B (were 200 B), the
// connection 168 B, the outlet 104 B, the held object's container 96 B,
// the id index's 16 B slots, 1.3 to 2.7 a box (were some 180 B), the two
// list elements 56 B each.
// The box, cord and loadbang side again, before and after (Ir from one
// iteration under callgrind as above; both builds run the same way, which
// puts the tree before at 63,880 Ir/box rather than some 65,800 in another
// run): a registered class remembers by name what its attribute table and
// (for a class of many methods) its method table answered, found or not,
// checked against the table's version, where each look-up took the table's
// hash and lock; whether an attribute class answers with the kernel's own
// accessors is kept in its class record; the box ids are an open-addressed
// index of the patcher's own, where a hash table made an entry, a slot list
// and growth steps per box; a box or cord notice on the main thread with no
// view to tell and no table to keep goes no further, and one that asks for
// a box's cords walks no empty list; an object box whose text is one plain
// word takes it as its own symbol without the atom reader; the box and
// patcher checks ask the kernel once, with the class map's path out of
// line; counting a dictionary's entries reads its order's size.
//   before: 1,000 boxes 63,880 Ir/box: making a box 25,500, a cord 8,370,
//           the loadbang walks 2,710 (36,580 together); parsing 18,570 and
//           freeing the document 8,270. 10,000: 63,630 (25,610 / 8,270 /
//           2,720); 40,000: 63,600 (25,690 / 8,250 / 2,730). Native, four
//           runs: 18.1-26.4 / 21.4-26.9 / 27.0-38.1 us/box at 1,000 /
//           10,000 / 40,000 boxes, 36.4 / 36.0 / 36.0 allocs/box, kept 2.40 /
//           2.36 / 2.47 kB/box, peak 10.17 / 10.14 / 10.24 kB/box
//   after:  1,000 boxes 59,060 Ir/box: making a box 21,740, a cord 7,460,
//           the loadbang walks 2,550 (31,750 together); parsing and freeing
//           unchanged. 10,000: 58,720 (21,780 / 7,330 / 2,570); 40,000:
//           58,660 (21,840 / 7,310 / 2,570). Native, four runs: 14.5-22.5 /
//           15.5-23.5 / 29.8-34.3 us/box, 34.4 / 34.0 / 34.0 allocs/box, kept
//           2.25 / 2.20 / 2.30 kB/box, peak 10.01 / 9.97 / 10.08 kB/box.
// Of the box's 21,740 now: reading its dictionary 5,970 (five values set,
// two key walks of 565, two texts made symbols), the field's margins and
// flags 2,530, the held object 2,350 (most of it its own constructor and
// store), making the text field 1,750, making it ready 1,040, linking 800
// (was 1,880). An attribute set is now some 440 Ir (its look-up 80, the
// accessor 40); a document text made a symbol still some 475 (260 of it
// freeing the string) and a new one, as each box id is, 225 more for its
// symbol. Sixteen remembered selector places per class saved 140 Ir/box at
// 1,000 boxes but moved the allocator's work on freeing the document by
// 1,700 at 10,000, so the classes keep eight.
// The document's side, with the box and memory work above merged: a
// patcher text from 32 kB on is read into records carved from a region's
// chunks (kernel/sys/sysmem_internal.h) and freed there, with no locked
// step for a dictionary being filled; "allocs/box" counts calls of malloc
// (the carved blocks are none), and kept and peak count the region chunks
// a load takes, whole, the loop letting go of them before and after each
// load (so a chunk still counted is one the patcher keeps: none is).
//   before: 1,000 boxes 59,060 Ir/box (parsing 18,570, freeing 8,270)
//   after:  1,000 boxes 51,120 Ir/box: making a box 21,600, a cord 7,080,
//           parsing 13,820, freeing the document 5,490; 10,000: 50,940;
//           40,000: 50,950. Native (other work running): 17.0-18.1 /
//           16.9-18.3 / 32.2-35.6 us/box, 14.4 / 14.0 / 14.0 allocs/box,
//           kept 1.81 / 1.77 / 1.87 kB/box, peak 12.31 / 10.42 / 10.36
//           kB/box (whole 2 MB chunks: at 1,000 boxes most of a chunk is
//           counted unused).
//
// The box and cord side again, before and after (Ir from one iteration
// under callgrind as above, both trees run side by side; "parsing" is
// jsonreader_parse_len, which puts it at 14,250 rather than the 13,820
// above): the box reader asks whether a key was seen by a fixed index, not
// a look-up per question, finds the class prototype once per box, tells
// from its key walk whether "patching_rect" is missing, and reads the
// values it sets in its own steps from the entries its two walks found (no
// second look-up each); the object box's class, which its maker read, is
// not read again, and its text's atoms stay on the stack with no string
// copies; cords and text fields are made from their class found once; a
// saved cord counts its entries instead of walking them; an attribute's
// owner hears of its change through the status block found once, its
// storage target is the owner itself without a call when its class has no
// target hook, and a shared attribute already marked modified is not
// written again.
//   before: 1,000 boxes 51,200 Ir/box: making a box 21,520, a cord 7,050,
//           the loadbang walks 2,380, parsing 14,250, freeing the document
//           5,490; 10,000: 50,940 (21,530 / 6,950); 40,000: 50,990 (21,660
//           / 6,940). Native, five runs: 8.5-19.9 / 12.8-19.7 / 15.7-28.4
//           us/box at 1,000 / 10,000 / 40,000 boxes, 14.4 / 14.0 / 14.0
//           allocs/box, kept 1.81 / 1.77 / 1.87 kB/box, peak 12.31 / 10.21
//           / 10.26 kB/box
//   after:  1,000 boxes 48,380 Ir/box: making a box 19,140, a cord 6,600;
//           the loadbang walks, parsing and freeing unchanged; 10,000:
//           48,090 (19,140 / 6,490); 40,000: 48,190 (19,270 / 6,480).
//           Native, five runs (a busier machine, load 6 to 7 against 2 to
//           4): 7.4-17.7 / 10.6-13.8 / 17.6-27.7 us/box, 13.4 / 13.0 / 13.0
//           allocs/box (the text's atoms no longer take a block), kept and
//           peak unchanged.
// Of the box's 19,140 now: reading its dictionary 4,920 (two key walks of
// 590, five values set at about 400 each, its text made a symbol 530), the
// held object 2,610 (2,240 of it the bench class's own constructor, most of
// that the object's store set-up), the field's margins and flags 2,260 (five
// attribute sets), making the text field 1,430, the id made a symbol 770,
// making it ready 930, the box's own block and store 840, linking 785, its
// text 580, the justification 350; its maker reads the class (a document
// string made a symbol, 480) and the "box" entry (210). Of the cord's 6,600:
// the view's completion of the connection 2,690 (the outlet connection
// 1,100), reading its two ends 1,120 (two document strings made symbols),
// linking 660, its block 385.
//
// Later rounds took 1,000 boxes to 43,830 Ir/box. Then (callgrind as above):
// a list guard with no lock to take is decided inline, so a walk of a read
// document's keys makes no call per element; a document string made a
// symbol ends by the kernel's lean path for its own records, asked first
// whether it is the kernel's own string; a connection
// knows its owner's region without the scheduler look-up while the global
// scheduler is the only one; the box reader's key census and a cord's
// entry count walk the dictionary's keys directly, under its lock, without
// the records a walk keeps for visitors that change the list.
//   before: 1,000 boxes 43,830 Ir/box: making a box 19,290, a cord 6,770,
//           parsing 10,730, freeing the document 4,150, the loadbang walks
//           2,390
//   after:  1,000 boxes 42,330 Ir/box: making a box 18,390, a cord 6,190,
//           parsing 10,730, freeing the document 4,090, the loadbang walks
//           2,410; 10,000 (before the string check): 42,160 (18,480 /
//           6,120). Native, three runs:
//           13.9-18.9 us/box, 13.4 allocs/box, kept 1.81 kB/box, peak 10.22
//           kB/box.
//
// Then -> now, one iteration under callgrind as above (the bench's own
// classes now keep their class pointer, as the built-in classes do, where
// each held object made looked its class up by two names: 350 Ir/box of the
// difference): an attribute write finds the owner's status block with the
// attribute and notifies through it, plain "get" and "set" accessors come
// from the attribute record inline, and an object that hears only itself is
// notified inline; a class's remembered names sit in sets of four and its
// selector places in pairs, placed by a multiplied address, where one slot
// each let two names asked in turn push each other out (six look-ups a box
// missed; sixteen selector places, which an earlier round gave up when they
// moved the allocator's work at 10,000 boxes, now leave the load linear);
// a store to an object that has its store looks once; an atom is
// converted in place when it already has the type asked for; the patcher's
// box and patcher checks are inline and read the class in place; zgetfn
// makes no nested call; a linked list's mutex is a word of its own taken and
// given back with one atomic step (kernel/sys/quickmutex_internal.h), where
// each of the eight box-list walks a box sees took a system mutex per step.
//   then: 1,000 boxes 42,330 Ir/box: making a box 18,390, a cord 6,190,
//         parsing 10,730, freeing the document 4,090, the loadbang walks
//         2,410; 10,000: 42,060; 13.4 / 13.0 / 13.0 allocs/box
//   now:  1,000 boxes 39,130 Ir/box: making a box 15,920, a cord 5,880,
//         parsing and freeing unchanged, the loadbang walks 1,990; 10,000:
//         38,870; 40,000: 38,990. Native, three runs (load 5 to 7): 10.3 /
//         11.3 / 12.1-14.7 us/box at 1,000 / 10,000 / 40,000 boxes, 13.4 /
//         13.0 / 13.0 allocs/box, kept 1.81 / 1.77 / 1.77-1.80 kB/box, peak
//         10.21 / 10.21 / 10.16-10.19 kB/box.
// Of the box's 15,920 now: reading its dictionary 3,650, its margins and
// flags 1,650 (five attribute writes: the four flags some 265 Ir each, the
// four margins 540), the held object 2,140 (the bench class's constructor
// and its store), making the text field 1,340, making it ready 790.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_instructions.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kEntries = 1000;

struct BenchBox {
  t_object ob;
};

// The classes keep their class as the built-in objects do, so that what a
// load measures is the loader's and not a look-up of the bench's own.
t_class *g_benchBox = nullptr;
t_class *g_benchCell = nullptr;

void *benchBoxNew(t_symbol *, long, t_atom *) { return object_alloc(g_benchBox); }

// A box with an inlet and an outlet, for the cords.
void *benchCellNew(t_symbol *, long, t_atom *) {
  void *x = object_alloc(g_benchCell);
  if (x) intout(x);
  return x;
}

// n boxes on a grid, a cord from each to the next and one from the last
// back to the first: n cords.
std::string boxesAndCords(long n) {
  std::string boxes, lines;
  auto id = [](long i) { return "\"obj-" + std::to_string(i) + "\""; };
  for (long i = 1; i <= n; ++i) {
    boxes += std::string(i > 1 ? "," : "") + R"({"box":{"zelclass":"newobj","text":"benchcell","id":)" + id(i) +
             R"(,"numinlets":1,"numoutlets":1,"patching_rect":[)" + std::to_string(30 * (i % 100)) + "," +
             std::to_string(40 * (i / 100)) + ",40,22]}}";
    lines += std::string(i > 1 ? "," : "") + R"({"patchline":{"source":[)" + id(i) + R"(,0],"destination":[)" +
             id(i < n ? i + 1 : 1) + ",0]}}";
  }
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

struct World {
  std::string root;
  short folder = 0;
  std::string patcherText;
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    obex_init();
    sched_init();
    fileformat_init();
    path_initappname();
    path_getappfileref();
    path_init();
    xpcoll_init();
    jpatcher_initclass();
    loadbang_initclass();
    t_class *c = class_new("benchbox", zel::asMethod(benchBoxNew), nullptr, sizeof(BenchBox), nullptr,
                           atomtype_gimme, 0);
    class_register(gensym("box"), c);
    g_benchBox = c;
    t_class *cell = class_new("benchcell", zel::asMethod(benchCellNew), nullptr, sizeof(BenchBox), nullptr,
                              atomtype_gimme, 0);
    class_addmethod(cell, zel::asMethod(+[](BenchBox *, t_atom_long) {}), "int", atomtype_long, 0);
    class_register(gensym("box"), cell);
    g_benchCell = cell;
    char name[MAX_PATH_CHARS];
    path_frompathname(root.c_str(), &folder, name);
    patcherText = R"({"patcher":{"boxes":[)";
    for (int i = 0; i < kObjects; ++i)
      patcherText += std::string(i ? "," : "") + R"({"box":{"zelclass":"newobj","text":"benchbox )" +
                     std::to_string(i) + R"("}})";
    patcherText += "]}}";
    writeCollective();
  }
  void writeCollective() const {
    t_xpcoll *x = nullptr;
    if (xpcoll_beginwrite("bench.zlf", folder, &x) != 0) return;
    const std::string body(200, 'x');
    t_handle h = sysmem_newhandle((t_ptr_size)body.size());
    std::memcpy(*h, body.data(), body.size());
    for (int i = 0; i < kEntries; ++i)
      xpcoll_addhandle(x, h, ("entry" + std::to_string(i) + ".txt").c_str(), zel::files::fourcc("TEXT"), 0, 0, 0, 0);
    sysmem_freehandle(h);
    xpcoll_endwrite(x);
    xpcoll_free(x);
  }
  ~World() { std::filesystem::remove_all(root); }
};

World &world() {
  static World w;
  return w;
}

}  // namespace

static void BM_PatcherOf10000BoxesByClassName(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    t_object *p = lowload_jpatcher_frombuffer(w.patcherText.c_str(), (long)w.patcherText.size());
    if (!p || jpatcher_get_count(p) != kObjects) {
      state.SkipWithError("the patcher did not load");
      break;
    }
    freeobject(p);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PatcherOf10000BoxesByClassName)->Unit(benchmark::kMillisecond);

static void BM_LoadBoxesAndCords(benchmark::State &state) {
  world();
  const long n = (long)state.range(0);
  const std::string text = boxesAndCords(n);
  zel_bench::Instructions counter;
  double seconds = 0, instructions = 0, allocations = 0, kept = 0, peak = 0;
  bool counted = true;
  for (auto _ : state) {
    // The region chunks a load takes count as its own.
    zel::sysmem::letGoRegionChunks();
    const long before = zel_bench::liveBytes();
    const long callsBefore = zel_bench::allocations();
    zel_bench::resetPeak();
    const long long instrBefore = counter.read();
    const auto start = std::chrono::steady_clock::now();
    t_object *p = lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long instrAfter = counter.read();
    state.PauseTiming();
    allocations += (double)(zel_bench::allocations() - callsBefore);
    zel::sysmem::letGoRegionChunks();  // a chunk still counted is one the patcher keeps
    kept += (double)(zel_bench::liveBytes() - before);
    peak += (double)(zel_bench::peakBytes() - before);
    counted = counted && instrBefore >= 0 && instrAfter >= 0;
    instructions += (double)(instrAfter - instrBefore);
    const bool whole = p && jpatcher_get_count(p) == n;
    if (p) freeobject(p);
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the patcher did not load");
      break;
    }
  }
  const double boxes = (double)state.iterations() * (double)n;
  if (boxes <= 0) return;
  state.counters["us/box"] = seconds * 1e6 / boxes;
  if (counted) state.counters["instr/box"] = instructions / boxes;
  state.counters["allocs/box"] = allocations / boxes;
  state.counters["kept_bytes/box"] = kept / boxes;
  state.counters["peak_bytes/box"] = peak / boxes;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadBoxesAndCords)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

static void BM_NewloadByClassName(benchmark::State &state) {
  world();
  t_symbol *name = gensym("benchbox");
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      auto *x = static_cast<t_object *>(newload(name, 0, nullptr));
      if (!x) {
        state.SkipWithError("no object");
        return;
      }
      freeobject(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NewloadByClassName)->Unit(benchmark::kMillisecond);

static void BM_OpenCollectiveOf1000Entries(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    t_xpcoll *x = xpcoll_open("bench.zlf", w.folder, zel::files::fourcc("zl@c"), 0, 0, nullptr);
    if (!x) {
      state.SkipWithError("the collective did not open");
      break;
    }
    xpcoll_free(x);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_OpenCollectiveOf1000Entries)->Unit(benchmark::kMillisecond);
