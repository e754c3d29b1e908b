/*
 * Converts between Qt's values and the plain ones a host works with: widget points and native
 * window points, check states and selection modes as numbers, dates as DATE, and items as VARIANT
 * identifiers. The rectangle functions build on MapToNativeWindow, and both date writers end in
 * ToVariantDate. Identifiers come from CControlWithItems::GetItemId, which reads a control through
 * the small collection classes; TreeWidgetItemPath calls it once per tree level. The functions use
 * live widgets, models and items directly, so they belong on the GUI thread.
 */
#include "ControlUtilities.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRegion>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include "ItemTextCounts.h"
#include "QtTypeTable.h"

// Removes single '&' markers first and only then turns each "&&" into "&"; the other way round, a
// literal '&' would be taken for a marker. "&Save && E&xit" loses the markers before S and x,
// giving "Save && Exit", then "Save & Exit".
QString StripMnemonic(QString text)
{
    const QChar amp = QLatin1Char('&');
    int a = text.indexOf(amp);
    while (a >= 0) {
        // A marker next to another '&' is half of an escaped '&&': kept for the final pass.
        const bool escaped = (a + 1 < text.size() && text.at(a + 1) == amp) || (a - 1 >= 0 && text.at(a - 1) == amp);
        if (escaped) {
            a = text.indexOf(amp, a + 1);
        } else {
            text.remove(a, 1);
            // The search resumes at a, not a + 1, since the removal moved the next character into
            // this place.
            a = text.indexOf(amp, a);
        }
    }
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

// Finds the widget that owns the native window w is drawn in, which is w or an ancestor, and
// rewrites x and y for it. Without a window it returns null and leaves both as they were.
HWND MapToNativeWindow(QWidget* w, int& x, int& y)
{
    if (!w) return nullptr;
    const WId id = w->effectiveWinId();
    if (!id) return nullptr;
    QWidget* owner = QWidget::find(id);
    if (!owner) return nullptr;
    if (owner != w) {
        const QPoint p = owner->mapFromGlobal(w->mapToGlobal(QPoint(x, y)));
        // Adds the width of the owner's frame, so the point counts from the frame's corner. With a
        // frame 8 wide and 31 high, point (5, 5) of a child at (20, 40) becomes (25, 45), then
        // (33, 76).
        x = p.x() + owner->geometry().x() - owner->frameGeometry().x();
        y = p.y() + owner->geometry().y() - owner->frameGeometry().y();
    }
    return reinterpret_cast<HWND>(id);
}

HWND MapPointToNativeWindow(QWidget* w, QPoint& point)
{
    int x = point.x(), y = point.y();
    const HWND window = MapToNativeWindow(w, x, y);
    point = QPoint(x, y);
    return window;
}

// Only the top left corner is mapped; the size is stored as given. The output pointers are not
// tested here, so callers check them first, as GetItemRect does.
HRESULT StoreNativeRect(QWidget* w, const QRect& rect, int* x, int* y, int* width, int* height)
{
    int left = rect.left(), top = rect.top();
    MapToNativeWindow(w, left, top);
    *x = left;
    *y = top;
    *width = rect.width();
    *height = rect.height();
    return S_OK;
}

HRESULT StoreVisibleRect(QWidget* viewport, const QRect& rect, int* x, int* y, int* width, int* height)
{
    // Clips to what the viewport shows: an item 300 wide in a viewport 120 wide is stored as 120.
    // An item scrolled out of view keeps its own corner but gets size 0 by 0.
    const QRect shown = rect & viewport->rect();
    return StoreNativeRect(viewport, shown.isEmpty() ? QRect(rect.topLeft(), QSize(0, 0)) : shown, x, y, width, height);
}

// Undoes the shift of MapToNativeWindow for a child of owner: (33, 76) becomes (13, 36) in a child
// at (20, 40), and a frame of 8 and 31 brings it to (5, 5). The owner must be an ancestor of w, as
// mapFrom requires.
void MapFromNativeWindow(QWidget* w, QWidget* owner, QPoint& point)
{
    point = w->mapFrom(owner, point);
    point.rx() += owner->frameGeometry().left() - owner->geometry().left();
    point.ry() += owner->frameGeometry().top() - owner->geometry().top();
}

QWidget* GetNativeWindowOwner(QWidget* w)
{
    if (!w) return nullptr;
    const WId id = w->effectiveWinId();
    return id ? QWidget::find(id) : nullptr;
}

// The point is in w's own coordinates. A hidden widget has an empty visible region, so the answer
// is then false.
bool IsPointInVisibleRegion(QWidget* w, const QPoint& point) { return w->visibleRegion().contains(point); }

bool IsRectCentreVisible(QWidget* w, const QRect& rect)
{
    return w->visibleRegion().contains(QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2));
}

