/*
 * Defines PluginTest's shared static pointers, which stay null until SetUpTestSuite fills them for
 * every suite.
 */
#include "invoke_fixture.h"

namespace invoke_test {
ProxyPlugin* PluginTest::plugin = nullptr;
IkvQtObjectsManager* PluginTest::manager = nullptr;
IkvQtObjectsHelper* PluginTest::objects = nullptr;
IkvQtWidgetsHelper* PluginTest::widgets = nullptr;
hostfake::FakeHost* PluginTest::host = nullptr;
}  // namespace invoke_test
