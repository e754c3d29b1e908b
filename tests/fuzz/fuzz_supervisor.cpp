/*
 * Runs fuzz workers as child processes and turns their exit status, action log and stderr into
 * counts, faults and short repros. Parent and child exchange everything through files in the
 * child's own folder, so a crash there costs the parent nothing but that child. RunCampaign keeps
 * a queue of jobs, polls the running children and hands each ended one to its finish lambda, which
 * counts, records and may queue the rest of the job. Minimise replays a log's calls in ever
 * smaller sets, CheckTable replays the rows of the fault table, and Summarise recounts a
 * campaign's folder from its files.
 */
#include "fuzz_supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "fuzz_action.h"
#include "fuzz_findings.h"
#include "fuzz_table.h"
#include "fuzz_worker.h"

namespace fuzz {
namespace {

// A file that cannot be opened gives an empty string, which callers see as a log without lines.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Empty lines are dropped, so front() and back() of a non-empty result hold real text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// Makes every folder along the path in turn: "/a/b" makes "/a", then "/a/b". The result of mkdir
// is ignored because a folder that exists already is the usual case.
void MakeDir(const std::string& path)
{
    std::string at;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!at.empty()) mkdir(at.c_str(), 0755);
        }
        if (i < path.size()) at += path[i];
    }
}

// What the workers run under: the sanitizers stop at the first report,
// allocations beyond a budget are reported as such, leaks are not looked for.
// A value outside its enumeration is Qt's to take wherever its own API takes
// an int: its loads are let pass in Qt's code only (its libraries, and its
// headers' inline code built into ours), never in the project's.
void WorkerEnvironment(const std::string& dir)
{
    // UBSAN_OPTIONS below names this file, and the sanitizer reads it when the worker starts. The
    // temporary stream closes at the end of its statement, so the text is on disk before execv
    // replaces the process.
    const std::string suppressions = dir + "/ubsan.supp";
    std::ofstream(suppressions) << "enum:libQt5\nenum:/include/*/qt5/Qt\n";
    // With abort_on_error a report ends the worker by a signal, which EndOf counts as a crash.
    setenv("ASAN_OPTIONS",
           "detect_leaks=0:abort_on_error=1:allocator_may_return_null=0:max_allocation_size_mb=1024:"
           "hard_rss_limit_mb=3000:detect_stack_use_after_return=0:symbolize=1",
           1);
    setenv("UBSAN_OPTIONS", ("print_stacktrace=1:halt_on_error=1:suppressions=" + suppressions).c_str(), 1);
    // Offscreen needs no display, and without the theme variable the caller's desktop does not
    // shape the widgets a worker builds.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("QT_QPA_PLATFORMTHEME");
    // The application may start no program of the machine (a URL opened by a
    // call) and writes its settings into the scratch folder.
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    // Spawn makes this folder and puts nothing in it, so a program looked up through PATH is not
    // found.
    setenv("PATH", (dir + "/no-programs").c_str(), 1);
}

// Starts `self args...` in dir, stdout and stderr into files there.
pid_t Spawn(const std::string& self, const std::vector<std::string>& args, const std::string& dir)
{
    // Made by the parent before the fork, since the child's chdir needs the folder to exist.
    MakeDir(dir);
    MakeDir(dir + "/no-programs");
    // Empties the stdio buffers so that the child starts without a copy of the parent's pending
    // output.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // From here on the child works in dir and its relative names land there. That is why the paths
    // handed to a worker must be absolute.
    if (chdir(dir.c_str()) != 0) _exit(2);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // A file the scene's file members find.
    std::ofstream("fuzz-file.txt") << "some text\nand more\n";
    WorkerEnvironment(dir);
    // The pointers borrow the text of self and args, which stay alive up to execv. The list starts
    // with the program's own name and must end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // This runs after the chdir, so a relative self would be looked up from dir, not from the
    // folder the supervisor was started in.
    execv(self.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers the child
    // inherited from the parent.
    _exit(127);
}

// Long: a host-thread call past the ceiling that held nothing, no fault.
enum class End { Clean, Crash, Hang, Stopped, Long };

// Two exit codes carry the worker's own verdicts, hang and long call. Any other nonzero exit, and
// death by a signal, counts as a crash. Stopped does not come from here: the supervisor sets it
// when it kills a worker past the deadline.
End EndOf(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return End::Clean;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHangExit) return End::Hang;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kLongExit) return End::Long;
    return End::Crash;
}

// The status is the raw value from waitpid, kept beside the verdict because JudgeReport takes it
// as well.
struct Ending {
    End end = End::Clean;
    int status = 0;
};

// How long a worker may take to load the plug-in and build its scene before
// its first call: a loaded machine makes that slow, and it is no hang.
constexpr long long kStartupMs = 180000;

