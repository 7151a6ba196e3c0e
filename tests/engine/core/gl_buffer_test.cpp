// Buffer data from tag lists and matrices, buffer lists and their GL
// uploads, and the stand-alone buffer objects.
#include <cstring>
#include <vector>

#include "engine/core/gl_state_internal.h"
#include "rvx/rvx_global.h"
#include "tests/engine/core/gl_testing.h"

namespace {

using GlBuffer = vek::test::CurrentContext;

// Fixture for the cases that look only at records, views and the function table. It calls startGl
// and leaves out the current context that GlBuffer has, so its tests make no GL calls of their
// own; a case that uploads or reads back belongs under GlBuffer.
class BufferData : public testing::Test {
 protected:
  void SetUp() override { vek::test::startGl(); }
};

// A record that owns nothing: views of a tag list over the caller's bytes.
struct Record {
  // Zeroed before the constructor body hands its address over, so the create call starts from an
  // empty record. The record then points into the caller's vector, which must outlive it and keep
  // its storage where it is.
  t_rvx_gl_buffer_data r{};
  Record(const int32_t *tags, std::vector<float> &data) {
    rvx_gl_buffer_data_create_tagged(&r, tags, (int64_t)(data.size() * sizeof(float)), data.data());
  }
  ~Record() { rvx_gl_buffer_data_destroy_tagged(&r); }
};

// Pairs of a tag and a value type, closed by a 0. The views checked below show tags 2 to 5 as
// position, texture coordinates, normal and colour, and types 21, 22 and 23 as two, three and four
// floats. One vertex is 12 + 8 + 12 + 16 = 48 bytes.
const int32_t kInterleaved[] = {2, 22, 3, 21, 4, 22, 5, 23, 0};
const int32_t kPositionOnly[] = {2, 22, 0};

// Reads what GL holds, not the client copy. The range must lie inside the buffer's storage: past
// its end GL raises an error and the vector keeps its zeros. The target is left unbound
// afterwards, whatever was bound before.
std::vector<float> bytesOf(GLuint name, GLenum target, long floats) {
  std::vector<float> out((size_t)floats);
  glBindBuffer(target, name);
  glGetBufferSubData(target, 0, floats * (long)sizeof(float), out.data());
  glBindBuffer(target, 0);
  return out;
}

GLint sizeOf(GLuint name) {
  GLint size = 0;
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}

TEST_F(BufferData, ATagListGivesInterleavedViews) {
  std::vector<float> data(24);
  // 24 floats are 96 bytes, which is two whole vertices of the 48-byte layout.
  Record rec(kInterleaved, data);
  ASSERT_EQ(rec.r.view_count, 4);
  // Running sums of the sizes before each view: 0, then 12 after three floats, 20 after two more,
  // 32 after three more.
  const int64_t offsets[] = {0, 12, 20, 32};
  const char *names[] = {"POSITION", "TEXCOORD", "NORMAL", "COLOR"};
  const int32_t components[] = {3, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec.r.views[i]->offset, offsets[i]);
    EXPECT_EQ(rec.r.views[i]->stride, 48);
    EXPECT_EQ(rec.r.views[i]->name, gensym(names[i]));
    EXPECT_EQ(rec.r.views[i]->components, components[i]);
    EXPECT_EQ(rec.r.views[i]->type, GL_FLOAT);
  }
  // One bit per tag, counted from tag 2: 1 + 2 + 4 + 8 = 15 for the four views.
  EXPECT_EQ(rvx_gl_buffer_data_get_mask(&rec.r), 15);

  t_rvx_gl_buffer_data empty{};
  // The leading 0 ends the list before the 22 is read as a type. With no views the record takes
  // neither the pointer nor the 64 bytes it was offered.
  const int32_t none[] = {0, 22, 0};
  rvx_gl_buffer_data_create_tagged(&empty, none, 64, data.data());
  EXPECT_EQ(empty.view_count, 0);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.size, 0);
}

