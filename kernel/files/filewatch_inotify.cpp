// Folder-change subscriptions over inotify. One inotify descriptor and one
// thread "filewatcher" serve every subscription; the thread waits on the
// descriptor and on an event descriptor that tells it to end. Functions run
// on that thread with the table lock held, so unsubscribe (which takes the
// lock) returns only when no call for its subscription can be running or
// come later. The thread is started by the first subscription and joined
// when the last one ends, so no thread outlives the watchers.
// Closing a descriptor that still holds watches waits until the system has
// reclaimed them (about 14 ms here, at every quit); a dropped watch is
// reclaimed in the background, so the quit drops them all first.

#include "kernel/files/filewatch_internal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

#include "kernel/files/files_testing.h"
#include "zel/systhread.h"

namespace zel::files::watch {

struct Subscription {
  int wd;  // -1 once the system dropped the watch (folder gone)
  Callback fn;
  void *arg;
};

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                           IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Service {
  std::mutex lifecycle;  // serialises start and stop of the thread (taken before table)
  std::mutex table;      // the maps below, and every call of a function
  int fd = -1;
  int wake = -1;
  t_systhread thread = nullptr;
  std::set<Subscription *> all;
  std::unordered_map<int, std::vector<Subscription *>> byWd;
};

Service &service() {
  static Service *s = new Service;  // lives for the process: the thread may outlast statics
  return *s;
}

void dispatch(Service &s, const inotify_event *ev) {
  std::lock_guard<std::mutex> hold(s.table);
  if (ev->mask & IN_Q_OVERFLOW) {  // events were lost: anything may have changed
    for (Subscription *sub : s.all) sub->fn(sub->arg);
    return;
  }
  auto it = s.byWd.find(ev->wd);
  if (it == s.byWd.end()) return;
  for (Subscription *sub : it->second) sub->fn(sub->arg);
  if (ev->mask & IN_IGNORED) {
    for (Subscription *sub : it->second) sub->wd = -1;
    s.byWd.erase(it);
  }
}

void *run(void *) {
  systhread_set_name("filewatcher");
  Service &s = service();
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    pollfd fds[2] = {{s.fd, POLLIN, 0}, {s.wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const ssize_t n = read(s.fd, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto *ev = reinterpret_cast<const inotify_event *>(buffer + at);
      dispatch(s, ev);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
  return nullptr;
}

bool start(Service &s, int *err) {
  s.fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (s.fd < 0) {
    *err = errno;
    return false;
  }
  s.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s.wake < 0 || systhread_create(run, nullptr, 0, 0, 0, &s.thread) != 0) {
    *err = s.wake < 0 ? errno : EAGAIN;
    if (s.wake >= 0) close(s.wake);
    close(s.fd);
    s.fd = s.wake = -1;
    s.thread = nullptr;
    return false;
  }
  return true;
}

void stop(Service &s) {
  const uint64_t one = 1;
  if (write(s.wake, &one, sizeof one) < 0) {
    // An event descriptor's counter cannot overflow from one write.
  }
  systhread_join(s.thread, nullptr);
  close(s.wake);
  close(s.fd);
  s.fd = s.wake = -1;
  s.thread = nullptr;
}

}  // namespace

Subscription *subscribe(const char *folder, Callback fn, void *arg, int *err) {
  int ignored = 0;
  if (!err) err = &ignored;
  *err = 0;
  if (!folder || !fn) {
    *err = EINVAL;
    return nullptr;
  }
  Service &s = service();
  std::lock_guard<std::mutex> life(s.lifecycle);
  if (!s.thread && !start(s, err)) return nullptr;
  auto *sub = new (std::nothrow) Subscription{-1, fn, arg};
  int wd = -1;
  if (sub) {
    std::lock_guard<std::mutex> hold(s.table);
    wd = inotify_add_watch(s.fd, folder, kMask);
    if (wd >= 0) {
      sub->wd = wd;
      s.byWd[wd].push_back(sub);
      s.all.insert(sub);
      return sub;
    }
    *err = errno;
  } else {
    *err = ENOMEM;
  }
  delete sub;
  if (s.all.empty()) stop(s);
  return nullptr;
}

void unsubscribe(Subscription *sub) {
  if (!sub) return;
  Service &s = service();
  std::lock_guard<std::mutex> life(s.lifecycle);
  bool last = false;
  {
    std::lock_guard<std::mutex> hold(s.table);
    if (!s.all.erase(sub)) return;
    if (sub->wd >= 0) {
      auto it = s.byWd.find(sub->wd);
      if (it != s.byWd.end()) {
        std::vector<Subscription *> &list = it->second;
        for (auto at = list.begin(); at != list.end(); ++at)
          if (*at == sub) {
            list.erase(at);
            break;
          }
        // inotify gives one watch per folder: it goes with its last subscriber.
        if (list.empty()) {
          inotify_rm_watch(s.fd, sub->wd);
          s.byWd.erase(it);
        }
      }
    }
    last = s.all.empty();
  }
  delete sub;
  if (last && s.thread) stop(s);
}

void dropAllWatches() {
  Service &s = service();
  std::lock_guard<std::mutex> life(s.lifecycle);
  std::lock_guard<std::mutex> hold(s.table);
  for (auto &entry : s.byWd) {
    inotify_rm_watch(s.fd, entry.first);
    for (Subscription *sub : entry.second) sub->wd = -1;
  }
  s.byWd.clear();
}

long subscriptionCount() {
  Service &s = service();
  std::lock_guard<std::mutex> hold(s.table);
  return static_cast<long>(s.all.size());
}

bool threadRunning() {
  Service &s = service();
  std::lock_guard<std::mutex> life(s.lifecycle);
  return s.thread != nullptr;
}

}  // namespace zel::files::watch