// Waits for pid; kills it when its log stops growing for `quiet` ms (a hang
// its own watchdog did not catch) or past `deadline` (steady ms, 0: none).
Ending Wait(pid_t pid, const std::string& log, long long quiet = 60000, long long deadline = 0)
{
    // While lastSize is -1 no log has been seen and the longer start-up limit holds. Once the file
    // exists, even empty, the quiet limit takes over: with the default a worker without a log is
    // killed after 180 s, one whose log stands still after 60 s.
    long long lastGrowth = NowMs();
    off_t lastSize = -1;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            Ending e;
            e.status = status;
            e.end = EndOf(status);
            return e;
        }
        struct stat st = {};
        if (stat(log.c_str(), &st) == 0 && st.st_size != lastSize) {
            lastSize = st.st_size;
            lastGrowth = NowMs();
        }
        // When both limits have passed, late wins and the end is Stopped, so running out of time
        // is not reported as a hang.
        const bool late = deadline && NowMs() > deadline;
        if (NowMs() - lastGrowth > (lastSize < 0 ? kStartupMs : quiet) || late) {
            kill(pid, SIGKILL);
            // The second waitpid blocks until the killed child is gone; it reaps the child and
            // fills in the status.
            waitpid(pid, &status, 0);
            Ending e;
            e.status = status;
            e.end = late ? End::Stopped : End::Hang;
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Judgement Judge(const Ending& e, const std::string& err) { return JudgeReport(err, e.end == End::Hang, e.status); }

// One line of a log, split into number and action. An index of -1 marks a line that carries no
// number.
struct LogLine {
    long index = -1;
    std::string action;
};

// Splits at the first tab, so later tabs stay in the action: "42", a tab and a call give index 42
// and that call. A line without a tab is all action.
LogLine ParseLogLine(const std::string& line)
{
    LogLine l;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        l.action = line;
        return l;
    }
    l.index = std::atol(line.substr(0, tab).c_str());
    l.action = line.substr(tab + 1);
    return l;
}

std::string MemberOf(const std::string& action)
{
    // An action that does not parse still needs a name for the counts and records, hence "?".
    Action a;
    return Parse(action, &a) ? a.member : std::string("?");
}

// Paint lines stand in the log among the calls but are left out of the call counts, and their
// results are passed over.
bool IsPaint(const std::string& action) { return MemberOf(action) == "paint"; }

// A log's line after a call: "= <HRESULT> <live>" or "= unresolved".
bool IsResult(const std::string& action) { return action.rfind("= ", 0) == 0; }

// The calls of a log, without what they gave.
std::vector<std::string> CallLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!IsResult(ParseLogLine(l).action)) out.push_back(l);
    return out;
}

// A first guess of the fault's family, from its call; the table's kind is a person's judgement.
std::string GuessKind(const std::string& outcome, const std::vector<std::string>& calls, const std::string& what)
{
    // The first rule that matches wins, so their order matters. Only the last call is looked at,
    // as the one that faulted.
    Action a;
    if (calls.empty() || !Parse(calls.back(), &a)) return "state";
    if (a.member.find("QCoreApplication_") == 0) return "application";
    // More than one call left after minimising means that the fault needs what the earlier calls
    // set up.
    if (calls.size() > 1) return "state";
    if (what.find("allocation") != std::string::npos || what.find("RSS") != std::string::npos ||
        what.find("out of memory") != std::string::npos)
        return "unbounded-size";
    // This loop runs over all arguments before the integer check, so a null object in a later
    // argument wins over a large number in an earlier one.
    for (const Arg& arg : a.args) {
        if (arg.kind == Arg::Kind::Nothing || (arg.kind == Arg::Kind::Object && arg.label == "null"))
            return "null-object";
        if (arg.kind == Arg::Kind::Object && arg.type.find("ModelIndex") != std::string::npos) return "foreign-index";
    }
    // Integers from -1 to 100000 pass as ordinary, and floating-point values are skipped. A lone
    // call with 200000 gives "unchecked-integer", or "unbounded-size" when it hung.
    for (const Arg& arg : a.args) {
        if (arg.kind == Arg::Kind::Value && arg.vt != VT_R8 && arg.vt != VT_R4 && (arg.i > 100000 || arg.i < -1))
            return outcome == "hang" ? "unbounded-size" : "unchecked-integer";
    }
    return "qt-precondition";
}

// The calls numbered from up to, but not including, from + calls. Seed 0 stands for the sweep,
// which finish treats differently from the other seeds.
struct Job {
    uint64_t seed;
    long from, calls;
};

// Filled by position in braces, so the order of the fields matters. log holds the worker's folder,
// not the file; member and signature are set by record.
struct Fault {
    uint64_t seed;
    long index;
    std::string outcome, member, signature, action, what, log;
    std::vector<std::string> frames;
};

// Whether the dispatch layer refused a call before any member ran.
bool DispatchRefused(unsigned long hr)
{
    // The logged code is read into an unsigned long, which may be 64 bits wide. Casting the
    // constants to unsigned keeps them at 32 bits; a sign-extended negative HRESULT would not
    // compare equal to 0x80020003 as read from the log.
    return hr == unsigned(DISP_E_MEMBERNOTFOUND) || hr == unsigned(DISP_E_UNKNOWNNAME) ||
           hr == unsigned(DISP_E_BADPARAMCOUNT) || hr == unsigned(DISP_E_TYPEMISMATCH) ||
           hr == unsigned(DISP_E_PARAMNOTFOUND) || hr == unsigned(DISP_E_BADVARTYPE) ||
           hr == unsigned(DISP_E_PARAMNOTOPTIONAL) || hr == unsigned(DISP_E_OVERFLOW);
}

