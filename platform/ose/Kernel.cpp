/*
 * Simulates a signal-passing kernel on host threads, with one mutex and one condition variable
 * guarding all shared state. A buffer travels from alloc through send and receive to free_buf, and
 * its recorded owner is checked on the way; misuse is reported through ContractViolation.
 * StartModule runs a main process and an application process on threads of their own, while host
 * threads take part through AttachedProcess. The end signal, or Reset, sets a flag that makes
 * waiting module processes unwind; their threads are then joined and FinishModule settles the
 * buffers they left.
 */
#include "ose/Kernel.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "HostAbort.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

#ifndef NANDALG_LM_IDENTITY
#error "NANDALG_LM_IDENTITY names the load module; the build sets it"
#endif

// The load module's process entry and its test reset, when a module is linked.
extern "C" void lm_alg_main() __attribute__((weak));
// Both symbols are weak, so without a linked module their addresses are null; StartModule refuses
// a null entry.
void ModuleTestReset() __attribute__((weak));

namespace sim::ose {
namespace {

constexpr PROCESS kFirstPid = 0x10001;
constexpr std::size_t kBufferAlign = alignof(std::max_align_t);
constexpr unsigned char kFreshFill = 0xA5;  // a new buffer's bytes beyond the number
constexpr unsigned char kFreedFill = 0xDD;  // a freed buffer's bytes

// The unwind that ends a module process at module end. Private to the kernel, so that
// no module handler names it.
struct ModuleEnd {};

// The kernel's record of one buffer. The owner is the process that may use it or, while it is
// queued, the one whose queue holds it; 0 means a thread that is no process. The from field starts
// as the allocator and changes with each send.
struct Buffer {
  void* mem;
  OSBUFSIZE size;
  PROCESS owner;
  PROCESS from;
  bool queued;
  bool freed;
};

struct Selection {
  bool any = true;
  std::vector<SIGSELECT> numbers;
  bool Takes(SIGSELECT n) const {
    if (any) return true;
    for (SIGSELECT s : numbers)
      if (s == n) return true;
    return false;
  }
};

struct Process {
  ProcessInfo info;
  std::deque<void*> queue;  // arrival order
  Selection selection;
};

// Everything here is read and written with m held. All waiters share the one condition variable,
// so each change that could satisfy any of them must notify all, and each waiter tests its own
// condition again.
struct Kernel {
  std::mutex m;
  std::condition_variable changed;
  uint64_t life = 1;  // grows at every Reset; stale attachments lapse
  PROCESS next_pid = kFirstPid;
  std::map<PROCESS, std::unique_ptr<Process>> procs;
  // Live buffers and freed ones; freed memory stays reserved until Reset, so that a
  // second free of the same pointer is recognised as such.
  std::unordered_map<const void*, Buffer> buffers;
  std::vector<CallRecord> calls;
  bool module_live = false;
  // Set by the end signal or by Reset, cleared by FinishModule.
  bool ending = false;
  PROCESS main_pid = 0;
  std::vector<PROCESS> module_pids;
  std::vector<std::thread> threads;
};

Kernel& K() {
  static Kernel kernel;
  return kernel;
}

// Which process the current thread is. The life is kept beside the pid because pids start again at
// kFirstPid after a Reset: pid 0x10001 of life 1 must not pass for pid 0x10001 of life 2.
struct Self {
  uint64_t life = 0;
  PROCESS pid = 0;
};
thread_local Self t_self;

using Lock = std::unique_lock<std::mutex>;

// Needs the lock. Ended processes stay in the map until Reset, so null means that the pid was not
// handed out in this life.
Process* Find(PROCESS pid) {
  auto it = K().procs.find(pid);
  return it == K().procs.end() ? nullptr : it->second.get();
}

Process* Current() { return t_self.life == K().life ? Find(t_self.pid) : nullptr; }

std::string NameOf(const Process* p) { return p ? p->info.name : std::string("a thread that is no process"); }

std::string NameOf(PROCESS pid) {
  if (const Process* p = Find(pid)) return p->info.name;
  char text[32];
  std::snprintf(text, sizeof text, "process 0x%X", static_cast<unsigned>(pid));
  return text;
}

void Break(Call call, const Process* caller, const std::string& what) {
  ContractViolation(std::string("kernel: ") + CallName(call) + " by " + NameOf(caller) + ": " + what);
}

// The signal number is the first word of every buffer; alloc refuses sizes too small to hold it.
SIGSELECT FirstWord(const void* mem) {
  SIGSELECT n;
  std::memcpy(&n, mem, sizeof n);
  return n;
}

// The last two fields depend on the call: peer is the target of a send, the origin for receive and
// sender, and the pid given to stop; delay puts its milliseconds in size.
void Record(const Process* p, Call call, SIGSELECT signo, uint32_t size, PROCESS peer) {
  K().calls.push_back(CallRecord{p ? p->info.pid : 0, NameOf(p), call, signo, size, peer});
}

bool IsModule(const Process* p) { return p && p->info.kind != ProcessKind::kHost; }

bool HasMatch(const Process& p) {
  for (void* mem : p.queue)
    if (p.selection.Takes(FirstWord(mem))) return true;
  return false;
}

// A receiving process with a matching signal in its queue is not idle, although its thread may not
// have woken yet. Without that test the module would look quiescent between a send and the
// receiver's wake-up.
bool Idle(const Process& p) {
  switch (p.info.state) {
    case ProcessState::kEnded:
    case ProcessState::kStopped:
      return true;
    case ProcessState::kReceiving:
      return !HasMatch(p);
    case ProcessState::kRunning:
      return false;
  }
  return false;
}

bool QuiescentLocked() {
  if (!K().module_live) return true;
  // Find cannot give null here: module pids are dropped by FinishModule, which Reset runs before
  // it clears the processes.
  for (PROCESS pid : K().module_pids)
    if (!Idle(*Find(pid))) return false;
  return true;
}

// Nobody at all can send: every process of this life waits or has ended.
bool DeadlockedLocked() {
  // The waiting caller is counted too; it is idle itself, since its state is kReceiving and its
  // queue held no match.
  for (auto& [pid, p] : K().procs)
    if (!Idle(*p)) return false;
  return true;
}

bool AllModuleProcessesEnded() {
  for (PROCESS pid : K().module_pids)
    if (Find(pid)->info.state != ProcessState::kEnded) return false;
  return true;
}

// The caller's buffer for `call`, or null after recording why it is not one.
Buffer* OwnedBuffer(Call call, const Process* caller, const void* mem) {
  if (!mem) {
    Break(call, caller, "no buffer");
    return nullptr;
  }
  // Only the pointer's value is looked up, so an unknown pointer is reported without being
  // dereferenced.
  auto it = K().buffers.find(mem);
  if (it == K().buffers.end()) {
    Break(call, caller, "not a signal buffer");
    return nullptr;
  }
  Buffer& b = it->second;
  char text[96];
  if (b.freed) {
    std::snprintf(text, sizeof text, "buffer of signal %u already freed", static_cast<unsigned>(FirstWord(b.mem)));
    Break(call, caller, call == Call::kFreeBuf ? "buffer freed twice" : text);
    return nullptr;
  }
  const PROCESS self = caller ? caller->info.pid : 0;
  // After a send the buffer belongs to the target but stays off limits even to it until receive
  // clears the queued flag.
  if (b.owner != self || b.queued) {
    std::snprintf(text, sizeof text, "buffer of signal %u %s %s", static_cast<unsigned>(FirstWord(b.mem)),
                  b.queued ? "queued at" : "owned by", NameOf(b.owner).c_str());
    Break(call, caller, text);
    return nullptr;
  }
  return &b;
}

// Marks and overwrites the buffer but keeps its memory and map entry, so loops over the buffers
// may call it while iterating. The signal number is overwritten as well, so callers that record it
// must do so first.
void Release(Buffer& b) {
  std::memset(b.mem, kFreedFill, b.size);
  b.freed = true;
  b.queued = false;
}

// A list is a count followed by that many numbers: {2, 10, 11} takes signals 10 and 11, and {0}
// takes any. The early returns leave the default, which is any.
Selection Parse(Call call, const Process* caller, const SIGSELECT* selection) {
  Selection s;
  if (!selection) {
    Break(call, caller, "no selection list (taken as any signal)");
    return s;
  }
  const int32_t count = static_cast<int32_t>(selection[0]);
  if (count < 0) {
    Break(call, caller, "negative selection count (taken as any signal)");
    return s;
  }
  s.any = count == 0;
  s.numbers.assign(selection + 1, selection + 1 + count);
  return s;
}

// Takes the oldest signal the caller's selection takes, or returns null.
union SIGNAL* Take(Process& p) {
  // Signals that the selection does not take stay queued in their order for a later receive.
  for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
    if (!p.selection.Takes(FirstWord(*it))) continue;
    void* mem = *it;
    p.queue.erase(it);
    Buffer& b = K().buffers.at(mem);
    b.queued = false;
    p.info.state = ProcessState::kRunning;
    Record(&p, Call::kReceive, FirstWord(mem), b.size, b.from);
    K().changed.notify_all();
    return static_cast<union SIGNAL*>(mem);
  }
  return nullptr;
}

enum class Waiting { kForever, kUnlessQuiescent };

// Both forms of receive run this loop. A module process waits until a signal matches or the module
// ends; a host process also gives up with null, either at quiescence or when no process is left
// that could send.
union SIGNAL* Receive(const SIGSELECT* selection, Waiting waiting) {
  Lock lock(K().m);
  Process* p = Current();
  const Selection s = Parse(Call::kReceive, p, selection);
  if (!p) {
    Break(Call::kReceive, p, "nothing can be received");
    return nullptr;
  }
  const bool module = IsModule(p);
  if (module && waiting == Waiting::kUnlessQuiescent) Break(Call::kReceive, p, "a module process asked to wait unless quiescent");
  p->selection = s;
  // The state and selection must be in place before the notify, because threads waiting for
  // quiescence judge this process by them.
  p->info.state = ProcessState::kReceiving;
  K().changed.notify_all();
  for (;;) {
    // Tested before the queue, so once the module is ending no more signals are delivered to its
    // processes; FinishModule discards what is left. The unwind releases the lock.
    if (module && K().ending) {
      p->info.state = ProcessState::kRunning;
      throw ModuleEnd{};
    }
    if (union SIGNAL* sig = Take(*p)) return sig;
    if (!module) {
      // Reached only after Take found nothing, so a signal sent just before the module fell idle
      // is still received.
      const bool give_up = waiting == Waiting::kUnlessQuiescent ? QuiescentLocked() : DeadlockedLocked();
      if (give_up) {
        if (waiting == Waiting::kForever) Break(Call::kReceive, p, "no process is left that could send");
        p->info.state = ProcessState::kRunning;
        // Signal 0 with size 0 and peer 0 records a receive that came back empty.
        Record(p, Call::kReceive, 0, 0, 0);
        K().changed.notify_all();
        return nullptr;
      }
    }
    K().changed.wait(lock);
  }
}

// An empty text means the ordinary module end; anything else is reported. CollectThreads waits for
// this state, so each module thread has to pass through here.
void MarkEnded(PROCESS pid, const std::string& how) {
  Lock lock(K().m);
  Process* p = Find(pid);
  p->info.state = ProcessState::kEnded;
  if (!how.empty()) ContractViolation("kernel: process " + p->info.name + " " + how);
  K().changed.notify_all();
}

// A module process's thread: the entry must not return; the module-end unwind ends it.
void RunProcess(uint64_t life, PROCESS pid, void (*entry)()) {
  t_self = Self{life, pid};
  // Stands if entry() simply returns; each handler below replaces or clears it.
  std::string how = "returned from its entry";
  try {
    entry();
  } catch (const ModuleEnd&) {
    how.clear();
  } catch (const HostAbort& abort) {
    how = "ended by a host abort (code " + std::to_string(abort.code) + ", " + abort.file + " line " +
          std::to_string(abort.line) + ")";
  } catch (const std::exception& e) {
    how = std::string("ended by an exception: ") + e.what();
  } catch (...) {
    how = "ended by an unknown exception";
  }
  MarkEnded(pid, how);
  t_self = Self{};
}

// The load module's main process: frees every signal, ends the module on 252.
void MainProcessEntry() {
  static const SIGSELECT kAny[] = {0};
  for (;;) {
    union SIGNAL* sig = receive(kAny);
    // The number is read before free_buf, which overwrites the bytes and nulls the pointer.
    const bool end = FirstWord(sig) == kEndModuleSignal;
    free_buf(&sig);
    if (end) {
      Lock lock(K().m);
      // Processes waiting in receive or stop wake and unwind. One that is running goes on until
      // its next receive or stop, so code that calls neither holds up the module's end.
      K().ending = true;
      K().changed.notify_all();
      throw ModuleEnd{};
    }
  }
}

// Needs the lock. A process counts as running from its creation, so a module whose threads have
// not yet started does not look quiescent. The reference stays valid as the map grows, because the
// map holds pointers.
Process& NewProcess(const std::string& name, uint32_t priority, uint32_t stack, ProcessKind kind) {
  const PROCESS pid = K().next_pid++;
  auto p = std::make_unique<Process>();
  p->info = ProcessInfo{pid, name, priority, stack, kind, ProcessState::kRunning};
  Process& ref = *p;
  K().procs.emplace(pid, std::move(p));
  return ref;
}

// With the lock held: waits until every module process has ended and hands back their
// threads, to be joined without the lock.
std::vector<std::thread> CollectThreads(Lock& lock) {
  K().changed.wait(lock, [] { return AllModuleProcessesEnded(); });
  return std::move(K().threads);
}

// Needs the lock, and runs after the module's threads are joined. Buffers of host processes, and
// those allocated by threads that are no process, are left alone. The process records stay as
// ended, so a late send to one of them is lost but is no error.
void FinishModule() {
  Kernel& k = K();
  for (auto& [mem, b] : k.buffers) {
    if (b.freed) continue;
    const Process* owner = Find(b.owner);
    if (!IsModule(owner)) continue;
    if (b.queued) {
      Release(b);  // delivered, never received: discarded with the module
      continue;
    }
    char text[128];
    std::snprintf(text, sizeof text, "kernel: module end: %s still owns a buffer of signal %u (%u bytes)",
                  owner->info.name.c_str(), static_cast<unsigned>(FirstWord(b.mem)), static_cast<unsigned>(b.size));
    ContractViolation(text);
    Release(b);
  }
  // The queues still point at the buffers just released, so they are emptied too.
  for (auto& [pid, p] : k.procs)
    if (IsModule(p.get())) p->queue.clear();
  k.module_live = false;
  k.ending = false;
  k.main_pid = 0;
  k.module_pids.clear();
  k.changed.notify_all();
}

}  // namespace

