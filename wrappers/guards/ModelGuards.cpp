// Guards, item models: the bodies of the words of ModelGuards.h.
#include "ModelGuards.h"

#include "BudgetGuards.h"
#include "GeometryGuards.h"
#include "ItemGuards.h"
#include "ObjectGuards.h"
#include "TextGuards.h"

#include <memory>

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSet>
#include <QtCore/QtMath>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtWidgets/QListWidget>
#include <QtCore/QRegularExpression>
#include <QtCore/QRegExp>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QSize>
#include <QtGui/QStandardItem>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>
#include <QtCore/QHash>
#include <QtCore/private/qobject_p.h>
#include <QtWidgets/private/qabstractitemview_p.h>
#include <QtCore/private/qabstractitemmodel_p.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace kvqt::members {

void SourceRows(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added)
{
    OfModel(parent, &proxy);
    const QAbstractItemModel* source = proxy.sourceModel();
    if (!source || added <= 0) return;
    const QModelIndex at = proxy.mapToSource(parent);
    Budget(qint64(source->rowCount(at)) + added, 256);
    Extent(added, source->columnCount(at));
    // The proxy's row may be any of the source's: counted from the first.
    if (source->inherits("QStringListModel")) ListRows(source->rowCount(at), 0, added);
    ShiftedRows(source->rowCount(at), 0, added);
}

void SourceColumns(const QAbstractProxyModel& proxy, const QModelIndex& parent, qint64 added)
{
    OfModel(parent, &proxy);
    const QAbstractItemModel* source = proxy.sourceModel();
    if (!source) return;
    const QModelIndex at = proxy.mapToSource(parent);
    const qint64 rows = source->rowCount(at), columns = source->columnCount(at) + qMax<qint64>(0, added);
    if (added > 0) {
        Budget(columns, 4096);
        Extent(added, rows);
    }
    ColumnMoves(rows, columns);
}

int ListRows(qint64 size, qint64 row, qint64 n)
{
    if (n < 1 || row < 0 || row > size) return int(n);
    Budget(size + n, 256);
    AtMost(n, kMaxCells, "the rows inserted");
    AtMost(n * (size - row) + n * (n - 1) / 2, kMaxCells, "the rows' moves as they are inserted");
    return int(n);
}

int ShiftedRows(qint64 size, qint64 row, qint64 n)
{
    if (n >= 1 && row >= 0 && row <= size)
        AtMost(double(n) * qMax<qint64>(1, size - row), 16 * kMaxCells, "the rows shifted, times the rows after them");
    return int(n);
}

const QSize& ItemSize(const QSize& size)
{
    AtMost(size.width(), kWindowSide, "the item's width", "pixels");
    AtMost(size.height(), kWindowSide, "the item's height", "pixels");
    return size;
}

const QString& ItemText(const QString& text)
{
    AtMost(text.size(), kItemText, "the item's text", "characters");
    return text;
}

const QStringList& ItemTexts(const QStringList& texts)
{
    for (const QString& text : texts) ItemText(text);
    return texts;
}