// Calls made and members reached, from the workers' logs.
struct Coverage {
    // live and ok count subsets of reached, so a refused call adds to calls alone. The two maps
    // hold the same counts per member.
    long calls = 0, reached = 0, live = 0, ok = 0;
    std::map<std::string, long> reachedBy, liveBy;
    void Add(const std::vector<std::string>& lines)
    {
        // Holds the member of the latest call line, because a result line does not name its call.
        // The lines must therefore come in log order.
        std::string member;
        for (const std::string& line : lines) {
            const LogLine l = ParseLogLine(line);
            if (!IsResult(l.action)) {
                member = MemberOf(l.action);
                if (member != "paint") ++calls;
                continue;
            }
            unsigned long hr = 0;
            int isLive = 0;
            // "= 0x0 1" gives code 0 on a live instance and raises reached, live and ok. "=
            // unresolved" yields no two numbers and is skipped.
            if (member == "paint" || std::sscanf(l.action.c_str(), "= 0x%lx %d", &hr, &isLive) != 2) continue;
            if (DispatchRefused(hr)) continue;
            ++reached;
            ++reachedBy[member];
            if (isLive) {
                ++live;
                ++liveBy[member];
            }
            if (hr == 0) ++ok;
        }
    }
    long Members(const std::map<std::string, long>& m) const
    {
        // Counts only entries above zero, since reading a map with operator[] can leave zero
        // entries behind.
        long n = 0;
        for (const auto& kv : m) n += kv.second > 0;
        return n;
    }
};

std::vector<std::string> WorkerArgs(const Job& job, const std::string& dir, const std::string& table,
                                    long long untilWallMs, bool wrongTargets)
{
    std::vector<std::string> args = {"run",   "--seed",  std::to_string(job.seed), "--from",  std::to_string(job.from),
                                     "--calls", std::to_string(job.calls), "--log", dir + "/actions.log"};
    // An empty table, a zero time and a false flag leave their options out of the command line.
    if (!table.empty()) args.insert(args.end(), {"--table", table});
    if (untilWallMs) args.insert(args.end(), {"--until", std::to_string(untilWallMs)});
    if (wrongTargets) args.push_back("--wrong-targets");
    return args;
}

std::string Absolute(const std::string& path)
{
    // An empty path stays empty, so that "no table given" does not turn into the current folder.
    // Otherwise "fuzz-out" started in "/work" becomes "/work/fuzz-out".
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + path;
}

// One replay of calls in a child: how it ended, and whether the last call was the one running.
struct ReplayResult {
    // judgement is filled only when the replay did not end cleanly. atLast tells a fault in the
    // last call from one that came earlier.
    Ending ending;
    Judgement judgement;
    bool atLast = false;
    std::string lastResult;  // the last call's HRESULT when it returned
};

// A replay under way. calls is the number of call lines the log must hold for the last call to
// have been started.
struct ReplayChild {
    pid_t pid;
    std::string dir;
    size_t calls;
};

ReplayChild StartReplay(const std::string& self, const std::vector<std::string>& calls, const std::string& dir)
{
    // Spawn makes the folder too, but calls.txt is written before that.
    MakeDir(dir);
    {
        // The inner block closes the stream, so the whole list is on disk before the child opens
        // it.
        std::ofstream out(dir + "/calls.txt");
        for (const std::string& c : calls) out << c << '\n';
    }
    // A log left by an earlier run in this folder would end the start-up allowance at once and
    // could have its lines counted as this replay's.
    unlink((dir + "/actions.log").c_str());
    const pid_t pid = Spawn(self, {"replay", dir + "/calls.txt", "--log", dir + "/actions.log", "--verbose"}, dir);
    return {pid, dir, calls.size()};
}

ReplayResult FinishReplay(const ReplayChild& c)
{
    ReplayResult r;
    r.ending = Wait(c.pid, c.dir + "/actions.log", 60000);
    const std::vector<std::string> all = Lines(ReadFile(c.dir + "/actions.log"));
    // The fault came in the last call: every call was logged, and the last one
    // gave nothing or is the one the hang judge names.
    const std::vector<std::string> logged = CallLines(all);
    const std::string err = ReadFile(c.dir + "/stderr.txt");
    const long judged = JudgedCall(err);
    // With three calls sent, a log of three calls and two results ends in a call line: the third
    // was running. With only two calls logged the fault came too early and does not count. A hang
    // may be noticed after the last call has returned, so there the judge's number decides as
    // well.
    r.atLast = logged.size() == c.calls && !all.empty() &&
               (!IsResult(ParseLogLine(all.back()).action) ||
                (r.ending.end == End::Hang && judged >= 0 && ParseLogLine(logged.back()).index == judged));
    if (r.ending.end != End::Clean) r.judgement = Judge(r.ending, err);
    const std::vector<std::string> out = Lines(ReadFile(c.dir + "/stdout.txt"));
    // The last stdout line's text after its last tab. Without a tab, rfind gives npos, and adding
    // 1 wraps to 0, which takes the whole line.
    if (!out.empty()) r.lastResult = out.back().substr(out.back().rfind('\t') + 1);
    return r;
}

