// The fuzzer's judge of a running call: the application hangs by its GUI
// thread, a host-thread call by what it blocks, not by its time alone; and
// what counts as a finding in a worker's report.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_action.h"
#include "fuzz_findings.h"
#include "fuzz_judge.h"

namespace fuzz {
namespace {

// Checks the judge's decisions on fixed snapshots, then with real threads and small limits, and
// after that how a worker's printed output is sorted into findings. In the live tests the test's
// own thread plays the GUI thread: Begin and End enclose a call, Free marks the thread as idle,
// and the judge hands over its verdict through a callback on another thread. The tests wait on
// atomics which that callback sets. The findings tests need no threads: they feed report text
// built from named stack frames to JudgeReport and its sibling functions and compare the answers.
TEST(FuzzJudge, JudgesByWhatTheCallHolds)
{
    // Milliseconds, the hang limit first and then the ceiling for host calls, the same order as
    // kHangMs and kCeilingMs below.
    const JudgeLimits limits{10000, 40000};
    struct Row {
        const char* what;
        // The time now, the call's start, whether it runs on a host thread, then when the GUI
        // thread last served an event, when it was last free, and since when the lock probe waits.
        // For the host call with a loop of its own, 111000 - 110990 is 10 ms since an event was
        // served, but 111000 - 100400 is 10600 ms since the thread was free; that passes 10000, so
        // HoldsGui.
        Look look;
        // A last time of 0 means no lock is waited on. Otherwise the wait's length decides, not
        // the call's: 115000 - 104000 = 11000 ms gives HoldsLock, 115000 - 114000 = 1000 ms leaves
        // the same call Running.
        Verdict verdict;
    } rows[] = {
        {"no call", {100000, 0, false, 0, 0, 0}, Verdict::Running},
        {"a host call of 30 s, the GUI thread free and serving, no lock waited on",
         {130000, 100000, true, 129990, 129995, 0}, Verdict::Running},
        {"the same past the ceiling: the host's own time, no fault",
         {141000, 100000, true, 140990, 140995, 0}, Verdict::LongHostCall},
        {"a GUI-thread call that serves nothing for 10 s", {110100, 100000, false, 99000, 0, 0},
         Verdict::ServesNothing},
        {"a host call whose work holds the GUI thread, served nothing", {111000, 100000, true, 100500, 100400, 0},
         Verdict::ServesNothing},
        {"a host call whose work runs a loop of its own on the GUI thread", {111000, 100000, true, 110990, 100400, 0},
         Verdict::HoldsGui},
        {"a GUI-thread call in a loop of its own for 10 s", {110100, 100000, false, 110050, 0, 0}, Verdict::HoldsGui},
        {"a GUI-thread call of 9 s", {109000, 100000, false, 100000, 0, 0}, Verdict::Running},
        {"a host call that holds a lock an unload takes", {115000, 100000, true, 114990, 114995, 104000},
         Verdict::HoldsLock},
        {"a host call the probe waited on for a moment", {115000, 100000, true, 114990, 114995, 114000},
         Verdict::Running},
    };
    for (const Row& r : rows) EXPECT_EQ(int(Judge(r.look, limits)), int(r.verdict)) << r.what;
    // A host call past the ceiling gets a verdict, yet must not be counted as a fault.
    EXPECT_FALSE(IsFault(Verdict::LongHostCall));
    EXPECT_TRUE(IsFault(Verdict::ServesNothing));
}

// The judge at work, with small limits: a verdict or none while the GUI
// thread pumps. The limits leave a loaded machine its margins: the heartbeat
// (50 ms) has 20 times its period before the GUI thread counts as serving
// nothing, a call meant to run long runs 2.5 times the hang limit, and the
// ceiling is 3 times that call.
constexpr long long kHangMs = 1000, kLongCallMs = 2500, kCeilingMs = 8000;

void Sleep(long long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for `done`, at most a minute (a judge that never decides fails the test, not the suite).
void Until(const std::function<bool()>& done)
{
    // 6000 rounds of 10 ms make the minute. Running out of rounds returns just as success does, so
    // each caller has to check the outcome itself.
    for (int k = 0; k < 6000 && !done(); ++k) Sleep(10);
}

// The judge is declared last, so it is destroyed first, while the atomics and the mutex its
// callbacks use still exist. Keep that order.
struct Watched {
    // -1 stands for no verdict yet; the waits below test for >= 0. Nothing sets it back, so a
    // Watched is good for one verdict.
    std::atomic<int> verdict{-1};
    std::atomic<long> call{-1};
    std::mutex unloadLock;
    // The first callback is the lock probe: it takes the lock and lets it go at once, so it blocks
    // for as long as a call holds unloadLock.
    CallJudge judge{JudgeLimits{kHangMs, kCeilingMs}, [this] { std::lock_guard<std::mutex> hold(unloadLock); },
                    [this](Verdict v, long c) {
                        // The call is stored before the verdict because waiters poll the verdict:
                        // whoever sees it set also sees the call it belongs to.
                        call = c;
                        verdict = int(v);
                    }};

    // Runs body on a host thread while this (the GUI) thread serves events.
    void OnHost(const std::function<void()>& body)
    {
        judge.Begin(1, true);
        std::atomic<bool> finished{false};
        std::thread host([&] {
            body();
            finished = true;
        });
        while (!finished) {
            // Said in every round, since the thread is back in its own loop here. Without it the
            // GUI thread would look held by the call's work once the hang limit passed.
            judge.Free();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The host thread uses body and finished by reference, so it must be joined before this
        // function returns; the call ends for the judge only after that.
        host.join();
        judge.End();
    }
};

TEST(FuzzJudge, AHostCallThatRunsLongHoldingNothingIsNoHang)
{
    Watched w;
    // 2500 ms is past the hang limit of 1000 and below the ceiling of 8000, so time alone must
    // bring no verdict.
    w.OnHost([] { Sleep(kLongCallMs); });
    EXPECT_EQ(w.verdict, -1);
    // Past the ceiling: stopped there, no fault.
    w.OnHost([&] { Until([&] { return w.verdict >= 0; }); });
    EXPECT_EQ(w.verdict, int(Verdict::LongHostCall));
}

TEST(FuzzJudge, AGuiThreadThatServesNothingHangs)
{
    Watched w;
    w.judge.Begin(2, false);
    // Until only sleeps and never processes events, so this thread serves nothing and the hang
    // limit runs out.
    Until([&] { return w.verdict >= 0; });
    w.judge.End();
    EXPECT_EQ(w.verdict, int(Verdict::ServesNothing));
    EXPECT_EQ(w.call, 2);
}

TEST(FuzzJudge, AHostCallThatHoldsWhatAnUnloadTakesHangs)
{
    Watched w;
    w.OnHost([&] {
        std::lock_guard<std::mutex> hold(w.unloadLock);
        // The lock is kept until a verdict arrives, so the judge has to decide while its probe is
        // still blocked.
        Until([&] { return w.verdict >= 0; });
    });
    EXPECT_EQ(w.verdict, int(Verdict::HoldsLock));
}

// The verdict is on the call that was running when its clock started, and
// no later call begins while it is handed over (the worker's log then ends
// with the call judged).
TEST(FuzzJudge, AVerdictNamesItsCallAndHoldsTheNextBack)
{
    // Declared before the judge, so they outlive it and the callback that writes them.
    std::atomic<bool> handing{false}, handed{false};
    std::atomic<long> named{-1};
    CallJudge judge(JudgeLimits{kHangMs, kCeilingMs}, nullptr, [&](Verdict, long call) {
        named = call;
        handing = true;
        // Widens the handover enough for the test to call End in the middle of it.
        Sleep(300);  // what the worker takes to print the stacks, shortened
        handed = true;
    });
    // Call 6 ends at once, so the verdict must name 7, whose clock runs out, and not the first
    // call begun.
    judge.Begin(6, false);
    judge.End();
    judge.Begin(7, false);
    Until([&] { return handing.load(); });
    judge.End();
    // Checked before the next Begin: End itself must have waited until the callback was through.
    EXPECT_TRUE(handed);
    judge.Begin(8, false);
    judge.End();
    EXPECT_EQ(named, 7);
}

// ---- what counts as a finding in a worker's report ----

// A sanitizer's report as the workers print it: the access, where the memory
// was freed, where it was made.
std::string Report(const std::string& marker, const std::vector<std::string>& access,
                   const std::vector<std::string>& freed = {})
{
    // The ordinary line in front makes the reader find the report inside other output.
    std::string out = "fuzz: some line before\n==4242==" + marker + "\nREAD of size 8 at 0x6080 thread T0\n";
    int n = 0;
    for (const std::string& f : access) out += "    #" + std::to_string(n++) + " 0x7f00 in " + f + "\n";
    if (!freed.empty()) {
        out += "\n0x6080 is located 16 bytes inside of 48-byte region\nfreed by thread T0 here:\n";
        // Frame numbers start again at #0 for each stack, as in a real report.
        n = 0;
        for (const std::string& f : freed) out += "    #" + std::to_string(n++) + " 0x7f00 in " + f + "\n";
        // The allocation stack names the fuzzer's Worker even in reports that are no fault of the
        // fuzzer, so it must not decide the outcome.
        out += "\npreviously allocated by thread T0 here:\n"
               "    #0 0x7f00 in operator new(unsigned long) (/lib/x86_64-linux-gnu/libasan.so.8+0xdb4ff)\n"
               "    #1 0x7f00 in fuzz::(anonymous namespace)::Worker::Instance(fuzz::Object const&) "
               "/src/tests/fuzz/fuzz_worker.cpp:800\n";
    }
    return out + "\nSUMMARY: AddressSanitizer: heap-use-after-free\n";
}

const std::string kUaf = "ERROR: AddressSanitizer: heap-use-after-free on address 0x6080 at pc 0x7f00";
const std::string kSegv = "ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010";
const std::string kNotify =
    "fuzz::(anonymous namespace)::FuzzApplication::notify(QObject*, QEvent*) /src/tests/fuzz/fuzz_worker.cpp:1199";
const std::string kQtDelivers = "QCoreApplication::notifyInternal2(QObject*, QEvent*) (/lib/libQt5Core.so.5+0x2bd1b7)";
const std::string kQtTimers = "QTimerInfoList::activateTimers() (/lib/libQt5Core.so.5+0x30a1c4)";
const std::string kQtDeletes = "QAbstractButton::~QAbstractButton() (/lib/libQt5Widgets.so.5+0x2b4bd0)";
const std::string kQtString = "QString::~QString() (/lib/libQt5Core.so.5+0x1a2b3c)";
const std::string kQtPaint = "QWidget::repaint() (/lib/libQt5Widgets.so.5+0x1f0a2e)";
// The outermost frame of most stacks here, so its presence alone must not put the blame on the
// fuzzer.
const std::string kExecute =
    "fuzz::(anonymous namespace)::Worker::Execute(fuzz::Action const&, long, long*, bool*) "
    "/src/tests/fuzz/fuzz_worker.cpp:620";
const std::string kDropCopies =
    "fuzz::(anonymous namespace)::Worker::DropOldCopies() /src/tests/fuzz/fuzz_worker.cpp:830";
const std::string kBuild =
    "fuzz::(anonymous namespace)::Worker::Build(fuzz::Arg const&, fuzz::Worker::Call*) "
    "/src/tests/fuzz/fuzz_worker.cpp:870";
const std::string kGuard = "kvqt::guards::EditWrap(QTextEdit&, int) /src/wrappers/guards/RichTextGuards.cpp:41";
const std::string kMember =
    "wrp_QTextEdit::QTextEdit_setWordWrapMode(int) /src/build/wrappers/generated/wrappers_19.cpp:429";
const std::string kProbe =
    "fuzz::(anonymous namespace)::PaintProbe::paintEvent(QPaintEvent*) /src/tests/fuzz/fuzz_scene.cpp:513";
// The runtime's frame on top of a freeing stack; who freed the memory shows only further down.
const std::string kAsanDelete = "operator delete(void*, unsigned long) (/lib/x86_64-linux-gnu/libasan.so.8+0xdb4ff)";

TEST(FuzzFindings, AReportIsTheFuzzersOnlyWhereItsOwnCodeFaults)
{
    struct Row {
        const char* what;
        std::string err;
        // Who freed the memory can decide. With the same access stack of kGuard, kMember and
        // kExecute, a free under kDropCopies gives "fuzzer" and one under kGuard gives
        // "sanitizer".
        const char* outcome;
    } rows[] = {
        {"Qt hands the application's notify a receiver it freed (a timer of a deleted button)",
         Report(kUaf, {kNotify, kQtDelivers, kQtTimers, kExecute}, {kAsanDelete, kQtDeletes, kGuard}), "sanitizer"},
        {"the fuzzer's bookkeeping reads what it freed", Report(kUaf, {kBuild, kExecute}), "fuzzer"},
        {"Qt frees a copy the fuzzer drops", Report(kSegv, {kQtString, kDropCopies, kExecute}), "fuzzer"},
        {"Qt faults under a member", Report(kSegv, {kQtPaint, kGuard, kMember, kExecute}), "crash"},
        {"Qt faults painting between calls", Report(kSegv, {kQtPaint, kExecute}), "crash"},
        {"the paint probe meets a painter a member broke", Report(kUaf, {kProbe, kQtPaint, kExecute}), "sanitizer"},
        {"a member reads a copy the fuzzer freed itself", Report(kUaf, {kGuard, kMember, kExecute},
                                                                 {kAsanDelete, kQtString, kDropCopies}),
         "fuzzer"},
        {"Qt faults under a member known by its module alone",
         Report(kSegv, {kQtPaint, "wrp_QTextDocument::QTextDocument_setDefaultTextOption(IDispatch*)::{lambda()#1}::"
                                  "operator()() const (/src/build/plugins/kvQtWrappersd.so+0x12ebcf1)",
                        kDropCopies}),
         "crash"},
        {"a member reads what it freed itself", Report(kUaf, {kGuard, kMember, kExecute}, {kAsanDelete, kQtString, kGuard}),
         "sanitizer"},
        {"undefined behaviour in the guards' own code",
         "/src/wrappers/guards/RichTextGuards.cpp:41:9: runtime error: load of value 829, which is not a valid value "
         "for type 'WrapMode'\n    #0 0x7f00 in " +
             kGuard + "\n    #1 0x7f00 in " + kMember + "\n    #2 0x7f00 in " + kExecute + "\n",
         "sanitizer"},
        {"undefined behaviour in the fuzzer's scene",
         "/src/tests/fuzz/fuzz_scene.cpp:120:5: runtime error: load of value 7\n"
         "    #0 0x7f00 in fuzz::MakeGradient(fuzz::Scene&, char const*) /src/tests/fuzz/fuzz_scene.cpp:120\n",
         "fuzzer"},
    };
    for (const Row& r : rows) {
        // The flag and the status are the same for every row, so only the text can make the
        // outcomes differ.
        const Judgement j = JudgeReport(r.err, false, 6 << 8);
        EXPECT_EQ(j.outcome, r.outcome) << r.what;
        EXPECT_FALSE(j.frames.empty()) << r.what;
    }
    // Relies on the notify row staying first in the table. Its frame must be kept as the top one
    // although the fuzzer is not blamed.
    const Judgement notify = JudgeReport(rows[0].err, false, 6 << 8);
    ASSERT_FALSE(notify.frames.empty());
    EXPECT_NE(notify.frames[0].find("FuzzApplication::notify"), std::string::npos) << notify.frames[0];
    EXPECT_NE(notify.what.find("heap-use-after-free"), std::string::npos);
}

// ThreadSanitizer's runtime failing its own shadow mapping for a size no
// address space holds is its own; an allocation the program asked for, or a
// report of the program's, is not.
TEST(FuzzFindings, TheSanitizerRuntimesOwnMappingIsNoFinding)
{
    const struct {
        const char* err;
        // The size alone is not enough. 0x1ec2000409000 is about 541 TB, more than the 2^47 bytes
        // (about 141 TB) of a usual x86-64 user address space, and counts as the runtime's own;
        // 0x2801000 is about 42 MB and does not. An impossible size from AddressSanitizer, or
        // after a data race report, does not either.
        bool own;
    } rows[] = {
        {"==2144==ERROR: ThreadSanitizer failed to allocate 0xfffffffbfffff000 (-17179873280) bytes at address "
         "104400001000 (errno: 12)\n",
         true},
        {"==2691==ERROR: ThreadSanitizer failed to allocate 0x1ec2000409000 (541097164050432) bytes at address "
         "100400001000 (errno: 12)\n",
         true},
        {"@@ wrong-source 12 QWidget_show\n==9==ERROR: ThreadSanitizer failed to allocate 0xfffffffbfffff000 "
         "(-17179873280) bytes at address 104400001000 (errno: 12)\n",
         true},
        {"==7==ERROR: ThreadSanitizer failed to allocate 0x2801000 (41947136) bytes at address 21fffd0e38000 "
         "(errno: 12)\n",
         false},
        {"==7==ERROR: AddressSanitizer failed to allocate 0xfffffffbfffff000 (-17179873280) bytes\n", false},
        {"WARNING: ThreadSanitizer: data race (pid=5)\n==5==ERROR: ThreadSanitizer failed to allocate "
         "0xfffffffbfffff000 (-17179873280) bytes at address 104400001000 (errno: 12)\n",
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.err);
        EXPECT_EQ(RuntimesOwnMapping(r.err), r.own);
    }
}

TEST(FuzzFindings, AHangIsOnTheCallTheJudgeNames)
{
    const std::string err = "fuzz: a warning\n@@ hang 41 the GUI thread served no event\n@@ stack of the GUI thread:\n"
                            "    #0 0x7f00 in __sanitizer_print_stack_trace (/lib/libasan.so.8+0xe8b2d)\n"
                            "    #1 0x7f00 in fuzz::(anonymous namespace)::PrintStack(int) "
                            "/src/tests/fuzz/fuzz_worker.cpp:310\n"
                            "    #2 0x7f00 in " + kQtPaint + "\n    #3 0x7f00 in " + kExecute + "\n";
    const Judgement j = JudgeReport(err, true, 0);
    EXPECT_EQ(j.outcome, "hang");
    ASSERT_FALSE(j.frames.empty());
    // Position 0 means the frame text starts with the function: the number and address are cut
    // off, and the two frames that only print the stack are skipped.
    EXPECT_EQ(j.frames[0].find("QWidget::repaint"), 0u) << j.frames[0];
    EXPECT_EQ(JudgedCall(err), 41);
    EXPECT_EQ(JudgedCall("@@ long host call 7 a host-thread call ran past the ceiling, holding nothing\n"), 7);
    // Output without a line from the judge names no call, which is -1.
    EXPECT_EQ(JudgedCall("==1==ERROR: AddressSanitizer: SEGV\n"), -1);
}

TEST(FuzzFindings, AFailuresWordsNameTheMemberCalled)
{
    struct Row {
        const char* member;
        const char* source;
        const char* description;
        // Otherwise the name wrongly given, or what is lacking. The name before the description's
        // colon counts even when source is empty; members mentioned later in the text do not. A
        // numbered overload is a member of its own, so QString_arg and QString_arg_12 do not match
        // in either direction.
        const char* named;  // "": the words are right
    } rows[] = {
        {"QWidget_setWindowTitle", "QWidget_setWindowTitle", "QWidget_setWindowTitle: failed with E_INVALIDARG", ""},
        {"QWidget_setVisible", "QWidget_setVisible",
         "QWidget_setVisible: the dialog's modal loop would never end; use QDialog_setVisible or QWidget_hide", ""},
        {"QWidget_setWindowTitle", "QWidget_setAttribute",
         "QWidget_setAttribute: attribute -1 is outside 0 to 132; guards.rules:12", "QWidget_setAttribute"},
        {"QWidget_setWindowTitle", "", "QWidget_setAttribute: attribute -1 is outside 0 to 132",
         "QWidget_setAttribute"},
        {"QString_arg_12", "", "QString_arg: the result's length passes the 2^24 limit", "QString_arg"},
        {"QString_arg", "QString_arg", "QString_arg_12: the result's length passes the 2^24 limit", "QString_arg_12"},
        {"QByteArray_count_4", "", "", "no description"},
        {"QByteArray_count_4", "", "the object is deleted", "no member"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WrongWords(r.member, r.source, r.description), r.named) << r.member << " / " << r.description;
}

TEST(FuzzFindings, ACallWithoutAnExcepinfoIsWrittenAndRead)
{
    Action a;
    ASSERT_TRUE(Parse("host noexcep [QWidget]@QWidget#1.QWidget_setAttribute(int:-1, int:1)", &a));
    EXPECT_TRUE(a.host);
    EXPECT_TRUE(a.noExcep);
    EXPECT_EQ(a.member, "QWidget_setAttribute");
    // Format must give back the very text that was parsed.
    EXPECT_EQ(Format(a), "host noexcep [QWidget]@QWidget#1.QWidget_setAttribute(int:-1, int:1)");
    ASSERT_TRUE(Parse("noexcep [QWidget]@null.QWidget_show()", &a));
    // The same Action is parsed into again, so Parse has to clear the host flag left by the first
    // text, and noExcep likewise in the last case.
    EXPECT_FALSE(a.host);
    EXPECT_TRUE(a.noExcep);
    ASSERT_TRUE(Parse("[QWidget]@null.QWidget_show()", &a));
    EXPECT_FALSE(a.noExcep);
}

}  // namespace
}  // namespace fuzz
