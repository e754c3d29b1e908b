#include "ItemIdentifiers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>

#include "Quellmar/WindowThreadExecutor.h"
#include "QtTypeTable.h"

namespace {

void SetIndexId(VARIANT* id, int index)
{
    if (id->vt != VT_I4) ::VariantClear(id);
    id->vt = VT_I4;
    id->lVal = index;
}

void SetTextId(VARIANT* id, const QString& text)
{
    if (id->vt != VT_I4) ::VariantClear(id);
    BSTR copy = BstrFromQString(text);
    if (!copy) {
        // Raising from here would unwind through Qt's signal delivery.
        id->vt = VT_ERROR;
        id->scode = E_OUTOFMEMORY;
        return;
    }
    id->vt = VT_BSTR;
    id->bstrVal = copy;
}

bool SameIndex(const QModelIndex& a, const QModelIndex& b)
{
    return a.row() == b.row() && a.column() == b.column() && a.internalPointer() == b.internalPointer() &&
           a.model() == b.model();
}

DATE ToVariantDate(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    DOUBLE value = 0;
    if (!::SystemTimeToVariantTime(&st, &value)) return -1.0;
    SYSTEMTIME back = {};
    if (!::VariantTimeToSystemTime(value, &back)) return -1.0;
    if (back.wYear != year || back.wMonth != month || back.wDay != day || back.wHour != hour ||
        back.wMinute != minute || back.wSecond != second)
        return -1.0;
    return value;
}

struct PopupVisibleCall {
    QComboBox* combo;
    bool visible;
};

void ComboPopupVisibleCallback(void* data)
{
    auto* call = static_cast<PopupVisibleCall*>(data);
    QAbstractItemView* view = call->combo->view();
    QWidget* container = view ? view->parentWidget() : nullptr;
    call->visible = container && container->isVisible() && view->isVisible();
}

}  // namespace

void CControlWithItems::GetItemId(void* owner, int index, VARIANT* id)
{
    const QString text = GetItemText(owner, index);
    if (text.isEmpty()) return SetIndexId(id, index);
    const int count = GetItemCount(owner);
    for (int i = 0; i < count; ++i)
        if (i != index && GetItemText(owner, i) == text) return SetIndexId(id, index);
    SetTextId(id, text);
}

int CTreeWidgetItems::GetItemCount(void* owner) { return static_cast<QTreeWidgetItem*>(owner)->childCount(); }
QString CTreeWidgetItems::GetItemText(void* owner, int i)
{
    QTreeWidgetItem* child = static_cast<QTreeWidgetItem*>(owner)->child(i);
    return child ? child->text(0) : QString();
}

int CTreeHeaderItems::GetItemCount(void* owner)
{
    auto* tree = static_cast<QTreeWidget*>(owner);
    return tree->header() ? tree->header()->count() : 0;
}
QString CTreeHeaderItems::GetItemText(void* owner, int i)
{
    auto* tree = static_cast<QTreeWidget*>(owner);
    return tree->header() && tree->headerItem() ? tree->headerItem()->text(i) : QString();
}

int CComboBoxItems::GetItemCount(void* owner) { return static_cast<QComboBox*>(owner)->count(); }
QString CComboBoxItems::GetItemText(void* owner, int i) { return static_cast<QComboBox*>(owner)->itemText(i); }

int CTabWidgetItems::GetItemCount(void* owner) { return static_cast<QTabWidget*>(owner)->count(); }
QString CTabWidgetItems::GetItemText(void* owner, int i)
{
    return StripMnemonic(static_cast<QTabWidget*>(owner)->tabText(i));
}

