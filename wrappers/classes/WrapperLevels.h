// The level makers of the wrapper classes, by wrapper index: the table of the
// generated classes (WrapperLevels.cpp), which the exposers plan their levels with.
#pragma once

#include "WrapperLevel.h"

namespace kvqt::wrappers {

// By wrapper index, 0 to kWrapperClassCount - 1.
extern const LevelMaker g_levelMakers[];

}  // namespace kvqt::wrappers
