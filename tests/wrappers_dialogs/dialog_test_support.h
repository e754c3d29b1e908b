// What the dialog tests share: a blocking member called from a host thread
// while a modal closer acts on what it opens, under a watchdog.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "gui_test_support.h"
#include "../wrappers_widgets/widget_test_support.h"

namespace dialogs_test {

// Calls member `name` from a host thread; `act` runs on the GUI thread on the
// modal widget the call opens. The process ends as a failure when the call
// does not return in time.
template <class Act>
std::unique_ptr<members_test::Result> Blocking(IDispatch* d, const char* name, std::vector<VARIANT> args, Act act)
{
    gui_test::Watchdog dog(std::chrono::seconds(60), name);
    gui_test::ModalCloser closer(act);
    std::unique_ptr<members_test::Result> result;
    gui_test::OnHostThread([&] { result = std::make_unique<members_test::Result>(members_test::Call(d, name, args)); });
    return result;
}

}  // namespace dialogs_test
