// The list widget helper: rows inside and outside the list, selection made on
// the GUI thread from a host thread, selection-mode codes, viewport parts.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QThread>

#include "item_controls_fixture.h"

using namespace item_controls;

namespace {

IkvQtListWidgetHelper* Lists() { return Get<IkvQtListWidgetHelper>(); }
// The base interface is requested from the list helper's object, so the calls below exercise the
// list's own answers.
IkvQtBaseItemsWidgetHelper* ListItems() { return Also<IkvQtBaseItemsWidgetHelper, IkvQtListWidgetHelper>(); }
IkvQtViewPortProviderHelper* ListViewPort() { return Also<IkvQtViewPortProviderHelper, IkvQtListWidgetHelper>(); }

// Four rows, with row 2 deliberately empty for the NULL text check. Extended selection allows
// several rows to be selected at once.
struct ListWindow {
    ListWindow()
    {
        for (const char* text : {"one", "two", "", "four"}) list.addItem(text);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(200, 200);
        list.show();
        Pump(20);
    }
    QListWidget list;
};

}  // namespace

TEST(List, RowOutsideTheList)
{
    ListWindow w;
    // The out values in this test start as junk (1, 42, 7), so an expected null, false or zero
    // shows that the helper wrote it.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_OK, Lists()->GetItemText(&w.list, 9, &text));
    EXPECT_EQ(nullptr, text);
    VARIANT_BOOL selected = 42;
    EXPECT_EQ(S_OK, Lists()->IsItemSelected(&w.list, 9, &selected));
    EXPECT_EQ(VARIANT_FALSE, selected);
    int x = 7, y = 7, width = 7, height = 7;
    EXPECT_EQ(S_OK, Lists()->GetItemRect(&w.list, 9, &x, &y, &width, &height));
    EXPECT_EQ(QRect(0, 0, 0, 0), QRect(x, y, width, height));
    // Of the calls made with row 9, only this one fails; the queries and the scroll answer S_OK,
    // with empty results where there are any.
    EXPECT_EQ(E_FAIL, Lists()->SetItemSelected(&w.list, 9, VARIANT_TRUE));
    EXPECT_EQ(S_OK, Lists()->ScrollToItem(&w.list, 9));
    // Inside: texts, an empty one as a NULL text.
    EXPECT_EQ(S_OK, Lists()->GetItemText(&w.list, 1, &text));
    EXPECT_EQ("two", Take(text));
    // text still holds the pointer Take has freed, so the helper must overwrite it with null.
    EXPECT_EQ(S_OK, Lists()->GetItemText(&w.list, 2, &text));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(S_OK, Lists()->GetItemRect(&w.list, 1, &x, &y, &width, &height));
    // Only the size is compared, because visualItemRect counts its position from the viewport.
    EXPECT_EQ(w.list.visualItemRect(w.list.item(1)).size(), QSize(width, height));
}

TEST(List, SelectionFromAHostThreadIsMadeOnTheGuiThread)
{
    ListWindow w;
    // Atomic because a change made on the wrong thread would run the slot there. A lambda
    // connected without a context object runs in the thread that emits the signal, which is how
    // offThread detects it.
    std::atomic<int> changes{0};
    std::atomic<bool> offThread{false};
    QObject::connect(w.list.selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
        ++changes;
        if (QThread::currentThread() != w.list.thread()) offThread = true;
    });
    VARIANT rows;
    ::VariantInit(&rows);
    // The helper releases what the VARIANT held (a leak checker would see it otherwise).
    rows.vt = VT_BSTR;
    rows.bstrVal = ::SysAllocString(u"held before");
    OnHostThread([&] {
        EXPECT_EQ(S_OK, Lists()->SetItemSelected(&w.list, 3, VARIANT_TRUE));
        EXPECT_EQ(S_OK, Lists()->SetItemSelected(&w.list, 0, VARIANT_TRUE));
        EXPECT_EQ(S_OK, Lists()->GetSelectedItems(&w.list, &rows));
    });
    EXPECT_GE(changes.load(), 2);
    EXPECT_FALSE(offThread.load());
    ASSERT_EQ(VT_ARRAY | VT_I4, rows.vt);
    LONG* data = nullptr;
    // Locks the array. It has to be unlocked before VariantClear, which cannot free a locked
    // array.
    ASSERT_EQ(S_OK, ::SafeArrayAccessData(rows.parray, reinterpret_cast<void**>(&data)));
    EXPECT_EQ(2, static_cast<int>(rows.parray->rgsabound[0].cElements));
    // Rows come back in the order they were selected, 3 and then 0, not sorted.
    EXPECT_EQ(3, data[0]);
    EXPECT_EQ(0, data[1]);
    ::SafeArrayUnaccessData(rows.parray);
    ::VariantClear(&rows);

    VARIANT_BOOL selected = VARIANT_FALSE;
    EXPECT_EQ(S_OK, Lists()->IsItemSelected(&w.list, 3, &selected));
    EXPECT_EQ(VARIANT_TRUE, selected);
    // Only VARIANT_TRUE selects: 1 clears.
    OnHostThread([&] { EXPECT_EQ(S_OK, ListItems()->SelectAll(&w.list, 1)); });
    EXPECT_TRUE(w.list.selectedItems().isEmpty());
    EXPECT_FALSE(offThread.load());
    EXPECT_EQ(S_OK, Lists()->GetSelectedItems(&w.list, &rows));
    // An empty selection still yields an array, with no elements, so a caller can read its bounds
    // without a null check.
    EXPECT_EQ(0, static_cast<int>(rows.parray->rgsabound[0].cElements));
    ::VariantClear(&rows);
}

TEST(List, SelectionModeCodes)
{
    QListWidget list;
    // The helper's codes are not Qt's enumeration values: ExtendedSelection is 3 in Qt but is
    // reported as 2.
    const std::pair<QAbstractItemView::SelectionMode, int> cases[] = {
        {QAbstractItemView::NoSelection, 4},       {QAbstractItemView::SingleSelection, 0},
        {QAbstractItemView::MultiSelection, 3},    {QAbstractItemView::ExtendedSelection, 2},
        {QAbstractItemView::ContiguousSelection, 1},
    };
    // A mode outside the enumeration cannot be set without undefined behaviour.
    for (const auto& c : cases) {
        list.setSelectionMode(c.first);
        int mode = 42;
        EXPECT_EQ(S_OK, ListItems()->GetSelectionMode(&list, &mode));
        EXPECT_EQ(c.second, mode);
    }
}

TEST(List, ViewPortCountAndCurrentRow)
{
    ListWindow w;
    QObject* viewport = reinterpret_cast<QObject*>(1);
    // A list has one viewport, at index 0. Any out pointer passed with a bad index is reset to
    // null.
    EXPECT_EQ(E_INVALIDARG, ListViewPort()->GetViewPort(&w.list, 1, &viewport));
    EXPECT_EQ(nullptr, viewport);
    EXPECT_EQ(S_OK, ListViewPort()->GetViewPort(&w.list, 0, &viewport));
    EXPECT_EQ(w.list.viewport(), viewport);
    int n = 0;
    EXPECT_EQ(S_OK, ListItems()->GetItemCount(&w.list, &n));
    EXPECT_EQ(4, n);
    w.list.setCurrentRow(2);
    // n still holds the count of 4, so reading 2 shows that the call wrote it.
    EXPECT_EQ(S_OK, Lists()->GetCurrentRow(&w.list, &n));
    EXPECT_EQ(2, n);
}