// Planes go to position, texture coordinates, normal and colour in that order, and an attribute
// that cannot be filled goes to IGNORE. The components of a row add up to its plane count: 7
// planes are 3 + 2 and 2 ignored.
TEST_F(BufferData, EveryPlaneCountHasItsLayout) {
  struct Case {
    long planes;
    std::vector<std::pair<const char *, int32_t>> views;  // name (null for IGNORE's), components
  };
  const Case cases[] = {
      {1, {{"POSITION", 1}}},
      {2, {{"POSITION", 2}}},
      {3, {{"POSITION", 3}}},
      {4, {{"POSITION", 3}, {"IGNORE", 1}}},
      {5, {{"POSITION", 3}, {"TEXCOORD", 2}}},
      {6, {{"POSITION", 3}, {"TEXCOORD", 2}, {"IGNORE", 1}}},
      {7, {{"POSITION", 3}, {"TEXCOORD", 2}, {"IGNORE", 2}}},
      {8, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}}},
      {9, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}, {"IGNORE", 1}}},
      {10, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}, {"IGNORE", 2}}},
      {11, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}, {"COLOR", 3}}},
      {12, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}, {"COLOR", 4}}},
      {13, {{"POSITION", 3}, {"TEXCOORD", 2}, {"NORMAL", 3}, {"COLOR", 4}, {"IGNORE", 1}}},
  };
  // Sized for the widest row, 13 planes of 10 cells; the narrower rows read the start of the same
  // block.
  std::vector<float> data(13 * 10);
  for (const Case &c : cases) {
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.type = _rvx_sym_float32;
    info.planecount = c.planes;
    info.dimcount = 1;
    info.dim[0] = 10;
    t_rvx_gl_buffer_data r{};
    // This call answers 1 for success and 0 for a refusal, unlike the calls that return KERR_NONE.
    ASSERT_EQ(rvx_gl_buffer_data_create_from_matrix_data(&r, &info, data.data()), 1) << c.planes;
    ASSERT_EQ(r.view_count, (int64_t)c.views.size()) << c.planes;
    for (size_t i = 0; i < c.views.size(); ++i) {
      EXPECT_EQ(r.views[i]->name, gensym(c.views[i].first)) << c.planes << " view " << i;
      EXPECT_EQ(r.views[i]->components, c.views[i].second) << c.planes << " view " << i;
      EXPECT_EQ(r.views[i]->stride, c.planes * 4) << c.planes;
    }
    EXPECT_EQ(r.size, c.planes * 10 * 4);
    rvx_gl_buffer_data_destroy_tagged(&r);
  }
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.planecount = 14;
  t_rvx_gl_buffer_data r{};
  EXPECT_EQ(rvx_gl_buffer_data_create_from_matrix_data(&r, &info, data.data()), 0);
  EXPECT_EQ(r.view_count, 0);
}

TEST_F(GlBuffer, ListSlotsFollowInterleavedThenPositionOnlyData) {
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  // 36 floats at 12 to a vertex and 9 floats at 3 to a vertex both make three elements.
  std::vector<float> inter(12 * 3, 0.5f), pos(9, 2.0f);
  Record a(kInterleaved, inter), b(kPositionOnly, pos);
  t_rvx_gl_buffer_data *ra = &a.r, *rb = &b.r;
  // One record becomes one buffer, and each of its views goes to the slot numbered tag minus 2.
  // All four slots therefore lead back to the same buffer, which counts them in attached_views.
  ASSERT_EQ(rvx_gl_buffer_list_setdata(list, 1, &ra), KERR_NONE);
  t_rvx_gl_buffer *shared = rvx_gl_buffer_from_view(list->slots[0]);
  ASSERT_NE(shared, nullptr);
  for (long s = 0; s < 4; ++s) EXPECT_EQ(rvx_gl_buffer_from_view(list->slots[s]), shared) << s;
  EXPECT_EQ(shared->element_count, 3);
  EXPECT_EQ(shared->attached_views, 4);

  ASSERT_EQ(rvx_gl_buffer_list_setdata(list, 1, &rb), KERR_NONE);
  t_rvx_gl_buffer *position = rvx_gl_buffer_from_view(list->slots[0]);
  EXPECT_NE(position, shared);
  EXPECT_EQ(position->type_mask, 1);
  // Position-only data takes over slot 0 alone. Slots 1 to 3 stay with the interleaved buffer, so
  // its count drops from 4 to 3 and it remains in the list.
  for (long s = 1; s < 4; ++s) EXPECT_EQ(rvx_gl_buffer_from_view(list->slots[s]), shared) << s;
  EXPECT_EQ(shared->attached_views, 3);

  // Computed normals get their own buffer of mask 4.
  t_rvx_gl_buffer *nb = nullptr;
  t_rvx_gl_buffer_view *nv = nullptr;
  // Taken before the call, which puts another view into slot 2; the old one is needed to see that
  // it was detached.
  t_rvx_gl_buffer_view *interleavedNormal = list->slots[2];
  ASSERT_EQ(rvx_gl_buffer_list_get_or_create_buffer_view(list, 2, &nb, &nv), KERR_NONE);
  EXPECT_EQ(interleavedNormal->attached, 0);
  EXPECT_EQ(list->slots[2], nv);
  EXPECT_EQ(nb->type_mask, 4);
  EXPECT_NE(nb, shared);
  t_rvx_gl_buffer *again = nullptr;
  // The second request finds the buffer of mask 4 and makes none, so the list owns three:
  // interleaved, position and normals. The view result may be null when the caller does not want
  // it.
  rvx_gl_buffer_list_get_or_create_buffer_view(list, 2, &again, nullptr);
  EXPECT_EQ(again, nb);
  EXPECT_EQ(list->own_count, 3);
  rvx_gl_buffer_list_free(list);
}

