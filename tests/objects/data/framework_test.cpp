// The array operator framework, through a pass-through operator of two
// array inlets and one array outlet made here: the input path, the hot and
// cold inlets, the atom caches, the lock record and sending by name.

#include <atomic>
#include <thread>

#include "kernel/core/atomarray_internal.h"
#include "tests/objects/data/data_testing.h"

namespace zel::test {
namespace {

// Holds nothing of its own. The arrays, their names and the outlets are in records that
// arrayobj_setupobject_direct attaches to the object, found again through record().
struct t_pass {
  t_object ob;
};

// Casts by way of void (*)(), the function type that compilers accept in such casts without a
// warning about mismatched signatures.
template <typename F>
method asFn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Gives the i-th record of the list stored under the key, or null when the object has no such
// list. The record stays the object's. Nothing checks that Record fits the key, so use the two
// wrappers below.
template <typename Record>
Record *record(t_object *x, const char *key, long i) {
  t_object *list = nullptr;
  object_obex_lookup(x, gensym(key), &list);
  return list ? static_cast<Record *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), i)) : nullptr;
}
t_arrayobj_inlet *inletRecord(t_object *x, long i) { return record<t_arrayobj_inlet>(x, "arrayobj_inlets", i); }
t_arrayobj_outlet *outletRecord(t_object *x, long i) { return record<t_arrayobj_outlet>(x, "arrayobj_outlets", i); }

// "bang": the left input followed by the right one, into the output, then
// sent by name once every lock is let go.
void *passBang(t_pass *x) {
  // Inputs fill the slots from 0 and outputs those from ARRAYOBJ_LOCK_OUTBASE, so the first output
  // has the same slot whatever the number of inputs.
  t_atomarray *locked[ARRAYOBJ_LOCK_SLOTS] = {};
  arrayobj_lock_direct(&x->ob, locked, 2, 1);
  t_atomarray *out = locked[ARRAYOBJ_LOCK_OUTBASE];
  // The old result goes first, or each bang would append to it. The nolock calls are right here
  // because arrayobj_lock_direct already holds the arrays.
  atomarray_dispose_nolock(out);
  for (int i = 0; i < 2; ++i) {
    t_atomarray *in = locked[i];
    // Appending puts the same object pointers into a second array. Each object gets one more
    // reference, or clearing one array would leave the other pointing to freed objects.
    for (t_atom_long k = 0; k < in->count; ++k)
      if (t_object *o = static_cast<t_object *>(atom_getobj(&in->atoms[k]))) object_retain(o);
    atomarray_appendatoms_nolock(out, in->count, in->atoms);
  }
  // Must come before the send: a receiver may look the output up by name or send straight back
  // into this object.
  arrayobj_unlock(&x->ob, locked);
  t_arrayobj_outlet *r = outletRecord(&x->ob, 0);
  outlet_array(r->outlet, r->name);
  return nullptr;
}

// Declared ahead because passClass needs the function's address and passNew needs the class.
void *passNew(t_symbol *, long, t_atom *);
void passFree(t_pass *) {}

