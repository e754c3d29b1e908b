// A search's answer that a guard found by running Qt's own search on a part
// of the text, where it is exactly what the member's search would answer:
// the member hands it back instead of searching again (Answered, below; the
// guards that find it: TextGuards.h). A pattern records the match it finds:
// its search is run again from the place found, where it matches at once.
// The answer belongs to the guard site open when it was left (Refusal.h):
// only that site's body reads it.
#pragma once

#include <QtCore/QString>

#include <type_traits>

class QRegExp;

namespace kvqt::members {

struct SearchAnswer {
    enum Kind : unsigned char { None, Place, FirstMatch, LastMatch };
    Kind kind = None;
    int at = -1;  // where Qt finds it; -1: nowhere (Place)
    int caret = 0;
    const QRegExp* rx = nullptr;
    const QString* text = nullptr;
};

// Left by a guard for the body of the member whose guard site is open now
// (none open: dropped); None takes back what an earlier guard left.
void LeaveAnswer(const SearchAnswer& answer) noexcept;

// The member's search answered from its guard's run of Qt's own search
// (SearchAnswer), else by call(): the body's Qt call. A contains answers
// whether there is a place. FoundAt: the place, where this site's guards
// left one (taken back).
bool FoundAt(int* at);
template <class Call>
auto Answered(Call call) -> decltype(call())
{
    int at;
    if (!FoundAt(&at)) return call();
    if constexpr (std::is_same_v<decltype(call()), bool>) return at >= 0;
    else return decltype(call())(at);
}

}  // namespace kvqt::members