TEST_F(GlBuffer, SameSizeDataIsSentIntoTheSameStorage) {
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  std::vector<float> pos = {1, 2, 3, 4, 5, 6};
  Record a(kPositionOnly, pos);
  t_rvx_gl_buffer_data *ra = &a.r;
  rvx_gl_buffer_list_setdata(list, 1, &ra);
  rvx_gl_buffer_list_bind(list);
  t_rvx_gl_buffer *b = list->own[0];
  const GLuint name = b->names[0];
  ASSERT_NE(name, 0u);
  EXPECT_EQ(b->needs_allocation, 0);
  // Six floats fit the storage the vector already has, so the pointer held by the record stays
  // good and only the contents change.
  pos = {7, 8, 9, 10, 11, 12};
  rvx_gl_buffer_list_setdata(list, 1, &ra);
  // Equal size, 24 bytes, must not ask for new storage. The flag is checked before the bind
  // because the bind clears it and an unchanged name alone would not show a reallocation.
  EXPECT_EQ(b->needs_allocation, 0);
  rvx_gl_buffer_list_bind(list);
  EXPECT_EQ(b->names[0], name);
  EXPECT_EQ(sizeOf(name), 24);
  EXPECT_EQ(bytesOf(name, GL_ARRAY_BUFFER, 6), pos);
  rvx_gl_buffer_list_free(list);
  EXPECT_FALSE(glIsBuffer(name));
}

TEST_F(GlBuffer, DoubleBufferedUploadsGoToTheCurrentIndex) {
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  std::vector<float> pos = {1, 1, 1};
  Record a(kPositionOnly, pos);
  t_rvx_gl_buffer_data *ra = &a.r;
  rvx_gl_buffer_list_setdata(list, 1, &ra);
  // Set before the first bind, so that bind creates both names; the data then goes only to the
  // index given to bind_active. Name 0 exists but has no storage, hence its size of 0.
  rvx_gl_buffer_list_doublebuffer(list, 1);
  rvx_gl_buffer_list_bind_active(list, 1);
  t_rvx_gl_buffer *b = list->own[0];
  ASSERT_NE(b->names[0], 0u);
  ASSERT_NE(b->names[1], 0u);
  EXPECT_NE(b->names[0], b->names[1]);
  EXPECT_EQ(bytesOf(b->names[1], GL_ARRAY_BUFFER, 3), pos);
  EXPECT_EQ(sizeOf(b->names[0]), 0);
  rvx_gl_buffer_list_free(list);
}

TEST_F(GlBuffer, ASeventeenthBufferIsRefusedWithOneLine) {
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  std::vector<float> data(16);
  // Sixteen layouts of distinct masks (every mix of the first four tags,
  // then TANGENT alone), and a seventeenth of INDEX data.
  std::vector<std::vector<int32_t>> tags;
  // Each value from 1 to 15 is one mix, with bit n adding tag 2 + n. For example mix 5 gives {2,
  // 19, 4, 19, 0}, position and normal.
  for (int mix = 1; mix < 16; ++mix) {
    std::vector<int32_t> t;
    for (int bit = 0; bit < 4; ++bit)
      if (mix & (1 << bit)) t.insert(t.end(), {2 + bit, 19});
    t.push_back(0);
    tags.push_back(t);
  }
  tags.push_back({9, 19, 0});
  tags.push_back({6, 18, 0});
  // Given its full size at once, because ptrs holds addresses of its elements and growing the
  // vector would move them.
  std::vector<t_rvx_gl_buffer_data> records(tags.size());
  std::vector<t_rvx_gl_buffer_data *> ptrs;
  for (size_t i = 0; i < tags.size(); ++i) {
    rvx_gl_buffer_data_create_tagged(&records[i], tags[i].data(), 16, data.data());
    ptrs.push_back(&records[i]);
  }
  ASSERT_EQ(rvx_gl_buffer_data_get_mask(ptrs[16]), 32);
  // Opened before both calls, so the single line counted below also shows that the sixteen
  // accepted records posted nothing.
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_buffer_list_setdata(list, 16, ptrs.data()), KERR_NONE);
  EXPECT_EQ(list->own_count, 16);
  EXPECT_EQ(rvx_gl_buffer_list_setdata(list, 1, &ptrs[16]), kVekEror);
  EXPECT_EQ(list->own_count, 16);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(list->slots[17], nullptr);
  rvx_gl_buffer_list_free(list);
  for (auto &r : records) rvx_gl_buffer_data_destroy_tagged(&r);
}

