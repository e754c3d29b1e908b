// Model indexes, persistent indexes, selections and the selection model as a
// host calls them: from a host thread, over a model of the GUI thread.
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QThread>
#include <QtWidgets/QTableWidgetSelectionRange>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "itemview_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace itemviews_test;

namespace {

// Calls members of Qt's index and selection classes by name through COM objects, and compares the
// HRESULT and result with what Qt itself gives for the same model. A typical test builds a model,
// wraps a Qt object with Index or Make, makes the calls, then unwraps the results with helpers
// such as Num, TextOf or IndexOf. The tests of stale indexes depend on order: an index is taken
// and wrapped, its model is changed or deleted, and then the calls must be refused. ChangingModels
// and KeptIndexes supply such indexes, along with others that must still be served.
bool Ok(const Result& r) { return r.hr == S_OK; }

// The index a result exposer holds, or an invalid one.
QModelIndex IndexOf(const Result& r)
{
    // A null pointer from Out turns into an invalid index here. A test that expects an invalid
    // index therefore has to check the HRESULT first, or a result holding no index at all would
    // pass for the right answer.
    const QModelIndex* i = Out<QModelIndex>(r);
    return i ? *i : QModelIndex();
}

// Runs a table of navigation calls whose expected indexes come straight from the model, then reads
// the plain properties of one cell, b1 at row 1, column 1.
TEST(IndexMembers, ReadsThroughTheIndex)
{
    auto model = SmallModel();
    const QModelIndex b1 = model->index(1, 1);
    const QModelIndex a = model->index(0, 0);
    const QModelIndex a1child = model->index(1, 0, a);
    // One navigation call. The args vector is either empty, for a member without parameters, or
    // holds exactly a row and a column: the loop below reads elements 0 and 1 whenever it is not
    // empty.
    struct Row {
        const char* what;
        QModelIndex on;
        const char* member;
        std::vector<int> args;
        QModelIndex expected;  // for index results
    };
    // The rows on the invalid index matter because it names no model: child(0, 0) on it must give
    // an invalid index, although model->index(0, 0) with an invalid parent would give the first
    // top-level row.
    const std::vector<Row> rows = {
        {"sibling", b1, "QModelIndex_sibling", {2, 0}, model->index(2, 0)},
        {"sibling of itself", b1, "QModelIndex_sibling", {1, 1}, b1},
        {"child", a, "QModelIndex_child", {1, 0}, a1child},
        {"parent of a child", a1child, "QModelIndex_parent", {}, a},
        {"parent of a top-level row", b1, "QModelIndex_parent", {}, QModelIndex()},
        {"child of the invalid index", QModelIndex(), "QModelIndex_child", {0, 0}, QModelIndex()},
        {"sibling of the invalid index", QModelIndex(), "QModelIndex_sibling", {1, 1}, QModelIndex()},
        {"parent of the invalid index", QModelIndex(), "QModelIndex_parent", {}, QModelIndex()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Index on(row.on);
        Result r = row.args.empty() ? HostCall(on.exposer, row.member)
                                    : HostCall(on.exposer, row.member, {Int(row.args[0]), Int(row.args[1])});
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_NE(r.Dispatch(), nullptr);  // a copy, also of an invalid index
        // Index equality covers row, column, internal id and model, so an index at the right
        // position under the wrong parent fails here too.
        EXPECT_EQ(IndexOf(r), row.expected);
    }

    Index i(b1);
    Result row = HostCall(i.exposer, "QModelIndex_row");
    Result column = HostCall(i.exposer, "QModelIndex_column");
    Result valid = HostCall(i.exposer, "QModelIndex_isValid");
    Result data = HostCall(i.exposer, "QModelIndex_data", {Int(Qt::DisplayRole)});
    Result flags = HostCall(i.exposer, "QModelIndex_flags");
    EXPECT_EQ(Num(row), 1);
    EXPECT_EQ(Num(column), 1);
    EXPECT_EQ(Num(valid), 1);
    EXPECT_EQ(TextOf(data), "b1");
    ASSERT_EQ(flags.hr, S_OK);
    // Flags come back as an object rather than a number, so their int is read through the dispatch
    // pointer. That pointer is dereferenced, which is why the HRESULT is asserted before it.
    EXPECT_EQ(*As<int>(flags.Dispatch()), int(model->flags(b1)));
}

// Qt's answer for a cell past the model's rows or columns: an invalid index,
// given without asking the model for it (a model may index its own data
// unchecked).
TEST(IndexMembers, RowsAndColumnsOutsideTheModelGiveAnInvalidIndex)
{
    // The top level has three rows and two columns, and its first row has two child rows. The
    // limits in the table below follow from that shape.
    auto model = SmallModel();
    const QModelIndex a = model->index(0, 0);
    const QModelIndex b = model->index(1, 0);
    struct Row {
        QModelIndex on;
        const char* member;
        int row, column;
    };
    // Most rows sit one step outside a bound: sibling row 3 of rows 0 to 2, column 2 of columns 0
    // to 1, child row 2 of a's rows 0 to 1, and -1 on the other side. The pair INT_MIN, INT_MAX
    // checks that the extremes of int are answered the same way.
    const std::vector<Row> rows = {
        {b, "QModelIndex_sibling", 3, 0},  {b, "QModelIndex_sibling", -1, 0}, {b, "QModelIndex_sibling", 0, 2},
        {b, "QModelIndex_sibling", 0, -1}, {a, "QModelIndex_child", 2, 0},    {a, "QModelIndex_child", 0, 2},
        {b, "QModelIndex_child", 0, 0},  // b has no children
        {a, "QModelIndex_child", INT_MIN, INT_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.member) + " " + std::to_string(row.row) + "," + std::to_string(row.column));
        Index on(row.on);
        Result r = HostCall(on.exposer, row.member, {Int(row.row), Int(row.column)});
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_FALSE(IndexOf(r).isValid());
        // The same question is put to a persistent index on the same cell, so both classes are
        // held to one rule by one table.
        QPersistentModelIndex p(row.on);
        CComPtr<IDispatch> persistent = Make(u"QPersistentModelIndex", &p);
        // Adding the prefix length to the char pointer skips the 12 characters of "QModelIndex_".
        // "QModelIndex_sibling" leaves "sibling" and becomes "QPersistentModelIndex_sibling". The
        // string is kept in a local because the call below uses its c_str().
        const std::string member = std::string("QPersistentModelIndex_") + (row.member + std::string("QModelIndex_").size());
        Result pr = HostCall(persistent, member.c_str(), {Int(row.row), Int(row.column)});
        ASSERT_EQ(pr.hr, S_OK);
        EXPECT_FALSE(IndexOf(pr).isValid());
    }
}

// Row, column, internal id and model together identify an index. Comparisons made through two
// separate wrappers must therefore agree with Qt's own, and the id must arrive at its full width.
TEST(IndexMembers, OperatorsAndTheInternalIdKeepTheirFourParts)
{
    auto model = SmallModel();
    // A child is used rather than a top-level cell so that the internal pointer is a real item
    // address, which the width check below needs.
    const QModelIndex child = model->index(0, 1, model->index(0, 0));
    Index i(child), same(child), other(model->index(1, 0));
    EXPECT_EQ(Num(Call(i.exposer, "QModelIndex_operator_EQUAL", {Obj(same.exposer)})), 1);
    EXPECT_EQ(Num(Call(i.exposer, "QModelIndex_operator_NOTEQUAL", {Obj(same.exposer)})), 0);
    EXPECT_EQ(Num(Call(i.exposer, "QModelIndex_operator_NOTEQUAL", {Obj(other.exposer)})), 1);
    // Qt orders indexes by row before column. The child is at row 0, column 1 and the other index
    // at row 1, column 0, so this gives 1 and the reversed question on the next line gives 0.
    EXPECT_EQ(Num(Call(i.exposer, "QModelIndex_operator_LESS", {Obj(other.exposer)})), child < other.index ? 1 : 0);
    EXPECT_EQ(Num(Call(other.exposer, "QModelIndex_operator_LESS", {Obj(i.exposer)})), other.index < child ? 1 : 0);
    // The internal pointer of a child is its parent item: a full 64-bit address.
    Result id = Call(i.exposer, "QModelIndex_internalId");
    // The variant type is checked before the value: a 32-bit integer would lose the upper half of
    // the address, and llVal is meaningful just for a 64-bit one.
    ASSERT_EQ(id.value.vt, VT_I8);
    EXPECT_EQ(quint64(id.value.llVal), quint64(child.internalId()));
    EXPECT_EQ(Call(i.exposer, "QModelIndex_internalPointer").Bytes(), child.internalPointer());
}

TEST(IndexMembers, MembersThatReadTheModelRunOnItsThread)
{
    // Notes which thread asks for data and then answers as the base class does. The value returned
    // to the caller still has to be right while the thread is observed.
    class WatchedModel : public QStandardItemModel
    {
    public:
        using QStandardItemModel::QStandardItemModel;
        QVariant data(const QModelIndex& index, int role) const override
        {
            readOn = QThread::currentThread();
            return QStandardItemModel::data(index, role);
        }
        // Mutable because data() is const, and atomic because the write in data() and the read in
        // the test may come from different threads.
        mutable std::atomic<QThread*> readOn{nullptr};
    };
    WatchedModel model(2, 2);
    model.setItem(1, 1, new QStandardItem("x"));
    Index i(model.index(1, 1));
    Result data = HostCall(i.exposer, "QModelIndex_data", {Int(Qt::DisplayRole)});
    EXPECT_EQ(TextOf(data), "x");
    // The test body runs on the thread that created the model. Had the member read the model on
    // the host's calling thread, a different QThread pointer would be stored here.
    EXPECT_EQ(model.readOn.load(), QThread::currentThread());
}

// A QModelIndex holds a plain pointer to its model, and nothing clears it when the model dies. The
// members must therefore find out that the model is gone before they follow the pointer; row()
// needs no such check, as it reads a number stored in the index.
TEST(IndexMembers, AnIndexOfADeletedModelIsRefusedNotRead)
{
    auto model = SmallModel();
    // Wrapped while the model lives, then kept past reset(), which deletes the model and leaves
    // the index with its old pointer.
    Index i(model->index(1, 1));
    model.reset();
    for (const char* member : {"QModelIndex_parent", "QModelIndex_flags"}) {
        SCOPED_TRACE(member);
        EXPECT_EQ(HostCall(i.exposer, member).hr, E_INVALIDARG);
    }
    EXPECT_EQ(Call(i.exposer, "QModelIndex_data", {Int(Qt::DisplayRole)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(i.exposer, "QModelIndex_sibling", {Int(0), Int(0)}).hr, E_INVALIDARG);
    // Members that read only the index's own four parts still answer.
    EXPECT_EQ(Num(Call(i.exposer, "QModelIndex_row")), 1);
}

// An invalid index still names its model (a completer with a negative
// completion column gives one), and Qt asks that model for its flags: it is
// served only while the model lives.
TEST(IndexMembers, AnInvalidIndexOfADeletedModelIsRefusedNotRead)
{
    // createIndex is protected, hence the subclass. Column -1 makes isValid() false while model()
    // still returns this model, so a check of validity alone would not show that a model pointer
    // is involved.
    struct StrayModel : QStandardItemModel {
        QModelIndex Stray() const { return createIndex(0, -1); }
    };
    auto model = std::make_unique<StrayModel>();
    model->appendRow(new QStandardItem("a"));
    Index i(model->Stray());
    QItemSelection selection;
    CComPtr<IDispatch> sx = Make(u"QItemSelection", &selection);
    EXPECT_EQ(HostCall(i.exposer, "QModelIndex_flags").hr, S_OK);
    // While the model lives the stray index is an ordinary question with the answer 0. The same
    // call after the reset must give an error instead, so the difference comes from the model's
    // lifetime alone.
    EXPECT_EQ(Num(Call(sx, "QItemSelection_contains", {Obj(i.exposer)})), 0);
    model.reset();
    EXPECT_EQ(HostCall(i.exposer, "QModelIndex_flags").hr, E_INVALIDARG);
    EXPECT_EQ(Call(sx, "QItemSelection_contains", {Obj(i.exposer)}).hr, E_INVALIDARG);
}

// An index kept while its model changed: a row removed, a reset, a proxy's
// mapping made anew free the node its pointer names. Every member that
// would read the model through it refuses it; an index the model would
// still give is served, wherever it sits.
struct ChangingModels {
    // Members are destroyed in reverse order: the view goes first, then the proxy, then the source
    // model. Keep the declarations in this order, or the source would go while the proxy and the
    // view still stand on it.
    std::unique_ptr<QStandardItemModel> model = SmallModel();
    QSortFilterProxyModel proxy;
    QTreeView view;
    ChangingModels()
    {
        proxy.setSourceModel(model.get());
        view.setModel(&proxy);
    }
    // Row 1 under the first row, seen through the proxy. The proxy's child indexes point at its
    // mapping of the parent, so they go stale when that mapping is rebuilt, even if no source row
    // was removed.
    QModelIndex ProxyChild() const { return proxy.index(1, 0, proxy.index(0, 0)); }
    QModelIndex Child() const { return model->index(1, 0, model->index(0, 0)); }
};

// One scenario: take picks an index from new models, change then alters them, and expected tells
// whether the index may still be used. An empty change covers an index that is current but was not
// obtained through a wrapped member.
struct KeptIndex {
    const char* what;
    std::function<QModelIndex(ChangingModels&)> take;
    std::function<void(ChangingModels&)> change;
    HRESULT expected;  // of every member that reads the model through it
};

const std::vector<KeptIndex>& KeptIndexes()
{
    using M = ChangingModels;
    // Built once and shared, which works because the functions receive the models as an argument
    // and capture nothing. One scenario cannot affect the next.
    static const std::vector<KeptIndex> rows = {
        {"a child whose parent row is removed", &M::Child, [](M& m) { m.model->removeRow(0); }, E_INVALIDARG},
        {"a child after its model is cleared", &M::Child, [](M& m) { m.model->clear(); }, E_INVALIDARG},
        {"a proxy child after the filter hides its parent", &M::ProxyChild,
         [](M& m) { m.proxy.setFilterFixedString("b"); }, E_INVALIDARG},
        // The proxy keeps its top-level mapping through a filter: the index
        // names the row that is first now.
        {"a proxy index after the filter changes", [](M& m) { return m.proxy.index(0, 0); },
         [](M& m) { m.proxy.setFilterFixedString("b"); }, S_OK},
        {"a proxy index after the proxy is invalidated", [](M& m) { return m.proxy.index(1, 1); },
         [](M& m) { m.proxy.invalidate(); }, E_INVALIDARG},
        {"a proxy child after its source is sorted", &M::ProxyChild, [](M& m) { m.model->sort(0, Qt::DescendingOrder); },
         E_INVALIDARG},
        {"a proxy child after the proxy is reset", &M::ProxyChild, [](M& m) { m.proxy.setSourceModel(nullptr); },
         E_INVALIDARG},
        // Indexes the model would still give: met under the root, under a
        // parent its views keep, or by a walk from the root.
        {"a top-level index after a row is added below", [](M& m) { return m.model->index(1, 1); },
         [](M& m) { m.model->appendRow(new QStandardItem("d0")); }, S_OK},
        {"a child the plug-in never handed out", &M::Child, [](M&) {}, S_OK},
        {"a proxy child the plug-in never handed out", &M::ProxyChild, [](M&) {}, S_OK},
        {"a proxy child under the view's current index", &M::ProxyChild,
         [](M& m) { m.view.setCurrentIndex(m.proxy.index(0, 0)); }, S_OK},
    };
    return rows;
}

// Puts each kept index through the members that would read its model, both as the object called
// and as an argument to a selection, a persistent index, the proxy or the view. They must agree
// with each other: a scenario is either refused throughout or served throughout.
TEST(IndexMembers, AnIndexKeptPastAChangeIsRefusedNotRead)
{
    for (const KeptIndex& row : KeptIndexes()) {
        SCOPED_TRACE(row.what);
        ChangingModels m;
        Index kept(row.take(m));
        // Compares the pointer stored in the index and does not follow it. The result decides
        // whether the proxy and view calls are added below; an index of the source model would be
        // foreign to them, and a refusal would then prove nothing about staleness.
        const bool ofProxy = kept.index.model() == &m.proxy;
        row.change(m);
        // The selection and the persistent index start out empty. That makes the check after a
        // refusal simple: whatever they hold then was put there by a call that should have failed.
        QItemSelection selection;
        CComPtr<IDispatch> sx = Make(u"QItemSelection", &selection);
        QPersistentModelIndex persistent;
        CComPtr<IDispatch> px = Make(u"QPersistentModelIndex", &persistent);
        CComPtr<IDispatch> proxy = Make(u"QSortFilterProxyModel", &m.proxy);
        CComPtr<IDispatch> view = Make(u"QTreeView", &m.view);
        Index root{QModelIndex()};
        std::vector<MemberCase> calls = {
            {"data", kept.exposer, "QModelIndex_data", {Int(Qt::DisplayRole)}, row.expected},
            {"flags", kept.exposer, "QModelIndex_flags", {}, row.expected},
            {"parent", kept.exposer, "QModelIndex_parent", {}, row.expected},
            {"sibling", kept.exposer, "QModelIndex_sibling", {Int(0), Int(0)}, row.expected},
            {"child", kept.exposer, "QModelIndex_child", {Int(0), Int(0)}, row.expected},
            {"asked of a selection", sx, "QItemSelection_contains", {Obj(kept.exposer)}, row.expected},
            {"kept as a persistent index", px, "QPersistentModelIndex_operator_ASSIGMENT_2", {Obj(kept.exposer)}, row.expected},
        };
        if (ofProxy) {
            const std::vector<MemberCase> more = {
                {"mapped to the source", proxy, "QSortFilterProxyModel_mapToSource", {Obj(kept.exposer)}, row.expected},
                {"flags of the proxy", proxy, "QSortFilterProxyModel_flags", {Obj(kept.exposer)}, row.expected},
                {"rows under it", proxy, "QSortFilterProxyModel_rowCount", {Obj(kept.exposer)}, row.expected},
                {"made the view's current", view, "QAbstractItemView_setCurrentIndex", {Obj(kept.exposer)}, row.expected},
            };
            calls.insert(calls.end(), more.begin(), more.end());
        }
        for (const MemberCase& c : calls) {
            SCOPED_TRACE(std::string(c.what) + ": " + c.member);
            EXPECT_EQ(HostCallCase(c), c.expected);
        }
        // E_INVALIDARG alone is not enough, since an assignment could store the stale index and
        // then report failure. The persistent index must still be in its default, invalid state.
        if (row.expected != S_OK) {
            EXPECT_FALSE(persistent.isValid());
            EXPECT_TRUE(selection.isEmpty());
        }
        // Copied out of a list after the change, on the models' thread: handed
        // out, and never kept where the models follow it at their next change.
        QList<QModelIndex> list{kept.index};
        CComPtr<IDispatch> lx = Make(u"QList<QModelIndex>", &list);
        // Succeeds for stale indexes as well, because copying an index out of a list does not read
        // the model through it.
        EXPECT_EQ(Call(lx, "QList_QModelIndex__at", {Int(0)}).hr, S_OK);
        // These changes come after the copy was handed out, so that a stale index wrongly
        // registered with the models would be touched now. In the scenario that cleared the model
        // there is no row 0, and removeRow just returns false.
        m.model->removeRow(0);
        m.proxy.invalidate();
    }
}

// The indexes a member hands out are known current until their model changes them.
TEST(IndexMembers, AnIndexHandedOutIsServedWhileTheModelKeepsIt)
{
    // Follows one handed-out child through a change that leaves its mapping alone and then one
    // that discards it. The same wrapper must answer twice and be refused the third time, so an
    // earlier success must not be remembered as lasting.
    ChangingModels m;
    Index a(m.proxy.index(0, 0));
    Result child = HostCall(a.exposer, "QModelIndex_child", {Int(1), Int(1)});
    ASSERT_EQ(child.hr, S_OK);
    EXPECT_EQ(TextOf(HostCall(child.Dispatch(), "QModelIndex_data", {Int(Qt::DisplayRole)})), "a.1x");
    m.model->appendRow(new QStandardItem("d0"));  // elsewhere: the proxy keeps its mapping
    EXPECT_EQ(TextOf(HostCall(child.Dispatch(), "QModelIndex_data", {Int(Qt::DisplayRole)})), "a.1x");
    m.proxy.invalidate();
    EXPECT_EQ(HostCall(child.Dispatch(), "QModelIndex_data", {Int(Qt::DisplayRole)}).hr, E_INVALIDARG);
}

// Destruction depends on who made the object. The wrapped index belongs to the test, so its
// destructor is denied and the index stays usable; the copy returned by sibling may be destroyed,
// and a second destructor call reports E_UNEXPECTED instead of freeing it twice.
TEST(IndexMembers, DestructorFollowsTheRuleForCopies)
{
    auto model = SmallModel();
    Index owned(model->index(1, 0));
    EXPECT_EQ(Call(owned.exposer, "QModelIndex_DTOR_QModelIndex").hr, E_ACCESSDENIED);
    EXPECT_EQ(Num(Call(owned.exposer, "QModelIndex_isValid")), 1);
    // A copy the plug-in made: destroyed once, refused afterwards.
    Result copy = Call(owned.exposer, "QModelIndex_sibling", {Int(2), Int(1)});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QModelIndex_DTOR_QModelIndex").hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QModelIndex_isValid").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(copy.Dispatch(), "QModelIndex_DTOR_QModelIndex").hr, E_UNEXPECTED);
}

TEST(PersistentIndexMembers, FollowTheirRowAcrossInsertions)
{
    auto model = SmallModel();
    QPersistentModelIndex p(model->index(1, 1));
    CComPtr<IDispatch> persistent = Make(u"QPersistentModelIndex", &p);
    // Taken before the insertions on purpose. Converted to a plain index, the position is frozen
    // at row 1, which the comparison further down relies on.
    Result before = Call(persistent, "QPersistentModelIndex_operator_QModelIndex_const__AND");
    // Both insertions go in above the tracked cell, moving it from row 1 to row 2 and then to row
    // 3. Its column and its text stay the same.
    model->insertRow(0, {new QStandardItem("new0"), new QStandardItem("new1")});
    model->insertRow(0, new QStandardItem("newer"));
    Result row = HostCall(persistent, "QPersistentModelIndex_row");
    Result data = HostCall(persistent, "QPersistentModelIndex_data", {Int(Qt::DisplayRole)});
    Result after = HostCall(persistent, "QPersistentModelIndex_operator_QModelIndex_const__AND");
    EXPECT_EQ(Num(row), 3);
    EXPECT_EQ(TextOf(data), "b1");
    EXPECT_EQ(IndexOf(after), model->index(3, 1));
    EXPECT_EQ(IndexOf(before).row(), 1);  // a copy: it does not follow the model

    // Comparisons with a plain and a persistent index.
    Index same(model->index(3, 1));
    Index other(model->index(0, 0));
    // The suffix numbers an overload, not an argument type: EQUAL_2 and NOTEQUAL take a plain
    // index, while EQUAL and NOTEQUAL_2 take a persistent one. Mixing them up would pass the wrong
    // kind of object.
    EXPECT_EQ(Num(Call(persistent, "QPersistentModelIndex_operator_EQUAL_2", {Obj(same.exposer)})), 1);
    EXPECT_EQ(Num(Call(persistent, "QPersistentModelIndex_operator_NOTEQUAL", {Obj(other.exposer)})), 1);
    QPersistentModelIndex q(model->index(0, 0));
    CComPtr<IDispatch> qx = Make(u"QPersistentModelIndex", &q);
    // The answer itself is not fixed here. What is checked is that the two operators contradict
    // each other: if one gives 0 the other must give 1.
    const double eq = Num(Call(persistent, "QPersistentModelIndex_operator_EQUAL", {Obj(qx)}));
    EXPECT_EQ(Num(Call(persistent, "QPersistentModelIndex_operator_NOTEQUAL_2", {Obj(qx)})), 1 - eq);

    // Assignment changes the instance and hands back a second object.
    Result assigned = HostCall(persistent, "QPersistentModelIndex_operator_ASSIGMENT_2", {Obj(other.exposer)});
    ASSERT_EQ(assigned.hr, S_OK);
    EXPECT_EQ(p, model->index(0, 0));
    QPersistentModelIndex* copy = Out<QPersistentModelIndex>(assigned);
    ASSERT_NE(copy, nullptr);
    // Equal values at different addresses: the result is an object of its own, not a second
    // wrapper around p, so p is not exposed to what the host does with that result.
    EXPECT_NE(static_cast<void*>(copy), static_cast<void*>(&p));
    EXPECT_EQ(*copy, p);

    // The model goes: the persistent index becomes invalid, and stays readable.
    model.reset();
    EXPECT_EQ(Num(Call(persistent, "QPersistentModelIndex_isValid")), 0);
    EXPECT_EQ(TextOf(Call(persistent, "QPersistentModelIndex_data", {Int(Qt::DisplayRole)})), "");
    // The wrapped plain index still names the deleted model, unlike the persistent one, which was
    // made invalid when the model went. Assigning it must be refused before anything is read
    // through it.
    Result assigned2 = Call(persistent, "QPersistentModelIndex_operator_ASSIGMENT_2", {Obj(same.exposer)});
    EXPECT_EQ(assigned2.hr, E_INVALIDARG);  // an index of the deleted model
}

TEST(SelectionModelMembers, SelectClearAndAskWithCommandFlags)
{
    auto model = SmallModel();
    QItemSelectionModel selection(model.get());
    CComPtr<IDispatch> sm = Make(u"QItemSelectionModel", &selection);
    using F = QItemSelectionModel;
    // A step starts from the selection the previous one left, so the order of the table is part of
    // the test, and selected lists the complete set expected afterwards, not just the change.
    struct Step {
        const char* what;
        QModelIndex index;
        int command;
        std::vector<QModelIndex> selected;  // afterwards
    };
    const QModelIndex b0 = model->index(1, 0), b1 = model->index(1, 1), c0 = model->index(2, 0);
    const std::vector<Step> steps = {
        {"select a cell", b0, F::Select, {b0}},
        {"add another", c0, F::Select, {b0, c0}},
        {"toggle the first off", b0, F::Toggle, {c0}},
        {"clear and select a row", b1, F::ClearAndSelect | F::Rows, {b0, b1}},
        {"deselect a cell", b0, F::Deselect, {b1}},
        {"no update", c0, F::NoUpdate, {b1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Index i(step.index);
        Flags command(step.command);
        ASSERT_EQ(HostCall(sm, "QItemSelectionModel_select", {Obj(i.exposer), Obj(command.exposer)}).hr, S_OK);
        // Visits the whole 3 by 2 top level after a step, so a command that selects too much fails
        // as surely as one that selects too little.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                Index cell(model->index(r, c));
                const bool want = std::count(step.selected.begin(), step.selected.end(), cell.index) > 0;
                EXPECT_EQ(Num(Call(sm, "QItemSelectionModel_isSelected", {Obj(cell.exposer)})), want ? 1 : 0) << r << "," << c;
            }
    }
    Index root{QModelIndex()};
    // After the last step b1 is the one selected cell. Row 1 is therefore not fully selected,
    // giving 0, but it does intersect the selection, giving 1.
    EXPECT_EQ(Num(Call(sm, "QItemSelectionModel_isRowSelected", {Int(1), Obj(root.exposer)})), 0);
    EXPECT_EQ(Num(Call(sm, "QItemSelectionModel_rowIntersectsSelection", {Int(1), Obj(root.exposer)})), 1);
    // The argument is the column whose indexes are wanted for fully selected rows. It does not
    // narrow the test to that column, so b1 being selected in column 1 still yields an empty list.
    Result rows = Call(sm, "QItemSelectionModel_selectedRows", {Int(1)});
    ASSERT_NE(Out<QModelIndexList>(rows), nullptr);
    EXPECT_TRUE(Out<QModelIndexList>(rows)->isEmpty());  // no full row is selected

    // The selection as a copy, asked through its own members.
    Result sel = Call(sm, "QItemSelectionModel_selection");
    ASSERT_EQ(sel.hr, S_OK);
    Index b1x(b1), c0x(c0);
    EXPECT_EQ(Num(Call(sel.Dispatch(), "QItemSelection_contains", {Obj(b1x.exposer)})), 1);
    EXPECT_EQ(Num(Call(sel.Dispatch(), "QItemSelection_contains", {Obj(c0x.exposer)})), 0);

    Result current = Call(sm, "QItemSelectionModel_currentIndex");
    Result current2 = Call(sm, "QItemSelectionModel_currentIndex");
    ASSERT_EQ(current.hr, S_OK);
    // Two calls must give two objects, each with its own copy of the index, and the copies must
    // still compare equal.
    EXPECT_NE(current.Dispatch(), current2.Dispatch());
    EXPECT_EQ(Num(Call(current.Dispatch(), "QModelIndex_operator_EQUAL", {Obj(current2.Dispatch())})), 1);

    EXPECT_EQ(HostCall(sm, "QItemSelectionModel_clear").hr, S_OK);
    EXPECT_EQ(Num(Call(sm, "QItemSelectionModel_hasSelection")), 0);
    EXPECT_FALSE(selection.hasSelection());
}

// The override of clear() just counts and clears nothing. A call through the QItemSelectionModel
// interface has to run that class's own clear(), so the count stays 0 and the selection is really
// emptied; a virtual call would fail both checks.
TEST(SelectionModelMembers, CallsAreBoundToTheClassOfTheInterface)
{
    class Overriding : public QItemSelectionModel
    {
    public:
        using QItemSelectionModel::QItemSelectionModel;
        void clear() override { ++overrides; }
        int overrides = 0;
    };
    auto model = SmallModel();
    Overriding selection(model.get());
    // Something must be selected first, or the final check would pass even if clear() did nothing.
    selection.select(model->index(0, 0), QItemSelectionModel::Select);
    CComPtr<IDispatch> sm = Make(u"QItemSelectionModel", &selection);
    EXPECT_EQ(HostCall(sm, "QItemSelectionModel_clear").hr, S_OK);
    EXPECT_EQ(selection.overrides, 0);
    EXPECT_FALSE(selection.hasSelection());
}

TEST(SelectionModelMembers, ForeignIndexesAndRowsOutsideTheModelAreRefused)
{
    auto model = SmallModel();
    // A second model of the same shape: its index (0, 0) would be in range for the first one too,
    // so the model is what must cause the refusal.
    auto otherModel = SmallModel();
    QItemSelectionModel selection(model.get());
    CComPtr<IDispatch> sm = Make(u"QItemSelectionModel", &selection);
    Index foreign(otherModel->index(0, 0));
    Index root{QModelIndex()};
    Index a(model->index(0, 0));
    Flags select(QItemSelectionModel::Select);
    // Row limits depend on the parent. Row 2 exists at the top level, but under a, which has two
    // children, the valid rows are 0 and 1, so the same number is refused there.
    const std::vector<MemberCase> rows = {
        {"index of another model", sm, "QItemSelectionModel_select", {Obj(foreign.exposer), Obj(select.exposer)}, E_INVALIDARG},
        {"current index of another model", sm, "QItemSelectionModel_setCurrentIndex", {Obj(foreign.exposer), Obj(select.exposer)}, E_INVALIDARG},
        {"asked of another model", sm, "QItemSelectionModel_isSelected", {Obj(foreign.exposer)}, E_INVALIDARG},
        {"row past the end", sm, "QItemSelectionModel_isRowSelected", {Int(3), Obj(root.exposer)}, E_INVALIDARG},
        {"negative row", sm, "QItemSelectionModel_isRowSelected", {Int(-1), Obj(root.exposer)}, E_INVALIDARG},
        {"row past a parent's two children", sm, "QItemSelectionModel_isRowSelected", {Int(2), Obj(a.exposer)}, E_INVALIDARG},
        {"parent of another model", sm, "QItemSelectionModel_isRowSelected", {Int(0), Obj(foreign.exposer)}, E_INVALIDARG},
        {"row past the end", sm, "QItemSelectionModel_rowIntersectsSelection", {Int(7), Obj(root.exposer)}, E_INVALIDARG},
        {"column past the end", sm, "QItemSelectionModel_isColumnSelected", {Int(2), Obj(root.exposer)}, E_INVALIDARG},
        {"negative column", sm, "QItemSelectionModel_columnIntersectsSelection", {Int(-3), Obj(root.exposer)}, E_INVALIDARG},
        {"column past the end", sm, "QItemSelectionModel_selectedRows", {Int(2)}, E_INVALIDARG},
        {"row past the end", sm, "QItemSelectionModel_selectedColumns", {Int(3)}, E_INVALIDARG},
    };
    for (const MemberCase& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ": " + row.member);
        EXPECT_EQ(HostCallCase(row), row.expected);
    }
    // The refused select and setCurrentIndex calls must leave no trace: a failure reported after
    // the change was made would show up here.
    EXPECT_FALSE(selection.hasSelection());
    EXPECT_FALSE(selection.currentIndex().isValid());
}

TEST(SelectionMembers, SelectMergeAndIndexes)
{
    auto model = SmallModel();
    QItemSelection s;
    CComPtr<IDispatch> sx = Make(u"QItemSelection", &s);
    Index a0(model->index(0, 0)), b1(model->index(1, 1)), c1(model->index(2, 1));
    // The two indexes are the corners of a rectangle: rows 0 to 1 by columns 0 to 1 make the 4
    // cells counted next.
    EXPECT_EQ(HostCall(sx, "QItemSelection_select", {Obj(a0.exposer), Obj(b1.exposer)}).hr, S_OK);
    EXPECT_EQ(s.indexes().size(), 4);
    Result indexes = Call(sx, "QItemSelection_indexes");
    ASSERT_NE(Out<QModelIndexList>(indexes), nullptr);
    EXPECT_EQ(*Out<QModelIndexList>(indexes), s.indexes());
    EXPECT_EQ(Num(Call(sx, "QItemSelection_contains", {Obj(c1.exposer)})), 0);

    QItemSelection more(model->index(2, 0), model->index(2, 1));
    CComPtr<IDispatch> mx = Make(u"QItemSelection", &more);
    Flags merge(QItemSelectionModel::Select);
    // Merging with Select adds the two cells of row 2 to the four already there. The count of 6 at
    // the end depends on this and shows that the refused calls in between changed nothing.
    EXPECT_EQ(Call(sx, "QItemSelection_merge", {Obj(mx), Obj(merge.exposer)}).hr, S_OK);
    EXPECT_EQ(Num(Call(sx, "QItemSelection_contains", {Obj(c1.exposer)})), 1);

    // An index of a model deleted since is not read.
    auto gone = SmallModel();
    Index stale(gone->index(0, 0));
    gone.reset();
    EXPECT_EQ(Call(sx, "QItemSelection_contains", {Obj(stale.exposer)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(sx, "QItemSelection_select", {Obj(stale.exposer), Obj(stale.exposer)}).hr, E_INVALIDARG);
    EXPECT_EQ(s.indexes().size(), 6);
}

// Counts are last minus first plus one, with no clamping. Bounds 1, 2, 4, 3 give 4 rows and 2
// columns, the reversed rows 5 to 2 give -2, and 0 to -1 gives 0. Negative counts must reach the
// host as they are.
TEST(SelectionRangeMembers, CountsComeFromTheBounds)
{
    struct Row {
        int top, left, bottom, right;
    };
    for (const Row& row : std::vector<Row>{{0, 0, 0, 0}, {1, 2, 4, 3}, {5, 1, 2, 1}, {0, 0, -1, -1}}) {
        QTableWidgetSelectionRange range(row.top, row.left, row.bottom, row.right);
        CComPtr<IDispatch> r = Make(u"QTableWidgetSelectionRange", &range);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_topRow")), row.top);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_leftColumn")), row.left);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_bottomRow")), row.bottom);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_rightColumn")), row.right);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_rowCount")), row.bottom - row.top + 1);
        EXPECT_EQ(Num(Call(r, "QTableWidgetSelectionRange_columnCount")), row.right - row.left + 1);
    }
}

}  // namespace
