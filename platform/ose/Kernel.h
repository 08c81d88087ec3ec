// The kernel model behind ose.h: processes are threads with signal queues, guarded by
// one lock. Only one thread runs module code at a time (the host waits for each reply
// before it touches the module's objects), and the queue's lock orders the module
// thread's work before the host's next step; the clock, the bus and the models take no
// locks of their own.
//
// Contract:
// - A load module's life: StartModule creates its main process and its application
//   process and starts both; the main process frees every signal it gets and ends the
//   module on signal 252. Every module process then blocked in receive is woken by an
//   unwind of the kernel's own (module code catches only HostAbort, never `...`), and
//   AwaitModuleEnd joins the threads. A buffer a module process still owns at the end
//   is a contract break; signals still queued at module processes are freed.
// - Threads outside the module (the host) attach as processes, so that sender names
//   them and replies reach them.
// - Quiescence: every module process waits in receive with nothing queued that its
//   selection takes (or has ended). ReceiveUnlessQuiescent lets the host learn,
//   without a wall clock, that no answer will come.
// - Every call is recorded. A call outside the contract (a buffer freed twice or not
//   owned, a send of a buffer not owned or to a process that never existed, alloc above
//   0x1000 bytes or below the signal number, a negative selection count, a call other
//   than delay from a thread that is no process) is a contract break naming the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ose/ose.h"

namespace sim::ose {

constexpr OSBUFSIZE kMaxSignalSize = 0x1000;
constexpr SIGSELECT kEndModuleSignal = 252;

enum class Call : uint8_t { kAlloc, kSend, kReceive, kSender, kSigsize, kFreeBuf, kCurrentProcess, kStop, kDelay };
const char* CallName(Call call);

// One kernel call. signo and size describe the buffer the call handled (alloc, send,
// receive, sender, sigsize, free_buf; 0 when there was none); for delay, size holds the
// milliseconds. peer: the receiver of a send, the sender of a received signal, the
// answer of sender, the target of stop.
struct CallRecord {
  PROCESS pid;
  std::string process;
  Call call;
  SIGSELECT signo;
  uint32_t size;
  PROCESS peer;
};

enum class ProcessKind : uint8_t { kModuleMain, kModule, kHost };
enum class ProcessState : uint8_t { kRunning, kReceiving, kStopped, kEnded };

// Priorities and stack sizes are recorded, not enforced.
struct ProcessInfo {
  PROCESS pid;
  std::string name;
  uint32_t priority;
  uint32_t stack;
  ProcessKind kind;
  ProcessState state;
};

// A buffer not yet returned to the kernel: owned by a process or queued at one.
struct BufferInfo {
  PROCESS owner;
  SIGSELECT signo;
  uint32_t size;
  bool queued;
};

struct ModuleImage {
  void (*entry)() = nullptr;  // the application process's entry
  std::string process_name = "lm_alg_main";
  uint32_t priority = 13;
  uint32_t stack = 4000;
  std::string main_name;  // the main process: the module's identity
  uint32_t main_priority = 20;
  uint32_t main_stack = 0x1000;
  // Returns the module's process-wide state to what its static initialisers leave; run
  // between two lives of the module in one process. Null when there is none.
  void (*test_reset)() = nullptr;
};

// The linked module: entry lm_alg_main, main process named by the build's identity, the
// module's test reset. Entry and reset are null when no module is linked.
ModuleImage LinkedModule();

// false (and a contract break) when a module is running or the image has no entry.
bool StartModule(const ModuleImage& image = LinkedModule());
bool ModuleRunning();
// The main process of the running module, 0 when none runs.
PROCESS MainProcess();
// A process of the current kernel life by name, 0 when none.
PROCESS FindProcess(const std::string& name);

// Called by a thread outside the module after it sent signal 252 to the main process:
// waits for the end and joins the module's threads. Without an end signal on its way it
// returns at once (a contract break).
void AwaitModuleEnd();

bool Quiescent();
// For a thread outside the module: returns once the module is quiescent, so that what a
// module process did after its last send (a trace line, a free) is done and ordered
// before the caller's next step.
void AwaitQuiescence();
// receive for a host process: null when the module is quiescent and nothing the
// selection takes is queued at the caller.
union SIGNAL* ReceiveUnlessQuiescent(const SIGSELECT* selection);

// The calling thread becomes the process `name` until Detach or destruction.
class AttachedProcess {
 public:
  explicit AttachedProcess(const std::string& name);
  ~AttachedProcess();
  AttachedProcess(const AttachedProcess&) = delete;
  AttachedProcess& operator=(const AttachedProcess&) = delete;
  PROCESS pid() const { return pid_; }
  void Detach();

 private:
  PROCESS pid_ = 0;
  uint64_t life_ = 0;
};

std::vector<CallRecord> Calls();
void ClearCalls();
std::vector<ProcessInfo> Processes();
std::vector<BufferInfo> OutstandingBuffers();

// Back to a kernel without processes, buffers or records; a running module is ended
// first. Attachments of the calling thread lapse.
void Reset();

}  // namespace sim::ose
