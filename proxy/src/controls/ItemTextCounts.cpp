#include "ItemTextCounts.h"

#include <QAbstractItemModel>

#include "ObjectListener.h"

namespace {

// Types whose values are equal exactly when their texts are: the texts key the counts.
bool CountedByText(int type)
{
    return type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::UInt ||
           type == QMetaType::LongLong || type == QMetaType::ULongLong;
}

constexpr int kMixed = -1;

}  // namespace

uint qHash(const CItemTextCounts::Key& key, uint seed)
{
    return qHash(qMakePair(qMakePair(key.id, key.row), qMakePair(key.column, key.part)), seed) ^ uint(key.role);
}

CItemTextCounts::Key CItemTextCounts::Rows(const QModelIndex& parent, int column, int role)
{
    // A column is never negative: the other keys use negative parts.
    return {parent.internalId(), parent.row(), parent.column(), column, role};
}

CItemTextCounts::Key CItemTextCounts::Sections(Qt::Orientation orientation)
{
    return {0, -1, -1, -1 - int(orientation)};
}

CItemTextCounts::Key CItemTextCounts::Children(const void* item)
{
    // Row -2: no model index has it.
    return {reinterpret_cast<quintptr>(item), -2, -2, 0};
}

CItemTextCounts::CItemTextCounts(QObject* context) : m_context(context) {}

CItemTextCounts::~CItemTextCounts() { Forget(); }

void CItemTextCounts::Forget()
{
    for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
    m_connections.clear();
    m_collections.clear();
    m_model = nullptr;
}

void CItemTextCounts::Watch(QAbstractItemModel* model)
{
    Forget();
    m_model = model;
    // The owner is a listener: its code is entered as theirs is.
    const auto drop = [this] {
        const CListenerCall call;
        if (!call) return;
        m_collections.clear();
        ++m_generation;
    };
    // Before and after each change: an event raised in the middle of one
    // counts afresh, and what it counted goes when the change is done.
    m_connections = {
        QObject::connect(model, &QAbstractItemModel::dataChanged, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::modelReset, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsInserted, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeMoved, m_context, drop),
        QObject::connect(model, &QAbstractItemModel::columnsMoved, m_context, drop),
        QObject::connect(model, &QObject::destroyed, m_context, drop),
    };
}

int CItemTextCounts::Count(QAbstractItemModel* model, const Key& key, int count,
                           const std::function<QVariant(int)>& valueAt, const QVariant& value)
{
    if (!model) return -1;
    // A model deleted and another made at its address: the guard is null then.
    if (m_model.data() != model) Watch(model);
    auto found = m_collections.find(key);
    if (found == m_collections.end() || found->count != count) {
        // Reading a value may make the model change (a model that fetches
        // on demand): counts made across a change are not kept.
        const quint64 generation = m_generation;
        Collection made{count, QVariant::Invalid, {}};
        for (int i = 0; i < count && made.type != kMixed; ++i) {
            const QVariant item = valueAt(i);
            const int type = item.userType();
            if (type == QMetaType::UnknownType) continue;  // never equal to a valid value
            if (!CountedByText(type) || (made.type != QVariant::Invalid && made.type != type))
                made.type = kMixed;
            else {
                made.type = type;
                ++made.values[item.toString()];
            }
        }
        if (made.type == kMixed) made.values.clear();
        if (generation != m_generation || m_model.data() != model) return -1;
        found = m_collections.insert(key, std::move(made));
    }
    const Collection& collection = *found;
    if (!value.isValid()) return -1;  // no caller asks about an invalid value; it would need its own count
    if (collection.type == QVariant::Invalid) return 0;
    if (collection.type == kMixed || value.userType() != collection.type) return -1;
    return collection.values.value(value.toString());
}

bool CItemTextCounts::SharedWithAnother(CItemTextCounts* counts, QAbstractItemModel* model, const Key& key, int count,
                                        const std::function<QVariant(int)>& valueAt, const QVariant& value, int self)
{
    const int same = counts ? counts->Count(model, key, count, valueAt, value) : -1;
    if (same >= 0) return same - (self >= 0 && self < count ? 1 : 0) != 0;
    for (int i = 0; i < count; ++i)
        if (i != self && valueAt(i) == value) return true;
    return false;
}
