// How a worker judges a call that is still running. The application hangs
// when its GUI thread serves no event, or stays inside a call, for the hang
// limit, whichever thread made the call. A call on a host thread harms only
// by what it blocks: the GUI thread (the work it asked of it), or a lock an
// unload needs (probed from a thread of the judge's own). Otherwise its time
// is the host's own, as calling Qt directly would be; past a ceiling the run
// stops there without a fault, for the campaign to go on after it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace fuzz {

enum class Verdict {
    Running,
    ServesNothing,  // the GUI thread served no event: the application hangs
    HoldsGui,       // the GUI thread stayed inside the call (serving events in a loop of its own or not)
    HoldsLock,      // the probe of what an unload takes waits: a host call holds it
    LongHostCall,   // a host-thread call past the ceiling that holds nothing: no fault
};

struct JudgeLimits {
    long long hangMs = 10000;
    long long hostCeilingMs = 40000;
};

// What the judge sees at one look, in steady milliseconds (0: never, or none).
struct Look {
    long long now = 0;
    long long callStarted = 0;  // the call in progress
    bool onHost = false;        // it runs on a host thread
    long long guiServed = 0;    // the GUI thread last served an event
    long long guiFree = 0;      // the GUI thread was last outside every call's work
    long long probeWaiting = 0; // a probe of an unload's locks waiting since
};

Verdict Judge(const Look& look, const JudgeLimits& limits);
const char* Describe(Verdict v);
bool IsFault(Verdict v);

// The judge at work: a heartbeat the GUI thread serves (made on it, with
// the application's own small work: a QObject made and deleted), a prober of
// the locks an unload takes while a host call runs, and a watcher that looks
// every 100 ms and hands the first verdict other than Running to `decided`
// (on the watcher's thread) with the index of the call that was running when
// the verdict's clock started; then it stops looking. End and Begin wait
// while a verdict is handed over: no later call starts under it.
class CallJudge
{
public:
    using Decided = std::function<void(Verdict, long call)>;
    using Probe = std::function<void()>;
    CallJudge(JudgeLimits limits, Probe probe, Decided decided);
    ~CallJudge();
    CallJudge(const CallJudge&) = delete;
    CallJudge& operator=(const CallJudge&) = delete;

    void Begin(long call, bool onHost);
    void End();
    // Stamped by the GUI thread's loop that waits for a host call.
    void Free();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace fuzz