const char* CallName(Call call) {
  switch (call) {
    case Call::kAlloc: return "alloc";
    case Call::kSend: return "send";
    case Call::kReceive: return "receive";
    case Call::kSender: return "sender";
    case Call::kSigsize: return "sigsize";
    case Call::kFreeBuf: return "free_buf";
    case Call::kCurrentProcess: return "current_process";
    case Call::kStop: return "stop";
    case Call::kDelay: return "delay";
  }
  return "?";
}

ModuleImage LinkedModule() {
  ModuleImage image;
  image.entry = lm_alg_main;
  image.main_name = NANDALG_LM_IDENTITY;
  image.test_reset = ModuleTestReset;
  return image;
}

bool StartModule(const ModuleImage& image) {
  Lock lock(K().m);
  if (K().module_live) {
    ContractViolation("kernel: start-up: a load module is already running");
    return false;
  }
  if (!image.entry) {
    ContractViolation("kernel: start-up: no load module is linked");
    return false;
  }
  Kernel& k = K();
  Process& main = NewProcess(image.main_name, image.main_priority, image.main_stack, ProcessKind::kModuleMain);
  Process& app = NewProcess(image.process_name, image.priority, image.stack, ProcessKind::kModule);
  k.module_live = true;
  k.ending = false;
  k.main_pid = main.info.pid;
  k.module_pids = {main.info.pid, app.info.pid};
  // The new thread may start at once, but its first kernel call blocks on the lock until this
  // function has finished setting up.
  k.threads.emplace_back(RunProcess, k.life, main.info.pid, MainProcessEntry);
  k.threads.emplace_back(RunProcess, k.life, app.info.pid, image.entry);
  return true;
}

