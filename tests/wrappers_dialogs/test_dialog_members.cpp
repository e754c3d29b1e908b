// Dialog, progress, message box, button box, error message, splash screen and
// file and colour dialog members called from a host thread on GUI-thread objects.
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QtEndian>
#include <QtGui/QStandardItemModel>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QErrorMessage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "dialog_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

CComPtr<IDispatch> Str(QString* s) { return Make(u"QString", s); }

TEST(DialogMembers, DialogStateRoundTrips)
{
    QWidget outside;
    QDialog dialog;
    QWidget* extension = new QWidget;  // the dialog takes it
    CComPtr<IDispatch> d = Make(u"QDialog", &dialog);
    dialog.setParent(&outside, Qt::Dialog);  // still a window of its own
    FromHost([&] {
        // Any nonzero I4 is true; booleans come back as exactly 0 or 1.
        EXPECT_EQ(Call(d, "QDialog_setModal", {I4(2)}).hr, S_OK);
        EXPECT_EQ(Num(Call(d, "QWidget_isModal")), 1);
        EXPECT_EQ(Call(d, "QDialog_setSizeGripEnabled", {I4(-1)}).hr, S_OK);
        EXPECT_EQ(Num(Call(d, "QDialog_isSizeGripEnabled")), 1);
        EXPECT_EQ(Call(d, "QDialog_setResult", {Int(-5)}).hr, S_OK);
        EXPECT_EQ(Num(Call(d, "QDialog_result")), -5);
        EXPECT_EQ(Call(d, "QDialog_setOrientation", {I4(Qt::Vertical)}).hr, S_OK);
        EXPECT_EQ(Num(Call(d, "QDialog_orientation")), Qt::Vertical);
        Result none = Call(d, "QDialog_extension");
        EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);
        // The dialog itself, or a widget holding it, cannot become its extension.
        EXPECT_EQ(Call(d, "QDialog_setExtension", {Obj(d)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(d, "QDialog_setExtension", {Obj(Make(u"QWidget", &outside))}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(d, "QDialog_setExtension", {Obj(Make(u"QWidget", extension))}).hr, S_OK);
        EXPECT_EQ(InstanceOf(Call(d, "QDialog_extension").Dispatch()), extension);
        EXPECT_EQ(Call(d, "QDialog_setVisible", {I4(1)}).hr, S_OK);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Call(d, "QDialog_reject").hr, S_OK);
        EXPECT_EQ(Num(Call(d, "QDialog_result")), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_NE(Out<QSize>(Call(d, "QDialog_sizeHint")), nullptr);
        EXPECT_NE(Out<QSize>(Call(d, "QDialog_minimumSizeHint")), nullptr);
    });
    dialog.setParent(nullptr);
}

TEST(DialogMembers, ProgressDialogHasNoWidgetLevel)
{
    QProgressDialog progress;
    progress.setMinimumDuration(100000);
    CComPtr<IDispatch> p = Make(u"QProgressDialog", &progress);
    QString label("Copying"), cancel("Stop");
    FromHost([&] {
        EXPECT_EQ(Call(p, "QProgressDialog_setRange", {Int(10), Int(20)}).hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_minimum")), 10);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_maximum")), 20);
        EXPECT_EQ(Call(p, "QProgressDialog_setValue", {Int(15)}).hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_value")), 15);
        EXPECT_EQ(Call(p, "QProgressDialog_setLabelText", {Obj(Str(&label))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(p, "QProgressDialog_labelText").Dispatch()), "Copying");
        EXPECT_EQ(Call(p, "QProgressDialog_setCancelButtonText", {Obj(Str(&cancel))}).hr, S_OK);
        EXPECT_EQ(Call(p, "QProgressDialog_setAutoClose", {I4(0)}).hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_autoClose")), 0);
        EXPECT_EQ(Call(p, "QProgressDialog_setAutoReset", {I4(3)}).hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_autoReset")), 1);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_wasCanceled")), 0);
        EXPECT_EQ(Call(p, "QProgressDialog_cancel").hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_wasCanceled")), 1);
        EXPECT_EQ(Call(p, "QProgressDialog_setMinimumDuration", {Int(250)}).hr, S_OK);
        EXPECT_EQ(Num(Call(p, "QProgressDialog_minimumDuration")), 250);
        // A null bar is refused by Qt itself, the dialog keeps its own.
        EXPECT_EQ(Call(p, "QProgressDialog_setBar", {Obj(Make(u"QProgressBar", nullptr))}).hr, S_OK);
    });
    LPOLESTR name = const_cast<LPOLESTR>(u"QWidget_show");
    DISPID id = 0;
    EXPECT_EQ(p->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
}

TEST(DialogMembers, MessageBoxMembers)
{
    QMessageBox box;
    CComPtr<IDispatch> b = Make(u"QMessageBox", &box);
    QString text("Main"), info("More"), detail("Details"), title("Box"), custom("Custom");
    QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    FromHost([&] {
        EXPECT_EQ(Call(b, "QMessageBox_setText", {Obj(Str(&text))}).hr, S_OK);
        EXPECT_EQ(Call(b, "QMessageBox_setInformativeText", {Obj(Str(&info))}).hr, S_OK);
        EXPECT_EQ(Call(b, "QMessageBox_setDetailedText", {Obj(Str(&detail))}).hr, S_OK);
        EXPECT_EQ(Call(b, "QMessageBox_setWindowTitle", {Obj(Str(&title))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(b, "QMessageBox_text").Dispatch()), "Main");
        EXPECT_EQ(TextOf(Call(b, "QMessageBox_informativeText").Dispatch()), "More");
        EXPECT_EQ(TextOf(Call(b, "QMessageBox_detailedText").Dispatch()), "Details");
        EXPECT_EQ(Call(b, "QMessageBox_setIcon", {I4(QMessageBox::Warning)}).hr, S_OK);
        EXPECT_EQ(Num(Call(b, "QMessageBox_icon")), QMessageBox::Warning);
        EXPECT_NE(Out<QPixmap>(Call(b, "QMessageBox_iconPixmap")), nullptr);
        EXPECT_EQ(Call(b, "QMessageBox_setTextFormat", {I4(Qt::PlainText)}).hr, S_OK);
        EXPECT_EQ(Num(Call(b, "QMessageBox_textFormat")), Qt::PlainText);
        EXPECT_EQ(Call(b, "QMessageBox_setWindowModality", {I4(Qt::WindowModal)}).hr, S_OK);
        EXPECT_EQ(Call(b, "QMessageBox_setStandardButtons", {Obj(Make(u"QMessageBox::StandardButtons", &buttons))}).hr, S_OK);
        EXPECT_EQ(FlagBits(Call(b, "QMessageBox_standardButtons")), int(buttons));
        Result ok = Call(b, "QMessageBox_button", {I4(QMessageBox::Ok)});
        ASSERT_NE(InstanceOf(ok.Dispatch()), nullptr);
        EXPECT_EQ(Num(Call(b, "QMessageBox_standardButton", {Obj(ok.Dispatch())})), QMessageBox::Ok);
        EXPECT_EQ(InstanceOf(Call(b, "QMessageBox_button", {I4(QMessageBox::Help)}).Dispatch()), nullptr);
        Result added = Call(b, "QMessageBox_addButton_2", {Obj(Str(&custom)), I4(QMessageBox::ActionRole)});
        ASSERT_NE(InstanceOf(added.Dispatch()), nullptr);
        EXPECT_EQ(Call(b, "QMessageBox_setDefaultButton_2", {Obj(added.Dispatch())}).hr, S_OK);
        EXPECT_EQ(InstanceOf(Call(b, "QMessageBox_defaultButton").Dispatch()), InstanceOf(added.Dispatch()));
        EXPECT_EQ(Call(b, "QMessageBox_setEscapeButton", {I4(QMessageBox::Cancel)}).hr, S_OK);
        EXPECT_EQ(InstanceOf(Call(b, "QMessageBox_escapeButton").Dispatch()), box.button(QMessageBox::Cancel));
        EXPECT_EQ(Call(b, "QMessageBox_removeButton", {Obj(added.Dispatch())}).hr, S_OK);
        EXPECT_FALSE(box.buttons().contains(As<QAbstractButton>(added.Dispatch())));
        EXPECT_EQ(InstanceOf(Call(b, "QMessageBox_clickedButton").Dispatch()), nullptr);
        EXPECT_EQ(Call(b, "QMessageBox_setButtonText", {Int(QMessageBox::Ok), Obj(Str(&custom))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(b, "QMessageBox_buttonText", {Int(QMessageBox::Ok)}).Dispatch()), "Custom");
        EXPECT_NE(Out<QSize>(Call(b, "QMessageBox_sizeHint")), nullptr);
        Result std = Call(b, "QMessageBox_addButton_3", {I4(QMessageBox::Retry)});
        EXPECT_EQ(InstanceOf(std.Dispatch()), box.button(QMessageBox::Retry));
    });
}

TEST(DialogMembers, MessageBoxStaticIconThroughAnExposerOverNull)
{
    CComPtr<IDispatch> b = Make(u"QMessageBox", nullptr);
    FromHost([&] {
        QPixmap* p = Out<QPixmap>(Call(b, "QMessageBox_standardIcon_2", {I4(QMessageBox::Information)}));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->isNull());
        // An instance member through the same exposer has no object.
        EXPECT_EQ(Call(b, "QMessageBox_text").hr, E_POINTER);
    });
}

TEST(DialogMembers, ButtonBoxMembers)
{
    QWidget holder;
    QDialogButtonBox* box = new QDialogButtonBox(&holder);
    CComPtr<IDispatch> b = Make(u"QDialogButtonBox", box);
    QDialogButtonBox::StandardButtons two = QDialogButtonBox::Save | QDialogButtonBox::Close;
    QString apply("Apply now");
    QPushButton* own = new QPushButton("own", &holder);
    FromHost([&] {
        Result ok = Call(b, "QDialogButtonBox_addButton_3", {I4(QDialogButtonBox::Ok)});
        ASSERT_NE(InstanceOf(ok.Dispatch()), nullptr);
        EXPECT_EQ(InstanceOf(Call(b, "QDialogButtonBox_button", {I4(QDialogButtonBox::Ok)}).Dispatch()), InstanceOf(ok.Dispatch()));
        EXPECT_EQ(Num(Call(b, "QDialogButtonBox_buttonRole", {Obj(ok.Dispatch())})), QDialogButtonBox::AcceptRole);
        EXPECT_EQ(Num(Call(b, "QDialogButtonBox_standardButton", {Obj(ok.Dispatch())})), QDialogButtonBox::Ok);
        Result custom = Call(b, "QDialogButtonBox_addButton_2", {Obj(Str(&apply)), I4(QDialogButtonBox::ApplyRole)});
        ASSERT_NE(InstanceOf(custom.Dispatch()), nullptr);
        EXPECT_EQ(Num(Call(b, "QDialogButtonBox_buttonRole", {Obj(custom.Dispatch())})), QDialogButtonBox::ApplyRole);
        EXPECT_EQ(Call(b, "QDialogButtonBox_buttons").hr, E_NOINTERFACE);
        EXPECT_EQ(Call(b, "QDialogButtonBox_setCenterButtons", {I4(-1)}).hr, S_OK);
        EXPECT_EQ(Num(Call(b, "QDialogButtonBox_centerButtons")), 1);
        EXPECT_EQ(Call(b, "QDialogButtonBox_setOrientation", {I4(Qt::Vertical)}).hr, S_OK);
        EXPECT_EQ(Num(Call(b, "QDialogButtonBox_orientation")), Qt::Vertical);
        EXPECT_EQ(Call(b, "QDialogButtonBox_setStandardButtons", {Obj(Make(u"QFlags<enum QDialogButtonBox::StandardButton>", &two))}).hr, S_OK);
        EXPECT_EQ(box->standardButtons(), two);
        EXPECT_EQ(FlagBits(Call(b, "QDialogButtonBox_standardButtons")), int(two));
        // A temporary box with the argument as parent, gone again at once.
        const int children = holder.children().size();
        EXPECT_EQ(Call(b, "QDialogButtonBox_qt_check_for_QOBJECT_macro_QDialogButtonBox_", {Obj(Make(u"QWidget", &holder))}).hr, S_OK);
        EXPECT_EQ(Call(b, "QDialogButtonBox_qt_check_for_QOBJECT_macro_QDialogButtonBox_", {Obj(Make(u"QWidget", nullptr))}).hr, S_OK);
        EXPECT_EQ(holder.children().size(), children);
        EXPECT_EQ(Call(b, "QDialogButtonBox_clear").hr, S_OK);
        EXPECT_TRUE(box->buttons().isEmpty());
        // A button from elsewhere is taken into the box; removed, it is a window.
        EXPECT_EQ(Call(b, "QDialogButtonBox_addButton", {Obj(Make(u"QPushButton", own)), I4(QDialogButtonBox::HelpRole)}).hr, S_OK);
        EXPECT_EQ(box->buttons(), QList<QAbstractButton*>{own});
        EXPECT_TRUE(box->isAncestorOf(own));
        EXPECT_EQ(Call(b, "QDialogButtonBox_removeButton", {Obj(Make(u"QPushButton", own))}).hr, S_OK);
        EXPECT_TRUE(box->buttons().isEmpty());
        EXPECT_EQ(own->parentWidget(), nullptr);
    });
    delete own;
    // Unwrapped only; anything but an exposer of this plug-in is refused.
    CComPtr<IDispatch> input = Make(u"QInputDialog", nullptr);
    EXPECT_EQ(Call(input, "QInputDialog_qt_check_for_QOBJECT_macro_QInputDialog_", {Obj(b)}).hr, S_OK);
    EXPECT_EQ(Call(input, "QInputDialog_qt_check_for_QOBJECT_macro_QInputDialog_", {Obj(nullptr)}).hr, E_POINTER);
}

TEST(DialogMembers, ErrorMessageAndSplashScreen)
{
    QErrorMessage errors;
    CComPtr<IDispatch> e = Make(u"QErrorMessage", &errors);
    QPixmap pixmap(40, 30);
    pixmap.fill(Qt::green);
    QSplashScreen splash;
    QWidget main;
    CComPtr<IDispatch> s = Make(u"QSplashScreen", &splash);
    QString message("Loading"), warning("Disk low");
    QColor white(Qt::white);
    FromHost([&] {
        EXPECT_EQ(Call(e, "QErrorMessage_showMessage", {Obj(Str(&warning))}).hr, S_OK);
        EXPECT_EQ(Call(s, "QSplashScreen_setPixmap", {Obj(Make(u"QPixmap", &pixmap))}).hr, S_OK);
        QPixmap* back = Out<QPixmap>(Call(s, "QSplashScreen_pixmap"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->size(), QSize(40, 30));
        EXPECT_EQ(Call(s, "QWidget_show").hr, S_OK);
        EXPECT_EQ(Call(s, "QSplashScreen_showMessage", {Obj(Str(&message)), Int(Qt::AlignCenter), Obj(Make(u"QColor", &white))}).hr, S_OK);
        EXPECT_EQ(Call(s, "QSplashScreen_repaint").hr, S_OK);
        EXPECT_EQ(Call(s, "QSplashScreen_clearMessage").hr, S_OK);
        EXPECT_EQ(Call(s, "QSplashScreen_finish", {Obj(Make(u"QWidget", nullptr))}).hr, S_OK);
    });
    EXPECT_TRUE(errors.isVisible());
    EXPECT_TRUE(splash.message().isEmpty());
    EXPECT_FALSE(splash.isVisible());

    // The application's message handler stays its own: Qt's dialog would show
    // every warning, quoted texts whole, and replace it.
    static int seen = 0;
    const QtMessageHandler own = [](QtMsgType, const QMessageLogContext&, const QString&) { ++seen; };
    const QtMessageHandler before = qInstallMessageHandler(own);
    CComPtr<IDispatch> any = Make(u"QErrorMessage", nullptr);
    FromHost([&] { EXPECT_EQ(Call(any, "QErrorMessage_qtHandler").hr, E_ACCESSDENIED); });
    qWarning("still the application's");
    EXPECT_EQ(qInstallMessageHandler(before), own);
    EXPECT_EQ(seen, 1);
}

TEST(DialogMembers, FileDialogSettings)
{
    // A directory of its own from the start: the dialog's model sorts and
    // filters every entry on the GUI thread, which a crowded directory keeps
    // busy for seconds.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    QFileDialog dialog(nullptr, QString(), own.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    CComPtr<IDispatch> f = Make(u"QFileDialog", &dialog);
    QString suffix("txt"), label("Pick"), dir = own.path(), name("a.txt");
    QStringList history{"/tmp", "/"};
    FromHost([&] {
        EXPECT_EQ(Call(f, "QFileDialog_setAcceptMode", {I4(QFileDialog::AcceptSave)}).hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QFileDialog_acceptMode")), QFileDialog::AcceptSave);
        EXPECT_EQ(Call(f, "QFileDialog_setFileMode", {I4(QFileDialog::ExistingFiles)}).hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QFileDialog_fileMode")), QFileDialog::ExistingFiles);
        EXPECT_EQ(Call(f, "QFileDialog_setViewMode", {I4(QFileDialog::List)}).hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QFileDialog_viewMode")), QFileDialog::List);
        EXPECT_EQ(Call(f, "QFileDialog_setDefaultSuffix", {Obj(Str(&suffix))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(f, "QFileDialog_defaultSuffix").Dispatch()), "txt");
        EXPECT_EQ(Call(f, "QFileDialog_setLabelText", {I4(QFileDialog::Accept), Obj(Str(&label))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(f, "QFileDialog_labelText", {I4(QFileDialog::Accept)}).Dispatch()), "Pick");
        // Labels outside Qt's table are ignored and read as empty by Qt itself.
        EXPECT_EQ(Call(f, "QFileDialog_setLabelText", {I4(99), Obj(Str(&label))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(f, "QFileDialog_labelText", {I4(99)}).Dispatch()), "");
        EXPECT_EQ(Call(f, "QFileDialog_setHistory", {Obj(Make(u"QStringList", &history))}).hr, S_OK);
        QStringList* h = Out<QStringList>(Call(f, "QFileDialog_history"));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->contains("/tmp"));
        for (const char* b : {"ReadOnly", "ConfirmOverwrite", "ResolveSymlinks"}) {
            SCOPED_TRACE(b);
            const std::string set = std::string("QFileDialog_set") + b;
            const std::string get = b == std::string("ReadOnly") ? "QFileDialog_isReadOnly"
                                    : std::string("QFileDialog_") + char(tolower(b[0])) + (b + 1);
            EXPECT_EQ(Call(f, set.c_str(), {I4(2)}).hr, S_OK);
            EXPECT_EQ(Num(Call(f, get.c_str())), 1);
            EXPECT_EQ(Call(f, set.c_str(), {I4(0)}).hr, S_OK);
            EXPECT_EQ(Num(Call(f, get.c_str())), 0);
        }
        EXPECT_EQ(Call(f, "QFileDialog_setDirectory", {Obj(Str(&dir))}).hr, S_OK);
        EXPECT_EQ(Call(f, "QFileDialog_selectFile", {Obj(Str(&name))}).hr, S_OK);
        QStringList* chosen = Out<QStringList>(Call(f, "QFileDialog_selectedFiles"));
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->value(0).endsWith("a.txt"));
        Result state = Call(f, "QFileDialog_saveState");
        ASSERT_EQ(state.hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QFileDialog_restoreState", {Obj(state.Dispatch())})), 1);
        EXPECT_NE(InstanceOf(Call(f, "QFileDialog_itemDelegate").Dispatch()), nullptr);
        EXPECT_NE(InstanceOf(Call(f, "QFileDialog_iconProvider").Dispatch()), nullptr);
        EXPECT_EQ(InstanceOf(Call(f, "QFileDialog_proxyModel").Dispatch()), nullptr);
    });
}

// Qt reads a saved state back trusting its counts: it reserves a list's count
// before reading the list, repeats a header section as often as its count
// says, and rounds the hidden sections' bits up in 32 bits. A main window
// indexes its dock areas by the area its state names, and reads a tool bar
// line's tool bars (and the lines) one by one for as many as the counts say,
// past the end too. Each state saved by Qt, one count forged, is refused and
// leaves its owner as it was.
TEST(DialogMembers, SavedStatesWithForgedCountsAreRefused)
{
    // A directory of its own: the working directory changes as other tests
    // run, and the dialog's model follows it into the state it saves.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    QFileDialog dialog(nullptr, QString(), own.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QTableWidget table(2, 3);
    QHeaderView* header = table.horizontalHeader();
    QMainWindow main;
    auto* dock = new QDockWidget("dock", &main);
    dock->setObjectName("dock");
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    main.addToolBar("tools")->setObjectName("tools");
    // A dialog never laid out saves its splitter's sizes as unset, and any
    // state restored sets them: the state compared is one restored already.
    dialog.restoreState(dialog.saveState());
    const QByteArray files = dialog.saveState(), sections = header->saveState(), layout = main.saveState();
    const auto word = [](const QByteArray& a, int at) { return qFromBigEndian<quint32>(a.constData() + at); };
    const int splitterBytes = int(word(files, 8));
    // A header's state ends with its sections (12 bytes each, after their
    // count) and three more fields (9 bytes); by default no moved or hidden ones.
    const int sectionsAt = sections.size() - 9 - 12 * header->count();
    ASSERT_EQ(word(sections, sectionsAt - 4), quint32(header->count()));
    ASSERT_EQ(word(sections, 21), 0u);
    // A main window's state: after its version and the dock widgets' marker
    // and count, the first dock area (the left one, 0); it ends with the tool
    // bars' marker, their lines, one line's area and count, then the tool
    // bar (its name and 17 bytes).
    const int toolBarAt = layout.size() - (4 + 10 + 17);
    ASSERT_EQ(word(layout, 9), 1u);
    ASSERT_EQ(word(layout, 13), 0u);
    ASSERT_EQ(quint8(layout[toolBarAt - 13]), 0xfc);
    ASSERT_EQ(word(layout, toolBarAt - 12), 1u);
    ASSERT_EQ(word(layout, toolBarAt - 4), 1u);
    struct Row {
        const char* what;
        IDispatch* target;
        const char* member;
        QByteArray state;
        int at;
        quint32 count;
        bool versioned = false;  // the member's version follows (0)
    };
    CComPtr<IDispatch> fd = Make(u"QFileDialog", &dialog), hv = Make(u"QHeaderView", header);
    CComPtr<IDispatch> mw = Make(u"QMainWindow", &main);
    const std::vector<Row> rows = {
        {"file dialog's places, counted -1", fd, "QFileDialog_restoreState", files, 12 + splitterBytes, 0xffffffffu},
        {"file dialog's splitter sizes", fd, "QFileDialog_restoreState", files, 20, 0x7fffffffu},
        {"header's visual indexes", hv, "QHeaderView_restoreState", sections, 21, 0x40000000u},
        {"header's hidden bits, wrapping", hv, "QHeaderView_restoreState", sections, 29, 0xfffffffcu},
        {"header's sections", hv, "QHeaderView_restoreState", sections, sectionsAt - 4, 0x7fffffffu},
        {"header's section repeated", hv, "QHeaderView_restoreState", sections, sectionsAt + 4, 0x7fffffffu},
        {"main window's dock area past its four", mw, "QMainWindow_restoreState", layout, 13, 4, true},
        {"main window's dock area below 0", mw, "QMainWindow_restoreState", layout, 13, 0x80000000u, true},
        {"main window's tool bar lines", mw, "QMainWindow_restoreState", layout, toolBarAt - 12, 0x7fffffffu, true},
        {"main window's tool bars in a line", mw, "QMainWindow_restoreState", layout, toolBarAt - 4, 0x7fffffffu, true},
    };
    const auto call = [](const Row& row, QByteArray* state) {
        CComPtr<IDispatch> bytes = Make(u"QByteArray", state);
        std::vector<VARIANT> args{Obj(bytes)};
        if (row.versioned) args.push_back(Int(0));
        return Call(row.target, row.member, args);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray forged = row.state;
        qToBigEndian(row.count, forged.data() + row.at);
        EXPECT_EQ(call(row, &forged).hr, E_INVALIDARG);
        EXPECT_EQ(Num(call(row, const_cast<QByteArray*>(&row.state))), 1);
    }
    // Sequences of dock widgets nested in one another in the left dock area,
    // each read by Qt in a call of its own: 1,024 levels restored, one more
    // refused (50,000 overflowed Qt's stack).
    const auto nested = [](int levels) {
        QByteArray state;
        QDataStream out(&state, QIODevice::WriteOnly);
        out << qint32(0xff) << qint32(0) << quint8(0xfd) << qint32(1) << qint32(0) << QSize();
        for (int i = 1; i < levels; ++i)
            out << quint8(0xfc) << quint8(Qt::Vertical) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(0) << qint32(0)
                << qint32(0);
        out << quint8(0xfc) << quint8(Qt::Vertical) << qint32(0) << QSize() << qint32(4) << qint32(4) << qint32(8) << qint32(8);
        return state;
    };
    QByteArray deepest = nested(1024), deeper = nested(1025);
    EXPECT_EQ(Call(mw, "QMainWindow_restoreState", {Obj(Make(u"QByteArray", &deeper)), Int(0)}).hr, E_INVALIDARG);
    EXPECT_EQ(Num(Call(mw, "QMainWindow_restoreState", {Obj(Make(u"QByteArray", &deepest)), Int(0)})), 1);
    EXPECT_EQ(Num(Call(mw, "QMainWindow_restoreState", {Obj(Make(u"QByteArray", const_cast<QByteArray*>(&layout))), Int(0)})), 1);
    EXPECT_EQ(header->count(), 3);
    EXPECT_EQ(dialog.saveState(), files);
    EXPECT_EQ(main.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
}

// A file dialog makes the proxy it is given its own child over its file
// model: one the application owns (and shows) would change under its views.
TEST(DialogMembers, FileDialogTakesOnlyAFreeProxy)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QObject owner;
    QStandardItemModel items(2, 1);
    auto* owned = new QSortFilterProxyModel(&owner);
    owned->setSourceModel(&items);
    auto* free = new QSortFilterProxyModel;
    CComPtr<IDispatch> fd = Make(u"QFileDialog", &dialog), op = Make(u"QSortFilterProxyModel", owned);
    CComPtr<IDispatch> fp = Make(u"QSortFilterProxyModel", free);
    const std::vector<MemberCase> rows = {
        {"a proxy another object owns", fd, "QFileDialog_setProxyModel", {Obj(op)}, E_INVALIDARG},
        {"a proxy of no owner", fd, "QFileDialog_setProxyModel", {Obj(fp)}, S_OK},
        {"its own proxy again", fd, "QFileDialog_setProxyModel", {Obj(fp)}, S_OK},
        {"none", fd, "QFileDialog_setProxyModel", {Obj(nullptr)}, S_OK},
    };
    for (const MemberCase& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CallArgs(row.d, row.member, row.args).hr, row.expected);
    }
    EXPECT_EQ(owned->parent(), &owner);
    EXPECT_EQ(owned->sourceModel(), &items);
    EXPECT_EQ(free->parent(), &dialog);
}

TEST(DialogMembers, ColourTablesAreIndexedWithinTheirSize)
{
    CComPtr<IDispatch> c = Make(u"QColorDialog", nullptr);
    const QColor before = QColorDialog::customColor(0), standard = QColorDialog::standardColor(47);
    FromHost([&] {
        EXPECT_EQ(Num(Call(c, "QColorDialog_customCount")), QColorDialog::customCount());
        EXPECT_EQ(Call(c, "QColorDialog_setCustomColor", {Int(0), UInt(0x80112233u)}).hr, S_OK);
        EXPECT_EQ(Call(c, "QColorDialog_setStandardColor", {Int(47), UInt(0xFF445566u)}).hr, S_OK);
        for (int bad : {-1, QColorDialog::customCount(), INT_MAX, INT_MIN}) {
            SCOPED_TRACE(bad);
            EXPECT_EQ(Call(c, "QColorDialog_setCustomColor", {Int(bad), UInt(0)}).hr, E_INVALIDARG);
            EXPECT_EQ(Call(c, "QColorDialog_setStandardColor", {Int(bad == QColorDialog::customCount() ? 48 : bad), UInt(0)}).hr, E_INVALIDARG);
        }
    });
    // Qt 5 reads the tables back as opaque colours.
    EXPECT_EQ(QColorDialog::customColor(0).rgb(), 0xFF112233u);
    EXPECT_EQ(QColorDialog::standardColor(47).rgb(), 0xFF445566u);
    QColorDialog::setCustomColor(0, before);
    QColorDialog::setStandardColor(47, standard);
}

}  // namespace