const QVariant& ItemData(qint64 role, const QVariant& value)
{
    switch (role) {
    case Qt::SizeHintRole:
        ItemSize(value.toSize());
        break;
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A delegate draws what the value gives as a text (a byte array's
        // characters, a one-text list's text).
        ItemText(value.toString());
        break;
    case Qt::ToolTipRole: {
        const QString tip = value.toString();
        AtMost(tip.size(), 32767, "the item's tool tip", "characters");
        TipText(tip);
        break;
    }
    default:
        break;
    }
    return value;
}

int Stretches(const QBoxLayout& l, qint64 stretch, int replaced)
{
    qint64 sum = qAbs(stretch);
    for (int i = 0; i < l.count(); ++i)
        if (i != replaced) sum += qAbs(qint64(l.stretch(i)));
    AtMost(sum, INT_MAX, "the layout's stretch factors together");
    return int(stretch);
}

int Stretches(const QGridLayout& l, Qt::Orientation o, int replaced, qint64 stretch)
{
    const bool rows = o == Qt::Vertical;
    qint64 sum = qAbs(stretch);
    for (int i = 0, n = rows ? l.rowCount() : l.columnCount(); i < n; ++i)
        if (i != replaced) sum += qAbs(qint64(rows ? l.rowStretch(i) : l.columnStretch(i)));
    AtMost(sum, INT_MAX, "the grid's stretch factors together");
    return int(stretch);
}

int Stretches(const QStatusBar& bar, qint64 stretch)
{
    for (const QBoxLayout* box : bar.findChildren<QBoxLayout*>()) Stretches(*box, stretch);
    return int(stretch);
}

int SectionSizes(const QHeaderView& h, qint64 least, qint64 most)
{
    qint64 length = 0;
    for (int logical = 0; logical < h.count(); ++logical)
        if (!h.isSectionHidden(logical)) length += qBound(least, qint64(h.sectionSize(logical)), most);
    AtMost(length, INT_MAX, "the header's length", "pixels");
    return int(least);
}

int HeadersAtRoot(const QAbstractItemView& v, Qt::Orientation o)
{
    const auto* table = qobject_cast<const QTableView*>(&v);
    const QAbstractItemModel* model = v.model();
    if (!table || !model) return 0;
    const bool columns = o == Qt::Horizontal;
    const int sections = (columns ? table->horizontalHeader() : table->verticalHeader())->count();
    Require(sections <= (columns ? model->columnCount(v.rootIndex()) : model->rowCount(v.rootIndex())),
            "a header of the table has sections past its model's at the table's root (a header reset or given a root of its own)");
    return 0;
}

int ContentsCells(const QHeaderView& h)
{
    const qint64 sections = qint64(h.count()) - h.hiddenSectionCount();
    qint64 across = 0;
    // Qt asks the header's parent view for each section's size hint.
    const auto* view = qobject_cast<const QAbstractItemView*>(h.parent());
    // A row is measured across the columns, a column down the rows.
    if (view) HeadersAtRoot(*view, h.orientation() == Qt::Vertical ? Qt::Horizontal : Qt::Vertical);
    if (const QAbstractItemModel* model = view ? view->model() : nullptr) {
        const bool rows = h.orientation() == Qt::Vertical;  // each section a row: the cells across are columns
        across = rows ? model->columnCount(view->rootIndex()) : model->rowCount(view->rootIndex());
        // A table measures as many cells as the precision of its header along
        // them; a tree each column over its rows to the precision of its header.
        const QHeaderView* along = nullptr;
        if (const auto* table = qobject_cast<const QTableView*>(view))
            along = rows ? table->verticalHeader() : table->horizontalHeader();
        else if (const auto* tree = qobject_cast<const QTreeView*>(view); tree && !rows)
            along = tree->header();
        if (along && along->resizeContentsPrecision() > 0)
            across = qMin<qint64>(across, along->resizeContentsPrecision());
    }
    AtMost(sections * (1 + across), kMeasuredCells, "the cells measured to size the sections to their contents", "cells");
    return 0;
}

qint64 SectionBreadth(const QHeaderView& h)
{
    const QSize hint = h.sizeHint();
    return h.orientation() == Qt::Horizontal ? qMax(h.height(), hint.height()) : qMax(h.width(), hint.width());
}

void SortArrow(const QHeaderView& h, qint64 logical)
{
    if (logical < 0 || logical >= h.count()) return;
    const qint64 half = (h.orientation() == Qt::Horizontal ? SectionBreadth(h) : h.sectionSize(int(logical))) / 2;
    Pixels(half, half);
}

void SortArrow(const QAbstractItemView& v, qint64 column, bool shown)
{
    const QHeaderView* h = nullptr;
    if (const auto* tree = qobject_cast<const QTreeView*>(&v)) h = tree->header();
    else if (const auto* table = qobject_cast<const QTableView*>(&v)) h = table->horizontalHeader();
    if (h && (shown || h->isSortIndicatorShown())) SortArrow(*h, column < 0 ? h->sortIndicatorSection() : column);
}

int SectionArea(const QHeaderView& h, qint64 size, int logical)
{
    Pixels(size, SectionBreadth(h));
    // A vertical header's sort indicator is as large as its section is long.
    if (h.orientation() == Qt::Vertical && h.isSortIndicatorShown() && (logical < 0 || logical == h.sortIndicatorSection()))
        Pixels(size / 2, size / 2);
    return int(size);
}

void SectionsAcross(const QHeaderView& h, qint64 breadth, double grown, const QHash<int, qint64>& lengths)
{
    const int n = h.count();
    const bool across = h.orientation() == Qt::Horizontal;
    const int sorted = h.isSortIndicatorShown() ? h.sortIndicatorSection() : -1;
    qint64 widest = 0, widestNow = 0, sortedLength = 0;
    for (int i = 0; i < n; ++i) {
        if (h.isSectionHidden(i)) continue;
        const qint64 size = h.sectionSize(i);
        double sized = double(size);
        if (h.sectionResizeMode(i) == QHeaderView::ResizeToContents)
            sized = qMax(sized, double(lengths.value(i, 0))) * qMax(1.0, grown);
        // Not a number compares false: refused as well.
        AtMost(sized, double(kCoordinateMax), "a section sized to its contents", "pixels");
        widestNow = qMax(widestNow, size);
        widest = qMax(widest, qint64(sized));
        if (i == sorted) sortedLength = qint64(sized);
    }
    // A section the header does not have yet comes in its header's mode: as
    // its last section's, as far as can be seen (any, without sections).
    if (n == 0 || h.sectionResizeMode(n - 1) == QHeaderView::ResizeToContents)
        for (auto it = lengths.begin(); it != lengths.end(); ++it)
            if (it.key() >= n) widest = qMax(widest, it.value());
    const qint64 now = SectionBreadth(h);
    const bool sortedGrows = !across && sorted >= 0 && sortedLength > h.sectionSize(sorted);
    if (breadth <= now && widest <= widestNow && !sortedGrows) return;
    breadth = qMax(breadth, now);
    Pixels(widest, breadth);
    // The sort indicator: half the section across each way.
    if (sorted >= 0) {
        const qint64 half = (across ? breadth : sortedLength) / 2;
        Pixels(half, half);
    }
}

int SectionSize(const QHeaderView& h, int logical, qint64 size)
{
    if (size < 0 || size > kSectionMax) return int(size);
    const qint64 had = logical >= 0 && logical < h.count() ? h.sectionSize(logical) : 0;
    AtMost(qint64(h.length()) - had + size, INT_MAX, "the header's length", "pixels");
    return SectionArea(h, size, logical);
}

namespace {

// A header's length with n more sections at its default size (its least
// where larger: a stretched section or one sized to its contents takes that).
qint64 LengthWith(const QHeaderView& h, qint64 n)
{
    return qint64(h.length()) + qMax<qint64>(0, n) * qMax(h.defaultSectionSize(), h.minimumSectionSize());
}

// Whether proxy p shows its source's rows as columns and columns as rows.
bool Transposes(const QAbstractProxyModel* p)
{
    return p->inherits("QTransposeProxyModel");
}

// parent of model m as model `shown` shows it: m's own, or through the proxies
// from `shown` down to m (swapped: an odd number of them transpose); false
// where a proxy shows nothing of it (filtered).
bool ShownAs(const QAbstractItemModel* shown, const QAbstractItemModel* m, const QModelIndex& parent, QModelIndex* at,
             bool* swapped, int depth = 0)
{
    if (shown == m) {
        *at = parent;
        return true;
    }
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(shown);
    // A chain of proxies no script makes deeper; a loop of them ends here too.
    if (!proxy || depth >= 32 || !ShownAs(proxy->sourceModel(), m, parent, at, swapped, depth + 1)) return false;
    *swapped ^= Transposes(proxy);
    if (!at->isValid()) return true;
    *at = proxy->mapFromSource(*at);
    return at->isValid();
}

}  // namespace

void NewSections(const QAbstractItemModel* m, const QModelIndex& parent, qint64 rows, qint64 columns)
{
    if (!m || (rows <= 0 && columns <= 0)) return;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        QModelIndex at;
        bool swapped = false;
        if (!ShownAs(h->model(), m, parent, &at, &swapped) || at != h->rootIndex()) continue;
        AtMost(LengthWith(*h, (h->orientation() == Qt::Horizontal) != swapped ? columns : rows), INT_MAX,
               "a header's length with the new sections", "pixels");
    }
}

void NewSections(const QStandardItem& item, qint64 rows, qint64 columns)
{
    if (item.model()) NewSections(item.model(), item.index(), rows, columns);
}

