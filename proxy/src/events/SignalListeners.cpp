/*
 * Turns Qt signals and mouse presses of controls into events for the host's sink. Attach connects
 * a control's signals; the handler then builds a VARIANT and sends it through FireOwned, which
 * returns only after the sink has run. Each handler first opens a CListenerCall and reports
 * nothing if that tests false. Item view listeners keep their text counts in m_counts between
 * reports. Combo boxes and tab bars are also watched through an event filter, and the tab bar's
 * listener reports in the name of its tab widget.
 */
#include "SignalListeners.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>

#include "ItemIdentifiers.h"
#include "controls/ComboBoxHelper.h"
#include "controls/HostValues.h"
#include "Quellmar/OsVersion.h"
#include "kvQtEvents.h"

namespace {

// Reports a value the caller built and clears it; the listener may be gone
// when Fire returns (the sink can unsubscribe), so nothing of it is touched.
HRESULT FireOwned(CQObjectListener* listener, const GUID& eventId, VARIANT& value, LONG_PTR extra)
{
    const HRESULT hr = listener->Fire(&eventId, value, extra);
    ::VariantClear(&value);
    return hr;
}

VARIANT I4(LONG n)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// A DATE as the text the host shows; a failed conversion leaves VT_DATE.
VARIANT DateText(DATE date)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_DATE;
    // The conversion below works in place and follows the user's regional settings, so the same
    // date can give different text on two machines.
    v.date = date;
    ::VariantChangeType(&v, &v, 0, VT_BSTR);
    return v;
}

}  // namespace

// ---------------------------------------------------------------- event filter listeners

void CQObjectWithEventsListener::Attach()
{
    CQObjectListener::Attach();
    if (m_bFilterFlag || !m_pObject) return;
    // Qt ignores a filter that lives on another thread than the watched object, and an object can
    // only be moved away by the thread it lives on. The move therefore has to come before the
    // filter is installed.
    if (thread() != m_pObject->thread() && thread() == QThread::currentThread()) moveToThread(m_pObject->thread());
    m_pObject->installEventFilter(this);
}

void CQObjectWithEventsListener::Detach(bool disconnect)
{
    QObject* object = m_pObject;
    CQObjectListener::Detach(disconnect);
    if (m_bFilterFlag && object) object->removeEventFilter(this);
}

bool CQObjectWithEventsListener::OnMouseEvent(QObject*, QMouseEvent*) { return false; }

// Returning false lets the event travel on to the widget, so watching does not change how the
// control behaves. The filter runs before the widget handles the event, so handlers see the state
// from before the press.
bool CQObjectWithEventsListener::eventFilter(QObject* watched, QEvent* event)
{
    const CListenerCall call;
    if (!call) return false;
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) return OnMouseEvent(watched, mouse);
    return false;
}

void CQObjectChildListener::InitChild(CQObjectListener* parent, QObject* child, const GUID* kind)
{
    m_pParent = parent;
    // A null or GUID_NULL kind means the parent's kind. The notifier drops a report whose kind
    // differs from the one its sender was subscribed with, and the child reports with the parent's
    // object as sender.
    const GUID ownKind = (kind && *kind != GUID_NULL) ? *kind : parent->Kind();
    IkvQtEventsNotifierInternal* notifier = parent->GetNotifier();
    // Init takes its own reference and attaches.
    Init(child, &ownKind, notifier);
    // Gives back the reference that GetNotifier took for this function.
    if (notifier) notifier->Release();
}

HRESULT CQObjectChildListener::Fire(const GUID* eventId, VARIANT value, LONG_PTR extra)
{
    IkvQtEventsNotifierInternal* notifier = GetNotifier();
    if (!notifier) return E_FAIL;
    // The sink may destroy this listener during the call, so the kind is copied to the stack and
    // the notifier is held by its own reference. Nothing of the listener is read after FireEvent
    // returns.
    const GUID kind = m_kind;
    // The notifier finds listeners by subscribed object, so the sender must be the parent's
    // object, not the watched child. A null sender is not found there and gives S_FALSE.
    const HRESULT hr = notifier->FireEvent(m_pParent ? m_pParent->Object() : nullptr, &kind, eventId, value, extra);
    notifier->Release();
    return hr;
}

