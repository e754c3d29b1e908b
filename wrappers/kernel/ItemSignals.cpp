// Following a holder's model: its signals put rows and columns in the index
// as they come and drop them as they go, all of it at a reset, so that an
// item a followed holder gains is found by the first call that names it.
//
// From the holder's second search on, its model's signals keep the index in
// step. Rows that moved are found again by the next call that misses them.
#include "ItemSignals.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ItemIndex.h"
#include "ObjectThreads.h"

namespace kvqt::members::owners {

namespace {

// The model whose signals keep a holder's items in step.
QAbstractItemModel* ModelOf(const Holder& h) noexcept
{
    if (h.kind == ItemKind::Standard) return static_cast<QStandardItemModel*>(h.object.data());
    if (Unsignalled(h.kind)) return nullptr;
    return static_cast<QAbstractItemView*>(h.object.data())->model();
}

// The connections made to holders' models: dropped with their holder, and
// all of them when the plug-in goes (their code is the plug-in's).
struct Watches {
    std::mutex lock;
    std::unordered_map<const Holder*, std::vector<QMetaObject::Connection>> made;
    bool closed = false;

    void Drop(const Holder* h)
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = made.find(h);
        if (it == made.end()) return;
        for (const QMetaObject::Connection& c : it->second) QObject::disconnect(c);
        made.erase(it);
    }
    ~Watches()
    {
        std::lock_guard<std::mutex> hold(lock);
        closed = true;
        for (auto& [h, connections] : made)
            for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
        made.clear();
    }
};
Watches g_watches;

// Whether a signal of h's model is followed: only on the application's
// thread, where the index is kept, and while h lives.
bool Following(const Holder& h)
{
    return OnApplicationThreadNow() && Here(h.object);
}

// Drops item and the items under it from what the index has from h.
void EraseBelow(KindIndex& index, const Holder& h, const void* item)
{
    std::vector<const void*> left{item};
    while (!left.empty()) {
        const void* at = left.back();
        left.pop_back();
        index.places.Erase(at, h.number);
        if (h.kind == ItemKind::Tree) {
            for (const QTreeWidgetItem* child : KeptChildren(*static_cast<const QTreeWidgetItem*>(at)))
                left.push_back(child);
        } else if (h.kind == ItemKind::Standard) {
            auto* s = static_cast<const QStandardItem*>(at);
            for (int r = 0, rows = s->rowCount(), columns = s->columnCount(); r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (const QStandardItem* child = s->child(r, c)) left.push_back(child);
        }
    }
}

bool SamePlace(const Place& a, const Place& b) noexcept
{
    return a.parent == b.parent && a.holder == b.holder && a.slot == b.slot && a.row == b.row &&
           a.column == b.column && a.upRow == b.upRow;
}

// The items in rows r0..r1 and columns c0..c1 under parent (an index of h's
// model, in the signal that names it), put in the index as they come or
// dropped with the items under them as they go. Only items the model holds
// at that moment are read.
void Span(KindIndex& index, Holder& h, const QModelIndex& parent, int r0, int r1, int c0, int c1, bool come)
{
    auto note = [&](const void* item, const Place& place) {
        if (!item) return;
        if (!come) return EraseBelow(index, h, item);
        const Place* was = index.places.Find(item);
        if (!was || !SamePlace(*was, place)) Put(index, h, item, place);
    };
    QObject* o = h.object.data();
    switch (h.kind) {
    case ItemKind::List: {
        auto* list = static_cast<QListWidget*>(o);
        for (int r = r0, last = std::min(r1, list->count() - 1); r <= last && c0 == 0; ++r)
            note(list->item(r), PlaceIn(h, nullptr, r, 0, Slot::Cell));
        break;
    }
    case ItemKind::Table: {
        auto* table = static_cast<QTableWidget*>(o);
        const int rows = std::min(r1, table->rowCount() - 1), columns = std::min(c1, table->columnCount() - 1);
        for (int r = r0; r <= rows; ++r)
            for (int c = c0; c <= columns; ++c) note(table->item(r, c), PlaceIn(h, nullptr, r, c, Slot::Cell));
        break;
    }
    case ItemKind::Tree: {
        // The model's index names its item. Its children are read as Qt keeps
        // them: child() would sort a tree that sorts itself, inside the signal.
        auto* up = parent.isValid() ? static_cast<const QTreeWidgetItem*>(parent.internalPointer())
                                    : static_cast<QTreeWidget*>(o)->invisibleRootItem();
        const auto& children = KeptChildren(*up);
        const int upRow = parent.isValid() && !up->parent() ? parent.row() : -1;
        for (int r = r0, last = std::min(r1, children.size() - 1); r <= last && c0 == 0; ++r)
            note(children.at(r), PlaceIn(h, up, r, 0, Slot::Cell, upRow));
        break;
    }
    case ItemKind::Standard: {
        auto* model = static_cast<QStandardItemModel*>(o);
        const QStandardItem* up = parent.isValid() ? model->itemFromIndex(parent) : model->invisibleRootItem();
        if (!up) break;
        const int upRow = parent.isValid() && !up->parent() && parent.column() == 0 ? parent.row() : -1;
        const int rows = std::min(r1, up->rowCount() - 1), columns = std::min(c1, up->columnCount() - 1);
        for (int r = r0; r <= rows; ++r)
            for (int c = c0; c <= columns; ++c) note(up->child(r, c), PlaceIn(h, up, r, c, Slot::Cell, upRow));
        break;
    }
    default:
        break;
    }
}

// Cells a change of data names, put anew where a table or standard model
// replaced an item by it; a wide change is left to the next call that misses.
constexpr int kChangedCells = 64;

}  // namespace

void Follow(KindIndex& index, Holder& h)
{
    QAbstractItemModel* model = ModelOf(h);
    if (!model) return;
    std::lock_guard<std::mutex> hold(g_watches.lock);
    if (g_watches.closed) return;
    auto& made = g_watches.made[&h];
    KindIndex* in = &index;
    Holder* held = &h;
    // Not put, the item is looked for by the next call that names it.
    auto span = [in, held](const QModelIndex& parent, int r0, int r1, int c0, int c1, bool come) {
        if (!Following(*held)) return;
        try {
            Span(*in, *held, parent, r0, r1, c0, c1, come);
        } catch (...) {
        }
    };
    constexpr int kAll = std::numeric_limits<int>::max();
    made.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, [span](const QModelIndex& p, int first, int last) {
        span(p, first, last, 0, kAll, true);
    }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
                                    [span](const QModelIndex& p, int first, int last) { span(p, first, last, 0, kAll, false); }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, [in, held] {
        if (!OnApplicationThreadNow()) return;
        Forget(*in, *held);
        try {
            if (Here(held->object)) PutOwn(*in, *held);
        } catch (...) {
        }
    }));
    if (h.kind != ItemKind::Table && h.kind != ItemKind::Standard) return;
    made.push_back(QObject::connect(model, &QAbstractItemModel::columnsInserted, [span](const QModelIndex& p, int first, int last) {
        span(p, 0, kAll, first, last, true);
    }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved,
                                    [span](const QModelIndex& p, int first, int last) { span(p, 0, kAll, first, last, false); }));
    made.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, [span](const QModelIndex& from, const QModelIndex& to) {
        if (from.isValid() && int64_t(to.row() - from.row() + 1) * (to.column() - from.column() + 1) <= kChangedCells)
            span(from.parent(), from.row(), to.row(), from.column(), to.column(), true);
    }));
}

void Unfollow(const Holder& h) { g_watches.Drop(&h); }

}  // namespace kvqt::members::owners