void GetHeaderSectionId(QHeaderView* header, int visualIndex, VARIANT* id)
{
    QAbstractItemModel* model = header ? header->model() : nullptr;
    if (!model) return SetIndexId(id, visualIndex);
    const Qt::Orientation orientation = header->orientation();
    const int logical = header->logicalIndex(visualIndex);
    const QVariant value = model->headerData(logical, orientation, Qt::DisplayRole);
    bool unique = true;
    for (int i = 0; i < header->count(); ++i)
        if (i != logical && model->headerData(i, orientation, Qt::DisplayRole) == value) unique = false;
    const QString text = unique ? value.toString() : QString();
    if (text.isEmpty()) return SetIndexId(id, visualIndex);
    SetTextId(id, text);
}

void GetListIndexId(QAbstractItemView* view, const QModelIndex& index, VARIANT* id)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const int row = index.row();
    const QAbstractItemModel* model = index.model();
    if (value.type() != QVariant::String || !model) return SetIndexId(id, row);
    const QModelIndex root = view->rootIndex();
    const int column = qobject_cast<QListView*>(view) ? static_cast<QListView*>(view)->modelColumn() : 0;
    const int rows = model->rowCount(root);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex other = model->index(i, column, root);
        if (!SameIndex(other, index) && other.data(Qt::DisplayRole) == value) return SetIndexId(id, row);
    }
    const QString text = value.toString();
    if (text.isEmpty()) return SetIndexId(id, row);
    SetTextId(id, text);
}

void GetTableCellIds(QTableView* table, const QModelIndex& index, VARIANT* rowId, VARIANT* columnId)
{
    GetHeaderSectionId(table->verticalHeader(), index.row(), rowId);
    GetHeaderSectionId(table->horizontalHeader(), index.column(), columnId);
}

void GetTreeHeaderId(QTreeWidget* tree, int column, VARIANT* id) { CTreeHeaderItems().GetItemId(tree, column, id); }
void GetComboItemId(QComboBox* combo, int index, VARIANT* id) { CComboBoxItems().GetItemId(combo, index, id); }
void GetTabId(QTabWidget* tabs, int index, VARIANT* id) { CTabWidgetItems().GetItemId(tabs, index, id); }

void TreeWidgetItemPath(QTreeWidget* tree, QTreeWidgetItem* item, std::vector<VARIANT>& path)
{
    QTreeWidgetItem* parent = item->parent();
    if (parent)
        TreeWidgetItemPath(tree, parent, path);
    else
        parent = tree->invisibleRootItem();
    VARIANT id;
    ::VariantInit(&id);
    CTreeWidgetItems().GetItemId(parent, parent->indexOfChild(item), &id);
    path.push_back(id);
}

int ToHostCheckState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    }
    return -1;
}

QString StripMnemonic(QString text)
{
    int a = text.indexOf(QLatin1Char('&'));
    while (a >= 0) {
        const bool doubled = (a + 1 < text.length() && text[a + 1] == QLatin1Char('&')) ||
                             (a - 1 >= 0 && text[a - 1] == QLatin1Char('&'));
        if (doubled) {
            a = text.indexOf(QLatin1Char('&'), a + 1);
        } else {
            text.remove(a, 1);
            a = text.indexOf(QLatin1Char('&'), a);
        }
    }
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QObject* FindTabBar(QObject* object)
{
    if (!object) return nullptr;
    for (QObject* child : object->children())
        if (qobject_cast<QTabBar*>(child)) return child;
    return nullptr;
}

bool IsComboPopupVisible(QComboBox* combo)
{
    PopupVisibleCall call{combo, false};
    if (combo->thread() == QThread::currentThread())
        ComboPopupVisibleCallback(&call);
    else
        Quellmar::ExecuteInWindowThread(reinterpret_cast<HWND>(combo->effectiveWinId()), ComboPopupVisibleCallback,
                                        &call);
    return call.visible;
}

DATE QDateToVariantDate(const QDate& date)
{
    return ToVariantDate(WORD(date.year()), WORD(date.month()), WORD(date.day()), 0, 0, 0);
}

DATE QDateTimeToVariantDate(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return ToVariantDate(WORD(d.year()), WORD(d.month()), WORD(d.day()), WORD(t.hour()), WORD(t.minute()),
                         WORD(t.second()));
}
