// What the text-format tests share: results read through their instances.
#pragma once

#include "../wrappers_text_styles/text_test_support.h"

namespace formats_test {

// Calls a member whose result type no factory name fits: a carrying
// notificator hands the result over (types: the type names it was asked for).
inline members_test::Result CallCarried(IDispatch* d, const char* name, std::vector<VARIANT> args = {},
                                        std::vector<std::u16string>* types = nullptr)
{
    members_test::CarryingNotificator notificator;
    members_test::SetNotificator(&notificator);
    members_test::Result r = widgets_test::CallArgs(d, name, args);
    members_test::SetNotificator(nullptr);
    if (types) *types = notificator.types;
    return r;
}

// The instance of a result exposer equals expected.
template <class T>
void ExpectHeld(const members_test::Result& r, const T& expected)
{
    const T* got = widgets_test::Out<T>(r);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, expected);
}

}  // namespace formats_test