namespace {

// The size a section of header h asks for with data(role) its data, as Qt
// sizes a section from its contents: a size hint as it is, else the text in
// the section's font made bold, within the margins.
QSize SectionContents(const QHeaderView& h, const std::function<QVariant(int)>& data)
{
    const QVariant hint = data(Qt::SizeHintRole);
    if (hint.isValid()) return hint.toSize();
    const QVariant f = data(Qt::FontRole);
    QFont font = f.isValid() && f.canConvert<QFont>() ? qvariant_cast<QFont>(f) : h.font();
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QSizeF extent = metrics.size(0, data(Qt::DisplayRole).toString());
    // Not a number compares false: refused as well.
    AtMost(extent.width(), kCoordinateMax, "the text's width", "pixels");
    AtMost(extent.height(), kCoordinateMax, "the text's height", "pixels");
    AtMost(metrics.height(), kCoordinateMax, "the font's height", "pixels");
    const int margins = 2 * h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
    return QSize(margins + qCeil(extent.width()), margins + qCeil(qMax(extent.height(), metrics.height())));
}

// Whether Qt reads section `logical` of h to size the header across: it
// samples its first and last hundred shown sections (a new one, past its
// count, is among the last).
bool Sampled(const QHeaderView& h, int logical, int* before, int* after)
{
    const int n = h.count();
    if (logical >= n) return true;
    if (*before < 0) {
        // The logical index of the 100th shown section from each end.
        *before = n;
        for (int i = 0, shown = 0; i < n; ++i)
            if (!h.isSectionHidden(i) && ++shown == 100) { *before = i; break; }
        *after = -1;
        for (int i = n - 1, shown = 0; i >= 0; --i)
            if (!h.isSectionHidden(i) && ++shown == 100) { *after = i; break; }
    }
    return logical <= *before || logical >= *after;
}

// Each header showing the given sections of model m in orientation o (through
// proxies, which may transpose them) given contents data(header, logical,
// role): SectionsAcross by what they ask for, measured where Qt reads them
// (the sections it samples for its breadth, those it sizes to their
// contents). A proxy may show a section elsewhere: its other data is read
// where the header has the same number (none where it has no such section).
template <typename Data>
void SectionsGiven(const QAbstractItemModel* m, const QVector<int>& sections, qint64 o, Data data)
{
    if (!m || sections.isEmpty()) return;
    const auto flipped = o == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        QModelIndex at;
        bool swapped = false;
        if (!ShownAs(h->model(), m, QModelIndex(), &at, &swapped)) continue;
        if (h->orientation() != (swapped ? flipped : Qt::Orientation(o))) continue;
        const bool across = h->orientation() == Qt::Horizontal;
        const int n = h->count();
        const bool newSized = n == 0 || h->sectionResizeMode(n - 1) == QHeaderView::ResizeToContents;
        qint64 measured = 0;
        int before = -1, after = -1;
        qint64 breadth = 0;
        QHash<int, qint64> lengths;
        for (const int logical : sections) {
            if (logical < n && h->isSectionHidden(logical)) continue;
            const bool sampled = Sampled(*h, logical, &before, &after);
            const bool sized = logical < n ? h->sectionResizeMode(logical) == QHeaderView::ResizeToContents : newSized;
            if (!sampled && !sized) continue;
            // Qt measures each section it sizes on every layout of the header.
            AtMost(++measured, kMeasuredSections, "the sections measured on each layout");
            const QSize asked = SectionContents(*h, [&](int role) { return data(*h, logical, role); });
            if (sampled) breadth = qMax<qint64>(breadth, across ? asked.height() : asked.width());
            if (sized) lengths.insert(logical, across ? asked.width() : asked.height());
        }
        SectionsAcross(*h, breadth, 1, lengths);
    }
}

// Sections from..to-1.
QVector<int> SectionRange(int from, int to)
{
    QVector<int> sections;
    for (int i = from; i < to; ++i) sections.append(i);
    return sections;
}

// The data model m has for a section of header h (a model is asked only of
// sections its header has).
QVariant ModelHeaderData(const QHeaderView& h, int logical, int role)
{
    return logical >= 0 && logical < h.count() ? h.model()->headerData(logical, h.orientation(), role) : QVariant();
}

}  // namespace

void HeaderData(const QAbstractItemModel* m, qint64 section, qint64 o, qint64 role, const QVariant& value)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::FontRole && role != Qt::SizeHintRole) return;
    if (section < 0 || section >= INT_MAX) return;
    SectionsGiven(m, {int(section)}, o, [&](const QHeaderView& h, int logical, int r) {
        const bool given = r == role || (r == Qt::DisplayRole && role == Qt::EditRole);
        return given ? value : ModelHeaderData(h, logical, r);
    });
}

void HeaderLabels(const QAbstractItemModel* m, qint64 o, const QStringList& labels)
{
    SectionsGiven(m, SectionRange(0, labels.size()), o, [&](const QHeaderView& h, int logical, int r) {
        return r == Qt::DisplayRole ? QVariant(labels.at(logical)) : ModelHeaderData(h, logical, r);
    });
}

void HeaderItemData(const QTreeWidgetItem& item, qint64 column, qint64 role, const QVariant& value)
{
    const QTreeWidget* t = item.treeWidget();
    if (t && t->headerItem() == &item) HeaderData(t->model(), column, Qt::Horizontal, role, value);
}

namespace {

// HeaderData for each section of model m whose header item in `owner` (a
// table widget, a standard item model) is `item`.
template <typename Owner, typename Item>
void HeaderItemSections(const Owner& owner, const QAbstractItemModel* m, const Item& item, qint64 role, const QVariant& value)
{
    for (int c = 0, n = owner.columnCount(); c < n; ++c)
        if (owner.horizontalHeaderItem(c) == &item) HeaderData(m, c, Qt::Horizontal, role, value);
    for (int r = 0, n = owner.rowCount(); r < n; ++r)
        if (owner.verticalHeaderItem(r) == &item) HeaderData(m, r, Qt::Vertical, role, value);
}

}  // namespace

void HeaderItemData(const QTableWidgetItem& item, qint64 role, const QVariant& value)
{
    const QTableWidget* t = item.tableWidget();
    if (t && item.row() < 0) HeaderItemSections(*t, t->model(), item, role, value);
}

void HeaderItemData(const QStandardItem& item, qint64 role, const QVariant& value)
{
    const QStandardItemModel* m = item.model();
    if (m && !item.parent() && !item.index().isValid()) HeaderItemSections(*m, m, item, role, value);
}

void HeaderItem(const QAbstractItemModel* m, qint64 section, qint64 o, const QTableWidgetItem* item)
{
    if (item && section >= 0 && section < INT_MAX)
        SectionsGiven(m, {int(section)}, o, [item](const QHeaderView&, int, int role) { return item->data(role); });
}