ReplayResult Replay(const std::string& self, const std::vector<std::string>& calls, const std::string& dir)
{
    return FinishReplay(StartReplay(self, calls, dir));
}

// Renumbers the results a repro refers to by the positions of their calls.
std::vector<std::string> Renumbered(const std::vector<std::string>& lines)
{
    // Maps old result labels to new ones. If calls 12 and 40 are left, r12 becomes r0 and r40
    // becomes r1, and an argument r12 in call 40 is written as r0. Labels not in the map, such as
    // those of scene objects, stay as they are.
    std::map<std::string, std::string> labels;
    std::vector<std::string> out;
    for (size_t k = 0; k < lines.size(); ++k) {
        const LogLine l = ParseLogLine(lines[k]);
        Action a;
        if (!Parse(l.action, &a)) continue;
        auto relabel = [&](std::string& label) {
            auto it = labels.find(label);
            if (it != labels.end()) label = it->second;
        };
        relabel(a.label);
        for (Arg& arg : a.args)
            if (arg.kind == Arg::Kind::Object || arg.kind == Arg::Kind::Foreign) relabel(arg.label);
        // Entered after the call's own labels are replaced, as a call can refer only to earlier
        // results. Using out.size() rather than k leaves no gap where a line did not parse.
        if (l.index >= 0) labels["r" + std::to_string(l.index)] = "r" + std::to_string(out.size());
        out.push_back(Format(a));
    }
    return out;
}

}  // namespace

