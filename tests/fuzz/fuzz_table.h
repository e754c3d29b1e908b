// The table of known faults (known_faults.txt): one fault per line,
// tab-separated,
//
//   <member> <kind> <outcome> <repro>
//
// member: the member the campaign does not call while the row stands (the
//   call that faults, or the earlier call that left the state the fault needs);
// kind: null-object, foreign-index, unchecked-integer, unbounded-size,
//   qt-precondition, ownership, application, state, thread, wrong-source;
// outcome: crash, hang, sanitizer, thread or wrong-source;
// repro: the calls that fault, in the action syntax (fuzz_action.h),
//   " ; " between calls; results are labelled by their call's position.
// '#' starts a comment line. A guard that mends a fault removes its row.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace fuzz {

struct KnownFault {
    std::string member, kind, outcome;
    std::vector<std::string> repro;
};

// Rows of the table; an unreadable row is reported and skipped.
std::vector<KnownFault> ReadTable(const std::string& path);
std::string FormatRow(const KnownFault& f);
std::set<std::string> Avoided(const std::vector<KnownFault>& table);

}  // namespace fuzz