bool ModuleRunning() {
  Lock lock(K().m);
  return K().module_live;
}

// Returns 0 while no module is live.
PROCESS MainProcess() {
  Lock lock(K().m);
  return K().main_pid;
}

// Pids only grow within a life, so the search runs from the highest down. Ended processes are
// found as well; 0 means no match.
PROCESS FindProcess(const std::string& name) {
  Lock lock(K().m);
  // The newest of that name: a second module life names its processes again.
  for (auto it = K().procs.rbegin(); it != K().procs.rend(); ++it)
    if (it->second->info.name == name) return it->first;
  return 0;
}

void AwaitModuleEnd() {
  Lock lock(K().m);
  if (!K().module_live) return;
  // A module process would wait for its own end, which cannot come while it waits here.
  if (IsModule(Current())) {
    ContractViolation("kernel: module end awaited by a module process");
    return;
  }
  // An end signal still in the main process's queue keeps that process from being idle, so
  // quiescence without the ending flag means that none is on its way.
  K().changed.wait(lock, [] { return K().ending || QuiescentLocked(); });
  if (!K().ending) {
    ContractViolation("kernel: module end awaited, but no end signal was sent to the main process");
    return;
  }
  std::vector<std::thread> threads = CollectThreads(lock);
  // The lock is open during the joins, but module_live stays true until FinishModule, so a
  // StartModule in between is refused.
  lock.unlock();
  for (std::thread& t : threads) t.join();
  lock.lock();
  FinishModule();
}

