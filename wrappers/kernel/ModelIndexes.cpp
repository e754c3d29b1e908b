// Whether a model index a script holds may still be read: an index names a
// node of its model by a pointer or number of the model's own, and is good
// only until the model changes (a row removed or moved, a reset, a proxy's
// mapping made anew). Reading a stale one makes the model follow a pointer
// to freed memory.
//
// The pointer is never followed here: an index counts as current when its
// model, alive on this thread, gives the very same index (row, column,
// internal pointer or number, model) now, under the root, under one of the
// indexes the model keeps current itself (its persistent indexes: the views'
// current, selected and expanded ones, and the indexes this plug-in handed
// out lately) or under the parent of one, or met in a short walk from the
// root. Parents are only ever indexes the model gave now.
#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/private/qabstractitemmodel_p.h>

#include <vector>

#include "MemberKernel.h"

namespace kvqt::members {

namespace {

// The indexes handed out lately, as persistent indexes (Qt moves them with
// their rows and drops them with them). Only on the application's thread;
// never freed, as items are not.
constexpr int kNoted = 256;
struct NotedIndexes {
    QPersistentModelIndex at[kNoted];
    int next = 0;
};
NotedIndexes& TheNoted()
{
    static NotedIndexes* noted = new NotedIndexes;
    return *noted;
}

thread_local bool t_madeNow = false;

bool OnApplicationThreadNow() noexcept
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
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
    const auto& persistent = Private(*model).persistent.indexes;
    if (persistent.contains(index) || ChildOf(*model, index, QModelIndex())) return true;
    // Its keys are current indexes (their parents safe to ask for), copied
    // first: asking the model may change them.
    std::vector<QModelIndex> known;
    for (auto it = persistent.keyBegin(); it != persistent.keyEnd() && int(known.size()) < kParents; ++it)
        if (it->isValid() && it->model() == model) known.push_back(*it);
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
    if (!index.isValid()) return true;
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
        // A stale index (one copied out of a list after its model changed)
        // would become a persistent index the model follows at its next
        // change: only current ones are noted. A file model's indexes are
        // never walked: those Qt makes now are noted as they come, a copy
        // (out of a list, a variant) only when current.
        if (!(t_madeNow && ReadsFiles(*index.model())) && !Current(index)) return;
        NotedIndexes& noted = TheNoted();
        noted.at[noted.next] = QPersistentModelIndex(index);
        noted.next = (noted.next + 1) % kNoted;
    } catch (...) {
        // Not noted: found by the walk, or refused later. Safe.
    }
}

}  // namespace kvqt::members