TEST_F(GlBuffer, LentDataIsNotReadAfterItsSourceIsFreed) {
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  auto *block = static_cast<float *>(sysmem_newptr(3 * sizeof(float)));
  block[0] = 4, block[1] = 5, block[2] = 6;
  t_rvx_gl_buffer_data r{};
  rvx_gl_buffer_data_create_tagged(&r, kPositionOnly, 12, block);
  // The bytes belong to the test throughout: first a sysmem block it frees itself, later the
  // storage of a vector. Neither the list nor the record may release them.
  r.flags = RVX_GL_BUFFER_DATA_NOT_OWNED;
  t_rvx_gl_buffer_data *pr = &r;
  rvx_gl_buffer_list_setdata(list, 1, &pr);
  t_rvx_gl_buffer *b = list->own[0];
  EXPECT_EQ(b->data.data, block);  // referenced, not copied
  rvx_gl_buffer_list_bind(list);
  EXPECT_EQ(b->data.data, nullptr);
  // The source goes; the next draws keep the GL copy and read nothing.
  sysmem_freeptr(block);
  // Marking the list dirty must not lead the bind back to the freed block. With the data pointer
  // already null, the earlier upload has to survive unchanged.
  rvx_gl_buffer_list_markdirty(list);
  rvx_gl_buffer_list_bind(list);
  EXPECT_EQ(bytesOf(b->names[0], GL_ARRAY_BUFFER, 3), (std::vector<float>{4, 5, 6}));
  // Handing it again uploads the new contents.
  std::vector<float> next = {7, 8, 9};
  r.data = next.data();
  rvx_gl_buffer_list_setdata(list, 1, &pr);
  rvx_gl_buffer_list_bind(list);
  EXPECT_EQ(bytesOf(b->names[0], GL_ARRAY_BUFFER, 3), next);
  rvx_gl_buffer_list_free(list);
  rvx_gl_buffer_data_destroy_tagged(&r);
}

TEST_F(GlBuffer, BufferObjectsSubmitKeepTargetAndUsage) {
  ASSERT_EQ(rvx_gl_vbo_init(), KERR_NONE);
  t_rvx_gl_vbo *vbo = rvx_gl_vbo_new();
  ASSERT_NE(vbo, nullptr);
  // Destroying an object that holds no GL name succeeds and does nothing.
  EXPECT_EQ(rvx_gl_vbo_destroy(vbo), 0);  // no name yet
  EXPECT_EQ(rvx_gl_vbo_create(vbo, GL_UNIFORM_BUFFER, GL_STREAM_DRAW), 0);
  const GLuint first = vbo->name;
  // A second create deletes the name it held.
  EXPECT_EQ(rvx_gl_vbo_create(vbo, GL_UNIFORM_BUFFER, GL_STREAM_DRAW), 0);
  EXPECT_FALSE(glIsBuffer(first));
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  EXPECT_EQ(rvx_gl_vbo_submit(vbo, sizeof a, a), 0);
  EXPECT_EQ(rvx_gl_vbo_submit(vbo, sizeof b, b), 0);
  EXPECT_EQ(bytesOf(vbo->name, GL_UNIFORM_BUFFER, 4), (std::vector<float>{5, 6, 7, 8}));
  // A size of 0 means the size already held: 16 bytes are read from the pointer again, so the
  // contents turn back to a while size stays 16.
  EXPECT_EQ(rvx_gl_vbo_submit(vbo, 0, a), 0);
  EXPECT_EQ(vbo->size, 16);
  EXPECT_EQ(bytesOf(vbo->name, GL_UNIFORM_BUFFER, 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(vbo->target, GL_UNIFORM_BUFFER);
  EXPECT_EQ(vbo->usage, GL_STREAM_DRAW);
  GLint usage = 0;
  glBindBuffer(GL_UNIFORM_BUFFER, vbo->name);
  glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_USAGE, &usage);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  EXPECT_EQ(usage, GL_STREAM_DRAW);
  EXPECT_EQ(rvx_attr_getlong(vbo, gensym("id")), (t_atom_long)vbo->name);
  const GLuint name = vbo->name;
  EXPECT_EQ(rvx_gl_vbo_destroy(vbo), 0);
  EXPECT_FALSE(glIsBuffer(name));
  // Destroy deletes the GL name and zeroes the field but leaves the object itself, which still has
  // to be freed.
  EXPECT_EQ(vbo->name, 0u);
  rvx_gl_vbo_free(vbo);
}

TEST_F(BufferData, TheTableHandsOutTheBuiltFunctions) {
  for (const char *name : {"rvx_gl_vbo_create", "rvx_gl_vbo_submit", "rvx_gl_state_bind_texture",
                           "rvx_gl_state_unbind_texture"})
    EXPECT_NE(vekstatus_gl_function(gensym(name)), nullptr) << name;
  EXPECT_EQ(vekstatus_gl_function(gensym("rvx_gl_vbo_submit")), reinterpret_cast<void *>(&rvx_gl_vbo_submit));
}

}  // namespace
