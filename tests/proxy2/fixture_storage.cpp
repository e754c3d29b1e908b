/*
 * Defines the static pointers that PluginTest shares, each null until something sets it.
 */
#include "proxy2_fixture.h"

namespace proxy2 {
ProxyPlugin* PluginTest::plugin = nullptr;
IkvQtObjectsManager* PluginTest::manager = nullptr;
IkvQtObjectsHelper* PluginTest::objects = nullptr;
IkvQtWidgetsHelper* PluginTest::widgets = nullptr;
hostfake::FakeHost* PluginTest::host = nullptr;
}  // namespace proxy2
