// Application services: clipboard, tool tips, what's-this mode, URL handlers,
// the tray icon and the session manager, called from a host thread. Every
// test puts back what it changes.
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWhatsThis>

#include "dialog_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Takes the address of the caller's string, not a copy, so the string has to outlive the call that
// uses the exposer. The tests keep theirs in locals declared before the FromHost block.
CComPtr<IDispatch> Str(QString* s) { return Make(u"QString", s); }

TEST(ServiceMembers, ClipboardTextAndImages)
{
    QClipboard* clipboard = QApplication::clipboard();
    // Read before anything is written, because the steps below replace the clipboard's content;
    // the last statement of the test puts this text back.
    const QString saved = clipboard->text();
    CComPtr<IDispatch> c = Make(u"QClipboard", clipboard);
    QString text("copied"), subtype("plain");
    // Width and height differ, so a result with the two swapped would fail the size checks. A new
    // QImage has undefined pixels until it is filled.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    FromHost([&] {
        EXPECT_EQ(Call(c, "QClipboard_setText", {Obj(Str(&text)), I4(QClipboard::Clipboard)}).hr, S_OK);
        // The _2 overload takes the mode alone, while the one without a suffix also takes a
        // subtype.
        EXPECT_EQ(TextOf(Call(c, "QClipboard_text_2", {I4(QClipboard::Clipboard)}).Dispatch()), "copied");
        // The subtype argument is the script's own string: Qt may write it.
        EXPECT_EQ(TextOf(Call(c, "QClipboard_text", {Obj(Str(&subtype)), I4(QClipboard::Clipboard)}).Dispatch()), "copied");
        EXPECT_EQ(subtype, "plain");
        // Who owns the clipboard, and which modes exist, depends on the platform. The test
        // therefore asks only for a proper boolean, 0 or 1, and not for a particular answer.
        const double owns = Num(Call(c, "QClipboard_ownsClipboard"));
        EXPECT_TRUE(owns == 0 || owns == 1);
        for (const char* b : {"QClipboard_ownsSelection", "QClipboard_ownsFindBuffer", "QClipboard_supportsSelection",
                              "QClipboard_supportsFindBuffer"}) {
            const double v = Num(Call(c, b));
            EXPECT_TRUE(v == 0 || v == 1) << b;
        }
        // A mode the platform lacks, or none at all, reads nothing.
        EXPECT_EQ(TextOf(Call(c, "QClipboard_text_2", {I4(77)}).Dispatch()), "");
        EXPECT_EQ(Call(c, "QClipboard_setImage", {Obj(Make(u"QImage", &image)), I4(QClipboard::Clipboard)}).hr, S_OK);
        QImage* back = Out<QImage>(Call(c, "QClipboard_image", {I4(QClipboard::Clipboard)}));
        // A failed ASSERT returns from the lambda only, so the null pointer is not dereferenced
        // and the statement after FromHost that restores the text is still reached.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->size(), QSize(8, 6));
        // Only an image was set: Qt converts it when a pixmap is asked for, and the size stays 8
        // by 6.
        QPixmap* pixmap = Out<QPixmap>(Call(c, "QClipboard_pixmap", {I4(QClipboard::Clipboard)}));
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->size(), QSize(8, 6));
        EXPECT_EQ(Call(c, "QClipboard_clear", {I4(QClipboard::Clipboard)}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(c, "QClipboard_text_2", {I4(QClipboard::Clipboard)}).Dispatch()), "");
    });
    clipboard->setText(saved);
}

