// The guards the generator gives each kind of parameter (guards.rules): one
// table per kind, each row a call that crashed, hung or overran before and is
// now refused with its error code, leaving the objects as they were; and a
// few ordinary calls of the same members that still pass.
#include <gtest/gtest.h>

#include <QtCore/QBitArray>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QRegExp>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QTableView>
#include <QtCore/QStringListModel>
#include <QtCore/QStringMatcher>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTransposeProxyModel>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVector>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QBitmap>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItem>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDirModel>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtGui/QMatrix>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>
#include <QtCore/QThread>
#include <QtWidgets/QWidgetAction>

#include <atlbase.h>

#include <climits>
#include <limits>
#include <memory>
#include <vector>

#include "member_fixture.h"
#include "widget_test_support.h"

using namespace members_test;

namespace {

struct Row {
    IDispatch* d;
    const char* method;
    std::vector<VARIANT> args;
    HRESULT hr;
};

void ExpectAll(const std::vector<Row>& rows)
{
    for (const Row& r : rows) {
        SCOPED_TRACE(r.method);
        const Result got = Call(r.d, r.method, r.args);
        EXPECT_EQ(got.hr, r.hr) << QString::fromStdU16String(got.description).toStdString();
    }
}

VARIANT Null() { return Obj(nullptr); }

TEST(GuardRules, NullObjectsQtDereferences)
{
    QWidgetAction action(nullptr);
    QFileDialog dialog;
    QStackedLayout stacked;
    QDialogButtonBox buttons;
    CComPtr<IDispatch> a = Make(u"QWidgetAction", &action);
    CComPtr<IDispatch> f = Make(u"QFileDialog", &dialog);
    CComPtr<IDispatch> l = Make(u"QStackedLayout", &stacked);
    CComPtr<IDispatch> b = Make(u"QDialogButtonBox", &buttons);
    // A stacked layout deletes an item without a widget and adds nothing.
    std::unique_ptr<QSpacerItem> spacer(widgets_test::TakenOut(new QSpacerItem(10, 10)));
    CComPtr<IDispatch> sp = Make(u"QSpacerItem", spacer.get());
    ExpectAll({
        {a, "QWidgetAction_releaseWidget", {Null()}, E_POINTER},
        {f, "QFileDialog_setIconProvider", {Null()}, E_POINTER},
        {l, "QStackedLayout_addItem", {Null()}, E_POINTER},
        {l, "QStackedLayout_addItem", {Obj(sp)}, E_INVALIDARG},
        {b, "QDialogButtonBox_addButton", {Null(), I4(0)}, E_POINTER},
    });
    EXPECT_EQ(stacked.count(), 0);
    EXPECT_EQ(spacer->sizeHint(), QSize(10, 10));
    // A widget's item it takes the widget from, then deletes: refused after.
    QWidget page;
    CComPtr<IDispatch> wi = Make(u"QWidgetItem", widgets_test::TakenOut(new QWidgetItem(&page)));
    EXPECT_EQ(Call(l, "QStackedLayout_addItem", {Obj(wi)}).hr, S_OK);
    EXPECT_EQ(stacked.widget(0), &page);
    EXPECT_EQ(Call(wi, "QLayoutItem_widget").hr, E_INVALIDARG);
    EXPECT_TRUE(buttons.buttons().isEmpty());
}

TEST(GuardRules, IndexesOfAnotherModel)
{
    QStringListModel list(QStringList{"a", "b"});
    QDirModel dirs;
    QModelIndex foreign = list.index(1, 0);
    QModelIndex own = dirs.index("/");
    CComPtr<IDispatch> d = Make(u"QDirModel", &dirs);
    CComPtr<IDispatch> fi = Make(u"QModelIndex", &foreign);
    CComPtr<IDispatch> oi = Make(u"QModelIndex", &own);
    ExpectAll({
        {d, "QDirModel_hasChildren", {Obj(fi)}, E_INVALIDARG},
        {d, "QDirModel_isDir", {Obj(fi)}, E_INVALIDARG},
        {d, "QDirModel_fileInfo", {Obj(fi)}, E_INVALIDARG},
        {d, "QDirModel_isDir", {Obj(oi)}, S_OK},
    });
}

TEST(GuardRules, RowsColumnsAndPositions)
{
    QTableWidget table(2, 2);
    QStandardItem item;
    item.setChild(0, 0, new QStandardItem("x"));
    QByteArray bytes("abc");
    QStringListModel list(QStringList{"b", "a"});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&list);
    QString text("abc");
    CComPtr<IDispatch> t = Make(u"QTableWidget", &table);
    CComPtr<IDispatch> i = Make(u"QStandardItem", &item);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> p = Make(u"QSortFilterProxyModel", &proxy);
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> st = Make(u"QStyle", QApplication::style());
    // A tree widget's item edited or made current at a column past its last.
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto* row = new QTreeWidgetItem(&tree, QStringList{"a", "b"});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    CComPtr<IDispatch> tr = Make(u"QTreeWidget", &tree), ti = Make(u"QTreeWidgetItem", row);
    // A sort-filter proxy over an item's model shifts its mapping of each
    // row after an insertion once for every new row.
    QStandardItemModel shown;
    auto* many = new QStandardItem("many");
    shown.appendRow(many);
    many->setRowCount(32767);
    QSortFilterProxyModel shownProxy;
    shownProxy.setSourceModel(&shown);
    QTreeView shownView;
    shownView.setModel(&shownProxy);
    CComPtr<IDispatch> mi = Make(u"QStandardItem", many);
    ExpectAll({
        {mi, "QStandardItem_insertRows_2", {Int(5), Int(1000000)}, E_INVALIDARG},
        {mi, "QStandardItem_insertRows_2", {Int(5), Int(10000)}, S_OK},
        {tr, "QTreeWidget_editItem", {Obj(ti), Int(INT_MAX)}, E_INVALIDARG},
        {tr, "QTreeWidget_openPersistentEditor", {Obj(ti), Int(2)}, E_INVALIDARG},
        {tr, "QTreeWidget_setCurrentItem", {Obj(ti), Int(-1)}, E_INVALIDARG},
        {tr, "QTreeWidget_editItem", {Obj(ti), Int(1)}, S_OK},
        {tr, "QTreeWidget_setCurrentItem", {Obj(ti), Int(1)}, S_OK},
        {t, "QTableWidget_removeRow", {Int(INT_MAX)}, E_INVALIDARG},
        {st, "QStyle_sliderPositionFromValue", {Int(-1), Int(INT_MAX), Int(1048576), Int(268435456), I4(0)}, E_INVALIDARG},
        {st, "QStyle_sliderPositionFromValue", {Int(INT_MIN), Int(INT_MAX), Int(5), Int(100), I4(1)}, E_INVALIDARG},
        {st, "QStyle_sliderPositionFromValue", {Int(0), Int(INT_MAX), Int(1048576), Int(268435456), I4(0)}, S_OK},
        {t, "QTableWidget_removeColumn", {Int(INT_MAX)}, E_INVALIDARG},
        {i, "QStandardItem_removeRow", {Int(INT_MAX)}, E_INVALIDARG},
        {i, "QStandardItem_insertRows_2", {Int(INT_MAX), Int(0)}, E_INVALIDARG},
        {i, "QStandardItem_insertColumns", {Int(65536), Int(0)}, E_INVALIDARG},
        {b, "QByteArray_replace_7", {Int(INT_MAX - 1), Int(5), Text("x")}, E_INVALIDARG},
        {p, "QSortFilterProxyModel_sort", {Int(INT_MIN), I4(0)}, E_INVALIDARG},
        {s, "QString_fromUtf8", {Text("ab"), Int(INT_MIN)}, E_INVALIDARG},
    });
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.columnCount(), 2);
    EXPECT_EQ(item.rowCount(), 1);
    EXPECT_EQ(bytes, "abc");
    // Qt's own answer for a row outside stays: nothing happens.
    EXPECT_EQ(Call(t, "QTableWidget_removeRow", {Int(5)}).hr, S_OK);
    EXPECT_EQ(Call(t, "QTableWidget_removeRow", {Int(1)}).hr, S_OK);
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(Call(p, "QSortFilterProxyModel_sort", {Int(0), I4(0)}).hr, S_OK);
}