bool Quiescent() {
  Lock lock(K().m);
  return QuiescentLocked();
}

void AwaitQuiescence() {
  Lock lock(K().m);
  // The caller would itself count as running, so the module could never become quiescent.
  if (IsModule(Current())) {
    ContractViolation("kernel: quiescence awaited by a module process");
    return;
  }
  K().changed.wait(lock, [] { return QuiescentLocked(); });
}

union SIGNAL* ReceiveUnlessQuiescent(const SIGSELECT* selection) {
  return Receive(selection, Waiting::kUnlessQuiescent);
}

AttachedProcess::AttachedProcess(const std::string& name) {
  Lock lock(K().m);
  // An attachment from before a Reset does not count here, so the same thread may attach again
  // afterwards.
  if (const Process* p = Current()) {
    ContractViolation("kernel: attach as " + name + ": the thread already is process " + p->info.name);
    return;
  }
  pid_ = NewProcess(name, 0, 0, ProcessKind::kHost).info.pid;
  life_ = K().life;
  t_self = Self{life_, pid_};
}

AttachedProcess::~AttachedProcess() { Detach(); }

// May be called more than once; the destructor calls it again after an explicit detach and finds
// pid_ 0. After a Reset the process is already gone and only the pid is forgotten.
void AttachedProcess::Detach() {
  Lock lock(K().m);
  if (!pid_ || life_ != K().life) {
    pid_ = 0;
    return;
  }
  Process* p = Find(pid_);
  // The attachment lives in the owning thread's thread-local, which no other thread can clear, so
  // the process stays attached.
  if (t_self.pid != pid_ || t_self.life != life_) {
    ContractViolation("kernel: detach of " + p->info.name + " from another thread");
    return;
  }
  for (auto& [mem, b] : K().buffers) {
    if (b.freed || b.owner != pid_) continue;
    // Signals queued but never received are dropped silently; only buffers the process held itself
    // are reported.
    if (!b.queued) {
      char text[128];
      std::snprintf(text, sizeof text, "kernel: detach of %s: it still owns a buffer of signal %u (%u bytes)",
                    p->info.name.c_str(), static_cast<unsigned>(FirstWord(b.mem)), static_cast<unsigned>(b.size));
      ContractViolation(text);
    }
    Release(b);
  }
  p->queue.clear();
  // The record stays, so later sends to this pid are lost without an error. The notify lets a host
  // receiver check again whether anyone is left to send.
  p->info.state = ProcessState::kEnded;
  K().changed.notify_all();
  t_self = Self{};
  pid_ = 0;
}

