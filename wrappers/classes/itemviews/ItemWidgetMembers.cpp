// Members of the item widgets, delegates, editor factory, models and icon
// provider written by hand (each is named "hand" in item_widgets.exceptions).
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QStandardItem>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QItemEditorFactory>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <type_traits>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QAbstractItemDelegate.h"
#include "wrp_QCompleter.h"
#include "wrp_QFileIconProvider.h"
#include "wrp_QItemDelegate.h"
#include "wrp_QItemEditorFactory.h"
#include "wrp_QStandardItem.h"
#include "wrp_QStringListModel.h"
#include "wrp_QTreeWidget.h"
#include "wrp_QTreeWidgetItem.h"

using namespace kvqt::members;

namespace {

// Editors are widgets and icons are pixmaps: a member of a class that is no
// QObject but makes them runs on the application's thread (Q void: static).
template <class Q, class W, class Res, class F, class... S>
HRESULT OnGui(W* wrapper, Res res, F body, S... specs) noexcept
{
    kvqt::members::BeginCall();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return E_UNEXPECTED;
    auto run = [&]() noexcept -> HRESULT {
        if constexpr (std::is_void_v<Q>)
            return Static(wrapper, res, body, specs...);
        else
            return Call<Q>(wrapper, res, body, specs...);
    };
    return OnObjectThread(app, [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

// Whether child is item or one of its ancestors: made item's child it
// would close a cycle.
template <class I>
bool Encloses(const I* child, const I* item)
{
    for (const I* p = item; p; p = p->parent())
        if (p == child) return true;
    return false;
}

// A tree's header item shows no children: given one, a change to the child
// had a sorting tree sort its top level in the child's place (read past its
// end when empty).
bool TreeHeader(const QTreeWidgetItem* item)
{
    return item && item->treeWidget() && item->treeWidget()->headerItem() == item;
}
bool TreeHeader(const void*) { return false; }

template <class I>
I* NewChild(I& self, I* child)
{
    Require(!TreeHeader(&self), "a tree's header item takes no children");
    Require(!child || !Encloses(child, &self), "the child encloses the item");
    return Adopt(child);
}

// The items of a list the callee takes over (self: their new parent, none for
// a tree's top level), all or none: each free (Adopt), none twice, none self
// or one of its ancestors, and null only where Qt takes it as an empty cell.
// A refused list leaves every item free.
template <class I>
QList<I*>& NewChildren(const I* self, QList<I*>& items, bool nullCells)
{
    Require(!TreeHeader(self), "a tree's header item takes no children");
    for (I* item : qAsConst(items)) Require(item ? !(self && Encloses(item, self)) : nullCells, "an item encloses the parent, or is null");
    int taken = 0;
    try {
        for (I* item : qAsConst(items)) {
            Adopt(item);
            ++taken;
        }
    } catch (...) {
        for (int i = 0; i < taken; ++i) Orphan(items.at(i));
        throw;
    }
    return items;
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// Tree items: addChild(QTreeWidgetItem*), insertChild(int, QTreeWidgetItem*), removeChild(QTreeWidgetItem*)
KV_MEMBER(wrp_QTreeWidgetItem, QTreeWidgetItem_addChild, IDispatch* p0)
{
    return Call<QTreeWidgetItem>(
        this, None(), [](QTreeWidgetItem& s, QTreeWidgetItem* a0) { s.QTreeWidgetItem::addChild(NewChild(s, a0)); },
        Ptr<QTreeWidgetItem>(p0));
}
KV_MEMBER(wrp_QTreeWidgetItem, QTreeWidgetItem_insertChild, int p0, IDispatch* p1)
{
    return Call<QTreeWidgetItem>(
        this, None(),
        [](QTreeWidgetItem& s, int a0, QTreeWidgetItem* a1) {
            At(a0, qint64(s.childCount()) + 1);
            s.QTreeWidgetItem::insertChild(a0, NewChild(s, a1));
        },
        p0, Ptr<QTreeWidgetItem>(p1));
}
// The removed child belongs to nobody afterwards.
KV_MEMBER(wrp_QTreeWidgetItem, QTreeWidgetItem_removeChild, IDispatch* p0)
{
    return Call<QTreeWidgetItem>(this, None(), [](QTreeWidgetItem& s, QTreeWidgetItem* a0) {
        const bool mine = a0 && s.indexOfChild(a0) >= 0;
        s.QTreeWidgetItem::removeChild(a0);
        if (mine) Orphan(a0);
    }, Ptr<QTreeWidgetItem>(p0));
}

// Standard items: setChild(int, int, QStandardItem*), setChild(int, QStandardItem*), insertRow(int, QStandardItem*), appendRow(QStandardItem*)
namespace {
// Qt grows the item to hold the cell and drops the child at a negative place;
// at most 2^20 rows and 65536 columns, as setRowCount and setColumnCount, and
// the headers showing the item as long as they take.
void ChildCell(const QStandardItem& s, int row, int column)
{
    Require(row >= 0 && column >= 0, "the row or the column is negative");
    const qint64 rows = qMax<qint64>(s.rowCount(), qint64(row) + 1);
    const qint64 columns = qMax<qint64>(s.columnCount(), qint64(column) + 1);
    Extent(rows, columns);
    NewSections(s, rows - s.rowCount(), columns - s.columnCount());
    // Qt grows the rows first, then inserts the new columns row after row.
    if (columns > s.columnCount()) ColumnMoves(rows, columns);
    Budget(qint64(row) + 1, 256);
    Budget(qint64(column) + 1, 4096);
}
}  // namespace
KV_MEMBER(wrp_QStandardItem, QStandardItem_setChild, int p0, int p1, IDispatch* p2)
{
    return Call<QStandardItem>(
        this, None(),
        [](QStandardItem& s, int a0, int a1, QStandardItem* a2) {
            ChildCell(s, a0, a1);
            s.QStandardItem::setChild(a0, a1, NewChild(s, a2));
        },
        p0, p1, Ptr<QStandardItem>(p2));
}
KV_MEMBER(wrp_QStandardItem, QStandardItem_setChild_2, int p0, IDispatch* p1)
{
    return Call<QStandardItem>(
        this, None(),
        [](QStandardItem& s, int a0, QStandardItem* a1) {
            ChildCell(s, a0, 0);
            s.QStandardItem::setChild(a0, NewChild(s, a1));
        },
        p0, Ptr<QStandardItem>(p1));
}
KV_MEMBER(wrp_QStandardItem, QStandardItem_insertRow_2, int p0, IDispatch* p1)
{
    return Call<QStandardItem>(
        this, None(),
        [](QStandardItem& s, int a0, QStandardItem* a1) {
            At(a0, qint64(s.rowCount()) + 1);
            NewSections(s, 1, 1 - s.columnCount());
            s.QStandardItem::insertRow(a0, NewChild(s, a1));
        },
        p0, Ptr<QStandardItem>(p1));
}
KV_MEMBER(wrp_QStandardItem, QStandardItem_appendRow_2, IDispatch* p0)
{
    return Call<QStandardItem>(
        this, None(),
        [](QStandardItem& s, QStandardItem* a0) {
            NewSections(s, 1, 1 - s.columnCount());
            s.QStandardItem::appendRow(NewChild(s, a0));
        },
        Ptr<QStandardItem>(p0));
}

// Lists of items, each list adopted whole or not at all (NewChildren).
using TreeItems = QList<QTreeWidgetItem*>;
using StandardItems = QList<QStandardItem*>;
namespace {
// insertRow(int, const QList<QStandardItem*>&): one row of the items (null: an empty cell), Qt
// growing the columns to the row; insertRows: one row per item; insertColumn: one column of them.
// Qt drops the list at a row or column outside the item. Each grows the headers
// showing the item by its new rows and columns (NewSections).
void InsertRow(QStandardItem& s, int row, StandardItems& items)
{
    At(row, qint64(s.rowCount()) + 1);
    Extent(qMax<qint64>(s.columnCount(), items.size()), qint64(s.rowCount()) + 1);
    NewSections(s, 1, qint64(items.size()) - s.columnCount());
    s.QStandardItem::insertRow(row, NewChildren(&s, items, true));
}
void InsertRows(QStandardItem& s, int row, StandardItems& items)
{
    At(row, qint64(s.rowCount()) + 1);
    ShiftedRows(s.rowCount(), row, items.size());
    Extent(qint64(s.rowCount()) + items.size(), qMax(s.columnCount(), 1));
    NewSections(s, items.size(), items.isEmpty() ? 0 : 1 - s.columnCount());
    s.QStandardItem::insertRows(row, NewChildren(&s, items, false));
}
void InsertColumn(QStandardItem& s, int column, StandardItems& items)
{
    At(column, qint64(s.columnCount()) + 1);
    Extent(qMax<qint64>(s.rowCount(), items.size()), qint64(s.columnCount()) + 1);
    NewSections(s, qint64(items.size()) - s.rowCount(), 1);
    s.QStandardItem::insertColumn(column, NewChildren(&s, items, true));
}
}  // namespace
// Tree widget: addTopLevelItems(const QList<QTreeWidgetItem*>&), insertTopLevelItems(int, const QList<QTreeWidgetItem*>&);
// tree items: addChildren(const QList<QTreeWidgetItem*>&), insertChildren(int, const QList<QTreeWidgetItem*>&).
// Qt drops the list at an index outside the children.
KV_MEMBER(wrp_QTreeWidget, QTreeWidget_addTopLevelItems, IDispatch* p0) { return Call<QTreeWidget>(this, None(), [](QTreeWidget& s, TreeItems& a0) { s.QTreeWidget::addTopLevelItems(NewChildren<QTreeWidgetItem>(nullptr, a0, false)); }, OwnCopy<TreeItems>(p0)); }
KV_MEMBER(wrp_QTreeWidget, QTreeWidget_insertTopLevelItems, int p0, IDispatch* p1)
{
    return Call<QTreeWidget>(this, None(), [](QTreeWidget& s, int a0, TreeItems& a1) {
        At(a0, qint64(s.topLevelItemCount()) + 1);
        s.QTreeWidget::insertTopLevelItems(a0, NewChildren<QTreeWidgetItem>(nullptr, a1, false));
    }, p0, OwnCopy<TreeItems>(p1));
}
KV_MEMBER(wrp_QTreeWidgetItem, QTreeWidgetItem_addChildren, IDispatch* p0) { return Call<QTreeWidgetItem>(this, None(), [](QTreeWidgetItem& s, TreeItems& a0) { s.QTreeWidgetItem::addChildren(NewChildren(&s, a0, false)); }, OwnCopy<TreeItems>(p0)); }
KV_MEMBER(wrp_QTreeWidgetItem, QTreeWidgetItem_insertChildren, int p0, IDispatch* p1)
{
    return Call<QTreeWidgetItem>(this, None(), [](QTreeWidgetItem& s, int a0, TreeItems& a1) {
        At(a0, qint64(s.childCount()) + 1);
        s.QTreeWidgetItem::insertChildren(a0, NewChildren(&s, a1, false));
    }, p0, OwnCopy<TreeItems>(p1));
}
// Standard items: insertRow, insertRows, insertColumn (int, const QList<QStandardItem*>&), and the appends
// at rowCount() or columnCount(), as Qt's inline appendRow, appendRows and appendColumn are
KV_MEMBER(wrp_QStandardItem, QStandardItem_insertRow, int p0, IDispatch* p1) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, int a0, StandardItems& a1) { InsertRow(s, a0, a1); }, p0, OwnCopy<StandardItems>(p1)); }
KV_MEMBER(wrp_QStandardItem, QStandardItem_insertRows, int p0, IDispatch* p1) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, int a0, StandardItems& a1) { InsertRows(s, a0, a1); }, p0, OwnCopy<StandardItems>(p1)); }
KV_MEMBER(wrp_QStandardItem, QStandardItem_insertColumn, int p0, IDispatch* p1) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, int a0, StandardItems& a1) { InsertColumn(s, a0, a1); }, p0, OwnCopy<StandardItems>(p1)); }
KV_MEMBER(wrp_QStandardItem, QStandardItem_appendRow, IDispatch* p0) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, StandardItems& a0) { InsertRow(s, s.rowCount(), a0); }, OwnCopy<StandardItems>(p0)); }
KV_MEMBER(wrp_QStandardItem, QStandardItem_appendRows, IDispatch* p0) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, StandardItems& a0) { InsertRows(s, s.rowCount(), a0); }, OwnCopy<StandardItems>(p0)); }
KV_MEMBER(wrp_QStandardItem, QStandardItem_appendColumn, IDispatch* p0) { return Call<QStandardItem>(this, None(), [](QStandardItem& s, StandardItems& a0) { InsertColumn(s, s.columnCount(), a0); }, OwnCopy<StandardItems>(p0)); }