TEST(GuardRules, RectanglesAndWidgetGeometry)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter painter(&image);
    QWidget widget;
    QLabel label;
    CComPtr<IDispatch> p = Make(u"QPainter", &painter);
    CComPtr<IDispatch> w = Make(u"QWidget", &widget);
    CComPtr<IDispatch> l = Make(u"QLabel", &label);
    CComPtr<IDispatch> im = Make(u"QImage", &image);
    QToolButton button;
    CComPtr<IDispatch> b = Make(u"QToolButton", &button);
    QWidget pages;
    QStackedLayout stacked(&pages);
    QLabel page;
    stacked.addWidget(&page);
    CComPtr<IDispatch> sl = Make(u"QStackedLayout", &stacked);
    QRect endsApart(QPoint(INT_MIN, 0), QPoint(32, 5));  // its own width() wraps
    QRect wrapsRight(QPoint(INT_MAX, 0), QPoint(-INT_MAX, 5)), inside(2, 3, 40, 20);
    QSize hugeIcon(1 << 16, 1 << 16), icon(24, 24);
    widget.setGeometry(10, 10, 100, 50);
    // A menu shown at a point moves there, as a move does.
    QMenu menu;
    menu.addAction("item");
    QPoint farDown(0, INT_MAX - 1);
    CComPtr<IDispatch> mu = Make(u"QMenu", &menu), fd = Make(u"QPoint", &farDown);
    ExpectAll({
        {w, "QWidget_setGeometry", {Obj(Make(u"QRect", &endsApart))}, E_INVALIDARG},
        {sl, "QStackedLayout_setGeometry", {Obj(Make(u"QRect", &wrapsRight))}, E_INVALIDARG},
        {sl, "QStackedLayout_setGeometry", {Obj(Make(u"QRect", &endsApart))}, E_INVALIDARG},
        {b, "QAbstractButton_setIconSize", {Obj(Make(u"QSize", &hugeIcon))}, E_INVALIDARG},
        {p, "QPainter_drawRect_2", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {p, "QPainter_drawEllipse", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {p, "QPainter_setWindow", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {im, "QImage_copy_3", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {w, "QWidget_setGeometry_2", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {w, "QWidget_update", {Int(INT_MIN), Int(0), Int(0), Int(0)}, E_INVALIDARG},
        {w, "QWidget_move_2", {Int(INT_MAX), Int(0)}, E_INVALIDARG},
        {mu, "QMenu_popup", {Obj(fd), Null()}, E_INVALIDARG},
        {w, "QWidget_setFixedHeight", {Int(1 << 30)}, E_INVALIDARG},
        {w, "QWidget_setFixedWidth", {Int(INT_MAX - 1)}, E_INVALIDARG},
        {w, "QWidget_setMinimumWidth", {Int(1 << 30)}, E_INVALIDARG},
        {w, "QWidget_setFixedSize_2", {Int(65536), Int(65536)}, E_INVALIDARG},
        {w, "QWidget_resize_2", {Int(INT_MIN), Int(0)}, E_INVALIDARG},
        {l, "QLabel_setMargin", {Int(1 << 30)}, E_INVALIDARG},
    });
    EXPECT_EQ(widget.geometry(), QRect(10, 10, 100, 50));
    EXPECT_EQ(widget.minimumWidth(), 0);
    EXPECT_EQ(label.margin(), 0);
    ExpectAll({
        {p, "QPainter_drawRect_2", {Int(-5), Int(2), Int(40), Int(40)}, S_OK},
        {w, "QWidget_resize_2", {Int(-1), Int(30)}, S_OK},
        {w, "QWidget_setGeometry_2", {Int(-20), Int(5), Int(300), Int(200)}, S_OK},
        {w, "QWidget_setFixedHeight", {Int(4000)}, S_OK},
        {l, "QLabel_setMargin", {Int(12)}, S_OK},
        {b, "QAbstractButton_setIconSize", {Obj(Make(u"QSize", &icon))}, S_OK},
        {sl, "QStackedLayout_setGeometry", {Obj(Make(u"QRect", &inside))}, S_OK},
    });
    EXPECT_EQ(page.geometry(), inside);
    EXPECT_EQ(widget.height(), 4000);
}

// A least (or fixed) size grows the window through its layouts, and the
// window's backing store holds every pixel of it: each side of a window
// within 8,192 pixels keeps it within the budget whatever later calls add to
// the other side. A window 100 pixels high takes one child 5,000 high, not a
// second one below it, whether or not its layouts have caught up yet.
TEST(GuardRules, LeastSizesKeepTheirWindowWithinTheBudget)
{
    QWidget window;
    window.resize(1000, 100);
    auto* grid = new QGridLayout(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    grid->addWidget(first, 0, 0);
    grid->addWidget(second, 1, 0);
    QWidget wide;
    wide.resize(1400, 1000);
    auto* tall = new QWidget(&wide);
    (new QVBoxLayout(&wide))->addWidget(tall);
    QSize huge(2000, 40000);
    CComPtr<IDispatch> a = Make(u"QWidget", first);
    CComPtr<IDispatch> b = Make(u"QWidget", second);
    CComPtr<IDispatch> w = Make(u"QWidget", &window);
    CComPtr<IDispatch> t = Make(u"QWidget", tall);
    ExpectAll({
        {t, "QWidget_setFixedSize_2", {Int(0), Int(65536)}, E_INVALIDARG},
        // A window 100,000 wide and 100 high is within the budget until rows are added below.
        {w, "QWidget_setMinimumWidth", {Int(100000)}, E_INVALIDARG},
        {a, "QWidget_setFixedSize_2", {Int(0), Int(5000)}, S_OK},
        {b, "QWidget_setFixedSize_2", {Int(0), Int(5000)}, E_INVALIDARG},
        {b, "QWidget_setMinimumSize", {Int(0), Int(5000)}, E_INVALIDARG},
        {b, "QWidget_setMinimumHeight", {Int(5000)}, E_INVALIDARG},
        {b, "QWidget_setFixedWidth", {Int(70000)}, E_INVALIDARG},
        {w, "QWidget_setMinimumSize_2", {Obj(Make(u"QSize", &huge))}, E_INVALIDARG},
        {b, "QWidget_setMinimumHeight", {Int(100)}, S_OK},
        {a, "QWidget_setFixedSize_2", {Int(0), Int(20)}, S_OK},
        {b, "QWidget_setMinimumHeight", {Int(5000)}, S_OK},
    });
    EXPECT_EQ(tall->minimumHeight(), 0);
    EXPECT_EQ(first->maximumHeight(), 20);
    EXPECT_EQ(second->minimumHeight(), 5000);
    EXPECT_EQ(window.minimumWidth(), 0);
    EXPECT_EQ(second->minimumWidth(), 0);
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));

    // A geometry or size below the least is the least: a window 2,000 wide
    // (by its own least width, or by its layout at its next pass) is not
    // made 2^20 high; a widget's own contents margins grow its window.
    QWidget least, laidOut;
    least.setMinimumWidth(2000);
    auto* broad = new QWidget;
    broad->setMinimumWidth(2000);
    (new QVBoxLayout(&laidOut))->addWidget(broad);
    QRect narrowTall(0, 0, 2, 1 << 20);
    CComPtr<IDispatch> le = Make(u"QWidget", &least), lo = Make(u"QWidget", &laidOut);
    ExpectAll({
        {le, "QWidget_setGeometry_2", {Int(0), Int(0), Int(2), Int(1 << 20)}, E_INVALIDARG},
        {le, "QWidget_setGeometry", {Obj(Make(u"QRect", &narrowTall))}, E_INVALIDARG},
        {lo, "QWidget_setGeometry_2", {Int(0), Int(0), Int(2), Int(1 << 20)}, E_INVALIDARG},
        {lo, "QWidget_resize_2", {Int(2), Int(1 << 20)}, E_INVALIDARG},
        {w, "QWidget_setContentsMargins", {Int(2), Int(1000000), Int(1000000), Int(-1)}, E_INVALIDARG},
        {w, "QWidget_setContentsMargins", {Int(0), Int(9000), Int(0), Int(0)}, E_INVALIDARG},
        // Below 0 they widen the contents its layout fills past the window.
        {w, "QWidget_setContentsMargins", {Int(65536), Int(6), Int(-1000000), Int(3)}, E_INVALIDARG},
        {w, "QWidget_setContentsMargins", {Int(0), Int(-4000), Int(0), Int(-4500)}, E_INVALIDARG},
        {le, "QWidget_setGeometry_2", {Int(0), Int(0), Int(2), Int(500)}, S_OK},
        {lo, "QWidget_resize_2", {Int(2), Int(500)}, S_OK},
        {w, "QWidget_setContentsMargins", {Int(4), Int(4), Int(4), Int(4)}, S_OK},
    });
    EXPECT_EQ(least.size(), QSize(2000, 500));
    EXPECT_EQ(laidOut.height(), 500);
    EXPECT_EQ(window.contentsMargins(), QMargins(4, 4, 4, 4));

    // A frame's lines lie on each side of its contents: a shaped frame's
    // wider lines, a shape given to wide lines (stored while there was
    // none), a shadow doubling them and a frame rectangle far inside the
    // widget grow its window by as much.
    QWidget framed;
    auto* frames = new QVBoxLayout(&framed);
    auto* boxFrame = new QFrame, *unshaped = new QFrame, *plain = new QFrame, *wideFrame = new QFrame;
    for (QFrame* f : {boxFrame, unshaped, plain, wideFrame}) frames->addWidget(f);
    boxFrame->setFrameShape(QFrame::Box);
    plain->setFrameStyle(QFrame::Box | QFrame::Plain);
    plain->setLineWidth(4000);
    wideFrame->resize(9000, 20);
    QRect corner(0, 0, 1, 1);
    // A label shows its pixmap or picture whole: as large as it, at least.
    auto* pictured = new QLabel;
    frames->addWidget(pictured);
    QPixmap tallPixmap(16, 100000), smallPixmap(32, 32);
    QPicture drawing;
    {
        QPainter painter(&drawing);
        painter.drawRect(0, 0, 10, 20000);
    }
    // The label's copy shares the picture's data: new bounds given to either reach it.
    QPicture sketch;
    {
        QPainter painter(&sketch);
        painter.drawRect(0, 0, 10, 10);
    }
    QRect tallBounds(0, 0, 10, 100000), smallBounds(0, 0, 12, 12);
    auto* sketched = new QLabel;
    frames->addWidget(sketched);
    CComPtr<IDispatch> pi = Make(u"QLabel", pictured), sk = Make(u"QPicture", &sketch), sl = Make(u"QLabel", sketched);
    CComPtr<IDispatch> fb = Make(u"QFrame", boxFrame), fu = Make(u"QFrame", unshaped), fp = Make(u"QFrame", plain);
    CComPtr<IDispatch> fw = Make(u"QFrame", wideFrame);
    ExpectAll({
        {fb, "QFrame_setLineWidth", {Int(1000000)}, E_INVALIDARG},
        {fb, "QFrame_setMidLineWidth", {Int(5000)}, E_INVALIDARG},
        {fu, "QFrame_setLineWidth", {Int(1000000)}, S_OK},
        {fu, "QFrame_setFrameShape", {I4(QFrame::Box)}, E_INVALIDARG},
        {fu, "QFrame_setFrameStyle", {Int(QFrame::Panel | QFrame::Sunken)}, E_INVALIDARG},
        {fp, "QFrame_setFrameShadow", {I4(QFrame::Sunken)}, E_INVALIDARG},
        {fw, "QFrame_setFrameRect", {Obj(Make(u"QRect", &corner))}, E_INVALIDARG},
        {pi, "QLabel_setPixmap", {Obj(Make(u"QPixmap", &tallPixmap))}, E_INVALIDARG},
        {pi, "QLabel_setPicture", {Obj(Make(u"QPicture", &drawing))}, E_INVALIDARG},
        {fb, "QFrame_setLineWidth", {Int(3)}, S_OK},
        {pi, "QLabel_setPixmap", {Obj(Make(u"QPixmap", &smallPixmap))}, S_OK},
        {fu, "QFrame_setFrameShadow", {I4(QFrame::Sunken)}, S_OK},
        {sl, "QLabel_setPicture", {Obj(sk)}, S_OK},
        {sk, "QPicture_setBoundingRect", {Obj(Make(u"QRect", &tallBounds))}, E_INVALIDARG},
        {sk, "QPicture_setBoundingRect", {Obj(Make(u"QRect", &smallBounds))}, S_OK},
    });
    // A label scaling its pixmap paints a copy as large as its contents less
    // its margins: margins below 0 (its own, its widget's) make that copy
    // larger, given before or after the pixmap and the scaling.
    QLabel scaling, unscaled, empty;
    for (QLabel* l : {&scaling, &unscaled, &empty}) l->resize(40, 30);
    scaling.setScaledContents(true);
    scaling.setPixmap(smallPixmap);
    unscaled.setPixmap(smallPixmap);
    unscaled.setMargin(-100000);
    empty.setScaledContents(true);
    empty.setMargin(-100000);
    CComPtr<IDispatch> sc = Make(u"QLabel", &scaling), un = Make(u"QLabel", &unscaled), em = Make(u"QLabel", &empty);
    ExpectAll({
        {sc, "QLabel_setMargin", {Int(-100000)}, E_INVALIDARG},
        {sc, "QWidget_setContentsMargins", {Int(-50000), Int(-50000), Int(-50000), Int(-50000)}, E_INVALIDARG},
        {un, "QLabel_setScaledContents", {I4(1)}, E_INVALIDARG},
        {em, "QLabel_setPixmap", {Obj(Make(u"QPixmap", &smallPixmap))}, E_INVALIDARG},
        {sc, "QLabel_setMargin", {Int(-2)}, S_OK},
        {sc, "QWidget_setContentsMargins", {Int(-2), Int(-2), Int(-2), Int(-2)}, S_OK},
        {un, "QLabel_setScaledContents", {I4(0)}, S_OK},
    });
    EXPECT_EQ(scaling.margin(), -2);
    EXPECT_FALSE(unscaled.hasScaledContents());
    EXPECT_TRUE(empty.pixmap(Qt::ReturnByValue).isNull());
    // The label's own picture given another's content.
    CComPtr<IDispatch> shown = Make(u"QPicture", const_cast<QPicture*>(sketched->picture()));
    // The picture it was given takes another's content alone (it detaches).
    ExpectAll({
        {shown, "QPicture_operator_ASSIGMENT", {Obj(Make(u"QPicture", &drawing))}, E_INVALIDARG},
        {shown, "QPicture_operator_ASSIGMENT", {Obj(sk)}, S_OK},
        {sk, "QPicture_operator_ASSIGMENT", {Obj(Make(u"QPicture", &drawing))}, S_OK},
    });
    EXPECT_EQ(sketched->picture()->boundingRect(), smallBounds);
    EXPECT_EQ(boxFrame->lineWidth(), 3);
    EXPECT_EQ(boxFrame->midLineWidth(), 0);
    EXPECT_EQ(unshaped->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(plain->frameShadow(), QFrame::Plain);
    EXPECT_EQ(wideFrame->contentsMargins(), QMargins());
    EXPECT_EQ(pictured->pixmap(Qt::ReturnByValue).size(), smallPixmap.size());
    EXPECT_TRUE(pictured->picture(Qt::ReturnByValue).isNull());

    // A box layout's spacings and struts grow its window by as much.
    QWidget boxed;
    auto* row = new QHBoxLayout(&boxed);
    CComPtr<IDispatch> r = Make(u"QHBoxLayout", row);
    ExpectAll({
        {r, "QBoxLayout_addSpacing", {Int(268435456)}, E_INVALIDARG},
        {r, "QBoxLayout_insertSpacing", {Int(0), Int(1 << 24)}, E_INVALIDARG},
        {r, "QBoxLayout_addStrut", {Int(1 << 28)}, E_INVALIDARG},
        {r, "QBoxLayout_addSpacing", {Int(40)}, S_OK},
        {r, "QBoxLayout_addStrut", {Int(30)}, S_OK},
    });
    EXPECT_EQ(row->count(), 2);  // the spacing and the strut
    EXPECT_LT(boxed.minimumSizeHint().width(), 1000);

    // A text a widget sizes itself to, a label's margin and indent, and a
    // spacer's least size grow the window as well (the spacer's at its
    // layout's next pass, which another call makes).
    QWidget texts;
    texts.resize(1000, 100);
    auto* column = new QVBoxLayout(&texts);
    auto* label = new QLabel;
    auto* spin = new QSpinBox;
    auto* button = new QToolButton;
    auto* group = new QGroupBox;
    auto* spacer = new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(label);
    column->addWidget(spin);
    column->addWidget(button);
    column->addWidget(group);
    column->addItem(spacer);
    auto* buttons = new QDialogButtonBox;
    column->addWidget(buttons);
    auto* bar = new QMenuBar;
    column->setMenuBar(bar);
    QMenu* menu = bar->addMenu(QStringLiteral("menu"));
    QAction* action = menu->addAction(QStringLiteral("action"));
    // A line edit keeps a text cut to its maximum length (Qt's 32,767 unless
    // raised), and lays out only that.
    QLineEdit edit, roomy;
    roomy.setMaxLength(1 << 20);
    QString pastLongest(40000, QLatin1Char('p'));
    CComPtr<IDispatch> ed = Make(u"QLineEdit", &edit), rm = Make(u"QLineEdit", &roomy), pl = Make(u"QString", &pastLongest);
    QString wideText(3000, QLatin1Char('W')), tallText = QStringLiteral("x\n").repeated(1000), shortText = QStringLiteral("$ ");
    CComPtr<IDispatch> lw = Make(u"QString", &wideText), lt = Make(u"QString", &tallText), sh = Make(u"QString", &shortText);
    CComPtr<IDispatch> la = Make(u"QLabel", label), sp = Make(u"QSpinBox", spin), bu = Make(u"QToolButton", button);
    CComPtr<IDispatch> gr = Make(u"QGroupBox", group), si = Make(u"QSpacerItem", spacer);
    CComPtr<IDispatch> ba = Make(u"QMenuBar", bar), me = Make(u"QMenu", menu), ac = Make(u"QAction", action);
    // Sized elsewhere (by the application) and then given to the layout.
    std::unique_ptr<QSpacerItem> loose(widgets_test::TakenOut(new QSpacerItem(20000, 5, QSizePolicy::Fixed, QSizePolicy::Fixed)));
    std::unique_ptr<QSpacerItem> narrow(widgets_test::TakenOut(new QSpacerItem(30, 5, QSizePolicy::Fixed, QSizePolicy::Fixed)));
    QLabel far;
    far.setMinimumWidth(20000);
    CComPtr<IDispatch> co = Make(u"QVBoxLayout", column);
    CComPtr<IDispatch> bb = Make(u"QDialogButtonBox", buttons);
    // An icon size within the pixels' budget but wider than a window.
    QSize wideIcon(524287, 64), icon(48, 48);
    CComPtr<IDispatch> wi = Make(u"QSize", &wideIcon), ic = Make(u"QSize", &icon);
    // A line edit copies an inserted text's head once for each character it
    // takes: 20,000 of them past kTextCopies, 10,000 within; a text set
    // is taken whole.
    QLineEdit inserting;
    QString twentyThousand(20000, QLatin1Char('i')), tenThousand(10000, QLatin1Char('i'));
    CComPtr<IDispatch> ro = Make(u"QLineEdit", &inserting), tw = Make(u"QString", &twentyThousand);
    CComPtr<IDispatch> te = Make(u"QString", &tenThousand);
    EXPECT_EQ(Call(ro, "QLineEdit_insert", {Obj(tw)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(ro, "QLineEdit_insert", {Obj(te)}).hr, S_OK);
    EXPECT_EQ(Call(ro, "QLineEdit_setText", {Obj(tw)}).hr, S_OK);
    EXPECT_EQ(inserting.text(), twentyThousand);
    // Any maximum length Qt takes, the least int too, is reckoned without overflow.
    QLineEdit leastMax;
    leastMax.setText(QStringLiteral("eleven char"));
    leastMax.setMaxLength(std::numeric_limits<int>::min());
    CComPtr<IDispatch> lm = Make(u"QLineEdit", &leastMax);
    EXPECT_EQ(Call(lm, "QLineEdit_insert", {Obj(te)}).hr, S_OK);
    ExpectAll({
        {bu, "QAbstractButton_setIconSize", {Obj(wi)}, E_INVALIDARG},
        {la, "QLabel_setText", {Obj(lw)}, E_INVALIDARG},
        {la, "QLabel_setText", {Obj(lt)}, E_INVALIDARG},
        {rm, "QLineEdit_setText", {Obj(pl)}, E_INVALIDARG},
        {rm, "QLineEdit_insert", {Obj(pl)}, E_INVALIDARG},
        {ed, "QLineEdit_setText", {Obj(pl)}, S_OK},
        {bu, "QAbstractButton_setText", {Obj(lw)}, E_INVALIDARG},
        {gr, "QGroupBox_setTitle", {Obj(lw)}, E_INVALIDARG},
        {sp, "QSpinBox_setPrefix", {Obj(lw)}, E_INVALIDARG},
        {sp, "QSpinBox_setSuffix", {Obj(lw)}, E_INVALIDARG},
        {sp, "QAbstractSpinBox_setSpecialValueText", {Obj(lw)}, E_INVALIDARG},
        {la, "QLabel_setMargin", {Int(65536)}, E_INVALIDARG},
        {la, "QLabel_setIndent", {Int(65536)}, E_INVALIDARG},
        {si, "QSpacerItem_changeSize", {Int(1114111), Int(5), I4(QSizePolicy::Fixed), I4(QSizePolicy::Fixed)}, E_INVALIDARG},
        {ba, "QMenuBar_addMenu", {Obj(lw)}, E_INVALIDARG},
        {me, "QMenu_addAction", {Obj(lw)}, E_INVALIDARG},
        {me, "QMenu_setTitle", {Obj(lw)}, E_INVALIDARG},
        {ac, "QAction_setText", {Obj(lw)}, E_INVALIDARG},
        {bb, "QDialogButtonBox_addButton_2", {Obj(lw), I4(QDialogButtonBox::AcceptRole)}, E_INVALIDARG},
        {co, "QBoxLayout_addItem", {Obj(Make(u"QSpacerItem", loose.get()))}, E_INVALIDARG},
        {si, "QSpacerItem_operator_ASSIGMENT", {Obj(Make(u"QSpacerItem", loose.get()))}, E_INVALIDARG},
        {co, "QLayout_addWidget", {Obj(Make(u"QLabel", &far))}, E_INVALIDARG},
        {ac, "QAction_setText", {Obj(sh)}, S_OK},
        {la, "QLabel_setText", {Obj(sh)}, S_OK},
        {bu, "QAbstractButton_setText", {Obj(sh)}, S_OK},
        {gr, "QGroupBox_setTitle", {Obj(sh)}, S_OK},
        {sp, "QSpinBox_setPrefix", {Obj(sh)}, S_OK},
        {la, "QLabel_setMargin", {Int(12)}, S_OK},
        {bu, "QAbstractButton_setIconSize", {Obj(ic)}, S_OK},
        {si, "QSpacerItem_operator_ASSIGMENT", {Obj(Make(u"QSpacerItem", narrow.get()))}, S_OK},
        {si, "QSpacerItem_changeSize", {Int(40), Int(5), I4(QSizePolicy::Fixed), I4(QSizePolicy::Fixed)}, S_OK},
    });
    EXPECT_EQ(label->text(), shortText);
    EXPECT_EQ(edit.text(), pastLongest.left(edit.maxLength()));
    EXPECT_TRUE(roomy.text().isEmpty());
    EXPECT_EQ(spin->suffix(), QString());
    EXPECT_EQ(spin->specialValueText(), QString());
    EXPECT_EQ(label->margin(), 12);
    EXPECT_EQ(button->iconSize(), icon);
    EXPECT_EQ(label->indent(), -1);
    EXPECT_EQ(spacer->sizeHint(), QSize(40, 5));
    EXPECT_EQ(menu->title(), QStringLiteral("menu"));
    EXPECT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(column->count(), 6);
    EXPECT_TRUE(buttons->buttons().isEmpty());
    EXPECT_EQ(far.parentWidget(), nullptr);
    EXPECT_LT(texts.minimumSizeHint().width(), 1000);
    // A widget that only keeps an action (for its shortcut) shows none of its
    // texts: a label keeping one is not sized to the action's new text.
    QWidget keeper;
    auto* keeping = new QLabel(QStringLiteral("keeps"));
    (new QVBoxLayout(&keeper))->addWidget(keeping);
    QAction kept;
    keeping->addAction(&kept);
    EXPECT_EQ(Call(Make(u"QAction", &kept), "QAction_setText", {Obj(lw)}).hr, S_OK);
    EXPECT_EQ(kept.text(), wideText);
    EXPECT_EQ(keeping->text(), QStringLiteral("keeps"));

    // A word-wrapped label grows its window by its longest word and the lines
    // it breaks itself into, not by the text's unwrapped width; a window
    // grown by an earlier text is judged by its state alone. Its window is
    // maximised wide: room beyond the least is no growth.
    QWidget status;
    auto* statusColumn = new QVBoxLayout(&status);
    auto* wrapped = new QLabel;
    wrapped->setWordWrap(true);
    statusColumn->addWidget(wrapped);
    status.resize(7000, 300);
    QString prose = QStringLiteral("the connection was reset ").repeated(400);
    QString oneWord(3000, QLatin1Char('W'));
    QString someLines = QStringLiteral("a line\n").repeated(150), manyLines = QStringLiteral("a line\n").repeated(250);
    CComPtr<IDispatch> wl = Make(u"QLabel", wrapped), pr = Make(u"QString", &prose), ow = Make(u"QString", &oneWord);
    CComPtr<IDispatch> fl = Make(u"QString", &someLines), ml2 = Make(u"QString", &manyLines);
    ExpectAll({
        {wl, "QLabel_setText", {Obj(ow)}, E_INVALIDARG},
        {wl, "QLabel_setText", {Obj(pr)}, S_OK},
        {wl, "QLabel_setText", {Obj(ml2)}, S_OK},
        {wl, "QLabel_setText", {Obj(fl)}, S_OK},
        {wl, "QLabel_setText", {Obj(ml2)}, S_OK},
        {wl, "QLabel_setText", {Obj(lt)}, E_INVALIDARG},
    });
    EXPECT_EQ(wrapped->text(), manyLines);

    // An action shown in a menu and a tool bar given a text of millions of
    // characters: one of wide glyphs is refused by the little of it measured,
    // one of glyphs without width by its bound (measuring it whole would
    // shape millions of characters on the GUI thread for seconds); nothing
    // changes, and a short text is Qt's.
    QMainWindow main;
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("File"));
    QAction* open = file->addAction(QStringLiteral("Open"));
    main.addToolBar(QStringLiteral("tools"))->addAction(open);
    main.resize(800, 600);
    main.show();
    QString millionsWide(1 << 22, QLatin1Char('W')), millionsUnseen(1 << 22, QChar(0x200B));
    CComPtr<IDispatch> op = Make(u"QAction", open);
    ExpectAll({
        {op, "QAction_setText", {Obj(Make(u"QString", &millionsWide))}, E_INVALIDARG},
        {op, "QAction_setText", {Obj(Make(u"QString", &millionsUnseen))}, E_INVALIDARG},
        {op, "QAction_setIconText", {Obj(Make(u"QString", &millionsUnseen))}, E_INVALIDARG},
        {op, "QAction_setText", {Obj(sh)}, S_OK},
    });
    EXPECT_EQ(open->text(), shortText);
}

// A combo box grows by an item only where Qt measures its items again: one
// shown with Qt's default policy keeps the size it took, one that adjusts to
// its contents (or is shown for the first time later) grows its window, past
// the budget refused. A label's text grows its window unless the label is
// scrolled; its length is bounded by the work of laying it out at each paint.
// A message box lays its texts out in word-wrapped labels of its own, at each
// size it asks for, and grows as tall as they wrap at its widest: an ordinary
// message of thousands of characters is Qt's; a megabyte (which held the GUI
// thread past ten seconds as the box showed), a run no line can break, or
// thousands of lines are refused, and the box keeps its text.
// A widget action's own widget goes into each menu that shows the action (a
// menu bar's into the menu of its overflow): given a widget that holds one of
// them, Qt would make that widget its own ancestor, and every walk up the
// parents (the next show's) never ends. A widget elsewhere is Qt's.
TEST(GuardRules, AWidgetActionsWidgetHoldsNoWidgetShowingIt)
{
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("menu"));
    auto* inMenu = new QWidgetAction(&window);
    auto* inBar = new QWidgetAction(&window);
    menu->addAction(inMenu);
    window.menuBar()->addAction(inBar);
    auto* elsewhere = new QLabel(QStringLiteral("elsewhere"));
    CComPtr<IDispatch> am = Make(u"QWidgetAction", inMenu), ab = Make(u"QWidgetAction", inBar);
    CComPtr<IDispatch> win = Make(u"QWidget", &window), mn = Make(u"QWidget", menu), bar = Make(u"QWidget", window.menuBar());
    CComPtr<IDispatch> el = Make(u"QWidget", elsewhere);
    ExpectAll({
        {am, "QWidgetAction_setDefaultWidget", {Obj(win)}, E_INVALIDARG},
        {am, "QWidgetAction_setDefaultWidget", {Obj(mn)}, E_INVALIDARG},
        {ab, "QWidgetAction_setDefaultWidget", {Obj(win)}, E_INVALIDARG},
        {ab, "QWidgetAction_setDefaultWidget", {Obj(bar)}, E_INVALIDARG},
        {am, "QWidgetAction_setDefaultWidget", {Obj(el)}, S_OK},
    });
    EXPECT_EQ(inMenu->defaultWidget(), elsewhere);
    EXPECT_EQ(inBar->defaultWidget(), nullptr);
    window.showMaximized();
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    menu->hide();
}

// A path is cut into polygons in the transform's coordinates: a text's
// outline answers as given and scaled; a point far out, as given or where the
// transform puts it, is refused.
TEST(GuardRules, PathsCutIntoPolygonsStayNear)
{
    QPainterPath text, far;
    text.addText(QPointF(0, 20), QFont(), QStringLiteral("an ordinary line of text"));
    far.moveTo(0, 0);
    far.lineTo(1e40, 0);
    far.lineTo(0, 5);
    QMatrix identity, doubled(2, 0, 0, 2, 0, 0), huge(1e7, 0, 0, 1e7, 0, 0);
    CComPtr<IDispatch> tp = Make(u"QPainterPath", &text), fp = Make(u"QPainterPath", &far);
    CComPtr<IDispatch> id = Make(u"QMatrix", &identity), db = Make(u"QMatrix", &doubled), hg = Make(u"QMatrix", &huge);
    // A list of polygons Qt made: the test's factory has no exposer for it (E_NOINTERFACE after Qt's answer).
    ExpectAll({
        {tp, "QPainterPath_toFillPolygons_2", {Obj(id)}, E_NOINTERFACE},
        {tp, "QPainterPath_toFillPolygons_2", {Obj(db)}, E_NOINTERFACE},
        {tp, "QPainterPath_toSubpathPolygons", {Obj(db)}, E_NOINTERFACE},
        {tp, "QPainterPath_toFillPolygon_2", {Obj(db)}, S_OK},
        {fp, "QPainterPath_toFillPolygons_2", {Obj(id)}, E_INVALIDARG},
        {tp, "QPainterPath_toFillPolygons_2", {Obj(hg)}, E_INVALIDARG},
    });
}

// A status tip shows in the window's status bar as a message does (an action's
// when a menu makes it active), laid out whole at each paint: within the
// message's bound, as showMessage.
TEST(GuardRules, StatusTipsWithinAMessagesBound)
{
    QMainWindow window;
    QAction action(QStringLiteral("action"), &window);
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("item"), &list);
    QString longest(32767, QLatin1Char('s')), longer(40000, QLatin1Char('s'));
    CComPtr<IDispatch> w = Make(u"QWidget", &window), a = Make(u"QAction", &action), i = Make(u"QListWidgetItem", item);
    CComPtr<IDispatch> lo = Make(u"QString", &longest), lr = Make(u"QString", &longer);
    ExpectAll({
        {w, "QWidget_setStatusTip", {Obj(lo)}, S_OK},
        {a, "QAction_setStatusTip", {Obj(lo)}, S_OK},
        {i, "QListWidgetItem_setStatusTip", {Obj(lo)}, S_OK},
        {w, "QWidget_setStatusTip", {Obj(lr)}, E_INVALIDARG},
        {a, "QAction_setStatusTip", {Obj(lr)}, E_INVALIDARG},
        {i, "QListWidgetItem_setStatusTip", {Obj(lr)}, E_INVALIDARG},
    });
    EXPECT_EQ(action.statusTip(), longest);
    EXPECT_EQ(item->statusTip(), longest);
}

TEST(GuardRules, MessageBoxTextsAreLaidOutAsLabelsAre)
{
    QMessageBox box;
    box.setText(QStringLiteral("before"));
    QString paragraph;
    while (paragraph.size() < 3000) paragraph += QStringLiteral("a sentence of an ordinary long message. ");
    const QString megabyte = QString(1000000, QLatin1Char(' ')) + QStringLiteral("text");
    const QString run(30000, QLatin1Char('x')), lines = QString(5000, QLatin1Char('\n'));
    const QString title(40000, QLatin1Char('t'));
    QString threeMegabytes = megabyte + megabyte + megabyte;
    CComPtr<IDispatch> b = Make(u"QMessageBox", &box), pa = Make(u"QString", &paragraph);
    CComPtr<IDispatch> mb = Make(u"QString", const_cast<QString*>(&megabyte)), ru = Make(u"QString", const_cast<QString*>(&run));
    CComPtr<IDispatch> li = Make(u"QString", const_cast<QString*>(&lines)), ti = Make(u"QString", const_cast<QString*>(&title));
    CComPtr<IDispatch> tm = Make(u"QString", &threeMegabytes);
    ExpectAll({
        {b, "QMessageBox_setText", {Obj(pa)}, S_OK},
        {b, "QMessageBox_setInformativeText", {Obj(pa)}, S_OK},
        {b, "QMessageBox_setDetailedText", {Obj(pa)}, S_OK},
        {b, "QMessageBox_setText", {Obj(mb)}, E_INVALIDARG},
        {b, "QMessageBox_setText", {Obj(ru)}, E_INVALIDARG},
        {b, "QMessageBox_setInformativeText", {Obj(li)}, E_INVALIDARG},
        {b, "QMessageBox_setDetailedText", {Obj(tm)}, E_INVALIDARG},
        {b, "QMessageBox_setWindowTitle", {Obj(ti)}, E_INVALIDARG},
    });
    EXPECT_EQ(box.text(), paragraph);
    EXPECT_EQ(box.informativeText(), paragraph);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_LE(box.height(), 8192);
}

TEST(GuardRules, ComboItemsAndLabelTextsGrowOnlyWhatQtSizesAgain)
{
    QString wide(3000, QLatin1Char('W'));
    QVariant none;
    auto combo = [](QWidget& window, QComboBox::SizeAdjustPolicy policy, bool shown) {
        auto* layout = new QVBoxLayout(&window);
        auto* c = new QComboBox;
        c->setSizeAdjustPolicy(policy);
        c->addItem(QStringLiteral("one"));
        layout->addWidget(c);
        window.resize(400, 300);
        if (shown) {
            window.show();
            QCoreApplication::processEvents();
        }
        return c;
    };
    QWidget shownDefault, shownAdjusting, neverShown;
    QComboBox* kept = combo(shownDefault, QComboBox::AdjustToContentsOnFirstShow, true);
    QComboBox* adjusting = combo(shownAdjusting, QComboBox::AdjustToContents, true);
    QComboBox* later = combo(neverShown, QComboBox::AdjustToContentsOnFirstShow, false);
    for (QComboBox* c : {kept, adjusting, later}) {
        const HRESULT want = c == kept ? S_OK : E_INVALIDARG;
        SCOPED_TRACE(c == kept ? "shown, default policy" : c == adjusting ? "adjusting to its contents" : "not shown yet");
        EXPECT_EQ(Call(Make(u"QComboBox", c), "QComboBox_addItem", {Obj(Make(u"QString", &wide)), Obj(Make(u"QVariant", &none))}).hr, want);
        EXPECT_EQ(Call(Make(u"QComboBox", c), "QComboBox_setItemText", {Int(0), Obj(Make(u"QString", &wide))}).hr, want);
        // Taken at once, the widest of the texts counts as if added alone.
        QStringList texts{QStringLiteral("two"), wide};
        EXPECT_EQ(Call(Make(u"QComboBox", c), "QComboBox_addItems", {Obj(Make(u"QStringList", &texts))}).hr, want);
        EXPECT_EQ(Call(Make(u"QComboBox", c), "QComboBox_insertItems", {Int(0), Obj(Make(u"QStringList", &texts))}).hr, want);
        EXPECT_EQ(c->count(), c == kept ? 6 : 1);
    }
    QCoreApplication::processEvents();
    EXPECT_LE(shownDefault.width(), 400);

    // A licence page: scrolled it passes, laid out in the window itself it
    // would make the window taller than the budget.
    QString licence;
    for (int line = 0; licence.size() < 36600; ++line) licence += QStringLiteral("line %1 of the licence\n").arg(line);
    QString endless(300000, QLatin1Char('x'));
    for (int i = 8; i < endless.size(); i += 9) endless[i] = QLatin1Char(' ');
    QWidget plain, scrolled;
    auto* plainLabel = new QLabel(QStringLiteral("short"));
    plainLabel->setWordWrap(true);
    (new QVBoxLayout(&plain))->addWidget(plainLabel);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* scrolledLabel = new QLabel(QStringLiteral("short"));
    scrolledLabel->setWordWrap(true);
    (new QVBoxLayout(page))->addWidget(scrolledLabel);
    area->setWidget(page);
    (new QVBoxLayout(&scrolled))->addWidget(area);
    for (QWidget* w : {&plain, &scrolled}) {
        w->resize(640, 480);
        w->show();
    }
    QCoreApplication::processEvents();
    ExpectAll({
        {Make(u"QLabel", plainLabel), "QLabel_setText", {Obj(Make(u"QString", &licence))}, E_INVALIDARG},
        {Make(u"QLabel", scrolledLabel), "QLabel_setText", {Obj(Make(u"QString", &licence))}, S_OK},
        // Past the elements a paint lays out at once, scrolled or not.
        {Make(u"QLabel", scrolledLabel), "QLabel_setText", {Obj(Make(u"QString", &endless))}, E_INVALIDARG},
    });
    EXPECT_EQ(plainLabel->text(), QStringLiteral("short"));
    EXPECT_EQ(scrolledLabel->text(), licence);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolled.size(), QSize(640, 480));
}

// A font, a style sheet, a tab's or item's text and an icon grow the widgets
// showing them, and their window with them, as a least size does; a tool tip
// shows in a window of its own sized by its text. Past the budget they are
// refused and nothing changes; ordinary ones are Qt's.
TEST(GuardRules, FontsSheetsItemTextsAndIconsKeepTheirWindowWithinTheBudget)
{
    QWidget window;
    window.resize(600, 400);
    auto* column = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("some text"));
    auto* tabs = new QTabBar;
    auto* combo = new QComboBox;
    auto* toolbox = new QToolBox;
    auto* button = new QToolButton;
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    auto* timeEdit = new QTimeEdit;
    auto* textEdit = new QTextEdit;
    for (int i = 0; i < 5; ++i) rowLayout->addWidget(new QToolButton);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(tabs), static_cast<QWidget*>(combo),
                       static_cast<QWidget*>(toolbox), static_cast<QWidget*>(button), row, static_cast<QWidget*>(timeEdit),
                       static_cast<QWidget*>(textEdit)})
        column->addWidget(w);
    tabs->addTab(QStringLiteral("one"));
    combo->addItem(QStringLiteral("one"));
    toolbox->addItem(new QWidget, QStringLiteral("one"));
    label->setToolTip(QStringLiteral("a tip"));
    const QFont font = label->font(), tipFont = QToolTip::font();
    const QSize icon = button->iconSize();
    QFont huge = font, spaced = font, larger = font;
    huge.setPixelSize(20000);  // past 65535 Qt draws a small box of its own
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1e6);
    // Narrower than the font it replaces (its letters at half a percent of
    // their advance) and taller by two orders: it grows one way only.
    QFont narrowTall = font;
    narrowTall.setPixelSize(2000);
    narrowTall.setLetterSpacing(QFont::PercentageSpacing, 0.5);
    larger.setPixelSize(30);
    QString wide(3000, QLatin1Char('W')), two = QStringLiteral("two"), tip = QStringLiteral("another tip");
    QString padded = QStringLiteral("padding: 4000px"), bigText = QStringLiteral("QLabel { font-size: 5000px }");
    QString rowPadded = QStringLiteral("QToolButton { padding: 300px }"), onePadded = QStringLiteral("padding: 300px");
    QString sane = QStringLiteral("QToolButton { padding: 4px; border: 1px solid #ff0000; color: rgb(255, 255, 255) }");
    // Lengths as Qt's parser reads them: with an exponent, past a comment, a name written with an escape.
    QString exponent = QStringLiteral("min-width: 1e4px"), upperExponent = QStringLiteral("QLabel { font-size: 5E3px }");
    QString commented = QStringLiteral("/* wide */min-width: 9000px"), escaped = QStringLiteral("m\\69n-width: 9000px");
    QString imageTip = QStringLiteral("<img width=\"20000\" height=\"20000\">");
    QSize tallIcon(1, 20000), smallIcon(32, 32);
    QPoint at(5, 5);
    QVariant none;
    CComPtr<IDispatch> w = Make(u"QWidget", &window), la = Make(u"QLabel", label), ta = Make(u"QTabBar", tabs);
    CComPtr<IDispatch> co = Make(u"QComboBox", combo), tb = Make(u"QToolBox", toolbox), bu = Make(u"QToolButton", button);
    CComPtr<IDispatch> ro = Make(u"QWidget", row), tips = Make(u"QToolTip", nullptr);
    CComPtr<IDispatch> wi = Make(u"QString", &wide), tw = Make(u"QString", &two), ti = Make(u"QString", &tip);
    CComPtr<IDispatch> im = Make(u"QString", &imageTip), te = Make(u"QTimeEdit", timeEdit);
    CComPtr<IDispatch> tx = Make(u"QTextEdit", textEdit);
    // An action a tool button or menu takes: it sizes itself to the action's texts.
    QAction wideAction(nullptr), plainAction(nullptr);
    wideAction.setIconText(wide);
    plainAction.setIconText(two);
    QMenu menu;
    CComPtr<IDispatch> wa = Make(u"QAction", &wideAction), na = Make(u"QAction", &plainAction);
    CComPtr<IDispatch> mu = Make(u"QMenu", &menu);
    const qreal textPoints = textEdit->font().pointSizeF();
    // A what's-this window of a text past a tip's budget: Qt measures and draws it all, wrapped.
    QString longWhat(40000, QLatin1Char('x'));
    CComPtr<IDispatch> help = Make(u"QWhatsThis", nullptr), lw = Make(u"QString", &longWhat);
    const QString timeFormat = timeEdit->displayFormat();
    QString shortFormat = QStringLiteral("hh:mm");
    ExpectAll({
        {la, "QWidget_setFont_2", {Obj(Make(u"QFont", &huge))}, E_INVALIDARG},
        {la, "QWidget_setFont_2", {Obj(Make(u"QFont", &spaced))}, E_INVALIDARG},
        {w, "QWidget_setFont_2", {Obj(Make(u"QFont", &huge))}, E_INVALIDARG},
        {w, "QWidget_setFont_2", {Obj(Make(u"QFont", &narrowTall))}, E_INVALIDARG},
        // Zooming gives the text edit its font at that size: lines taller than a
        // window, whose sum overruns the layout's fixed point.
        {tx, "QTextEdit_zoomIn", {Int(32767)}, E_INVALIDARG},
        {tx, "QTextEdit_zoomOut", {Int(-32767)}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &padded))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &bigText))}, E_INVALIDARG},
        // Five buttons side by side: six times the length each (margin, border, padding on both sides).
        {ro, "QWidget_setStyleSheet", {Obj(Make(u"QString", &rowPadded))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &exponent))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &upperExponent))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &commented))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &escaped))}, E_INVALIDARG},
        // At least that many characters wide: the next size hint (any style sheet's) grows the window.
        {co, "QComboBox_setMinimumContentsLength", {Int(16777216)}, E_INVALIDARG},
        {co, "QComboBox_setMinimumContentsLength", {Int(INT_MAX)}, E_INVALIDARG},
        {bu, "QToolButton_setDefaultAction", {Obj(wa)}, E_INVALIDARG},
        {mu, "QWidget_addAction", {Obj(wa)}, E_INVALIDARG},
        // A format of literal characters shows as they are.
        {te, "QDateTimeEdit_setDisplayFormat", {Obj(wi)}, E_INVALIDARG},
        {ta, "QTabBar_addTab", {Obj(wi)}, E_INVALIDARG},
        {ta, "QTabBar_setTabText", {Int(0), Obj(wi)}, E_INVALIDARG},
        {co, "QComboBox_addItem", {Obj(wi), Obj(Make(u"QVariant", &none))}, E_INVALIDARG},
        {co, "QComboBox_setItemText", {Int(0), Obj(wi)}, E_INVALIDARG},
        {tb, "QToolBox_setItemText", {Int(0), Obj(wi)}, E_INVALIDARG},
        {bu, "QAbstractButton_setIconSize", {Obj(Make(u"QSize", &tallIcon))}, E_INVALIDARG},
        {la, "QLabel_setText", {Obj(im)}, E_INVALIDARG},
        {la, "QWidget_setToolTip", {Obj(im)}, E_INVALIDARG},
        {tips, "QToolTip_showText_2", {Obj(Make(u"QPoint", &at)), Obj(im), Obj(w)}, E_INVALIDARG},
        {tips, "QToolTip_setFont", {Obj(Make(u"QFont", &huge))}, E_INVALIDARG},
        {help, "QWhatsThis_showText", {Obj(Make(u"QPoint", &at)), Obj(lw), Obj(w)}, E_INVALIDARG},
        {help, "QWhatsThis_showText", {Obj(Make(u"QPoint", &at)), Obj(im), Obj(w)}, E_INVALIDARG},
    });
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(label->font(), font);
    EXPECT_EQ(window.font(), font);
    EXPECT_TRUE(window.styleSheet().isEmpty());
    EXPECT_TRUE(row->styleSheet().isEmpty());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("one"));
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("one"));
    EXPECT_EQ(combo->minimumContentsLength(), 0);
    EXPECT_EQ(timeEdit->displayFormat(), timeFormat);
    EXPECT_EQ(textEdit->font().pointSizeF(), textPoints);
    EXPECT_EQ(toolbox->itemText(0), QStringLiteral("one"));
    EXPECT_EQ(button->iconSize(), icon);
    EXPECT_EQ(label->toolTip(), QStringLiteral("a tip"));
    EXPECT_EQ(label->text(), QStringLiteral("some text"));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::font(), tipFont);
    ExpectAll({
        {la, "QWidget_setFont_2", {Obj(Make(u"QFont", &larger))}, S_OK},
        {tx, "QTextEdit_zoomIn", {Int(2)}, S_OK},
        // Below one point Qt leaves the font as it is.
        {tx, "QTextEdit_zoomOut", {Int(INT_MAX)}, S_OK},
        {ro, "QWidget_setStyleSheet", {Obj(Make(u"QString", &sane))}, S_OK},
        {bu, "QWidget_setStyleSheet", {Obj(Make(u"QString", &onePadded))}, S_OK},
        {ta, "QTabBar_addTab", {Obj(tw)}, S_OK},
        {co, "QComboBox_addItem", {Obj(tw), Obj(Make(u"QVariant", &none))}, S_OK},
        {co, "QComboBox_setMinimumContentsLength", {Int(20)}, S_OK},
        {te, "QDateTimeEdit_setDisplayFormat", {Obj(Make(u"QString", &shortFormat))}, S_OK},
        {tb, "QToolBox_setItemText", {Int(0), Obj(tw)}, S_OK},
        {bu, "QAbstractButton_setIconSize", {Obj(Make(u"QSize", &smallIcon))}, S_OK},
        {la, "QWidget_setToolTip", {Obj(ti)}, S_OK},
    });
    EXPECT_EQ(label->font().pixelSize(), 30);
    EXPECT_EQ(row->styleSheet(), sane);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->minimumContentsLength(), 20);
    EXPECT_EQ(timeEdit->displayFormat(), shortFormat);
    EXPECT_EQ(button->iconSize(), smallIcon);
    EXPECT_EQ(button->defaultAction(), nullptr);
    EXPECT_TRUE(menu.actions().isEmpty());
    // A widget that does not show its actions takes any; a short text shows.
    EXPECT_EQ(Call(w, "QWidget_addAction", {Obj(wa)}).hr, S_OK);
    EXPECT_EQ(Call(bu, "QToolButton_setDefaultAction", {Obj(na)}).hr, S_OK);
    EXPECT_EQ(button->text(), two);
    EXPECT_EQ(label->toolTip(), tip);

    // Images a style sheet names: each loaded whole (within the budget), and
    // an image a box shows as large as its contents, in each box side by side.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto writeImage = [&](const char* name, const QByteArray& bytes) { return gui_test::WriteFile(folder, name, bytes); };
    const QString hugeImage = writeImage("huge.pbm", "P4\n20000 20000\n");
    const QString wideImage = writeImage("wide.pbm", "P4\n4000 8\n" + QByteArray(500 * 8, '\0'));
    const QString smallImage = writeImage("small.pbm", "P4\n8 8\n" + QByteArray(8, '\0'));
    QString hugeBorder = QStringLiteral("QLabel { border-image: url(%1) 4 4 4 4 }").arg(hugeImage);
    QString hugeQuoted = QStringLiteral("background-image: url('%1')").arg(hugeImage);
    QString wideShown = QStringLiteral("QToolButton { image: URL( \"%1\" ) }").arg(wideImage);
    QString wideBackground = QStringLiteral("QToolButton { background-image: url(%1) }").arg(wideImage);
    QString widePixmap = QStringLiteral("QLabel { qproperty-pixmap: url(%1) }").arg(wideImage);
    QString smallShown = QStringLiteral("QToolButton { image: url(%1) }").arg(smallImage);
    // A label or tool tip showing rich text reads the images it names as a
    // document does, and lays them out at their heights (ones a document's
    // layout never ends below).
    QString hugeRich = QStringLiteral("<b>x</b><img src=\"%1\" width=8 height=8>").arg(hugeImage);
    QString tallRich = QStringLiteral("<p><img src=\"%1\" width=1 height=1000000></p>").arg(smallImage).repeated(9);
    QString smallRich = QStringLiteral("<b>x</b><img src=\"%1\">").arg(smallImage);
    const QString labelText = label->text(), tipText = label->toolTip();
    const QString rowSheet = row->styleSheet();
    ExpectAll({
        {la, "QLabel_setText", {Obj(Make(u"QString", &hugeRich))}, E_INVALIDARG},
        {la, "QLabel_setText", {Obj(Make(u"QString", &tallRich))}, E_INVALIDARG},
        {la, "QWidget_setToolTip", {Obj(Make(u"QString", &hugeRich))}, E_INVALIDARG},
        {la, "QWidget_setToolTip", {Obj(Make(u"QString", &tallRich))}, E_INVALIDARG},
    });
    EXPECT_EQ(label->text(), labelText);
    EXPECT_EQ(label->toolTip(), tipText);
    // Plain text shown as rich text from now on.
    label->setTextFormat(Qt::PlainText);
    label->setText(hugeRich);
    ExpectAll({
        {la, "QLabel_setTextFormat", {I4(Qt::RichText)}, E_INVALIDARG},
        {la, "QLabel_setTextFormat", {I4(Qt::AutoText)}, E_INVALIDARG},
    });
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    label->setText(labelText);
    ExpectAll({{la, "QLabel_setTextFormat", {I4(Qt::AutoText)}, S_OK}});
    ExpectAll({
        {la, "QWidget_setToolTip", {Obj(Make(u"QString", &smallRich))}, S_OK},
    });
    EXPECT_EQ(label->toolTip(), smallRich);
    ExpectAll({
        {la, "QWidget_setStyleSheet", {Obj(Make(u"QString", &hugeBorder))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &hugeQuoted))}, E_INVALIDARG},
        {ro, "QWidget_setStyleSheet", {Obj(Make(u"QString", &wideShown))}, E_INVALIDARG},
        {w, "QWidget_setStyleSheet", {Obj(Make(u"QString", &widePixmap))}, E_INVALIDARG},
    });
    EXPECT_TRUE(label->styleSheet().isEmpty());
    EXPECT_TRUE(window.styleSheet().isEmpty());
    EXPECT_EQ(row->styleSheet(), rowSheet);
    ExpectAll({
        {ro, "QWidget_setStyleSheet", {Obj(Make(u"QString", &wideBackground))}, S_OK},
        {bu, "QWidget_setStyleSheet", {Obj(Make(u"QString", &smallShown))}, S_OK},
    });
    EXPECT_EQ(row->styleSheet(), wideBackground);
    EXPECT_EQ(button->styleSheet(), smallShown);

    // Least contents the combo box's size hint does not hold yet (a shown
    // window's layout made it before) grow with a larger font all the same.
    (void)combo->sizeHint();
    QFont tripled = combo->font();
    tripled.setPixelSize(3 * QFontInfo(combo->font()).pixelSize());
    ExpectAll({
        {co, "QComboBox_setMinimumContentsLength", {Int(500)}, S_OK},
        {co, "QWidget_setFont_2", {Obj(Make(u"QFont", &tripled))}, E_INVALIDARG},
    });
    EXPECT_EQ(combo->minimumContentsLength(), 500);
    EXPECT_NE(combo->font(), tripled);

    // A text edit gives its font to its document, which Qt lays out down to a
    // page bottom of INT_MAX / 256 pixels and never past: 40,000 words in a
    // font of 200 pixels, wrapped a word a line in an edit some 200 pixels
    // wide, pass it, though each window grows within its side.
    // The edits a font reaches: the one given it, those inheriting it from a
    // widget around them, any a style sheet's rule may pick; not one that
    // set that attribute itself (or sits in a widget that did), nor one in a
    // window of its own. A plain text edit's layout keeps no page bottom.
    const QString lines = QStringLiteral("x ").repeated(40000);
    QFont tall, own;
    tall.setPixelSize(200);
    own.setPixelSize(12);
    const auto addEdit = [&](QWidget* parent, const QString& text, QTextEdit* edit = nullptr) {
        if (!edit) edit = new QTextEdit;
        parent->layout()->addWidget(edit);
        edit->setPlainText(text);
        return edit;
    };
    // Windows of 200 x 200 and widgets inside them, each with a column layout.
    const auto columns = [](std::initializer_list<QWidget*> tops) {
        for (QWidget* top : tops) {
            top->resize(200, 200);
            new QVBoxLayout(top);
        }
    };
    const auto nested = [](QWidget* parent) {
        auto* inside = new QWidget;
        parent->layout()->addWidget(inside);
        new QVBoxLayout(inside);
        return inside;
    };
    QWidget holder, keeper;
    columns({&holder, &keeper});
    auto* around = nested(&holder);
    QTextEdit* held = addEdit(around, lines);
    QTextEdit* brief = addEdit(&holder, QStringLiteral("x"), new QTextBrowser);
    QTextEdit* kept = addEdit(&keeper, lines);
    kept->setFont(own);
    auto* shield = nested(&keeper);
    shield->setFont(own);
    QTextEdit* shielded = addEdit(shield, lines);
    auto* plain = new QPlainTextEdit(lines);
    keeper.layout()->addWidget(plain);
    auto* apart = new QWidget(&keeper, Qt::Window);
    new QVBoxLayout(apart);
    QTextEdit* alone = addEdit(apart, lines);
    QString tallSheet = QStringLiteral("QTextEdit { font-size: 200px }");
    CComPtr<IDispatch> ho = Make(u"QWidget", &holder), ke = Make(u"QWidget", &keeper);
    CComPtr<IDispatch> he = Make(u"QTextEdit", held), br = Make(u"QWidget", brief);
    CComPtr<IDispatch> tf = Make(u"QFont", &tall), ts = Make(u"QString", &tallSheet);
    const qreal heldPoints = held->font().pointSizeF();
    ExpectAll({
        {he, "QWidget_setFont_2", {Obj(tf)}, E_INVALIDARG},
        {ho, "QWidget_setFont_2", {Obj(tf)}, E_INVALIDARG},
        // Some 150 points: 200 pixels at the screen's resolution.
        {he, "QTextEdit_zoomIn", {Int(int(150 - heldPoints) + 1)}, E_INVALIDARG},
        {ho, "QWidget_setStyleSheet", {Obj(ts)}, E_INVALIDARG},
        {ke, "QWidget_setStyleSheet", {Obj(ts)}, E_INVALIDARG},
    });
    EXPECT_EQ(held->font().pointSizeF(), heldPoints);
    EXPECT_EQ(held->document()->defaultFont(), held->font());
    EXPECT_TRUE(holder.styleSheet().isEmpty());
    EXPECT_TRUE(keeper.styleSheet().isEmpty());
    ExpectAll({
        {br, "QWidget_setFont_2", {Obj(tf)}, S_OK},
        {ke, "QWidget_setFont_2", {Obj(tf)}, S_OK},
    });
    EXPECT_EQ(brief->document()->defaultFont().pixelSize(), 200);
    for (QTextEdit* edit : {kept, shielded}) EXPECT_EQ(edit->document()->defaultFont().pixelSize(), 12);
    EXPECT_EQ(plain->document()->defaultFont().pixelSize(), 200);
    EXPECT_NE(alone->font().pixelSize(), 200);

    // A text edit moved under another widget (by any member that takes it
    // there, or as a layout's widget) inherits that widget's font in what it
    // did not set itself, and those inside a widget moved do as much. A
    // container's own part that takes the widget (an area's viewport) gives
    // its font too.
    QWidget big;
    big.resize(200, 200);
    auto* bigColumn = new QVBoxLayout(&big);
    big.setFont(tall);
    auto* area = new QScrollArea;
    auto* pages = new QTabWidget;
    bigColumn->addWidget(area);
    bigColumn->addWidget(pages);
    QScrollArea shown;
    shown.viewport()->setFont(tall);
    const auto loose = [&](QWidget* edit, const QString& text) {
        edit->resize(200, 200);
        if (auto* rich = qobject_cast<QTextEdit*>(edit)) rich->setPlainText(text);
        return edit;
    };
    QTextEdit full, few, owned;
    for (QTextEdit* edit : {&full, &owned}) loose(edit, lines);
    loose(&few, QStringLiteral("x"));
    owned.setFont(own);
    QWidget pack, ownPack;
    columns({&pack, &ownPack});
    addEdit(nested(&pack), lines);
    addEdit(&ownPack, lines);
    ownPack.setFont(own);
    // A layout of no widget yet, holding a text edit (a window till then).
    QTextEdit waiting;
    loose(&waiting, lines);
    std::unique_ptr<QVBoxLayout> unplaced(new QVBoxLayout);
    unplaced->addWidget(&waiting);
    QWidget bare;
    bare.setFont(tall);
    CComPtr<IDispatch> bi = Make(u"QWidget", &big), bc = Make(u"QVBoxLayout", bigColumn);
    CComPtr<IDispatch> ar = Make(u"QScrollArea", area), sm = Make(u"QScrollArea", &shown), pg = Make(u"QTabWidget", pages);
    CComPtr<IDispatch> fu = Make(u"QTextEdit", &full), fe = Make(u"QTextEdit", &few), ow = Make(u"QTextEdit", &owned);
    CComPtr<IDispatch> pa = Make(u"QWidget", &pack), op = Make(u"QWidget", &ownPack), ba = Make(u"QWidget", &bare);
    CComPtr<IDispatch> un = Make(u"QVBoxLayout", unplaced.get());
    QString pageName = QStringLiteral("page");
    Qt::WindowFlags childFlags = Qt::Widget;
    CComPtr<IDispatch> pn = Make(u"QString", &pageName);
    ExpectAll({
        {fu, "QWidget_setParent", {Obj(bi)}, E_INVALIDARG},
        {fu, "QWidget_setParent_2", {Obj(bi), Obj(Make(u"QFlags<enum Qt::WindowType>", &childFlags))}, E_INVALIDARG},
        {pa, "QWidget_setParent", {Obj(bi)}, E_INVALIDARG},
        {bc, "QLayout_addWidget", {Obj(fu)}, E_INVALIDARG},
        {bc, "QLayout_addWidget", {Obj(pa)}, E_INVALIDARG},
        {ar, "QScrollArea_setWidget", {Obj(fu)}, E_INVALIDARG},
        {sm, "QScrollArea_setWidget", {Obj(fu)}, E_INVALIDARG},
        {pg, "QTabWidget_addTab_2", {Obj(pa), Obj(pn)}, E_INVALIDARG},
        // Qt makes the layout's widgets children of the widget taking it.
        {bc, "QBoxLayout_addLayout", {Obj(un), Int(0)}, E_INVALIDARG},
        {ba, "QWidget_setLayout", {Obj(un)}, E_INVALIDARG},
    });
    for (QWidget* w : {static_cast<QWidget*>(&full), &pack}) EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(area->widget(), nullptr);
    EXPECT_EQ(shown.widget(), nullptr);
    EXPECT_EQ(pages->count(), 0);
    EXPECT_EQ(unplaced->parent(), nullptr);
    EXPECT_EQ(waiting.parentWidget(), nullptr);
    EXPECT_NE(full.document()->defaultFont().pixelSize(), 200);
    ExpectAll({
        {fe, "QWidget_setParent", {Obj(bi)}, S_OK},
        {ow, "QWidget_setParent", {Obj(bi)}, S_OK},
        {op, "QWidget_setParent", {Obj(bi)}, S_OK},
    });
    // Qt's fonts: the parent's where the edit set none, its own where it did.
    EXPECT_EQ(few.document()->defaultFont().pixelSize(), 200);
    EXPECT_EQ(owned.document()->defaultFont().pixelSize(), 12);
    for (QTextEdit* edit : ownPack.findChildren<QTextEdit*>()) EXPECT_EQ(edit->document()->defaultFont().pixelSize(), 12);
    for (QWidget* w : {static_cast<QWidget*>(&few), static_cast<QWidget*>(&owned), &ownPack}) w->setParent(nullptr);
}

