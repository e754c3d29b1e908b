// The tree widget helper: item paths (texts, indexes, duplicates, the header
// form, failing elements, wrong types), expansion confirmed by the tree's own
// signal from a host thread, and bounded scrolling.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QThread>
#include <QTreeWidget>

#include <vector>

#include "item_controls_fixture.h"

using namespace item_controls;

namespace {

IkvQtTreeWidgetHelper* Trees() { return Get<IkvQtTreeWidgetHelper>(); }
IkvQtBaseItemsWidgetHelper* TreeItems() { return Also<IkvQtBaseItemsWidgetHelper, IkvQtTreeWidgetHelper>(); }

// A path VARIANT from ints and texts; owns its array.
struct Path {
    Path(std::initializer_list<VARIANT> elements)
    {
        ::VariantInit(&v);
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = ::SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
        VARIANT* data = nullptr;
        ::SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data));
        int k = 0;
        for (const VARIANT& e : elements) data[k++] = e;
        ::SafeArrayUnaccessData(v.parray);
    }
    ~Path() { ::VariantClear(&v); }
    VARIANT v;
};

VARIANT I(int n)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
VARIANT S(const char16_t* s)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(s);
    return v;
}

// Top (c0, c1, Mid (Leaf), A, A), Other; two columns.
struct TreeWindow {
    TreeWindow()
    {
        tree.setColumnCount(2);
        tree.setHeaderLabels({"Name", "Value"});
        top = new QTreeWidgetItem(&tree, {"Top"});
        new QTreeWidgetItem(top, {"c0"});
        new QTreeWidgetItem(top, {"c1"});
        mid = new QTreeWidgetItem(top, {"Mid"});
        leaf = new QTreeWidgetItem(mid, {"Leaf"});
        firstA = new QTreeWidgetItem(top, {"A", "first"});
        secondA = new QTreeWidgetItem(top, {"A", "second"});
        new QTreeWidgetItem(&tree, {"Other"});
        tree.resize(200, 150);
        tree.show();
        Pump(20);
    }
    QTreeWidget tree;
    QTreeWidgetItem *top, *mid, *leaf, *firstA, *secondA;
};

QString Text(QTreeWidget* t, VARIANT path, int column, HRESULT expectedHr, int expectedFailedAt)
{
    BSTR text = nullptr;
    int failedAt = 42;
    EXPECT_EQ(expectedHr, Trees()->GetItemText(t, path, column, &text, &failedAt));
    EXPECT_EQ(expectedFailedAt, failedAt);
    return Take(text);
}

}  // namespace

TEST(Tree, PathsResolveByTextAndIndex)
{
    TreeWindow w;
    QTreeWidget* t = &w.tree;
    EXPECT_EQ("Leaf", Text(t, Path{S(u"Top"), I(2), S(u"Leaf")}.v, 0, S_OK, -1));
    // Duplicate names: the text finds the first; the index reaches the second.
    EXPECT_EQ("first", Text(t, Path{S(u"Top"), S(u"A")}.v, 1, S_OK, -1));
    EXPECT_EQ("second", Text(t, Path{S(u"Top"), I(4)}.v, 1, S_OK, -1));
    // Failing elements: index out of range, unknown text, a type that names nothing.
    EXPECT_EQ("", Text(t, Path{S(u"Top"), I(9), S(u"Leaf")}.v, 0, E_FAIL, 1));
    EXPECT_EQ("", Text(t, Path{S(u"Nope")}.v, 0, E_FAIL, 0));
    VARIANT small;
    small.vt = VT_I2;
    small.iVal = 0;
    EXPECT_EQ("", Text(t, Path{small}.v, 0, E_FAIL, 0));
    // The header form, and the array [-1] that is an ordinary (failing) path.
    EXPECT_EQ("Value", Text(t, I(-1), 1, S_OK, -1));
    EXPECT_EQ("", Text(t, Path{I(-1)}.v, 0, E_FAIL, 0));
    // A path that is no array at all.
    BSTR text = nullptr;
    int failedAt = 42;
    EXPECT_EQ(E_INVALIDARG, Trees()->GetItemText(t, I(3), 0, &text, &failedAt));
    VARIANT bstr = S(u"Top");
    EXPECT_EQ(E_INVALIDARG, Trees()->GetItemText(t, bstr, 0, &text, &failedAt));
    ::VariantClear(&bstr);

    int count = 0;
    EXPECT_EQ(S_OK, Trees()->GetChildCount(t, Path{}.v, &count, &failedAt));
    EXPECT_EQ(2, count);
    EXPECT_EQ(S_OK, Trees()->GetChildCount(t, Path{S(u"Top")}.v, &count, &failedAt));
    EXPECT_EQ(5, count);
    w.secondA->setHidden(true);
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(S_OK, Trees()->IsItemVisible(t, Path{I(0), I(4)}.v, &visible, &failedAt));
    EXPECT_EQ(VARIANT_FALSE, visible);
}