void HeaderItem(const QTreeWidget& t, const QTreeWidgetItem* item)
{
    if (item)
        SectionsGiven(t.model(), SectionRange(0, item->columnCount()), Qt::Horizontal,
                      [item](const QHeaderView&, int c, int role) { return item->data(c, role); });
}

void SortedCells(const QTableWidget& t, qint64 row, qint64 column)
{
    const QHeaderView* h = t.horizontalHeader();
    if (!t.isSortingEnabled() || !h) return;
    const int sorted = h->sortIndicatorSection();
    if (column >= 0 && column != sorted) return;
    // An inserted row moves the cells at row down; an emptied cell keeps those below it.
    for (qint64 r = qMax(row + (column >= 0 ? 1 : 0), qint64(0)); r < t.rowCount(); ++r)
        Require(!t.item(int(r), sorted), "a sorted column's item below would move while Qt sorts");
}

namespace {

const QAbstractItemModelPrivate& ModelPrivate(const QAbstractItemModel& m)
{
    return *static_cast<const QAbstractItemModelPrivate*>(QObjectPrivate::get(&m));
}

// The steps of one sort as Qt will run it. The walks stop once the count
// passes the limit: the guard's own reading stays within what it bounds.
class SortCount
{
public:
    bool Over() const { return m_steps > double(kSortWork); }
    void Spend(double steps) { m_steps += steps; }
    // A list of k siblings sorted: k log2 k comparisons, `each` steps apiece.
    void Compared(qint64 k, qint64 each)
    {
        if (k > 1) Spend(double(k) * std::log2(double(k)) * double(each));
    }
    // k rows of `columns` cells moved and compared.
    void Rows(qint64 k, qint64 columns, qint64 each)
    {
        Compared(k, each);
        Spend(double(k) * double(qMax<qint64>(columns, 1)) * kSortCellSteps);
    }
    void Check() const { AtMost(m_steps, double(kSortWork), "the sort's steps on the GUI thread"); }

private:
    double m_steps = 0;
};

// Qt sorts a tree level by level by calling itself.
constexpr int kSortDepth = 1024;

// A standard item's children sorted: Qt sorts an item's rows where it has the
// column, then the children of every cell it holds.
void StandardLevels(SortCount& n, const QStandardItem& top, int column)
{
    std::vector<std::pair<const QStandardItem*, int>> items{{&top, 0}};
    while (!items.empty() && !n.Over()) {
        const auto [item, depth] = items.back();
        items.pop_back();
        const int rows = item->rowCount(), columns = item->columnCount();
        if (column >= columns || rows == 0) continue;
        Below(depth, kSortDepth, "the depth of children sorted");
        // Rows without an item in the column are not compared: Qt puts them last.
        qint64 compared = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (const QStandardItem* child = item->child(r, c)) {
                    compared += c == column;
                    if (child->hasChildren()) items.push_back({child, depth + 1});
                }
        n.Compared(compared, kSortCompareSteps);
        n.Spend(double(rows) * columns * kSortCellSteps);
    }
}

// A tree widget's items sorted: each list of children, every column of the
// model moved with its row; climbing, the children's children as well.
void TreeLevels(SortCount& n, const QTreeWidgetItem& top, int columns, bool climb)
{
    std::vector<std::pair<const QTreeWidgetItem*, int>> items{{&top, 0}};
    while (!items.empty() && !n.Over()) {
        const auto [item, depth] = items.back();
        items.pop_back();
        const int rows = item->childCount();
        if (rows == 0) continue;
        Below(depth, kSortDepth, "the depth of children sorted");
        n.Rows(rows, columns, kSortCompareSteps);
        for (int r = 0; climb && r < rows && !n.Over(); ++r)
            if (const QTreeWidgetItem* child = item->child(r); child->childCount() > 0) items.push_back({child, depth + 1});
    }
}

// A sort-filter proxy sorts the rows of every source parent it has mapped:
// which those are Qt does not tell, so every parent of the source that has
// children counts (a model that reads files to tell: its root alone). Each
// comparison reads both rows' data through the source.
void ProxyLevels(SortCount& n, const QSortFilterProxyModel& p, qint64 column)
{
    const QAbstractItemModel* source = p.sourceModel();
    if (!source) return;
    const qint64 each = column >= 0 ? kSortProxyCompareSteps : 0;
    const bool walk = !source->inherits("QDirModel") && !source->inherits("QFileSystemModel");
    std::vector<std::pair<QModelIndex, int>> parents{{QModelIndex(), 0}};
    while (!parents.empty() && !n.Over()) {
        const auto [parent, depth] = parents.back();
        parents.pop_back();
        const int rows = source->rowCount(parent);
        if (rows == 0) continue;
        n.Rows(rows, 1, each);
        if (!walk || depth >= kSortDepth) continue;
        for (int r = 0; r < rows && !n.Over(); ++r) {
            const QModelIndex child = source->index(r, 0, parent);
            if (source->hasChildren(child) && !source->canFetchMore(child)) parents.push_back({child, depth + 1});
        }
    }
}

// What a sort's layout change sets going around model m: Qt updates m's
// persistent indexes; every view over m, or over proxies of it, has its
// selection kept through persistent indexes (a sort moves whole rows: one a
// selected row of each range) and a header its hidden sections; each of
// those proxies maps its rows anew (and sorts them again where it sorts), its
// own persistent indexes updated. Where m is reset to `anew` rows, the
// proxies over it map that many, those no view shows among them, and no
// index, selection or hidden section is kept through it (Qt drops them).
void SortListeners(SortCount& n, const QAbstractItemModel& m, qint64 anew = -1)
{
    const bool reset = anew >= 0;
    if (!reset) n.Spend(double(ModelPrivate(m).persistent.indexes.size()) * kSortIndexSteps);
    QSet<const QObject*> seen;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* view = qobject_cast<const QAbstractItemView*>(w);
        if (!view || !view->model()) continue;
        std::vector<const QAbstractProxyModel*> chain;
        const QAbstractItemModel* at = view->model();
        // A view's model, or a proxy's source, may be one another thread
        // holds or one gone: only models alive here are followed.
        for (int depth = 0; at && at != &m && depth < 32; ++depth) {
            if (!ObjectLivesHere(at)) break;
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at);
            if (proxy) chain.push_back(proxy);
            at = proxy ? proxy->sourceModel() : nullptr;
        }
        if (at != &m) continue;
        if (const QItemSelectionModel* s = view->selectionModel(); s && !reset && !seen.contains(s)) {
            seen.insert(s);
            for (const QItemSelectionRange& range : s->selection())
                n.Spend(double(range.height()) * 2 * kSortIndexSteps);
        }
        if (const auto* h = qobject_cast<const QHeaderView*>(view); h && !reset)
            n.Spend(double(h->hiddenSectionCount()) * (kSortIndexSteps + double(h->count()) / kSortSectionsAStep));
        for (const QAbstractProxyModel* proxy : chain) {
            if (seen.contains(proxy)) continue;
            seen.insert(proxy);
            const QAbstractItemModel* source = proxy->sourceModel();
            const qint64 rows = reset && source == &m ? anew : source ? source->rowCount() : 0;
            const auto* sorting = qobject_cast<const QSortFilterProxyModel*>(proxy);
            n.Rows(rows, 1, sorting && sorting->sortColumn() >= 0 ? kSortProxyCompareSteps : 0);
            if (!reset) n.Spend(double(ModelPrivate(*proxy).persistent.indexes.size()) * kSortIndexSteps);
        }
    }
    if (!reset) return;
    // A reset reaches the proxies no view shows as well: each that sorts
    // maps and sorts the rows at once (measured, dynamic or not); those
    // further along a chain at most as many.
    for (QObject* o : ObjectsHere(QSortFilterProxyModel::staticMetaObject)) {
        const auto* proxy = static_cast<const QSortFilterProxyModel*>(o);
        if (seen.contains(proxy) || proxy->sortColumn() < 0) continue;
        const QAbstractItemModel* at = proxy->sourceModel();
        for (int depth = 0; at && at != &m && depth < 32; ++depth) {
            const auto* next = ObjectLivesHere(at) ? qobject_cast<const QAbstractProxyModel*>(at) : nullptr;
            at = next ? next->sourceModel() : nullptr;
        }
        if (at != &m) continue;
        seen.insert(proxy);
        n.Rows(anew, 1, kSortProxyCompareSteps);
    }
}