// ---------------------------------------------------------------- buttons

void CQCheckBoxListener::Attach()
{
    CQObjectListener::Attach();
    // The leading 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a signature.
    // The clicked signal follows a click, not a call to setChecked.
    Connect("2clicked(bool)", "1handleClicked(bool)");
}

void CQCheckBoxListener::handleClicked(bool)
{
    const CListenerCall call;
    if (!call) return;
    auto* box = qobject_cast<QCheckBox*>(m_pObject);
    if (!box || !box->isCheckable()) return;
    // The state is read from the box because the signal's bool cannot express a partially checked
    // box.
    VARIANT value = I4(ToHostCheckState(box->checkState()));
    FireOwned(this, CheckStateChangedEvent, value, 0);
}

void CQToolButtonListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2clicked(bool)", "1handleClicked(bool)");
}

void CQToolButtonListener::handleClicked(bool checked)
{
    const CListenerCall call;
    if (!call) return;
    auto* button = qobject_cast<QAbstractButton*>(m_pObject);
    // A button that is not checkable has no state to tell, so its clicks are not reported.
    if (!button || !button->isCheckable()) return;
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = checked ? VARIANT_TRUE : VARIANT_FALSE;
    FireOwned(this, ToolButtonClickedEvent, value, 0);
}

// ---------------------------------------------------------------- values

void CQCalendarWidgetListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2selectionChanged(void)", "1handleSelectionChanged(void)");
}

void CQCalendarWidgetListener::handleSelectionChanged()
{
    const CListenerCall call;
    if (!call) return;
    auto* calendar = qobject_cast<QCalendarWidget*>(m_pObject);
    if (!calendar) return;
    // The signal carries no date, so the selection is read from the calendar, which has already
    // changed.
    VARIANT value = DateText(QDateToVariantDate(calendar->selectedDate()));
    FireOwned(this, CalendarSelectionChangedEvent, value, 0);
}

void CQDateTimeEditListener::Attach()
{
    CQObjectListener::Attach();
    // This signal also follows a change made by code, such as setDateTime, so the host hears of
    // those too.
    Connect("2dateTimeChanged(QDateTime)", "1handleDateTimeChanged(QDateTime)");
}

void CQDateTimeEditListener::handleDateTimeChanged(QDateTime datetime)
{
    const CListenerCall call;
    if (!call) return;
    VARIANT value = DateText(QDateTimeToVariantDate(datetime));
    FireOwned(this, ValueChangedEvent, value, 0);
}

void CQAbstractSliderListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2valueChanged(int)", "1handleValueChanged(int)");
}

void CQAbstractSliderListener::handleValueChanged(int newValue)
{
    const CListenerCall call;
    if (!call) return;
    VARIANT value = I4(newValue);
    // A scroll bar of an item view sits in a container whose parent is the view.
    QWidget* viewport = nullptr;
    // The viewport tells the sink which item view was scrolled. It stays null for a plain slider
    // and for a scroll bar whose grandparent is not an item view.
    if (qobject_cast<QScrollBar*>(m_pObject)) {
        QObject* parent = m_pObject->parent();
        QObject* grandparent = parent && parent->isWidgetType() ? parent->parent() : nullptr;
        if (grandparent && grandparent->isWidgetType())
            if (auto* view = qobject_cast<QAbstractItemView*>(grandparent)) viewport = view->viewport();
    }
    // The extra is the address of the local pointer, not the viewport itself, so the sink must
    // dereference it, and only during the call. Zero means there is no viewport.
    FireOwned(this, SliderValueChangedEvent, value, viewport ? reinterpret_cast<LONG_PTR>(&viewport) : 0);
}

void CQSpinBoxListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2valueChanged(int)", "1handleValueChanged(int)");
}

void CQSpinBoxListener::handleValueChanged(int i)
{
    const CListenerCall call;
    if (!call) return;
    VARIANT value = I4(i);
    FireOwned(this, ValueChangedEvent, value, 0);
}

void CQDoubleSpinBoxListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2valueChanged(double)", "1handleValueChanged(double)");
}

void CQDoubleSpinBoxListener::handleValueChanged(double d)
{
    const CListenerCall call;
    if (!call) return;
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_R8;
    // The number is passed unrounded; the box's prefix, suffix and text formatting are not part of
    // it.
    value.dblVal = d;
    FireOwned(this, ValueChangedEvent, value, 0);
}