TEST(Tree, ExpansionFromAHostThreadWaitsForTheTreesSignal)
{
    TreeWindow w;
    QTreeWidget* t = &w.tree;
    t->setAnimated(true);
    std::vector<QTreeWidgetItem*> expanded;
    std::atomic<bool> offThread{false};
    QObject::connect(t, &QTreeWidget::itemExpanded, [&](QTreeWidgetItem* item) {
        expanded.push_back(item);
        if (QThread::currentThread() != t->thread()) offThread = true;
    });
    int failedAt = 42;
    HRESULT hr = E_UNEXPECTED;
    Path path{S(u"Top"), S(u"Mid")};
    OnHostThread([&] { hr = Trees()->SetItemExpanded(t, path.v, VARIANT_TRUE, &failedAt); });
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(-1, failedAt);
    EXPECT_TRUE(w.mid->isExpanded());
    EXPECT_EQ(std::vector<QTreeWidgetItem*>{w.mid}, expanded);
    EXPECT_FALSE(offThread.load());
    EXPECT_TRUE(t->isAnimated());
    // Already expanded: at once. 1 is not VARIANT_TRUE: it collapses.
    OnHostThread([&] { hr = Trees()->SetItemExpanded(t, path.v, VARIANT_TRUE, &failedAt); });
    EXPECT_EQ(S_OK, hr);
    OnHostThread([&] { hr = Trees()->SetItemExpanded(t, path.v, 1, &failedAt); });
    EXPECT_EQ(S_OK, hr);
    EXPECT_FALSE(w.mid->isExpanded());
    // From the GUI thread itself too.
    EXPECT_EQ(S_OK, Trees()->SetItemExpanded(t, Path{I(0)}.v, VARIANT_TRUE, &failedAt));
    EXPECT_TRUE(w.top->isExpanded());
    VARIANT_BOOL state = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Trees()->IsItemExpanded(t, Path{I(0)}.v, &state, &failedAt));
    EXPECT_EQ(VARIANT_TRUE, state);
    EXPECT_EQ(E_FAIL, Trees()->SetItemExpanded(t, Path{I(7)}.v, VARIANT_TRUE, &failedAt));
    EXPECT_EQ(0, failedAt);
}

TEST(Tree, ScrollingIsBoundedAndExpandsTheWay)
{
    TreeWindow w;
    QTreeWidget* t = &w.tree;
    for (int i = 0; i < 40; ++i) new QTreeWidgetItem(t, {QString("row %1").arg(i)});
    Path leaf{S(u"Top"), S(u"Mid"), S(u"Leaf")};
    int failedAt = 42;
    OnHostThread([&] { EXPECT_EQ(S_OK, Trees()->ExpandToItem(t, leaf.v, 0, &failedAt)); });
    EXPECT_TRUE(w.mid->isExpanded());
    Path last{S(u"row 39")};
    OnHostThread([&] { EXPECT_EQ(S_OK, Trees()->ScrollToItem(t, last.v, 0, &failedAt)); });
    EXPECT_GT(t->verticalScrollBar()->value(), 0);

    // A cell wider than the viewport never shows its corner: the loop ends by
    // time, after its second and one more pass (what a loaded machine adds to
    // that pass is left room).
    t->header()->setStretchLastSection(false);
    t->setColumnWidth(0, 2000);
    QElapsedTimer timer;
    timer.start();
    OnHostThread([&] { EXPECT_EQ(S_OK, Trees()->ScrollToItem(t, last.v, 0, &failedAt)); });
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 4000);

    // That cell's neighbour lies wholly out of view: nothing of it can be clicked.
    int x = 0, y = 0, width = 9, height = 9;
    EXPECT_EQ(S_OK, Trees()->GetItemRect(t, last.v, 1, &x, &y, &width, &height, &failedAt));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_EQ(S_OK, Trees()->GetItemRect(t, last.v, 0, &x, &y, &width, &height, &failedAt));
    EXPECT_EQ(t->viewport()->width(), width) << "what shows of the wide cell";
    EXPECT_EQ(t->visualItemRect(t->topLevelItem(41)).height(), height);
    int n = 0;
    EXPECT_EQ(S_OK, TreeItems()->GetItemCount(t, &n));
    EXPECT_EQ(2, n);
}
