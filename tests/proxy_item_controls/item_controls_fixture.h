// The proxy plug-in loaded once, the helper interfaces its objects manager
// hands out, and running a call on a host thread while the GUI thread pumps.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "gui_test_support.h"
#include "kvQtItemViewHelpers.h"
#include "kvQtMenuHelpers.h"
#include "kvQtProxyInterfaces.h"
#include "proxy_helpers.h"

namespace item_controls {

using gui_test::OnHostThread;
using gui_test::Pump;
using gui_test::PumpUntil;
using proxy_test::Also;
using proxy_test::Get;
using proxy_test::Manager;


inline QString Take(BSTR b)
{
    QString s = b ? QString::fromUtf16(b, static_cast<int>(::SysStringLen(b))) : QString();
    ::SysFreeString(b);
    return s;
}

}  // namespace item_controls
