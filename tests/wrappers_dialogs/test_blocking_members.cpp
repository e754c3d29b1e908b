// Members that run a modal dialog, called from a host thread: each returns
// what the closer chose inside the modal loop, where it also calls members.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_test_support.h"

using namespace members_test;
using namespace widgets_test;
using dialogs_test::Blocking;

namespace {

CComPtr<IDispatch> Str(QString* s) { return Make(u"QString", s); }

// Clicks the push button of the modal widget that shows `text`.
void ClickText(QWidget* modal, const QString& text)
{
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(BlockingMembers, DialogExecReturnsWhatTheLoopWasEndedWith)
{
    QDialog dialog;
    CComPtr<IDispatch> d = Make(u"QDialog", &dialog);
    auto r = Blocking(d, "QDialog_exec", {}, [&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        // Members called from inside the modal loop.
        EXPECT_EQ(Num(Call(d, "QWidget_isVisible")), 1);
        EXPECT_EQ(Call(d, "QDialog_done", {Int(7)}).hr, S_OK);
    });
    EXPECT_EQ(r->hr, S_OK);
    EXPECT_EQ(Num(*r), 7);
    EXPECT_EQ(Num(Call(d, "QDialog_result")), 7);
    EXPECT_FALSE(dialog.isVisible());
}

// Modal loops that closing the application's modal window could not end, and
// a dialog made on the stack under a parent about to be deleted: refused before
// Qt opens anything (the closer finds nothing to close).
TEST(BlockingMembers, LoopsNothingCouldEndAreRefused)
{
    QWidget holder;
    QDialog shown, taken;
    QMenu menu, plain, owned;
    menu.addAction(QStringLiteral("One"));
    shown.show();
    taken.setParent(&holder);
    menu.setParent(&holder);
    // New window flags (or a new parent) take a menu's popup type away: Qt's
    // exec shows it as a plain window then, no popup the closer would close.
    plain.addAction(QStringLiteral("Two"));
    plain.setWindowFlags(Qt::Window);
    owned.addAction(QStringLiteral("Three"));
    QToolButton tool, toolOfAction;
    QPushButton push;
    tool.setMenu(&menu);
    push.setMenu(&plain);
    QAction withMenu(QStringLiteral("Four"));
    withMenu.setMenu(&plain);
    toolOfAction.setDefaultAction(&withMenu);
    toolOfAction.setPopupMode(QToolButton::InstantPopup);
    // A tool button keeps the menu it is given as that menu's action, and
    // opens that action's menu: the action given no menu, or one whose menu
    // was deleted, stays the button's without a menu to open.
    QToolButton menuLost, menuDeleted;
    QMenu given;
    given.addAction(QStringLiteral("Five"));
    menuLost.setMenu(&given);
    menuLost.setPopupMode(QToolButton::InstantPopup);
    given.menuAction()->setMenu(nullptr);
    QAction keeper(QStringLiteral("Six"));
    auto* gone = new QMenu;
    keeper.setMenu(gone);
    menuDeleted.setMenu(gone);
    delete gone;
    auto* doomed = new QWidget;
    auto* doomedChild = new QSlider(doomed);
    doomed->deleteLater();
    static QFont font;
    static QString title("Title"), text("Text");
    static QMessageBox::StandardButtons ok = QMessageBox::Ok;
    LONG fontOk = 0;
    CComPtr<IDispatch> okX = Make(u"QMessageBox::StandardButtons", &ok);
    QPoint at(0, 0);
    CComPtr<IDispatch> box = Make(u"QMessageBox", nullptr);
    // Argument exposers live as long as the calls that take them.
    CComPtr<IDispatch> atX = Make(u"QPoint", &at), noAction = Make(u"QAction", nullptr);
    CComPtr<IDispatch> doomedX = Make(u"QWidget", doomed), titleX = Str(&title), textX = Str(&text);
    CComPtr<IDispatch> doomedChildX = Make(u"QSlider", doomedChild), fontX = Make(u"QFont", &font);
    // Window flags of no window's kind make an input dialog a plain child of its
    // parent (Qt reads the parent it has not got); a splash screen's kind runs
    // the pending events inside Qt's show, before the loop starts; a desktop's
    // kind is outside the windows.
    QWidget shownParent;
    shownParent.show();
    static Qt::WindowFlags childKind(Qt::Dialog & ~Qt::Window), subWindow(Qt::SubWindow), splash(Qt::SplashScreen),
        desktop(Qt::Desktop);
    static QStringList items{"a"};
    LONG inputOk = 0;
    CComPtr<IDispatch> input = Make(u"QInputDialog", nullptr), noParent = Make(u"QWidget", nullptr);
    CComPtr<IDispatch> shownX = Make(u"QWidget", &shownParent), hiddenX = Make(u"QWidget", &holder);
    CComPtr<IDispatch> childKindX = Make(u"Qt::WindowFlags", &childKind);
    CComPtr<IDispatch> subWindowX = Make(u"Qt::WindowFlags", &subWindow);
    CComPtr<IDispatch> splashX = Make(u"Qt::WindowFlags", &splash), itemsX = Make(u"QStringList", &items);
    CComPtr<IDispatch> desktopX = Make(u"Qt::WindowFlags", &desktop);
    auto getText = [&](IDispatch* parent, IDispatch* flags) {
        return std::vector<VARIANT>{Obj(parent), Obj(titleX), Obj(textX), I4(QLineEdit::Normal), Obj(textX), RefI4(&inputOk), Obj(flags)};
    };
    QDialog splashDialog(nullptr, Qt::SplashScreen);
    // Empty windows are never shown, nor counted modal.
    QDialog flat, narrow, resizedToNothing;
    flat.setFixedHeight(-1000000);  // Qt takes 0
    narrow.setMaximumWidth(0);
    resizedToNothing.resize(0, 0);
    // Never sized, a window is fitted to its children's rectangle and twice its
    // offset as it shows: a child above and left of it fits it 6 x 0.
    QDialog fittedToNothing;
    auto* offside = new QWidget(&fittedToNothing);
    offside->setGeometry(-5, -10, 16, 20);
    offside->show();
    // A click animated for a time below 0 never releases the button: one that
    // repeats clicks on, each opening its menu's loop again.
    QPushButton bare;
    bare.setAutoRepeat(true);
    // A push button's repeats press it again inside its menu's loop and run
    // that loop again: closing the menu ends only the innermost, so a push
    // button never both repeats and has a menu, even a popup one. A tool
    // button held down opens its menu later: after its delay, or at a repeat.
    QMenu popup;
    popup.addAction(QStringLiteral("Seven"));
    QPushButton repeating, heldRepeating, withPopup, bothByTheApplication, heldPlain;
    repeating.setAutoRepeat(true);
    heldRepeating.setAutoRepeat(true);
    heldRepeating.setDown(true);
    withPopup.setMenu(&popup);
    bothByTheApplication.setMenu(&popup);
    bothByTheApplication.setAutoRepeat(true);
    heldPlain.setDown(true);
    QToolButton heldTool, toolRepeating, toolHeld;
    heldTool.setDown(true);
    toolRepeating.setMenu(&menu);
    toolRepeating.setAutoRepeat(true);
    toolHeld.setMenu(&menu);
    toolHeld.setDown(true);
    CComPtr<IDispatch> popupX = Make(u"QMenu", &popup), menuX = Make(u"QMenu", &menu);
    CComPtr<IDispatch> withMenuX = Make(u"QAction", &withMenu);
    struct Row {
        const char* what;
        CComPtr<IDispatch> d;
        const char* member;
        std::vector<VARIANT> args;
    };
    const std::vector<Row> rows = {
        {"a dialog shown already, not modal", Make(u"QDialog", &shown), "QDialog_exec", {}},
        {"a dialog taken into another widget", Make(u"QDialog", &taken), "QDialog_exec", {}},
        {"a menu taken into another widget", Make(u"QMenu", &menu), "QMenu_exec_3", {}},
        {"a menu taken into another widget, at a point", Make(u"QMenu", &menu), "QMenu_exec_2",
         {Obj(atX), Obj(noAction)}},
        {"a message box under a parent to be deleted", box, "QMessageBox_information_3",
         {Obj(doomedX), Obj(titleX), Obj(textX), Obj(okX), I4(QMessageBox::NoButton)}},
        {"an about box under a parent to be deleted", box, "QMessageBox_about",
         {Obj(doomedX), Obj(titleX), Obj(textX)}},
        {"a menu that is no popup any more", Make(u"QMenu", &plain), "QMenu_exec_3", {}},
        // Buttons run their menu's loop: asked to, or pressed.
        {"a tool button's menu taken into another widget", Make(u"QToolButton", &tool), "QToolButton_showMenu", {}},
        {"a push button's menu that is no popup", Make(u"QPushButton", &push), "QPushButton_showMenu", {}},
        {"a push button clicked", Make(u"QPushButton", &push), "QAbstractButton_click", {}},
        {"a push button clicked, animated", Make(u"QPushButton", &push), "QAbstractButton_animateClick", {Int(100)}},
        {"a button clicked, animated for a time below 0", Make(u"QPushButton", &bare), "QAbstractButton_animateClick", {Int(-2)}},
        {"a tool button with its action's menu", Make(u"QToolButton", &toolOfAction), "QAbstractButton_click", {}},
        {"a push button that repeats, given a menu", Make(u"QPushButton", &repeating), "QPushButton_setMenu",
         {Obj(popupX)}},
        {"a push button held down repeating, given a menu", Make(u"QPushButton", &heldRepeating),
         "QPushButton_setMenu", {Obj(popupX)}},
        {"a push button with a menu, made to repeat", Make(u"QPushButton", &withPopup), "QAbstractButton_setAutoRepeat",
         {I4(1)}},
        {"a push button the application gave a menu and repeats, held down",
         Make(u"QPushButton", &bothByTheApplication), "QAbstractButton_setDown", {I4(1)}},
        {"a push button the application gave a menu and repeats, clicked, animated",
         Make(u"QPushButton", &bothByTheApplication), "QAbstractButton_animateClick", {Int(100)}},
        {"a push button the application gave a menu and repeats, showing its menu",
         Make(u"QPushButton", &bothByTheApplication), "QPushButton_showMenu", {}},
        {"a tool button held down, given a menu taken into another widget", Make(u"QToolButton", &heldTool),
         "QToolButton_setMenu", {Obj(menuX)}},
        {"a tool button held down, given an action whose menu is no popup", Make(u"QToolButton", &heldTool),
         "QToolButton_setDefaultAction", {Obj(withMenuX)}},
        {"a tool button that repeats, its menu taken into another widget, held down",
         Make(u"QToolButton", &toolRepeating), "QAbstractButton_setDown", {I4(1)}},
        {"a tool button held down, its menu taken into another widget, made to repeat", Make(u"QToolButton", &toolHeld),
         "QAbstractButton_setAutoRepeat", {I4(1)}},
        {"a tool button whose menu's action lost its menu", Make(u"QToolButton", &menuLost), "QToolButton_showMenu", {}},
        {"a tool button whose menu's action lost its menu, clicked", Make(u"QToolButton", &menuLost),
         "QAbstractButton_click", {}},
        {"a tool button whose menu was deleted, its action kept", Make(u"QToolButton", &menuDeleted),
         "QToolButton_showMenu", {}},
        // Qt's default parent is null, the parent given is not.
        {"a font dialog under a parent to be deleted", Make(u"QFontDialog", nullptr), "QFontDialog_getFont_3",
         {RefI4(&fontOk), Obj(doomedX)}},
        {"a font dialog titled in narrow text, under a child of a widget to be deleted", Make(u"QFontDialog", nullptr),
         "QFontDialog_getFont_4", {RefI4(&fontOk), Obj(fontX), Obj(doomedChildX), Text("Title")}},
        {"an input dialog of no window's kind, under a shown parent", input, "QInputDialog_getText", getText(shownX, childKindX)},
        {"an input dialog of no window's kind, under a hidden parent", input, "QInputDialog_getText", getText(hiddenX, childKindX)},
        {"an input dialog of no window's kind, without a parent", input, "QInputDialog_getText", getText(noParent, childKindX)},
        {"an input dialog of a subwindow's kind", input, "QInputDialog_getDouble",
         {Obj(hiddenX), Obj(titleX), Obj(textX), R8(1), R8(0), R8(10), Int(1), RefI4(&inputOk), Obj(subWindowX)}},
        {"an input dialog of a splash screen's kind", input, "QInputDialog_getItem",
         {Obj(noParent), Obj(titleX), Obj(textX), Obj(itemsX), Int(0), I4(0), RefI4(&inputOk), Obj(splashX)}},
        {"an input dialog of the desktop's kind", input, "QInputDialog_getText", getText(shownX, desktopX)},
        {"a dialog of a splash screen's kind", Make(u"QDialog", &splashDialog), "QDialog_exec", {}},
        {"a dialog of no height", Make(u"QDialog", &flat), "QDialog_exec", {}},
        {"a dialog of no width", Make(u"QDialog", &narrow), "QDialog_exec", {}},
        {"a dialog resized to nothing", Make(u"QDialog", &resizedToNothing), "QDialog_exec", {}},
        {"a dialog fitted to nothing", Make(u"QDialog", &fittedToNothing), "QDialog_exec", {}},
    };
    {
        // Refused, nothing opens: a loop that opened would not end, and the watchdog fails the test.
        gui_test::Watchdog dog(std::chrono::seconds(60), "a refused modal loop");
        for (const Row& r : rows) {
            std::unique_ptr<Result> result;
            gui_test::OnHostThread([&] { result = std::make_unique<Result>(Call(r.d, r.member, r.args)); });
            EXPECT_EQ(result->hr, E_INVALIDARG) << r.what;
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << r.what;
        }
    }
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(shown.isModal());
    EXPECT_EQ(taken.parentWidget(), &holder);
    EXPECT_FALSE(plain.isVisible());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(push.isDown());
    EXPECT_FALSE(bare.isDown());
    EXPECT_FALSE(menuLost.isDown());
    EXPECT_EQ(repeating.menu(), nullptr);
    EXPECT_EQ(heldRepeating.menu(), nullptr);
    EXPECT_FALSE(withPopup.autoRepeat());
    EXPECT_FALSE(bothByTheApplication.isDown());
    EXPECT_EQ(heldTool.menu(), nullptr);
    EXPECT_EQ(heldTool.defaultAction(), nullptr);
    EXPECT_FALSE(toolRepeating.isDown());
    EXPECT_FALSE(toolHeld.autoRepeat());
    {
        // Held down without repeating, a push button is given a menu as ever:
        // nothing presses it again.
        CComPtr<IDispatch> heldPlainX = Make(u"QPushButton", &heldPlain);
        std::unique_ptr<Result> given;
        gui_test::OnHostThread(
            [&] { given = std::make_unique<Result>(Call(heldPlainX, "QPushButton_setMenu", {Obj(popupX)})); });
        EXPECT_EQ(given->hr, S_OK);
        EXPECT_EQ(heldPlain.menu(), &popup);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    doomedX.Release();
    doomedChildX.Release();
    delete doomed;  // its posted deletion goes with it

    // Hidden again, the dialog runs its loop as ever.
    shown.hide();
    auto r = Blocking(Make(u"QDialog", &shown), "QDialog_exec", {}, [&](QWidget* modal) {
        EXPECT_EQ(modal, &shown);
        static_cast<QDialog*>(modal)->done(3);
    });
    EXPECT_EQ(r->hr, S_OK);
    EXPECT_EQ(Num(*r), 3);
}

// A member runs its own class's implementation: hidden by a "QWidget"
// exposer's setVisible, a dialog would skip its own, which ends its modal
// loop, and exec would never return. Refused while the loop runs, saying
// which members hide it as its class does; those end the loop. Outside a
// loop, and shown, the base member answers as ever.
TEST(BlockingMembers, ABaseLevelHideOfADialogInItsLoopIsRefused)
{
    QDialog dialog;
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    const struct {
        QDialog* dialog;
        const char16_t* type;  // the dialog's own level
        const char* member;    // what ends the loop
        std::vector<VARIANT> args;
    } ends[] = {
        {&dialog, u"QDialog", "QDialog_setVisible", {I4(0)}},
        {&dialog, u"QWidget", "QWidget_hide", {}},
        {&files, u"QDialog", "QDialog_setVisible", {I4(0)}},
        {&files, u"QWidget", "QWidget_close_2", {}},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.member);
        CComPtr<IDispatch> own = Make(u"QDialog", end.dialog), base = Make(u"QWidget", end.dialog);
        CComPtr<IDispatch> ender = Make(end.type, end.dialog);
        auto r = Blocking(own, "QDialog_exec", {}, [&](QWidget* modal) {
            EXPECT_EQ(modal, end.dialog);
            const Result hidden = Call(base, "QWidget_setVisible", {I4(0)});
            EXPECT_EQ(hidden.hr, E_INVALIDARG);
            const QString why = QString::fromStdU16String(hidden.description);
            EXPECT_TRUE(why.startsWith("QWidget_setVisible: the dialog's modal loop runs")) << why.toStdString();
            EXPECT_TRUE(why.contains("QDialog_setVisible") && why.contains("QWidget_hide")) << why.toStdString();
            EXPECT_TRUE(modal->isVisible());
            // Shown again at the base level: nothing to end, nothing refused.
            EXPECT_EQ(Call(base, "QWidget_setVisible", {I4(1)}).hr, S_OK);
            EXPECT_EQ(Call(ender, end.member, end.args).hr, S_OK);
        });
        EXPECT_EQ(r->hr, S_OK);
        EXPECT_EQ(Num(*r), 0);
        EXPECT_FALSE(end.dialog->isVisible());
    }
    // No loop: hidden and shown through the base member.
    CComPtr<IDispatch> base = Make(u"QWidget", &dialog);
    dialog.show();
    EXPECT_EQ(Call(base, "QWidget_setVisible", {I4(0)}).hr, S_OK);
    EXPECT_FALSE(dialog.isVisible());
    dialog.open();
    EXPECT_EQ(Call(base, "QWidget_setVisible", {I4(0)}).hr, S_OK);
    EXPECT_FALSE(dialog.isVisible());
}

// A hidden file dialog under a parent is made on screen as the parent of a
// font dialog. A tool bar's widget action takes a widget from its parent
// first: Qt then no longer counts that window as made, and puts the dialog
// into the bar keeping its platform window, hung under the bar's window's.
// Deleted with that window (the application deletes the main window the bar
// has left), it was read again as the bar gave the dialog back (clear): a
// crash in plain Qt too. Refused; the same dialog made on screen anew as a
// window of no parent is taken in and given back as Qt does.
TEST(BlockingMembers, AWindowTakenFromItsParentKeepsNoPlatformWindowIntoABar)
{
    QWidget holder;
    QPointer<QFileDialog> files = new QFileDialog(&holder);
    files->setOption(QFileDialog::DontUseNativeDialog);
    auto* first = new QMainWindow;
    QMainWindow second;
    first->show();
    second.show();
    auto* bar = new QToolBar;
    CComPtr<IDispatch> filesX = Make(u"QWidget", files.data()), barX = Make(u"QToolBar", bar);
    CComPtr<IDispatch> firstX = Make(u"QMainWindow", first), secondX = Make(u"QMainWindow", &second);
    LONG ok = 1;
    auto font = Blocking(Make(u"QFontDialog", nullptr), "QFontDialog_getFont_3", {RefI4(&ok), Obj(filesX)},
                         [](QWidget* m) { m->close(); });
    EXPECT_EQ(font->hr, S_OK);
    ASSERT_NE(files->windowHandle(), nullptr);
    gui_test::OnHostThread([&] {
        EXPECT_EQ(Call(firstX, "QMainWindow_addToolBar", {Obj(barX)}).hr, S_OK);
        const Result added = Call(barX, "QToolBar_addWidget", {Obj(filesX)});
        EXPECT_EQ(added.hr, E_INVALIDARG);
        const QString why = QString::fromStdU16String(added.description);
        EXPECT_TRUE(why.startsWith("QToolBar_addWidget: the widget's platform window")) << why.toStdString();
        // The same by hand: taken from its parent it stays a window, then made a child.
        EXPECT_EQ(Call(filesX, "QWidget_setParent", {Obj(nullptr)}).hr, S_OK);
        EXPECT_EQ(Call(filesX, "QWidget_setParent", {Obj(barX)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(secondX, "QMainWindow_addToolBar", {Obj(barX)}).hr, S_OK);
    });
    delete first;
    gui_test::OnHostThread([&] { EXPECT_EQ(Call(barX, "QToolBar_clear").hr, S_OK); });
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->isWindow());
    // Shown, the window is made on screen anew: the bar takes it, Qt deleting
    // that platform window, and gives it back as a window.
    files->show();
    files->hide();
    gui_test::OnHostThread([&] {
        EXPECT_EQ(Call(barX, "QToolBar_addWidget", {Obj(filesX)}).hr, S_OK);
        EXPECT_EQ(Call(barX, "QToolBar_clear").hr, S_OK);
    });
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->isWindow());
    delete bar;  // with its action, which deletes the dialog it keeps
    EXPECT_FALSE(files);
}

// An input dialog made with the flags of a window's kind (none: Qt's dialog)
// is the modal window, under any parent.
TEST(BlockingMembers, InputDialogsOfEveryWindowKindRunUntilClosed)
{
    static QString title("Kind"), label("Text:");
    static Qt::WindowFlags flags;
    LONG ok = 0;
    QWidget shown, hidden;
    shown.show();
    CComPtr<IDispatch> input = Make(u"QInputDialog", nullptr), flagsX = Make(u"Qt::WindowFlags", &flags);
    CComPtr<IDispatch> tx = Str(&title), lx = Str(&label);
    const struct {
        Qt::WindowFlags flags;
        Qt::WindowType kind;  // of the dialog Qt makes
    } kinds[] = {
        {Qt::Widget, Qt::Dialog},
        {Qt::Window, Qt::Window},
        {Qt::Dialog, Qt::Dialog},
        {Qt::Tool, Qt::Tool},
        {Qt::Popup, Qt::Popup},
        {Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, Qt::Window},
    };
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &shown, &hidden}) {
        CComPtr<IDispatch> parentX = Make(u"QWidget", parent);
        for (const auto& k : kinds) {
            SCOPED_TRACE(int(k.flags));
            flags = k.flags;
            ok = 1;
            auto r = Blocking(input, "QInputDialog_getText",
                              {Obj(parentX), Obj(tx), Obj(lx), I4(QLineEdit::Normal), Obj(lx), RefI4(&ok), Obj(flagsX)},
                              [&](QWidget* m) {
                                  EXPECT_EQ(m->windowType(), k.kind);
                                  EXPECT_EQ(m->parentWidget(), parent);
                                  static_cast<QDialog*>(m)->reject();
                              });
            EXPECT_EQ(r->hr, S_OK);
            EXPECT_EQ(ok, 0);
        }
    }
}