// An item of each item class, and a standard model shown by a view (where
// the plug-in finds its items) with a proxy over it.
struct ItemKinds {
    QListWidget list;
    QListWidgetItem* listed = new QListWidgetItem("a", &list);
    QTreeWidget tree;
    QTreeWidgetItem* branch = new QTreeWidgetItem(&tree, QStringList{"b"});
    QTableWidget cells{1, 1};
    QTableWidgetItem* cell = new QTableWidgetItem("c");
    QStandardItemModel standard{2, 2};
    QStandardItem* standardItem = new QStandardItem("s");
    QTreeView view;
    QSortFilterProxyModel proxy;
    ItemKinds()
    {
        cells.setItem(0, 0, cell);
        standard.setItem(0, 0, standardItem);
        view.setModel(&standard);
        proxy.setSourceModel(&standard);
    }
};

TEST(GuardRules, SizesWithinTheMemoryBudget)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    QPixmap pixmap(32, 32);
    QSet<int> set;
    QVector<int> vector{1, 2};
    QString text("abc");
    QByteArray bytes("abc");
    QBitArray bits(3);
    CComPtr<IDispatch> im = Make(u"QImage", &image);
    CComPtr<IDispatch> px = Make(u"QPixmap", &pixmap);
    CComPtr<IDispatch> st = Make(u"QSet<int>", &set);
    CComPtr<IDispatch> v = Make(u"QVector<int>", &vector);
    CComPtr<IDispatch> s = Make(u"QString", &text);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> ba = Make(u"QBitArray", &bits);
    QChar c('c');
    CComPtr<IDispatch> ch = Make(u"QChar", &c);
    // An item's size hint sizes its row or header section, which a style
    // paints through a pixmap of that size: set as such or as its data.
    ItemKinds k;
    QTreeWidget& tree = k.tree;
    QListWidgetItem* listItem = k.listed;
    QTableWidgetItem* cell = k.cell;
    QStandardItemModel& headed = k.standard;
    QStandardItem* held = k.standardItem;
    QSortFilterProxyModel& proxy = k.proxy;
    QSize tall(20, 1 << 20), wide(8193, 20), fine(100, 40), none;
    CComPtr<IDispatch> hd = Make(u"QTreeWidgetItem", tree.headerItem()), li = Make(u"QListWidgetItem", listItem);
    CComPtr<IDispatch> ce = Make(u"QTableWidgetItem", cell), hi = Make(u"QStandardItem", held);
    CComPtr<IDispatch> pr = Make(u"QSortFilterProxyModel", &proxy);
    CComPtr<IDispatch> ta = Make(u"QSize", &tall), wi = Make(u"QSize", &wide), fi = Make(u"QSize", &fine), no = Make(u"QSize", &none);
    QVariant tallData(tall), wideData{QSizeF(wide)}, fineData(fine);
    CComPtr<IDispatch> tv = Make(u"QVariant", &tallData), wv = Make(u"QVariant", &wideData), fv = Make(u"QVariant", &fineData);
    const int hint = Qt::SizeHintRole;
    // Smooth scaling weighs the rows a side shrinks by in int: a side shrunk
    // to 2^18 pixels or more wraps them and reads past the image.
    QImage tallImage(4, 1 << 20, QImage::Format_ARGB32);
    tallImage.fill(0);
    QSize halfTall(2, 1 << 19);
    CComPtr<IDispatch> ti = Make(u"QImage", &tallImage), ht = Make(u"QSize", &halfTall);
    // Transforms are taken only as values the plug-in handed out: a painter's.
    QImage canvas(4, 4, QImage::Format_ARGB32);
    QPainter halving(&canvas);
    CComPtr<IDispatch> pa = Make(u"QPainter", &halving);
    CarryingNotificator carrying;
    SetNotificator(&carrying);
    halving.scale(0.5, 0.5);
    Result halved = Call(pa, "QPainter_transform");
    halving.scale(2000, 2000);
    Result vast = Call(pa, "QPainter_transform");
    Result vastMatrix = Call(pa, "QPainter_worldMatrix");
    SetNotificator(nullptr);
    halving.end();
    ASSERT_EQ(halved.hr, S_OK);
    ASSERT_EQ(vast.hr, S_OK);
    ASSERT_EQ(vastMatrix.hr, S_OK);
    IDispatch *hv = halved.Dispatch(), *va = vast.Dispatch(), *vm = vastMatrix.Dispatch();
    QBitmap bitmap(32, 32);
    CComPtr<IDispatch> bm = Make(u"QBitmap", &bitmap);
    // A reader copies a clip rectangle its format cannot clip out of the image it read.
    QImageReader reader;
    QRect vastRect(0, 0, 30000, 30000), smallRect(0, 0, 16, 16);
    CComPtr<IDispatch> rd = Make(u"QImageReader", &reader);
    CComPtr<IDispatch> vr = Make(u"QRect", &vastRect), sr = Make(u"QRect", &smallRect);
    const LONG smooth = Qt::SmoothTransformation, fast = Qt::FastTransformation, ignore = Qt::IgnoreAspectRatio;
    ExpectAll({
        {ti, "QImage_scaled_2", {Obj(ht), I4(ignore), I4(smooth)}, E_INVALIDARG},
        {ti, "QImage_scaled", {Int(4), Int((1 << 20) - 1), I4(ignore), I4(smooth)}, E_INVALIDARG},
        {ti, "QImage_scaledToHeight", {Int(1 << 19), I4(smooth)}, E_INVALIDARG},
        {ti, "QImage_transformed_2", {Obj(hv), I4(smooth)}, E_INVALIDARG},
        {ti, "QImage_scaled_2", {Obj(ht), I4(ignore), I4(fast)}, S_OK},
        {ti, "QImage_scaled", {Int(2), Int(100000), I4(ignore), I4(smooth)}, S_OK},
        {im, "QImage_transformed_2", {Obj(va), I4(fast)}, E_INVALIDARG},
        {px, "QPixmap_transformed_2", {Obj(va), I4(fast)}, E_INVALIDARG},
        {bm, "QBitmap_transformed", {Obj(va)}, E_INVALIDARG},
        {bm, "QBitmap_transformed_2", {Obj(vm)}, E_INVALIDARG},
        {rd, "QImageReader_setClipRect", {Obj(vr)}, E_INVALIDARG},
        {rd, "QImageReader_setScaledClipRect", {Obj(vr)}, E_INVALIDARG},
        {rd, "QImageReader_setScaledClipRect", {Obj(sr)}, S_OK},
        {im, "QImage_transformed_2", {Obj(hv), I4(smooth)}, S_OK},
        {hd, "QTreeWidgetItem_setSizeHint", {Int(0), Obj(ta)}, E_INVALIDARG},
        {li, "QListWidgetItem_setSizeHint", {Obj(wi)}, E_INVALIDARG},
        {hi, "QStandardItem_setSizeHint", {Obj(ta)}, E_INVALIDARG},
        {hd, "QTreeWidgetItem_setData", {Int(0), Int(hint), Obj(tv)}, E_INVALIDARG},
        {li, "QListWidgetItem_setData", {Int(hint), Obj(wv)}, E_INVALIDARG},
        {ce, "QTableWidgetItem_setData", {Int(hint), Obj(tv)}, E_INVALIDARG},
        {hi, "QStandardItem_setData", {Obj(wv), Int(hint)}, E_INVALIDARG},
        {pr, "QSortFilterProxyModel_setHeaderData", {Int(0), I4(Qt::Horizontal), Obj(tv), Int(hint)}, E_INVALIDARG},
        {im, "QImage_scaledToWidth", {Int(55296), I4(0)}, E_INVALIDARG},
        {px, "QPixmap_scaled", {Int(65536), Int(1114111), I4(0), I4(0)}, E_INVALIDARG},
        {st, "QSet_int__reserve", {Int(1 << 30)}, E_INVALIDARG},
        // A hash's buckets: the next power of two above the size asked for.
        {st, "QSet_int__reserve", {Int(20000000)}, E_INVALIDARG},
        {v, "QVector_int__resize", {Int(INT_MAX)}, E_INVALIDARG},
        {s, "QString_reserve", {Int(INT_MAX)}, E_INVALIDARG},
        {s, "QString_insert_3", {Int(1 << 30), Obj(ch)}, E_INVALIDARG},
        {b, "QByteArray_fill", {UI1('a'), Int(INT_MAX)}, E_INVALIDARG},
        {b, "QByteArray_resize", {Int(INT_MAX)}, E_INVALIDARG},
        {b, "QByteArray_insert_4", {Int(1 << 30), UI1('a')}, E_INVALIDARG},
        // A bit array's bytes, as a byte array's.
        {ba, "QBitArray_resize", {Int(1 << 30)}, E_INVALIDARG},
        {ba, "QBitArray_fill_2", {I4(1), Int(INT_MAX - 8)}, E_INVALIDARG},
    });
    EXPECT_EQ(bits.size(), 3);
    EXPECT_EQ(Call(ba, "QBitArray_fill_2", {I4(1), Int(1 << 27)}).hr, S_OK);
    EXPECT_EQ(bits.count(true), 1 << 27);
    EXPECT_EQ(vector.size(), 2);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(Call(im, "QImage_scaledToWidth", {Int(640), I4(0)}).hr, S_OK);
    EXPECT_EQ(Call(st, "QSet_int__reserve", {Int(1000)}).hr, S_OK);
    EXPECT_EQ(Call(b, "QByteArray_resize", {Int(4096)}).hr, S_OK);
    EXPECT_EQ(tree.headerItem()->sizeHint(0), QSize());
    EXPECT_EQ(listItem->sizeHint(), QSize());
    EXPECT_EQ(Call(hd, "QTreeWidgetItem_setSizeHint", {Int(0), Obj(fi)}).hr, S_OK);
    EXPECT_EQ(Call(li, "QListWidgetItem_setSizeHint", {Obj(no)}).hr, S_OK);
    EXPECT_EQ(tree.headerItem()->sizeHint(0), fine);
    EXPECT_EQ(held->data(Qt::SizeHintRole), QVariant());
    EXPECT_EQ(cell->data(Qt::SizeHintRole), QVariant());
    EXPECT_EQ(headed.headerData(0, Qt::Horizontal, Qt::SizeHintRole), QVariant());
    // A size within the budget, and a large one kept under another role, pass.
    EXPECT_EQ(Call(hi, "QStandardItem_setData", {Obj(fv), Int(hint)}).hr, S_OK);
    EXPECT_EQ(Call(ce, "QTableWidgetItem_setData", {Int(Qt::UserRole), Obj(tv)}).hr, S_OK);
    EXPECT_EQ(Call(pr, "QSortFilterProxyModel_setHeaderData", {Int(1), I4(Qt::Horizontal), Obj(fv), Int(hint)}).hr, S_OK);
    EXPECT_EQ(held->sizeHint(), fine);
    EXPECT_EQ(cell->data(Qt::UserRole), tallData);
    EXPECT_EQ(headed.headerData(1, Qt::Horizontal, Qt::SizeHintRole), fineData);
}

