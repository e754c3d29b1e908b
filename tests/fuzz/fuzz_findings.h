// What counts as a finding, read from what a worker leaves: the report on
// its standard error judged (crash, sanitizer's report, hang, broken
// invariant, or a fault of the fuzzer's own code), the call a verdict of the
// hang judge names, and the worker's check of a failure's words.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

struct Judgement {
    std::string outcome;  // crash, hang, sanitizer, invariant, fuzzer
    std::string what;     // the report's first line
    std::vector<std::string> frames;  // "func file:line", the faulting stack's first ones
};

// The report of a worker that ended by a fault: `hang` when it was stopped
// for a hang (by its judge or the supervisor), else `status` is its wait status.
Judgement JudgeReport(const std::string& err, bool hang, int status);

// The first frames of the stack that starts at `from`, without the
// sanitizer's and the C library's own: "func file:line" each.
std::vector<std::string> Frames(const std::string& err, size_t from, size_t count);

// Whether the report at `at` is a fault of the fuzzer's own code: the
// faulting code is the fuzzer's (not where it plays the application or the
// host, which only meets what Qt or the plug-in hands it), or Qt faulted on
// what the fuzzer's own bookkeeping handed it with no code of the project
// between, or the memory was a copy the fuzzer freed itself.
bool FuzzersOwn(const std::string& err, size_t at);

// Whether a worker's report is ThreadSanitizer's runtime failing to map its
// own shadow for a size no address space holds (past 2^47 bytes, or
// negative): the runtime's arithmetic, met at times on a host-thread call
// at load, with no stack and no access of the program's. No finding.
bool RuntimesOwnMapping(const std::string& err);

// The call the hang judge named ("@@ hang <call> ..." or "@@ long host call
// <call> ..."): the one running when the verdict's clock started; -1 if none.
long JudgedCall(const std::string& err);

// Empty when the words of a failed call name the member called: its source,
// where given, is that member, and its description names it. Otherwise what
// they name instead (the source, or the member the description leads with).
std::string WrongWords(const std::string& member, const std::string& source, const std::string& description);

}  // namespace fuzz
