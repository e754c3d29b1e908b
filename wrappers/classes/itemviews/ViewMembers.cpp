// Members of the model-index and item-view family written by hand (each is
// named "hand" in views.exceptions).
#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QHeaderView.h"
#include "wrp_QPersistentModelIndex.h"
#include "wrp_QTreeView.h"

using namespace kvqt::members;

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// operator const QModelIndex &(): a copy of the index the persistent index holds now
KV_MEMBER(wrp_QPersistentModelIndex, QPersistentModelIndex_operator_QModelIndex_const__AND, IDispatch** r)
{
    return Call<QPersistentModelIndex>(this, Copy(r, u"QModelIndex"),
                                       [](QPersistentModelIndex& s) { return QModelIndex(s); });
}

// qt_check_for_QOBJECT_macro<T>(const T&): checks at compile time only; the
// argument is taken and given back, the instance is not read.
KV_MEMBER(wrp_QHeaderView, QHeaderView_qt_check_for_QOBJECT_macro_QHeaderView_, IDispatch* p0)
{
    return Static(this, None(), [](QHeaderView&) {}, Ref<QHeaderView>(p0));
}
KV_MEMBER(wrp_QTreeView, QTreeView_qt_check_for_QOBJECT_macro_QTreeView_, IDispatch* p0)
{
    return Static(this, None(), [](QTreeView&) {}, Ref<QTreeView>(p0));
}