std::vector<CallRecord> Calls() {
  Lock lock(K().m);
  return K().calls;
}

void ClearCalls() {
  Lock lock(K().m);
  K().calls.clear();
}

std::vector<ProcessInfo> Processes() {
  Lock lock(K().m);
  std::vector<ProcessInfo> out;
  for (auto& [pid, p] : K().procs) out.push_back(p->info);
  return out;
}

std::vector<BufferInfo> OutstandingBuffers() {
  Lock lock(K().m);
  std::vector<BufferInfo> out;
  for (auto& [mem, b] : K().buffers)
    if (!b.freed) out.push_back(BufferInfo{b.owner, FirstWord(b.mem), b.size, b.queued});
  return out;
}

// Ends a live module without needing an end signal, then drops all processes, buffers and records.
void Reset() {
  Lock lock(K().m);
  if (IsModule(Current())) {
    ContractViolation("kernel: reset from a module process");
    return;
  }
  if (K().module_live) {
    K().ending = true;
    K().changed.notify_all();
    std::vector<std::thread> threads = CollectThreads(lock);
    lock.unlock();
    for (std::thread& t : threads) t.join();
    lock.lock();
    FinishModule();
  }
  Kernel& k = K();
  // Freed buffers still hold their memory, so every entry is deleted exactly once here, with the
  // alignment that alloc used.
  for (auto& [mem, b] : k.buffers) ::operator delete(b.mem, std::align_val_t{kBufferAlign});
  k.buffers.clear();
  k.procs.clear();
  k.calls.clear();
  k.next_pid = kFirstPid;
  // Makes the attachments of all other threads stale, since each is compared with this number; the
  // next line can clear only the calling thread's own.
  ++k.life;
  t_self = Self{};
}

}  // namespace sim::ose