// ---------------------------------------------------------------- item views

void CQListWidgetListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2clicked(QModelIndex)", "1handleClicked(QModelIndex)");
    // The first click of a double click arrives through clicked, so the host gets a report with
    // extra 0 before the one with extra 1.
    Connect("2doubleClicked(QModelIndex)", "1handleDoubleClicked(QModelIndex)");
}

void CQListWidgetListener::handleClicked(QModelIndex ModelIndex)
{
    const CListenerCall call;
    if (call) Report(ModelIndex, 0);
}
void CQListWidgetListener::handleDoubleClicked(QModelIndex ModelIndex)
{
    const CListenerCall call;
    if (call) Report(ModelIndex, 1);
}

void CQListWidgetListener::Report(const QModelIndex& index, LONG_PTR doubleClick)
{
    auto* view = qobject_cast<QAbstractItemView*>(m_pObject);
    if (!view) return;
    VARIANT value;
    ::VariantInit(&value);
    // Must run before FireOwned, since it uses m_counts and the listener may be gone after the
    // report.
    GetListIndexId(view, index, &value, m_counts);
    FireOwned(this, ListItemClickedEvent, value, doubleClick);
}

void CQTableWidgetListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2clicked(QModelIndex)", "1handleClicked(QModelIndex)");
    Connect("2doubleClicked(QModelIndex)", "1handleDoubleClicked(QModelIndex)");
}

void CQTableWidgetListener::handleClicked(QModelIndex ModelIndex)
{
    const CListenerCall call;
    if (call) Report(ModelIndex, 0);
}
void CQTableWidgetListener::handleDoubleClicked(QModelIndex ModelIndex)
{
    const CListenerCall call;
    if (call) Report(ModelIndex, 1);
}

void CQTableWidgetListener::Report(const QModelIndex& index, BYTE doubleClick)
{
    auto* table = qobject_cast<QTableView*>(m_pObject);
    if (!table) return;
    VARIANT row;
    ::VariantInit(&row);
    ItemClickInfo info;
    ::VariantInit(&info.column);
    info.doubleClick = doubleClick;
    GetTableCellIds(table, index, &row, &info.column, m_counts);
    // The value names the row and the extra points to the column and the double click flag. The
    // info lives on this stack frame, so the sink has to copy what it wants to keep. FireOwned
    // clears only the row; the column is cleared here.
    FireOwned(this, TableCellClickedEvent, row, reinterpret_cast<LONG_PTR>(&info));
    ::VariantClear(&info.column);
}

void CQTreeWidgetListener::Attach()
{
    CQObjectListener::Attach();
    Connect("2itemClicked(QTreeWidgetItem*, int)", "1handleItemClicked(QTreeWidgetItem*, int)");
    Connect("2itemDoubleClicked(QTreeWidgetItem*, int)", "1handleItemDoubleClicked(QTreeWidgetItem*, int)");
    // Expanding and collapsing are signalled for changes made by code as well as by the user.
    Connect("2itemExpanded(QTreeWidgetItem*)", "1handleItemExpanded(QTreeWidgetItem*)");
    Connect("2itemCollapsed(QTreeWidgetItem*)", "1handleItemCollapsed(QTreeWidgetItem*)");
}

// Returns a new string that the caller must free. An index is put in brackets to set it apart from
// text: VT_I4 2 gives "[2]", while VT_BSTR "Docs" gives "Docs".
BSTR CQTreeWidgetListener::PathElementText(const VARIANT& element)
{
    VARIANT text;
    ::VariantInit(&text);
    ::VariantChangeType(&text, &element, 0, VT_BSTR);
    BSTR t = text.vt == VT_BSTR ? text.bstrVal : nullptr;
    if (element.vt != VT_I4) return t;
    std::u16string joined = u"[";
    joined += t ? std::u16string(t, ::SysStringLen(t)) : std::u16string(u"0");
    joined += u"]";
    ::SysFreeString(t);
    return ::SysAllocStringLen(joined.data(), UINT(joined.size()));
}