// Work that grows with what earlier calls made and stalls the GUI thread for
// seconds: columns of a table kept row after row, more columns than a header
// maps, texts a widget or a view (its items', its header's) lays out on every
// layout and paint.
TEST(GuardRules, WorkWithinItsBudget)
{
    QTableWidget tall(16384, 8), small(100, 8), many(65537, 1);
    QStandardItem wide, rows;
    wide.setColumnCount(65536);
    rows.setRowCount(16384);
    rows.setColumnCount(8);
    // A proxy makes its changes in its source model: the source's rows count,
    // also those the proxy's filter hides.
    QStandardItemModel cells(16384, 8), few(2, 2);
    QSortFilterProxyModel proxy, smallProxy;
    proxy.setSourceModel(&cells);
    proxy.setFilterFixedString("none");
    smallProxy.setSourceModel(&few);
    QModelIndex root;
    // A string list model inserts its rows one at a time, moving the rest each time.
    QStringListModel strings(QStringList{"a", "b", "c", "d"});
    QSortFilterProxyModel stringsProxy;
    stringsProxy.setSourceModel(&strings);
    QSpinBox spin;
    QTabBar tabs;
    QLabel label;
    // fine: within the texts' lengths and, laid out, within a window's side.
    QString longText(40000, QChar('x')), prefix(2000, QChar('x')), fine(500, QChar('x'));
    CComPtr<IDispatch> t = Make(u"QTableWidget", &tall), sm = Make(u"QTableWidget", &small);
    CComPtr<IDispatch> mn = Make(u"QTableWidget", &many), mh = Make(u"QHeaderView", many.verticalHeader());
    const int rowHeight = many.rowHeight(0);
    // A header 572 pixels short of the largest int.
    QTableWidget sections(2147, 1);
    sections.verticalHeader()->setDefaultSectionSize(1000225);
    const int sectionsLength = sections.verticalHeader()->length();
    CComPtr<IDispatch> sh = Make(u"QHeaderView", sections.verticalHeader()), sv = Make(u"QTableWidget", &sections);
    // A vertical header some 400 pixels wide: a style paints each section
    // across it (Fusion into an image of the section's size).
    QTableWidget labelled(2, 1);
    labelled.setVerticalHeaderLabels({QString(60, QChar('x')), QStringLiteral("b")});
    CComPtr<IDispatch> lv = Make(u"QTableWidget", &labelled), lh = Make(u"QHeaderView", labelled.verticalHeader());
    CComPtr<IDispatch> w = Make(u"QStandardItem", &wide), r = Make(u"QStandardItem", &rows);
    CComPtr<IDispatch> sp = Make(u"QSpinBox", &spin), tb = Make(u"QTabBar", &tabs), lb = Make(u"QLabel", &label);
    CComPtr<IDispatch> lt = Make(u"QString", &longText), px = Make(u"QString", &prefix), fn = Make(u"QString", &fine);
    CComPtr<IDispatch> pm = Make(u"QSortFilterProxyModel", &proxy), sp2 = Make(u"QSortFilterProxyModel", &smallProxy);
    CComPtr<IDispatch> top = Make(u"QModelIndex", &root);
    CComPtr<IDispatch> sl = Make(u"QStringListModel", &strings), slp = Make(u"QSortFilterProxyModel", &stringsProxy);
    // Items found walk every cell: empty ones cost little, so Qt's walk runs.
    QTableWidget huge(1 << 16, 9);
    Qt::MatchFlags contains(Qt::MatchContains), wildcard(Qt::MatchWildcard | Qt::MatchCaseSensitive);
    QString sought("x");
    CComPtr<IDispatch> hg = Make(u"QTableWidget", &huge), so = Make(u"QString", &sought);
    // Sized to their contents, each row measures its cells across, up to the
    // header's precision (1000): 2^16 rows of 9 cells, 600 columns of 1000.
    QTableWidget broad(1000, 600);
    CComPtr<IDispatch> hh = Make(u"QHeaderView", huge.verticalHeader()), bd = Make(u"QTableWidget", &broad);
    CComPtr<IDispatch> mc = Make(u"QFlags<enum Qt::MatchFlag>", &contains), mw = Make(u"QFlags<enum Qt::MatchFlag>", &wildcard);
    // Every library path is looked in for each kind of plug-in, now and later.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QStringList manyPaths;
    for (int i = 0; i < 65; ++i) manyPaths << QStringLiteral("/nonexistent/%1").arg(i);
    QString longPath(65537, QChar('p')), onePath("/nonexistent/kvqt");
    CComPtr<IDispatch> app = Make(u"QCoreApplication", qApp), mp = Make(u"QStringList", &manyPaths);
    CComPtr<IDispatch> lp = Make(u"QString", &longPath), op = Make(u"QString", &onePath);
    // Item texts, given as texts or as data for a role a view shows, and
    // header labels: each within a widget text's longest.
    ItemKinds k;
    QListWidget& itemList = k.list;
    QListWidgetItem* listed = k.listed;
    QTreeWidget& itemTree = k.tree;
    QTreeWidgetItem* branch = k.branch;
    QTableWidget& itemCells = k.cells;
    QTableWidgetItem* cell = k.cell;
    QStandardItemModel& standard = k.standard;
    QStandardItem* standardItem = k.standardItem;
    QSortFilterProxyModel& standardProxy = k.proxy;
    // Sized by its least contents, it measures no item: the rows test the items' own length.
    QComboBox itemCombo;
    itemCombo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QString longestItem(32767, QChar('y'));
    QStringList longLabels{"one", longText}, fineLabels{"one", longestItem};
    QVariant longData(longText), longBytes(QByteArray(40000, 'b')), longList(QStringList{longText}), fineData(longestItem);
    QModelIndex firstString = strings.index(0);
    CComPtr<IDispatch> li = Make(u"QListWidgetItem", listed), br = Make(u"QTreeWidgetItem", branch);
    CComPtr<IDispatch> ce = Make(u"QTableWidgetItem", cell), si = Make(u"QStandardItem", standardItem);
    CComPtr<IDispatch> il = Make(u"QListWidget", &itemList), it = Make(u"QTreeWidget", &itemTree);
    CComPtr<IDispatch> ic = Make(u"QTableWidget", &itemCells), sx = Make(u"QSortFilterProxyModel", &standardProxy);
    CComPtr<IDispatch> cb = Make(u"QComboBox", &itemCombo), fs = Make(u"QModelIndex", &firstString);
    CComPtr<IDispatch> ll = Make(u"QStringList", &longLabels), fl = Make(u"QStringList", &fineLabels);
    CComPtr<IDispatch> ld = Make(u"QVariant", &longData), lby = Make(u"QVariant", &longBytes);
    CComPtr<IDispatch> lli = Make(u"QVariant", &longList), fd = Make(u"QVariant", &fineData), ly = Make(u"QString", &longestItem);
    const int display = Qt::DisplayRole, edit = Qt::EditRole, tip = Qt::ToolTipRole;
    ExpectAll({
        {li, "QListWidgetItem_setText", {Obj(lt)}, E_INVALIDARG},
        {li, "QListWidgetItem_setData", {Int(display), Obj(ld)}, E_INVALIDARG},
        {li, "QListWidgetItem_setData", {Int(tip), Obj(ld)}, E_INVALIDARG},
        {br, "QTreeWidgetItem_setText", {Int(0), Obj(lt)}, E_INVALIDARG},
        {br, "QTreeWidgetItem_setData", {Int(0), Int(edit), Obj(lby)}, E_INVALIDARG},
        {ce, "QTableWidgetItem_setText", {Obj(lt)}, E_INVALIDARG},
        {ce, "QTableWidgetItem_setData", {Int(display), Obj(lli)}, E_INVALIDARG},
        {si, "QStandardItem_setText", {Obj(lt)}, E_INVALIDARG},
        {si, "QStandardItem_setData", {Obj(lby), Int(edit)}, E_INVALIDARG},
        {il, "QListWidget_addItems", {Obj(ll)}, E_INVALIDARG},
        {il, "QListWidget_insertItems", {Int(0), Obj(ll)}, E_INVALIDARG},
        {it, "QTreeWidget_setHeaderLabels", {Obj(ll)}, E_INVALIDARG},
        {ic, "QTableWidget_setHorizontalHeaderLabels", {Obj(ll)}, E_INVALIDARG},
        {ic, "QTableWidget_setVerticalHeaderLabels", {Obj(ll)}, E_INVALIDARG},
        {cb, "QComboBox_addItems", {Obj(ll)}, E_INVALIDARG},
        {sl, "QStringListModel_setStringList", {Obj(ll)}, E_INVALIDARG},
        {sl, "QStringListModel_setData", {Obj(fs), Obj(ld), Int(edit)}, E_INVALIDARG},
        {sx, "QSortFilterProxyModel_setHeaderData", {Int(0), I4(Qt::Horizontal), Obj(ld), Int(display)}, E_INVALIDARG},
        {app, "QCoreApplication_setLibraryPaths", {Obj(mp)}, E_INVALIDARG},
        {app, "QCoreApplication_addLibraryPath", {Obj(lp)}, E_INVALIDARG},
        {sl, "QStringListModel_insertRows", {Int(3), Int(1000000), Obj(top)}, E_INVALIDARG},
        {sl, "QStringListModel_insertRows", {Int(0), Int(20000), Obj(top)}, E_INVALIDARG},
        {slp, "QSortFilterProxyModel_insertRows", {Int(0), Int(1 << 16), Obj(top)}, E_INVALIDARG},
        {t, "QTableWidget_removeColumn", {Int(0)}, E_INVALIDARG},
        {t, "QTableWidget_insertColumn", {Int(0)}, E_INVALIDARG},
        {t, "QTableWidget_setColumnCount", {Int(9)}, E_INVALIDARG},
        // Rows (columns) sized to their contents, each cell measured.
        {hg, "QTableView_resizeRowsToContents", {}, E_INVALIDARG},
        {hh, "QHeaderView_resizeSections", {I4(QHeaderView::ResizeToContents)}, E_INVALIDARG},
        {hh, "QHeaderView_resizeSections", {I4(64)}, E_INVALIDARG},
        {bd, "QTableView_resizeColumnsToContents", {}, E_INVALIDARG},
        // Sections whose sizes together pass an int.
        {mh, "QHeaderView_setMinimumSectionSize", {Int(1000000)}, E_INVALIDARG},
        // An offset where no section is: every section painted.
        {mh, "QHeaderView_setOffset", {Int(-1)}, E_INVALIDARG},
        {mh, "QHeaderView_setOffset", {Int(65537 * rowHeight)}, E_INVALIDARG},
        {sh, "QHeaderView_setMinimumSectionSize", {Int(1000226)}, E_INVALIDARG},
        {sh, "QHeaderView_setDefaultSectionSize", {Int(1000226)}, E_INVALIDARG},
        {sh, "QHeaderView_resizeSection", {Int(0), Int(1000225 + 573)}, E_INVALIDARG},
        {sv, "QTableView_setRowHeight", {Int(0), Int(1000225 + 573)}, E_INVALIDARG},
        // Sections whose image across their header passes the budget.
        {lv, "QTableView_setRowHeight", {Int(0), Int(1000000)}, E_INVALIDARG},
        {lh, "QHeaderView_resizeSection", {Int(1), Int(1000000)}, E_INVALIDARG},
        {lh, "QHeaderView_setDefaultSectionSize", {Int(1000000)}, E_INVALIDARG},
        {r, "QStandardItem_setColumnCount", {Int(7)}, E_INVALIDARG},
        {sm, "QTableWidget_setColumnCount", {Int(65537)}, E_INVALIDARG},
        {w, "QStandardItem_insertColumns", {Int(64), Int(1 << 20)}, E_INVALIDARG},
        {w, "QStandardItem_setColumnCount", {Int(65537)}, E_INVALIDARG},
        {r, "QStandardItem_removeColumns", {Int(0), Int(1)}, E_INVALIDARG},
        {r, "QStandardItem_takeColumn", {Int(0)}, E_INVALIDARG},
        {r, "QStandardItem_insertColumns", {Int(0), Int(1)}, E_INVALIDARG},
        {sm, "QTableWidget_setRowCount", {Int((1 << 20) + 1)}, E_INVALIDARG},
        {r, "QStandardItem_setRowCount", {Int(1 << 24)}, E_INVALIDARG},
        {r, "QStandardItem_insertRows_2", {Int(0), Int(1 << 20)}, E_INVALIDARG},
        {r, "QStandardItem_setChild_2", {Int(1 << 24), Null()}, E_INVALIDARG},
        {r, "QStandardItem_setChild", {Int(0), Int(8), Null()}, E_INVALIDARG},
        {pm, "QSortFilterProxyModel_insertColumns", {Int(0), Int(1), Obj(top)}, E_INVALIDARG},
        {pm, "QSortFilterProxyModel_removeColumns", {Int(0), Int(1), Obj(top)}, E_INVALIDARG},
        {pm, "QSortFilterProxyModel_insertRows", {Int(0), Int(1 << 20), Obj(top)}, E_INVALIDARG},
        {sp2, "QSortFilterProxyModel_insertColumns", {Int(0), Int(1 << 20), Obj(top)}, E_INVALIDARG},
        {sp, "QAbstractSpinBox_setSpecialValueText", {Obj(px)}, E_INVALIDARG},
        {sp, "QSpinBox_setPrefix", {Obj(px)}, E_INVALIDARG},
        {tb, "QTabBar_addTab", {Obj(lt)}, E_INVALIDARG},
        {lb, "QLabel_setText", {Obj(lt)}, E_INVALIDARG},
    });
    EXPECT_EQ(many.rowHeight(0), rowHeight);
    EXPECT_EQ(sections.verticalHeader()->length(), sectionsLength);
    EXPECT_EQ(sections.verticalHeader()->defaultSectionSize(), 1000225);
    EXPECT_EQ(labelled.rowHeight(1), labelled.verticalHeader()->defaultSectionSize());
    EXPECT_EQ(tall.columnCount(), 8);
    EXPECT_EQ(small.columnCount(), 8);
    EXPECT_EQ(wide.columnCount(), 65536);
    EXPECT_EQ(rows.columnCount(), 8);
    EXPECT_EQ(rows.rowCount(), 16384);
    EXPECT_EQ(cells.columnCount(), 8);
    EXPECT_EQ(cells.rowCount(), 16384);
    EXPECT_EQ(few.columnCount(), 2);
    EXPECT_EQ(strings.rowCount(), 4);
    EXPECT_EQ(small.rowCount(), 100);
    EXPECT_EQ(spin.prefix(), QString());
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(QCoreApplication::libraryPaths(), libraryPaths);
    EXPECT_EQ(listed->text(), "a");
    EXPECT_EQ(listed->toolTip(), QString());
    EXPECT_EQ(branch->text(0), "b");
    EXPECT_EQ(cell->text(), "c");
    EXPECT_EQ(standardItem->text(), "s");
    EXPECT_EQ(itemList.count(), 1);
    EXPECT_EQ(itemTree.headerItem()->text(0), "1");
    EXPECT_EQ(itemCells.horizontalHeaderItem(0), nullptr);
    EXPECT_EQ(itemCells.verticalHeaderItem(0), nullptr);
    EXPECT_EQ(itemCombo.count(), 0);
    EXPECT_EQ(strings.stringList(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(standard.horizontalHeaderItem(0), nullptr);
    // An item of a model no view shows takes 2^20 rows as a vector of null
    // children (8 MB): no header, no time on the GUI thread to speak of.
    QStandardItemModel unshown;
    auto* loose = new QStandardItem("loose");
    unshown.appendRow(loose);
    CComPtr<IDispatch> lo = Make(u"QStandardItem", loose);
    EXPECT_EQ(Call(lo, "QStandardItem_setRowCount", {Int(1 << 20)}).hr, S_OK);
    EXPECT_EQ(loose->rowCount(), 1 << 20);
    ExpectAll({
        // The longest item text, and a long one under a role no view shows.
        {li, "QListWidgetItem_setText", {Obj(ly)}, S_OK},
        {br, "QTreeWidgetItem_setData", {Int(0), Int(Qt::UserRole), Obj(ld)}, S_OK},
        {si, "QStandardItem_setData", {Obj(fd), Int(display)}, S_OK},
        {it, "QTreeWidget_setHeaderLabels", {Obj(fl)}, S_OK},
        {cb, "QComboBox_addItems", {Obj(fl)}, S_OK},
        {sx, "QSortFilterProxyModel_setHeaderData", {Int(0), I4(Qt::Horizontal), Obj(fd), Int(display)}, S_OK},
        {app, "QCoreApplication_addLibraryPath", {Obj(op)}, S_OK},
        {app, "QCoreApplication_removeLibraryPath", {Obj(op)}, S_OK},
        {sm, "QTableWidget_removeColumn", {Int(0)}, S_OK},
        {sm, "QTableWidget_insertColumn", {Int(0)}, S_OK},
        {t, "QTableWidget_setColumnCount", {Int(8)}, S_OK},
        {sm, "QTableView_resizeRowsToContents", {}, S_OK},
        // Qt's search runs; its list of items has no exposer class.
        {hg, "QTableWidget_findItems", {Obj(so), Obj(mc)}, E_NOINTERFACE},
        {mn, "QTableWidget_findItems", {Obj(so), Obj(mw)}, E_NOINTERFACE},
        {mn, "QTableWidget_findItems", {Obj(so), Obj(mc)}, E_NOINTERFACE},
        {sm, "QTableWidget_findItems", {Obj(so), Obj(mw)}, E_NOINTERFACE},
        {mh, "QHeaderView_resizeSections", {I4(QHeaderView::Fixed)}, S_OK},
        {mh, "QHeaderView_setOffset", {Int(65537 * rowHeight - 1)}, S_OK},
        // Sized to their contents after the offset: the rows' heights change.
        {mn, "QTableView_resizeRowsToContents", {}, S_OK},
        {mh, "QHeaderView_resizeSections", {I4(64)}, S_OK},
        {hg, "QTableView_resizeColumnsToContents", {}, S_OK},
        {sh, "QHeaderView_resizeSection", {Int(0), Int(1000225 + 572)}, S_OK},
        {lv, "QTableView_setRowHeight", {Int(0), Int(100000)}, S_OK},
        // Sizes Qt ignores, and sections made smaller.
        {sh, "QHeaderView_setMinimumSectionSize", {Int(INT_MAX)}, S_OK},
        {sh, "QHeaderView_setDefaultSectionSize", {Int(1000)}, S_OK},
        {sp, "QSpinBox_setSuffix", {Obj(fn)}, S_OK},
        {tb, "QTabBar_addTab", {Obj(fn)}, S_OK},
        {lb, "QLabel_setText", {Obj(fn)}, S_OK},
        {sp2, "QSortFilterProxyModel_insertColumns", {Int(0), Int(1), Obj(top)}, S_OK},
        {sl, "QStringListModel_insertRows", {Int(4), Int(1000), Obj(top)}, S_OK},
    });
    EXPECT_EQ(strings.rowCount(), 1004);
    EXPECT_EQ(listed->text(), longestItem);
    EXPECT_EQ(branch->data(0, Qt::UserRole), longData);
    EXPECT_EQ(standardItem->text(), longestItem);
    EXPECT_EQ(itemTree.headerItem()->text(1), longestItem);
    EXPECT_EQ(itemCombo.count(), 2);
    EXPECT_EQ(standard.headerData(0, Qt::Horizontal).toString(), longestItem);
    EXPECT_EQ(sections.verticalHeader()->length(), 2147 * 1000);
    EXPECT_EQ(few.columnCount(), 3);
    EXPECT_EQ(small.columnCount(), 8);
    EXPECT_EQ(tabs.count(), 1);
}

// A header is as broad as its sections' contents ask, and a style paints each
// section through an image of it by that breadth (Fusion: 8 GB for a header
// item given a font of 55,296 pixels), its sort indicator through one half
// as large each way as its section is across. Each header below has a
// section of a million pixels: contents asking for about twice its breadth
// now are refused, whichever door gives them, and change nothing; smaller
// ones pass.
TEST(GuardRules, HeaderContentsWithinTheMemoryBudget)
{
    constexpr int kWide = 1000000;
    const auto wide = [](QHeaderView* h) {
        h->setStretchLastSection(false);
        h->resizeSection(0, kWide);
    };
    QTreeWidget tree;
    tree.setColumnCount(2);
    wide(tree.header());
    QTableWidget table(2, 2);
    table.setHorizontalHeaderItem(1, new QTableWidgetItem("h"));
    wide(table.horizontalHeader());
    QStandardItemModel standard(2, 2);
    standard.setHorizontalHeaderItem(1, new QStandardItem("s"));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&standard);
    QTableView standardView, proxyView;
    standardView.setModel(&standard);
    proxyView.setModel(&proxy);
    wide(standardView.horizontalHeader());
    // A style paints a header's sort indicator through an image half as large
    // each way as its section is across: a vertical header's as its section is long.
    QTableWidget rows(2, 1), sortedRows(2, 1);
    rows.verticalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    rows.verticalHeader()->resizeSection(0, kWide);
    sortedRows.verticalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    sortedRows.verticalHeader()->setSortIndicatorShown(true);
    CComPtr<IDispatch> rh = Make(u"QHeaderView", rows.verticalHeader()), sh = Make(u"QHeaderView", sortedRows.verticalHeader());
    const int breadth = tree.header()->sizeHint().height();
    ASSERT_LT(qint64(kWide) * breadth * 4, qint64(128) << 20);
    QFont large, fine;
    large.setPixelSize(2 * breadth + 16);
    fine.setPixelSize(qMax(1, breadth / 2));
    QVariant largeFont = QVariant::fromValue(large), fineFont = QVariant::fromValue(fine);
    QString tall = QString("x\n").repeated(2 * breadth), two("a\nb");
    QSize tallHint(10, 4 * breadth + 64), fineHint(10, breadth);
    // Refused, so never the table's.
    QTableWidgetItem given("g");
    given.setFont(large);
    CComPtr<IDispatch> tr = Make(u"QTreeWidget", &tree), hi = Make(u"QTreeWidgetItem", tree.headerItem());
    CComPtr<IDispatch> tw = Make(u"QTableWidget", &table), th = Make(u"QTableWidgetItem", table.horizontalHeaderItem(1));
    CComPtr<IDispatch> gi = Make(u"QTableWidgetItem", &given);
    CComPtr<IDispatch> tv = Make(u"QWidget", &tree), hv = Make(u"QWidget", tree.header());
    CComPtr<IDispatch> si = Make(u"QStandardItem", standard.horizontalHeaderItem(1));
    CComPtr<IDispatch> px = Make(u"QSortFilterProxyModel", &proxy);
    CComPtr<IDispatch> lf = Make(u"QFont", &large), ff = Make(u"QFont", &fine);
    CComPtr<IDispatch> lv = Make(u"QVariant", &largeFont), fv = Make(u"QVariant", &fineFont);
    CComPtr<IDispatch> ta = Make(u"QString", &tall), tw2 = Make(u"QString", &two);
    CComPtr<IDispatch> th2 = Make(u"QSize", &tallHint), fh = Make(u"QSize", &fineHint);
    const int font = Qt::FontRole;
    ExpectAll({
        {hi, "QTreeWidgetItem_setFont", {Int(0), Obj(lf)}, E_INVALIDARG},
        {hi, "QTreeWidgetItem_setData", {Int(1), Int(font), Obj(lv)}, E_INVALIDARG},
        {hi, "QTreeWidgetItem_setText", {Int(1), Obj(ta)}, E_INVALIDARG},
        {hi, "QTreeWidgetItem_setSizeHint", {Int(1), Obj(th2)}, E_INVALIDARG},
        {tr, "QTreeWidget_setHeaderLabel", {Obj(ta)}, E_INVALIDARG},
        {tv, "QWidget_setFont_2", {Obj(lf)}, E_INVALIDARG},
        {hv, "QWidget_setFont_2", {Obj(lf)}, E_INVALIDARG},
        {th, "QTableWidgetItem_setFont", {Obj(lf)}, E_INVALIDARG},
        {tw, "QTableWidget_setHorizontalHeaderItem", {Int(0), Obj(gi)}, E_INVALIDARG},
        {si, "QStandardItem_setFont", {Obj(lf)}, E_INVALIDARG},
        {si, "QStandardItem_setData", {Obj(lv), Int(font)}, E_INVALIDARG},
        {si, "QStandardItem_setSizeHint", {Obj(th2)}, E_INVALIDARG},
        {px, "QSortFilterProxyModel_setHeaderData", {Int(0), I4(Qt::Horizontal), Obj(lv), Int(font)}, E_INVALIDARG},
        {rh, "QHeaderView_setSortIndicatorShown", {I4(1)}, E_INVALIDARG},
        {sh, "QHeaderView_resizeSection", {Int(0), Int(100000)}, E_INVALIDARG},
    });
    EXPECT_FALSE(rows.verticalHeader()->isSortIndicatorShown());
    EXPECT_NE(sortedRows.verticalHeader()->sectionSize(0), 100000);
    EXPECT_EQ(tree.header()->sizeHint().height(), breadth);
    EXPECT_EQ(tree.headerItem()->text(1), "2");
    EXPECT_EQ(table.horizontalHeaderItem(0), nullptr);
    EXPECT_EQ(standard.headerData(0, Qt::Horizontal, Qt::FontRole), QVariant());
    ExpectAll({
        {hi, "QTreeWidgetItem_setFont", {Int(0), Obj(ff)}, S_OK},
        {hi, "QTreeWidgetItem_setText", {Int(1), Obj(tw2)}, S_OK},
        {hi, "QTreeWidgetItem_setSizeHint", {Int(0), Obj(fh)}, S_OK},
        {tv, "QWidget_setFont_2", {Obj(ff)}, S_OK},
        {th, "QTableWidgetItem_setFont", {Obj(ff)}, S_OK},
        {si, "QStandardItem_setData", {Obj(fv), Int(font)}, S_OK},
        {px, "QSortFilterProxyModel_setHeaderData", {Int(1), I4(Qt::Horizontal), Obj(fv), Int(font)}, S_OK},
        {sh, "QHeaderView_resizeSection", {Int(1), Int(100000)}, S_OK},
        {sh, "QHeaderView_setSortIndicator", {Int(1), I4(Qt::AscendingOrder)}, E_INVALIDARG},
    });
    EXPECT_EQ(tree.headerItem()->font(0), fine);
    EXPECT_EQ(standard.headerData(1, Qt::Horizontal, Qt::FontRole), fineFont);

    // Qt measures each section it sizes to its contents on every layout of
    // its header, and so do these checks: past 65,536 of them, refused.
    QTreeWidget sized;
    sized.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QStringList many, some;
    for (int i = 0; i < 70000; ++i) many << QString();
    for (int i = 0; i < 1000; ++i) some << QStringLiteral("c");
    CComPtr<IDispatch> sz = Make(u"QTreeWidget", &sized);
    CComPtr<IDispatch> ml = Make(u"QStringList", &many), sl = Make(u"QStringList", &some);
    ExpectAll({
        {sz, "QTreeWidget_setHeaderLabels", {Obj(ml)}, E_INVALIDARG},
        {sz, "QTreeWidget_setHeaderLabels", {Obj(sl)}, S_OK},
    });
    EXPECT_EQ(sized.columnCount(), 1000);
}

// A header adds a section at its default size for each row or column its
// model gains under its root, its length in int: past INT_MAX it wraps, and
// each paint then walks every section (minutes). Each header below lies within
// one section of INT_MAX (sections of Qt's largest size, 1,048,575 pixels):
// any call adding one more, through whatever model or proxy the header shows,
// is refused and leaves model and header as they were; calls adding nothing,
// or rows no header shows, pass.
TEST(GuardRules, SectionsAModelAddsKeepItsHeadersWithinAnInt)
{
    constexpr int kLargest = 1048575, kFull = 2048;  // 2048 sections: 47 pixels short of INT_MAX
    const auto full = [](QHeaderView* h) {
        h->setStretchLastSection(false);
        h->setDefaultSectionSize(kLargest);
        return h;
    };
    QTableWidget rows(kFull, 1), columns(1, kFull), roomy(0, 1);
    full(rows.verticalHeader());
    full(columns.horizontalHeader());
    full(roomy.verticalHeader());
    // A standard model shown through a proxy; a string list and a list
    // widget's model shown by table views.
    QStandardItemModel cells(kFull, 1);
    cells.setItem(0, new QStandardItem);
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&cells);
    QTableView shown;
    shown.setModel(&filtered);
    full(shown.verticalHeader());
    // A model's rows shown as a header's columns by a proxy that transposes them.
    QStandardItemModel turned(kFull, 1);
    QTransposeProxyModel transposed;
    transposed.setSourceModel(&turned);
    QTableView across;
    across.setModel(&transposed);
    full(across.horizontalHeader());
    // A proxy hiding every row of a source one row longer than a header holds.
    QStandardItemModel longer(kFull + 1, 1);
    QSortFilterProxyModel hiding;
    hiding.setSourceModel(&longer);
    hiding.setFilterFixedString(QStringLiteral("none"));
    QTableView hidden;
    hidden.setModel(&hiding);
    full(hidden.verticalHeader());
    QStringListModel strings(QVector<QString>(kFull, QStringLiteral("s")).toList());
    QTableView listed;
    listed.setModel(&strings);
    full(listed.verticalHeader());
    QListWidget list;
    for (int i = 0; i < kFull; ++i) list.addItem(QStringLiteral("i"));
    QTableView listView;
    listView.setModel(list.model());
    full(listView.verticalHeader());
    // A tree's columns, and its top-level rows as a table view shows them.
    QTreeWidget tree, tops, roomyTree;
    tree.setColumnCount(kFull);
    full(tree.header());
    for (int i = 0; i < kFull; ++i) new QTreeWidgetItem(&tops);
    QTableView topsView;
    topsView.setModel(tops.model());
    full(topsView.verticalHeader());
    auto* wideItem = new QTreeWidgetItem(&tree);
    wideItem->setText(kFull, QStringLiteral("w"));
    // Roots whose rows (under the first item) or columns (under the second)
    // would fill a header past an int.
    QStandardItemModel deep;
    deep.appendRow(new QStandardItem);
    deep.appendRow(new QStandardItem);
    deep.item(0)->setRowCount(kFull + 1);
    deep.item(1)->setColumnCount(kFull + 1);
    QTableView rooted;
    QTreeView treeRooted;
    rooted.setModel(&deep);
    treeRooted.setModel(&deep);
    full(rooted.verticalHeader());
    full(treeRooted.header());
    QModelIndex root, manyRows = deep.index(0, 0), manyColumns = deep.index(1, 0);
    QStringList moreStrings = QVector<QString>(kFull + 1, QStringLiteral("s")).toList();
    QStringList fewStrings = QVector<QString>(10, QStringLiteral("s")).toList();
    QStringList oneLabel{QStringLiteral("l")}, moreLabels = QVector<QString>(kFull + 1, QStringLiteral("l")).toList();
    QString text("x"), empty;
    CComPtr<IDispatch> tr = Make(u"QStandardItem", turned.invisibleRootItem());
    CComPtr<IDispatch> hp = Make(u"QSortFilterProxyModel", &hiding), em = Make(u"QString", &empty);
    CComPtr<IDispatch> rw = Make(u"QTableWidget", &rows), cw = Make(u"QTableWidget", &columns), ro = Make(u"QTableWidget", &roomy);
    CComPtr<IDispatch> top = Make(u"QStandardItem", cells.invisibleRootItem()), child = Make(u"QStandardItem", cells.item(0));
    CComPtr<IDispatch> fp = Make(u"QSortFilterProxyModel", &filtered), sl = Make(u"QStringListModel", &strings);
    CComPtr<IDispatch> lw = Make(u"QListWidget", &list), tw = Make(u"QTreeWidget", &tree), tt = Make(u"QTreeWidget", &tops);
    CComPtr<IDispatch> rt = Make(u"QTreeWidget", &roomyTree);
    CComPtr<IDispatch> hi = Make(u"QTreeWidgetItem", tree.headerItem()), ti = Make(u"QTreeWidgetItem", tops.topLevelItem(0));
    CComPtr<IDispatch> tv = Make(u"QTableView", &rooted), trv = Make(u"QTreeView", &treeRooted);
    CComPtr<IDispatch> vh = Make(u"QHeaderView", rooted.verticalHeader());
    CComPtr<IDispatch> ri = Make(u"QModelIndex", &root), mr = Make(u"QModelIndex", &manyRows), mc = Make(u"QModelIndex", &manyColumns);
    CComPtr<IDispatch> ms = Make(u"QStringList", &moreStrings), fs = Make(u"QStringList", &fewStrings);
    CComPtr<IDispatch> ol = Make(u"QStringList", &oneLabel), ml = Make(u"QStringList", &moreLabels), tx = Make(u"QString", &text);
    // Free items (clones): one row for a tree, one of more columns than the tree has.
    Result freeRow = Call(ti, "QTreeWidgetItem_clone"), wideHeader = Call(Make(u"QTreeWidgetItem", wideItem), "QTreeWidgetItem_clone");
    ASSERT_EQ(freeRow.hr, S_OK);
    ASSERT_EQ(wideHeader.hr, S_OK);
    const int length = rows.verticalHeader()->length();
    ASSERT_EQ(length, kFull * kLargest);
    ExpectAll({
        {rw, "QTableWidget_setRowCount", {Int(kFull + 1)}, E_INVALIDARG},
        {rw, "QTableWidget_insertRow", {Int(0)}, E_INVALIDARG},
        {cw, "QTableWidget_setColumnCount", {Int(kFull + 1)}, E_INVALIDARG},
        {cw, "QTableWidget_insertColumn", {Int(kFull)}, E_INVALIDARG},
        // A standard item's rows, as the proxy above it shows them.
        {top, "QStandardItem_setRowCount", {Int(kFull + 1)}, E_INVALIDARG},
        {top, "QStandardItem_insertRows_2", {Int(0), Int(1)}, E_INVALIDARG},
        {top, "QStandardItem_insertRow_2", {Int(0), Null()}, E_INVALIDARG},
        {top, "QStandardItem_appendRow_2", {Null()}, E_INVALIDARG},
        {top, "QStandardItem_setChild_2", {Int(kFull), Null()}, E_INVALIDARG},
        {top, "QStandardItem_setChild", {Int(kFull), Int(0), Null()}, E_INVALIDARG},
        {fp, "QSortFilterProxyModel_insertRows", {Int(0), Int(1), Obj(ri)}, E_INVALIDARG},
        {tr, "QStandardItem_insertRows_2", {Int(kFull), Int(1)}, E_INVALIDARG},
        // A filter changed may show every row of the source again.
        {hp, "QSortFilterProxyModel_setFilterFixedString", {Obj(em)}, E_INVALIDARG},
        {hp, "QSortFilterProxyModel_setFilterKeyColumn", {Int(0)}, E_INVALIDARG},
        {hp, "QSortFilterProxyModel_invalidate", {}, E_INVALIDARG},
        {sl, "QStringListModel_insertRows", {Int(0), Int(1), Obj(ri)}, E_INVALIDARG},
        {sl, "QStringListModel_setStringList", {Obj(ms)}, E_INVALIDARG},
        {lw, "QListWidget_addItem", {Obj(tx)}, E_INVALIDARG},
        {lw, "QListWidget_insertItems", {Int(0), Obj(ol)}, E_INVALIDARG},
        // A tree's columns: its count, its labels, its header item's data and a new header item.
        {tw, "QTreeWidget_setColumnCount", {Int(kFull + 1)}, E_INVALIDARG},
        {tw, "QTreeWidget_setHeaderLabels", {Obj(ml)}, E_INVALIDARG},
        {hi, "QTreeWidgetItem_setText", {Int(kFull), Obj(tx)}, E_INVALIDARG},
        {tw, "QTreeWidget_setHeaderItem", {Obj(wideHeader.Dispatch())}, E_INVALIDARG},
        {tt, "QTreeWidget_addTopLevelItem", {Obj(freeRow.Dispatch())}, E_INVALIDARG},
        {tt, "QTreeWidget_insertTopLevelItem", {Int(0), Obj(freeRow.Dispatch())}, E_INVALIDARG},
        // Roots whose rows or columns the headers would take.
        {tv, "QTableView_setRootIndex", {Obj(mr)}, E_INVALIDARG},
        {trv, "QTreeView_setRootIndex", {Obj(mc)}, E_INVALIDARG},
        {vh, "QAbstractItemView_setRootIndex", {Obj(mr)}, E_INVALIDARG},
    });
    EXPECT_EQ(rows.rowCount(), kFull);
    EXPECT_EQ(rows.verticalHeader()->length(), length);
    EXPECT_EQ(columns.horizontalHeader()->length(), length);
    EXPECT_EQ(cells.rowCount(), kFull);
    EXPECT_EQ(shown.verticalHeader()->length(), length);
    EXPECT_EQ(turned.rowCount(), kFull);
    EXPECT_EQ(hiding.rowCount(), 0);
    EXPECT_EQ(hiding.filterRegExp().pattern(), QStringLiteral("none"));
    EXPECT_EQ(strings.rowCount(), kFull);
    EXPECT_EQ(list.count(), kFull);
    EXPECT_EQ(tree.columnCount(), kFull);
    EXPECT_EQ(tree.headerItem()->text(kFull), QString());
    EXPECT_EQ(tops.topLevelItemCount(), kFull);
    EXPECT_EQ(rooted.rootIndex(), QModelIndex());
    EXPECT_EQ(rooted.verticalHeader()->rootIndex(), QModelIndex());
    EXPECT_EQ(treeRooted.rootIndex(), QModelIndex());
    ExpectAll({
        // Nothing added, rows no header shows, a header with room (to its last
        // section), and an item's data past the tree's columns where it grows none.
        {rw, "QTableWidget_setRowCount", {Int(kFull)}, S_OK},
        {rw, "QTableWidget_insertColumn", {Int(0)}, S_OK},
        {child, "QStandardItem_setRowCount", {Int(kFull + 1)}, S_OK},
        {top, "QStandardItem_setColumnCount", {Int(2)}, S_OK},
        {tr, "QStandardItem_insertColumns", {Int(1), Int(1)}, S_OK},
        {ro, "QTableWidget_setRowCount", {Int(kFull)}, S_OK},
        {ro, "QTableWidget_insertRow", {Int(0)}, E_INVALIDARG},
        {ti, "QTreeWidgetItem_setText", {Int(kFull), Obj(tx)}, S_OK},
        {sl, "QStringListModel_setStringList", {Obj(fs)}, S_OK},
        {fp, "QSortFilterProxyModel_setFilterFixedString", {Obj(em)}, S_OK},
        {tw, "QTreeWidget_setHeaderLabels", {Obj(ol)}, S_OK},
        // The refused header item stayed free: a tree with room takes it.
        {rt, "QTreeWidget_setHeaderItem", {Obj(wideHeader.Dispatch())}, S_OK},
        {tv, "QTableView_setRootIndex", {Obj(mc)}, S_OK},
        {trv, "QTreeView_setRootIndex", {Obj(mr)}, S_OK},
    });
    EXPECT_EQ(cells.item(0)->rowCount(), kFull + 1);
    EXPECT_EQ(roomy.verticalHeader()->length(), length);
    EXPECT_EQ(strings.rowCount(), 10);
    EXPECT_EQ(tree.columnCount(), kFull);
    EXPECT_EQ(roomyTree.columnCount(), kFull + 1);
    EXPECT_EQ(rooted.verticalHeader()->rootIndex(), manyColumns);
    EXPECT_EQ(treeRooted.header()->rootIndex(), manyRows);
}