using namespace sim::ose;

union SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo) {
  Lock lock(K().m);
  Process* p = Current();
  // A caller that is no process is reported but still served; its buffer gets owner 0, which
  // OwnedBuffer accepts from any such thread.
  if (!p) Break(Call::kAlloc, p, "the caller is no process");
  char text[80];
  if (size > kMaxSignalSize || size < sizeof(SIGSELECT)) {
    std::snprintf(text, sizeof text, "%u bytes for signal %u, outside 4 to 0x1000 (refused)",
                  static_cast<unsigned>(size), static_cast<unsigned>(signo));
    Break(Call::kAlloc, p, text);
    Record(p, Call::kAlloc, signo, size, 0);
    return nullptr;
  }
  void* mem = ::operator new(size, std::align_val_t{kBufferAlign});
  std::memset(mem, kFreshFill, size);
  // Written after the fill, which would otherwise wipe the number.
  std::memcpy(mem, &signo, sizeof signo);
  const PROCESS self = p ? p->info.pid : 0;
  K().buffers[mem] = Buffer{mem, size, self, self, false, false};
  Record(p, Call::kAlloc, signo, size, 0);
  return static_cast<union SIGNAL*>(mem);
}

// On success the caller loses the buffer and its pointer becomes null. When a check fails, the
// buffer and the pointer stay as they were.
void send(union SIGNAL** sig, PROCESS to) {
  Lock lock(K().m);
  Process* p = Current();
  Buffer* b = OwnedBuffer(Call::kSend, p, sig ? *sig : nullptr);
  if (!b) return;
  Process* target = Find(to);
  if (!target) {
    char text[64];
    std::snprintf(text, sizeof text, "to process 0x%X, which never existed", static_cast<unsigned>(to));
    Break(Call::kSend, p, text);
    return;
  }
  Record(p, Call::kSend, FirstWord(b->mem), b->size, to);
  *sig = nullptr;
  b->from = p ? p->info.pid : 0;
  // The sender gives up the buffer in this case too, just as if it had been delivered.
  if (target->info.state == ProcessState::kEnded) {
    Release(*b);  // a signal to an ended process is lost
    return;
  }
  b->owner = to;
  b->queued = true;
  target->queue.push_back(b->mem);
  K().changed.notify_all();
}