// The numbers are not Qt's: Qt has PartiallyChecked as 1 and Checked as 2, so a plain cast would
// swap the two.
int ToHostCheckState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return -1;
}

Qt::CheckState ToQtCheckState(int state)
{
    switch (state) {
    case 1: return Qt::Checked;
    case 2: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

void SelectAllItems(QAbstractItemView* view, bool select)
{
    if (select)
        view->selectAll();
    else
        view->clearSelection();
}

// Qt numbers these modes differently, SingleSelection being 1 there and 0 here, so they are
// matched by name. A mode not listed gives -1.
int ToHostSelectionMode(int mode)
{
    switch (mode) {
    case QAbstractItemView::NoSelection: return 4;
    case QAbstractItemView::SingleSelection: return 0;
    case QAbstractItemView::MultiSelection: return 3;
    case QAbstractItemView::ExtendedSelection: return 2;
    case QAbstractItemView::ContiguousSelection: return 1;
    default: return -1;
    }
}

QObject* FindTabBar(QObject* object)
{
    // Looks at direct children only, not at their descendants.
    for (QObject* child : object->children())
        if (qobject_cast<QTabBar*>(child)) return child;
    return nullptr;
}

// ---------------------------------------------------------------- dates
namespace {

// Leaves out milliseconds, which the callers do not fill, and the weekday, which is 0 in their
// input but set by the conversion back.
bool SameUpToSeconds(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The DATE of st, or -1.0 when it does not convert there and back unchanged.
DATE ToVariantDate(SYSTEMTIME st)
{
    DATE value = 0;
    if (!::SystemTimeToVariantTime(&st, &value)) return -1.0;
    SYSTEMTIME back{};
    // The conversion may accept an impossible date and shift it to a real one, so the result is
    // converted back and compared. An invalid QDate has month 0, which no converted date has, and
    // therefore ends as -1.0.
    if (!::VariantTimeToSystemTime(value, &back) || !SameUpToSeconds(st, back)) return -1.0;
    return value;
}

}  // namespace

// The time fields stay zero, so the result is a whole number of days: 1 January 2000 gives 36526.
DATE QDateToVariantDate(const QDate& date)
{
    SYSTEMTIME st{};
    st.wYear = WORD(date.year());
    st.wMonth = WORD(date.month());
    st.wDay = WORD(date.day());
    return ToVariantDate(st);
}

// Keeps the clock reading as it stands, without time zone conversion, and drops milliseconds. Noon
// on 1 January 2000 gives 36526.5.
DATE QDateTimeToVariantDate(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    SYSTEMTIME st{};
    st.wYear = WORD(date.year());
    st.wMonth = WORD(date.month());
    st.wDay = WORD(date.day());
    st.wHour = WORD(time.hour());
    st.wMinute = WORD(time.minute());
    st.wSecond = WORD(time.second());
    return ToVariantDate(st);
}

QDate VariantDateToQDate(DATE value)
{
    SYSTEMTIME st{};
    if (!::VariantTimeToSystemTime(value, &st)) return QDate();
    // The time of day is dropped: 36526.75 gives 1 January 2000.
    return QDate(st.wYear, st.wMonth, st.wDay);
}

QDateTime VariantDateToQDateTime(DATE value)
{
    SYSTEMTIME st{};
    if (!::VariantTimeToSystemTime(value, &st)) return QDateTime();
    // A DATE carries no time zone, so its clock reading is taken as local time: 36526.75 becomes
    // 18:00:00 on 1 January 2000.
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, 0), Qt::LocalTime);
}

// ---------------------------------------------------------------- item identifiers
void CControlWithItems::GetItemId(void* owner, int index, VARIANT* id, CItemTextCounts* counts)
{
    const QString text = GetItemText(owner, index);
    bool unique = !text.isEmpty();
    if (unique)
        unique = !CItemTextCounts::SharedWithAnother(
            counts, counts ? GetModel(owner) : nullptr, GetCollection(owner), GetItemCount(owner),
            [this, owner](int i) { return QVariant(GetItemText(owner, i)); }, QVariant(text), index);
    // The old content is released before it is overwritten, so id must be an initialised VARIANT
    // on entry. A VT_I4 owns nothing and needs no release.
    if (id->vt != VT_I4) ::VariantClear(id);
    if (unique) {
        id->vt = VT_BSTR;
        // The string now belongs to id, and whoever owns the VARIANT must clear it.
        id->bstrVal = BstrFromQString(text);
    } else {
        id->vt = VT_I4;
        id->lVal = index;
    }
}

int CComboBoxItems::GetItemCount(void* owner) { return static_cast<QComboBox*>(owner)->count(); }
QString CComboBoxItems::GetItemText(void* owner, int i) { return static_cast<QComboBox*>(owner)->itemText(i); }
QAbstractItemModel* CComboBoxItems::GetModel(void* owner) { return static_cast<QComboBox*>(owner)->model(); }
CItemTextCounts::Key CComboBoxItems::GetCollection(void* owner)
{
    // The rows under the combo's root at its column, read as itemText
    // reads them: an editable combo shows the edit role. Neither the root,
    // the column nor editability is a change of the model.
    auto* combo = static_cast<QComboBox*>(owner);
    return CItemTextCounts::Rows(combo->rootModelIndex(), combo->modelColumn(),
                                 combo->isEditable() ? Qt::EditRole : Qt::DisplayRole);
}

int CTabWidgetItems::GetItemCount(void* owner) { return static_cast<QTabWidget*>(owner)->count(); }
// Markers are removed before texts are compared, so tabs "&Open" and "Open" count as equal and
// both are named by index.
QString CTabWidgetItems::GetItemText(void* owner, int i)
{
    return StripMnemonic(static_cast<QTabWidget*>(owner)->tabText(i));
}

int CTreeWidgetItems::GetItemCount(void* owner) { return static_cast<QTreeWidgetItem*>(owner)->childCount(); }
QAbstractItemModel* CTreeWidgetItems::GetModel(void* owner)
{
    QTreeWidget* tree = static_cast<QTreeWidgetItem*>(owner)->treeWidget();
    // An item outside any tree has no model to report changes, so its siblings are compared one by
    // one.
    return tree ? tree->model() : nullptr;
}
QString CTreeWidgetItems::GetItemText(void* owner, int i)
{
    QTreeWidgetItem* child = static_cast<QTreeWidgetItem*>(owner)->child(i);
    // Only column 0 names an item. A missing child reads as empty text, which GetItemId turns into
    // the index.
    return child ? child->text(0) : QString();
}

void GetComboItemId(QComboBox* combo, int index, VARIANT* id, CItemTextCounts* counts)
{
    CComboBoxItems items;
    items.GetItemId(combo, index, id, counts);
}

// Passes no counts, so the tab texts are compared afresh on each call.
void GetTabId(QTabWidget* tabs, int index, VARIANT* id)
{
    CTabWidgetItems items;
    items.GetItemId(tabs, index, id);
}

namespace {

// QTreeWidget::indexFromItem is protected before Qt 6; a member pointer taken
// through a derived class reaches it without a cast of the tree itself.
struct TreeIndexAccess : QTreeWidget {
    using QTreeWidget::indexFromItem;
};

// item's row under its parent: the tree's model remembers the last row it
// found for an item, where indexOfChild reads the siblings from the first.
int RowInTree(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    // The tree's index lookup is used for its own items only; for others the parent's list is
    // searched, giving -1 when item is not in it.
    if (item->treeWidget() != tree) return parent->indexOfChild(item);
    constexpr auto indexFromItem =
        static_cast<QModelIndex (QTreeWidget::*)(const QTreeWidgetItem*, int) const>(&TreeIndexAccess::indexFromItem);
    return (tree->*indexFromItem)(item, 0).row();
}

}  // namespace

// Calls itself for the parent before adding item, which puts the top level first: for "B" under
// "A" the path grows by "A", then "B".
void TreeWidgetItemPath(QTreeWidget* tree, QTreeWidgetItem* item, std::vector<VARIANT>& path,
                        CItemTextCounts* counts)
{
    // A top level item has no parent here, although the tree's invisible root holds it; that root
    // takes the parent's place so its siblings can be compared.
    QTreeWidgetItem* parent = item->parent();
    if (parent)
        TreeWidgetItemPath(tree, parent, path, counts);
    else
        parent = tree->invisibleRootItem();
    VARIANT id;
    ::VariantInit(&id);
    CTreeWidgetItems items;
    items.GetItemId(parent, RowInTree(tree, parent, item), &id, counts);
    // Copies the VARIANT's bits, so any string passes to path; clearing id here would leave path
    // with a freed string.
    path.push_back(id);
}
