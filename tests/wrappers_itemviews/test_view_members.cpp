// The abstract item view, list, table, header and tree views as a host
// calls them: from a host thread, on views of the GUI thread over a small model.
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QItemEditorFactory>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QUndoView>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "itemview_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace itemviews_test;

namespace {

QModelIndex IndexOf(const Result& r)
{
    const QModelIndex* i = Out<QModelIndex>(r);
    return i ? *i : QModelIndex();
}

struct Views {
    std::unique_ptr<QStandardItemModel> model = SmallModel();
    QTableView table;
    QTreeView tree;
    QListView list;
    CComPtr<IDispatch> t, tr, l;
    Views()
    {
        for (QAbstractItemView* v : std::initializer_list<QAbstractItemView*>{&table, &tree, &list}) {
            v->setModel(model.get());
            v->resize(240, 200);
            v->show();
        }
        t = Make(u"QTableView", &table);
        tr = Make(u"QTreeView", &tree);
        l = Make(u"QListView", &list);
    }
};

TEST(ViewMembers, VisualRectIndexAtAndScrollTo)
{
    Views v;
    for (int i = 0; i < 40; ++i) v.model->appendRow(new QStandardItem(QString("row %1").arg(i)));
    struct Row {
        const char* view;
        IDispatch* d;
        QAbstractItemView* q;
    };
    for (const Row& row : std::vector<Row>{{"QTableView", v.t, &v.table}, {"QTreeView", v.tr, &v.tree},
                                            {"QListView", v.l, &v.list}}) {
        SCOPED_TRACE(row.view);
        const std::string view = row.view;
        Index cell(v.model->index(2, 0));
        Result rect = HostCall(row.d, (view + "_visualRect").c_str(), {Obj(cell.exposer)});
        const QRect* r = Out<QRect>(rect);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(*r, row.q->visualRect(cell.index));
        QPoint centre = r->center();
        CComPtr<IDispatch> at = Make(u"QPoint", &centre);
        EXPECT_EQ(IndexOf(HostCall(row.d, (view + "_indexAt").c_str(), {Obj(at)})), cell.index);
        QPoint outside(-50, -50);
        CComPtr<IDispatch> none = Make(u"QPoint", &outside);
        Result invalid = HostCall(row.d, (view + "_indexAt").c_str(), {Obj(none)});
        ASSERT_EQ(invalid.hr, S_OK);  // a copy of the invalid index
        EXPECT_FALSE(IndexOf(invalid).isValid());

        Index last(v.model->index(v.model->rowCount() - 1, 0));
        EXPECT_EQ(row.q->verticalScrollBar()->value(), 0);
        ASSERT_EQ(HostCall(row.d, (view + "_scrollTo").c_str(), {Obj(last.exposer), I4(QAbstractItemView::PositionAtBottom)}).hr,
                  S_OK);
        EXPECT_GT(row.q->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(row.q->viewport()->rect().intersects(row.q->visualRect(last.index)));
        EXPECT_EQ(HostCall(row.d, "QAbstractItemView_scrollToTop").hr, S_OK);
        EXPECT_EQ(row.q->verticalScrollBar()->value(), 0);
    }
}

TEST(ViewMembers, CurrentIndexAndSelectionThroughTheAbstractView)
{
    Views v;
    Index b1(v.model->index(1, 1));
    ASSERT_EQ(HostCall(v.t, "QAbstractItemView_setCurrentIndex", {Obj(b1.exposer)}).hr, S_OK);
    EXPECT_EQ(v.table.currentIndex(), b1.index);
    EXPECT_EQ(IndexOf(HostCall(v.t, "QAbstractItemView_currentIndex")), b1.index);
    Result sm = HostCall(v.t, "QAbstractItemView_selectionModel");
    ASSERT_EQ(InstanceOf(sm.Dispatch()), v.table.selectionModel());
    EXPECT_EQ(Num(Call(sm.Dispatch(), "QItemSelectionModel_isSelected", {Obj(b1.exposer)})), 1);
    EXPECT_EQ(HostCall(v.t, "QTableView_selectRow", {Int(2)}).hr, S_OK);
    EXPECT_EQ(v.table.selectionModel()->selectedRows(), QModelIndexList{v.model->index(2, 0)});
    EXPECT_EQ(HostCall(v.t, "QAbstractItemView_clearSelection").hr, S_OK);
    EXPECT_FALSE(v.table.selectionModel()->hasSelection());

    // A bool argument is any value but 0; results are 1 or 0.
    EXPECT_EQ(HostCall(v.t, "QAbstractItemView_setAutoScroll", {I4(2)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.t, "QAbstractItemView_hasAutoScroll")), 1);
    EXPECT_EQ(HostCall(v.t, "QAbstractItemView_setAutoScroll", {I4(0)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.t, "QAbstractItemView_hasAutoScroll")), 0);
    EXPECT_EQ(FlagBits(HostCall(v.t, "QAbstractItemView_editTriggers")), int(v.table.editTriggers()));
    const QSize* icon = Out<QSize>(HostCall(v.t, "QAbstractItemView_iconSize"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(*icon, v.table.iconSize());

    // A view without a model still hands over its (null) selection model.
    QListView bare;
    CComPtr<IDispatch> b = Make(u"QListView", &bare);
    Result none = HostCall(b, "QAbstractItemView_selectionModel");
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);
}

TEST(ViewMembers, ArgumentsOutsideTheModelAreRefusedAndChangeNothing)
{
    Views v;
    auto other = SmallModel();
    Index foreign(other->index(0, 0));
    Index root{QModelIndex()};
    Index a(v.model->index(0, 0));
    CComPtr<IDispatch> self = Make(u"QWidget", &v.table);
    QString text("x");
    CComPtr<IDispatch> string = Make(u"QString", &text);
    const std::vector<MemberCase> rows = {
        {"index of another model", v.t, "QAbstractItemView_setCurrentIndex", {Obj(foreign.exposer)}, E_INVALIDARG},
        {"root of another model", v.tr, "QTreeView_setRootIndex", {Obj(foreign.exposer)}, E_INVALIDARG},
        {"edit in another model", v.l, "QAbstractItemView_edit", {Obj(foreign.exposer)}, E_INVALIDARG},
        {"expand in another model", v.tr, "QTreeView_expand", {Obj(foreign.exposer)}, E_INVALIDARG},
        {"row past the end", v.t, "QTableView_hideRow", {Int(3)}, E_INVALIDARG},
        {"negative row", v.t, "QTableView_setRowHeight", {Int(-1), Int(40)}, E_INVALIDARG},
        {"column past the end", v.t, "QTableView_setColumnHidden", {Int(2), I4(1)}, E_INVALIDARG},
        {"column past the end", v.tr, "QTreeView_hideColumn", {Int(2)}, E_INVALIDARG},
        {"row of a parent with two", v.tr, "QTreeView_setRowHidden", {Int(2), Obj(a.exposer), I4(1)}, E_INVALIDARG},
        {"row under another model's parent", v.tr, "QTreeView_setRowHidden", {Int(0), Obj(foreign.exposer), I4(1)}, E_INVALIDARG},
        {"list row past the end", v.l, "QListView_setRowHidden", {Int(3), I4(1)}, E_INVALIDARG},
        {"list model column", v.l, "QListView_setModelColumn", {Int(2)}, E_INVALIDARG},
        {"span past the last row", v.t, "QTableView_setSpan", {Int(1), Int(0), Int(3), Int(1)}, E_INVALIDARG},
        {"span of INT_MAX", v.t, "QTableView_setSpan", {Int(0), Int(0), Int(INT_MAX), Int(INT_MAX)}, E_INVALIDARG},
        {"empty span", v.t, "QTableView_setSpan", {Int(0), Int(0), Int(0), Int(1)}, E_INVALIDARG},
        {"sort by a column past the end", v.t, "QTableView_sortByColumn_2", {Int(5), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"size hint of a row past the end", v.t, "QAbstractItemView_sizeHintForRow", {Int(9)}, E_INVALIDARG},
        {"null selection model", v.t, "QTableView_setSelectionModel", {Obj(nullptr)}, E_POINTER},
        {"null selection model", v.tr, "QAbstractItemView_setSelectionModel", {Obj(nullptr)}, E_POINTER},
        {"the view as its own index widget", v.t, "QAbstractItemView_setIndexWidget", {Obj(a.exposer), Obj(self)}, E_INVALIDARG},
        {"a string for a parent index", v.tr, "QTreeView_setRowHidden", {Int(0), Obj(string), I4(1)}, E_INVALIDARG},
        {"indentation whose branches Qt cannot paint", v.tr, "QTreeView_setIndentation", {Int(1 << 24)}, E_INVALIDARG},
    };
    for (const MemberCase& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ": " + row.member);
        EXPECT_EQ(HostCallCase(row), row.expected);
    }
    EXPECT_NE(v.table.currentIndex().model(), other.get());
    EXPECT_FALSE(v.tree.rootIndex().isValid());
    EXPECT_FALSE(v.tree.isExpanded(a.index));
    EXPECT_FALSE(v.tree.isRowHidden(0, a.index));
    EXPECT_FALSE(v.tree.isRowHidden(0, QModelIndex()));
    EXPECT_FALSE(v.table.isColumnHidden(0) || v.table.isColumnHidden(1));
    EXPECT_EQ(v.table.rowSpan(0, 0), 1);
    EXPECT_EQ(v.list.modelColumn(), 0);
    EXPECT_NE(v.table.selectionModel(), nullptr);
    EXPECT_EQ(v.table.indexWidget(a.index), nullptr);
    EXPECT_EQ(v.table.parentWidget(), nullptr);

    // The same members with arguments in range.
    EXPECT_EQ(HostCall(v.t, "QTableView_setSpan", {Int(1), Int(0), Int(2), Int(2)}).hr, S_OK);
    EXPECT_EQ(v.table.rowSpan(1, 0), 2);
    EXPECT_EQ(Num(HostCall(v.t, "QTableView_columnSpan", {Int(1), Int(0)})), 2);
    EXPECT_EQ(HostCall(v.l, "QListView_setRowHidden", {Int(2), I4(-1)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.l, "QListView_isRowHidden", {Int(2)})), 1);
    EXPECT_EQ(HostCall(v.t, "QTableView_sortByColumn_2", {Int(-1), I4(Qt::AscendingOrder)}).hr, S_OK);
}

// What a view holds by plain pointers and reads at its next layout or paint:
// its scroll bars' ranges (a list view scrolling by items reads a row at the
// value), its editors and index widgets in its viewport, its delegates for
// all, some rows and some columns (a combo box deletes its popup's, its own
// read the combo box, a widget deletes those it owns), the factory a
// delegate makes editors with and a tree's rows of its model's indexes (its
// own layout makes them anew). A call that would leave a view reading what is
// not there, or give another owner what a view still holds, is refused and
// the views paint as before; their neighbours pass.
TEST(ViewMembers, WhatAViewHoldsIsNotTakenOrPutOutOfReach)
{
    Views v;
    QStringList words;
    for (int i = 0; i < 40; ++i) words << QString("word %1").arg(i);
    QStringListModel longList(words);
    QListView scrolled;
    scrolled.setModel(&longList);
    scrolled.resize(120, 100);
    scrolled.show();
    QComboBox combo;
    combo.addItems({"x", "y"});
    combo.show();
    QScrollArea area;
    QWidget elsewhere;
    auto* editor = new QLineEdit;
    v.table.setIndexWidget(v.model->index(1, 0), editor);
    QItemDelegate delegate;
    QItemEditorFactory hostsOwn;
    QApplication::processEvents();
    QScrollBar* listBar = v.list.verticalScrollBar();
    QScrollBar* longBar = scrolled.verticalScrollBar();
    ASSERT_GT(longBar->maximum(), 4);
    const int rowsMax = longBar->maximum();
    Index treeRow(v.model->index(2, 0));
    CComPtr<IDispatch> cb = Make(u"QComboBox", &combo), popup = Make(u"QListView", combo.view());
    CComPtr<IDispatch> comboDelegate = Make(u"QAbstractItemDelegate", combo.itemDelegate());
    CComPtr<IDispatch> tableDelegate = Make(u"QAbstractItemDelegate", v.table.itemDelegate());
    CComPtr<IDispatch> ar = Make(u"QScrollArea", &area), ed = Make(u"QWidget", editor), o = Make(u"QWidget", &elsewhere);
    CComPtr<IDispatch> lb = Make(u"QScrollBar", listBar), sb = Make(u"QScrollBar", longBar);
    CComPtr<IDispatch> dl = Make(u"QItemDelegate", &delegate), own = Make(u"QItemEditorFactory", &hostsOwn);
    CComPtr<IDispatch> standard =
        Make(u"QItemEditorFactory", const_cast<QItemEditorFactory*>(QItemEditorFactory::defaultFactory()));
    CComPtr<IDispatch> spare = Make(u"QAbstractItemDelegate", new QItemDelegate(&v.tree));
    CComPtr<IDispatch> forCombo = Make(u"QAbstractItemDelegate", new QItemDelegate);  // the combo box's, once taken
    // Delegates of no widget: one a list gives a row, one a table a column and
    // a view given to another combo box as its popup, one a tree a row.
    QObject keeper;
    auto* listRows = new QItemDelegate(&keeper);
    auto* common = new QItemDelegate(&keeper);
    auto* shared = new QItemDelegate(&keeper);
    v.list.setItemDelegateForRow(0, listRows);
    v.tree.setItemDelegateForRow(1, common);
    v.table.setItemDelegateForColumn(1, shared);
    QComboBox viewed;
    viewed.addItems({"p", "q"});
    auto* given = new QListView;
    given->setItemDelegate(shared);
    CComPtr<IDispatch> vd = Make(u"QComboBox", &viewed), gv = Make(u"QAbstractItemView", given);
    CComPtr<IDispatch> lr = Make(u"QAbstractItemDelegate", listRows), cm = Make(u"QAbstractItemDelegate", common);
    CComPtr<IDispatch> another = Make(u"QAbstractItemDelegate", new QItemDelegate(&keeper));
    // A bar of a window of its own whose range lies above the list's rows:
    // the list paints at its value while it takes the bar, before the bar
    // gets the list's range.
    QWidget barHolder;
    barHolder.show();
    auto* farBar = new QScrollBar(&barHolder);
    farBar->setRange(-1000, -500);
    farBar->winId();
    auto* freshBar = new QScrollBar;
    CComPtr<IDispatch> sl = Make(u"QListView", &scrolled), fb = Make(u"QScrollBar", farBar), nb = Make(u"QScrollBar", freshBar);
    // A tree shown, then hidden, whose model sorted its rows after the tree's
    // last layout: its rows wait for the tree's own layout, pending.
    QStandardItemModel sortedRows;
    for (const char* text : {"b", "c", "a"}) sortedRows.appendRow(new QStandardItem(text));
    QTreeView unseen;
    unseen.setModel(&sortedRows);
    unseen.show();
    QApplication::processEvents();
    unseen.hide();
    sortedRows.sort(0);
    CComPtr<IDispatch> us = Make(u"QTreeView", &unseen);
    QWidget refusedViewport;
    CComPtr<IDispatch> freshViewport = Make(u"QWidget", &refusedViewport), treeViewport = Make(u"QWidget", new QWidget);
    const std::vector<MemberCase> rows = {
        {"a combo box's delegate for a tree", v.tr, "QAbstractItemView_setItemDelegate", {Obj(comboDelegate)}, E_INVALIDARG},
        {"a combo box's delegate for a list's column", v.l, "QAbstractItemView_setItemDelegateForColumn", {Int(0), Obj(comboDelegate)}, E_INVALIDARG},
        {"a table's delegate for a combo box", cb, "QComboBox_setItemDelegate", {Obj(tableDelegate)}, E_INVALIDARG},
        {"a table's delegate for a combo box's popup", popup, "QAbstractItemView_setItemDelegate", {Obj(tableDelegate)}, E_INVALIDARG},
        {"a list's row delegate for a combo box", cb, "QComboBox_setItemDelegate", {Obj(lr)}, E_INVALIDARG},
        {"a combo box's delegate for a row of its popup", popup, "QAbstractItemView_setItemDelegateForRow", {Int(0), Obj(comboDelegate)}, E_INVALIDARG},
        {"a table's own delegate for a list (deleted with the table)", v.l, "QAbstractItemView_setItemDelegate", {Obj(tableDelegate)}, E_INVALIDARG},
        {"a table's own delegate for a tree's column", v.tr, "QAbstractItemView_setItemDelegateForColumn", {Int(0), Obj(tableDelegate)}, E_INVALIDARG},
        {"a view whose delegate a table's column uses, as a combo box's popup", vd, "QComboBox_setView", {Obj(gv)}, S_OK},
        {"that combo box's delegate replaced (Qt deletes it)", vd, "QComboBox_setItemDelegate", {Obj(another)}, E_INVALIDARG},
        {"a table's viewport with an index widget in it", v.t, "QAbstractScrollArea_setViewport", {Obj(freshViewport)}, E_INVALIDARG},
        {"a table's index widget into a scroll area", ar, "QScrollArea_setWidget", {Obj(ed)}, E_INVALIDARG},
        {"a table's index widget moved elsewhere", ed, "QWidget_setParent", {Obj(o)}, E_INVALIDARG},
        {"a table's index widget into a tree", v.tr, "QAbstractItemView_setIndexWidget", {Obj(treeRow.exposer), Obj(ed)}, E_INVALIDARG},
        {"a list's scroll range past its rows", lb, "QAbstractSlider_setRange", {Int(5), Int(0)}, E_INVALIDARG},
        {"a list's scroll maximum past its rows", sb, "QAbstractSlider_setMaximum", {Int(rowsMax + 1)}, E_INVALIDARG},
        {"a list's scroll minimum below its first row", sb, "QAbstractSlider_setMinimum", {Int(-1)}, E_INVALIDARG},
        {"a list's scroll range past its last row", sb, "QAbstractSlider_setRange", {Int(2), Int(1000)}, E_INVALIDARG},
        {"a scroll bar at a value off a list's rows, for the list", sl, "QAbstractScrollArea_setVerticalScrollBar", {Obj(fb)}, E_INVALIDARG},
        {"a fresh scroll bar for a table's columns", v.t, "QAbstractScrollArea_setHorizontalScrollBar", {Obj(nb)}, S_OK},
        {"a factory its maker may free", dl, "QItemDelegate_setItemEditorFactory", {Obj(own)}, E_INVALIDARG},
        {"a delegate no combo box uses, for a tree", v.tr, "QAbstractItemView_setItemDelegate", {Obj(spare)}, S_OK},
        {"a free delegate for a combo box", cb, "QComboBox_setItemDelegate", {Obj(forCombo)}, S_OK},
        {"a tree's row delegate of no widget shared with a list", v.l, "QAbstractItemView_setItemDelegate", {Obj(cm)}, S_OK},
        {"the abstract view's layout of a tree with its own pending", us, "QAbstractItemView_doItemsLayout", {}, E_INVALIDARG},
        {"a tree's viewport with nothing in it", v.tr, "QAbstractScrollArea_setViewport", {Obj(treeViewport)}, S_OK},
        {"a tree's own layout", us, "QTreeView_doItemsLayout", {}, S_OK},
        {"the abstract view's layout of a tree laid out", us, "QAbstractItemView_doItemsLayout", {}, S_OK},
        {"a list's scroll range within its own", sb, "QAbstractSlider_setRange", {Int(2), Int(4)}, S_OK},
        {"Qt's default factory", dl, "QItemDelegate_setItemEditorFactory", {Obj(standard)}, S_OK},
    };
    for (const MemberCase& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(HostCallCase(row), row.expected);
    }
    EXPECT_EQ(v.tree.itemDelegate(), As<QAbstractItemDelegate>(spare));
    EXPECT_EQ(v.list.itemDelegateForColumn(0), nullptr);
    EXPECT_EQ(combo.itemDelegate(), As<QAbstractItemDelegate>(forCombo));
    EXPECT_EQ(combo.view()->itemDelegateForRow(0), nullptr);
    EXPECT_EQ(v.list.itemDelegate(), common);
    EXPECT_EQ(v.tree.itemDelegateForColumn(0), nullptr);
    EXPECT_EQ(viewed.view(), given);
    EXPECT_EQ(viewed.itemDelegate(), shared);
    EXPECT_EQ(v.table.itemDelegateForColumn(1), shared);
    EXPECT_EQ(v.tree.viewport(), As<QWidget>(treeViewport));
    EXPECT_EQ(editor->parentWidget(), v.table.viewport());
    EXPECT_EQ(v.table.indexWidget(v.model->index(1, 0)), editor);
    EXPECT_EQ(v.tree.indexWidget(treeRow.index), nullptr);
    EXPECT_EQ(scrolled.verticalScrollBar(), longBar);
    EXPECT_EQ(farBar->parentWidget(), &barHolder);
    EXPECT_EQ(v.table.horizontalScrollBar(), freshBar);
    EXPECT_EQ(listBar->minimum(), 0);
    EXPECT_EQ(listBar->maximum(), 0);
    EXPECT_EQ(longBar->minimum(), 2);
    EXPECT_EQ(longBar->maximum(), 4);
    EXPECT_EQ(delegate.itemEditorFactory(), QItemEditorFactory::defaultFactory());
    EXPECT_EQ(unseen.indexBelow(sortedRows.index(0, 0)), sortedRows.index(1, 0));
    for (QWidget* w : std::initializer_list<QWidget*>{&v.table, &v.tree, &v.list, &scrolled, &combo, given}) w->grab();
    v.tree.resizeColumnToContents(1);
}

// A view keeps its header without watching it: another owner that would
// delete it (a dialog's extension, once replaced) is refused.
// A tree out of sight whose proxy mapped its rows anew keeps rows of the
// proxy's freed mapping until its layout runs, and scrolled to its bottom it
// reads the last one: every member moving its scroll bar lays the rows out
// first, as Qt does before it scrolls itself.
TEST(ViewMembers, ATreeScrolledToItsBottomReadsRowsLaidOut)
{
    const struct {
        const char* member;
        std::vector<VARIANT> args;
    } moves[] = {
        {"QAbstractSlider_setSliderPosition", {Int(INT_MAX)}},
        {"QAbstractSlider_setValue", {Int(INT_MAX)}},
        {"QAbstractSlider_triggerAction", {I4(QAbstractSlider::SliderToMaximum)}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.member);
        QStandardItemModel source;
        for (int i = 0; i < 200; ++i) source.appendRow(new QStandardItem(QString::number(i)));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        QTreeView tree;
        tree.setModel(&proxy);
        tree.resize(200, 100);
        tree.show();
        QApplication::processEvents();
        tree.hide();
        proxy.invalidate();
        CComPtr<IDispatch> bar = Make(u"QScrollBar", tree.verticalScrollBar());
        EXPECT_EQ(CallArgs(bar, move.member, move.args).hr, S_OK);
        EXPECT_EQ(tree.verticalScrollBar()->value(), tree.verticalScrollBar()->maximum());
        EXPECT_GT(tree.verticalScrollBar()->maximum(), 0);
    }
}

// A table measures a row's cells across its horizontal header from the
// section at its left edge up to the columns at its root: a header reset
// goes back to the model's top and keeps sections the table's root has not,
// and Qt's walk from a section scrolled past the first never ended there.
TEST(HeaderMembers, ATableIsMeasuredAcrossHeadersAtItsRoot)
{
    QStandardItemModel model(4, 3);
    model.setItem(0, 0, new QStandardItem("parent"));
    for (int i = 0; i < 32; ++i) model.item(0, 0)->appendRow(QList<QStandardItem*>());  // rows of no columns
    QTableView table;
    table.setModel(&model);
    table.resize(120, 200);
    table.setRootIndex(model.index(0, 0));
    CComPtr<IDispatch> t = Make(u"QTableView", &table);
    CComPtr<IDispatch> across = Make(u"QHeaderView", table.horizontalHeader());
    CComPtr<IDispatch> down = Make(u"QHeaderView", table.verticalHeader());
    // Rows are measured across the horizontal header, columns down the vertical.
    const std::vector<widgets_test::MemberCase> measured = {
        {"rows", t, "QTableView_resizeRowsToContents", {}, E_INVALIDARG},
        {"a row", t, "QTableView_resizeRowToContents", {Int(0)}, E_INVALIDARG},
        {"a row's hint", t, "QAbstractItemView_sizeHintForRow", {Int(0)}, E_INVALIDARG},
        {"the vertical header", down, "QHeaderView_resizeSections", {I4(QHeaderView::ResizeToContents)}, E_INVALIDARG},
        {"columns", t, "QTableView_resizeColumnsToContents", {}, S_OK},
    };
    // At its root: each answered.
    for (const auto& c : measured) EXPECT_EQ(HostCallCase(c), S_OK) << c.what;
    // The horizontal header reset to the model's top, scrolled to its last section.
    EXPECT_EQ(HostCall(across, "QHeaderView_reset").hr, S_OK);
    ASSERT_EQ(table.horizontalHeader()->count(), 3);
    table.horizontalHeader()->setOffset(table.horizontalHeader()->sectionPosition(2));
    ASSERT_GT(table.horizontalHeader()->visualIndexAt(0), 0);
    gui_test::Watchdog watchdog(std::chrono::seconds(20), "a table measured across a header past its root");
    for (const auto& c : measured) EXPECT_EQ(HostCallCase(c), c.expected) << c.what;
}

TEST(HeaderMembers, AViewsHeaderIsNotTakenByAnotherOwner)
{
    Views v;
    QDialog dialog;
    QWidget other;
    CComPtr<IDispatch> d = Make(u"QDialog", &dialog);
    CComPtr<IDispatch> treeHeader = Make(u"QHeaderView", v.tree.header());
    CComPtr<IDispatch> tableHeader = Make(u"QHeaderView", v.table.verticalHeader());
    CComPtr<IDispatch> o = Make(u"QWidget", &other);
    CComPtr<IDispatch> free = Make(u"QWidget", new QWidget);  // the dialog's, once taken
    const std::vector<MemberCase> rows = {
        {"a tree's header as a dialog's extension", d, "QDialog_setExtension", {Obj(treeHeader)}, E_INVALIDARG},
        {"a table's header as a dialog's extension", d, "QDialog_setExtension", {Obj(tableHeader)}, E_INVALIDARG},
        {"a tree's header moved elsewhere", treeHeader, "QWidget_setParent", {Obj(o)}, E_INVALIDARG},
        {"a tree's header given to a table", v.t, "QTableView_setVerticalHeader", {Obj(treeHeader)}, E_INVALIDARG},
        {"a table's header given to a tree", v.tr, "QTreeView_setHeader", {Obj(tableHeader)}, E_INVALIDARG},
        {"a table's own header given again", v.t, "QTableView_setVerticalHeader", {Obj(tableHeader)}, S_OK},
        {"a widget of nobody's", d, "QDialog_setExtension", {Obj(free)}, S_OK},
    };
    for (const MemberCase& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(HostCallCase(row), row.expected);
    }
    EXPECT_EQ(v.tree.header()->parentWidget(), &v.tree);
    EXPECT_EQ(v.table.verticalHeader()->parentWidget(), &v.table);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_setSortingEnabled", {I4(1)}).hr, S_OK);
}

TEST(HeaderMembers, ResizeModesAndSizes)
{
    Views v;
    Result h = HostCall(v.t, "QTableView_horizontalHeader");
    ASSERT_EQ(InstanceOf(h.Dispatch()), v.table.horizontalHeader());
    IDispatch* header = h.Dispatch();
    QHeaderView* q = v.table.horizontalHeader();
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_count")), 2);
    EXPECT_EQ(HostCall(header, "QHeaderView_resizeSection", {Int(0), Int(77)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_sectionSize", {Int(0)})), 77);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_sectionPosition", {Int(1)})), 77);

    // Stretch: the sections fill the header; fixed sizes stay as set.
    EXPECT_EQ(HostCall(header, "QHeaderView_resizeSections", {I4(QHeaderView::Stretch)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_length")), q->viewport()->width());
    EXPECT_EQ(HostCall(header, "QHeaderView_setStretchLastSection", {I4(3)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_stretchLastSection")), 1);
    q->setSectionResizeMode(0, QHeaderView::Stretch);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_stretchSectionCount")), 1);
    q->setSectionResizeMode(QHeaderView::Interactive);
    q->setStretchLastSection(false);
    // To contents: the sizes Qt's own call gives.
    EXPECT_EQ(HostCall(header, "QHeaderView_resizeSections", {I4(QHeaderView::ResizeToContents)}).hr, S_OK);
    const std::vector<int> fitted = {q->sectionSize(0), q->sectionSize(1)};
    q->resizeSection(0, 5);
    q->resizeSection(1, 300);
    q->resizeSections(QHeaderView::ResizeToContents);
    EXPECT_EQ(fitted, (std::vector<int>{q->sectionSize(0), q->sectionSize(1)}));

    // Hide and show through the inline bodies; a hide value of 2 hides.
    EXPECT_EQ(HostCall(header, "QHeaderView_hideSection", {Int(1)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_isSectionHidden", {Int(1)})), 1);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_hiddenSectionCount")), 1);
    EXPECT_EQ(HostCall(header, "QHeaderView_showSection", {Int(1)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_isSectionHidden", {Int(1)})), 0);
    EXPECT_EQ(HostCall(header, "QHeaderView_setSectionHidden", {Int(1), I4(2)}).hr, S_OK);
    EXPECT_TRUE(q->isSectionHidden(1));

    // A state saved through one exposer restored through another.
    Result state = HostCall(header, "QHeaderView_saveState");
    ASSERT_EQ(state.hr, S_OK);
    q->showSection(1);
    CComPtr<IDispatch> again = Make(u"QHeaderView", q);
    EXPECT_EQ(Num(HostCall(again, "QHeaderView_restoreState", {Obj(state.Dispatch())})), 1);
    EXPECT_TRUE(q->isSectionHidden(1));

    const QSize* hint = Out<QSize>(HostCall(header, "QHeaderView_sizeHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(*hint, q->sizeHint());
    EXPECT_EQ(FlagBits(HostCall(header, "QHeaderView_defaultAlignment")), int(q->defaultAlignment()));
    EXPECT_EQ(HostCall(header, "QHeaderView_DTOR_QHeaderView").hr, E_ACCESSDENIED);
}

TEST(HeaderMembers, MovedSectionsKeepVisualAndLogicalApart)
{
    Views v;
    v.model->setColumnCount(4);
    QHeaderView* q = v.table.horizontalHeader();
    CComPtr<IDispatch> header = Make(u"QHeaderView", q);
    ASSERT_EQ(HostCall(header, "QHeaderView_moveSection", {Int(0), Int(2)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_sectionsMoved")), 1);
    struct Row {
        int logical, visual;
    };
    for (const Row& row : std::vector<Row>{{0, 2}, {1, 0}, {2, 1}, {3, 3}}) {
        EXPECT_EQ(Num(HostCall(header, "QHeaderView_visualIndex", {Int(row.logical)})), row.visual) << row.logical;
        EXPECT_EQ(Num(HostCall(header, "QHeaderView_logicalIndex", {Int(row.visual)})), row.logical) << row.visual;
    }
    ASSERT_EQ(HostCall(header, "QHeaderView_swapSections", {Int(0), Int(3)}).hr, S_OK);
    EXPECT_EQ(q->logicalIndex(0), 3);
    EXPECT_EQ(q->logicalIndex(3), 1);

    // logicalIndexAt(x, y) reads x on a horizontal header and y on a vertical one.
    const int x = q->sectionViewportPosition(2) + 1;
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_logicalIndexAt_2", {Int(x), Int(-1000)})), 2);
    QHeaderView* vertical = v.table.verticalHeader();
    CComPtr<IDispatch> vh = Make(u"QHeaderView", vertical);
    const int y = vertical->sectionViewportPosition(1) + 1;
    EXPECT_EQ(Num(HostCall(vh, "QHeaderView_logicalIndexAt_2", {Int(-1000), Int(y)})), 1);
    QPoint at(x, 0);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_logicalIndexAt_3", {Obj(Make(u"QPoint", &at))})), 2);

    // Questions of a section outside the header are Qt's to answer (0 or -1).
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_sectionSize", {Int(4)})), q->sectionSize(4));
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_sectionPosition", {Int(-1)})), -1);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_visualIndex", {Int(INT_MAX)})), -1);
    EXPECT_EQ(Num(HostCall(header, "QHeaderView_logicalIndex", {Int(4)})), -1);
    // Sections outside the header are refused where they would change it, and change nothing.
    std::vector<int> before;
    for (int i = 0; i < 4; ++i) before.push_back(q->logicalIndex(i));
    struct Bad {
        const char* member;
        std::vector<int> args;
    };
    const std::vector<Bad> bad = {
        {"QHeaderView_moveSection", {0, 4}},     {"QHeaderView_moveSection", {-1, 0}},
        {"QHeaderView_swapSections", {4, 0}},    {"QHeaderView_hideSection", {7}},
        {"QHeaderView_setSortIndicator", {-2, 0}}, {"QHeaderView_setSortIndicator", {4, 0}},
        {"QHeaderView_resizeSection", {INT_MIN, 10}}, {"QHeaderView_headerDataChanged", {Qt::Horizontal, 0, 4}},
        {"QHeaderView_setOffsetToSectionPosition", {4}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.member);
        Result r = b.args.size() == 1   ? HostCall(header, b.member, {Int(b.args[0])})
                   : b.args.size() == 2 ? HostCall(header, b.member, {Int(b.args[0]), Int(b.args[1])})
                                        : HostCall(header, b.member, {I4(b.args[0]), Int(b.args[1]), Int(b.args[2])});
        EXPECT_EQ(r.hr, E_INVALIDARG);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q->logicalIndex(i), before[i]);
    EXPECT_EQ(q->hiddenSectionCount(), 0);
    // -1 is Qt's "no sort indicator".
    EXPECT_EQ(HostCall(header, "QHeaderView_setSortIndicator", {Int(-1), I4(Qt::DescendingOrder)}).hr, S_OK);
    EXPECT_EQ(q->sortIndicatorSection(), -1);
}

TEST(TreeMembers, ExpandAndCollapseSeenThroughTheSignals)
{
    Views v;
    std::vector<std::pair<char, QModelIndex>> seen;
    QObject::connect(&v.tree, &QTreeView::expanded, [&](const QModelIndex& i) { seen.emplace_back('+', i); });
    QObject::connect(&v.tree, &QTreeView::collapsed, [&](const QModelIndex& i) { seen.emplace_back('-', i); });
    Index a(v.model->index(0, 0));
    Index b(v.model->index(1, 0));

    EXPECT_EQ(HostCall(v.tr, "QTreeView_setExpanded", {Obj(a.exposer), I4(2)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.tr, "QTreeView_isExpanded", {Obj(a.exposer)})), 1);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_collapse", {Obj(a.exposer)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.tr, "QTreeView_isExpanded", {Obj(a.exposer)})), 0);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_expand", {Obj(a.exposer)}).hr, S_OK);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_setExpanded", {Obj(a.exposer), I4(0)}).hr, S_OK);
    const std::vector<std::pair<char, QModelIndex>> want = {{'+', a.index}, {'-', a.index}, {'+', a.index}, {'-', a.index}};
    EXPECT_EQ(seen, want);

    // Walking from index to index follows the expansion.
    EXPECT_EQ(HostCall(v.tr, "QTreeView_expandAll").hr, S_OK);
    EXPECT_EQ(IndexOf(HostCall(v.tr, "QTreeView_indexBelow", {Obj(a.exposer)})), v.model->index(0, 0, a.index));
    EXPECT_EQ(IndexOf(HostCall(v.tr, "QTreeView_indexAbove", {Obj(b.exposer)})), v.model->index(1, 0, a.index));
    Index top(v.model->index(0, 0));
    Result above = HostCall(v.tr, "QTreeView_indexAbove", {Obj(top.exposer)});
    ASSERT_EQ(above.hr, S_OK);
    EXPECT_FALSE(IndexOf(above).isValid());

    // Rows under a parent; a parent that cannot be unwrapped changes nothing.
    EXPECT_EQ(HostCall(v.tr, "QTreeView_setRowHidden", {Int(1), Obj(a.exposer), I4(1)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.tr, "QTreeView_isRowHidden", {Int(1), Obj(a.exposer)})), 1);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_setRowHidden", {Int(0), Obj(nullptr), I4(1)}).hr, E_POINTER);
    EXPECT_FALSE(v.tree.isRowHidden(0, QModelIndex()));
    EXPECT_EQ(HostCall(v.tr, "QTreeView_setFirstColumnSpanned", {Int(2), Obj(Index(QModelIndex()).exposer), I4(1)}).hr, S_OK);
    EXPECT_TRUE(v.tree.isFirstColumnSpanned(2, QModelIndex()));

    // Sorting takes the order unchecked.
    EXPECT_EQ(HostCall(v.tr, "QTreeView_sortByColumn", {Int(0), I4(Qt::DescendingOrder)}).hr, S_OK);
    EXPECT_EQ(v.model->item(0)->text(), "c0");

    Result header = HostCall(v.tr, "QTreeView_header");
    EXPECT_EQ(InstanceOf(header.Dispatch()), v.tree.header());
    EXPECT_EQ(HostCall(v.tr, "QTreeView_qt_check_for_QOBJECT_macro_QTreeView_", {Obj(v.tr)}).hr, S_OK);
    EXPECT_EQ(HostCall(header.Dispatch(), "QHeaderView_qt_check_for_QOBJECT_macro_QHeaderView_", {Obj(v.tr)}).hr,
              E_INVALIDARG);
    EXPECT_EQ(HostCall(v.tr, "QTreeView_DTOR_QTreeView").hr, E_ACCESSDENIED);
}

TEST(ListAndUndoMembers, OwnAndAbstractImplementationsAndTheUndoStack)
{
    Views v;
    EXPECT_EQ(HostCall(v.l, "QListView_setViewMode", {I4(QListView::IconMode)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.l, "QListView_viewMode")), QListView::IconMode);
    EXPECT_EQ(HostCall(v.l, "QListView_setViewMode", {I4(7)}).hr, S_OK);  // reaches Qt unchanged
    EXPECT_EQ(Num(HostCall(v.l, "QListView_viewMode")), 7);
    EXPECT_EQ(HostCall(v.l, "QListView_setViewMode", {I4(QListView::ListMode)}).hr, S_OK);
    EXPECT_EQ(HostCall(v.l, "QListView_setModelColumn", {Int(1)}).hr, S_OK);
    EXPECT_EQ(Num(HostCall(v.l, "QListView_modelColumn")), 1);
    EXPECT_EQ(HostCall(v.l, "QListView_reset").hr, S_OK);
    EXPECT_EQ(HostCall(v.l, "QAbstractItemView_doItemsLayout").hr, S_OK);

    QUndoStack stack;
    stack.setUndoLimit(3);
    QUndoView undo;
    CComPtr<IDispatch> u = Make(u"QUndoView", &undo);
    Result none = HostCall(u, "QUndoView_stack");
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_EQ(InstanceOf(none.Dispatch()), nullptr);
    CComPtr<IDispatch> sx = Make(u"QUndoStack", &stack);
    EXPECT_EQ(HostCall(u, "QUndoView_setStack", {Obj(sx)}).hr, S_OK);
    EXPECT_EQ(undo.stack(), &stack);
    EXPECT_EQ(InstanceOf(HostCall(u, "QUndoView_stack").Dispatch()), &stack);
    QString label("nothing yet");
    EXPECT_EQ(HostCall(u, "QUndoView_setEmptyLabel", {Obj(Make(u"QString", &label))}).hr, S_OK);
    EXPECT_EQ(TextOf(HostCall(u, "QUndoView_emptyLabel").Dispatch()), "nothing yet");
    Result icon = HostCall(u, "QUndoView_cleanIcon");
    ASSERT_NE(Out<QIcon>(icon), nullptr);
    EXPECT_TRUE(Out<QIcon>(icon)->isNull());
    EXPECT_EQ(HostCall(u, "QUndoView_DTOR_QUndoView").hr, E_ACCESSDENIED);
}

}  // namespace

namespace {

// Rows of distinct texts in a scrambled order, in `columns` columns.
void FillScrambled(QStandardItemModel& m, int rows, int columns)
{
    m.setRowCount(rows);
    m.setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m.setItem(r, c, new QStandardItem(QString("t%1-%2").arg((qint64(r) * 7919) % rows, 7, 10, QLatin1Char('0')).arg(c)));
}

QStringList Column(const QAbstractItemModel& m, const QModelIndex& parent = QModelIndex())
{
    QStringList texts;
    for (int r = 0; r < m.rowCount(parent); ++r) texts << m.index(r, 0, parent).data().toString();
    return texts;
}

members_test::Result HostCallArgs(IDispatch* d, const char* member, const std::vector<VARIANT>& args)
{
    std::optional<members_test::Result> r;
    gui_test::OnHostThread([&] { r.emplace(widgets_test::CallArgs(d, member, args)); });
    return std::move(*r);
}

}  // namespace

// A sort holds the GUI thread for as long as Qt takes: one counted past about
// two seconds of Qt's work is refused, saying so, and changes nothing; sorts
// of thousands of rows pass and leave Qt's own order, however they are asked.
TEST(ViewMembers, SortsAreBoundedByTheWorkQtWillDo)
{
    // 20,000 rows in two columns sort in a few hundredths of a second;
    // 300,000 rows (about 2.5 seconds of Qt's work) pass the bound.
    QStandardItemModel small, big, reference;
    FillScrambled(small, 20000, 2);
    FillScrambled(reference, 20000, 2);
    FillScrambled(big, 300000, 1);
    reference.sort(0, Qt::DescendingOrder);
    const QStringList sorted = Column(reference), bigBefore = Column(big);
    // The big model whole before any view or proxy follows it.
    QStandardItem* bigParent = big.item(0);
    QList<QStandardItem*> children;
    for (int r = 0; r < 300000; ++r) children << new QStandardItem(QString::number((qint64(r) * 7919) % 300000));
    bigParent->appendRows(children);
    QTableView table, bigTable;
    QTreeView tree, bigTree;
    table.setModel(&small);
    tree.setModel(&small);
    bigTable.setModel(&big);
    bigTree.setModel(&big);
    QSortFilterProxyModel proxy, bigProxy;
    proxy.setSourceModel(&small);
    bigProxy.setSourceModel(&big);
    QTableView proxied, bigProxied;
    proxied.setModel(&proxy);
    bigProxied.setModel(&bigProxy);
    QStringList words;
    for (int i = 0; i < 1000000; ++i) words << QString::number((qint64(i) * 7919) % 1000000);
    QStringListModel bigList(words);
    QStandardItem* parent = small.item(0);
    for (const char* child : {"c", "a", "b"}) parent->appendRow(new QStandardItem(child));
    // Sorting turned on sorts by the header's indicator: the first column,
    // descending, for the table; none for the tree, which sorts nothing then.
    bigTable.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    bigTree.header()->setSortIndicator(-1, Qt::DescendingOrder);
    bigTree.setSortingEnabled(true);

    const CComPtr<IDispatch> t = Make(u"QTableView", &table), tr = Make(u"QTreeView", &tree),
                             bt = Make(u"QTableView", &bigTable), btr = Make(u"QTreeView", &bigTree),
                             p = Make(u"QSortFilterProxyModel", &proxy), bp = Make(u"QSortFilterProxyModel", &bigProxy),
                             bl = Make(u"QStringListModel", &bigList), item = Make(u"QStandardItem", parent),
                             bigItem = Make(u"QStandardItem", bigParent),
                             bigHeader = Make(u"QHeaderView", bigTree.header());
    struct Sort {
        const char* what;
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
    } const sorts[] = {
        {"a big model sorted by its table", bt, "QTableView_sortByColumn_2", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"sorting turned on in a big model's table", bt, "QTableView_setSortingEnabled", {I4(1)}, E_INVALIDARG},
        {"an indicator a big model's sorting tree sorts by", bigHeader, "QHeaderView_setSortIndicator", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"a big proxy sorted", bp, "QSortFilterProxyModel_sort", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"a million texts sorted", bl, "QStringListModel_sort", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"an item's 300,000 children sorted", bigItem, "QStandardItem_sortChildren", {Int(0), I4(Qt::AscendingOrder)}, E_INVALIDARG},
        {"a model sorted by its table", t, "QTableView_sortByColumn_2", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"a model sorted by its tree", tr, "QTreeView_sortByColumn", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"a proxy sorted", p, "QSortFilterProxyModel_sort", {Int(0), I4(Qt::DescendingOrder)}, S_OK},
        {"an item's children sorted", item, "QStandardItem_sortChildren", {Int(0), I4(Qt::AscendingOrder)}, S_OK},
    };
    for (const Sort& s : sorts) {
        SCOPED_TRACE(s.what);
        const members_test::Result r = HostCallArgs(s.d, s.member, s.args);
        EXPECT_EQ(r.hr, s.expected);
        if (s.expected != S_OK) {
            EXPECT_TRUE(members_test::SaysSortBound(r, s.member)) << QString::fromStdU16String(r.description).toStdString();
        }
    }
    EXPECT_EQ(Column(big), bigBefore);
    EXPECT_FALSE(bigTable.isSortingEnabled());
    EXPECT_EQ(bigTree.header()->sortIndicatorSection(), -1);
    EXPECT_EQ(bigList.stringList(), words);
    EXPECT_EQ(bigParent->child(0)->text(), "0");
    EXPECT_EQ(bigParent->child(1)->text(), "7919");
    EXPECT_EQ(Column(bigProxy), bigBefore);
    EXPECT_EQ(Column(small), sorted);
    EXPECT_EQ(Column(proxy), sorted);
    EXPECT_EQ(Column(small, parent->index()), (QStringList{"a", "b", "c"}));
}

// A proxy that sorts dynamically sorts again when what it sorts by changes,
// and when it is invalidated: counted as its own sort.
TEST(ViewMembers, AProxySortingAnewIsBounded)
{
    // Sorted by the first column before it has a source, and not dynamic:
    // the source's rows keep their order, nothing sorted yet.
    QStandardItemModel big;
    FillScrambled(big, 300000, 1);
    QSortFilterProxyModel proxy;
    proxy.setDynamicSortFilter(false);
    proxy.sort(0);
    proxy.setSourceModel(&big);
    const QStringList before = Column(big);
    ASSERT_EQ(Column(proxy), before);
    const CComPtr<IDispatch> p = Make(u"QSortFilterProxyModel", &proxy);
    struct Case {
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
    } const cases[] = {
        // Another sort role, case sensitivity or locale: sorted at once.
        {"QSortFilterProxyModel_setSortRole", {Int(Qt::EditRole)}, E_INVALIDARG},
        {"QSortFilterProxyModel_setSortCaseSensitivity", {I4(Qt::CaseInsensitive)}, E_INVALIDARG},
        {"QSortFilterProxyModel_setSortLocaleAware", {I4(1)}, E_INVALIDARG},
        {"QSortFilterProxyModel_setDynamicSortFilter", {I4(1)}, E_INVALIDARG},
        {"QSortFilterProxyModel_invalidate", {}, E_INVALIDARG},
        // The same role again, dynamic sorting turned off: nothing sorted.
        {"QSortFilterProxyModel_setSortRole", {Int(Qt::DisplayRole)}, S_OK},
        {"QSortFilterProxyModel_setDynamicSortFilter", {I4(0)}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const members_test::Result r = HostCallArgs(p, c.member, c.args);
        EXPECT_EQ(r.hr, c.expected);
        if (c.expected != S_OK)
            EXPECT_NE(r.description.find(u"the sort's steps on the GUI thread"), std::u16string::npos);
    }
    EXPECT_FALSE(proxy.dynamicSortFilter());
    EXPECT_EQ(proxy.sortRole(), int(Qt::DisplayRole));
    EXPECT_EQ(proxy.sortCaseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(Column(proxy), before);
}

// A proxy that sorts sorts the rows it maps anew: those another filter shows
// (before Qt places them), a string list's it follows given a new list (at
// once), its own after it is cleared (when next asked for them). Counted past about two seconds of Qt's work the member is refused,
// saying why, and the proxy keeps its rows and order; a proxy of thousands of
// rows changes so and shows Qt's order.
TEST(ViewMembers, AProxyMappingAnewIsBounded)
{
    // Scrambled six-digit numbers: text order is number order.
    const auto numbers = [](int rows) {
        QStringList texts;
        for (int r = 0; r < rows; ++r) texts << QString("%1").arg((qint64(r) * 7919) % rows, 6, 10, QLatin1Char('0'));
        return texts;
    };
    const auto sorted = [](QStringList texts, const QString& pattern = QString()) {
        if (!pattern.isEmpty()) texts = texts.filter(QRegExp(pattern, Qt::CaseSensitive, QRegExp::Wildcard));
        texts.sort();
        return texts;
    };
    // 400,000 rows, of which the filter shows the 100,000 below 100,000: the
    // 300,000 it hides would be sorted as another filter shows them.
    QStringListModel big(numbers(400000)), small(numbers(20000)), listed(QStringList{"b", "a"}), plain,
        unshown(QStringList{"b", "a"});
    QSortFilterProxyModel bigProxy, smallProxy, listedProxy, plainProxy, unshownProxy;
    bigProxy.setFilterRegExp("^0");
    for (QSortFilterProxyModel* p : {&bigProxy, &smallProxy, &listedProxy}) p->sort(0);
    bigProxy.setSourceModel(&big);
    smallProxy.setSourceModel(&small);
    listedProxy.setSourceModel(&listed);
    plainProxy.setSourceModel(&plain);
    // Not dynamic, sorted, shown by no view: it sorts all the same as its source is reset.
    unshownProxy.setDynamicSortFilter(false);
    unshownProxy.setSourceModel(&unshown);
    unshownProxy.sort(0);
    QTableView bigView, smallView;
    QListView listedView, plainView;
    bigView.setModel(&bigProxy);
    smallView.setModel(&smallProxy);
    listedView.setModel(&listedProxy);
    plainView.setModel(&plainProxy);
    const QStringList bigBefore = Column(bigProxy);
    ASSERT_EQ(bigBefore.size(), 100000);

    QString empty, second("^1"), anywhere("*1*");
    QRegExp secondExpression("^1");
    QStringList many = numbers(400000), reversed = numbers(20000), few{"q", "c", "k"};
    std::reverse(reversed.begin(), reversed.end());
    const CComPtr<IDispatch> bp = Make(u"QSortFilterProxyModel", &bigProxy),
                             sp = Make(u"QSortFilterProxyModel", &smallProxy),
                             sl = Make(u"QStringListModel", &small), ll = Make(u"QStringListModel", &listed),
                             pl = Make(u"QStringListModel", &plain), ul = Make(u"QStringListModel", &unshown);
    const CComPtr<IDispatch> emptyText = Make(u"QString", &empty), secondText = Make(u"QString", &second),
                             anywhereText = Make(u"QString", &anywhere),
                             expression = Make(u"QRegExp", &secondExpression), manyTexts = Make(u"QStringList", &many),
                             reversedTexts = Make(u"QStringList", &reversed), fewTexts = Make(u"QStringList", &few);
    struct Case {
        const char* what;
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
    } const cases[] = {
        {"the big proxy's filter emptied", bp, "QSortFilterProxyModel_setFilterFixedString", {Obj(emptyText)}, E_INVALIDARG},
        {"another expression", bp, "QSortFilterProxyModel_setFilterRegExp_2", {Obj(expression)}, E_INVALIDARG},
        {"another pattern", bp, "QSortFilterProxyModel_setFilterRegExp", {Obj(secondText)}, E_INVALIDARG},
        {"another case sensitivity", bp, "QSortFilterProxyModel_setFilterCaseSensitivity", {I4(Qt::CaseInsensitive)}, E_INVALIDARG},
        {"another key column", bp, "QSortFilterProxyModel_setFilterKeyColumn", {Int(-1)}, E_INVALIDARG},
        {"the big proxy cleared", bp, "QSortFilterProxyModel_clear", {}, E_INVALIDARG},
        {"a short list given", ll, "QStringListModel_setStringList", {Obj(fewTexts)}, S_OK},
        {"a big list given to a sorted one", ll, "QStringListModel_setStringList", {Obj(manyTexts)}, E_INVALIDARG},
        {"a big list under a sorted proxy no view shows", ul, "QStringListModel_setStringList", {Obj(manyTexts)}, E_INVALIDARG},
        // The same key column and role show nothing anew.
        {"the same key column", bp, "QSortFilterProxyModel_setFilterKeyColumn", {Int(0)}, S_OK},
        {"the same role", bp, "QSortFilterProxyModel_setFilterRole", {Int(Qt::DisplayRole)}, S_OK},
        {"a small proxy's filter", sp, "QSortFilterProxyModel_setFilterWildcard", {Obj(anywhereText)}, S_OK},
        {"a small proxy cleared", sp, "QSortFilterProxyModel_clear", {}, S_OK},
        {"a small list given anew", sl, "QStringListModel_setStringList", {Obj(reversedTexts)}, S_OK},
        // A proxy that does not sort maps the big list without a sort.
        {"a big list under a proxy that does not sort", pl, "QStringListModel_setStringList", {Obj(manyTexts)}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const members_test::Result r = HostCallArgs(c.d, c.member, c.args);
        EXPECT_EQ(r.hr, c.expected);
        if (c.expected != S_OK) {
            EXPECT_TRUE(members_test::SaysSortBound(r, c.member)) << QString::fromStdU16String(r.description).toStdString();
        }
    }
    // Refused: the big proxy keeps its filter, rows and order, and the short list its texts.
    EXPECT_EQ(bigProxy.filterRegExp().pattern(), "^0");
    EXPECT_EQ(bigProxy.filterKeyColumn(), 0);
    EXPECT_EQ(bigProxy.filterCaseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(Column(bigProxy), bigBefore);
    EXPECT_EQ(bigView.model()->index(0, 0).data().toString(), "000000");
    EXPECT_EQ(listed.stringList(), few);
    EXPECT_EQ(Column(unshownProxy), (QStringList{"a", "b"}));
    // Passed: Qt's order, filtered, in each view.
    EXPECT_EQ(Column(*smallView.model()), sorted(reversed, "*1*"));
    EXPECT_EQ(Column(*listedView.model()), sorted(few));
    EXPECT_EQ(plainView.model()->rowCount(), 400000);
}

// A proxy given another filter takes out the rows it hides and puts in those
// it shows run by run, each run moving its whole mapping and its views' rows:
// a change placing tens of thousands of runs on 100,000 rows is refused,
// saying why, the proxy keeping its filter and rows; one placing a few runs
// on 200,000 sorted rows (a subclass's own order too), or none, and an
// ordinary filter on 30,000 rows are answered, the view showing Qt's rows.
TEST(ViewMembers, AProxyPlacingRunsIsBounded)
{
    // Scrambled six-digit numbers, every other source row marked "a", the
    // rest "A": a filter on "a" shows every other row.
    const auto numbers = [](int rows, bool marked) {
        QStringList texts;
        for (int r = 0; r < rows; ++r)
            texts << QString("%1").arg((qint64(r) * 7919) % rows, 6, 10, QLatin1Char('0')) +
                         (marked ? QString(r % 2 ? "a" : "A") : QString());
        return texts;
    };
    const auto kept = [](const QStringList& texts, const QString& pattern, bool sort) {
        QStringList out = texts.filter(QRegExp(pattern));
        if (sort) out.sort();
        return out;
    };
    // The filter's own answer, kept by a subclass: Qt's is bounded there.
    struct OwnFilter : QSortFilterProxyModel {
        bool filterAcceptsRow(int row, const QModelIndex& parent) const override
        {
            return QSortFilterProxyModel::filterAcceptsRow(row, parent);
        }
    };
    // Its own order, Qt's filter: counted as a plain proxy's.
    struct OwnOrder : QSortFilterProxyModel {
        bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
        {
            return QSortFilterProxyModel::lessThan(left, right);
        }
    };
    const QStringList bigTexts = numbers(100000, true), sortedTexts = numbers(200000, false),
                      midTexts = numbers(30000, false);
    QStringListModel big(bigTexts), sortedSource(sortedTexts), mid(midTexts);
    QSortFilterProxyModel bigProxy, sortedProxy, midProxy;
    OwnFilter bigOwn, midOwn;
    OwnOrder sortedOwn;
    bigProxy.setFilterFixedString("a");
    bigProxy.setSourceModel(&big);
    sortedProxy.setSourceModel(&sortedSource);
    sortedProxy.sort(0);
    midProxy.setSourceModel(&mid);
    bigOwn.setSourceModel(&big);
    midOwn.setSourceModel(&mid);
    sortedOwn.setSourceModel(&sortedSource);
    sortedOwn.sort(0, Qt::DescendingOrder);
    QTableView bigView, sortedView, midView;
    bigView.setModel(&bigProxy);
    sortedView.setModel(&sortedProxy);
    midView.setModel(&midProxy);
    const QStringList bigBefore = Column(bigProxy);
    ASSERT_EQ(bigBefore.size(), 50000);
    ASSERT_EQ(bigOwn.rowCount(), 100000);

    QString emptied, fromZero("^[0-4]"), anywhere("*1*"), one("1"), firstHalf("^0"), both("^[01]"), none("x");
    QRegExp ones("1");
    const CComPtr<IDispatch> bp = Make(u"QSortFilterProxyModel", &bigProxy),
                             sp = Make(u"QSortFilterProxyModel", &sortedProxy),
                             mp = Make(u"QSortFilterProxyModel", &midProxy),
                             bo = Make(u"QSortFilterProxyModel", &bigOwn), mo = Make(u"QSortFilterProxyModel", &midOwn),
                             so = Make(u"QSortFilterProxyModel", &sortedOwn);
    const auto text = [](QString& s) { return Make(u"QString", &s); };
    const CComPtr<IDispatch> emptyText = text(emptied), fromZeroText = text(fromZero), anywhereText = text(anywhere),
                             oneText = text(one), firstHalfText = text(firstHalf), bothText = text(both),
                             noneText = text(none), onesExpression = Make(u"QRegExp", &ones);
    struct Case {
        const char* what;
        IDispatch* d;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT expected;
        const QAbstractItemModel* proxy;
        int rowsAfter;
    } const cases[] = {
        // Every "A" row shown anew: 50,000 runs put in.
        {"another case sensitivity", bp, "QSortFilterProxyModel_setFilterCaseSensitivity", {I4(Qt::CaseInsensitive)}, E_INVALIDARG, &bigProxy, 50000},
        {"the filter emptied", bp, "QSortFilterProxyModel_setFilterFixedString", {Obj(emptyText)}, E_INVALIDARG, &bigProxy, 50000},
        {"another pattern", bp, "QSortFilterProxyModel_setFilterRegExp", {Obj(fromZeroText)}, E_INVALIDARG, &bigProxy, 50000},
        {"another expression", bp, "QSortFilterProxyModel_setFilterRegExp_2", {Obj(onesExpression)}, E_INVALIDARG, &bigProxy, 50000},
        {"another wildcard", bp, "QSortFilterProxyModel_setFilterWildcard", {Obj(anywhereText)}, E_INVALIDARG, &bigProxy, 50000},
        // Another key column or role that answers every row as before places nothing.
        {"every column, one there is", bp, "QSortFilterProxyModel_setFilterKeyColumn", {Int(-1)}, S_OK, &bigProxy, 50000},
        {"the edit role, the same texts", bp, "QSortFilterProxyModel_setFilterRole", {Int(Qt::EditRole)}, S_OK, &bigProxy, 50000},
        // Sorted: the numbers from 100,000 on are one run, out and in again.
        {"a sorted proxy's second half hidden", sp, "QSortFilterProxyModel_setFilterRegExp", {Obj(firstHalfText)}, S_OK, &sortedProxy, 100000},
        {"a sorted proxy's second half shown again", sp, "QSortFilterProxyModel_setFilterRegExp", {Obj(bothText)}, S_OK, &sortedProxy, 200000},
        {"an ordinary filter on 30,000 rows", mp, "QSortFilterProxyModel_setFilterFixedString", {Obj(oneText)}, S_OK, &midProxy, -1},
        {"a subclass's own order, its first rows hidden", so, "QSortFilterProxyModel_setFilterRegExp", {Obj(firstHalfText)}, S_OK, &sortedOwn, 100000},
        // A subclass's own filter is not foreseen: its runs are bounded by
        // the rows it shows and hides.
        {"a subclass of 30,000 rows", mo, "QSortFilterProxyModel_setFilterFixedString", {Obj(oneText)}, S_OK, &midOwn, -1},
        {"a subclass of 100,000 rows", bo, "QSortFilterProxyModel_setFilterFixedString", {Obj(oneText)}, E_INVALIDARG, &bigOwn, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const members_test::Result r = HostCallArgs(c.d, c.member, c.args);
        EXPECT_EQ(r.hr, c.expected);
        const std::u16string& says = r.description;
        if (c.expected != S_OK) {
            const std::string member(c.member);
            EXPECT_NE(says.find(std::u16string(member.begin(), member.end())), std::u16string::npos);
            EXPECT_NE(says.find(u"the steps of placing the rows another filter hides or shows on the GUI thread"), std::u16string::npos)
                << QString::fromStdU16String(says).toStdString();
            EXPECT_NE(says.find(u"passes the 2^30 limit"), std::u16string::npos);
        }
        if (c.rowsAfter >= 0) EXPECT_EQ(c.proxy->rowCount(), c.rowsAfter);
    }
    // Refused: the big proxy keeps its filter and rows.
    EXPECT_EQ(bigProxy.filterRegExp().pattern(), "a");
    EXPECT_EQ(bigProxy.filterCaseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(Column(bigProxy), bigBefore);
    EXPECT_EQ(bigOwn.filterRegExp().pattern(), "");
    // Answered: Qt's rows in each view.
    EXPECT_EQ(Column(*sortedView.model()), kept(sortedTexts, "^[01]", true));
    EXPECT_EQ(Column(*midView.model()), kept(midTexts, "1", false));
    EXPECT_EQ(Column(midOwn), kept(midTexts, "1", false));
    QStringList descending = kept(sortedTexts, "^0", true);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(Column(sortedOwn), descending);
    // The same filter again, on the sorted proxy, and one showing nothing.
    for (IDispatch* pattern : {bothText.p, noneText.p}) {
        const members_test::Result r = HostCallArgs(sp, "QSortFilterProxyModel_setFilterRegExp", {Obj(pattern)});
        EXPECT_EQ(r.hr, S_OK);
    }
    EXPECT_EQ(sortedProxy.rowCount(), 0);
    // A pattern whose repetitions expand past what Qt compiles in time is
    // refused in the syntax its member gives it, before anything compiles it;
    // the same text as a wildcard is plain characters.
    QString repeated("(a{200}){200}");
    const QRegExp midFilter = midProxy.filterRegExp();
    EXPECT_EQ(HostCallArgs(mp, "QSortFilterProxyModel_setFilterRegExp", {Obj(text(repeated))}).hr, E_INVALIDARG);
    EXPECT_EQ(midProxy.filterRegExp(), midFilter);
    EXPECT_EQ(HostCallArgs(mp, "QSortFilterProxyModel_setFilterWildcard", {Obj(text(repeated))}).hr, S_OK);
    EXPECT_EQ(midProxy.filterRegExp().patternSyntax(), QRegExp::Wildcard);
}
