// The test program's GUI thread is its main thread, running an offscreen
// QApplication; host threads are plain std::threads.
#pragma once

#include "gui_test_support.h"

namespace exectest {

using gui_test::OnHostThread;
using gui_test::PumpUntil;

}  // namespace exectest