// Delegates: helpEvent(QHelpEvent*, QAbstractItemView*, const QStyleOptionViewItem&, const QModelIndex&),
// createEditor, paint, setEditorData, sizeHint, updateEditorGeometry
KV_MEMBER(wrp_QAbstractItemDelegate, QAbstractItemDelegate_helpEvent, IDispatch* p0, IDispatch* p1, IDispatch* p2,
          IDispatch* p3, LONG* r)
{
    return Call<QAbstractItemDelegate>(
        this, Value(r),
        [](QAbstractItemDelegate& s, QHelpEvent* a0, QAbstractItemView* a1, QStyleOptionViewItem& a2, QModelIndex& a3) {
            return s.QAbstractItemDelegate::helpEvent(a0, a1, a2, LiveModel(a3));
        },
        Ptr<QHelpEvent>(p0), Ptr<QAbstractItemView>(p1), Ref<QStyleOptionViewItem>(p2), Ref<QModelIndex>(p3));
}
KV_MEMBER(wrp_QItemDelegate, QItemDelegate_createEditor, IDispatch* p0, IDispatch* p1, IDispatch* p2, IDispatch** r)
{
    return Call<QItemDelegate>(
        this, Object(r, u"QWidget"),
        [](QItemDelegate& s, QWidget* a0, QStyleOptionViewItem& a1, QModelIndex& a2) {
            return s.QItemDelegate::createEditor(a0, a1, LiveModel(a2));
        },
        Ptr<QWidget>(p0), Ref<QStyleOptionViewItem>(p1), Ref<QModelIndex>(p2));
}
KV_MEMBER(wrp_QItemDelegate, QItemDelegate_paint, IDispatch* p0, IDispatch* p1, IDispatch* p2)
{
    return Call<QItemDelegate>(
        this, None(),
        [](QItemDelegate& s, QPainter* a0, QStyleOptionViewItem& a1, QModelIndex& a2) {
            Require(a0 != nullptr, "the item is null");
            const QModelIndex& index = LiveModel(a2);
            LetteredBy(*a0, [&](QPainter& r) { s.QItemDelegate::paint(&r, a1, index); });
            s.QItemDelegate::paint(a0, a1, index);
        },
        Ptr<QPainter>(p0), Ref<QStyleOptionViewItem>(p1), Ref<QModelIndex>(p2));
}
KV_MEMBER(wrp_QItemDelegate, QItemDelegate_setEditorData, IDispatch* p0, IDispatch* p1)
{
    return Call<QItemDelegate>(
        this, None(),
        [](QItemDelegate& s, QWidget* a0, QModelIndex& a1) {
            Require(a0 != nullptr, "the item is null");
            s.QItemDelegate::setEditorData(a0, LiveModel(a1));
        },
        Ptr<QWidget>(p0), Ref<QModelIndex>(p1));
}
KV_MEMBER(wrp_QItemDelegate, QItemDelegate_sizeHint, IDispatch* p0, IDispatch* p1, IDispatch** r)
{
    return Call<QItemDelegate>(
        this, Copy(r, u"QSize"),
        [](QItemDelegate& s, QStyleOptionViewItem& a0, QModelIndex& a1) {
            return s.QItemDelegate::sizeHint(a0, LiveModel(a1));
        },
        Ref<QStyleOptionViewItem>(p0), Ref<QModelIndex>(p1));
}
KV_MEMBER(wrp_QItemDelegate, QItemDelegate_updateEditorGeometry, IDispatch* p0, IDispatch* p1, IDispatch* p2)
{
    return Call<QItemDelegate>(
        this, None(),
        [](QItemDelegate& s, QWidget* a0, QStyleOptionViewItem& a1, QModelIndex& a2) {
            s.QItemDelegate::updateEditorGeometry(a0, a1, LiveModel(a2));
        },
        Ptr<QWidget>(p0), Ref<QStyleOptionViewItem>(p1), Ref<QModelIndex>(p2));
}

