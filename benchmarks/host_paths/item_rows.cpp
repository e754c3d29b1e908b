// Every item text of a large list or table widget read from a host thread
// through the item-view helpers, beside the same reads made through Qt's
// blocking queued call: one helper call, one trip to the GUI thread. The two
// ways read each item in turn.
#include "host_paths.h"

#include <QListWidget>
#include <QMetaObject>
#include <QTableWidget>

#include "kvQtItemViewHelpers.h"
#include "kvQtProxyInterfaces.h"

namespace {

using host_paths::OnGuiThread;

constexpr int kItems = 10000;
constexpr int kTableColumns = 10;
constexpr int kTableRows = kItems / kTableColumns;

QListWidget* List()
{
    static QListWidget* list = [] {
        QListWidget* made = nullptr;
        OnGuiThread([&made] {
            made = new QListWidget(host_paths::MainWindow());
            for (int row = 0; row < kItems; ++row)
                made->addItem(QStringLiteral("item %1").arg(row));
        });
        return made;
    }();
    return list;
}

QTableWidget* Table()
{
    static QTableWidget* table = [] {
        QTableWidget* made = nullptr;
        OnGuiThread([&made] {
            made = new QTableWidget(kTableRows, kTableColumns, host_paths::MainWindow());
            for (int row = 0; row < kTableRows; ++row)
                for (int column = 0; column < kTableColumns; ++column)
                    made->setItem(row, column, new QTableWidgetItem(QStringLiteral("cell %1,%2").arg(row).arg(column)));
        });
        return made;
    }();
    return table;
}

template <class I>
I* Helper(REFIID iid)
{
    I* helper = nullptr;
    host_paths::ProxyManager()->QueryInterface(iid, reinterpret_cast<void**>(&helper));
    return helper;
}

bool Got(HRESULT hr, BSTR text)
{
    SysFreeString(text);
    return SUCCEEDED(hr) && text;
}

// Qt's way: the text taken on the GUI thread through a blocking queued call.
template <class Text>
bool QtRead(QObject* widget, Text text)
{
    QString read;
    QMetaObject::invokeMethod(widget, [&] { read = text(); }, Qt::BlockingQueuedConnection);
    return !read.isEmpty();
}

// One helper call, and Qt's read of the same item, in turn.
void BM_ItemTexts_ListInTurn(benchmark::State& state)
{
    auto* helper = Helper<IkvQtListWidgetHelper>(IID_IkvQtListWidgetHelper);
    QListWidget* list = List();
    host_paths::InTurn(
        state, kItems,
        [&](int row) {
            BSTR text = nullptr;
            const HRESULT hr = helper->GetItemText(list, row, &text);
            return Got(hr, text);
        },
        [&](int row) { return QtRead(list, [&] { return list->item(row)->text(); }); });
    helper->Release();
}
// Read at load as well: a longer run evens out the scheduler.
BENCHMARK(BM_ItemTexts_ListInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

const host_paths::Pair listTexts("10,000 item texts of a list widget",
                                 "BM_ItemTexts_ListInTurn/min_time:2.000/real_time#project",
                                 "BM_ItemTexts_ListInTurn/min_time:2.000/real_time#qt", 1.2);

void BM_ItemTexts_TableInTurn(benchmark::State& state)
{
    auto* helper = Helper<IkvQtTableWidgetHelper>(IID_IkvQtTableWidgetHelper);
    QTableWidget* table = Table();
    host_paths::InTurn(
        state, kItems,
        [&](int cell) {
            BSTR text = nullptr;
            const HRESULT hr = helper->GetCellText(table, cell / kTableColumns, cell % kTableColumns, &text);
            return Got(hr, text);
        },
        [&](int cell) {
            return QtRead(table, [&] { return table->item(cell / kTableColumns, cell % kTableColumns)->text(); });
        });
    helper->Release();
}
BENCHMARK(BM_ItemTexts_TableInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

const host_paths::Pair tableTexts("10,000 cell texts of a table widget",
                                  "BM_ItemTexts_TableInTurn/min_time:2.000/real_time#project",
                                  "BM_ItemTexts_TableInTurn/min_time:2.000/real_time#qt", 1.5);

}  // namespace
