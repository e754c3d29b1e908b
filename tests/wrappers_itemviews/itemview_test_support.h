// What the item-view tests share: a small standard item model and the
// selection-command argument, which only a flags exposer can carry.
#pragma once

#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "../wrappers_widgets/widget_test_support.h"
#include "gui_test_support.h"

namespace itemviews_test {

// Rows "a", "b", "c" with cells "<row letter><column>" in two columns; row
// "a" has two child rows "a.0", "a.1".
inline std::unique_ptr<QStandardItemModel> SmallModel()
{
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    for (const char* row : {"a", "b", "c"}) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < 2; ++c) cells << new QStandardItem(QString("%1%2").arg(row).arg(c));
        model->appendRow(cells);
    }
    for (int i = 0; i < 2; ++i)
        model->item(0)->appendRow({new QStandardItem(QString("a.%1").arg(i)), new QStandardItem(QString("a.%1x").arg(i))});
    return model;
}

// A selection command as an argument: an exposer of its flags type over the
// host's 32-bit value.
struct Flags {
    explicit Flags(int value) : value(value) {}
    int value;
    CComPtr<IDispatch> exposer = members_test::Make(u"QFlags<enum QItemSelectionModel::SelectionFlag>", &value);
};

// An index exposer over a copy that lives as long as the holder.
struct Index {
    explicit Index(const QModelIndex& index) : index(index) {}
    QModelIndex index;
    CComPtr<IDispatch> exposer = members_test::Make(u"QModelIndex", &index);
};

// Calls member `name` of d from a host thread while this (the GUI) thread pumps.
inline members_test::Result HostCall(IDispatch* d, const char* name, std::initializer_list<VARIANT> args = {})
{
    std::optional<members_test::Result> r;
    gui_test::OnHostThread([&] { r.emplace(members_test::Call(d, name, args)); });
    return std::move(*r);
}

// The HRESULT of a case table's call made from a host thread.
inline HRESULT HostCallCase(const widgets_test::MemberCase& c)
{
    HRESULT hr = E_FAIL;
    gui_test::OnHostThread([&] { hr = widgets_test::CallArgs(c.d, c.member, c.args).hr; });
    return hr;
}

// The text a variant result holds.
inline QString TextOf(const members_test::Result& r)
{
    const QVariant* v = widgets_test::Out<QVariant>(r);
    return v ? v->toString() : QString("<none>");
}

}  // namespace itemviews_test
