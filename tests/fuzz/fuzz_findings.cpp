#include "fuzz_findings.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace fuzz {
namespace {

struct Stack {
    std::string header;               // the line before it ("freed by thread T0 here:", ...)
    std::vector<std::string> frames;  // its frame lines as printed, the sanitizer's own left out
};

bool IsFrame(const std::string& line)
{
    const size_t hash = line.find('#');
    return hash != std::string::npos && line.find_first_not_of(" \t") == hash && line.find(" in ", hash) != std::string::npos;
}

// The sanitizer's, the C library's and the watchdog's own frames.
bool Machinery(const std::string& line)
{
    static const char* const words[] = {"libasan", "libubsan", "sanitizer_common", "__interceptor", " in raise",
                                        " in abort", " in __GI_", "PrintStack", "__sanitizer_print_stack_trace",
                                        "libc.so"};
    for (const char* w : words)
        if (line.find(w) != std::string::npos) return true;
    return false;
}

// The stacks of the report from `from` to its summary.
std::vector<Stack> Stacks(const std::string& err, size_t from)
{
    std::vector<Stack> out;
    std::stringstream s(from < err.size() ? err.substr(from) : std::string());
    std::string line, header;
    bool inStack = false;
    while (std::getline(s, line)) {
        if (!IsFrame(line)) {
            if (line.find("SUMMARY") != std::string::npos && !out.empty()) break;
            inStack = false;
            if (line.find_first_not_of(" \t\r") != std::string::npos) header = line;
            continue;
        }
        if (!inStack) out.push_back({header, {}});
        inStack = true;
        if (!Machinery(line)) out.back().frames.push_back(line);
    }
    return out;
}

// "func file:line" of a frame line: the path and the argument lists shortened.
std::string Short(const std::string& line)
{
    std::string frame = line.substr(line.find(" in ", line.find('#')) + 4);
    const size_t space = frame.rfind(' ');
    if (space != std::string::npos) {
        std::string where = frame.substr(space + 1);
        const size_t slash = where.rfind('/');
        if (slash != std::string::npos) where = where.substr(slash + 1);
        frame = frame.substr(0, space) + " " + where;
    }
    return frame;
}

bool Has(const std::string& line, const char* const* words, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        if (line.find(words[k]) != std::string::npos) return true;
    return false;
}

// By name (also as the symbolizer leaves a long one mangled), source or module.
bool Fuzzers(const std::string& line)
{
    static const char* const words[] = {" in fuzz::", " in _ZN4fuzz", " in _ZZN4fuzz", "/tests/fuzz/"};
    return Has(line, words, std::size(words));
}

// The project's code the fuzzer calls: the plug-in and the stand-in it runs on.
bool Projects(const std::string& line)
{
    static const char* const words[] = {" in kvqt::", "N4kvqt", " in wrp_", "/wrappers/", "/platform/",
                                        "kvQtWrappers", "libwinplat"};
    return Has(line, words, std::size(words));
}

// Where the fuzzer plays the application or the host: Qt or the plug-in
// hands it what it meets there (a receiver, an event, a painter, a result).
bool Hook(const std::string& line)
{
    static const char* const words[] = {"FuzzApplication::notify", "NoteForeignThread", "MessageHandler",
                                        "CheckModalWindows", "StartCloser", "StartJudge", "CallJudge::",
                                        "PaintProbe::", "Highlighter::", "ResultNotificator::"};
    return Has(line, words, std::size(words));
}

// The application's own work the worker does between calls (painting,
// serving events) and the call itself.
bool ApplicationWork(const std::string& line)
{
    static const char* const words[] = {"Worker::Execute", "Worker::Run", "Worker::Serve", "RunWorker"};
    return Hook(line) || Has(line, words, std::size(words));
}

// The first of the fuzzer's frames, where no frame of the project's comes
// before it; null if there is none such.
const std::string* FirstOwnFrame(const Stack& stack)
{
    for (const std::string& f : stack.frames) {
        if (Projects(f)) return nullptr;
        if (Fuzzers(f)) return &f;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> Frames(const std::string& err, size_t from, size_t count)
{
    std::vector<std::string> out;
    const std::vector<Stack> stacks = Stacks(err, from);
    if (stacks.empty()) return out;
    for (const std::string& f : stacks.front().frames) {
        if (out.size() >= count) break;
        out.push_back(Short(f));
    }
    return out;
}

bool FuzzersOwn(const std::string& err, size_t at)
{
    const std::vector<Stack> stacks = Stacks(err, at);
    if (stacks.empty() || stacks.front().frames.empty()) return false;
    const Stack& access = stacks.front();
    // The faulting code itself.
    const std::string& top = access.frames.front();
    if (Fuzzers(top)) return !Hook(top);
    // Qt faulting on what the fuzzer's bookkeeping handed it straight.
    if (const std::string* own = FirstOwnFrame(access))
        if (!ApplicationWork(*own)) return true;
    // A copy the fuzzer freed itself.
    for (const Stack& s : stacks) {
        if (s.header.find("freed by thread") == std::string::npos) continue;
        const std::string* own = FirstOwnFrame(s);
        return own && own->find("DropOldCopies") != std::string::npos;
    }
    return false;
}

Judgement JudgeReport(const std::string& err, bool hang, int status)
{
    Judgement j;
    j.outcome = hang ? "hang" : "crash";
    static const char* const markers[] = {"ERROR: AddressSanitizer", "runtime error:", "@@ qfatal", "@@ hang",
                                          "ERROR: LeakSanitizer", "@@ invariant"};
    size_t at = std::string::npos;
    for (const char* m : markers) at = std::min(at, err.find(m));
    if (at != std::string::npos) {
        const size_t lineStart = err.rfind('\n', at);
        const size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
        j.what = err.substr(begin, err.find('\n', at) - begin);
        if (j.what.find("@@ hang") == std::string::npos) j.outcome = "sanitizer";
        if (j.what.find("SEGV") != std::string::npos) j.outcome = "crash";
        if (j.what.find("@@ invariant") != std::string::npos) j.outcome = "invariant";
        const size_t stack = err.find("@@ stack of the ");
        j.frames = Frames(err, hang && stack != std::string::npos ? stack : at, 4);
        // A fault of the fuzzer's own code is no finding.
        if (!hang && FuzzersOwn(err, at)) j.outcome = "fuzzer";
    } else if (!hang) {
        j.what = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                     : "exit status " + std::to_string(WEXITSTATUS(status));
        std::stringstream s(err.size() > 2000 ? err.substr(err.size() - 2000) : err);
        std::string line, last;
        while (std::getline(s, line))
            if (!line.empty()) last = line;
        if (!last.empty()) j.what += ": " + last;
    } else {
        j.what = "no call finished for a minute";
    }
    return j;
}

bool RuntimesOwnMapping(const std::string& err)
{
    static const char kMarker[] = "ERROR: ThreadSanitizer failed to allocate 0x";
    const size_t at = err.find(kMarker);
    if (at == std::string::npos) return false;
    // Any report of the program's own is judged as such.
    for (const char* m : {"WARNING: ThreadSanitizer", "runtime error:", "@@ qfatal", "@@ hang", "@@ invariant"})
        if (err.find(m) != std::string::npos) return false;
    const unsigned long long size = std::strtoull(err.c_str() + at + sizeof kMarker - 1, nullptr, 16);
    return size > (1ull << 47);
}

long JudgedCall(const std::string& err)
{
    for (const char* marker : {"@@ hang ", "@@ long host call "}) {
        const size_t at = err.find(marker);
        if (at == std::string::npos) continue;
        const char* digits = err.c_str() + at + std::char_traits<char>::length(marker);
        if (!std::isdigit(static_cast<unsigned char>(*digits))) continue;
        return std::atol(digits);
    }
    return -1;
}

namespace {

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `text` holds `word` as a whole name.
bool Names(const std::string& text, const std::string& word)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !IdentifierChar(text[at - 1]);
        const bool after = at + word.size() == text.size() || !IdentifierChar(text[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

}  // namespace

std::string WrongWords(const std::string& member, const std::string& source, const std::string& description)
{
    if (!source.empty() && source != member) return source;
    if (Names(description, member)) return std::string();
    // The name it leads with ("<member>: ..."), if any.
    size_t end = 0;
    while (end < description.size() && IdentifierChar(description[end])) ++end;
    if (end && description.compare(end, 1, ":") == 0) return description.substr(0, end);
    return description.empty() ? "no description" : "no member";
}

}  // namespace fuzz