// A button's menu that is a popup runs its loop, which closing the popup ends.
// A tool button with no menu given (or given none again) shows its own actions
// in a popup Qt makes under it.
TEST(BlockingMembers, ButtonMenusRunUntilClosed)
{
    QToolButton tool, ofActions, menuTakenBack;
    QPushButton push;
    QMenu toolMenu, pushMenu, takenBack;
    toolMenu.addAction(QStringLiteral("One"));
    pushMenu.addAction(QStringLiteral("Two"));
    tool.setMenu(&toolMenu);
    push.setMenu(&pushMenu);
    QAction three(QStringLiteral("Three")), four(QStringLiteral("Four"));
    ofActions.addAction(&three);
    menuTakenBack.setMenu(&takenBack);
    menuTakenBack.setMenu(nullptr);
    menuTakenBack.addAction(&four);
    const struct {
        CComPtr<IDispatch> d;
        const char* member;
        QMenu* menu;  // null: one Qt makes under the button
        QWidget* button;
    } rows[] = {
        {Make(u"QToolButton", &tool), "QToolButton_showMenu", &toolMenu, &tool},
        {Make(u"QPushButton", &push), "QPushButton_showMenu", &pushMenu, &push},
        {Make(u"QPushButton", &push), "QAbstractButton_click", &pushMenu, &push},
        {Make(u"QToolButton", &ofActions), "QToolButton_showMenu", nullptr, &ofActions},
        {Make(u"QToolButton", &menuTakenBack), "QToolButton_showMenu", nullptr, &menuTakenBack},
    };
    for (const auto& r : rows) {
        auto result = Blocking(r.d, r.member, {}, [&](QWidget* popup) {
            if (r.menu) EXPECT_EQ(popup, r.menu) << r.member;
            else EXPECT_TRUE(qobject_cast<QMenu*>(popup) && popup->parentWidget() == r.button) << r.member;
            popup->close();
        });
        EXPECT_EQ(result->hr, S_OK) << r.member;
        if (r.menu) EXPECT_FALSE(r.menu->isVisible()) << r.member;
    }
}