// A sort of model m counted in n: its own steps within the limit (checked
// first, so that a refused sort does not walk the application's views), then
// with what follows m.
void Checked(SortCount& n, const QAbstractItemModel* m)
{
    n.Check();
    if (!m) return;
    SortListeners(n, *m);
    n.Check();
}

// The item widget whose own model m is, or null.
template <class W>
const W* WidgetOf(const QAbstractItemModel& m)
{
    const auto* w = qobject_cast<const W*>(m.QObject::parent());
    return w && w->model() == &m ? w : nullptr;
}

}  // namespace

void SortWork(const QAbstractItemModel* m, qint64 column)
{
    if (!m) return;
    const int c = int(qBound<qint64>(-1, column, INT_MAX));
    SortCount n;
    if (const auto* standard = qobject_cast<const QStandardItemModel*>(m)) {
        if (c >= 0) StandardLevels(n, *standard->invisibleRootItem(), c);
    } else if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(m)) {
        ProxyLevels(n, *proxy, c);
    } else if (qobject_cast<const QStringListModel*>(m)) {
        n.Rows(m->rowCount(), 1, kSortTextCompareSteps);
    } else if (const auto* table = WidgetOf<QTableWidget>(*m)) {
        // Every cell moves, its index listed before and after.
        const int rows = table->rowCount(), columns = table->columnCount();
        Budget(qint64(rows) * columns, kSortCellBytes);
        // Rows without an item in the column are not compared: Qt puts them last.
        qint64 compared = 0;
        for (int r = 0; c >= 0 && c < columns && r < rows; ++r) compared += table->item(r, c) != nullptr;
        n.Compared(compared, kSortCompareSteps);
        n.Spend(double(rows) * columns * kSortCellSteps);
    } else if (const auto* tree = WidgetOf<QTreeWidget>(*m)) {
        if (c >= 0 && c < tree->columnCount()) TreeLevels(n, *tree->invisibleRootItem(), tree->columnCount(), true);
    } else if (const auto* list = WidgetOf<QListWidget>(*m)) {
        if (c == 0) n.Rows(list->count(), 1, kSortCompareSteps);
    }
    Checked(n, m);
}

void SortWork(const QHeaderView& h, qint64 section)
{
    const QObject* view = h.parent();
    const auto* table = qobject_cast<const QTableView*>(view);
    const auto* tree = qobject_cast<const QTreeView*>(view);
    if ((table && table->isSortingEnabled() && table->horizontalHeader() == &h) ||
        (tree && tree->isSortingEnabled() && tree->header() == &h))
        SortWork(h.model(), section);
}

void SortWork(const QAbstractItemView& v)
{
    const QHeaderView* h = nullptr;
    if (const auto* tree = qobject_cast<const QTreeView*>(&v)) h = tree->header();
    else if (const auto* table = qobject_cast<const QTableView*>(&v)) h = table->horizontalHeader();
    if (h) SortWork(v.model(), h->sortIndicatorSection());
}

void SortWork(const QStandardItem& item, qint64 column)
{
    if (column < 0) return;
    SortCount n;
    StandardLevels(n, item, int(qMin<qint64>(column, INT_MAX)));
    Checked(n, item.model());
}

void SortWork(const QTreeWidgetItem& item, qint64)
{
    // An item outside a tree widget sorts nothing; the tree's own sorts only
    // the item's children.
    const QTreeWidget* tree = item.treeWidget();
    if (!tree) return;
    SortCount n;
    TreeLevels(n, item, tree->columnCount(), false);
    Checked(n, tree->model());
}

void RefilteredSort(const QSortFilterProxyModel& p)
{
    const QAbstractItemModel* source = p.sourceModel();
    const int column = p.sortColumn();
    if (!source || column < 0 || column >= source->columnCount()) return;
    if (p.filterRegExp().isEmpty() && p.filterRegularExpression().pattern().isEmpty()) return;
    const qint64 rows = source->rowCount();
    SortCount all;
    all.Rows(rows, 1, kSortProxyCompareSteps);
    if (!all.Over()) return;
    SortCount n;
    n.Rows(rows - p.rowCount(), 1, kSortProxyCompareSteps);
    n.Check();
}

namespace {

// A plain proxy's answer for one source row, asked without mapping any.
class FilterProbe : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::filterAcceptsRow;
};

// A proxy's own order (a subclass's too), reached through its base.
struct OrderProbe : QSortFilterProxyModel {
    using QSortFilterProxyModel::lessThan;
};

