// What the text-family tests share: exposer arguments that live as long as the test.
#pragma once

#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

namespace text_test {

// Makes exposers for argument tables and holds them until it goes away.
struct Keep {
    std::vector<CComPtr<IDispatch>> held;
    VARIANT operator()(const char16_t* typeName, void* instance)
    {
        held.push_back(members_test::Make(typeName, instance));
        return members_test::Obj(held.back());
    }
};

}  // namespace text_test