// Long texts: a text a call grows within its budget (several of them past it
// exhausted the application's memory), patterns Qt compiles and searches with
// a bounded work, URLs Qt parses within their length. Each row stalled the GUI
// thread for seconds or exhausted the memory before.
TEST(GuardRules, LongTextsWithinTheirBudgets)
{
    QString nested("(x{1000}){1000}"), xs(65536, QChar('x')), xs16(16384, QChar('x')), half((1 << 23) + 1, QChar('h'));
    QString words = QStringLiteral("hello world, some text ").repeated(40000), digits("\\d+"), shortText(1024, QChar('s'));
    QByteArray full(1 << 24, 'a'), longUrl((1 << 21) + 1, 'u'), bytes("abc");
    QRegExp rx("a"), fixed(nested, Qt::CaseSensitive, QRegExp::FixedString), far(QString(1001, QChar('x')) + "y");
    QRegExp star("x*y"), empty(""), hello("hello"), number("\\d+");
    QStringList list{xs16, xs16};
    QUrl url;
    QChar x('x');
    CComPtr<IDispatch> r = Make(u"QRegExp", &rx), f = Make(u"QRegExp", &fixed), fr = Make(u"QRegExp", &far);
    CComPtr<IDispatch> st = Make(u"QRegExp", &star), em = Make(u"QRegExp", &empty);
    CComPtr<IDispatch> ne = Make(u"QString", &nested), x64 = Make(u"QString", &xs), x16 = Make(u"QString", &xs16);
    CComPtr<IDispatch> ha = Make(u"QString", &half), sh = Make(u"QString", &shortText), wd = Make(u"QString", &words);
    QString deep(1 << 20, QChar('('));
    CComPtr<IDispatch> dp = Make(u"QString", &deep);
    // Millions of repeated atoms: refused once its atoms pass the limit, not read on.
    QString repeats = QStringLiteral("a*").repeated(1 << 23);
    CComPtr<IDispatch> rp = Make(u"QString", &repeats);
    QString twoMillion(1 << 21, QChar('m')), nothing;
    QChar m('m'), space(' ');
    CComPtr<IDispatch> mb = Make(u"QString", &twoMillion), no = Make(u"QString", &nothing);
    CComPtr<IDispatch> mc = Make(u"QChar", &m), sp = Make(u"QChar", &space);
    CComPtr<IDispatch> fu = Make(u"QByteArray", &full), lu = Make(u"QByteArray", &longUrl), b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> l = Make(u"QStringList", &list), u = Make(u"QUrl", &url), ch = Make(u"QChar", &x);
    // 2^16 a's, and half as many with a b in front: 2^30 comparisons to find.
    QString runA(1 << 16, QChar('a')), runBA = QChar('b') + QString((1 << 15) - 1, QChar('a'));
    QString baShort = QChar('b') + QString(1023, QChar('a'));
    QString dashesRunA = QString(1 << 16, QChar('-')) + runA;
    QByteArray abytes(1 << 16, 'a'), babytes = 'b' + QByteArray((1 << 15) - 1, 'a');
    QStringMatcher matcher(runBA);
    CComPtr<IDispatch> ra = Make(u"QString", &runA), ba2 = Make(u"QString", &runBA), bs = Make(u"QString", &baShort);
    CComPtr<IDispatch> dra = Make(u"QString", &dashesRunA);
    CComPtr<IDispatch> abx = Make(u"QByteArray", &abytes), bba = Make(u"QByteArray", &babytes);
    CComPtr<IDispatch> mt = Make(u"QStringMatcher", &matcher);
    // Two open repetitions over one long run, and a class that takes all of
    // it: Qt steps each try to the run's end from every place (`a*a*b` on
    // 20,000 a's: seconds; on 200,000: a quarter of an hour), whatever member
    // searches. A class or lead that takes none of it stops every try at once.
    QRegExp nestedStar("(a*)*b"), letters("[a-z]+b"), digitsB("[0-9]+b"), between("error.*reset"), xsRx("x");
    QStringList runs{runA};
    CComPtr<IDispatch> ns = Make(u"QRegExp", &nestedStar), lr = Make(u"QRegExp", &letters);
    CComPtr<IDispatch> dr = Make(u"QRegExp", &digitsB), er = Make(u"QRegExp", &between), rl = Make(u"QStringList", &runs);
    CComPtr<IDispatch> xr = Make(u"QRegExp", &xsRx);
    // A search for the first match ends there. `a.*b` tried at each a runs to
    // the end: a match after a stretch that takes no work (dashes) is found
    // at once however far the tries after it would run; without it every a
    // after the stretch runs a try to the end. A text sought where the one
    // searched starts with it is found at its first place.
    QRegExp aToB("a.*b");
    QString lateMatch = QString(60000, QChar('-')) + "ab" + QString(10000, QChar('a'));
    QString noMatch = QString(60000, QChar('-')) + QString(10002, QChar('a'));
    QString startsBA = QChar('b') + QString((1 << 16) - 1, QChar('a'));
    QByteArray startsBAbytes = 'b' + QByteArray((1 << 16) - 1, 'a');
    // A search for the last occurrence compares from the sought text's start:
    // an a-run ending in b, in a's, agrees almost all along at every place.
    QString runAB = QString((1 << 15) - 1, QChar('a')) + 'b', runAEndsB = runA + 'b';
    QByteArray runABbytes = QByteArray((1 << 15) - 1, 'a') + 'b', abytesEndB = QByteArray(1 << 16, 'a') + 'b';
    CComPtr<IDispatch> ab = Make(u"QRegExp", &aToB), lm = Make(u"QString", &lateMatch), nm = Make(u"QString", &noMatch);
    CComPtr<IDispatch> sba = Make(u"QString", &startsBA), sbb = Make(u"QByteArray", &startsBAbytes);
    CComPtr<IDispatch> rab = Make(u"QString", &runAB), raeb = Make(u"QString", &runAEndsB);
    CComPtr<IDispatch> rabb = Make(u"QByteArray", &runABbytes), abeb = Make(u"QByteArray", &abytesEndB);
    // A search for the last match tries each place back from its own, each
    // try running forwards: a match near the end is found at once, while the
    // a's before one (or before the place searched from) run tries to the
    // end or through their run. `^x` matches only where the part Qt searches
    // first is cut, not in the whole, whose a's run `a*a*b` for seconds.
    QString endMatch = noMatch + "b", runEndMatch = runA + " xb", xsAfterAs = QString(20000, QChar('a')) + QString(4096, QChar('x'));
    QRegExp atStartToB("^a.*b"), caretOrTwoRuns("^x|a*a*b");
    CComPtr<IDispatch> rem = Make(u"QString", &runEndMatch), xa = Make(u"QString", &xsAfterAs);
    CComPtr<IDispatch> sab = Make(u"QRegExp", &atStartToB), cx = Make(u"QRegExp", &caretOrTwoRuns);
    // 2^14 combining marks of falling classes, which Qt orders by swapping
    // neighbours; 2048 Hangul syllables before 2^20 a's, each decomposed
    // moving the a's.
    QString marks, syllables = QString(2048, QChar(0xBEBE)) + QString(1 << 20, QChar('a'));
    for (int i = 0; i < 1 << 14; ++i)
        marks += QChar(i % 2 ? 0x316 : 0x301);
    CComPtr<IDispatch> mk = Make(u"QString", &marks), sy = Make(u"QString", &syllables);
    QItemDelegate delegate;
    QFontMetrics metrics(QApplication::font());
    QFontMetricsF metricsF(QApplication::font());
    CComPtr<IDispatch> del = Make(u"QItemDelegate", &delegate), fm = Make(u"QFontMetrics", &metrics);
    CComPtr<IDispatch> fmf = Make(u"QFontMetricsF", &metricsF);
    // Font metrics shape their whole text on the GUI thread: one character
    // past kPaintedText, and 20,000 marks stacked on one letter (Qt's shaper
    // takes longer for each mark the more are under it).
    QString pastPainted((1 << 18) + 1, QChar('x')), stacked = QChar('e') + QString(20000, QChar(0x301));
    CComPtr<IDispatch> pp = Make(u"QString", &pastPainted), sk = Make(u"QString", &stacked);
    QRect textBox(0, 0, 40, 40);
    CComPtr<IDispatch> style = Make(u"QStyle", QApplication::style()), tb = Make(u"QRect", &textBox);
    // Date and time formats past kDateFormat: Qt formats in time that grows
    // with a format's square.
    QString hours((1 << 12) + 1, QChar('h')), clock("hh:mm");
    QTime time(13, 4);
    QDate day(2020, 1, 2);
    QDateTime when(day, time);
    QDateTimeEdit edit(when);
    CComPtr<IDispatch> hs = Make(u"QString", &hours), ck = Make(u"QString", &clock), tm = Make(u"QTime", &time);
    CComPtr<IDispatch> dy = Make(u"QDate", &day), dt = Make(u"QDateTime", &when), ed = Make(u"QDateTimeEdit", &edit);
    // A section lists a reference to every part first: at each place of 2^24
    // characters past kMemoryBudget. Three texts joined by 2^23 characters,
    // and 3 million CJK characters in UTF-8 put at the two places of a byte
    // array where it has an a (fewer than 2^24 elements, 9 MB each), pass
    // kTextElements; put at its one a, they do not.
    QString everyPlace(1 << 24, QChar('p')), cjk(3 << 20, QChar(0x4E00));
    QStringList three{"a", "b", "c"};
    QByteArray twoAs("abca");
    CComPtr<IDispatch> ta = Make(u"QByteArray", &twoAs);
    QString::SectionFlags noFlags;
    QChar p('p');
    CComPtr<IDispatch> ep = Make(u"QString", &everyPlace), cj = Make(u"QString", &cjk), th = Make(u"QStringList", &three);
    CComPtr<IDispatch> sf = Make(u"QFlags<enum QString::SectionFlag>", &noFlags), pc = Make(u"QChar", &p);
    ExpectAll({
        {ep, "QString_section", {Obj(pc), Int(1), Int(1), Obj(sf)}, E_INVALIDARG},
        {ep, "QString_section_2", {Obj(no), Int(1), Int(1), Obj(sf)}, E_INVALIDARG},
        {th, "QStringList_join", {Obj(ha)}, E_INVALIDARG},
        {ta, "QByteArray_replace_6", {UI1('a'), Obj(cj)}, E_INVALIDARG},
        {tm, "QTime_toString_2", {Obj(hs)}, E_INVALIDARG},
        {dy, "QDate_toString_2", {Obj(hs)}, E_INVALIDARG},
        {dt, "QDateTime_toString", {Obj(hs)}, E_INVALIDARG},
        {tm, "QTime_fromString_2", {Obj(ck), Obj(hs)}, E_INVALIDARG},
        {ed, "QDateTimeEdit_setDisplayFormat", {Obj(hs)}, E_INVALIDARG},
        // Patterns whose repetitions expand past kPatternStates states.
        {r, "QRegExp_setPattern", {Obj(ne)}, E_INVALIDARG},
        // A million groups each in the next: read without a frame for each.
        {r, "QRegExp_setPattern", {Obj(dp)}, E_INVALIDARG},
        {r, "QRegExp_setPattern", {Obj(rp)}, E_INVALIDARG},
        {f, "QRegExp_setPatternSyntax", {I4(QRegExp::RegExp)}, E_INVALIDARG},
        // Searches whose tries reach far: a long pattern along a text it
        // nearly matches everywhere, an open repetition through all of it.
        {x64, "QString_lastIndexOf", {Obj(fr), Int(-1)}, E_INVALIDARG},
        {fr, "QRegExp_lastIndexIn", {Obj(x64), Int(-1), I4(0)}, E_INVALIDARG},
        {x16, "QString_indexOf", {Obj(st), Int(0)}, E_INVALIDARG},
        {x16, "QString_count_3", {Obj(st)}, E_INVALIDARG},
        {x16, "QString_split", {Obj(st), I4(0)}, E_INVALIDARG},
        {x16, "QString_replace_10", {Obj(st), Obj(sh)}, E_INVALIDARG},
        {l, "QStringList_filter", {Obj(st)}, E_INVALIDARG},
        {ra, "QString_contains_4", {Obj(ns)}, E_INVALIDARG},
        {ns, "QRegExp_indexIn", {Obj(ra), Int(0), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        {rl, "QStringList_filter", {Obj(ns)}, E_INVALIDARG},
        {ra, "QString_split", {Obj(ns), I4(0)}, E_INVALIDARG},
        {ra, "QString_count_3", {Obj(lr)}, E_INVALIDARG},
        // The same after a stretch that takes no work: the walk reaches it.
        {dra, "QString_contains_4", {Obj(lr)}, E_INVALIDARG},
        // No first match to end the search, or none from the place it starts at.
        {nm, "QString_contains_4", {Obj(ab)}, E_INVALIDARG},
        {ab, "QRegExp_indexIn", {Obj(nm), Int(0), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        {lm, "QString_indexOf", {Obj(ab), Int(60001)}, E_INVALIDARG},
        {ab, "QRegExp_indexIn", {Obj(lm), Int(-10001), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        // No last match to end it, one far from the end, one after the place
        // searched back from, and one only the cut could make.
        {nm, "QString_lastIndexOf", {Obj(ab), Int(-1)}, E_INVALIDARG},
        {ab, "QRegExp_lastIndexIn", {Obj(nm), Int(-1), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        {ra, "QString_lastIndexOf", {Obj(lr), Int(-1)}, E_INVALIDARG},
        {lm, "QString_lastIndexOf", {Obj(ab), Int(-1)}, E_INVALIDARG},
        {rem, "QString_lastIndexOf", {Obj(lr), Int(-3)}, E_INVALIDARG},
        {lr, "QRegExp_lastIndexIn", {Obj(rem), Int(runEndMatch.size() - 3), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        {xa, "QString_lastIndexOf", {Obj(cx), Int(-1)}, E_INVALIDARG},
        {cx, "QRegExp_lastIndexIn", {Obj(xa), Int(-1), I4(QRegExp::CaretAtZero)}, E_INVALIDARG},
        // Replacements that make a text past kTextElements.
        {sh, "QString_replace_10", {Obj(em), Obj(x64)}, E_INVALIDARG},
        {x16, "QString_replace_8", {Obj(ch), Obj(x16), I4(1)}, E_INVALIDARG},
        // Every empty match removed: Qt copies the whole text after each 2047.
        {mb, "QString_remove", {Obj(em)}, E_INVALIDARG},
        {b, "QByteArray_replace_7", {Int(1 << 28), Int(9), Text("http://example.com/p?q=1#f")}, E_INVALIDARG},
        // A long text split into a part at each place: past kBlocksMade parts.
        {mb, "QString_split", {Obj(em), I4(1)}, E_INVALIDARG},
        {mb, "QString_split_2", {Obj(no), I4(0), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {mb, "QString_split_3", {Obj(mc), I4(0), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {fu, "QByteArray_split", {UI1('a')}, E_INVALIDARG},
        // Texts grown past it.
        {fu, "QByteArray_append_3", {Text("1")}, E_INVALIDARG},
        {ha, "QString_operator_PLUS_ASSIGMENT_6", {Obj(ha)}, E_INVALIDARG},
        {b, "QByteArray_fill", {UI1('a'), Int((1 << 24) + 1)}, E_INVALIDARG},
        {b, "QByteArray_leftJustified", {Int((1 << 24) + 1), UI1('.'), I4(0)}, E_INVALIDARG},
        // URLs past kUrlText.
        {u, "QUrl_fromEncoded_2", {Obj(lu)}, E_INVALIDARG},
        {u, "QUrl_fromPercentEncoding", {Obj(lu)}, E_INVALIDARG},
        {u, "QUrl_setUrl", {Obj(ha)}, E_INVALIDARG},
        // Each byte of the text looked up in the bytes excluded and included.
        {u, "QUrl_toPercentEncoding", {Obj(x16), Obj(abx), Obj(b)}, E_INVALIDARG},
        // Texts Qt shapes at once to measure them, past kPaintedText characters or elements.
        {del, "QAbstractItemDelegate_elidedText", {Obj(fm), Int(65535), I4(Qt::ElideRight), Obj(ha)}, E_INVALIDARG},
        {style, "QStyle_itemTextRect", {Obj(fm), Obj(tb), Int(Qt::TextWordWrap), I4(1), Obj(ha)}, E_INVALIDARG},
        {style, "QStyle_itemTextRect", {Obj(fm), Obj(tb), Int(Qt::TextWordWrap), I4(1), Obj(pp)}, E_INVALIDARG},
        {fm, "QFontMetrics_tightBoundingRect", {Obj(pp)}, E_INVALIDARG},
        {fm, "QFontMetrics_charWidth", {Obj(ha), Int(5)}, E_INVALIDARG},
        {fmf, "QFontMetricsF_width", {Obj(pp)}, E_INVALIDARG},
        {fm, "QFontMetrics_elidedText", {Obj(sk), I4(Qt::ElideRight), Int(60), Int(0)}, E_INVALIDARG},
        {fmf, "QFontMetricsF_boundingRect", {Obj(sk)}, E_INVALIDARG},
        {del, "QAbstractItemDelegate_elidedText", {Obj(fm), Int(60), I4(Qt::ElideRight), Obj(sk)}, E_INVALIDARG},
        // A text sought in one that repeats its start: Qt compares it at
        // almost every place, almost all of it each time.
        {ra, "QString_split_2", {Obj(ba2), I4(0), I4(Qt::CaseInsensitive)}, E_INVALIDARG},
        {ra, "QString_indexOf_2", {Obj(ba2), Int(0), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {sba, "QString_indexOf_2", {Obj(ba2), Int(1), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {sbb, "QByteArray_indexOf_3", {Obj(bba), Int(1)}, E_INVALIDARG},
        {dra, "QString_indexOf_2", {Obj(ba2), Int(0), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {ra, "QString_replace_6", {Obj(ba2), Obj(sh), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {abx, "QByteArray_indexOf_3", {Obj(bba), Int(0)}, E_INVALIDARG},
        {mt, "QStringMatcher_indexIn", {Obj(ra), Int(0)}, E_INVALIDARG},
        // Back to the last occurrence: none, or none before the place searched back from.
        {ra, "QString_lastIndexOf_3", {Obj(rab), Int(-1), I4(Qt::CaseSensitive)}, E_INVALIDARG},
        {abx, "QByteArray_lastIndexOf_3", {Obj(rabb), Int(-1)}, E_INVALIDARG},
        {abx, "QByteArray_lastIndexOf", {Obj(rab), Int(-1)}, E_INVALIDARG},
        {raeb, "QString_lastIndexOf_3", {Obj(rab), Int(1 << 15), I4(Qt::CaseInsensitive)}, E_INVALIDARG},
        {abeb, "QByteArray_lastIndexOf_3", {Obj(rabb), Int(1 << 15)}, E_INVALIDARG},
        // Normalizing: marks swapped past kMatchWork, decompositions moving
        // the text past kTextCopies, and a form Qt has no table for.
        {mk, "QString_normalized_2", {I4(QString::NormalizationForm_D)}, E_INVALIDARG},
        {sy, "QString_normalized", {I4(QString::NormalizationForm_KD), I4(33)}, E_INVALIDARG},
        {sy, "QString_normalized_2", {I4(QString::NormalizationForm_D)}, E_INVALIDARG},
        {bs, "QString_normalized_2", {I4(4)}, E_INVALIDARG},
        {bs, "QString_normalized", {I4(-1), I4(0)}, E_INVALIDARG},
    });
    EXPECT_EQ(runA.size(), 1 << 16);
    EXPECT_EQ(TextOf(Call(tm, "QTime_toString_2", {Obj(ck)}).Dispatch()), "13:04");
    EXPECT_EQ(Call(ed, "QDateTimeEdit_setDisplayFormat", {Obj(ck)}).hr, S_OK);
    EXPECT_EQ(edit.text(), "13:04");
    EXPECT_EQ(rx.pattern(), "a");
    EXPECT_EQ(fixed.patternSyntax(), QRegExp::FixedString);
    EXPECT_EQ(xs16.size(), 16384);
    EXPECT_EQ(shortText.size(), 1024);
    EXPECT_EQ(twoAs, "abca");
    QByteArray oneA("xay");
    EXPECT_EQ(Call(Make(u"QByteArray", &oneA), "QByteArray_replace_6", {UI1('a'), Obj(cj)}).hr, S_OK);
    EXPECT_EQ(oneA, QByteArray("x") + cjk.toUtf8() + "y");
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(full.size(), 1 << 24);
    EXPECT_EQ(half.size(), (1 << 23) + 1);
    EXPECT_EQ(twoMillion.size(), 1 << 21);
    EXPECT_TRUE(url.isEmpty());
    // Within the budgets Qt answers as ever: searches whose tries stop early
    // (open repetitions of characters the text has few of in a row), and
    // growth up to the budget.
    CComPtr<IDispatch> he = Make(u"QRegExp", &hello), nu = Make(u"QRegExp", &number);
    QString y("y");
    CComPtr<IDispatch> dg = Make(u"QString", &digits), ys = Make(u"QString", &y);
    EXPECT_EQ(Call(r, "QRegExp_setPattern", {Obj(dg)}).hr, S_OK);
    EXPECT_EQ(Call(wd, "QString_indexOf", {Obj(nu), Int(0)}).value.intVal, -1);
    EXPECT_EQ(Call(wd, "QString_lastIndexOf", {Obj(he), Int(-1)}).value.intVal, words.size() - 23);
    EXPECT_EQ(As<QStringList>(Call(wd, "QString_split_3", {Obj(sp), I4(1), I4(Qt::CaseSensitive)}).Dispatch())->size(),
              4 * 40000);
    EXPECT_EQ(Call(x16, "QString_replace_10", {Obj(em), Obj(ys)}).hr, S_OK);
    EXPECT_EQ(xs16.size(), 2 * 16384 + 1);
    EXPECT_EQ(Call(u, "QUrl_fromEncoded_2", {Obj(b)}).hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(Call(u, "QUrl_toPercentEncoding", {Obj(ys), Obj(b), Obj(b)}).Dispatch()), "y");
    EXPECT_EQ(TextOf(Call(wd, "QString_section", {Obj(sp), Int(1), Int(1), Obj(sf)}).Dispatch()), "world,");
    EXPECT_EQ(TextOf(Call(l, "QStringList_join", {Obj(ys)}).Dispatch()), list.join("y").toStdString());
    EXPECT_EQ(Call(b, "QByteArray_append_3", {Text("d")}).hr, S_OK);
    EXPECT_EQ(bytes, "abcd");
    EXPECT_EQ(Call(fu, "QByteArray_remove", {Int(0), Int(1)}).hr, S_OK);
    EXPECT_EQ(Call(fu, "QByteArray_append_3", {Text("1")}).hr, S_OK);
    EXPECT_EQ(full.size(), 1 << 24);
    // Patterns whose tries stop at once on the run, and a split whose
    // pattern the long text does not have: one part.
    EXPECT_EQ(Call(ra, "QString_indexOf", {Obj(dr), Int(0)}).value.intVal, -1);
    EXPECT_EQ(Call(ra, "QString_indexOf", {Obj(er), Int(0)}).value.intVal, -1);
    EXPECT_EQ(Call(dr, "QRegExp_indexIn", {Obj(ra), Int(0), I4(QRegExp::CaretAtZero)}).value.intVal, -1);
    EXPECT_EQ(As<QStringList>(Call(mb, "QString_split", {Obj(xr), I4(0)}).Dispatch())->size(), 1);
    // A first match (or occurrence) ends the search: Qt's tries up to it.
    EXPECT_EQ(widgets_test::Num(Call(lm, "QString_contains_4", {Obj(ab)})), 1);
    Result lateAt = Call(lm, "QString_indexOf", {Obj(ab), Int(0)});
    EXPECT_EQ(lateAt.hr, S_OK) << QString::fromUtf16(lateAt.description.data(), int(lateAt.description.size())).toStdString();
    EXPECT_EQ(lateAt.value.intVal, 60000);
    EXPECT_EQ(widgets_test::Num(Call(ab, "QRegExp_indexIn", {Obj(lm), Int(-10002), I4(QRegExp::CaretAtZero)})), 60000);
    EXPECT_EQ(aToB.matchedLength(), 2);
    // A last match near the end, or near the place searched back from
    // (counted from the end where negative), in either caret mode: Qt's answer.
    struct LastMatch {
        IDispatch* rx;
        QRegExp* own;
        const QString* text;
        int from;
        QRegExp::CaretMode caret;
    };
    for (const LastMatch& c : {LastMatch{ab, &aToB, &endMatch, -1, QRegExp::CaretAtZero},
                               LastMatch{ab, &aToB, &endMatch, 65000, QRegExp::CaretAtZero},
                               LastMatch{ab, &aToB, &endMatch, -5, QRegExp::CaretWontMatch},
                               LastMatch{lr, &letters, &runEndMatch, -1, QRegExp::CaretAtZero},
                               LastMatch{sab, &atStartToB, &endMatch, -1, QRegExp::CaretAtOffset}}) {
        SCOPED_TRACE(c.own->pattern().toStdString() + " from " + std::to_string(c.from));
        const int qt = QRegExp(*c.own).lastIndexIn(*c.text, c.from, c.caret);
        ASSERT_GT(qt, 60000);
        CComPtr<IDispatch> t = Make(u"QString", const_cast<QString*>(c.text));
        Result in = Call(c.rx, "QRegExp_lastIndexIn", {Obj(t), Int(c.from), I4(c.caret)});
        EXPECT_EQ(in.hr, S_OK) << QString::fromUtf16(in.description.data(), int(in.description.size())).toStdString();
        EXPECT_EQ(in.value.intVal, qt);
        EXPECT_EQ(c.own->matchedLength(), *c.text == endMatch ? endMatch.size() - qt : 2);
        if (c.caret == QRegExp::CaretAtZero) {
            EXPECT_EQ(Call(t, "QString_lastIndexOf", {Obj(c.rx), Int(c.from)}).value.intVal, qt);
        }
    }
    EXPECT_EQ(Call(sba, "QString_indexOf_2", {Obj(ba2), Int(0), I4(Qt::CaseSensitive)}).value.intVal, 0);
    EXPECT_EQ(widgets_test::Num(Call(sba, "QString_contains_3", {Obj(ba2), I4(Qt::CaseSensitive)})), 1);
    EXPECT_EQ(Call(sbb, "QByteArray_indexOf_3", {Obj(bba), Int(0)}).value.intVal, 0);
    EXPECT_EQ(Call(mt, "QStringMatcher_indexIn", {Obj(sba), Int(0)}).value.intVal, 0);
    // The last occurrence at the last place: found at once (a byte array's
    // search from any negative place starts there).
    EXPECT_EQ(Call(raeb, "QString_lastIndexOf_3", {Obj(rab), Int(-1), I4(Qt::CaseSensitive)}).value.intVal, (1 << 15) + 1);
    EXPECT_EQ(Call(abeb, "QByteArray_lastIndexOf_3", {Obj(rabb), Int(-40000)}).value.intVal, (1 << 15) + 1);
    EXPECT_EQ(Call(abeb, "QByteArray_lastIndexOf", {Obj(rab), Int(-1)}).value.intVal, (1 << 15) + 1);
    // A shorter one is sought as ever: 2^26 comparisons.
    EXPECT_EQ(Call(ra, "QString_indexOf_2", {Obj(bs), Int(0), I4(Qt::CaseSensitive)}).value.intVal, -1);
    EXPECT_EQ(Call(ba2, "QString_indexOf_2", {Obj(bs), Int(0), I4(Qt::CaseSensitive)}).value.intVal, 0);
    // Texts Qt has little to rework in are normalized as ever, whatever the
    // version asked for: a long plain one, a short one out of order.
    QString accented = QString::fromUtf8("e\xcc\x81\xcc\x96\xc3\xa9") + QString(1 << 20, QChar('a'));
    CComPtr<IDispatch> ac = Make(u"QString", &accented);
    EXPECT_EQ(TextOf(Call(ac, "QString_normalized", {I4(QString::NormalizationForm_C), I4(33)}).Dispatch()),
              accented.normalized(QString::NormalizationForm_C).toStdString());
    EXPECT_EQ(TextOf(Call(ba2, "QString_normalized_2", {I4(QString::NormalizationForm_KC)}).Dispatch()),
              runBA.toStdString());
    // Composed syllables are in both composed forms already.
    EXPECT_EQ(Call(sy, "QString_normalized_2", {I4(QString::NormalizationForm_C)}).hr, S_OK);
    EXPECT_EQ(Call(sy, "QString_normalized_2", {I4(QString::NormalizationForm_KC)}).hr, S_OK);
    // Ordinary measurements answer as Qt's: a paragraph, 4,000 marks on one
    // letter, a text at kPaintedText, and a character's width in a text of
    // 2^21 (Qt shapes only the characters around it).
    QString paragraph = QStringLiteral("hello world, some text ").repeated(200), atPainted(1 << 18, QChar('x'));
    QString fewStacked = QChar('e') + QString(4000, QChar(0x301));
    CComPtr<IDispatch> pg = Make(u"QString", &paragraph), ap = Make(u"QString", &atPainted), fs = Make(u"QString", &fewStacked);
    EXPECT_EQ(*As<QRect>(Call(fm, "QFontMetrics_tightBoundingRect", {Obj(pg)}).Dispatch()), metrics.tightBoundingRect(paragraph));
    EXPECT_EQ(*As<QRect>(Call(style, "QStyle_itemTextRect", {Obj(fm), Obj(tb), Int(Qt::TextWordWrap), I4(1), Obj(pg)}).Dispatch()),
              QApplication::style()->itemTextRect(metrics, textBox, Qt::TextWordWrap, true, paragraph));
    EXPECT_EQ(*As<QString>(Call(fm, "QFontMetrics_elidedText", {Obj(fs), I4(Qt::ElideRight), Int(60), Int(0)}).Dispatch()),
              metrics.elidedText(fewStacked, Qt::ElideRight, 60));
    EXPECT_EQ(*As<QRectF>(Call(fmf, "QFontMetricsF_boundingRect", {Obj(fs)}).Dispatch()), metricsF.boundingRect(fewStacked));
    EXPECT_EQ(Call(fmf, "QFontMetricsF_width", {Obj(ap)}).value.dblVal, metricsF.width(atPainted));
    EXPECT_EQ(Call(fm, "QFontMetrics_charWidth", {Obj(mb), Int(5)}).value.intVal, metrics.charWidth(twoMillion, 5));
}

// A value's search on a host's thread takes the host's own time, as Qt's
// would: bounded where it holds the application (the GUI thread), and on a
// host's thread by memory alone. Every `error` here may run to the end; Qt's
// first try matches.
TEST(GuardRules, TimeIsBoundedWhereItHoldsTheApplication)
{
    QString log = QStringLiteral("ERROR ").repeated(20000) + "reset";
    QRegExp between("error.*reset", Qt::CaseInsensitive);
    CComPtr<IDispatch> s = Make(u"QString", &log), rx = Make(u"QRegExp", &between);
    EXPECT_EQ(Call(s, "QString_contains_4", {Obj(rx)}).hr, E_INVALIDARG);
    gui_test::OnHostThread([&] {
        Result found = Call(s, "QString_contains_4", {Obj(rx)});
        EXPECT_EQ(found.hr, S_OK);
        EXPECT_EQ(widgets_test::Num(found), 1);
        EXPECT_EQ(widgets_test::Num(Call(rx, "QRegExp_indexIn", {Obj(s), Int(0), I4(QRegExp::CaretAtZero)})), 0);
    });
}

TEST(GuardRules, QtsStatedPreconditions)
{
    QWidget window, other;
    auto* child = new QWidget(&window);
    QPicture picture;
    QPainter idle;
    QCompleter completer;
    QSplashScreen splash;
    QByteArray empty, bytes("abc");
    QSemaphore semaphore(1);
    QMetaObject meta = QObject::staticMetaObject;
    CComPtr<IDispatch> c = Make(u"QWidget", child);
    CComPtr<IDispatch> o = Make(u"QWidget", &other);
    CComPtr<IDispatch> w = Make(u"QWidget", &window);
    CComPtr<IDispatch> pic = Make(u"QPicture", &picture);
    CComPtr<IDispatch> pa = Make(u"QPainter", &idle);
    CComPtr<IDispatch> co = Make(u"QCompleter", &completer);
    CComPtr<IDispatch> sp = Make(u"QSplashScreen", &splash);
    QMenuBar bar;  // never shown: no platform window
    CComPtr<IDispatch> mb = Make(u"QMenuBar", &bar);
    CComPtr<IDispatch> barAction = Make(u"QAction", bar.addMenu("menu")->menuAction());
    CComPtr<IDispatch> e = Make(u"QByteArray", &empty);
    CComPtr<IDispatch> b = Make(u"QByteArray", &bytes);
    CComPtr<IDispatch> se = Make(u"QSemaphore", &semaphore);
    CComPtr<IDispatch> m = Make(u"QMetaObject", &meta);
    QPoint point(1, 1);
    QRect rect;
    CComPtr<IDispatch> pt = Make(u"QPoint", &point);
    CComPtr<IDispatch> rc = Make(u"QRect", &rect);
    // Qt changes a widget's kind without its platform window: a child made a
    // window, a window made a child. Hints alone pass.
    Qt::WindowFlags asWindow(Qt::Dialog), asChild(Qt::Widget), hinted(Qt::Widget | Qt::WindowStaysOnTopHint);
    CComPtr<IDispatch> fw = Make(u"Qt::WindowFlags", &asWindow);
    CComPtr<IDispatch> fc = Make(u"Qt::WindowFlags", &asChild);
    CComPtr<IDispatch> fh = Make(u"Qt::WindowFlags", &hinted);
    // A splash screen finishing runs pending events first: one to be deleted
    // among them is not finished.
    auto* leaving = new QSplashScreen;
    leaving->deleteLater();
    CComPtr<IDispatch> sl = Make(u"QSplashScreen", leaving);
    ExpectAll({
        {sl, "QSplashScreen_finish", {Obj(Make(u"QWidget", nullptr))}, E_INVALIDARG},
        {c, "QWidget_overrideWindowFlags", {Obj(fw)}, E_INVALIDARG},
        {w, "QWidget_overrideWindowFlags", {Obj(fc)}, E_INVALIDARG},
        {c, "QWidget_mapTo", {Obj(o), Obj(pt)}, E_INVALIDARG},
        {c, "QWidget_mapFrom", {Obj(o), Obj(pt)}, E_INVALIDARG},
        {pic, "QPicture_play", {Obj(pa)}, E_INVALIDARG},
        {co, "QCompleter_complete", {Obj(rc)}, E_INVALIDARG},
        {sp, "QSplashScreen_finish", {Obj(c)}, E_INVALIDARG},
        {mb, "QMenuBar_setActiveAction", {Obj(barAction)}, E_INVALIDARG},
        {m, "QMetaObject_checkConnectArgs", {Text("a"), Text("b")}, E_INVALIDARG},
        {b, "QByteArray_count_2", {Obj(e)}, E_INVALIDARG},
        {se, "QSemaphore_acquire", {Int(INT_MAX)}, E_INVALIDARG},
        {se, "QSemaphore_tryAcquire_2", {Int(2), Int(INT_MAX)}, E_INVALIDARG},
        {se, "QSemaphore_tryAcquire_2", {Int(2), Int(-1)}, E_INVALIDARG},
    });
    // A short wait, or one for what is there, is Qt's.
    EXPECT_EQ(Call(se, "QSemaphore_tryAcquire_2", {Int(2), Int(10)}).hr, S_OK);
    EXPECT_EQ(semaphore.available(), 1);
    EXPECT_EQ(semaphore.available(), 1);
    EXPECT_EQ(child->windowType(), Qt::Widget);
    EXPECT_TRUE(window.isWindow());
    ExpectAll({
        {c, "QWidget_overrideWindowFlags", {Obj(fh)}, S_OK},
        {c, "QWidget_mapTo", {Obj(w), Obj(pt)}, S_OK},
        {m, "QMetaObject_checkConnectArgs", {Text("a(int)"), Text("b(int)")}, S_OK},
        {se, "QSemaphore_acquire", {Int(1)}, S_OK},
    });
    EXPECT_EQ(semaphore.available(), 0);
}

TEST(GuardRules, AShownModalWindowStaysModal)
{
    QDialog dialog;
    QMessageBox box;
    CComPtr<IDispatch> d = Make(u"QDialog", &dialog);
    CComPtr<IDispatch> mb = Make(u"QMessageBox", &box);
    for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&box)}) {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
    // Made non-modal while shown, Qt's list of modal windows would keep the
    // window hidden, and twice once shown modal again.
    ExpectAll({
        {d, "QDialog_setModal", {Int(0)}, E_INVALIDARG},
        {d, "QWidget_setWindowModality", {Int(Qt::NonModal)}, E_INVALIDARG},
        {d, "QWidget_setAttribute", {Int(Qt::WA_ShowModal), Int(0)}, E_INVALIDARG},
        {mb, "QMessageBox_setWindowModality", {Int(Qt::NonModal)}, E_INVALIDARG},
    });
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    // Modal another way, or hidden first, is Qt's.
    ExpectAll({
        {d, "QWidget_setWindowModality", {Int(Qt::WindowModal)}, S_OK},
        {d, "QWidget_hide", {}, S_OK},
        {d, "QDialog_setModal", {Int(0)}, S_OK},
        {mb, "QWidget_hide", {}, S_OK},
        {mb, "QMessageBox_setWindowModality", {Int(Qt::NonModal)}, S_OK},
    });
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
}

TEST(GuardRules, OwnershipAndCycles)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* child = new QWidget;
    outer->addWidget(child);
    auto* spacer = new QSpacerItem(10, 10);
    outer->addItem(spacer);
    QStackedLayout stacked;
    QBoxLayout box(QBoxLayout::TopToBottom);
    QToolBox toolbox;
    auto* page = new QWidget;
    toolbox.addItem(page, "one");
    QString title("two");
    CComPtr<IDispatch> c = Make(u"QWidget", child);
    CComPtr<IDispatch> wl = Make(u"QVBoxLayout", outer);
    CComPtr<IDispatch> sp = Make(u"QSpacerItem", spacer);
    CComPtr<IDispatch> sl = Make(u"QStackedLayout", &stacked);
    CComPtr<IDispatch> bl = Make(u"QBoxLayout", &box);
    CComPtr<IDispatch> tb = Make(u"QToolBox", &toolbox);
    CComPtr<IDispatch> pg = Make(u"QWidget", page);
    CComPtr<IDispatch> tt = Make(u"QString", &title);
    QWidgetAction action(nullptr);
    auto* fallback = new QWidget;
    auto* inside = new QWidget(fallback);
    action.setDefaultWidget(fallback);
    CComPtr<IDispatch> wa = Make(u"QWidgetAction", &action);
    CComPtr<IDispatch> fb = Make(u"QWidget", fallback), in = Make(u"QWidget", inside);
    // Menus shown in menus through their own actions: Qt walks up through
    // them matching shortcuts, round a loop for ever.
    QMenu file, recent, other;
    file.addMenu(&recent);
    QAction* inRecent = recent.addAction("one");
    CComPtr<IDispatch> fm = Make(u"QMenu", &file), rm = Make(u"QMenu", &recent), om = Make(u"QMenu", &other);
    CComPtr<IDispatch> fa = Make(u"QAction", file.menuAction()), ia = Make(u"QAction", inRecent);
    // A widget action's own widget goes into the menu taking the action: a
    // menu given its own widget action, or one whose parent that widget is.
    auto* selfMenu = new QMenu;
    auto* frame = new QWidget;
    auto* framed = new QMenu(frame);
    QWidgetAction itself(nullptr), around(nullptr);
    itself.setDefaultWidget(selfMenu);
    around.setDefaultWidget(frame);
    CComPtr<IDispatch> smu = Make(u"QMenu", selfMenu), fdm = Make(u"QMenu", framed);
    CComPtr<IDispatch> its = Make(u"QWidgetAction", &itself), ar = Make(u"QWidgetAction", &around);
    ExpectAll({
        {smu, "QWidget_insertAction", {Null(), Obj(its)}, E_INVALIDARG},
        {fdm, "QWidget_addAction", {Obj(ar)}, E_INVALIDARG},
        {fm, "QMenu_addMenu", {Obj(fm)}, E_INVALIDARG},
        {rm, "QMenu_addMenu", {Obj(fm)}, E_INVALIDARG},
        {rm, "QMenu_insertMenu", {Obj(ia), Obj(fm)}, E_INVALIDARG},
        {rm, "QWidget_addAction", {Obj(fa)}, E_INVALIDARG},
        {rm, "QWidget_insertAction", {Obj(ia), Obj(fa)}, E_INVALIDARG},
        {ia, "QAction_setMenu", {Obj(fm)}, E_INVALIDARG},
        {ia, "QAction_setMenu", {Obj(rm)}, E_INVALIDARG},
        {wa, "QWidgetAction_requestWidget", {Obj(fb)}, E_INVALIDARG},
        {wa, "QWidgetAction_requestWidget", {Obj(in)}, E_INVALIDARG},
        {c, "QWidget_setLayout", {Obj(wl)}, E_INVALIDARG},
        {sl, "QStackedLayout_addItem", {Obj(sp)}, E_INVALIDARG},
        {bl, "QBoxLayout_addItem", {Obj(sp)}, E_INVALIDARG},
        {tb, "QToolBox_insertItem_2", {Int(0), Obj(pg), Obj(tt)}, E_INVALIDARG},
    });
    EXPECT_EQ(child->parentWidget(), &window);
    EXPECT_EQ(stacked.count(), 0);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(toolbox.count(), 1);
    EXPECT_EQ(fallback->parentWidget(), nullptr);
    EXPECT_EQ(recent.actions(), QList<QAction*>{inRecent});
    EXPECT_EQ(inRecent->menu(), nullptr);
    EXPECT_EQ(file.menuAction()->associatedWidgets(), QList<QWidget*>());
    EXPECT_TRUE(selfMenu->actions().isEmpty());
    EXPECT_TRUE(framed->actions().isEmpty());
    EXPECT_EQ(framed->parentWidget(), frame);
    // A menu may show in several menus, and an action outside them take one.
    QMenu spare;
    CComPtr<IDispatch> sm = Make(u"QMenu", &spare);
    ExpectAll({
        {om, "QMenu_addMenu", {Obj(fm)}, S_OK},
        {om, "QMenu_addMenu", {Obj(rm)}, S_OK},
        {ia, "QAction_setMenu", {Obj(sm)}, S_OK},
    });
    EXPECT_EQ(inRecent->menu(), &spare);
    inRecent->setMenu(nullptr);
    // A button box (a message box's too) adds to its lists, and watches, only
    // the standard buttons of a role: a button of another value would be kept
    // after it is deleted and reached at the next change of style.
    QDialogButtonBox buttons;
    QMessageBox message;
    QString roleText("role");
    CComPtr<IDispatch> bb = Make(u"QDialogButtonBox", &buttons), mb = Make(u"QMessageBox", &message);
    ExpectAll({
        {bb, "QDialogButtonBox_addButton_3", {I4(0x100)}, E_INVALIDARG},
        {bb, "QDialogButtonBox_addButton_3", {I4(-1)}, E_INVALIDARG},
        {bb, "QDialogButtonBox_addButton_3", {I4(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)}, E_INVALIDARG},
        {mb, "QMessageBox_addButton_3", {I4(0x100)}, E_INVALIDARG},
        // A message box lists a button before its box refuses a role it does not know.
        {mb, "QMessageBox_addButton_2", {Obj(Make(u"QString", &roleText)), I4(QMessageBox::NRoles)}, E_INVALIDARG},
        {mb, "QMessageBox_addButton_2", {Obj(Make(u"QString", &roleText)), I4(-1)}, E_INVALIDARG},
        {bb, "QDialogButtonBox_addButton_3", {I4(QDialogButtonBox::NoButton)}, S_OK},
        {bb, "QDialogButtonBox_addButton_3", {I4(QDialogButtonBox::Help)}, S_OK},
    });
    EXPECT_EQ(buttons.findChildren<QPushButton*>().size(), 1);
    EXPECT_TRUE(message.buttons().isEmpty());
    delete buttons.button(QDialogButtonBox::Help);
    buttons.setStyleSheet(QStringLiteral("QPushButton { color: red }"));
    EXPECT_TRUE(buttons.buttons().isEmpty());
    // Under another parent Qt hands the default widget out.
    EXPECT_EQ(Call(wa, "QWidgetAction_requestWidget", {Obj(c)}).hr, S_OK);
    EXPECT_EQ(fallback->parentWidget(), child);
}

// A widget action's own widget is refused however the application came to
// have the action since the last call: made since, given its widget since
// (nothing made meanwhile), or moved in from another thread.
TEST(GuardRules, WidgetActionsTheApplicationChangedBetweenCalls)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::vector<QWidget*> widgets;
    for (int i = 0; i < 6; ++i) widgets.push_back(new QWidget(&window));
    CComPtr<IDispatch> l = Make(u"QVBoxLayout", layout);
    const auto add = [&](QWidget* w) { return Call(l, "QLayout_addWidget", {Obj(Make(u"QWidget", w))}).hr; };
    QWidgetAction early(nullptr);
    QThread worker;
    worker.start();
    auto* away = new QWidgetAction(nullptr);
    away->moveToThread(&worker);
    EXPECT_EQ(add(widgets[0]), S_OK);
    early.setDefaultWidget(widgets[1]);
    EXPECT_EQ(add(widgets[1]), E_INVALIDARG);
    QWidgetAction later(nullptr);
    later.setDefaultWidget(widgets[2]);
    EXPECT_EQ(add(widgets[2]), E_INVALIDARG);
    EXPECT_EQ(add(widgets[3]), S_OK);
    // The worker quits itself: quit() from here would wake it through a
    // descriptor that the ending worker closes, ordered by a lock of Qt's
    // that ThreadSanitizer does not see.
    gui_test::OnThreadOf(away, [away, &worker] {
        away->moveToThread(qApp->thread());
        worker.quit();
    });
    away->setDefaultWidget(widgets[4]);
    EXPECT_EQ(add(widgets[4]), E_INVALIDARG);
    EXPECT_EQ(add(widgets[5]), S_OK);
    EXPECT_EQ(layout->count(), 3);
    delete away;
    worker.wait();
}

TEST(GuardRules, TheApplicationsMainLoop)
{
    CComPtr<IDispatch> app = Make(u"QCoreApplication", QCoreApplication::instance());
    EXPECT_EQ(Call(app, "QCoreApplication_exec").hr, E_ACCESSDENIED);
    // Events processed for a time: while any come (a widget repainting
    // itself), the whole time; at most two seconds.
    static QEventLoop::ProcessEventsFlags all = QEventLoop::AllEvents;
    CComPtr<IDispatch> flags = Make(u"QFlags<enum QEventLoop::ProcessEventsFlag>", &all);
    ExpectAll({
        {app, "QCoreApplication_processEvents", {Obj(flags), Int(INT_MAX)}, E_INVALIDARG},
        {app, "QCoreApplication_processEvents", {Obj(flags), Int(10)}, S_OK},
    });
    // Ended while it does not run, every loop started after would return at
    // once: a dialog's exec leaving its dialog shown and listed modal.
    ExpectAll({
        {app, "QCoreApplication_exit", {Int(0)}, E_UNEXPECTED},
        {app, "QCoreApplication_quit", {}, E_UNEXPECTED},
    });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
    // While it runs, it ends.
    HRESULT ended = E_FAIL;
    QTimer::singleShot(0, [&] { ended = Call(app, "QCoreApplication_exit", {Int(5)}).hr; });
    EXPECT_EQ(QCoreApplication::exec(), 5);
    EXPECT_EQ(ended, S_OK);
}

}  // namespace
