/*
 * Decides whether a running call has hung and hands over at most one verdict. Begin and End note
 * the call, a timer on the constructing thread stamps the last served event, a prober thread times
 * how long the probe waits, and a watcher thread gathers these stamps into a Look for Judge, which
 * keeps no state. The call's fields change together under one lock; the stamps are lone atomics.
 * The constructing thread must run an event loop, or the heartbeat stays silent.
 */
#include "fuzz_judge.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>
#include <mutex>
#include <thread>

namespace fuzz {
namespace {

long long Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Verdict Judge(const Look& l, const JudgeLimits& limits)
{
    if (!l.callStarted) return Verdict::Running;
    // Stamps from before the call count from its start.
    const long long served = std::max(l.guiServed, l.callStarted), free = std::max(l.guiFree, l.callStarted);
    // With a limit of 10000, a call started at 5000 and an event last served at 3000, the clock
    // runs from 5000: at 15000 the call still counts as running, at 15001 it serves nothing.
    // Tested first, so HoldsGui below means events were served meanwhile.
    if (l.now - served > limits.hangMs) return Verdict::ServesNothing;
    // A call made on the GUI thread holds it for as long as it runs.
    if (l.now - (l.onHost ? free : l.callStarted) > limits.hangMs) return Verdict::HoldsGui;
    if (l.onHost && l.probeWaiting && l.now - l.probeWaiting > limits.hangMs) return Verdict::HoldsLock;
    if (l.onHost && l.now - l.callStarted > limits.hostCeilingMs) return Verdict::LongHostCall;
    return Verdict::Running;
}

const char* Describe(Verdict v)
{
    switch (v) {
    case Verdict::Running: return "running";
    case Verdict::ServesNothing: return "the GUI thread served no event";
    case Verdict::HoldsGui: return "the call held the GUI thread";
    case Verdict::HoldsLock: return "the host-thread call held a lock an unload takes";
    case Verdict::LongHostCall: return "a host-thread call ran past the ceiling, holding nothing";
    }
    return "?";
}

bool IsFault(Verdict v) { return v != Verdict::Running && v != Verdict::LongHostCall; }

// Zero in started means no call is in progress. Both threads hold a plain reference to this state,
// so they must be joined before it goes.
struct CallJudge::State {
    JudgeLimits limits;
    Probe probe;
    Decided decided;
    std::atomic<bool> stop{false};
    // The call in progress: written together, read together.
    std::mutex callLock;
    std::atomic<long> call{-1};
    std::atomic<long long> started{0};
    std::atomic<bool> onHost{false};
    std::atomic<long long> served{0}, free{0}, probeWaiting{0};
    QTimer* heartbeat = nullptr;
    std::thread watcher, prober;
};

CallJudge::CallJudge(JudgeLimits limits, Probe probe, Decided decided) : m_state(std::make_shared<State>())
{
    State& s = *m_state;
    s.limits = limits;
    s.probe = std::move(probe);
    s.decided = std::move(decided);
    s.served = Now();
    s.heartbeat = new QTimer;
    s.heartbeat->setInterval(50);
    QObject::connect(s.heartbeat, &QTimer::timeout, [&s] {
        // What an application does all the time: an object made and gone
        // (through the hooks the plug-in's object table keeps).
        delete new QObject;
        s.served = Now();
    });
    s.heartbeat->start();
    s.watcher = std::thread([&s] {
        while (!s.stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Look l;
            long call = -1;
            {
                std::lock_guard<std::mutex> hold(s.callLock);
                call = s.call;
                l.callStarted = s.started;
                l.onHost = s.onHost;
            }
            l.guiServed = s.served;
            l.guiFree = s.free;
            l.probeWaiting = s.probeWaiting;
            l.now = Now();
            if (Judge(l, s.limits) == Verdict::Running) continue;
            // Judged again with the call held: the verdict is on that call.
            std::lock_guard<std::mutex> hold(s.callLock);
            // The call ended or another began since the first look, so that look is dropped.
            if (s.started != l.callStarted) continue;
            l.guiServed = s.served;
            l.guiFree = s.free;
            l.probeWaiting = s.probeWaiting;
            l.now = Now();
            const Verdict v = Judge(l, s.limits);
            if (v != Verdict::Running) {
                // Runs with callLock held: a callback that called Begin or End on this thread
                // would deadlock.
                s.decided(v, call);
                return;
            }
        }
    });
    s.prober = std::thread([&s] {
        while (!s.stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!s.probe || !s.onHost || !s.started) continue;
            // Stamped before the probe because the probe may block; the watcher sees the wait grow
            // until the 0 below.
            s.probeWaiting = Now();
            s.probe();
            s.probeWaiting = 0;
        }
    });
}

CallJudge::~CallJudge()
{
    // Each thread reads stop once a round, so a join takes about 100 ms, or as long as a probe
    // blocks.
    m_state->stop = true;
    m_state->watcher.join();
    m_state->prober.join();
    delete m_state->heartbeat;
}

void CallJudge::Begin(long call, bool onHost)
{
    std::lock_guard<std::mutex> hold(m_state->callLock);
    m_state->call = call;
    m_state->onHost = onHost;
    // With 0 here, Judge counts from this call's start and not from an earlier Free.
    m_state->free = 0;
    m_state->started = Now();
}

void CallJudge::End()
{
    std::lock_guard<std::mutex> hold(m_state->callLock);
    m_state->started = 0;
    m_state->onHost = false;
}

void CallJudge::Free() { m_state->free = Now(); }

}  // namespace fuzz
