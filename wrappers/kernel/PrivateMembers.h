// Qt's members that are private to their classes, reached by their names: an
// explicit instantiation may name a private member, and hands its pointer to
// a friend of a tag of its own.
#pragma once

namespace kvqt::members {
// The unnamed namespace of the source that includes this, where its tags go.
namespace {

template <auto Member, class Tag>
struct Reach {
    friend constexpr auto Get(Tag) { return Member; }
};

}  // namespace
}  // namespace kvqt::members

// Declares TAG, whose Get(TAG{}) is &MEMBER; in kvqt::members' unnamed namespace.
#define KV_PRIVATE_MEMBER(TAG, MEMBER)  \
    struct TAG {                        \
        friend constexpr auto Get(TAG); \
    };                                  \
    template struct Reach<&MEMBER, TAG>
