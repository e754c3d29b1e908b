// What the application and the host's agent share: the names of the
// application's widgets, the agent's entry, and what the user did before the
// agent came (so that the agent can check what it finds).
#pragma once

namespace late_attach {

// Object names of the application's widgets.
inline constexpr const char* kMainWindow = "mainWindow";
inline constexpr const char* kCheckBox = "remember";
inline constexpr const char* kLineEdit = "nameEdit";
inline constexpr const char* kCombo = "colourCombo";
inline constexpr const char* kList = "fruitList";
inline constexpr const char* kTable = "priceTable";
inline constexpr const char* kTree = "folderTree";
inline constexpr const char* kTabs = "pageTabs";
inline constexpr const char* kFileMenu = "fileMenu";
// A widget action of the Tools menu, with a widget of its own.
inline constexpr const char* kToolsAction = "zoomAction";
// The application property holding a widget action (with a widget of its
// own) that the application keeps aside: no widget shows it, nothing owns it.
inline constexpr const char* kAsideAction = "asideAction";

// What the user chose before the agent was loaded.
inline constexpr int kUsedComboIndex = 2;
inline constexpr int kUsedListRow = 1;
inline constexpr int kUsedTab = 1;
inline constexpr const char* kTypedText = "typed text";

// The agent's entry, called on the GUI thread: runs the host's tests while
// the application's event loop is not running (the tests pump it), and
// returns when both plug-ins are unloaded again; 0 when every test passed.
using RunAgentFn = int (*)(int argc, char** argv);
inline constexpr const char* kRunAgent = "RunLateAttachAgent";

}  // namespace late_attach
