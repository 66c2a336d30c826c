#pragma once

namespace vorlane {

// Sets up the process heap for large shows. Call first thing in main, before
// any other thread runs.
//
// Every edit of a project copies it, and a long show's cue list is several
// megabytes. Each copy that lands in memory the process has not touched yet
// first faults in a page per 4 KiB, which on a busy or virtual machine cost
// more than the edit itself (the first keystroke into a note of 10,000 cues
// spent most of its time there). Two settings take that away: blocks up to a
// few megabytes stay on the heap and freed memory is kept for reuse, up to a
// bound, instead of being handed back at once (pictures of full-HD size and
// larger get mappings of their own, which a playing show frees again); and
// the heap is backed by large pages where the system offers them on request,
// a fault per 2 MiB, made resident once so that a playing show does not grow
// into them over the hours. The large pages are asked for in this process,
// without starting the program anew (which would load every library twice);
// a C library setting for them given at the start (GLIBC_TUNABLES
// glibc.malloc.hugetlb, any value) is left to decide instead.
// The arguments are not used.
//
// Does nothing where the C library has no such settings.
void prepareHeap(char* argv[]);

// The heap is also split into no more than two arenas, unless the C
// library's own setting for that (GLIBC_TUNABLES glibc.malloc.arena_max, or
// MALLOC_ARENA_MAX) was given: memory freed by threads that come and go is
// then reused instead of being kept in dozens of arenas.
//
// The two steps of prepareHeap apart, for a program that starts faster on
// small pages: a large page costs its whole 2 MiB at the first touch, and a
// start touches little of each. The bounds first thing in main; the large
// pages for the heap grown after the call, once the start is done. They are
// made resident on a thread of their own, which the call does not wait for;
// waitForLargePageHeap does.
void prepareHeapBounds();
void adviseLargePageHeap();
void waitForLargePageHeap();

// Whether prepareHeap has anything to set in this build: the heap is the C
// library's (a sanitized build brings its own).
bool isHeapPreparable();

} // namespace vorlane