union SIGNAL* receive(const SIGSELECT* selection) { return Receive(selection, Waiting::kForever); }

// Gives the process that last sent the buffer, or its allocator if it was never sent; 0 after a
// failed check.
PROCESS sender(union SIGNAL* const* sig) {
  Lock lock(K().m);
  Process* p = Current();
  Buffer* b = OwnedBuffer(Call::kSender, p, sig ? *sig : nullptr);
  if (!b) return 0;
  Record(p, Call::kSender, FirstWord(b->mem), b->size, b->from);
  return b->from;
}

OSBUFSIZE sigsize(union SIGNAL* const* sig) {
  Lock lock(K().m);
  Process* p = Current();
  Buffer* b = OwnedBuffer(Call::kSigsize, p, sig ? *sig : nullptr);
  if (!b) return 0;
  Record(p, Call::kSigsize, FirstWord(b->mem), b->size, 0);
  return b->size;
}

void free_buf(union SIGNAL** sig) {
  Lock lock(K().m);
  Process* p = Current();
  Buffer* b = OwnedBuffer(Call::kFreeBuf, p, sig ? *sig : nullptr);
  if (!b) return;
  Record(p, Call::kFreeBuf, FirstWord(b->mem), b->size, 0);
  Release(*b);
  *sig = nullptr;
}

PROCESS current_process() {
  Lock lock(K().m);
  Process* p = Current();
  if (!p) Break(Call::kCurrentProcess, p, "the caller is no process");
  Record(p, Call::kCurrentProcess, 0, 0, 0);
  return p ? p->info.pid : 0;
}

// Only a module process stopping itself has an effect: it parks here until the module ends and
// then unwinds without returning. While stopped it counts as idle, so the rest of the module can
// still reach quiescence.
void stop(PROCESS pid) {
  Lock lock(K().m);
  Process* p = Current();
  Record(p, Call::kStop, 0, 0, pid);
  if (!Find(pid)) {
    char text[64];
    std::snprintf(text, sizeof text, "process 0x%X, which never existed", static_cast<unsigned>(pid));
    Break(Call::kStop, p, text);
    return;
  }
  if (!p || pid != p->info.pid) return;  // another process: recorded only
  if (!IsModule(p)) {
    Break(Call::kStop, p, "a host thread cannot stop itself");
    return;
  }
  p->info.state = ProcessState::kStopped;
  K().changed.notify_all();
  K().changed.wait(lock, [] { return K().ending; });
  p->info.state = ProcessState::kRunning;
  throw ModuleEnd{};
}

void delay(OSTIME ms) {
  {
    // The engine's power-up waits on whatever thread runs it, process or not.
    Lock lock(K().m);
    Record(Current(), Call::kDelay, 0, ms, 0);
  }
  // Runs after the inner scope has released the kernel lock. The cast comes before the
  // multiplication, so the product is formed in Nanos: 5000 ms is 5,000,000,000 ns, more than 32
  // bits hold.
  sim::clock::Advance(static_cast<sim::clock::Nanos>(ms) * 1000000u);
}