TEST(ServiceMembers, ToolTipsAndWhatsThisThroughExposersOverNull)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    // QToolTip and QWhatsThis have only static functions, so an exposer over null is enough to
    // call them.
    CComPtr<IDispatch> tips = Make(u"QToolTip", nullptr);
    CComPtr<IDispatch> help = Make(u"QWhatsThis", nullptr);
    CComPtr<IDispatch> w = Make(u"QWidget", &window);
    QPoint at(20, 20);
    QRect area(0, 0, 200, 100);
    QString tip("a tip"), other("another tip"), what("what this is");
    // The tool tip font and palette are shared by the whole application, so both are kept here for
    // the restore at the end.
    const QFont font = QToolTip::font();
    const QPalette palette = QToolTip::palette();
    QFont bigger = font;
    // Relative to the current size, so the new font always differs from the old one: 9 points
    // become 14, and a font sized in pixels, which reports -1, gets 4.
    bigger.setPointSize(font.pointSize() + 5);
    // A tip hides on any focus change: let the window's activation arrive first.
    ASSERT_TRUE(gui_test::PumpUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    FromHost([&] {
        EXPECT_EQ(Call(tips, "QToolTip_showText_2", {Obj(Make(u"QPoint", &at)), Obj(Str(&tip)), Obj(w)}).hr, S_OK);
    });
    // Asked of Qt directly, so the result does not rest on the members under test.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "a tip");
    FromHost([&] {
        // The point is in screen coordinates, but the rectangle is in the widget's own and covers
        // all of its 200 by 100 area. The new text shows that this call replaced the first tip.
        EXPECT_EQ(Call(tips, "QToolTip_showText", {Obj(Make(u"QPoint", &at)), Obj(Str(&other)), Obj(w), Obj(Make(u"QRect", &area))}).hr, S_OK);
    });
    EXPECT_EQ(QToolTip::text(), "another tip");
    FromHost([&] {
        EXPECT_EQ(Call(tips, "QToolTip_hideText").hr, S_OK);
        EXPECT_EQ(Call(tips, "QToolTip_setFont", {Obj(Make(u"QFont", &bigger))}).hr, S_OK);
        QFont* f = Out<QFont>(Call(tips, "QToolTip_font"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->pointSize(), bigger.pointSize());
        // A copy is changed, which leaves the saved palette intact for the restore.
        QPalette p = palette;
        p.setColor(QPalette::ToolTipBase, Qt::yellow);
        EXPECT_EQ(Call(tips, "QToolTip_setPalette", {Obj(Make(u"QPalette", &p))}).hr, S_OK);
        QPalette* back = Out<QPalette>(Call(tips, "QToolTip_palette"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->color(QPalette::ToolTipBase), QColor(Qt::yellow));

        EXPECT_EQ(Num(Call(help, "QWhatsThis_inWhatsThisMode")), 0);
        EXPECT_EQ(Call(help, "QWhatsThis_enterWhatsThisMode").hr, S_OK);
        EXPECT_EQ(Num(Call(help, "QWhatsThis_inWhatsThisMode")), 1);
        EXPECT_EQ(Call(help, "QWhatsThis_leaveWhatsThisMode").hr, S_OK);
        EXPECT_EQ(Num(Call(help, "QWhatsThis_inWhatsThisMode")), 0);
        // A null widget from an exposer over null.
        EXPECT_EQ(Call(help, "QWhatsThis_showText", {Obj(Make(u"QPoint", &at)), Obj(Str(&what)), Obj(Make(u"QWidget", nullptr))}).hr, S_OK);
        EXPECT_EQ(Call(help, "QWhatsThis_hideText").hr, S_OK);
    });
    // Done outside the lambda because a failed ASSERT in there skips its remaining steps. Hiding a
    // tip or leaving the mode a second time does nothing.
    QToolTip::hideText();
    QToolTip::setFont(font);
    QToolTip::setPalette(palette);
    QWhatsThis::leaveWhatsThisMode();
}

// Qt calls a URL handler by slot name through the meta-object, hence Q_OBJECT, the slot and the
// moc include at the end.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Keeps each URL in order of arrival, so a second delivery would show in the size.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(ServiceMembers, UrlsGoToTheHandlerSetForTheirScheme)
{
    UrlSink sink;
    // The registration refers to this local object, so it must be gone before the test returns.
    QDesktopServices::setUrlHandler("kvqttest", &sink, "open");
    CComPtr<IDispatch> desk = Make(u"QDesktopServices", nullptr);
    QUrl url("kvqttest:item/1");
    QString scheme("kvqttest");
    FromHost([&] {
        // The result is 1 because a handler is set for the scheme; the URL goes to the sink and
        // not to the desktop.
        EXPECT_EQ(Num(Call(desk, "QDesktopServices_openUrl", {Obj(Make(u"QUrl", &url))})), 1);
        EXPECT_EQ(Call(desk, "QDesktopServices_unsetUrlHandler", {Obj(Str(&scheme))}).hr, S_OK);
    });
    ASSERT_EQ(sink.opened.size(), 1);
    EXPECT_EQ(sink.opened[0], url);
    // Repeats the removal in case the member call failed; for a scheme without a handler it has no
    // effect.
    QDesktopServices::unsetUrlHandler("kvqttest");
}

TEST(ServiceMembers, TrayIconState)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    QIcon icon(pixmap);
    QSystemTrayIcon tray;
    QMenu menu;
    CComPtr<IDispatch> t = Make(u"QSystemTrayIcon", &tray);
    QString tip("tray tip");
    FromHost([&] {
        EXPECT_EQ(Call(t, "QSystemTrayIcon_setIcon", {Obj(Make(u"QIcon", &icon))}).hr, S_OK);
        QIcon* back = Out<QIcon>(Call(t, "QSystemTrayIcon_icon"));
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->isNull());
        EXPECT_EQ(Call(t, "QSystemTrayIcon_setToolTip", {Obj(Str(&tip))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(t, "QSystemTrayIcon_toolTip").Dispatch()), "tray tip");
        EXPECT_EQ(Call(t, "QSystemTrayIcon_setContextMenu", {Obj(Make(u"QMenu", &menu))}).hr, S_OK);
        // Compares addresses: the tray icon must hand back this very menu.
        EXPECT_EQ(InstanceOf(Call(t, "QSystemTrayIcon_contextMenu").Dispatch()), &menu);
        // Any nonzero value counts as true; -1 is also COM's VARIANT_TRUE.
        EXPECT_EQ(Call(t, "QSystemTrayIcon_setVisible", {I4(-1)}).hr, S_OK);
        EXPECT_EQ(Num(Call(t, "QSystemTrayIcon_isVisible")), 1);
        EXPECT_EQ(Call(t, "QSystemTrayIcon_hide").hr, S_OK);
        EXPECT_EQ(Num(Call(t, "QSystemTrayIcon_isVisible")), 0);
        EXPECT_EQ(Call(t, "QSystemTrayIcon_show").hr, S_OK);
        EXPECT_EQ(Num(Call(t, "QSystemTrayIcon_isVisible")), 1);
        EXPECT_EQ(Call(t, "QSystemTrayIcon_hide").hr, S_OK);
        // Where the icon sits is up to the platform, so only the presence of a rectangle is
        // checked.
        EXPECT_NE(Out<QRect>(Call(t, "QSystemTrayIcon_geometry")), nullptr);
        for (const char* s : {"QSystemTrayIcon_isSystemTrayAvailable", "QSystemTrayIcon_supportsMessages"}) {
            const double v = Num(Call(Make(u"QSystemTrayIcon", nullptr), s));
            EXPECT_TRUE(v == 0 || v == 1) << s;
        }
    });
    // The tray icon does not own its menu, and the menu, declared later, is destroyed first.
    // Detaching it leaves no reference to a dead menu.
    tray.setContextMenu(nullptr);
}

// No session manager can be made in a test process: its members are seen
// refusing an exposer without one.
TEST(ServiceMembers, SessionManagerMembersRefuseWithoutAManager)
{
    CComPtr<IDispatch> none = Make(u"QSessionManager", nullptr);
    QStringList command{"app", "-restore"};
    QString key("k");
    FromHost([&] {
        for (const char* m : {"QSessionManager_sessionId", "QSessionManager_sessionKey", "QSessionManager_restartCommand",
                              "QSessionManager_discardCommand"})
            EXPECT_EQ(Call(none, m).hr, E_POINTER) << m;
        for (const char* m : {"QSessionManager_allowsInteraction", "QSessionManager_allowsErrorInteraction",
                              "QSessionManager_isPhase2", "QSessionManager_restartHint"})
            EXPECT_EQ(Call(none, m).hr, E_POINTER) << m;
        for (const char* m : {"QSessionManager_cancel", "QSessionManager_release", "QSessionManager_requestPhase2"})
            EXPECT_EQ(Call(none, m).hr, E_POINTER) << m;
        // The arguments from here on are valid ones, so E_POINTER can only be about the absent
        // manager.
        EXPECT_EQ(Call(none, "QSessionManager_setRestartHint", {I4(QSessionManager::RestartNever)}).hr, E_POINTER);
        EXPECT_EQ(Call(none, "QSessionManager_setRestartCommand", {Obj(Make(u"QStringList", &command))}).hr, E_POINTER);
        EXPECT_EQ(Call(none, "QSessionManager_setDiscardCommand", {Obj(Make(u"QStringList", &command))}).hr, E_POINTER);
        EXPECT_EQ(Call(none, "QSessionManager_setManagerProperty", {Obj(Str(&key)), Obj(Str(&key))}).hr, E_POINTER);
        EXPECT_EQ(Call(none, "QSessionManager_setManagerProperty_2", {Obj(Str(&key)), Obj(Make(u"QStringList", &command))}).hr, E_POINTER);
        // The statics need no manager.
        Result tr = Call(none, "QSessionManager_tr", {Text("Save"), Text("")});
        // With no translation for it, tr returns the source text.
        EXPECT_EQ(TextOf(tr.Dispatch()), "Save");
    });
}

}  // namespace

#include "test_service_members.moc"