// Overwrites out without clearing it, so out must not own anything on entry. The elements stay the
// caller's.
void CQTreeWidgetListener::JoinPath(const std::vector<VARIANT>& path, VARIANT* out)
{
    ::VariantInit(out);
    // A single element keeps its own type, so a top-level item named by index arrives as VT_I4 2,
    // not as the text "[2]".
    if (path.size() == 1) {
        ::VariantCopy(out, &path[0]);
        return;
    }
    std::u16string text;
    for (size_t i = 0; i < path.size(); ++i) {
        BSTR s = PathElementText(path[i]);
        if (s) text.append(s, ::SysStringLen(s));
        ::SysFreeString(s);
        // The separator goes between elements only: "Docs", 2, "a" becomes "Docs|[2]|a".
        if (i + 1 < path.size()) text += u'|';
    }
    out->vt = VT_BSTR;
    // A null BSTR counts as an empty string in COM, so an empty path still gives a valid VT_BSTR.
    out->bstrVal = text.empty() ? nullptr : ::SysAllocStringLen(text.data(), UINT(text.size()));
}

namespace {

VARIANT ItemPathValue(QTreeWidget* tree, QTreeWidgetItem* item, CItemTextCounts& counts)
{
    std::vector<VARIANT> path;
    TreeWidgetItemPath(tree, item, path, &counts);
    VARIANT value;
    CQTreeWidgetListener::JoinPath(path, &value);
    // JoinPath copied what it needed, so the elements are released here; the vector would not free
    // their strings.
    for (VARIANT& element : path) ::VariantClear(&element);
    return value;
}

}  // namespace

void CQTreeWidgetListener::handleItemClicked(QTreeWidgetItem* item, int column)
{
    const CListenerCall call;
    if (call) ReportClick(item, column, 0);
}
void CQTreeWidgetListener::handleItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    const CListenerCall call;
    if (call) ReportClick(item, column, 1);
}
void CQTreeWidgetListener::handleItemExpanded(QTreeWidgetItem* item)
{
    const CListenerCall call;
    if (call) ReportPath(TreeItemExpandedEvent, item);
}
void CQTreeWidgetListener::handleItemCollapsed(QTreeWidgetItem* item)
{
    const CListenerCall call;
    if (call) ReportPath(TreeItemCollapsedEvent, item);
}

void CQTreeWidgetListener::ReportClick(QTreeWidgetItem* item, int column, BYTE doubleClick)
{
    auto* tree = qobject_cast<QTreeWidget*>(m_pObject);
    if (!tree || !item) return;
    VARIANT value = ItemPathValue(tree, item, m_counts);
    ItemClickInfo info;
    ::VariantInit(&info.column);
    info.doubleClick = doubleClick;
    GetTreeHeaderId(tree, column, &info.column);
    // The value is the item's path and the extra holds the clicked column. As with table cells,
    // the info is valid only until the sink returns.
    FireOwned(this, TreeItemClickedEvent, value, reinterpret_cast<LONG_PTR>(&info));
    ::VariantClear(&info.column);
}

void CQTreeWidgetListener::ReportPath(const GUID& eventId, QTreeWidgetItem* item)
{
    auto* tree = qobject_cast<QTreeWidget*>(m_pObject);
    if (!tree || !item) return;
    VARIANT value = ItemPathValue(tree, item, m_counts);
    FireOwned(this, eventId, value, 0);
}

void CQHeaderViewListener::Attach()
{
    CQObjectListener::Attach();
    // Connected to the press, so the host is told when the button goes down, before it is
    // released.
    Connect("2sectionPressed(int)", "1handleSectionClicked(int)");
    Connect("2sectionDoubleClicked(int)", "1handleSectionDoubleClicked(int)");
}

// Returns false for a header that is not one of a QTableWidget's own two. The value is filled only
// after those checks, so on false it is still empty and the caller has nothing to clear.
bool CQHeaderViewListener::BuildSectionInfo(QObject* parent, int index, bool doubleClick, VARIANT* value,
                                            SectionClickInfo* info)
{
    auto* table = qobject_cast<QTableWidget*>(parent);
    if (!table) return false;
    info->ownerKind = TableWidgetKind;
    if (m_pObject == table->verticalHeader())
        info->vertical = 1;
    else if (m_pObject == table->horizontalHeader())
        info->vertical = 0;
    else
        return false;
    GetHeaderSectionId(static_cast<QHeaderView*>(m_pObject), index, value, m_counts);
    info->doubleClick = doubleClick ? 1 : 0;
    return true;
}