t_class *passClass() {
  static t_class *c = [] {
    t_class *k = class_new("test.pass", asFn(passNew), asFn(passFree), sizeof(t_pass), nullptr, atomtype_gimme, 0);
    // Two inputs and one output, the same counts that passNew gives to each object and passBang
    // locks.
    arrayobj_setupclass(k, 2, 1, 0);
    class_addmethod(k, asFn(passBang), "bang", 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

void *passNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_pass *>(object_alloc(passClass()));
  if (x) arrayobj_setupobject_direct(&x->ob, 2, 1);
  return x;
}

// An operator set up with no arrays at all. The lock record test also allocates one directly, to
// give it counts of its own.
struct t_bare {
  t_object ob;
};
void *bareNew(t_symbol *, long, t_atom *);
t_class *bareClass() {
  static t_class *c = [] {
    t_class *k = class_new("test.bare", asFn(bareNew), nullptr, sizeof(t_bare), nullptr, atomtype_gimme, 0);
    arrayobj_setupclass(k, 0, 0, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}
void *bareNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_bare *>(object_alloc(bareClass()));
  if (x) arrayobj_setupobject_direct(&x->ob, 0, 0);
  return x;
}

class Framework : public DataTest {
 protected:
  t_object *pass() {
    // Registers the class first, since make() finds it by name.
    passClass();
    return make("test.pass");
  }
};

TEST_F(Framework, InputPathTurnsEachMessageIntoTheInletsArray) {
  struct Case {
    // Value is what the left inlet must hold. An unknown name stays a symbol without the word
    // array, while another selector such as foo is kept as the first atom. emptystring and
    // emptyarray turn into real objects, shown in angle brackets.
    const char *message, *value;
    bool sends;
  } cases[] = {
      {"array fw_not_registered", "fw_not_registered", true},
      {"", "", true},
      {"emptyarray", "", true},
      {"nestedarray", "<atomarray>", true},
      {"1 emptystring emptyarray", "1 <string> <atomarray>", true},
      {"foo 1 2", "foo 1 2", true},
      {"2.5", "2.5", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    t_object *x = pass();
    Listener &out = listen(x, 0);
    // Fills the inlet beforehand, so a message that failed to replace the content would show as 9
    // 9. The output this causes is then forgotten.
    send(x, 0, "9 9");
    out.take();
    // An empty list never leaves a kernel outlet: it comes as a message.
    if (!*c.message)
      typedmess(x, gensym("list"), 0, nullptr);
    else
      send(x, 0, c.message);
    EXPECT_EQ(arrayText(inletRecord(x, 0)->array), c.value);
    EXPECT_EQ(out.take().size(), c.sends ? 1u : 0u);
  }
}

TEST_F(Framework, EachInputMakesNewNestedValues) {
  t_object *x = pass();
  send(x, 0, "1 emptystring emptyarray");
  t_atom first[3], second[3];
  for (long i = 0; i < 3; ++i) atomarray_getindex(inletRecord(x, 0)->array, i, &first[i]);
  send(x, 0, "1 emptystring emptyarray");
  for (long i = 0; i < 3; ++i) atomarray_getindex(inletRecord(x, 0)->array, i, &second[i]);
  // Atom 0 is the plain number 1, so only the atoms at 1 and 2 hold objects to compare.
  EXPECT_NE(atom_getobj(&first[1]), atom_getobj(&second[1]));
  EXPECT_NE(atom_getobj(&first[2]), atom_getobj(&second[2]));
}

TEST_F(Framework, TheRightInletStoresAndTheNextBangUsesIt) {
  t_object *x = pass();
  Listener &out = listen(x, 0);
  std::vector<std::string> byName;
  // Runs while the operator is sending, so it reads the array as a receiver would: find it by
  // name, which retains it, and release it after use.
  out.onMessage = [&](t_symbol *, long count, t_atom *a) {
    t_object *v = count == 1 ? arrayobj_findregistered_retain(a->a_w.w_sym) : nullptr;
    if (!v) return;
    byName.push_back(arrayText(reinterpret_cast<t_atomarray *>(v)));
    arrayobj_release(v);
  };
  // The right inlet only stores. The 1 sent to the left then sets off the bang, which joins 1 and
  // 7 8.
  send(x, 1, "7 8");
  EXPECT_TRUE(out.take().empty());
  send(x, 0, "1");
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0], "1 7 8");
  // The output stays registered with the last result.
  t_arrayobj_outlet *r = outletRecord(x, 0);
  auto *found = reinterpret_cast<t_atomarray *>(arrayobj_findregistered_retain(r->name));
  // The very same array, not a copy: the name leads to the output record's own array.
  ASSERT_EQ(found, r->array);
  EXPECT_EQ(arrayText(found), "1 7 8");
  arrayobj_release(reinterpret_cast<t_object *>(found));
}

TEST_F(Framework, AnArrayBoxReachesAnOperatorByName) {
  t_object *box = make("array", "@name fw_by_name");
  t_object *x = pass();
  ASSERT_EQ(outlet_add(outlet_nth(box, 0), x), 0);
  Listener &out = listen(x, 0);
  // Stored through the right inlet; the bang then sends only the name fw_by_name. The operator has
  // to look it up, and so ends up with the content and not with the name.
  send(box, 1, "3 foo emptyarray");
  send(box, 0, "bang");
  EXPECT_EQ(arrayText(inletRecord(x, 0)->array), "3 foo <atomarray>");
  EXPECT_EQ(out.take().size(), 1u);
  // The cord was made by hand, so it is taken away before the fixture frees the two objects.
  outlet_rm(outlet_nth(box, 0), x);
}

TEST_F(Framework, NoRecordsMutexOrCacheForNoArrays) {
  bareClass();
  t_object *x = make("test.bare");
  ASSERT_NE(x, nullptr);
  t_object *found = nullptr;
  // With counts of 0 and 0 none of these may be attached to the object, and the class gets no
  // input count either.
  for (const char *key : {"arrayobj_inlets", "arrayobj_outlets", "lock", "atomcache_setatoms"})
    EXPECT_NE(object_obex_lookup(x, gensym(key), &found), KERR_NONE) << key;
  EXPECT_EQ(class_extra_lookup(object_class(x), gensym("arrayobj_incount")), nullptr);
}

TEST_F(Framework, ASecondAcquisitionGetsABlockOfItsOwn) {
  t_object *x = pass();
  object_obex_store(x, gensym("atomcache"), static_cast<t_object *>(arrayobj_atomcache_new()));
  // The first call gets the cache's own block and keeps it in use. The second must not share it,
  // or two callers would overwrite each other's atoms.
  t_atom *one = arrayobj_acquireatomcache_ext(x, 4, nullptr);
  t_atom *two = arrayobj_acquireatomcache_ext(x, 4, gensym(""));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  arrayobj_releaseatomcache_ext(x, two, nullptr);
  arrayobj_releaseatomcache_ext(x, one, nullptr);
  t_object *cache = nullptr;
  object_obex_lookup(x, gensym("atomcache"), &cache);
  auto *c = reinterpret_cast<t_arrayobj_atomcache *>(cache);
  // Zero means the mutex was free, so both releases left it unlocked. It is let go at once because
  // the next acquisition needs it.
  ASSERT_EQ(systhread_mutex_trylock(c->mutex), 0);
  systhread_mutex_unlock(c->mutex);
  // Grows by doubling and keeps the block.
  t_atom *grown = arrayobj_acquireatomcache_ext(x, 9, nullptr);
  // Nine atoms do not fit in 8, and the next doubling gives 16.
  EXPECT_EQ(c->capacity, 16);
  arrayobj_releaseatomcache_ext(x, grown, nullptr);
}

TEST_F(Framework, AReceiverMaySendBackIntoTheSameObject) {
  t_object *x = pass();
  Listener &out = listen(x, 0);
  int depth = 0;
  out.onMessage = [&](t_symbol *s, long count, t_atom *a) {
    // The send causes output 1, which is fed back and causes output 2, which is fed back and
    // causes output 3; there depth is 3 and the loop ends. Without this limit it would never stop.
    if (++depth > 2) return;
    // Reads the output by name and feeds it back: no lock is held now.
    typedmess(x, s, count, a);
  };
  send(x, 0, "1 2");
  EXPECT_EQ(out.take().size(), 3u);
  // Still 1 2 after three rounds: the right input is empty, and the old output is cleared before
  // each fill.
  EXPECT_EQ(arrayText(outletRecord(x, 0)->array), "1 2");
}

TEST_F(Framework, TheLockRecordFitsMoreThanEightOutputs) {
  t_object *x = pass();
  EXPECT_EQ(arrayobj_lockrecord_size(x), ARRAYOBJ_LOCK_SLOTS);
  // object_alloc does not run bareNew, so no setup with 0 and 0 has happened and the object can
  // take 1 input and 12 outputs.
  auto *wide = static_cast<t_object *>(object_alloc(bareClass()));
  arrayobj_setupobject_direct(wide, 1, 12);
  // Outputs begin at slot 8 although there is only one input, so the record needs 8 + 12 = 20
  // slots and the last output, number 11, is in slot 19.
  EXPECT_EQ(arrayobj_lockrecord_outbase(wide), 8);
  ASSERT_EQ(arrayobj_lockrecord_size(wide), 20);
  std::vector<t_atomarray *> locked(20, nullptr);
  arrayobj_lock_direct(wide, locked.data(), 1, 12);
  EXPECT_EQ(locked[19], outletRecord(wide, 11)->array);
  arrayobj_unlock(wide, locked.data());
  for (t_atomarray *a : locked) EXPECT_EQ(a, nullptr);
  // Every lock was let go: a writer gets in.
  t_atom one;
  atom_setlong(&one, 1);
  atomarray_appendatom(outletRecord(wide, 11)->array, &one);
  EXPECT_EQ(atomarray_getsize(outletRecord(wide, 11)->array), 1);
  // Not made by make(), so the fixture does not know of it and the test frees it.
  freeobject(wide);
}

TEST_F(Framework, ThreadsEditAndReadOneNamedArray) {
  // Two boxes under one name edit the same array, from a thread each, while a third thread copies
  // it and a fourth runs it through the operator.
  t_object *a = make("array", "@name fw_threads");
  t_object *b = make("array", "@name fw_threads");
  t_object *x = pass();
  Listener &out = listen(x, 0);
  // Atomic because the listener runs on the thread that sends to x, while the test reads the
  // count.
  std::atomic<long> readBack{0};
  out.onMessage = [&](t_symbol *, long count, t_atom *at) {
    if (count != 1) return;
    if (t_object *v = arrayobj_findregistered_retain(at->a_w.w_sym)) {
      // Adds 1 for any size, as the editing threads change the content all the time. What counts
      // is that the array was found and could be read.
      readBack += (long)atomarray_getsize(reinterpret_cast<t_atomarray *>(v)) >= 0;
      arrayobj_release(v);
    }
  };
  std::atomic<bool> stop{false};
  auto edit = [&](t_object *box, const char *msg) {
    for (int i = 0; i < 300; ++i) {
      std::vector<t_atom> in = atoms(msg);
      typedmess(box, gensym("list"), (long)in.size(), in.data());
      t_atom n;
      atom_setlong(&n, i);
      typedmess(box, gensym("append"), 1, &n);
    }
  };
  std::thread t1(edit, a, "1 2 emptyarray");
  std::thread t2(edit, b, "3 emptystring 4");
  std::thread t3([&] {
    while (!stop) {
      if (t_object *v = arrayobj_findregistered_retain(gensym("fw_threads"))) {
        long count = 0;
        t_atom *copy = nullptr;
        // Copies into a new block, so the atoms can be used without holding the array; the block
        // is freed here.
        atomarray_copyatoms(reinterpret_cast<t_atomarray *>(v), &count, &copy);
        sysmem_freeptr(copy);
        arrayobj_release(v);
      }
    }
  });
  std::thread t4([&] {
    for (int i = 0; i < 300; ++i) {
      t_atom name;
      atom_setsym(&name, gensym("fw_threads"));
      typedmess(x, gensym("array"), 1, &name);
    }
  });
  t1.join();
  t2.join();
  t4.join();
  // Set only after the other threads are done, so that t3 keeps reading for as long as there are
  // edits. Joining t3 before this would wait for ever.
  stop = true;
  t3.join();
  // t4 sent 300 messages; each must give one output whose name could still be found.
  EXPECT_EQ(readBack.load(), 300);
}

}  // namespace
}  // namespace zel::test
