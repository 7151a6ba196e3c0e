// Records the lessons whose status changes while it lives (a lesson shown,
// completed or closed), by the lesson file's name, from the headmaster's
// notifications.
#pragma once

#include <string>
#include <vector>

#include "browser/learning/lesson.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace zel::test {

// The headmaster notifies a small kernel object, the recorder, which appends to names_ through a
// pointer. That pointer refers into this object, so a copy would leave the recorder writing to the
// wrong list.
class LessonsShown {
 public:
  LessonsShown() {
    recorder_ = static_cast<Recorder *>(object_alloc(recorderClass()));
    // Set before attaching, because notify writes through this pointer without checking it.
    recorder_->names = &names_;
    object_attach_byptr(recorder_, lesson_getheadmaster());
  }
  ~LessonsShown() {
    // Detached before it is freed, so the headmaster has no freed object to notify.
    object_detach_byptr(recorder_, lesson_getheadmaster());
    freeobject(&recorder_->ob);
  }
  LessonsShown(const LessonsShown &) = delete;
  LessonsShown &operator=(const LessonsShown &) = delete;

  const std::vector<std::string> &names() const { return names_; }
  void clear() { names_.clear(); }

 private:
  struct Recorder {
    t_object ob;
    std::vector<std::string> *names;
  };
  static t_zel_err notify(Recorder *x, t_symbol *, t_symbol *msg, void *, void *data) {
    // Other messages, and a status change that carries no lesson, are ignored.
    if (msg == gensym("lesson_status_changed") && data)
      x->names->push_back(static_cast<t_lesson *>(data)->filename->s_name);
    return KERR_NONE;
  }
  static t_class *recorderClass() {
    // The static's initialiser runs once, so the class is registered a single time however many
    // recorders are made.
    static t_class *c = [] {
      t_class *k = class_new("lessons_shown_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
      class_addmethod(k, zel::asMethod(notify), "notify", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    return c;
  }

  Recorder *recorder_ = nullptr;
  std::vector<std::string> names_;
};

}  // namespace zel::test
