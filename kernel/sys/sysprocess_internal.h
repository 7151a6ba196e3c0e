// Processes, named semaphores and shared memory: the argument splitter and
// the narrow platform interface under them. Process calls are POSIX
// (sysprocess_posix.cpp) and the process table is read from /proc
// (sysprocess_linux.cpp); semaphores and shared memory are POSIX named
// objects (sysipc_posix.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/sysprocess.h"
#include "zel/syssem.h"
#include "zel/sysshmem.h"

namespace zel::sysprocess {

// The most words an argument string gives.
constexpr size_t kMaxWords = 62;

// Splits an argument string into words (sysprocess_launch). False when it
// stopped at kMaxWords with text left over.
bool splitArguments(const char *text, std::vector<std::string> *words);

// --- platform ---

// Starts program with argv (argv[0] included), never through a shell. The
// new id, or -1 when the program cannot be started.
long spawn(const std::string &program, const std::vector<std::string> &argv);
enum class Probe { Gone, Running, Reaped };
// Asks without waiting whether the process runs; reaps it when it is our
// child and has ended (*status then holds its wait status).
Probe probe(long pid, int *status);
// The kill signal, then a reap without waiting: true when reaped.
bool killAndReap(long pid);
// Whether a process of the id exists (we may not be allowed to signal it).
bool exists(long pid);
long currentId();
// The executable of a process ("" when it cannot be read).
std::string executableOf(long pid);
// Ids of the running processes, in the system's order.
std::vector<long> processIds();
// The path with every link resolved ("" when it names nothing).
std::string resolved(const std::string &path);
// Whether the file at path is a 64-bit executable.
bool is64BitExecutable(const std::string &path);

}  // namespace zel::sysprocess

namespace zel::sysipc {

// Named semaphores; the handle is the platform's.
void *semCreate(const char *name, unsigned value);
void *semOpen(const char *name);
bool semClose(void *sem);
bool semWait(void *sem);
bool semTryWait(void *sem);
bool semPost(void *sem);

// Named shared memory: a descriptor (-1 on failure). A new object replaces
// any of the name and has the size.
int shmCreate(const char *name, uint64_t size, bool readOnly);
int shmOpen(const char *name, bool readOnly);
// The object's size, or -1.
int64_t shmSize(int fd);
void *shmMap(int fd, uint64_t size, bool readOnly);  // null on failure
bool shmUnmap(void *address, uint64_t size);
bool shmCloseFd(int fd);

}  // namespace zel::sysipc