struct BoxCase {
    const char* member;
    std::function<std::vector<VARIANT>(IDispatch* parent)> args;
    std::function<void(QWidget*)> act;
    double expected;
};

TEST(BlockingMembers, MessageBoxStaticsReturnTheButtonClicked)
{
    static QString title("Title"), text("Proceed?"), a("A"), b("B"), c("C");
    static QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    // The statics read no instance: every call goes through an exposer over null.
    CComPtr<IDispatch> box = Make(u"QMessageBox", nullptr);
    CComPtr<IDispatch> flags = Make(u"QFlags<enum QMessageBox::StandardButton>", &yesNo);
    // Argument exposers live as long as the calls that take them.
    CComPtr<IDispatch> tx = Str(&title), xx = Str(&text), ax = Str(&a), bx = Str(&b), cx = Str(&c);
    auto strings = [&](IDispatch* p, std::vector<VARIANT> rest) {
        std::vector<VARIANT> v{Obj(p), Obj(tx), Obj(xx)};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    const std::vector<BoxCase> cases = {
        {"QMessageBox_question", [&](IDispatch* p) { return strings(p, {Obj(flags), I4(QMessageBox::Yes)}); },
         [](QWidget* m) {
             // The closer works through the plug-in: the box's text and its No button.
             CComPtr<IDispatch> mb = Make(u"QMessageBox", m);
             Result t = Call(mb, "QMessageBox_text");
             EXPECT_EQ(TextOf(t.Dispatch()), "Proceed?");
             Result no = Call(mb, "QMessageBox_button", {I4(QMessageBox::No)});
             ASSERT_EQ(no.hr, S_OK);
             As<QAbstractButton>(no.Dispatch())->click();
         },
         double(QMessageBox::No)},
        {"QMessageBox_warning", [&](IDispatch* p) { return strings(p, {Obj(flags), I4(QMessageBox::No)}); },
         [](QWidget* m) { ClickText(m, "Yes"); }, double(QMessageBox::Yes)},
        {"QMessageBox_critical_3", [&](IDispatch* p) { return strings(p, {Obj(flags), I4(QMessageBox::Yes)}); },
         [](QWidget* m) { ClickText(m, "No"); }, double(QMessageBox::No)},
        {"QMessageBox_information_3", [&](IDispatch* p) { return strings(p, {Obj(flags), I4(QMessageBox::Yes)}); },
         [](QWidget* m) { ClickText(m, "Yes"); }, double(QMessageBox::Yes)},
        {"QMessageBox_critical_4", [&](IDispatch* p) { return strings(p, {I4(QMessageBox::Ok), I4(QMessageBox::NoButton)}); },
         [](QWidget* m) { ClickText(m, "OK"); }, double(QMessageBox::Ok)},
        // Ended without a button: Qt's answer is no button.
        {"QMessageBox_question_4", [&](IDispatch* p) { return strings(p, {I4(QMessageBox::Yes), I4(QMessageBox::No)}); },
         [](QWidget* m) { static_cast<QDialog*>(m)->reject(); }, double(QMessageBox::NoButton)},
        {"QMessageBox_information_4", [&](IDispatch* p) { return strings(p, {I4(QMessageBox::Ok), I4(QMessageBox::Cancel)}); },
         [](QWidget* m) { ClickText(m, "Cancel"); }, double(QMessageBox::Cancel)},
        {"QMessageBox_question_4", [&](IDispatch* p) { return strings(p, {I4(QMessageBox::Save), I4(QMessageBox::Discard)}); },
         [](QWidget* m) { ClickText(m, "Discard"); }, double(QMessageBox::Discard)},
        {"QMessageBox_warning_4", [&](IDispatch* p) { return strings(p, {I4(QMessageBox::Retry), I4(QMessageBox::Abort)}); },
         [](QWidget* m) { ClickText(m, "Retry"); }, double(QMessageBox::Retry)},
        // The old forms: button codes, or three button texts and their numbers.
        {"QMessageBox_information_2", [&](IDispatch* p) { return strings(p, {Int(QMessageBox::Ok), Int(QMessageBox::Cancel), Int(0)}); },
         [](QWidget* m) { ClickText(m, "Cancel"); }, double(QMessageBox::Cancel)},
        {"QMessageBox_question_2", [&](IDispatch* p) { return strings(p, {Int(QMessageBox::Yes), Int(QMessageBox::No), Int(0)}); },
         [](QWidget* m) { ClickText(m, "Yes"); }, double(QMessageBox::Yes)},
        {"QMessageBox_critical_2", [&](IDispatch* p) { return strings(p, {Int(QMessageBox::Ok), Int(0), Int(0)}); },
         [](QWidget* m) { ClickText(m, "OK"); }, double(QMessageBox::Ok)},
        {"QMessageBox_warning_2", [&](IDispatch* p) { return strings(p, {Int(QMessageBox::Ok), Int(QMessageBox::Abort), Int(0)}); },
         [](QWidget* m) { ClickText(m, "Abort"); }, double(QMessageBox::Abort)},
        {"QMessageBox_warning_3", [&](IDispatch* p) { return strings(p, {Obj(ax), Obj(bx), Obj(cx), Int(0), Int(2)}); },
         [](QWidget* m) { ClickText(m, "B"); }, 1},
        {"QMessageBox_question_3", [&](IDispatch* p) { return strings(p, {Obj(ax), Obj(bx), Obj(cx), Int(0), Int(2)}); },
         [](QWidget* m) { ClickText(m, "C"); }, 2},
        {"QMessageBox_critical", [&](IDispatch* p) { return strings(p, {Obj(ax), Obj(bx), Obj(cx), Int(0), Int(2)}); },
         [](QWidget* m) { ClickText(m, "A"); }, 0},
        {"QMessageBox_information", [&](IDispatch* p) { return strings(p, {Obj(ax), Obj(bx), Obj(cx), Int(0), Int(2)}); },
         [](QWidget* m) { ClickText(m, "C"); }, 2},
    };
    QWidget parent;
    for (const BoxCase& k : cases) {
        SCOPED_TRACE(k.member);
        // A null parent from an exposer over null, and a real one.
        for (QWidget* p : {static_cast<QWidget*>(nullptr), &parent}) {
            CComPtr<IDispatch> pd = Make(u"QWidget", p);
            QWidget* seenParent = &parent;
            auto r = Blocking(box, k.member, k.args(pd), [&](QWidget* m) {
                seenParent = m->parentWidget();
                EXPECT_EQ(m->windowTitle(), title);
                k.act(m);
            });
            EXPECT_EQ(r->hr, S_OK);
            EXPECT_EQ(Num(*r), k.expected);
            EXPECT_EQ(seenParent, p);
        }
    }
}

TEST(BlockingMembers, AboutBoxesReturnWhenClosed)
{
    static QString title("About"), text("Version 1");
    CComPtr<IDispatch> box = Make(u"QMessageBox", nullptr);
    CComPtr<IDispatch> none = Make(u"QWidget", nullptr);
    auto r = Blocking(box, "QMessageBox_about", {Obj(none), Obj(Str(&title)), Obj(Str(&text))}, [](QWidget* m) {
        CComPtr<IDispatch> mb = Make(u"QMessageBox", m);
        EXPECT_EQ(TextOf(Call(mb, "QMessageBox_text").Dispatch()), "Version 1");
        EXPECT_EQ(Call(mb, "QDialog_accept").hr, S_OK);
    });
    EXPECT_EQ(r->hr, S_OK);
    auto q = Blocking(box, "QMessageBox_aboutQt", {Obj(none), Obj(Str(&title))},
                      [](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    EXPECT_EQ(q->hr, S_OK);
}

// Sets the input dialog's value and accepts, or rejects.
struct InputCase {
    const char* what;
    std::function<std::vector<VARIANT>(IDispatch* none, LONG* ok)> args;
    std::function<void(QInputDialog*)> act;  // null: rejected
    std::function<bool(const Result&)> check;
};

TEST(BlockingMembers, InputDialogGettersReturnTheValueAndTheOkFlagWhole)
{
    static QString title("Input"), label("Value:"), text("start"), empty;
    static QStringList items{"a", "b", "c"};
    static Qt::WindowFlags noFlags;
    CComPtr<IDispatch> dialog = Make(u"QInputDialog", nullptr);
    CComPtr<IDispatch> flags = Make(u"Qt::WindowFlags", &noFlags);
    CComPtr<IDispatch> tx = Str(&title), lx = Str(&label), sx = Str(&text), ex = Str(&empty);
    CComPtr<IDispatch> ix = Make(u"QStringList", &items);
    auto head = [&](IDispatch* none) { return std::vector<VARIANT>{Obj(none), Obj(tx), Obj(lx)}; };
    auto item = [&](IDispatch* none, LONG* ok) {
        auto v = head(none);
        v.insert(v.end(), {Obj(ix), Int(0), I4(-1), RefI4(ok), Obj(flags)});
        return v;
    };
    const std::vector<InputCase> cases = {
        {"item b chosen", item,
         [](QInputDialog* d) {
             // From inside the loop, through the plug-in, on the dialog's QDialog level.
             d->setTextValue("b");
             EXPECT_EQ(Call(Make(u"QInputDialog", d), "QDialog_accept").hr, S_OK);
         },
         [](const Result& r) { return TextOf(r.Dispatch()) == "b"; }},
        {"item cancelled", item, nullptr, [](const Result& r) { return TextOf(r.Dispatch()) == "a"; }},
        {"text typed",
         [&](IDispatch* none, LONG* ok) {
             auto v = head(none);
             v.insert(v.end(), {I4(QLineEdit::Normal), Obj(sx), RefI4(ok), Obj(flags)});
             return v;
         },
         [](QInputDialog* d) {
             EXPECT_EQ(d->textValue(), "start");
             d->setTextValue("typed");
             d->accept();
         },
         [](const Result& r) { return TextOf(r.Dispatch()) == "typed"; }},
        {"text cancelled",
         [&](IDispatch* none, LONG* ok) {
             auto v = head(none);
             v.insert(v.end(), {I4(QLineEdit::Password), Obj(ex), RefI4(ok), Obj(flags)});
             return v;
         },
         nullptr, [](const Result& r) { return r.Dispatch() && TextOf(r.Dispatch()).empty(); }},
        {"double set",
         [&](IDispatch* none, LONG* ok) {
             auto v = head(none);
             v.insert(v.end(), {R8(1.5), R8(0), R8(10), Int(2), RefI4(ok), Obj(flags)});
             return v;
         },
         [](QInputDialog* d) {
             EXPECT_EQ(d->doubleValue(), 1.5);
             d->setDoubleValue(2.25);
             d->accept();
         },
         [](const Result& r) { return r.value.vt == VT_R8 && r.value.dblVal == 2.25; }},
    };
    const char* members[] = {"QInputDialog_getItem", "QInputDialog_getItem", "QInputDialog_getText",
                             "QInputDialog_getText", "QInputDialog_getDouble"};
    CComPtr<IDispatch> none = Make(u"QWidget", nullptr);
    for (size_t i = 0; i < cases.size(); ++i) {
        const InputCase& k = cases[i];
        SCOPED_TRACE(k.what);
        // All bits set but the low byte's: a byte-wide write would leave them.
        LONG ok = k.act ? LONG(0x7FFFFF00) : LONG(0x7FFFFF01);
        auto r = Blocking(dialog, members[i], k.args(none, &ok), [&](QWidget* m) {
            auto* d = qobject_cast<QInputDialog*>(m);
            ASSERT_NE(d, nullptr);
            if (k.act)
                k.act(d);
            else
                d->reject();
        });
        EXPECT_EQ(r->hr, S_OK);
        EXPECT_TRUE(k.check(*r));
        EXPECT_EQ(ok, k.act ? 1 : 0);
    }
}

TEST(BlockingMembers, FontAndColourDialogsReturnTheChoice)
{
    static QFont initial("DejaVu Sans", 12);
    static QColor red(Qt::red);
    CComPtr<IDispatch> fonts = Make(u"QFontDialog", nullptr);
    CComPtr<IDispatch> colours = Make(u"QColorDialog", nullptr);
    CComPtr<IDispatch> none = Make(u"QWidget", nullptr);
    CComPtr<IDispatch> font = Make(u"QFont", &initial);

    LONG ok = -256;
    auto f = Blocking(fonts, "QFontDialog_getFont_2", {RefI4(&ok), Obj(font), Obj(none)}, [](QWidget* m) {
        auto* d = qobject_cast<QFontDialog*>(m);
        ASSERT_NE(d, nullptr);
        QFont bigger = d->currentFont();
        bigger.setPointSize(14);
        d->setCurrentFont(bigger);
        d->accept();
    });
    ASSERT_EQ(f->hr, S_OK);
    EXPECT_EQ(Out<QFont>(*f)->pointSize(), 14);
    EXPECT_EQ(ok, 1);

    // The title as narrow text; cancelled, Qt hands back the initial font.
    ok = 1;
    auto g = Blocking(fonts, "QFontDialog_getFont_4", {RefI4(&ok), Obj(font), Obj(none), Text("Pick a font")},
                      [](QWidget* m) {
                          EXPECT_EQ(m->windowTitle(), "Pick a font");
                          static_cast<QDialog*>(m)->reject();
                      });
    ASSERT_EQ(g->hr, S_OK);
    EXPECT_EQ(*Out<QFont>(*g), initial);
    EXPECT_EQ(ok, 0);

    ok = 7;
    auto h = Blocking(fonts, "QFontDialog_getFont_3", {RefI4(&ok), Obj(none)},
                      [](QWidget* m) { static_cast<QDialog*>(m)->accept(); });
    EXPECT_EQ(h->hr, S_OK);
    EXPECT_EQ(ok, 1);

    auto c = Blocking(colours, "QColorDialog_getColor", {Obj(Make(u"QColor", &red)), Obj(none)}, [](QWidget* m) {
        auto* d = qobject_cast<QColorDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->currentColor(), QColor(Qt::red));
        d->setCurrentColor(Qt::blue);
        d->accept();
    });
    ASSERT_EQ(c->hr, S_OK);
    EXPECT_EQ(*Out<QColor>(*c), QColor(Qt::blue));

    ok = -256;
    auto rgba = Blocking(colours, "QColorDialog_getRgba", {UInt(0x80FF0000u), RefI4(&ok), Obj(none)},
                         [](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    EXPECT_EQ(rgba->hr, S_OK);
    EXPECT_EQ(Num(*rgba), double(0x80FF0000u));
    EXPECT_EQ(ok, 0);
}

TEST(BlockingMembers, FileDialogGettersReturnTheFilesChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString one = dir.filePath("one.txt"), two = dir.filePath("two.txt");
    for (const QString& path : {one, two}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static QString title("Files"), filter("Text (*.txt);;All (*)");
    QString start = dir.path(), selected("untouched");
    // The options as a host passes them: its own 32-bit integer under the flags type's name.
    static int32_t options = QFileDialog::DontUseNativeDialog;
    CComPtr<IDispatch> files = Make(u"QFileDialog", nullptr);
    CComPtr<IDispatch> none = Make(u"QWidget", nullptr);
    CComPtr<IDispatch> opts = Make(u"QFlags<enum QFileDialog::Option>", &options);
    CComPtr<IDispatch> tx = Str(&title), dx = Str(&start), fx = Str(&filter), sx = Str(&selected);
    CComPtr<IDispatch> nx = Make(u"QString", nullptr);  // no selected-filter string: Qt gets null
    auto args = [&](bool withFilter) {
        return std::vector<VARIANT>{Obj(none), Obj(tx), Obj(dx), Obj(fx), Obj(withFilter ? sx : nx), Obj(opts)};
    };
    auto choose = [](const QStringList& names) {
        return [names](QWidget* m) {
            auto* d = qobject_cast<QFileDialog*>(m);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
            QStringList quoted;
            for (const QString& n : names) quoted << '"' + QFileInfo(n).fileName() + '"';
            d->selectFile(names.size() == 1 ? names[0] : quoted.join(' '));
            static_cast<QDialog*>(d)->accept();
        };
    };

    auto open = Blocking(files, "QFileDialog_getOpenFileName", args(true), choose({one}));
    ASSERT_EQ(open->hr, S_OK);
    EXPECT_EQ(QDir::cleanPath(*Out<QString>(*open)), QDir::cleanPath(one));
    EXPECT_EQ(selected, "Text (*.txt)");  // Qt wrote the filter into the script's string

    auto many = Blocking(files, "QFileDialog_getOpenFileNames", args(false), choose({one, two}));
    ASSERT_EQ(many->hr, S_OK);
    EXPECT_EQ(Out<QStringList>(*many)->size(), 2);

    const QString fresh = dir.filePath("new.txt");
    auto save = Blocking(files, "QFileDialog_getSaveFileName", args(false), choose({fresh}));
    ASSERT_EQ(save->hr, S_OK);
    EXPECT_EQ(QDir::cleanPath(*Out<QString>(*save)), QDir::cleanPath(fresh));

    // A start that names a file: the dialog opens in its folder with that name to be saved.
    QString named = dir.filePath("named.txt");
    CComPtr<IDispatch> namedX = Str(&named);
    auto prefilled = Blocking(files, "QFileDialog_getSaveFileName", {Obj(none), Obj(tx), Obj(namedX), Obj(fx), Obj(nx), Obj(opts)},
                              [](QWidget* m) { static_cast<QDialog*>(m)->accept(); });
    ASSERT_EQ(prefilled->hr, S_OK);
    EXPECT_EQ(QDir::cleanPath(*Out<QString>(*prefilled)), QDir::cleanPath(named));

    auto cancelled = Blocking(files, "QFileDialog_getSaveFileName", args(false),
                              [](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    ASSERT_EQ(cancelled->hr, S_OK);
    EXPECT_TRUE(Out<QString>(*cancelled)->isEmpty());

    auto folder = Blocking(files, "QFileDialog_getExistingDirectory",
                           {Obj(none), Obj(tx), Obj(dx), Obj(opts)},
                           [](QWidget* m) { static_cast<QDialog*>(m)->accept(); });
    ASSERT_EQ(folder->hr, S_OK);
    EXPECT_EQ(QDir::cleanPath(*Out<QString>(*folder)), QDir::cleanPath(start));
}

// A static's dialog is a child of the parent it is given: the parent deleted
// inside the modal loop, at once or by a deferred deletion of its window that
// the loop runs, takes the dialog with it. Each call then returns as if the
// dialog were rejected (an ok flag written false) and writes nothing else.
struct GoneCase {
    IDispatch* d;
    const char* member;
    std::function<std::vector<VARIANT>(IDispatch* parent)> args;
    std::function<void(const Result&)> check;
    bool okFlag;
};

TEST(BlockingMembers, StaticDialogsReturnWhenTheLoopDeletesTheirParent)
{
    static QFont initial("DejaVu Sans", 12);
    static QColor red(Qt::red);
    static QString title("Title"), text("Text"), a("A"), b("B"), start(QDir::tempPath()), filter("All (*)"),
        selected;
    static QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    static QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    static QStringList items{"a", "b"};
    static Qt::WindowFlags noFlags;
    LONG ok = 0;
    CComPtr<IDispatch> box = Make(u"QMessageBox", nullptr), fonts = Make(u"QFontDialog", nullptr);
    CComPtr<IDispatch> colours = Make(u"QColorDialog", nullptr), files = Make(u"QFileDialog", nullptr);
    CComPtr<IDispatch> input = Make(u"QInputDialog", nullptr);
    // Argument exposers live as long as the calls that take them.
    CComPtr<IDispatch> font = Make(u"QFont", &initial), colour = Make(u"QColor", &red);
    CComPtr<IDispatch> tx = Str(&title), xx = Str(&text), ax = Str(&a), bx = Str(&b), dx = Str(&start),
                       fx = Str(&filter), sx = Str(&selected);
    CComPtr<IDispatch> flags = Make(u"QFlags<enum QMessageBox::StandardButton>", &yesNo);
    CComPtr<IDispatch> opts = Make(u"QFlags<enum QFileDialog::Option>", &options);
    CComPtr<IDispatch> noFlagsX = Make(u"Qt::WindowFlags", &noFlags), itemsX = Make(u"QStringList", &items);
    auto texts = [&](IDispatch* p, std::vector<VARIANT> rest) {
        std::vector<VARIANT> v{Obj(p), Obj(tx), Obj(xx)};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    auto fileArgs = [&](IDispatch* p) { return std::vector<VARIANT>{Obj(p), Obj(tx), Obj(dx), Obj(fx), Obj(sx), Obj(opts)}; };
    auto initialFont = [](const Result& r) { EXPECT_EQ(*Out<QFont>(r), initial); };
    auto number = [](double n) { return [n](const Result& r) { EXPECT_EQ(Num(r), n); }; };
    auto noText = [](const Result& r) { EXPECT_TRUE(Out<QString>(r)->isEmpty()); };
    const std::vector<GoneCase> cases = {
        {fonts, "QFontDialog_getFont", [&](IDispatch* p) { return std::vector<VARIANT>{RefI4(&ok), Obj(font), Obj(p), Obj(tx)}; },
         initialFont, true},
        {fonts, "QFontDialog_getFont_2", [&](IDispatch* p) { return std::vector<VARIANT>{RefI4(&ok), Obj(font), Obj(p)}; },
         initialFont, true},
        {fonts, "QFontDialog_getFont_3", [&](IDispatch* p) { return std::vector<VARIANT>{RefI4(&ok), Obj(p)}; },
         [](const Result& r) { EXPECT_EQ(*Out<QFont>(r), QFont()); }, true},
        {fonts, "QFontDialog_getFont_4",
         [&](IDispatch* p) { return std::vector<VARIANT>{RefI4(&ok), Obj(font), Obj(p), Text("Pick a font")}; },
         initialFont, true},
        {colours, "QColorDialog_getColor", [&](IDispatch* p) { return std::vector<VARIANT>{Obj(colour), Obj(p)}; },
         [](const Result& r) { EXPECT_FALSE(Out<QColor>(r)->isValid()); }, false},
        {colours, "QColorDialog_getRgba",
         [&](IDispatch* p) { return std::vector<VARIANT>{UInt(0x80FF0000u), RefI4(&ok), Obj(p)}; },
         number(double(0x80FF0000u)), true},
        {files, "QFileDialog_getOpenFileName", fileArgs, noText, false},
        {files, "QFileDialog_getOpenFileNames", fileArgs,
         [](const Result& r) { EXPECT_TRUE(Out<QStringList>(r)->isEmpty()); }, false},
        {files, "QFileDialog_getSaveFileName", fileArgs, noText, false},
        {files, "QFileDialog_getExistingDirectory",
         [&](IDispatch* p) { return std::vector<VARIANT>{Obj(p), Obj(tx), Obj(dx), Obj(opts)}; }, noText, false},
        // Each form of message box: standard buttons (no button), button codes
        // (none), button texts (no number: none of them was clicked).
        {box, "QMessageBox_question", [&](IDispatch* p) { return texts(p, {Obj(flags), I4(QMessageBox::Yes)}); },
         number(QMessageBox::NoButton), false},
        {box, "QMessageBox_warning_4", [&](IDispatch* p) { return texts(p, {I4(QMessageBox::Retry), I4(QMessageBox::Abort)}); },
         number(QMessageBox::NoButton), false},
        // A default button outside the buttons: Qt falls back on the button codes.
        {box, "QMessageBox_information_3", [&](IDispatch* p) { return texts(p, {Obj(flags), I4(QMessageBox::Ok)}); },
         number(QMessageBox::NoButton), false},
        {box, "QMessageBox_critical_2",
         [&](IDispatch* p) { return texts(p, {Int(QMessageBox::Ok), Int(QMessageBox::Cancel), Int(0)}); },
         number(QMessageBox::NoButton), false},
        {box, "QMessageBox_question_3", [&](IDispatch* p) { return texts(p, {Obj(ax), Obj(bx), Obj(ax), Int(0), Int(1)}); },
         number(-1), false},
        // Qt's own dialogs on the heap.
        {box, "QMessageBox_about", [&](IDispatch* p) { return texts(p, {}); }, [](const Result&) {}, false},
        {input, "QInputDialog_getItem",
         [&](IDispatch* p) {
             return std::vector<VARIANT>{Obj(p), Obj(tx), Obj(xx), Obj(itemsX), Int(1), I4(-1), RefI4(&ok), Obj(noFlagsX)};
         },
         [](const Result& r) { EXPECT_EQ(TextOf(r.Dispatch()), "b"); }, true},  // Qt's: the current item
    };
    for (const GoneCase& k : cases) {
        for (bool deferred : {false, true}) {
            SCOPED_TRACE(std::string(k.member) + (deferred ? ", its window's deletion deferred" : ", deleted at once"));
            QPointer<QWidget> window = new QWidget;
            QPointer<QWidget> parent = new QSlider(window);
            CComPtr<IDispatch> px = Make(u"QWidget", parent);
            ok = 0x7FFFFF01;
            selected = "untouched";
            QWidget* seenParent = nullptr;
            auto r = Blocking(k.d, k.member, k.args(px), [&](QWidget* m) {
                seenParent = m->parentWidget();
                if (deferred)
                    window->deleteLater();
                else
                    delete parent;
            });
            ASSERT_EQ(r->hr, S_OK);
            k.check(*r);
            EXPECT_NE(seenParent, nullptr);
            EXPECT_TRUE(parent.isNull());
            EXPECT_EQ(window.isNull(), deferred);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            if (k.okFlag) {
                EXPECT_EQ(ok, 0);
            }
            EXPECT_EQ(selected, "untouched");
            px.Release();
            delete window;
        }
    }
}

}  // namespace