// The filter settings of p on probe f, before f has a source: with none
// nothing is mapped as they change.
void CopyFilter(QSortFilterProxyModel& f, const QSortFilterProxyModel& p)
{
    f.setFilterKeyColumn(p.filterKeyColumn());
    f.setFilterRole(p.filterRole());
    if (!p.filterRegExp().isEmpty()) f.setFilterRegExp(p.filterRegExp());
    else f.setFilterRegularExpression(p.filterRegularExpression());
    f.setFilterCaseSensitivity(p.filterCaseSensitivity());
}

// Whether p answers its filter as a plain proxy does: its own class, or a
// subclass keeping Qt's filterAcceptsRow (one overriding only its order or
// data). The override is told by the virtual table's slot, where the
// Itanium C++ ABI keeps it, against probe f's, which keeps Qt's.
bool PlainFilter(const QSortFilterProxyModel& p, const FilterProbe& f)
{
    if (p.isRecursiveFilteringEnabled()) return false;
    // A subclass without its own meta-object has its base's: the class
    // alone does not tell.
#if defined(__GNUC__) && !defined(_WIN32)
    bool (QSortFilterProxyModel::*answer)(int, const QModelIndex&) const = &FilterProbe::filterAcceptsRow;
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    } member;
    static_assert(sizeof(member) == sizeof(answer));
    std::memcpy(&member, &answer, sizeof member);
    // A virtual member is its byte offset in the table plus one.
    if (!(member.ptr & 1) || member.adjust != 0) return false;
    const std::size_t slot = (member.ptr - 1) / sizeof(void*);
    const void* const* own = nullptr;
    const void* const* plain = nullptr;
    std::memcpy(&own, static_cast<const void*>(&p), sizeof own);
    std::memcpy(&plain, static_cast<const void*>(&f), sizeof plain);
    return own && plain && own[slot] == plain[slot];
#else
    return p.metaObject() == &QSortFilterProxyModel::staticMetaObject;
#endif
}

bool SameFilter(const QSortFilterProxyModel& f, const QSortFilterProxyModel& p)
{
    return f.filterKeyColumn() == p.filterKeyColumn() && f.filterRole() == p.filterRole() &&
           f.filterRegExp() == p.filterRegExp() && f.filterRegularExpression() == p.filterRegularExpression() &&
           f.filterCaseSensitivity() == p.filterCaseSensitivity();
}

// The rows each run moves besides p's mapping: each view over p, and each
// proxy between, moves as many rows as p shows.
qint64 RunListeners(const QSortFilterProxyModel& p)
{
    qint64 n = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* view = qobject_cast<const QAbstractItemView*>(w);
        if (!view || !view->model()) continue;
        const QAbstractItemModel* at = view->model();
        qint64 hops = 1;
        for (int depth = 0; at && at != &p && depth < 32; ++depth, ++hops) {
            const auto* proxy = ObjectLivesHere(at) ? qobject_cast<const QAbstractProxyModel*>(at) : nullptr;
            at = proxy ? proxy->sourceModel() : nullptr;
        }
        if (at == &p) n += hops;
    }
    return n;
}

}  // namespace

void RefilteredRuns(const QSortFilterProxyModel& p, const std::function<void(QSortFilterProxyModel&)>& change)
{
    QAbstractItemModel* source = p.sourceModel();
    if (!source || !ObjectLivesHere(source)) return;
    FilterProbe f;
    CopyFilter(f, p);
    change(f);
    // The same filter again: every row keeps its answer.
    if (SameFilter(f, p)) return;
    const qint64 rows = source->rowCount();
    const qint64 views = RunListeners(p);
    // Qt reads each source row's answer once, whatever the runs.
    const double reads = double(rows) * kPlacingReadSteps;
    const auto steps = [&](double runs, double shown) {
        return reads + runs * (double(rows) + double(views) * shown);
    };
    // At most a run a row each way: within the limit, nothing to read.
    if (steps(2 * (double(rows) + 1), double(rows)) <= double(kPlacingWork)) return;
    const char* what = "the steps of placing the rows another filter hides or shows on the GUI thread";
    // The reading below is Qt's own: not begun past the limit.
    AtMost(reads, double(kPlacingWork), what);
    const bool plain = PlainFilter(p, f);
    // With no filter a plain proxy shows every row; mapped anew where it
    // sorts, that is a sort of them all: past its limit, not read.
    SortCount all;
    all.Rows(rows, 1, p.sortColumn() >= 0 ? kSortProxyCompareSteps : 0);
    const bool unfiltered = p.filterRegExp().isEmpty() && p.filterRegularExpression().pattern().isEmpty();
    if (!plain || p.columnCount() <= 0 || (unfiltered && all.Over())) {
        const double shown = unfiltered && plain ? double(rows) : double(p.rowCount());
        const double hidden = unfiltered && plain ? 0 : double(rows) - shown;
        // A run taken out ends at a row kept; a run put in holds a hidden row.
        const double bound = std::ceil(shown / 2) + std::min(hidden, shown + 1);
        AtMost(steps(bound, double(rows)), double(kPlacingWork), what);
        return;
    }
    // p's rows in its order, and the new filter's answer for every source row.
    const int shown = p.rowCount();
    Budget(rows + shown, qint64(sizeof(int)) + 2);
    std::vector<int> proxyToSource(size_t(shown), -1);
    std::vector<char> mapped(size_t(rows), 0), accepts(size_t(rows), 0);
    for (int i = 0; i < shown; ++i) {
        const int r = p.mapToSource(p.index(i, 0)).row();
        proxyToSource[size_t(i)] = r;
        if (r >= 0 && r < rows) mapped[size_t(r)] = 1;
    }
    f.setSourceModel(source);
    for (qint64 r = 0; r < rows; ++r) accepts[size_t(r)] = f.filterAcceptsRow(int(r), QModelIndex());
    const double shownAfter = double(std::count(accepts.begin(), accepts.end(), 1));
    const double each = double(rows) + double(views) * std::max(double(shown), shownAfter);
    const auto over = [&](qint64 runs) { return reads + double(runs) * each > double(kPlacingWork); };
    // Taken out: runs of consecutive rows of p the new filter hides.
    qint64 runs = 0;
    std::vector<int> kept;
    kept.reserve(size_t(shown));
    bool inRun = false;
    for (int r : proxyToSource) {
        const bool stays = r >= 0 && r < rows && accepts[size_t(r)];
        if (stays) kept.push_back(r);
        runs += !stays && !inRun;
        inRun = !stays;
    }
    // Put in: the rows shown anew, sorted as Qt sorts them, then placed run
    // by run as Qt finds each run's place among the rows kept.
    std::vector<int> anew;
    for (qint64 r = 0; r < rows; ++r)
        if (accepts[size_t(r)] && !mapped[size_t(r)]) anew.push_back(int(r));
    int column = p.sortColumn();
    if (column >= 0 && shown > 0) column = p.mapToSource(p.index(0, column)).column();
    // Sorting the rows shown anew compares them: not begun past the limit.
    if (anew.empty() || (column >= 0 && over(runs))) {
        AtMost(reads + double(runs) * each, double(kPlacingWork), what);
        return;
    }
    const bool ascending = p.sortOrder() == Qt::AscendingOrder;
    bool (QSortFilterProxyModel::*lessThan)(const QModelIndex&, const QModelIndex&) const = &OrderProbe::lessThan;
    const auto before = [&](int a, int b) {
        const QModelIndex l = source->index(a, column), r = source->index(b, column);
        return ascending ? (p.*lessThan)(l, r) : (p.*lessThan)(r, l);
    };
    if (column >= 0) std::stable_sort(anew.begin(), anew.end(), before);
    else if (!ascending) std::stable_sort(anew.begin(), anew.end(), std::greater<int>());
    const bool compare = column >= 0 && p.dynamicSortFilter();
    const auto precedes = [&](int a, int b) { return compare ? before(a, b) : a < b; };
    int low = 0;
    // Comparing is what costs here: counted past the limit, it stops.
    for (size_t at = 0; at < anew.size() && !(compare && over(runs));) {
        ++runs;
        const int first = anew[at++];
        int high = int(kept.size()) - 1;
        while (low <= high) {
            const int mid = low + (high - low) / 2;
            if (precedes(first, kept[size_t(mid)])) high = mid - 1;
            else low = mid + 1;
        }
        if (size_t(low) >= kept.size()) break;
        while (at < anew.size() && !precedes(kept[size_t(low)], anew[at])) ++at;
    }
    AtMost(reads + double(runs) * each, double(kPlacingWork), what);
}

