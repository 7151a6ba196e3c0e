// The low-load contexts on their own: the first patcher asked about claims
// the device's place, clearing the claim, the innermost context of the
// right code answering through others, and the claimed patcher never owned
// by the information dictionary.

#include <gtest/gtest.h>

#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

class LowLoadContext : public zel::test::LoaderWorld {
 protected:
  t_object *patcher() { return patcherFrom("{\"patcher\":{\"boxes\":[]}}"); }

  // Opens a loading context of the code on a new dictionary; closed and
  // freed by the test.
  t_dictionary *open(t_atom_long code) {
    t_dictionary *d = dictionary_new();
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, code, 0, reinterpret_cast<t_object *>(d));
    return d;
  }
  void close(t_dictionary *d) {
    eventcontext_end();
    freeobject(reinterpret_cast<t_object *>(d));
  }
};

TEST_F(LowLoadContext, OutsideALoadEverythingAnswersNo) {
  t_object *a = patcher();
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 0);
  EXPECT_EQ(fileutils_is_lowload_tzdv(nullptr), 0);
  EXPECT_EQ(fileutils_is_lowload_zeltilde(a), 0);
  EXPECT_EQ(fileutils_get_tzdv_info(), nullptr);
  // A loading context of another code is no device load.
  t_dictionary *d = open(EVENTCONTEXT_CODE_LOADBANG);
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 0);
  EXPECT_EQ(fileutils_get_tzdv_info(), nullptr);
  close(d);
}

TEST_F(LowLoadContext, FirstPatcherClaimsThePlaceUntilTheClaimIsCleared) {
  t_object *a = patcher();
  t_object *b = patcher();
  t_dictionary *d = open(EVENTCONTEXT_CODE_TZDV);
  EXPECT_EQ(fileutils_get_tzdv_info(), d);
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 1);
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 1) << "asked again";
  EXPECT_EQ(fileutils_is_lowload_tzdv(b), 0);
  t_object *held = nullptr;
  ASSERT_EQ(dictionary_getobject(d, gensym("patcher"), &held), 0);
  EXPECT_EQ(held, a);
  EXPECT_EQ(fileutils_is_lowload_tzdv(nullptr), 1);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("patcher")));
  EXPECT_EQ(fileutils_is_lowload_tzdv(b), 1) << "the place is free again";
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 0);
  // The dictionary goes with the load; the patchers stay (the world frees
  // them, which would fault had the dictionary freed b).
  close(d);
  EXPECT_FALSE(object_isnogood(b));
}

TEST_F(LowLoadContext, EachCodeAnswersThroughTheOtherAndInfoIsTheInnermost) {
  t_object *a = patcher();
  t_object *b = patcher();
  t_dictionary *device = open(EVENTCONTEXT_CODE_TZDV);
  EXPECT_EQ(fileutils_is_lowload_zeltilde(a), 0) << "a device load is no audio-side load";
  t_dictionary *inner = open(EVENTCONTEXT_CODE_ZELTILDE);
  EXPECT_EQ(fileutils_get_tzdv_info(), inner);
  EXPECT_EQ(fileutils_is_lowload_zeltilde(b), 1);
  EXPECT_EQ(fileutils_is_lowload_tzdv(a), 1) << "found through the inner context";
  EXPECT_EQ(fileutils_is_lowload_zeltilde(a), 0);
  EXPECT_FALSE(dictionary_hasentry(inner, gensym("tzdvtype")));
  close(inner);
  EXPECT_EQ(fileutils_get_tzdv_info(), device);
  EXPECT_EQ(fileutils_is_lowload_tzdv(b), 0);
  close(device);
}

}  // namespace
