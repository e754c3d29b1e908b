// The signals of a holder's model that keep the index in step with it from
// its second search on: rows and columns put as they come, dropped as they
// go. Private to the item owners.
#pragma once

namespace kvqt::members::owners {

struct KindIndex;
struct Holder;

// Connects h's model's signals to h's index. A signal this misses (a model
// whose signals are blocked) leaves records that fail their check, or items
// the next call looks for: slower, never wrong.
void Follow(KindIndex& index, Holder& h);
// Drops the connections Follow made for h, before h goes.
void Unfollow(const Holder& h);

}  // namespace kvqt::members::owners