void CQHeaderViewListener::handleSectionClicked(int index)
{
    const CListenerCall call;
    if (call) Report(index, false);
}
void CQHeaderViewListener::handleSectionDoubleClicked(int index)
{
    const CListenerCall call;
    if (call) Report(index, true);
}

void CQHeaderViewListener::Report(int index, bool doubleClick)
{
    QObject* parent = m_pObject ? m_pObject->parent() : nullptr;
    if (!parent) return;
    VARIANT value;
    ::VariantInit(&value);
    SectionClickInfo info = {};
    if (!BuildSectionInfo(parent, index, doubleClick, &value, &info)) return;
    FireOwned(this, HeaderSectionClickedEvent, value, reinterpret_cast<LONG_PTR>(&info));
}

// ---------------------------------------------------------------- combo box and tabs

void CQComboBoxListener::Attach()
{
    CQObjectWithEventsListener::Attach();
    // Sent when the user picks an entry, even the current one again; setCurrentIndex does not
    // cause it.
    Connect("2activated(int)", "1handleActivated(int)");
}

void CQComboBoxListener::handleActivated(int index)
{
    const CListenerCall call;
    if (!call) return;
    auto* combo = qobject_cast<QComboBox*>(m_pObject);
    if (!combo) return;
    VARIANT value;
    ::VariantInit(&value);
    // The identifier is built while the listener is surely alive, because it uses m_counts.
    GetComboItemId(combo, index, &value, &m_counts);
    FireOwned(this, ComboItemActivatedEvent, value, 0);
}

bool CQComboBoxListener::OnMouseEvent(QObject*, QMouseEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress) return false;
    auto* combo = qobject_cast<QComboBox*>(m_pObject);
    if (!combo) return false;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, nullptr);
    // Mirrors the rectangle across the combo's width: at width 100, an arrow spanning 0 to 19
    // moves to left edge 81.
    if (Quellmar::IsWindowsVista()) arrow.moveLeft(combo->width() - arrow.right());
    const bool inArrow = arrow.contains(e->pos());
    // An editable combo opens its list only from the arrow, any other from its whole area.
    // Disabled or empty combos and other mouse buttons report nothing.
    if ((inArrow || !combo->isEditable()) && combo->isEnabled() && combo->count() > 0 &&
        e->button() == Qt::LeftButton) {
        VARIANT empty;
        ::VariantInit(&empty);
        // The combo has not handled this press yet, so a popup visible now is about to close and a
        // hidden one is about to open.
        FireOwned(this, IsComboPopupVisible(combo) ? ComboDropDownCloseEvent : ComboDropDownOpenEvent, empty, 0);
    }
    return false;
}

void CQTabWidgetListener::AttachChildren()
{
    // A tab widget without its bar has no presses to watch.
    if (QObject* bar = FindTabBar(m_pObject)) AddChildListener(bar, &GUID_NULL);
}

void CQTabWidgetListener::AddChildListener(QObject* child, const GUID* kind)
{
    auto* listener = new CQTabBarListener;
    AdoptChild(listener);
    // With GUID_NULL as kind, the bar's listener takes over the tab widget's kind.
    listener->InitChild(this, child, kind);
}

bool CQTabWidgetListener::CQTabBarListener::OnMouseEvent(QObject*, QMouseEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress || e->button() != Qt::LeftButton) return false;
    auto* bar = qobject_cast<QTabBar*>(m_pObject);
    if (!bar) return false;
    // The filter sits on the bar, so the position is already in its coordinates; -1 means the
    // press missed the tabs.
    const int i = bar->tabAt(e->pos());
    if (i == -1) return false;
    auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget());
    if (!tabs || !tabs->isTabEnabled(i)) return false;
    VARIANT value;
    ::VariantInit(&value);
    GetTabId(tabs, i, &value);
    // Runs before the bar switches, so the sink still sees the previous tab as current. Pressing
    // the current tab is reported too.
    FireOwned(this, TabClickedEvent, value, 0);
    return false;
}
