// How many items of a collection (a list's rows, a header's sections, a tree
// item's children, a combo box's items) share a value, for the item
// identifiers' uniqueness test without reading every sibling on each event.
// Counts are made on first use and all dropped whenever the model reports any
// change, so an answer is the one a full comparison would give. Used only on
// the owner's thread.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QObject;

class CItemTextCounts
{
public:
    // One collection of a model: a parent index and a column (or a header's
    // orientation, or an item of a tree widget) in the model's present state,
    // read in one role.
    struct Key {
        quintptr id = 0;
        int row = -1;
        int column = -1;
        int part = 0;
        int role = Qt::DisplayRole;
        bool operator==(const Key& other) const
        {
            return id == other.id && row == other.row && column == other.column && part == other.part &&
                   role == other.role;
        }
    };
    static Key Rows(const QModelIndex& parent, int column, int role = Qt::DisplayRole);
    static Key Sections(Qt::Orientation orientation);
    static Key Children(const void* item);

    // context: the QObject the model's connections belong to (the owner).
    explicit CItemTextCounts(QObject* context);
    ~CItemTextCounts();
    CItemTextCounts(const CItemTextCounts&) = delete;
    CItemTextCounts& operator=(const CItemTextCounts&) = delete;

    // How many of values 0..count-1 (valueAt reads one) equal value by
    // QVariant's ==; -1 when counts cannot say exactly (values of different
    // types convert when compared): the caller compares them one by one.
    int Count(QAbstractItemModel* model, const Key& key, int count, const std::function<QVariant(int)>& valueAt,
              const QVariant& value);
    // Whether a value other than the one at self (value itself; -1 for none)
    // equals value: from counts where they can say, else one by one.
    static bool SharedWithAnother(CItemTextCounts* counts, QAbstractItemModel* model, const Key& key, int count,
                                  const std::function<QVariant(int)>& valueAt, const QVariant& value, int self);

private:
    struct Collection {
        int count = 0;
        int type = QVariant::Invalid;  // the one type of every valid value; -1: mixed
        QHash<QString, int> values;
    };

    void Watch(QAbstractItemModel* model);
    void Forget();

    QObject* m_context;
    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_connections;
    QHash<Key, Collection> m_collections;
    quint64 m_generation = 0;  // changes the model reported
};

uint qHash(const CItemTextCounts::Key& key, uint seed = 0);
