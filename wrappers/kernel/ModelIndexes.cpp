// Whether a model index a script holds may still be read: an index names a
// node of its model by a pointer or number of the model's own, and is good
// only until the model changes (a row removed or moved, a reset, a proxy's
// mapping made anew). Reading a stale one makes the model follow a pointer
// to freed memory.
//
// Each index handed out is recorded with its model's generation: the model's
// change signals count its changes, so an index handed out since the last
// one is current, however many others were handed out since. One handed out
// before the model laid out its rows anew or was reset is refused (Qt keeps
// only its persistent indexes through those; a value equal to a new index
// may name a node freed and made again at the same address). Otherwise the
// pointer is never followed here: an index counts as current when its
// model, alive on this thread, gives the very same index (row, column,
// internal pointer or number, model) now, under the root, under one of the
// indexes the model keeps current itself (its persistent indexes: the views'
// current, selected and expanded ones) or one handed out since its last
// change, or under the parent of one, or met in a short walk from the root.
// Parents are only ever indexes the model gave now.
#include <QtCore/QAbstractItemModel>
#include <QtCore/QHash>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSet>
#include <QtCore/private/qabstractitemmodel_p.h>

#include <vector>

#include "LastingTables.h"
#include "MemberKernel.h"

namespace kvqt::members {

namespace {

thread_local bool t_madeNow = false;

// A model's changes counted, and the indexes handed out with the count each
// was handed out at: current while no change came since; checked with the
// model after rows or columns came, went or moved; refused after a new
// layout or a reset. Only on the application's thread.
struct ModelRecord {
    quint64 now = 1;
    quint64 changed = 0;   // the count at its last change of any kind
    quint64 laidOut = 0;   // at its last new layout or reset
    QHash<QModelIndex, quint64> handed;
    std::vector<QMetaObject::Connection> watches;
};

// At most this many indexes are recorded per model (32 bytes or so each);
// past it those handed out before its last change are dropped, then all of
// them: they are checked with the model as any other index.
constexpr int kRecorded = 1 << 20;

// The records by model, each dropped when its model is destroyed (so a new
// model at its address starts anew); their watches end with the plug-in.
struct Records {
    QHash<const QAbstractItemModel*, ModelRecord> models;
    ~Records()
    {
        for (const ModelRecord& r : models)
            for (const QMetaObject::Connection& c : r.watches) QObject::disconnect(c);
    }
};
Records& TheRecords() { return LastingTable<Records>(); }

ModelRecord* RecordOf(const QAbstractItemModel* model)
{
    if (!OnApplicationThreadNow()) return nullptr;
    auto it = TheRecords().models.find(model);
    return it == TheRecords().models.end() ? nullptr : &*it;
}

// The record of model, alive on the application's thread, made at first
// use with watches on its change signals.
ModelRecord& RecordFor(const QAbstractItemModel* model)
{
    if (ModelRecord* r = RecordOf(model)) return *r;
    ModelRecord& r = TheRecords().models[model];
    auto* m = const_cast<QAbstractItemModel*>(model);
    auto changed = [model] {
        if (ModelRecord* r = RecordOf(model)) r->changed = ++r->now;
    };
    auto laidOut = [model] {
        if (ModelRecord* r = RecordOf(model)) r->laidOut = r->changed = ++r->now;
    };
    using M = QAbstractItemModel;
    r.watches = {
        QObject::connect(m, &M::rowsAboutToBeInserted, changed), QObject::connect(m, &M::rowsInserted, changed),
        QObject::connect(m, &M::rowsAboutToBeRemoved, changed), QObject::connect(m, &M::rowsRemoved, changed),
        QObject::connect(m, &M::rowsAboutToBeMoved, changed), QObject::connect(m, &M::rowsMoved, changed),
        QObject::connect(m, &M::columnsAboutToBeInserted, changed), QObject::connect(m, &M::columnsInserted, changed),
        QObject::connect(m, &M::columnsAboutToBeRemoved, changed), QObject::connect(m, &M::columnsRemoved, changed),
        QObject::connect(m, &M::columnsAboutToBeMoved, changed), QObject::connect(m, &M::columnsMoved, changed),
        QObject::connect(m, &M::layoutAboutToBeChanged, laidOut), QObject::connect(m, &M::layoutChanged, laidOut),
        QObject::connect(m, &M::modelAboutToBeReset, laidOut), QObject::connect(m, &M::modelReset, laidOut),
        QObject::connect(m, &QObject::destroyed, [model] { TheRecords().models.remove(model); }),
    };
    return r;
}

void Record(const QModelIndex& index)
{
    ModelRecord& r = RecordFor(index.model());
    if (r.handed.size() >= kRecorded) {
        for (auto it = r.handed.begin(); it != r.handed.end();) it = *it < r.changed ? r.handed.erase(it) : std::next(it);
        if (r.handed.size() >= kRecorded) r.handed.clear();
    }
    r.handed[index] = r.now;
}

// At most this many parents are tried, and cells walked from the root.
constexpr int kParents = 4096;
constexpr int kWalk = 4096;

const QAbstractItemModelPrivate& Private(const QAbstractItemModel& model)
{
    return *static_cast<const QAbstractItemModelPrivate*>(QObjectPrivate::get(&model));
}

// Whether index is the model's child at its row and column under parent, a
// current index of the model (or the root).
bool ChildOf(const QAbstractItemModel& model, const QModelIndex& index, const QModelIndex& parent)
{
    return model.hasIndex(index.row(), index.column(), parent) &&
           model.index(index.row(), index.column(), parent) == index;
}

// Models that read the file system to tell their children: never walked.
bool ReadsFiles(const QAbstractItemModel& model)
{
    return model.inherits("QDirModel") || model.inherits("QFileSystemModel");
}

// Walks the cells the model has already made, from the root, breadth first.
bool FoundInWalk(const QAbstractItemModel& model, const QModelIndex& index)
{
    if (ReadsFiles(model)) return false;
    std::vector<QModelIndex> parents{QModelIndex()};
    int cells = 0;
    for (size_t at = 0; at < parents.size(); ++at) {
        const QModelIndex parent = parents[at];
        if (at > 0 && ChildOf(model, index, parent)) return true;
        const int rows = model.rowCount(parent), columns = model.columnCount(parent);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (++cells > kWalk) return false;
                const QModelIndex cell = model.index(r, c, parent);
                if (cell.isValid() && model.hasChildren(cell) && !model.canFetchMore(cell)) parents.push_back(cell);
            }
    }
    return false;
}

bool Current(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    if (!ObjectLivesHere(model)) return false;
    const ModelRecord* record = RecordOf(model);
    if (record) {
        auto it = record->handed.constFind(index);
        if (it != record->handed.constEnd() && *it >= record->changed) return true;
        if (it != record->handed.constEnd() && *it < record->laidOut) return false;
    }
    const auto& persistent = Private(*model).persistent.indexes;
    if (persistent.contains(index) || ChildOf(*model, index, QModelIndex())) return true;
    // Their keys are current indexes (their parents safe to ask for), copied
    // first: asking the model may change them.
    std::vector<QModelIndex> known;
    for (auto it = persistent.keyBegin(); it != persistent.keyEnd() && int(known.size()) < kParents; ++it)
        if (it->isValid() && it->model() == model) known.push_back(*it);
    if (record)
        for (auto it = record->handed.constBegin(); it != record->handed.constEnd() && int(known.size()) < 2 * kParents; ++it)
            if (*it >= record->changed) known.push_back(it.key());
    QSet<QModelIndex> tried;
    for (const QModelIndex& k : known)
        for (const QModelIndex& parent : {k, k.parent()}) {
            if (!parent.isValid() || tried.contains(parent)) continue;
            tried.insert(parent);
            if (ChildOf(*model, index, parent)) return true;
        }
    return FoundInWalk(*model, index);
}

}  // namespace

MadeNow::MadeNow() noexcept : was(t_madeNow) { t_madeNow = true; }
MadeNow::~MadeNow() { t_madeNow = was; }

bool IndexCurrentHere(const QModelIndex& index) noexcept
{
    // Qt asks the model an index names even when the index is invalid (its
    // flags, data, parent: a negative column a completer gave): it must live.
    if (!index.isValid()) return !index.model() || ObjectLivesHere(index.model());
    try {
        return Current(index);
    } catch (...) {
        return false;
    }
}

bool IndexCurrentHere(const QPersistentModelIndex& index) noexcept
{
    // Qt keeps a persistent index current, or makes it invalid; its model
    // may still have gone.
    return IndexCurrentHere(static_cast<const QModelIndex&>(index));
}

void NoteHandle(const QModelIndex& index) noexcept
{
    if (!index.isValid() || !OnApplicationThreadNow() || !ObjectLivesHere(index.model())) return;
    try {
        // Made by Qt now (a member of an object or an index) it is current;
        // a copy (out of a list, a variant) may have been kept through a
        // change: recorded only when current.
        if (t_madeNow || Current(index)) Record(index);
    } catch (...) {
        // Not recorded: checked with the model, or refused later. Safe.
    }
}

}  // namespace kvqt::members