void SortedAnew(const QAbstractItemModel* m, qint64 rows)
{
    if (!m) return;
    SortCount n;
    SortListeners(n, *m, qMax<qint64>(rows, 0));
    n.Check();
}

const QModelIndex& RootSections(const QHeaderView* h, const QModelIndex& root)
{
    const QAbstractItemModel* m = h ? h->model() : nullptr;
    if (!m || root == h->rootIndex() || (root.isValid() && root.model() != m)) return root;
    const qint64 count = h->orientation() == Qt::Horizontal ? m->columnCount(root) : m->rowCount(root);
    AtMost(LengthWith(*h, count - h->count()), INT_MAX, "the header's length with the new root's sections", "pixels");
    return root;
}

void RefilteredSections(const QAbstractProxyModel& p)
{
    const QAbstractItemModel* source = p.sourceModel();
    if (!source) return;
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* h = qobject_cast<const QHeaderView*>(w);
        if (!h || !h->model()) continue;
        // Only a header over p, or over proxies of it: another's root is not
        // mapped (its proxies' state is none of this call's).
        const QAbstractItemModel* over = h->model();
        for (int depth = 0; over && over != &p && depth < 32; ++depth) {
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(over);
            over = proxy ? proxy->sourceModel() : nullptr;
        }
        if (over != &p) continue;
        // The header's root as an index of p, through the proxies down to p.
        QModelIndex at = h->rootIndex();
        const QAbstractItemModel* m = h->model();
        bool swapped = false;
        for (int depth = 0; m != &p && at.isValid() == h->rootIndex().isValid() && depth < 32; ++depth) {
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m);
            if (!proxy) break;
            swapped ^= Transposes(proxy);
            at = proxy->mapToSource(at);
            m = proxy->sourceModel();
        }
        // p's rows are the header's sections: a vertical header's, or a
        // horizontal one's through proxies that transpose them.
        if (m != &p || at.isValid() != h->rootIndex().isValid() || (h->orientation() == Qt::Vertical) == swapped) continue;
        AtMost(LengthWith(*h, qint64(source->rowCount(p.mapToSource(at))) - p.rowCount(at)), INT_MAX,
               "a header's length with the new sections", "pixels");
    }
}

QTreeWidgetItem* HeaderColumns(const QTreeWidget& t, QTreeWidgetItem* item)
{
    if (!item) return item;
    try {
        NewSections(t.model(), QModelIndex(), 0, qint64(item->columnCount()) - t.columnCount());
    } catch (...) {
        Orphan(item);
        throw;
    }
    return item;
}

namespace {

// The view of a combo box's popup (inside the popup's container).
bool ComboPopupView(const QWidget* v)
{
    const QWidget* container = v->parentWidget();
    return container && container->inherits("QComboBoxPrivateContainer") && qobject_cast<const QComboBox*>(container->parentWidget());
}

// Whether view v gives delegate d some of its rows or columns. Qt keeps
// those delegates in maps of its own, which no public member lists (Qt
// exports no type information of the view's private class to check).
__attribute__((no_sanitize("vptr"))) bool CellsUse(const QAbstractItemView& v, const QAbstractItemDelegate* d)
{
    const auto& p = *static_cast<const QAbstractItemViewPrivate*>(QObjectPrivate::get(&v));
    for (const auto& maps : {&p.rowDelegates, &p.columnDelegates})
        for (const QPointer<QAbstractItemDelegate>& used : *maps)
            if (used == d) return true;
    return false;
}

}  // namespace

// Qt exports no type information of the view's private class to check.
__attribute__((no_sanitize("vptr"))) void OwnItemsLayout(const QAbstractItemView& v, const QMetaObject& level)
{
    if (!v.metaObject()->inherits(&QTreeView::staticMetaObject) || level.inherits(&QTreeView::staticMetaObject)) return;
    Require(!static_cast<const QAbstractItemViewPrivate*>(QObjectPrivate::get(&v))->delayedPendingLayout,
            "the tree view's layout is still pending");
}

namespace {

// A view's states, which Qt declares for its views only.
struct ViewStates : QAbstractItemView {
    static constexpr State kCollapsing = CollapsingState;
};

}  // namespace

// Qt exports no type information of the view's private class to check.
__attribute__((no_sanitize("vptr"))) void RowsLaidOut(const QAbstractSlider& s)
{
    // A scroll area's bars live in containers of its own.
    const QWidget* container = s.parentWidget();
    auto* view = qobject_cast<QTreeView*>(container ? container->parentWidget() : nullptr);
    if (!view || view->verticalScrollBar() != &s) return;
    // Qt's own run of a posted layout (its tree's layout stops the pending one).
    const auto& p = *static_cast<const QAbstractItemViewPrivate*>(QObjectPrivate::get(view));
    // (Not while it collapses a row: Qt waits then too.)
    if (p.delayedPendingLayout && p.state != ViewStates::kCollapsing) view->doItemsLayout();
}