// pathFromIndex(const QModelIndex&): walks the index's parents through its model
KV_MEMBER(wrp_QCompleter, QCompleter_pathFromIndex, IDispatch* p0, IDispatch** r)
{
    return Call<QCompleter>(
        this, Copy(r, u"QString"),
        [](QCompleter& s, QModelIndex& a0) { return s.QCompleter::pathFromIndex(LiveModel(a0)); },
        Ref<QModelIndex>(p0));
}

// Editor factory: createEditor(QVariant::Type, QWidget*), valuePropertyName(QVariant::Type),
// static defaultFactory(), static setDefaultFactory(QItemEditorFactory*)
KV_MEMBER(wrp_QItemEditorFactory, QItemEditorFactory_createEditor, LONG p0, IDispatch* p1, IDispatch** r)
{
    return OnGui<QItemEditorFactory>(
        this, Object(r, u"QWidget"),
        [](QItemEditorFactory& s, LONG a0, QWidget* a1) {
            return s.QItemEditorFactory::createEditor(QVariant::Type(a0), a1);
        },
        p0, Ptr<QWidget>(p1));
}
KV_MEMBER(wrp_QItemEditorFactory, QItemEditorFactory_valuePropertyName, LONG p0, IDispatch** r)
{
    return OnGui<QItemEditorFactory>(
        this, Copy(r, u"QByteArray"),
        [](QItemEditorFactory& s, LONG a0) { return s.QItemEditorFactory::valuePropertyName(QVariant::Type(a0)); }, p0);
}
KV_MEMBER(wrp_QItemEditorFactory, QItemEditorFactory_defaultFactory, IDispatch** r)
{
    return OnGui<void>(this, Object(r, u"QItemEditorFactory"), []() { return QItemEditorFactory::defaultFactory(); });
}
// Qt deletes the factory it replaces, which delegates and scripts may still
// hold (Qt's own default once handed out, or one the application set), and
// from then on owns the one given, which its maker may delete as well: no
// factory's owners can be told, so the default factory is never replaced.
KV_MEMBER(wrp_QItemEditorFactory, QItemEditorFactory_setDefaultFactory, IDispatch* p0)
{
    return OnGui<void>(
        this, None(), [](QItemEditorFactory*) { Require(false, E_ACCESSDENIED, "the application's own factory is never replaced"); }, Ptr<QItemEditorFactory>(p0));
}

