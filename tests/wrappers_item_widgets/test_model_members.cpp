// Delegates and the editor factory, the proxy, string-list, standard item and
// directory models, the icon provider and the completer through the loaded
// plug-in.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QItemEditorFactory>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QTreeView>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QtWidgets/QDirModel>
#pragma GCC diagnostic pop

#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "item_test_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace items_test;

namespace {

// ---- delegates and editor factory --------------------------------------------

struct DelegateScene {
    // Members are destroyed in reverse order, so the wrapper d is released before the delegate it
    // refers to, and held, which backs the index and option wrappers, goes last.
    Held held;
    // Two rows in one column: row 0 holds text and row 1 a number, so a test picks the kind of
    // editor by the row it asks for.
    QStandardItemModel model{2, 1};
    QTreeView view;
    QItemDelegate delegate;
    QStyleOptionViewItem option;
    CComPtr<IDispatch> d = Make(u"QItemDelegate", &delegate);
    DelegateScene()
    {
        // The model takes ownership of the items set on it, which is why they are created with new
        // and not deleted here.
        model.setItem(0, 0, new QStandardItem("some text"));
        model.setItem(1, 0, new QStandardItem);
        // The value is stored as an int, not as text. The delegate chooses its editor by the type
        // of the edit value, so 42 leads to a spin box where "42" would lead to a line edit.
        model.item(1, 0)->setData(42, Qt::EditRole);
        view.setModel(&model);
        // The size hint of a text cell is measured with the option's font and metrics. They are
        // filled from the view so that the hint has a real width.
        option.font = view.font();
        option.fontMetrics = view.fontMetrics();
        option.rect = QRect(0, 0, 100, 20);
    }
    // The index is computed at the time of the call, so it reflects the model as it stands then. A
    // row outside 0..1 would give an invalid index.
    CComPtr<IDispatch> Index(int row) { return held.Make(u"QModelIndex", model.index(row, 0)); }
    CComPtr<IDispatch> Option() { return held.Make(u"QStyleOptionViewItem", option); }
};

// One delegate is followed through the life of an editor: measure the cell, create the widget for
// the value's type, then load the cell's value into it. The null editor and the base class's
// implementation are checked along the way.
TEST(DelegateMembers, SizeHintAndEditors)
{
    DelegateScene s;
    QSize* size = Out<QSize>(Call(s.d, "QItemDelegate_sizeHint", {Obj(s.Option()), Obj(s.Index(0))}));
    ASSERT_TRUE(size);
    // The expected size comes from calling the same delegate directly with the same option and
    // index, so the check does not depend on the fonts of the machine. The width test below keeps
    // two empty sizes from passing as equal.
    EXPECT_EQ(s.delegate.sizeHint(s.option, s.model.index(0, 0)), *size);
    EXPECT_GT(size->width(), 0);

    // The parent owns the editors created under it and deletes them at the end of the test, so no
    // editor is deleted by hand.
    QWidget parent;
    CComPtr<IDispatch> p = Make(u"QWidget", &parent);
    Result editor = Call(s.d, "QItemDelegate_createEditor", {Obj(p), Obj(s.Option()), Obj(s.Index(0))});
    // The result is read as a plain widget first and then narrowed with qobject_cast, which gives
    // null if the text cell got some other kind of editor.
    auto* line = qobject_cast<QLineEdit*>(Obj<QWidget>(editor));
    ASSERT_TRUE(line);
    EXPECT_EQ(&parent, line->parentWidget());
    // Creating an editor does not fill it. This call copies the index's edit value into it, which
    // is why the text can be compared on the next line.
    EXPECT_EQ(S_OK, Call(s.d, "QItemDelegate_setEditorData", {Obj(editor.Dispatch()), Obj(s.Index(0))}).hr);
    EXPECT_EQ("some text", line->text());
    EXPECT_EQ(E_INVALIDARG, Call(s.d, "QItemDelegate_setEditorData", {Obj(nullptr), Obj(s.Index(0))}).hr);
    // An integer gets the factory's number editor.
    Result number = Call(s.d, "QItemDelegate_createEditor", {Obj(p), Obj(s.Option()), Obj(s.Index(1))});
    EXPECT_TRUE(Obj<QWidget>(number) && Obj<QWidget>(number)->inherits("QSpinBox"));
    // The abstract delegate's own implementation makes none.
    Result none = Call(s.d, "QAbstractItemDelegate_createEditor", {Obj(p), Obj(s.Option()), Obj(s.Index(0))});
    // Having no editor is an answer and not an error: the call succeeds and the result carries no
    // instance. Both halves are checked, since a failed call would carry no instance either.
    EXPECT_EQ(S_OK, none.hr);
    EXPECT_EQ(nullptr, InstanceOf(none.Dispatch()));
}

TEST(DelegateMembers, PaintsOnAPainterOnly)
{
    DelegateScene s;
    // The image has the size of the option's rectangle, 100 by 20, so the cell covers it exactly.
    // It is declared before the painter because a paint device must outlive the painter working on
    // it.
    QImage image(100, 20, QImage::Format_ARGB32);
    // An image constructed from a size has uninitialized pixels, so it is filled before anything
    // is painted on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(S_OK, Call(s.d, "QItemDelegate_paint", {Obj(Make(u"QPainter", &painter)), Obj(s.Option()), Obj(s.Index(0))}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(s.d, "QItemDelegate_paint", {Obj(nullptr), Obj(s.Option()), Obj(s.Index(0))}).hr);
}

// A delegate reads the model through the index it is given: an index kept
// while its model changed (a row removed, the model gone) is refused.
TEST(DelegateMembers, AnIndexKeptPastAChangeIsRefused)
{
    struct Change {
        const char* what;
        // The owning pointer is passed by reference so that a case can either destroy the model
        // through it or change the model in place.
        std::function<void(std::unique_ptr<QStringListModel>&)> run;
    };
    // Both changes invalidate the index of row 1 in different ways: one leaves it without a model,
    // the other leaves the model alive but empty, since removing 2 rows from row 0 takes both "a"
    // and "b".
    const Change changes[] = {
        {"the model deleted", [](std::unique_ptr<QStringListModel>& m) { m.reset(); }},
        {"its row removed", [](std::unique_ptr<QStringListModel>& m) { m->removeRows(0, 2); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        DelegateScene s;
        // This model is separate from the scene's own, so it can be destroyed while the scene's
        // view and delegate stay alive.
        auto model = std::make_unique<QStringListModel>(QStringList{"a", "b"});
        CComPtr<IDispatch> index = s.held.Make(u"QModelIndex", model->index(1, 0));
        QWidget parent;
        CComPtr<IDispatch> p = Make(u"QWidget", &parent);
        QLineEdit line;
        CComPtr<IDispatch> editor = Make(u"QLineEdit", &line);
        // The same index and editor are accepted before the change, so the refusals below can be
        // put down to the change and not to the arguments.
        EXPECT_EQ(S_OK, Call(s.d, "QItemDelegate_setEditorData", {Obj(editor), Obj(index)}).hr);
        change.run(model);
        CComPtr<IDispatch> option = s.Option();
        // Each row passes valid objects apart from the outdated index, so the index is the one
        // reason for the refusal.
        const std::vector<MemberCase> rows = {
            {"size hint", s.d, "QItemDelegate_sizeHint", {Obj(option), Obj(index)}, E_INVALIDARG},
            {"editor geometry", s.d, "QItemDelegate_updateEditorGeometry", {Obj(editor), Obj(option), Obj(index)}, E_INVALIDARG},
            {"editor", s.d, "QItemDelegate_createEditor", {Obj(p), Obj(option), Obj(index)}, E_INVALIDARG},
            {"editor data", s.d, "QItemDelegate_setEditorData", {Obj(editor), Obj(index)}, E_INVALIDARG},
        };
        ExpectEachCase(rows);
        // The parent started without children. Finding none now shows that the refused
        // createEditor call did not leave a half-made editor behind.
        EXPECT_TRUE(parent.children().isEmpty());
    }
}

// A combo box deletes its delegate when given another: the one it has is refused.
TEST(DelegateMembers, AComboBoxIsNotGivenTheDelegateItHas)
{
    QComboBox combo;
    QFontComboBox fonts;
    // The list type is written out because the two addresses have different pointer types, and a
    // bare braced list could not be deduced to one of them. Both boxes are then wrapped under the
    // base class's name.
    for (QComboBox* c : std::initializer_list<QComboBox*>{&combo, &fonts}) {
        SCOPED_TRACE(c->metaObject()->className());
        CComPtr<IDispatch> box = Make(u"QComboBox", c);
        // A QPointer turns null when its object is destroyed. That lets the test see whether the
        // box deleted this delegate without touching freed memory.
        QPointer<QItemDelegate> first = new QItemDelegate(c);
        CComPtr<IDispatch> d = Make(u"QItemDelegate", first.data());
        EXPECT_EQ(S_OK, Call(box, "QComboBox_setItemDelegate", {Obj(d)}).hr);
        EXPECT_EQ(E_INVALIDARG, Call(box, "QComboBox_setItemDelegate", {Obj(d)}).hr);
        // This stops the test if the refused call deleted the delegate after all, since the
        // comparisons that follow would then mean nothing.
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.data(), c->itemDelegate());
        // A different delegate goes through the normal replacement, so the refusal above concerns
        // the delegate already installed and not a second call as such.
        auto* second = new QItemDelegate(c);
        EXPECT_EQ(S_OK, Call(box, "QComboBox_setItemDelegate", {Obj(Make(u"QItemDelegate", second))}).hr);
        EXPECT_TRUE(first.isNull());  // Qt's own: the old one deleted
        EXPECT_EQ(second, c->itemDelegate());
    }
}

// The index is accepted while its model lives and refused once it is gone. An index that never had
// a model is a separate case and is still accepted, so the refusal is not a plain validity test.
TEST(DelegateMembers, AnIndexOfADeletedModelIsRefused)
{
    DelegateScene s;
    auto model = std::make_unique<QStringListModel>(QStringList{"a"});
    CComPtr<IDispatch> index = s.held.Make(u"QModelIndex", model->index(0, 0));
    EXPECT_EQ(S_OK, Call(s.d, "QItemDelegate_sizeHint", {Obj(s.Option()), Obj(index)}).hr);
    model.reset();
    EXPECT_EQ(E_INVALIDARG, Call(s.d, "QItemDelegate_sizeHint", {Obj(s.Option()), Obj(index)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(s.d, "QItemDelegate_updateEditorGeometry", {Obj(nullptr), Obj(s.Option()), Obj(index)}).hr);
    // An invalid index has no model to read.
    EXPECT_EQ(S_OK, Call(s.d, "QItemDelegate_sizeHint", {Obj(s.Option()), Obj(s.held.Make(u"QModelIndex", QModelIndex()))}).hr);
}

// The calls are issued through FromHost while the results are compared on the test's own thread. A
// widget must live in the thread of its parent, so the editor has to be created on the thread that
// owns the parent and not on the caller's.
TEST(EditorFactoryMembers, EditorsAreMadeOnTheGuiThread)
{
    // The wrapper is created without an instance because defaultFactory is a static member and
    // needs no object to be called on.
    Result standard = Call(Make(u"QItemEditorFactory", nullptr), "QItemEditorFactory_defaultFactory");
    ASSERT_EQ(QItemEditorFactory::defaultFactory(), Obj<QItemEditorFactory>(standard));
    // A factory of its own with no editors falls back on the default one.
    QItemEditorFactory own;
    CComPtr<IDispatch> factory = Make(u"QItemEditorFactory", &own);
    QWidget parent;
    CComPtr<IDispatch> p = Make(u"QWidget", &parent);
    // The results are kept outside the lambda so that the checks on them, above all the comparison
    // of threads, run on the test's thread after the call has come back.
    QWidget* editor = nullptr;
    QByteArray* property = nullptr;
    FromHost([&] {
        editor = Obj<QWidget>(Call(factory, "QItemEditorFactory_createEditor", {I4(QVariant::Int), Obj(p)}));
        property = Out<QByteArray>(Call(factory, "QItemEditorFactory_valuePropertyName", {I4(QVariant::Int)}));
    });
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->inherits("QSpinBox"));
    // currentThread is evaluated on the test's thread, so equality shows that the widget was
    // created here even though the request came through FromHost.
    EXPECT_EQ(QThread::currentThread(), editor->thread());
    EXPECT_EQ(&parent, editor->parentWidget());
    ASSERT_TRUE(property);
    // A spin box exposes its number through the property "value". A delegate uses this name to
    // read and write an editor whose class it does not know.
    EXPECT_EQ("value", *property);
    // The default factory's own base implementation knows no editor of its own.
    Result none = Call(standard.Dispatch(), "QItemEditorFactory_createEditor", {I4(QVariant::Int), Obj(p)});
    // As with the abstract delegate, no editor is reported as success with an empty result, so the
    // return code and the instance are checked separately.
    EXPECT_EQ(S_OK, none.hr);
    EXPECT_EQ(nullptr, InstanceOf(none.Dispatch()));
    // Qt deletes the factory it replaces, which others may hold: the default stays, with or without one given.
    for (IDispatch* given : {static_cast<IDispatch*>(standard.Dispatch()), static_cast<IDispatch*>(nullptr)})
        EXPECT_EQ(E_ACCESSDENIED, Call(standard.Dispatch(), "QItemEditorFactory_setDefaultFactory", {Obj(given)}).hr);
    // Both refused calls left the static default in place: it is still the object that was wrapped
    // at the start of the test.
    EXPECT_EQ(QItemEditorFactory::defaultFactory(), Obj<QItemEditorFactory>(standard));
}

TEST(IconProviderMembers, IconsAndTypesFromAHostThread)
{
    QFileIconProvider provider;
    CComPtr<IDispatch> icons = Make(u"QFileIconProvider", &provider);
    Held held;
    // The temporary directory is used because it exists on any machine that runs the test, and it
    // is a folder the provider can classify.
    CComPtr<IDispatch> dir = held.Make(u"QFileInfo", QFileInfo(QDir::tempPath()));
    // The codes start as failures, so the test cannot pass if the lambda did not run or stopped
    // before the calls.
    HRESULT folder = E_FAIL, byInfo = E_FAIL;
    QString type;
    FromHost([&] {
        folder = Call(icons, "QFileIconProvider_icon", {I4(QFileIconProvider::Folder)}).hr;
        // The suffix _2 selects another overload of the same method: the plain name takes an icon
        // type and this one takes a file info.
        byInfo = Call(icons, "QFileIconProvider_icon_2", {Obj(dir)}).hr;
        type = TextOf(Call(icons, "QFileIconProvider_type", {Obj(dir)}));
    });
    EXPECT_EQ(S_OK, folder);
    EXPECT_EQ(S_OK, byInfo);
    // The type text depends on platform and language, so it is compared with the provider's direct
    // answer and not with a fixed string.
    EXPECT_EQ(provider.type(QFileInfo(QDir::tempPath())), type);
}

// ---- proxy and string-list models ----------------------------------------------

TEST(ProxyModelMembers, FilteringAndSortingMapToSourceRows)
{
    struct Case {
        const char* filter;
        Qt::SortOrder order;
        // The source rows are listed in proxy order, so one vector checks both which rows pass the
        // filter and how they are sorted.
        std::vector<int> sourceRows;
    };
    // The source rows are pear 0, apple 1, fig 2, plum 3. "^p" keeps pear and plum, giving {0, 3}
    // ascending and {3, 0} descending. The empty filter keeps all four, which sort as apple, fig,
    // pear, plum and so map to {1, 2, 0, 3}. "i" is found in fig alone, and "^z" matches nothing.
    const Case cases[] = {
        {"^p", Qt::AscendingOrder, {0, 3}},
        {"^p", Qt::DescendingOrder, {3, 0}},
        {"", Qt::AscendingOrder, {1, 2, 0, 3}},
        {"i", Qt::DescendingOrder, {2}},
        {"^z", Qt::AscendingOrder, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Held held;
        QStringListModel source({"pear", "apple", "fig", "plum"});
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        CComPtr<IDispatch> p = Make(u"QSortFilterProxyModel", &proxy);
        // An invalid index stands for the root of a model, so it is passed as the parent wherever
        // top-level rows are counted or addressed.
        CComPtr<IDispatch> root = held.Make(u"QModelIndex", QModelIndex());
        ASSERT_EQ(S_OK, Call(p, "QSortFilterProxyModel_setFilterRegExp", {Obj(held.Text(c.filter))}).hr);
        ASSERT_EQ(S_OK, Call(p, "QSortFilterProxyModel_sort", {Int(0), I4(c.order)}).hr);
        const int rows = int(Num(Call(p, "QSortFilterProxyModel_rowCount", {Obj(root)})));
        std::vector<int> mapped;
        // Each proxy row is mapped back through the wrapped calls. With no matching rows the loop
        // does not run and the empty vector is what the last case expects.
        for (int r = 0; r < rows; ++r) {
            Result index = Call(p, "QSortFilterProxyModel_index", {Int(r), Int(0), Obj(root)});
            QModelIndex* src = Out<QModelIndex>(Call(p, "QSortFilterProxyModel_mapToSource", {Obj(index.Dispatch())}));
            // A failed mapping is recorded as -1, which no case lists, so it shows up as a
            // mismatch in place of a null dereference.
            mapped.push_back(src ? src->row() : -1);
        }
        EXPECT_EQ(c.sourceRows, mapped);
        QRegExp* pattern = Out<QRegExp>(Call(p, "QSortFilterProxyModel_filterRegExp"));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(c.filter, pattern->pattern());
    }
}

TEST(ProxyModelMembers, DataThroughBothLevelsAndRefusedCounts)
{
    Held held;
    QStringListModel source({"b", "a"});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    // Sorting puts "a" first, so proxy row 0 stands for source row 1. Data read without the
    // mapping would be "b".
    proxy.sort(0);
    CComPtr<IDispatch> p = Make(u"QSortFilterProxyModel", &proxy);
    CComPtr<IDispatch> first = held.Make(u"QModelIndex", proxy.index(0, 0));
    QVariant* v = Out<QVariant>(Call(p, "QSortFilterProxyModel_data", {Obj(first), Int(Qt::DisplayRole)}));
    ASSERT_TRUE(v);
    EXPECT_EQ("a", v->toString());
    // This calls the base class's implementation on the same object, bypassing the override called
    // above. Both map the index to the source, so both must read "a".
    QVariant* base = Out<QVariant>(Call(p, "QAbstractProxyModel_data", {Obj(first), Int(Qt::DisplayRole)}));
    ASSERT_TRUE(base);
    EXPECT_EQ("a", base->toString());
    CComPtr<IDispatch> root = held.Make(u"QModelIndex", QModelIndex());
    // A start of 1 plus a count of INT_MAX does not fit in an int, so the range is refused before
    // its end can be computed with overflow.
    EXPECT_EQ(E_INVALIDARG, Call(p, "QSortFilterProxyModel_removeRows", {Int(1), Int(INT_MAX), Obj(root)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(p, "QSortFilterProxyModel_insertRows", {Int(0), Int(1 << 27), Obj(root)}).hr);
    // The proxy forwards insertions and removals to its source, so the source's row count is where
    // a refused call that still took effect would show.
    EXPECT_EQ(2, source.rowCount());

    // Qt compiles a filter in time that grows with its pattern: a long one is refused.
    const QString tooLong(16385, QChar('x'));
    // A run of plain letters is a valid pattern as an expression, a wildcard and a fixed string,
    // so its length is the one thing that can make these calls fail.
    CComPtr<IDispatch> longText = held.Text(tooLong);
    CComPtr<IDispatch> longExpression = held.Make(u"QRegExp", QRegExp(tooLong));
    CComPtr<IDispatch> shortText = held.Text("a*");
    const std::vector<MemberCase> patterns = {
        {"expression text", p, "QSortFilterProxyModel_setFilterRegExp", {Obj(longText)}, E_INVALIDARG},
        {"expression", p, "QSortFilterProxyModel_setFilterRegExp_2", {Obj(longExpression)}, E_INVALIDARG},
        {"wildcard", p, "QSortFilterProxyModel_setFilterWildcard", {Obj(longText)}, E_INVALIDARG},
        {"fixed string", p, "QSortFilterProxyModel_setFilterFixedString", {Obj(longText)}, E_INVALIDARG},
        {"a short one", p, "QSortFilterProxyModel_setFilterWildcard", {Obj(shortText)}, S_OK},
    };
    ExpectEachCase(patterns);
    // The short pattern was the last one set and it is in force, so the refusals before it did not
    // leave the proxy unable to take a filter.
    EXPECT_EQ("a*", proxy.filterRegExp().pattern());
}

// The steps form one sequence on a single model: each starts from the list the previous one left,
// so reordering or removing a step changes what the later ones must expect.
TEST(StringListModelMembers, Edits)
{
    Held held;
    QStringListModel model({"one", "two", "three"});
    CComPtr<IDispatch> m = Make(u"QStringListModel", &model);
    CComPtr<IDispatch> root = held.Make(u"QModelIndex", QModelIndex());
    struct Step {
        const char* what;
        // The call is deferred in a lambda because its arguments depend on the model's state when
        // the step runs, not when the table is built.
        std::function<Result()> call;
        HRESULT hr;
        double result;  // the bool Qt answers (1/0), or -1 for none
        QStringList after;
    };
    // Two kinds of failure are told apart. Removing 5 rows from row 2 of a three-row list ends at
    // 7, which Qt itself answers with false, so the call succeeds with 0. A start of 1 with a
    // count of INT_MAX would overflow the sum, so the call is refused and there is no answer to
    // compare.
    const std::vector<Step> steps = {
        {"insert two rows", [&] { return Call(m, "QStringListModel_insertRows", {Int(1), Int(2), Obj(root)}); },
         S_OK, 1, {"one", "", "", "two", "three"}},
        {"set a row's text", [&] {
             // The index is taken when the step runs, so row 1 is the first of the two blank rows
             // the step before inserted. It receives "new" and the other stays blank until the
             // removal.
             return Call(m, "QStringListModel_setData", {Obj(held.Make(u"QModelIndex", model.index(1, 0))),
                                                          Obj(held.Make(u"QVariant", QVariant("new"))), Int(Qt::EditRole)}); },
         S_OK, 1, {"one", "new", "", "two", "three"}},
        {"remove two rows", [&] { return Call(m, "QStringListModel_removeRows", {Int(2), Int(2), Obj(root)}); },
         S_OK, 1, {"one", "new", "three"}},
        {"remove past the end", [&] { return Call(m, "QStringListModel_removeRows", {Int(2), Int(5), Obj(root)}); },
         S_OK, 0, {"one", "new", "three"}},
        {"a count that overflows the end", [&] { return Call(m, "QStringListModel_removeRows", {Int(1), Int(INT_MAX), Obj(root)}); },
         E_INVALIDARG, -1, {"one", "new", "three"}},
        {"more rows than Qt can hold", [&] { return Call(m, "QStringListModel_insertRows", {Int(0), Int(INT_MAX), Obj(root)}); },
         E_INVALIDARG, -1, {"one", "new", "three"}},
        {"sort", [&] { return Call(m, "QStringListModel_sort", {Int(0), I4(Qt::AscendingOrder)}); },
         S_OK, -1, {"new", "one", "three"}},
        {"replace the list", [&] { return Call(m, "QStringListModel_setStringList", {Obj(held.Texts({"x"}))}); },
         S_OK, -1, {"x"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Result r = step.call();
        EXPECT_EQ(step.hr, r.hr);
        // A step marked -1 has no answer to compare: either the method returns nothing or the call
        // was refused.
        if (step.result >= 0) {
            EXPECT_EQ(step.result, Num(r));
        }
        // The whole list is read back after each step, including the refused ones, which must
        // leave it exactly as it was.
        QStringList* list = Out<QStringList>(Call(m, "QStringListModel_stringList"));
        ASSERT_TRUE(list);
        EXPECT_EQ(step.after, *list);
    }
    EXPECT_EQ(S_OK, Call(m, "QStringListModel_qt_check_for_QOBJECT_macro_QStringListModel_", {Obj(m)}).hr);
    EXPECT_EQ(E_POINTER, Call(m, "QStringListModel_qt_check_for_QOBJECT_macro_QStringListModel_", {Obj(nullptr)}).hr);
}

// ---- standard item ------------------------------------------------------------------

struct StandardScene {
    Held held;
    QTreeView view;  // the model is found where a view shows it
    QStandardItemModel model;
    // The raw pointer does not own the item. The model takes it over in the constructor and
    // deletes it together with its children, so it must not be used once the scene is gone.
    QStandardItem* top = new QStandardItem("top");
    StandardScene()
    {
        model.appendRow(top);
        top->appendRow(new QStandardItem("c0"));
        top->appendRow(new QStandardItem("c1"));
        // The view is given the model as part of the setup because the items' model is looked up
        // through a view, as noted at the member.
        view.setModel(&model);
    }
    CComPtr<IDispatch> Item(QStandardItem* i) { return Make(u"QStandardItem", i); }
};

TEST(StandardItemMembers, DataRoles)
{
    StandardScene s;
    CComPtr<IDispatch> top = s.Item(s.top);
    struct Case {
        int role;
        QVariant value;
    };
    // The cases run on one item and their values add up: the display text and the check state set
    // here are read again after the loop through their own getters.
    const Case cases[] = {
        {Qt::DisplayRole, QVariant("shown")},
        {Qt::ToolTipRole, QVariant("tip")},
        {Qt::CheckStateRole, QVariant(int(Qt::Checked))},
        {Qt::UserRole + 1, QVariant(42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(S_OK, Call(top, "QStandardItem_setData", {Obj(s.held.Make(u"QVariant", c.value)), Int(c.role)}).hr);
        QVariant* back = Out<QVariant>(Call(top, "QStandardItem_data", {Int(c.role)}));
        ASSERT_TRUE(back);
        EXPECT_EQ(c.value, *back);
        // The same value is read through the model as well, so the item call is shown to have
        // changed the item in the model and not a copy of it.
        EXPECT_EQ(c.value, s.model.data(s.top->index(), c.role));
    }
    EXPECT_EQ("shown", TextOf(Call(top, "QStandardItem_text")));
    EXPECT_EQ(Qt::Checked, Num(Call(top, "QStandardItem_checkState")));
    // 0 is the type of a plain QStandardItem. Subclasses report another value.
    EXPECT_EQ(0, Num(Call(top, "QStandardItem_type")));
    EXPECT_EQ(S_OK, Call(top, "QStandardItem_setTristate", {I4(1)}).hr);
    EXPECT_TRUE(s.top->isUserTristate());
    EXPECT_EQ(1, Num(Call(top, "QStandardItem_isTristate")));
}

TEST(StandardItemMembers, ChildrenTakenAndPlacedAgain)
{
    StandardScene s;
    CComPtr<IDispatch> top = s.Item(s.top);
    EXPECT_EQ(2, Num(Call(top, "QStandardItem_rowCount")));
    Result c1 = Call(top, "QStandardItem_child", {Int(1), Int(0)});
    EXPECT_EQ(s.top->child(1), Obj<QStandardItem>(c1));
    EXPECT_EQ(s.top, Obj<QStandardItem>(Call(c1.Dispatch(), "QStandardItem_parent")));

    // Taking a child empties its cell but keeps the row, so the item has no parent afterwards
    // while the top item still has two rows.
    Result taken = Call(top, "QStandardItem_takeChild", {Int(0), Int(0)});
    auto* c0 = Obj<QStandardItem>(taken);
    ASSERT_TRUE(c0);
    EXPECT_EQ(nullptr, s.top->child(0));
    // This overload takes a row and no column, so the item lands in column 0. Row 2 does not exist
    // yet and the table grows to three rows: empty, c1, c0.
    EXPECT_EQ(S_OK, Call(top, "QStandardItem_setChild_2", {Int(2), Obj(taken.Dispatch())}).hr);
    EXPECT_EQ(c0, s.top->child(2, 0));
    EXPECT_EQ(c0, Obj<QStandardItem>(Call(top, "QStandardItem_child", {Int(2), Int(0)})));
    // The item has just been given a parent. Adding it again would put one item in two places,
    // both of which would delete it.
    EXPECT_EQ(E_INVALIDARG, Call(top, "QStandardItem_appendRow_2", {Obj(taken.Dispatch())}).hr);

    // A row taken out: its items are free; the list has no factory name.
    EXPECT_EQ(E_NOINTERFACE, Call(top, "QStandardItem_takeRow", {Int(2)}).hr);
    // The failure above concerns the list that could not be returned. The row itself has been
    // removed, leaving two of the three.
    EXPECT_EQ(2, s.top->rowCount());
    CComPtr<IDispatch> free = s.Item(c0);
    // The item from the removed row is accepted, which shows it is free again. The rows are now
    // c0, an empty one and c1.
    EXPECT_EQ(S_OK, Call(top, "QStandardItem_insertRow_2", {Int(0), Obj(free)}).hr);
    EXPECT_EQ(c0, s.top->child(0));

    // A clone with a child of its own cannot become its child's child.
    Result clone = Call(top, "QStandardItem_clone");
    ASSERT_TRUE(Obj<QStandardItem>(clone));
    // Cloning an item copies its data but not its children, so the clone starts empty and is given
    // a cloned child here to build the parent and child pair.
    EXPECT_EQ(S_OK, Call(clone.Dispatch(), "QStandardItem_appendRow_2", {Obj(Call(s.Item(c0), "QStandardItem_clone").Dispatch())}).hr);
    Result grandchild = Call(clone.Dispatch(), "QStandardItem_child", {Int(0), Int(0)});
    // Placing an item under its own descendant would make a loop of owners, which could neither be
    // walked to an end nor deleted. The next line checks the shortest such loop, an item placed in
    // itself.
    EXPECT_EQ(E_INVALIDARG, Call(grandchild.Dispatch(), "QStandardItem_appendRow_2", {Obj(clone.Dispatch())}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(clone.Dispatch(), "QStandardItem_setChild", {Int(0), Int(1), Obj(clone.Dispatch())}).hr);

    EXPECT_EQ(E_INVALIDARG, Call(top, "QStandardItem_setRowCount", {Int(INT_MAX)}).hr);
    EXPECT_EQ(E_INVALIDARG, Call(top, "QStandardItem_removeRows", {Int(1), Int(INT_MAX)}).hr);
    // Row INT_MAX would need INT_MAX + 1 rows, which an int cannot hold. The null item is no
    // obstacle by itself, since an empty cell is allowed.
    EXPECT_EQ(E_INVALIDARG, Call(top, "QStandardItem_setChild", {Int(INT_MAX), Int(0), Obj(nullptr)}).hr);
    // The three rows are those left by the insertion at row 0, so none of the refused calls since
    // then changed the table.
    EXPECT_EQ(3, s.top->rowCount());
}

// Lists of items: only a list the plug-in handed out (takeRow, takeColumn),
// whose items are all free; a refused list leaves every item free.
struct ListScene : StandardScene {
    QStandardItem* donor = new QStandardItem("donor");
    QStandardItem* kept = new QStandardItem("d0a.kept");  // a child of a taken item
    ListScene()
    {
        // With r running over 1 and 2, this fills column 1 of rows 0 and 1 with c0b and c1b.
        // Together with the row appended next, the top item becomes a full table of 3 rows by 2
        // columns.
        for (int r = 1; r < 3; ++r) top->setChild(r - 1, 1, new QStandardItem(QString("c%1b").arg(r - 1)));
        top->appendRow({new QStandardItem("c2"), new QStandardItem("c2b")});
        donor->appendRow({new QStandardItem("d0a"), new QStandardItem("d0b")});
        // The null leaves the second cell of this row empty, so a list taken from it has two
        // entries of which one is null.
        donor->appendRow({new QStandardItem("d1a"), nullptr});
        donor->child(0, 0)->appendRow(kept);
        // The donor joins the same model as the top item, so it can be found through the view as
        // well, and the model owns it from here on.
        model.appendRow(donor);
    }
    // Row `row` of the donor, taken out: a list of free items (an empty cell is null).
    Result TakeRow(int row)
    {
        // The list type has no factory name, so without a notificator takeRow ends in
        // E_NOINTERFACE and no list comes back. While this one is installed the call returns the
        // list.
        CarryingNotificator notificator;
        SetNotificator(&notificator);
        Result list = Call(Item(donor), "QStandardItem_takeRow", {Int(row)});
        // The notificator is a local object, so the pointer to it is cleared before the function
        // returns and leaves it dangling.
        SetNotificator(nullptr);
        // Exactly one type must have been announced during the call. An extra or differently named
        // one fails the comparison too.
        EXPECT_EQ(notificator.types, std::vector<std::u16string>{u"QList<QStandardItem *>"});
        return list;
    }
};

QString TextAt(const QStandardItem* item, int row, int column)
{
    // An empty cell gives a null child. Returning a marker text keeps it apart from an item whose
    // text is empty and makes a failed comparison readable.
    const QStandardItem* c = item->child(row, column);
    return c ? c->text() : QStringLiteral("<empty>");
}

TEST(StandardItemMembers, ItemListsLandWhereQtPutsThem)
{
    // The marker for "takes no position" is INT_MIN because 0, -1 and INT_MAX all appear in the
    // table as positions to be passed on.
    constexpr int kNoPlace = INT_MIN;
    struct Case {
        const char* what;
        const char* member;
        int at;
        int donorRow;
        HRESULT expected;
        // A refused case leaves this function empty, and the loop uses that to choose between the
        // checks for a placed list and those for a refused one.
        std::function<bool(const QStandardItem*)> landed;  // the top item afterwards
    };
    // The top item starts with 3 rows and 2 columns, and a position may equal the count but not
    // exceed it: row 3 is accepted and row 4 refused, and column 3 is refused. A list of two used
    // as a column fills rows 0 and 1 and leaves row 2 empty. appendRows gives each item its own
    // row, so 3 rows become 5.
    const std::vector<Case> cases = {
        {"appendRow on an item with three rows lands as row 3", "QStandardItem_appendRow", kNoPlace, 0, S_OK,
         [](const QStandardItem* t) { return t->rowCount() == 4 && TextAt(t, 3, 0) == "d0a" && TextAt(t, 3, 1) == "d0b"; }},
        {"appendRow keeps an empty cell empty", "QStandardItem_appendRow", kNoPlace, 1, S_OK,
         [](const QStandardItem* t) { return t->rowCount() == 4 && TextAt(t, 3, 0) == "d1a" && !t->child(3, 1); }},
        {"appendRows makes a row of each item", "QStandardItem_appendRows", kNoPlace, 0, S_OK,
         [](const QStandardItem* t) { return t->rowCount() == 5 && TextAt(t, 3, 0) == "d0a" && TextAt(t, 4, 0) == "d0b"; }},
        {"appendRows refuses an empty cell", "QStandardItem_appendRows", kNoPlace, 1, E_INVALIDARG, nullptr},
        {"appendColumn lands as column 2", "QStandardItem_appendColumn", kNoPlace, 0, S_OK,
         [](const QStandardItem* t) { return t->columnCount() == 3 && TextAt(t, 0, 2) == "d0a" && TextAt(t, 1, 2) == "d0b" && !t->child(2, 2); }},
        {"insertRow at 0", "QStandardItem_insertRow", 0, 0, S_OK,
         [](const QStandardItem* t) { return TextAt(t, 0, 0) == "d0a" && TextAt(t, 0, 1) == "d0b" && TextAt(t, 1, 0) == "c0"; }},
        {"insertRow at the end", "QStandardItem_insertRow", 3, 0, S_OK, [](const QStandardItem* t) { return TextAt(t, 3, 0) == "d0a"; }},
        {"insertRows at 1", "QStandardItem_insertRows", 1, 0, S_OK,
         [](const QStandardItem* t) { return TextAt(t, 1, 0) == "d0a" && TextAt(t, 2, 0) == "d0b" && TextAt(t, 3, 0) == "c1"; }},
        {"insertColumn at 0", "QStandardItem_insertColumn", 0, 0, S_OK,
         [](const QStandardItem* t) { return TextAt(t, 0, 0) == "d0a" && TextAt(t, 1, 0) == "d0b" && TextAt(t, 0, 1) == "c0"; }},
        {"insertRow past the end", "QStandardItem_insertRow", 4, 0, E_INVALIDARG, nullptr},
        {"insertRow before the start", "QStandardItem_insertRow", -1, 0, E_INVALIDARG, nullptr},
        {"insertRows past the end", "QStandardItem_insertRows", INT_MAX, 0, E_INVALIDARG, nullptr},
        {"insertColumn past the end", "QStandardItem_insertColumn", 3, 0, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scene, because placing a list hands its items to the top item and
        // would change the counts for the next case.
        ListScene s;
        Result list = s.TakeRow(c.donorRow);
        ASSERT_EQ(list.hr, S_OK);
        CComPtr<IDispatch> top = s.Item(s.top);
        // Members that append take the list alone, while those that insert take the position
        // first, so the argument list is chosen by the marker.
        const HRESULT hr = c.at == kNoPlace ? Call(top, c.member, {Obj(list.Dispatch())}).hr
                                            : Call(top, c.member, {Int(c.at), Obj(list.Dispatch())}).hr;
        EXPECT_EQ(hr, c.expected);
        if (c.landed) {
            EXPECT_TRUE(c.landed(s.top));
            // Its items now belong to the top item: the list cannot place them again.
            EXPECT_EQ(Call(top, "QStandardItem_appendRow", {Obj(list.Dispatch())}).hr, E_INVALIDARG);
        } else {
            // The table still has its original size, so the refusal came before a row or column
            // was opened for the list.
            EXPECT_EQ(s.top->rowCount(), 3);
            EXPECT_EQ(s.top->columnCount(), 2);
            // Refused whole: every item is still free to be placed.
            EXPECT_EQ(Call(top, "QStandardItem_appendRow", {Obj(list.Dispatch())}).hr, S_OK);
        }
    }
}

TEST(StandardItemMembers, ItemListsRefusedWholeChangeNothing)
{
    ListScene s;
    CComPtr<IDispatch> top = s.Item(s.top);
    Result row = s.TakeRow(0);  // d0a (holding kept), d0b
    ASSERT_EQ(row.hr, S_OK);
    // The list of pointers is copied out of the wrapper so that the test can name the single items
    // after they have been placed.
    const QList<QStandardItem*> items = *As<QList<QStandardItem*>>(row.Dispatch());
    ASSERT_EQ(items.size(), 2);
    // This list is built by the test and was not returned by the plug-in. Its item finds no parent
    // here, so the test deletes it at the end.
    QList<QStandardItem*> mine{new QStandardItem("mine")};
    CComPtr<IDispatch> foreign = Make(u"QString", &mine);
    CComPtr<IDispatch> first = s.Item(items[0]), kept = s.Item(s.kept);
    EXPECT_EQ(Num(Call(kept, "QStandardItem_rowCount")), 0) << "a child of a taken item is reached";
    // In the first three cases the target is an item of the list or lies below one, so accepting
    // the list would make d0a its own ancestor. A missing list is reported as E_POINTER, while a
    // wrong one gives E_INVALIDARG.
    const MemberCase cases[] = {
        {"a list into one of its items", first, "QStandardItem_appendRow", {Obj(row.Dispatch())}, E_INVALIDARG},
        {"a list into a child of one of its items", kept, "QStandardItem_appendRows", {Obj(row.Dispatch())}, E_INVALIDARG},
        {"a list into a child of one of its items, as a column", kept, "QStandardItem_insertColumn", {Int(0), Obj(row.Dispatch())},
         E_INVALIDARG},
        {"a list the host made", top, "QStandardItem_appendRow", {Obj(foreign)}, E_INVALIDARG},
        {"a single item for a list", top, "QStandardItem_appendRow", {Obj(first)}, E_INVALIDARG},
        {"no list", top, "QStandardItem_appendColumn", {Obj(nullptr)}, E_POINTER},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallArgs(c.d, c.member, c.args).hr, c.expected);
    }
    // The counts cover each target of the refused calls: the top item keeps 3 rows, d0a keeps its
    // one child and kept still has none.
    EXPECT_EQ(s.top->rowCount(), 3);
    EXPECT_EQ(items[0]->rowCount(), 1);
    EXPECT_EQ(s.kept->rowCount(), 0);

    // One item placed on its own since: the list is refused whole and its
    // other item stays free (taken back after the first was adopted).
    CComPtr<IDispatch> second = s.Item(items[1]);
    // The second item is placed alone and becomes row 3, so the list now mixes an owned item with
    // a free one.
    ASSERT_EQ(Call(top, "QStandardItem_appendRow_2", {Obj(second)}).hr, S_OK);
    EXPECT_EQ(Call(top, "QStandardItem_appendRow", {Obj(row.Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(s.top->rowCount(), 4);
    // d0a can still be placed by itself and becomes row 4, so the refused list did not keep hold
    // of it.
    EXPECT_EQ(Call(top, "QStandardItem_appendRow_2", {Obj(first)}).hr, S_OK);
    EXPECT_EQ(s.top->child(4), items[0]);
    delete mine.first();
}

TEST(StandardItemMembers, AnItemOfADeletedModelIsRefused)
{
    // The scene is held by pointer so that it can be destroyed in the middle of the test while the
    // wrapper of one of its items lives on.
    auto scene = std::make_unique<StandardScene>();
    CComPtr<IDispatch> child = scene->Item(scene->top->child(1));
    EXPECT_EQ("c1", TextOf(Call(child, "QStandardItem_text")));
    // Destroying the scene destroys the model, which deletes its items. The wrapper remains and
    // now refers to an item that no longer exists, so the next call must be refused without
    // reading it.
    scene.reset();
    EXPECT_EQ(E_INVALIDARG, Call(child, "QStandardItem_text").hr);
}

// ---- completer --------------------------------------------------------------------

TEST(CompleterMembers, PrefixAndCompletionsOverAStringListModel)
{
    Held held;
    QStringListModel model({"alpha", "alpine", "beta", "Alps"});
    QCompleter completer(&model);
    CComPtr<IDispatch> c = Make(u"QCompleter", &completer);
    struct Case {
        const char* prefix;
        Qt::CaseSensitivity sensitivity;
        int count;
        const char* first;
    };
    // "alp" matches alpha and alpine when case counts, and Alps as well when it does not, giving 2
    // and 3. With no match the count is 0 and the current completion is an empty text.
    const Case cases[] = {
        {"alp", Qt::CaseSensitive, 2, "alpha"},
        {"alp", Qt::CaseInsensitive, 3, "alpha"},
        {"b", Qt::CaseSensitive, 1, "beta"},
        {"z", Qt::CaseSensitive, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prefix);
        EXPECT_EQ(S_OK, Call(c, "QCompleter_setCaseSensitivity", {I4(k.sensitivity)}).hr);
        EXPECT_EQ(S_OK, Call(c, "QCompleter_setCompletionPrefix", {Obj(held.Text(k.prefix))}).hr);
        EXPECT_EQ(k.prefix, TextOf(Call(c, "QCompleter_completionPrefix")));
        EXPECT_EQ(k.count, Num(Call(c, "QCompleter_completionCount")));
        EXPECT_EQ(k.first, TextOf(Call(c, "QCompleter_currentCompletion")));
    }
    // The last case left a prefix without matches, so the search is set back to the two matches
    // alpha and alpine before rows are chosen.
    EXPECT_EQ(S_OK, Call(c, "QCompleter_setCaseSensitivity", {I4(Qt::CaseSensitive)}).hr);
    EXPECT_EQ(S_OK, Call(c, "QCompleter_setCompletionPrefix", {Obj(held.Text("alp"))}).hr);
    EXPECT_EQ(1, Num(Call(c, "QCompleter_setCurrentRow", {Int(1)})));
    EXPECT_EQ("alpine", TextOf(Call(c, "QCompleter_currentCompletion")));
    // Only rows 0 and 1 exist for this prefix, so row 9 is answered with false. The call itself
    // succeeds, unlike the refusal of the null popup below.
    EXPECT_EQ(0, Num(Call(c, "QCompleter_setCurrentRow", {Int(9)})));
    // The index comes from the model given to the completer, not from the filtered completions, so
    // row 2 is beta although the prefix is "alp".
    EXPECT_EQ("beta", TextOf(Call(c, "QCompleter_pathFromIndex", {Obj(held.Make(u"QModelIndex", model.index(2, 0)))})));
    EXPECT_EQ(E_INVALIDARG, Call(c, "QCompleter_setPopup", {Obj(nullptr)}).hr);

    // The popup it has goes when it is given another, with the widgets inside
    // it: never one of those; another view, or the one it has, as Qt does.
    auto* tree = new QTreeView;
    EXPECT_EQ(S_OK, Call(c, "QCompleter_setPopup", {Obj(Make(u"QTreeView", tree))}).hr);
    // The header is a child widget of the tree, which is the current popup. Replacing the tree
    // would delete the header along with it, just as it became the new popup.
    EXPECT_EQ(E_INVALIDARG, Call(c, "QCompleter_setPopup", {Obj(Make(u"QHeaderView", tree->header()))}).hr);
    EXPECT_EQ(S_OK, Call(c, "QCompleter_setPopup", {Obj(Make(u"QTreeView", tree))}).hr);
    // The tree is deleted when this list view replaces it, so neither it nor its header may be
    // used after this call.
    EXPECT_EQ(S_OK, Call(c, "QCompleter_setPopup", {Obj(Make(u"QListView", new QListView))}).hr);
    // An inline completer has no popup to lose: it takes a view.
    QCompleter inlineOnly;
    inlineOnly.setCompletionMode(QCompleter::InlineCompletion);
    auto* view = new QListView;
    EXPECT_EQ(S_OK, Call(Make(u"QCompleter", &inlineOnly), "QCompleter_setPopup", {Obj(Make(u"QListView", view))}).hr);
    EXPECT_EQ(inlineOnly.popup(), view);
}

// A line edit completes under its completer's widget, which Qt reads
// unchecked: a completer serves one line edit or editable combo box and keeps
// that one as its widget until the line edit lets it go.
TEST(CompleterMembers, ServesOneEditorAndKeepsItAsItsWidget)
{
    QStringListModel model({"alpha", "alpine"});
    QWidget board;
    auto* edit = new QLineEdit(&board);
    auto* other = new QLineEdit(&board);
    auto* combo = new QComboBox(&board);
    // The box must be made editable before its line edit is wrapped further down, since a box that
    // is not editable has none.
    combo->setEditable(true);
    // The completer's parent is the board and not a line edit. A line edit deletes a completer it
    // owns when it lets it go, so with that parent the completer would not survive the sequence
    // below.
    auto* completer = new QCompleter(&model, &board);
    // Giving the completer to the line edit also makes that edit its widget, which is the state
    // the first case starts from.
    edit->setCompleter(completer);
    CComPtr<IDispatch> c = Make(u"QCompleter", completer);
    CComPtr<IDispatch> e = Make(u"QLineEdit", edit);
    CComPtr<IDispatch> o = Make(u"QLineEdit", other);
    CComPtr<IDispatch> b = Make(u"QComboBox", combo);
    CComPtr<IDispatch> ce = Make(u"QLineEdit", combo->lineEdit());
    struct Case {
        IDispatch* on;
        const char* member;
        IDispatch* arg;
        HRESULT hr;
        QWidget* widget;  // the completer's widget after the call
    };
    // The cases are one sequence on a shared completer, so their order matters. It starts with
    // edit, is let go and has no widget, then takes other, is cleared again, and ends with the
    // combo box. The box itself becomes the widget, not the line edit inside it.
    const Case cases[] = {
        {c, "QCompleter_setWidget", nullptr, E_INVALIDARG, edit},
        {c, "QCompleter_setWidget", o, E_INVALIDARG, edit},
        {c, "QCompleter_setWidget", e, S_OK, edit},
        {o, "QLineEdit_setCompleter", c, E_INVALIDARG, edit},
        {b, "QComboBox_setCompleter", c, E_INVALIDARG, edit},
        {e, "QLineEdit_setCompleter", c, S_OK, edit},
        // Let go, it may serve another.
        {e, "QLineEdit_setCompleter", nullptr, S_OK, nullptr},
        {c, "QCompleter_setWidget", o, S_OK, other},
        {c, "QCompleter_setWidget", nullptr, S_OK, nullptr},
        {b, "QComboBox_setCompleter", c, S_OK, combo},
        {c, "QCompleter_setWidget", e, E_INVALIDARG, combo},
        {e, "QLineEdit_setCompleter", c, E_INVALIDARG, combo},
        // The combo box's line edit given the completer it has: nothing changes.
        {ce, "QLineEdit_setCompleter", c, S_OK, combo},
    };
    for (const Case& k : cases) {
        // Several cases call the same member, so the position in the table is added to the trace
        // to tell them apart.
        SCOPED_TRACE(testing::Message() << k.member << " " << &k - cases);
        EXPECT_EQ(k.hr, Call(k.on, k.member, {Obj(k.arg)}).hr);
        EXPECT_EQ(k.widget, completer->widget());
    }
    // The combo box's line edit completes under a live widget.
    combo->lineEdit()->setText(QStringLiteral("alp"));
    // Cutting acts on the selected text, so all of it is selected first. The cut then changes the
    // text, which makes the line edit consult its completer.
    combo->lineEdit()->selectAll();
    EXPECT_EQ(S_OK, Call(Make(u"QLineEdit", combo->lineEdit()), "QLineEdit_cut").hr);
}

// ---- directory model ----------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct DirScene {
    Held held;
    QTemporaryDir dir;
    QDirModel model;
    CComPtr<IDispatch> m = Make(u"QDirModel", &model);
    DirScene()
    {
        // Together with the two files written below, the directory holds three known entries: sub,
        // a.txt and b.txt.
        QDir(dir.path()).mkdir("sub");
        for (const char* name : {"a.txt", "b.txt"}) {
            // The file object lives for one turn of the loop, and its destructor flushes and
            // closes the file before the model looks at the directory.
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    // This overload finds an index by path, and column 0 is the one that carries the name. A path
    // that is not found gives an invalid index with a successful call, so callers check both.
    Result Index(const QString& path) { return Call(m, "QDirModel_index_2", {Obj(held.Text(path)), Int(0)}); }
};

TEST(DirModelMembers, ReadsATemporaryDirectory)
{
    DirScene s;
    ASSERT_TRUE(s.dir.isValid());
    Result root = s.Index(s.dir.path());
    ASSERT_EQ(S_OK, root.hr);
    const int rows = int(Num(Call(s.m, "QDirModel_rowCount", {Obj(root.Dispatch())})));
    EXPECT_EQ(s.model.rowCount(s.model.index(s.dir.path())), rows);
    // The lower bound covers the three entries the scene creates. The exact number is compared
    // with the model's direct answer on the line above.
    EXPECT_GE(rows, 3);
    EXPECT_EQ(1, Num(Call(s.m, "QDirModel_isDir", {Obj(root.Dispatch())})));
    Result file = s.Index(s.dir.filePath("b.txt"));
    EXPECT_EQ("b.txt", TextOf(Call(s.m, "QDirModel_fileName", {Obj(file.Dispatch())})));
    EXPECT_EQ(s.dir.filePath("b.txt"), TextOf(Call(s.m, "QDirModel_filePath", {Obj(file.Dispatch())})));
    EXPECT_EQ(0, Num(Call(s.m, "QDirModel_isDir", {Obj(file.Dispatch())})));
    QModelIndex* parent = Out<QModelIndex>(Call(s.m, "QDirModel_parent", {Obj(file.Dispatch())}));
    ASSERT_TRUE(parent);
    // Equal indexes share model, row, column and internal node, so the parent of the file leads
    // back to the very node found by the directory's path.
    EXPECT_EQ(*Out<QModelIndex>(root), *parent);
    EXPECT_EQ(1, Num(Call(s.m, "QDirModel_isReadOnly")));
}

// Qt walks a path element by element in time that grows with its length:
// one past a million characters is refused, one of a million finds nothing.
TEST(DirModelMembers, PathsWalkedAreBounded)
{
    DirScene s;
    // 1 << 20 is 1048576 characters, the longest path accepted. Adding one letter below gives the
    // shortest path that is refused, so both sides of the limit are checked.
    const QString longest(1 << 20, QLatin1Char('a'));
    Result found = s.Index(longest);
    ASSERT_EQ(S_OK, found.hr);
    EXPECT_FALSE(Out<QModelIndex>(found)->isValid());
    EXPECT_EQ(E_INVALIDARG, s.Index(longest + QLatin1Char('a')).hr);
}

// Qt reads the node of the index without a check: the root has none.
TEST(DirModelMembers, MembersOfAFileRefuseTheRoot)
{
    DirScene s;
    // The model is made writable first, so that remove and rmdir are refused because of the root
    // index and not because the model is read-only.
    ASSERT_EQ(S_OK, Call(s.m, "QDirModel_setReadOnly", {I4(0)}).hr);
    CComPtr<IDispatch> root = s.held.Make(u"QModelIndex", QModelIndex());
    const std::vector<MemberCase> rows = {
        {"file info", s.m, "QDirModel_fileInfo", {Obj(root)}, E_INVALIDARG},
        {"is a folder", s.m, "QDirModel_isDir", {Obj(root)}, E_INVALIDARG},
        {"remove", s.m, "QDirModel_remove", {Obj(root)}, E_INVALIDARG},
        {"remove a folder", s.m, "QDirModel_rmdir", {Obj(root)}, E_INVALIDARG},
        {"path", s.m, "QDirModel_filePath", {Obj(root)}, S_OK},  // Qt's own check: empty
    };
    ExpectEachCase(rows);
    // After the refused removals the scene's file is still on disk, so nothing was deleted before
    // the index was checked.
    EXPECT_TRUE(QFile::exists(s.dir.filePath("a.txt")));
}

TEST(DirModelMembers, WritesOnlyWhenMadeWritable)
{
    DirScene s;
    Result root = s.Index(s.dir.path());
    CComPtr<IDispatch> name = s.held.Text("made");
    // Read-only by default, as in Qt: nothing is made.
    Result none = Call(s.m, "QDirModel_mkdir", {Obj(root.Dispatch()), Obj(name)});
    // A read-only model does not fail the call. It answers with an invalid index, so the missing
    // folder has to be detected from the index and the disk.
    ASSERT_EQ(S_OK, none.hr);
    EXPECT_FALSE(Out<QModelIndex>(none)->isValid());
    EXPECT_FALSE(QDir(s.dir.filePath("made")).exists());

    EXPECT_EQ(S_OK, Call(s.m, "QDirModel_setReadOnly", {I4(0)}).hr);
    Result made = Call(s.m, "QDirModel_mkdir", {Obj(root.Dispatch()), Obj(name)});
    // The result is tested for null before its index is read, and the assertion stops the test
    // here because the index is needed to remove the folder again.
    ASSERT_TRUE(Out<QModelIndex>(made) && Out<QModelIndex>(made)->isValid());
    EXPECT_TRUE(QDir(s.dir.filePath("made")).exists());
    EXPECT_EQ(1, Num(Call(s.m, "QDirModel_rmdir", {Obj(made.Dispatch())})));
    EXPECT_FALSE(QDir(s.dir.filePath("made")).exists());

    Result a = s.Index(s.dir.filePath("a.txt"));
    // Setting the edit value of a file's index renames the file on disk, so a.txt becomes c.txt.
    EXPECT_EQ(1, Num(Call(s.m, "QDirModel_setData", {Obj(a.Dispatch()), Obj(s.held.Make(u"QVariant", QVariant("c.txt"))),
                                                     Int(Qt::EditRole)})));
    EXPECT_TRUE(QFile::exists(s.dir.filePath("c.txt")));
    // The renamed file is looked up again by its new path, because the index taken before the
    // rename cannot be relied on once the model has read the folder anew.
    Result c = s.Index(s.dir.filePath("c.txt"));
    EXPECT_EQ(1, Num(Call(s.m, "QDirModel_remove", {Obj(c.Dispatch())})));
    EXPECT_FALSE(QFile::exists(s.dir.filePath("c.txt")));
}

// A file model's node is freed when the model reads its folder anew. An index
// Qt makes now is served; a copy of one taken before (out of a list) is not
// current, and is refused rather than read, even once handed out again.
TEST(DirModelMembers, AnIndexCopiedPastARefreshIsRefused)
{
    struct Row {
        const char* what;
        bool refresh;
        bool copied;  // handed out of a list rather than made by the model
        HRESULT expected;
    };
    // The four rows combine a refresh with the origin of the index. Neither a refresh nor copying
    // is refused by itself. Only the copy taken before a refresh and used after it is.
    const std::vector<Row> rows = {
        {"made by the model", false, false, S_OK},
        {"copied out of a list, no change", false, true, S_OK},
        {"made by the model after a refresh", true, false, S_OK},
        {"copied out of a list after a refresh", true, true, E_INVALIDARG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DirScene s;
        Result folder = s.Index(s.dir.path());
        Result file = s.Index(s.dir.filePath("b.txt"));
        ASSERT_EQ(S_OK, file.hr);
        // The list copies the index now, before any refresh, so it keeps referring to the node
        // that existed at this moment.
        QList<QModelIndex> list{*Out<QModelIndex>(file)};
        CComPtr<IDispatch> lx = Make(u"QList<QModelIndex>", &list);
        // The refresh has to fall between copying the index and fetching it again. Done earlier,
        // the copy would already hold the new node and the last case would not arise.
        if (row.refresh) ASSERT_EQ(S_OK, Call(s.m, "QDirModel_refresh", {Obj(folder.Dispatch())}).hr);
        Result kept = row.copied ? Call(lx, "QList_QModelIndex__at", {Int(0)}) : s.Index(s.dir.filePath("b.txt"));
        // Fetching the copy succeeds even after a refresh. The refusal comes when the index is
        // used, so it is checked on the calls below.
        ASSERT_EQ(S_OK, kept.hr);
        for (const char* member : {"QModelIndex_parent", "QModelIndex_flags"}) {
            SCOPED_TRACE(member);
            EXPECT_EQ(row.expected, Call(kept.Dispatch(), member).hr);
        }
        // The same rule must hold when the index is an argument to the model and not the object
        // the member is called on.
        EXPECT_EQ(row.expected, Call(s.m, "QDirModel_fileName", {Obj(kept.Dispatch())}).hr);
    }
}

#pragma GCC diagnostic pop

}  // namespace