QAbstractItemDelegate* ViewDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d)
{
    if (!d) return d;
    // A view reads its delegates unwatched (its rows' and columns' to paint,
    // its own to measure): one deleted with a widget the view is not inside
    // would leave it reading nothing. (The one it has is no new risk.)
    for (const QObject* o = d->parent(); o && d != v.itemDelegate(); o = o->parent()) {
        if (!o->isWidgetType()) continue;
        Require(o == &v || Inside(&v, o), "the delegate belongs to a widget the view is not inside");
        break;
    }
    // A combo box deletes its popup's delegate: none a row or column of the
    // popup or any role in another view uses.
    const bool popup = ComboPopupView(&v);
    Require(!popup || !CellsUse(v, d), "a combo box's popup would delete the delegate its cells use");
    for (QWidget* w : QApplication::allWidgets()) {
        const auto* other = qobject_cast<const QAbstractItemView*>(w);
        if (!other || other == &v) continue;
        if (other->itemDelegate() == d)
            Require(!popup && !ComboPopupView(other), "a combo box's popup would delete the delegate another view uses");
        else if (popup) Require(!CellsUse(*other, d), "a combo box's popup would delete the delegate another view's cells use");
    }
    return d;
}

QAbstractItemDelegate* CellDelegate(const QAbstractItemView& v, QAbstractItemDelegate* d)
{
    Require(!ViewDelegate(v, d) || d != v.itemDelegate() || !ComboPopupView(&v),
            "the combo box's popup would delete its own delegate");
    return d;
}

void DefaultSection(const QHeaderView& s, int size)
{
    (void)(size < 0 || size > kSectionMax || (SectionSizes(s, qBound(qint64(s.minimumSectionSize()), qint64(size), qint64(s.maximumSectionSize())), qBound(qint64(s.minimumSectionSize()), qint64(size), qint64(s.maximumSectionSize()))), SectionArea(s, size)));
}
namespace {

// Qt::MatchRegExp, deprecated in Qt 5.15 but still searched with.
constexpr int kMatchRegExp = 4;

qint64 Add(qint64 a, qint64 b) { return a > kMatchWork || b > kMatchWork ? kMatchWork + 1 : a + b; }

// A search counted as Qt will run it (QAbstractItemModel::match), each cell's
// text read as Qt reads it; refused once its steps pass kMatchWork.
class MatchWalk
{
public:
    MatchWalk(const QAbstractItemModel& model, int role, const QVariant& value, Qt::MatchFlags flags)
        : m_model(model), m_role(role), m_flags(flags), m_type(int(flags) & 0xF)
    {
        m_text = value.userType() == QMetaType::QRegularExpression ? value.toRegularExpression().pattern() : value.toString();
        const Qt::CaseSensitivity cs = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // A wildcard or QRegExp pattern must match a whole text; a regular
        // expression is looked for in it.
        if (m_type == Qt::MatchWildcard) m_pattern.reset(new PatternSteps(QRegExp(m_text, cs, QRegExp::Wildcard)));
        if (m_type == kMatchRegExp) m_pattern.reset(new PatternSteps(QRegExp(m_text, cs, QRegExp::RegExp)));
        if (m_type == Qt::MatchRegularExpression) m_pattern.reset(new PatternSteps(QRegExp(m_text, cs, QRegExp::RegExp2)));
    }

    void From(const QModelIndex& start, int depth = 0)
    {
        // Qt goes down the children by calling itself.
        Below(depth, 1024, "the depth of children searched");
        const QModelIndex p = m_model.parent(start);
        const int column = start.column();
        int from = start.row(), to = m_model.rowCount(p);
        for (int round = 0; round < (m_flags & Qt::MatchWrap ? 2 : 1); ++round) {
            for (int r = from; r < to; ++r) {
                Spend(1);
                const QModelIndex idx = m_model.index(r, column, p);
                if (!idx.isValid()) continue;
                Cell(idx);
                if (!(m_flags & Qt::MatchRecursive)) continue;
                const QModelIndex parent = column != 0 ? idx.sibling(idx.row(), 0) : idx;
                if (m_model.hasChildren(parent)) From(m_model.index(0, column, parent), depth + 1);
            }
            from = 0;
            to = start.row();
        }
    }

private:
    void Spend(qint64 steps)
    {
        m_steps = Add(m_steps, steps);
        AtMost(m_steps, kMatchWork, "the search's steps over the cells");
    }
    void Cell(const QModelIndex& idx)
    {
        const QString t = m_model.data(idx, m_role).toString();
        const qint64 n = t.size(), m = m_text.size();
        qint64 steps = Add(kCellSteps, n);
        if (m_pattern)
            steps = Add(steps, Add(m_type == Qt::MatchRegularExpression ? 0 : kPatternSteps,
                                   m_pattern->In(t, m_type == Qt::MatchRegularExpression)));
        else if (m_type == Qt::MatchContains && m > 5 && n >= m)
            steps = Add(steps, qMin((n - m + 1), kMatchWork) * qMin(m, qint64(1) << 20));
        Spend(steps);
    }

    const QAbstractItemModel& m_model;
    int m_role;
    Qt::MatchFlags m_flags;
    int m_type;
    QString m_text;
    std::unique_ptr<PatternSteps> m_pattern;
    qint64 m_steps = 0;
};

}  // namespace

void Matched(const QAbstractItemModel* model, const QModelIndex& start, int role, const QVariant& value, int hits,
             Qt::MatchFlags flags)
{
    if (!model || hits == 0) return;
    MatchWalk(*model, role, value, flags).From(start);
}

void FoundItems(const QListWidget& w, const QString& text, Qt::MatchFlags flags)
{
    Matched(w.model(), w.model()->index(0, 0), Qt::DisplayRole, text, -1, flags);
}

void FoundItems(const QTableWidget& w, const QString& text, Qt::MatchFlags flags)
{
    // One walk for every column: their steps count together.
    const QAbstractItemModel* model = w.model();
    MatchWalk walk(*model, Qt::DisplayRole, text, flags);
    for (int column = 0; column < w.columnCount(); ++column) walk.From(model->index(0, column));
}

void FoundItems(const QTreeWidget& w, const QString& text, Qt::MatchFlags flags, int column)
{
    Matched(w.model(), w.model()->index(0, column), Qt::DisplayRole, text, -1, flags);
}

}  // namespace kvqt::members