// Icon provider: icon(IconType), icon(const QFileInfo&), type(const QFileInfo&)
KV_MEMBER(wrp_QFileIconProvider, QFileIconProvider_icon, LONG p0, IDispatch** r)
{
    return OnGui<QFileIconProvider>(
        this, Copy(r, u"QIcon"),
        [](QFileIconProvider& s, LONG a0) { return s.QFileIconProvider::icon(QFileIconProvider::IconType(a0)); }, p0);
}
KV_MEMBER(wrp_QFileIconProvider, QFileIconProvider_icon_2, IDispatch* p0, IDispatch** r)
{
    return OnGui<QFileIconProvider>(
        this, Copy(r, u"QIcon"), [](QFileIconProvider& s, QFileInfo& a0) { return s.QFileIconProvider::icon(a0); },
        Ref<QFileInfo>(p0));
}
KV_MEMBER(wrp_QFileIconProvider, QFileIconProvider_type, IDispatch* p0, IDispatch** r)
{
    return OnGui<QFileIconProvider>(
        this, Copy(r, u"QString"), [](QFileIconProvider& s, QFileInfo& a0) { return s.QFileIconProvider::type(a0); },
        Ref<QFileInfo>(p0));
}

// qt_check_for_QOBJECT_macro<QStringListModel>(const QStringListModel&): a compile-time check in Qt; unwraps its argument only
KV_MEMBER(wrp_QStringListModel, QStringListModel_qt_check_for_QOBJECT_macro_QStringListModel_, IDispatch* p0) { return UnwrapOnly(p0); }