// Returns 1 only when failOnFault is set and at least one distinct fault was found, else 0.
int RunCampaign(const CampaignOptions& o)
{
    const std::string out = Absolute(o.out.empty() ? "fuzz-out" : o.out);
    const std::string table = Absolute(o.table);
    MakeDir(out);
    std::deque<Job> jobs;
    // The sweep's size and every member, from a worker (it needs the plug-in).
    const std::string sizeDir = out + "/sweep-size";
    // The child opens stdout.txt before it starts the program, so the 120 s limit given here
    // applies almost from the start, not the start-up limit.
    Wait(Spawn(o.self, {"sweep-size"}, sizeDir), sizeDir + "/stdout.txt", 120000);
    std::vector<std::string> allMembers = Lines(ReadFile(sizeDir + "/stdout.txt"));
    // The worker prints the sweep's size on the first line and one member on each line after it.
    // Dropping the first line leaves the members.
    const long size = allMembers.empty() ? 0 : std::atol(allMembers.front().c_str());
    if (!allMembers.empty()) allMembers.erase(allMembers.begin());
    const std::set<std::string> avoided = Avoided(ReadTable(table));
    if (o.sweep) {
        std::printf("sweep: %ld calls\n", size);
        // A size of 2500 with chunks of 1000 gives jobs at 0, 1000 and 2000, the last with 500
        // calls. sweepChunk must be above zero, or from would not advance.
        for (long from = 0; from < size; from += o.sweepChunk) jobs.push_back({0, from, std::min(o.sweepChunk, size - from)});
    }
    for (int s = 0; s < o.seeds; ++s) jobs.push_back({o.firstSeed + uint64_t(s), 0, o.calls});
    for (uint64_t s : o.seedList) jobs.push_back({s, 0, o.calls});
    const long long start = NowMs();
    // The same budget on two clocks: the supervisor compares the steady one, while the workers get
    // a wall-clock time on their command line. Zero means no limit in both.
    const long long deadline = o.seconds ? start + o.seconds * 1000ll : 0;
    const long long untilWall = o.seconds ? WallMs() + o.seconds * 1000ll : 0;

    struct Running {
        pid_t pid;
        Job job;
        std::string dir;
    };
    std::vector<Running> running;
    std::vector<Fault> faults;
    std::set<std::string> signatures;
    Coverage coverage;
    long jobsRun = 0, callsLogged = 0, longCalls = 0, runtimeFailures = 0;
    // A folder used before holds only this campaign's records.
    std::ofstream faultLog(out + "/faults.txt");
    int serial = 0;

    // Takes in one ended worker: counts its log, records what it found, and puts the rest of its
    // job back in the queue where the run should go on.
    auto finish = [&](const Running& r, const Ending& e) {
        ++jobsRun;
        const std::vector<std::string> all = Lines(ReadFile(r.dir + "/actions.log"));
        const std::vector<std::string> logged = CallLines(all);
        long calls = 0;
        for (const std::string& l : logged) calls += !IsPaint(ParseLogLine(l).action);
        callsLogged += calls;
        coverage.Add(all);
        const std::string err = ReadFile(r.dir + "/stderr.txt");
        auto record = [&](Fault f) {
            f.member = MemberOf(f.action);
            // Words an earlier call left: one record per member whose failure shows them.
            f.signature = f.outcome + " " + f.member + " " +
                          (f.outcome == "wrong-source" ? std::string()
                           : f.frames.empty()          ? f.what.substr(0, 60)
                                                       : f.frames[0]);
            // insert reports false in second when the signature was there before. Repeats are
            // still written to faults.txt, but only the first goes into faults and so to
            // minimising.
            const bool known = !signatures.insert(f.signature).second;
            faultLog << f.seed << '\t' << f.index << '\t' << f.outcome << '\t' << f.member << '\t' << f.action << '\t'
                     << f.what << '\t' << f.log << '\n';
            // Flushed per record, so that Summarise finds the faults of a campaign that was
            // stopped midway.
            faultLog.flush();
            std::printf("%s seed %llu call %ld: %s %s\n    %s\n", known ? "again" : "FAULT",
                        (unsigned long long)f.seed, f.index, f.outcome.c_str(), f.action.c_str(), f.what.c_str());
            for (const std::string& frame : f.frames) std::printf("      %s\n", frame.c_str());
            std::fflush(stdout);
            if (!known) faults.push_back(f);
        };
        // Findings after which the run went on: events sent across threads, a
        // failure's words that name another member.
        for (const std::string& line : Lines(err)) {
            std::string outcome;
            for (const char* kind : {"thread", "wrong-source"})
                if (line.rfind(std::string("@@ ") + kind + " ", 0) == 0) outcome = kind;
            if (outcome.empty()) continue;
            // Skips "@@ ", the kind and the space after it: for "@@ thread 17 words" that is 4 + 6
            // = 10, where the 17 begins. The message starts after the next space.
            const size_t at = 4 + outcome.size();
            const long index = std::atol(line.c_str() + at);
            Fault f{r.job.seed, index, outcome, "", "", "", line.substr(line.find(' ', at) + 1), r.dir, {}};
            // There is no break, so the last call with this number wins. Without a match the
            // action stays empty.
            for (const std::string& l : logged)
                if (ParseLogLine(l).index == index && !IsPaint(ParseLogLine(l).action)) f.action = ParseLogLine(l).action;
            record(f);
        }
        // A verdict of the hang judge is on the call it names: the one running
        // when its clock started, the last call logged with that number.
        const long judged = JudgedCall(err);
        // Searches from the end for the judged number and falls back to the last call logged. The
        // log must hold at least one call, which the callers check first.
        auto faulting = [&] {
            for (size_t k = logged.size(); judged >= 0 && k-- > 0;)
                if (ParseLogLine(logged[k]).index == judged) return ParseLogLine(logged[k]);
            return ParseLogLine(logged.back());
        };
        if (e.end == End::Long && !logged.empty()) {
            // The host's own time: noted, and the seed goes on after the call.
            const LogLine last = faulting();
            ++longCalls;
            std::printf("long host call seed %llu call %ld: %s\n", (unsigned long long)r.job.seed, last.index,
                        last.action.c_str());
            std::fflush(stdout);
            // Job 100 with 50 calls, stopped at call 120, goes on as job 121 with 150 - 120 - 1 =
            // 29 calls. It goes to the front, ahead of the jobs not yet started. After the job's
            // last call nothing is queued.
            if (last.index + 1 < r.job.from + r.job.calls)
                jobs.push_front({r.job.seed, last.index + 1, r.job.from + r.job.calls - last.index - 1});
            return;
        }
        // Must come before the general crash handling below, which would record this end as a
        // fault of the call.
        if (e.end == End::Crash && !logged.empty() && RuntimesOwnMapping(err)) {
            // The sanitizer's runtime, not the call: noted, and the seed goes on after it.
            const LogLine last = ParseLogLine(logged.back());
            ++runtimeFailures;
            std::printf("sanitizer runtime's own mapping failed, seed %llu call %ld (no fault): %s\n",
                        (unsigned long long)r.job.seed, last.index, err.substr(0, err.find('\n')).c_str());
            std::fflush(stdout);
            if (last.index + 1 < r.job.from + r.job.calls)
                jobs.push_front({r.job.seed, last.index + 1, r.job.from + r.job.calls - last.index - 1});
            return;
        }
        // A worker stopped for time is no fault. One that failed without logging a call has no
        // call to blame, so the start of its stderr is printed instead.
        if (e.end == End::Clean || e.end == End::Stopped || logged.empty()) {
            if (e.end != End::Clean && e.end != End::Stopped)
                std::printf("worker of seed %llu ended before its first call:\n%s\n", (unsigned long long)r.job.seed,
                            err.substr(0, 3000).c_str());
            return;
        }
        // Only a hang can belong to a call other than the last one logged; a crash is put on the
        // last.
        const LogLine last = e.end == End::Hang ? faulting() : ParseLogLine(logged.back());
        const Judgement j = Judge(e, err);
        record({r.job.seed, last.index, j.outcome, "", "", last.action, j.what, r.dir, j.frames});
        // The sweep goes on after the faulting call.
        if (r.job.seed == 0 && last.index + 1 < r.job.from + r.job.calls)
            jobs.push_front({0, last.index + 1, r.job.from + r.job.calls - last.index - 1});
    };

    while (!jobs.empty() || !running.empty()) {
        const bool timeLeft = !deadline || NowMs() < deadline;
        const bool callsLeft = !o.totalCalls || callsLogged < o.totalCalls;
        // When time or calls run out no new worker starts, but those running are still polled to
        // their end. The break below then leaves the loop even with jobs still queued.
        while (timeLeft && callsLeft && int(running.size()) < o.workers && !jobs.empty()) {
            Running r{0, jobs.front(), out + "/job-" + std::to_string(serial++)};
            jobs.pop_front();
            // Removed so that lines from an earlier campaign in this folder are not counted as
            // this worker's.
            unlink((r.dir + "/actions.log").c_str());
            r.pid = Spawn(o.self, WorkerArgs(r.job, r.dir, table, untilWall, o.wrongTargets), r.dir);
            running.push_back(r);
        }
        if (running.empty()) break;
        // One poll over the running workers.
        for (size_t k = 0; k < running.size();) {
            int status = 0;
            const pid_t got = waitpid(running[k].pid, &status, WNOHANG);
            struct stat st = {};
            const std::string log = running[k].dir + "/actions.log";
            if (got == 0) {
                // Still running: a worker whose log has been still for a minute hangs
                // beyond its own watchdog; one past the budget is stopped.
                static std::map<pid_t, std::pair<off_t, long long>> growth;
                auto& g = growth[running[k].pid];
                const bool started = stat(log.c_str(), &st) == 0;
                if (started && st.st_size != g.first) g = {st.st_size, NowMs()};
                if (!g.second) g.second = NowMs();
                // Workers know the end time themselves, so the supervisor allows 30 s beyond it
                // before it kills one that has not stopped.
                const bool late = deadline && NowMs() > deadline + 30000;
                if (NowMs() - g.second > (started ? 60000 : kStartupMs) || late) {
                    kill(running[k].pid, SIGKILL);
                    waitpid(running[k].pid, &status, 0);
                    Ending e;
                    e.status = status;
                    e.end = late ? End::Stopped : End::Hang;
                    finish(running[k], e);
                    // k stays as it is, because the next worker has moved into this slot. finish
                    // must run first, as it reads the entry being erased.
                    running.erase(running.begin() + long(k));
                    continue;
                }
                ++k;
                continue;
            }
            Ending e;
            e.status = status;
            e.end = EndOf(status);
            finish(running[k], e);
            running.erase(running.begin() + long(k));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    if (o.minimise) {
        for (Fault& f : faults) {
            // The run went on after these findings, so the log does not end at their call, while
            // Minimise takes the last call of a log as the faulting one.
            if (f.outcome == "thread" || f.outcome == "wrong-source") continue;
            std::printf("minimising %s\n", f.signature.c_str());
            std::fflush(stdout);
            Minimise(o.self, f.log + "/actions.log", table, o.workers);
        }
    }

    // start was taken after the sweep's size was fetched, and minimising has run by now, so the
    // time includes the latter only.
    const double seconds = double(NowMs() - start) / 1000.0;
    std::ofstream report(out + "/report.txt");
    std::ostringstream text;
    text << "fuzz campaign: " << jobsRun << " worker runs, " << coverage.calls << " calls (" << callsLogged
         << " logged) in " << seconds << " s\n";
    text << "members reached: " << coverage.Members(coverage.reachedBy) << " of " << allMembers.size() << " ("
         << avoided.size() << " in the table of known faults, not called), on a live instance: "
         << coverage.Members(coverage.liveBy) << "; calls reaching a member: " << coverage.reached << ", on a live instance: "
         << coverage.live << ", S_OK: " << coverage.ok << "\n";
    text << "faults: " << faults.size() << " distinct; host-thread calls past the ceiling, holding nothing (no fault): "
         << longCalls << "; the sanitizer runtime's own mapping failures (no fault): " << runtimeFailures << "\n";
    for (const Fault& f : faults)
        text << "  " << f.outcome << "\t" << f.member << "\tseed " << f.seed << " call " << f.index << "\t" << f.action
             << "\t" << f.what << "\n";
    report << text.str();
    {
        std::ofstream members(out + "/members.txt");
        // Reading liveBy with [] adds a zero for a member reached only without a live instance.
        for (const auto& kv : coverage.reachedBy)
            members << kv.first << '\t' << kv.second << '\t' << coverage.liveBy[kv.first] << '\n';
        // What no call reached, besides the table's members.
        std::ofstream unreached(out + "/unreached.txt");
        for (const std::string& m : allMembers)
            if (!coverage.reachedBy.count(m) && !avoided.count(m)) unreached << m << '\n';
    }
    std::printf("%s", text.str().c_str());
    return o.failOnFault && !faults.empty() ? 1 : 0;
}

// The calls among `calls` that touch what `last` touches: its objects, the
// calls that made its results, and so on backwards.
std::vector<std::string> Related(const std::vector<std::string>& calls, const std::string& last)
{
    // A leading "+" is cut off, so that a label compares equal with and without it.
    auto labels = [](const std::string& line) {
        std::set<std::string> out;
        Action a;
        if (Parse(ParseLogLine(line).action, &a))
            for (std::string l : Labels(a)) out.insert(l[0] == '+' ? l.substr(1) : l);
        return out;
    };
    // Grows while the loop walks backwards. If last uses r40, call 40 is kept for having made it;
    // if call 40 touched QTableWidget#1, earlier calls on that widget are kept too.
    std::set<std::string> wanted = labels(last);
    std::vector<bool> keep(calls.size());
    for (size_t k = calls.size(); k-- > 0;) {
        const LogLine l = ParseLogLine(calls[k]);
        std::set<std::string> touched = labels(calls[k]);
        bool hit = l.index >= 0 && wanted.count("r" + std::to_string(l.index));
        for (const std::string& t : touched) hit = hit || wanted.count(t);
        if (!hit) continue;
        keep[k] = true;
        wanted.insert(touched.begin(), touched.end());
    }
    std::vector<std::string> out;
    // A second pass in forward order, since a replay needs the calls in the order they were made.
    for (size_t k = 0; k < calls.size(); ++k)
        if (keep[k]) out.push_back(calls[k]);
    return out;
}

// The last call of the log stays in place throughout; only the calls before it are thinned out.
// Returns 2 when the log holds no calls, 1 when the fault does not come again, and 0 once a row is
// written.
int Minimise(const std::string& self, const std::string& logPathGiven, const std::string& table, int workers)
{
    // The replays run in folders of their own: every path they get is absolute.
    const std::string logPath = Absolute(logPathGiven);
    std::vector<std::string> lines = CallLines(Lines(ReadFile(logPath)));
    if (lines.empty()) {
        std::fprintf(stderr, "minimise: %s holds no calls\n", logPath.c_str());
        return 2;
    }
    const std::string dir = logPath.substr(0, logPath.rfind('/')) + "/minimise";
    const std::string last = lines.back();
    std::vector<std::string> prefix(lines.begin(), lines.end() - 1);
    int serial = 0;
    std::string outcome;
    Judgement judged;

    // The first candidate whose calls, ending with the faulting one, still
    // fault at that call (the same way); -1 if none. Up to `workers` at once.
    auto test = [&](const std::vector<std::vector<std::string>>& candidates) -> int {
        // Runs the candidates in batches of up to workers children, at least one. A batch with a
        // hit ends the search, so a candidate placed earlier in the list is preferred.
        for (size_t from = 0; from < candidates.size(); from += size_t(std::max(workers, 1))) {
            std::vector<ReplayChild> children;
            for (size_t c = from; c < candidates.size() && c < from + size_t(std::max(workers, 1)); ++c) {
                std::vector<std::string> calls = candidates[c];
                calls.push_back(last);
                children.push_back(StartReplay(self, calls, dir + "/try-" + std::to_string(serial++)));
            }
            int hit = -1;
            for (size_t c = 0; c < children.size(); ++c) {
                // Every child of the batch is waited for, also after a hit, so that none is left
                // running.
                const ReplayResult r = FinishReplay(children[c]);
                const bool faults = r.ending.end == End::Crash || r.ending.end == End::Hang;
                // The first replay that faults at the last call sets the outcome. From then on a
                // candidate must show the same one, or the shrinking could drift to a different
                // fault.
                if (hit < 0 && faults && r.atLast && (outcome.empty() || r.judgement.outcome == outcome)) {
                    if (outcome.empty()) {
                        outcome = r.judgement.outcome;
                        judged = r.judgement;
                    }
                    hit = int(from + c);
                }
            }
            if (hit >= 0) return hit;
        }
        return -1;
    };

    // One candidate with no calls before the last: if that faults, there is nothing to shrink.
    // Otherwise the whole log must fault again before anything is cut.
    if (test({{}}) == 0) {
        prefix.clear();
    } else if (test({prefix}) != 0) {
        std::printf("minimise: the calls of %s do not fault again when replayed\n", logPath.c_str());
        return 1;
    } else {
        // First the calls on the objects the faulting call names (and on what
        // they were made from), then the shortest tail that still faults,
        // then delta debugging over what is left.
        const std::vector<std::string> related = Related(prefix, last);
        if (related.size() < prefix.size() && test({related}) == 0) prefix = related;
        auto tail = [&](size_t k) { return std::vector<std::string>(prefix.end() - long(k), prefix.end()); };
        std::vector<size_t> lengths;
        // For ten calls the lengths are 1, 2, 4 and 8. They rise, so the first hit from test is
        // the shortest of these tails that faults.
        for (size_t k = 1; k < prefix.size(); k *= 2) lengths.push_back(k);
        std::vector<std::vector<std::string>> tails;
        for (size_t k : lengths) tails.push_back(tail(k));
        const int shortest = test(tails);
        if (shortest >= 0) {
            // hi is a length that faulted and lo one that did not, 0 being the last call alone. A
            // hit at 4 starts with lo 2 and hi 4, tries 3, and ends when the two are neighbours.
            // The tail kept is thus one that was seen to fault.
            size_t lo = shortest ? lengths[size_t(shortest - 1)] : 0, hi = lengths[size_t(shortest)];
            while (hi - lo > 1) {
                const size_t mid = (lo + hi) / 2;
                if (test({tail(mid)}) == 0) hi = mid;
                else lo = mid;
            }
            prefix = tail(hi);
        }
        std::printf("minimise: %zu calls left\n", prefix.size() + 1);
        std::fflush(stdout);
        // Delta debugging over the calls before the faulting one.
        size_t n = 2;
        while (!prefix.empty()) {
            const size_t size = prefix.size();
            // No more parts than calls, so no part is empty and each candidate is shorter than the
            // prefix. This is what makes the loop end.
            n = std::min(n, size);
            std::vector<std::vector<std::string>> complements;
            for (size_t i = 0; i < n; ++i) {
                // Part i covers b up to, but not including, e: five calls in two parts give 0 to 2
                // and 2 to 5. The candidate is everything outside that part.
                const size_t b = size * i / n, e = size * (i + 1) / n;
                std::vector<std::string> c(prefix.begin(), prefix.begin() + long(b));
                c.insert(c.end(), prefix.begin() + long(e), prefix.end());
                complements.push_back(c);
            }
            const int hit = test(complements);
            if (hit >= 0) {
                prefix = complements[size_t(hit)];
                // One part is gone, so the rest is cut into one part fewer, but at least two.
                n = std::max<size_t>(n - 1, 2);
                std::printf("minimise: %zu calls left\n", prefix.size() + 1);
                std::fflush(stdout);
                continue;
            }
            // With single calls as parts and no hit, leaving out any one call loses the fault, and
            // the search is done. Otherwise the parts are halved in size and tried again.
            if (n >= size) break;
            n = std::min(size, n * 2);
        }
    }
    prefix.push_back(last);
    KnownFault f;
    // Done after the shrinking, because the new labels follow the positions of the calls that are
    // left.
    f.repro = Renumbered(prefix);
    f.member = MemberOf(f.repro.back());
    f.outcome = outcome.empty() ? "crash" : outcome;
    f.kind = GuessKind(f.outcome, f.repro, judged.what);
    const std::string row = FormatRow(f);
    std::ofstream(dir + "/repro.txt") << row << '\n' << judged.what << '\n';
    std::printf("%s\n    %s\n", row.c_str(), judged.what.c_str());
    for (const std::string& frame : judged.frames) std::printf("      %s\n", frame.c_str());
    std::fflush(stdout);
    (void)table;
    return 0;
}

int Summarise(const std::string& outGiven, const std::string& table)
{
    // The figures of a campaign's folder, also of one stopped before its report.
    const std::string out = Absolute(outGiven);
    Coverage coverage;
    long runs = 0;
    // A folder that cannot be opened leaves the counts at zero and the summary is still printed.
    if (DIR* dir = opendir(out.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (std::strncmp(e->d_name, "job-", 4) != 0) continue;
            ++runs;
            coverage.Add(Lines(ReadFile(out + "/" + e->d_name + "/actions.log")));
        }
        closedir(dir);
    }
    std::vector<std::string> allMembers = Lines(ReadFile(out + "/sweep-size/stdout.txt"));
    if (!allMembers.empty()) allMembers.erase(allMembers.begin());
    std::map<std::string, long> byOutcome;
    std::set<std::string> distinct;
    for (const std::string& line : Lines(ReadFile(out + "/faults.txt"))) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
        // The cells follow the order RunCampaign writes: seed, index, outcome, member and more.
        // Lines too short to hold a member are skipped.
        if (cells.size() < 4) continue;
        ++byOutcome[cells[2]];
        // Coarser than the campaign's own signature, which also has the top frame or message, so
        // this number can be lower than the one in the report.
        distinct.insert(cells[2] + " " + cells[3]);
    }
    std::printf("%ld worker runs, %ld calls; members reached: %ld of %zu (%zu in the table %s), on a live instance: %ld; "
                "calls reaching a member: %ld, on a live instance: %ld, S_OK: %ld\n",
                runs, coverage.calls, coverage.Members(coverage.reachedBy), allMembers.size(),
                Avoided(ReadTable(table)).size(), table.c_str(), coverage.Members(coverage.liveBy), coverage.reached,
                coverage.live, coverage.ok);
    std::printf("faults: %zu distinct (outcome, member);", distinct.size());
    for (const auto& kv : byOutcome) std::printf(" %s %ld", kv.first.c_str(), kv.second);
    std::printf(" (every record, repeats included)\n");
    return 0;
}

int CheckTable(const std::string& self, const std::string& tablePath)
{
    // The rows are replayed one after another, each in a folder of its own, and the return value
    // is 0 whatever they give.
    const std::vector<KnownFault> rows = ReadTable(tablePath);
    char temp[] = "/tmp/kvqt-fuzz-table-XXXXXX";
    const std::string dir = mkdtemp(temp) ? temp : "/tmp";
    int still = 0, n = 0;
    for (const KnownFault& f : rows) {
        const ReplayResult r = Replay(self, f.repro, dir + "/row-" + std::to_string(n++));
        // A crash or hang at any call of the row counts here; atLast is not asked.
        const bool faults = r.ending.end == End::Crash || r.ending.end == End::Hang;
        still += faults;
        std::printf("%-8s %s\t%s\n", faults ? "faults" : "mended", f.member.c_str(),
                    faults ? (r.judgement.outcome + ": " + r.judgement.what).c_str()
                           : ("last call gives " + r.lastResult).c_str());
        std::fflush(stdout);
    }
    std::printf("%d of %zu rows still fault\n", still, rows.size());
    return 0;
}

}  // namespace fuzz
