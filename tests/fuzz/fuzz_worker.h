// One fuzzing process: the application, the loaded wrappers plug-in, the
// scene, and the calls. It makes calls up from (seed, index) or replays them
// from text, logs each call before it runs (so that a crash leaves the
// faulting call at the end of the log), watches for hangs and closes what a
// call opens modally. Between calls it does what the application's loop
// does (posted events, deferred deletions); a call passes an EXCEPINFO or,
// at random, none, and the words of every failure must name its member.
//
// Seed 0 is the sweep: every member once with plain arguments, then once per
// parameter with each extreme value (and every bad object argument), and on
// bad instances; call k of the sweep is always the same call. Other seeds
// are random sequences over the scene and the results of earlier calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_action.h"

namespace fuzz {

// Exit status of a worker whose call hung the application (its GUI thread
// serving nothing or held for kHangSeconds) or held a lock an unload takes.
constexpr int kHangExit = 77;
constexpr int kHangSeconds = 10;
// Exit status of a worker stopped at a host-thread call that ran past
// kHostCeilingSeconds holding nothing: no fault; its seed goes on after it.
constexpr int kLongExit = 78;
constexpr int kHostCeilingSeconds = 40;

// What a worker is asked to do.
struct WorkerOptions {
    uint64_t seed = 1;
    long from = 0;              // first call index
    long calls = 1000;          // how many (the sweep: up to its end)
    std::string log;            // each call ("<index>\t<action>") before it runs, its HRESULT after
    std::set<std::string> avoid;  // members never called (known faults)
    std::vector<std::string> replay;  // actions to run instead of generating
    bool wrongTargets = false;  // also exposers of one class over a QObject of another
    bool verbose = false;       // each call and its HRESULT on stdout
    long long untilWallMs = 0;  // stop before a call past this time (ms since the epoch; 0: never)
    bool countSweep = false;    // only print the number of calls of the sweep
    bool listScene = false;     // only print the scene's labels and types
};

// Milliseconds of the steady clock (for intervals) and of the wall clock (since the epoch).
long long NowMs();
long long WallMs();

// Runs the worker and ends the process with its status.
int RunWorker(const WorkerOptions& options);

}  // namespace fuzz
