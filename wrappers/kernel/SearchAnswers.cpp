#include "SearchAnswers.h"

#include "Refusal.h"

#include <QtCore/QRegExp>

namespace kvqt::members {

namespace {

// The answer left on this thread and the guard site it was left under.
struct Left {
    quint64 site = 0;
    SearchAnswer answer;
};
thread_local Left t_left;

}  // namespace

void LeaveAnswer(const SearchAnswer& answer) noexcept
{
    if (const quint64 site = GuardSite::Innermost()) t_left = Left{site, answer};
}

bool FoundAt(int* at)
{
    // Only the site open now reads what its guards left.
    if (t_left.site == 0 || t_left.site != GuardSite::Innermost() || t_left.answer.kind == SearchAnswer::None)
        return false;
    const SearchAnswer a = t_left.answer;
    t_left = Left{};
    if (a.kind == SearchAnswer::Place) {
        *at = a.at;
        return true;
    }
    // Run again from the place found, the pattern matches there at once and
    // records that match; anything else and the body's own call answers.
    // The caret mode as the script gave it, handed to Qt as it is (Qt reads any value).
    const int found = a.kind == SearchAnswer::FirstMatch ? a.rx->indexIn(*a.text, a.at, QRegExp::CaretMode(a.caret))
                                                         : a.rx->lastIndexIn(*a.text, a.at, QRegExp::CaretMode(a.caret));
    *at = found;
    return found == a.at;
}

}  // namespace kvqt::members
