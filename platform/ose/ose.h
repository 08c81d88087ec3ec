// The kernel's process and signal calls as the module sees them.
//
// A signal is a buffer from alloc whose first word is its signal number; it belongs to
// one process at a time. send hands it to the receiver (the caller's pointer becomes
// null), free_buf returns it to the kernel. A process may only send, free or ask the
// sender of a buffer it owns; anything else is a break of the contract, recorded and
// refused.
#pragma once

#include <cstdint>

using SIGSELECT = uint32_t;
using OSBUFSIZE = uint32_t;
using PROCESS = uint32_t;
using OSTIME = uint32_t;

// Defined by the application: the union of its signal records, each starting with the
// signal number.
union SIGNAL;

// A buffer of at least `size` bytes (at most 0x1000), aligned for pointers, with `signo`
// in its first word, owned by the caller.
union SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo);
// Queues *sig at process `to` and sets *sig to null.
void send(union SIGNAL** sig, PROCESS to);
// Blocks until the caller's queue holds a signal that `selection` takes and returns the
// oldest such; the others stay queued in order. selection[0] is a count n, followed by n
// signal numbers; n = 0 takes any signal.
union SIGNAL* receive(const SIGSELECT* selection);
// The process that sent *sig (the caller itself for a buffer it allocated).
PROCESS sender(union SIGNAL* const* sig);
// The size *sig was allocated with.
OSBUFSIZE sigsize(union SIGNAL* const* sig);
// Returns *sig to the kernel and sets *sig to null.
void free_buf(union SIGNAL** sig);
PROCESS current_process();
// Suspends a process; a process that stops itself waits there until the module ends.
void stop(PROCESS pid);
// Waits `ms` milliseconds of virtual time.
void delay(OSTIME ms);
