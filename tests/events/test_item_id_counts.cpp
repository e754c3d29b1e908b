// Item identifiers answered from kept counts of texts must equal what
// comparing the item with every sibling gives, through every kind of change
// a model reports: the counts of one owner are kept across all the steps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableWidget>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ItemIdentifiers.h"
#include "events_fixture.h"

namespace {

using eventstest::Describe;

// Hands get an empty VARIANT and returns its description. Whatever string get puts there becomes
// this function's to free.
QString Id(const std::function<void(VARIANT*)>& get)
{
    VARIANT id;
    ::VariantInit(&id);
    get(&id);
    // Has to come before the clearing, which frees the string the VARIANT points to.
    const QString described = Describe(id);
    ::VariantClear(&id);
    return described;
}

// The form for an item that its text cannot name: row 3 gives "I4:3".
QString IndexId(int index) { return "I4:" + QString::number(index); }

// The identifiers by comparing with every sibling, as the events named items before counts were kept.
QString ScannedListId(QAbstractItemView* view, const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const QAbstractItemModel* model = index.model();
    // Only a non-empty string names a row. A number such as 5 is turned away by its type, although
    // it converts to the text "5".
    if (value.type() != QVariant::String || value.toString().isEmpty()) return IndexId(index.row());
    const QModelIndex root = view->rootIndex();
    // Siblings are read in the column the view shows, while index may lie in another one. Then no
    // sibling equals index, and the cell of its own row in the shown column is compared as well.
    const int column = static_cast<QListView*>(view)->modelColumn();
    for (int i = 0; i < model->rowCount(root); ++i) {
        const QModelIndex other = model->index(i, column, root);
        // Values are compared as QVariants, not as texts, so the string "5" beside the number 5
        // counts as shared and gets its index.
        if (other != index && other.data(Qt::DisplayRole) == value) return IndexId(index.row());
    }
    return "BSTR:" + value.toString();
}

// Unlike list rows, sections are not required to hold a string. A table row without a label has
// its number as header data, so section 0 gives the value 1 and the identifier "BSTR:1".
QString ScannedSectionId(QHeaderView* header, int section)
{
    QAbstractItemModel* model = header->model();
    const QVariant value = model->headerData(section, header->orientation(), Qt::DisplayRole);
    if (value.toString().isEmpty()) return IndexId(section);
    for (int i = 0; i < header->count(); ++i)
        if (i != section && model->headerData(i, header->orientation(), Qt::DisplayRole) == value)
            return IndexId(section);
    return "BSTR:" + value.toString();
}

// Items named by a text of their own, compared as texts.
QString ScannedTextId(int index, int count, const std::function<QString(int)>& textAt)
{
    const QString text = textAt(index);
    // Answered before the siblings are looked at: an empty text names nothing, even when no other
    // item is empty.
    if (text.isEmpty()) return IndexId(index);
    for (int i = 0; i < count; ++i)
        if (i != index && textAt(i) == text) return IndexId(index);
    return "BSTR:" + text;
}

// Tree items are named by column 0 alone. For top-level items the parent passed in is the tree's
// invisible root.
QString ScannedChildId(QTreeWidgetItem* parent, int index)
{
    return ScannedTextId(index, parent->childCount(), [parent](int i) { return parent->child(i)->text(0); });
}

// itemText reads through the combo's current column and root, and by the edit role when it is
// editable, so this scan stays right after the steps that change those settings.
QString ScannedComboId(QComboBox* combo, int index)
{
    return ScannedTextId(index, combo->count(), [combo](int i) { return combo->itemText(i); });
}

// Steps build on each other: each starts from the items the one before left, so the order in a
// list matters. The lambdas mostly capture the test's locals by reference and must run while those
// live.
struct Step {
    const char* name;
    std::function<void()> change;
};

// Runs the steps; after each one every item's identifier from the kept
// counts must be the scanned one.
void Follow(const std::vector<Step>& steps, const std::function<std::vector<std::pair<QString, QString>>()>& ids)
{
    // ids asks for every item's identifier after each step, so counts made early are used again
    // later. Counts that miss a change show up at the step that made it, whose name is printed.
    for (const Step& step : steps) {
        step.change();
        // EXPECT rather than ASSERT, so one wrong identifier does not hide the others or stop the
        // later steps.
        for (const auto& [counted, scanned] : ids())
            EXPECT_EQ(counted.toStdString(), scanned.toStdString()) << step.name;
    }
}

QList<QStandardItem*> Row(const QVariant& value)
{
    auto* item = new QStandardItem;
    // The value is stored with the type it came in: Row(5) holds a number, Row(QString("5")) a
    // string, and an invalid QVariant leaves the item without data. setText could make only
    // strings.
    item->setData(value, Qt::DisplayRole);
    return {item};
}

// The last steps of a view's own model: reset, replaced by another, the
// other reset, then deleted while no longer shown.
std::vector<Step> ModelReplacedSteps(std::unique_ptr<QStandardItemModel>& model, QStringListModel& other,
                                     const std::function<void(QAbstractItemModel*)>& show)
{
    // model and other are captured by reference and must outlive the steps; show is copied. After
    // the last step model is null, so nothing that uses the first model may follow.
    return {
        {"reset", [&model] {
             model->clear();
             // Three texts after the reset, "q" shared and "r" unique.
             for (const char* text : {"q", "r", "q"}) model->appendRow(Row(QString(text)));
         }},
        {"another model", [&other, show] {
             // Again three rows, but now with unique texts: the number of rows does not reveal
             // that the model was replaced.
             other.setStringList({"a", "b", "c"});
             show(&other);
         }},
        {"the other reset to as many texts, one shared", [&other] { other.setStringList({"b", "b", "c"}); }},
        {"the first model gone, its texts edited before", [&model, &other] {
             // This model is no longer shown, so its edit must not touch the counts of the model
             // that is.
             model->item(0)->setText("r");
             model.reset();
             // Turns "b", "b", "c" into three times "b", so each row must now give its index. It
             // comes after the first model's deletion, to show that changes of the shown model are
             // still followed.
             other.setData(other.index(2), "b");
         }},
    };
}

TEST(ItemIdCounts, ListRowsFollowEveryChangeOfTheModel)
{
    // Declared before the counts made for it, so it is destroyed after them.
    QObject owner;
    CItemTextCounts counts(&owner);
    QListView view;
    auto model = std::make_unique<QStandardItemModel>();
    view.setModel(model.get());
    // Valid only until the last of the replacement steps deletes the model; the steps that use it
    // run before those.
    QStandardItemModel* m = model.get();

    // Pairs the counted with the scanned identifier for each cell below the view's current root,
    // including columns the view does not show.
    const auto ids = [&] {
        std::vector<std::pair<QString, QString>> seen;
        // Asked anew on each call, because the replacement steps give the view another model.
        QAbstractItemModel* current = view.model();
        for (int column = 0; column < current->columnCount(view.rootIndex()); ++column)
            for (int row = 0; row < current->rowCount(view.rootIndex()); ++row) {
                const QModelIndex index = current->index(row, column, view.rootIndex());
                seen.emplace_back(Id([&](VARIANT* id) { GetListIndexId(&view, index, id, counts); }),
                                  ScannedListId(&view, index));
            }
        return seen;
    };
    QStringListModel other;
    const std::vector<Step> steps = {
        {"unique, shared and empty texts", [&] {
             // Rows 0 and 2 share "a" and give I4:0 and I4:2, the empty row gives I4:3, and "b"
             // and "c" are named by text.
             for (const char* text : {"a", "b", "a", "", "c"}) m->appendRow(Row(QString(text)));
         }},
        {"a text edited to a sibling's", [&] { m->item(1)->setText("c"); }},
        {"a shared text edited away", [&] { m->item(0)->setText("z"); }},
        {"a row inserted with a shared text", [&] { m->insertRow(2, Row(QString("z"))); }},
        {"a row removed", [&] { m->removeRow(0); }},
        {"a row replaced by a twin of another in one go", [&] {
             // The list goes from c, z, a, "", c to a, z, a, "", c: five rows before and after,
             // but "c" is now unique and "a" shared. Comparing the number of rows would miss it.
             m->removeRow(0);
             m->insertRow(0, Row(m->item(1)->text()));
         }},
        {"a row moved", [&] { m->insertRow(0, m->takeRow(3)); }},
        {"sorted", [&] { m->sort(0, Qt::DescendingOrder); }},
        {"a row without data", [&] { m->appendRow(Row(QVariant())); }},
        {"a number beside its text: they compare equal", [&] {
             // The number changes how the string is named: "5" gets its index while the two stand
             // together, and its text again once the next step removes the number.
             m->appendRow(Row(QString("5")));
             m->appendRow(Row(5));
         }},
        {"the number gone", [&] { m->removeRow(m->rowCount() - 1); }},
        {"a second column", [&] { m->insertColumn(1, {new QStandardItem("a"), new QStandardItem("a")}); }},
        {"the list shows the second column", [&] { view.setModelColumn(1); }},
        {"back to the first", [&] { view.setModelColumn(0); }},
        {"children under a row, shown as the root", [&] {
             // The view's root moves to row 1, so ids then covers just these two children, "x" and
             // "y", instead of the top-level rows.
             m->item(1)->appendRow(Row(QString("x")));
             m->item(1)->appendRow(Row(QString("y")));
             view.setRootIndex(m->index(1, 0));
         }},
        {"a child edited to its sibling's text", [&] { m->item(1)->child(1)->setText("x"); }},
        {"back to the top", [&] { view.setRootIndex(QModelIndex()); }},
    };
    Follow(steps, ids);
    // Runs with the same counts and ids as the steps above, and must come second: it deletes the
    // model that those steps reach through m.
    Follow(ModelReplacedSteps(model, other, [&view](QAbstractItemModel* shown) { view.setModel(shown); }), ids);
}

TEST(ItemIdCounts, HeaderSectionsFollowEveryChangeOfTheModel)
{
    QObject owner;
    // One object answers for both headers, so the texts of rows and columns have to be counted
    // apart.
    CItemTextCounts counts(&owner);
    QTableWidget table(3, 2);
    QHeaderView* rows = table.verticalHeader();
    QHeaderView* columns = table.horizontalHeader();

    const auto ids = [&] {
        std::vector<std::pair<QString, QString>> seen;
        for (QHeaderView* header : {rows, columns})
            for (int section = 0; section < header->count(); ++section)
                seen.emplace_back(Id([&](VARIANT* id) { GetHeaderSectionId(header, section, id, counts); }),
                                  ScannedSectionId(header, section));
        return seen;
    };
    const std::vector<Step> steps = {
        {"labels, one shared", [&] {
             // Sections 0 and 2 share "first" and get indexes, "second" is named by text. The two
             // column labels are unique until a second "Size" is added below.
             table.setVerticalHeaderLabels({"first", "second", "first"});
             table.setHorizontalHeaderLabels({"Name", "Size"});
         }},
        {"a label edited to another's", [&] { table.verticalHeaderItem(1)->setText("first"); }},
        {"a shared label edited away", [&] { table.verticalHeaderItem(0)->setText("zero"); }},
        {"a row inserted, numbered", [&] { table.insertRow(1); }},
        {"a row removed", [&] { table.removeRow(0); }},
        {"a column inserted with a shared label", [&] {
             table.insertColumn(2);
             table.setHorizontalHeaderItem(2, new QTableWidgetItem("Size"));
         }},
        {"sorted", [&] {
             // With three rows the cells read 9, 8, 7 from the top, so the ascending sort has to
             // turn the rows round.
             for (int row = 0; row < table.rowCount(); ++row)
                 table.setItem(row, 0, new QTableWidgetItem(QString::number(9 - row)));
             table.sortItems(0);
         }},
        {"a label that reads as another row's number", [&] {
             table.setVerticalHeaderItem(0, new QTableWidgetItem("2"));
         }},
        {"a label emptied", [&] { table.verticalHeaderItem(0)->setText(""); }},
        {"cleared: numbered rows", [&] { table.clear(); }},
        {"fewer rows", [&] { table.setRowCount(1); }},
    };
    // The model replacement steps are left out here: a QTableWidget keeps its own model and does
    // not let callers set another.
    Follow(steps, ids);
}

TEST(ItemIdCounts, TreeChildrenFollowEveryChangeOfTheModel)
{
    QObject owner;
    CItemTextCounts counts(&owner);
    QTreeWidget tree;

    const auto ids = [&] {
        std::vector<std::pair<QString, QString>> seen;
        // Starts at the invisible root, so top-level items are treated as children like the rest.
        // It is a std::function because the lambda has to call itself.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) {
            for (int i = 0; i < parent->childCount(); ++i) {
                QTreeWidgetItem* item = parent->child(i);
                seen.emplace_back(Id([&](VARIANT* id) {
                                      std::vector<VARIANT> path;
                                      // Yields one identifier for each level down to the item.
                                      // Only the last one is compared; those of the ancestors are
                                      // checked when the walk reaches them.
                                      TreeWidgetItemPath(&tree, item, path, &counts);
                                      ::VariantCopy(id, &path.back());
                                      // The vector's destructor does not free what its VARIANTs
                                      // hold, so each is cleared here. This follows the copy,
                                      // since the result needs a string of its own.
                                      for (VARIANT& element : path) ::VariantClear(&element);
                                  }),
                                  ScannedChildId(parent, i));
                walk(item);
            }
        };
        walk(tree.invisibleRootItem());
        return seen;
    };
    // Set by the first step and captured by reference, so the later steps need it to have run.
    QTreeWidgetItem* top = nullptr;
    const std::vector<Step> steps = {
        {"children with shared and empty texts", [&] {
             top = new QTreeWidgetItem(&tree, QStringList{"A"});
             new QTreeWidgetItem(&tree, QStringList{"B"});
             // Children 0 and 1 share "x" and child 2 is empty, so these three give indexes; "y"
             // gives its text. The next two edits make "z" first unique, then shared.
             for (const char* text : {"x", "x", "", "y"}) new QTreeWidgetItem(top, QStringList{text});
         }},
        {"a child edited away from its twin", [&] { top->child(1)->setText(0, "z"); }},
        {"a child edited to a sibling's text", [&] { top->child(3)->setText(0, "z"); }},
        {"another column edited: not the one that names", [&] { top->child(0)->setText(1, "x"); }},
        {"a child added with a shared text", [&] { top->addChild(new QTreeWidgetItem(QStringList{"x"})); }},
        {"a child taken", [&] { delete top->takeChild(0); }},
        {"a top-level twin", [&] { new QTreeWidgetItem(&tree, QStringList{"A"}); }},
        {"sorted", [&] { tree.sortItems(0, Qt::DescendingOrder); }},
        {"a top-level item deleted", [&] { delete tree.topLevelItem(0); }},
        {"cleared and refilled", [&] {
             // Deletes top along with the other items, so top must point to a new item before it
             // is used again.
             tree.clear();
             top = new QTreeWidgetItem(&tree, QStringList{"A"});
             new QTreeWidgetItem(top, QStringList{"x"});
         }},
    };
    Follow(steps, ids);
}

// A model whose edit role differs from its display role: an editable combo
// box names its items by the edit role.
class InitialsModel : public QStandardItemModel
{
public:
    // Under the edit role "apple" reads as "a"; other roles pass through unchanged. The base class
    // keeps one value for both roles, so texts written by the edit role are still displayed in
    // full.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QStandardItemModel::data(index, Qt::DisplayRole);
        return role == Qt::EditRole ? QVariant(shown.toString().left(1)) : QStandardItemModel::data(index, role);
    }
};

TEST(ItemIdCounts, ComboItemsFollowEveryChangeOfTheModelAndTheCombo)
{
    QObject owner;
    CItemTextCounts counts(&owner);
    QComboBox combo;
    // Held by the base type so that the same pointer can be handed to ModelReplacedSteps. The
    // combo does not own it.
    std::unique_ptr<QStandardItemModel> model = std::make_unique<InitialsModel>();
    combo.setModel(model.get());
    QStandardItemModel* m = model.get();

    // Covers the items the combo offers at the moment: count() follows its model and root, so
    // cells elsewhere in the model are not asked for.
    const auto ids = [&] {
        std::vector<std::pair<QString, QString>> seen;
        for (int i = 0; i < combo.count(); ++i)
            seen.emplace_back(Id([&](VARIANT* id) { GetComboItemId(&combo, i, id, &counts); }),
                              ScannedComboId(&combo, i));
        return seen;
    };
    QStringListModel other;
    const std::vector<Step> steps = {
        {"unique, shared and empty texts", [&] { combo.addItems({"a", "b", "a", "", "c"}); }},
        {"a text edited to a sibling's", [&] { combo.setItemText(1, "c"); }},
        {"a shared text edited away", [&] { combo.setItemText(0, "z"); }},
        {"an item inserted with a shared text", [&] { combo.insertItem(2, "z"); }},
        {"an item removed", [&] { combo.removeItem(0); }},
        {"an item removed and a twin of another inserted in one go", [&] {
             // As in the list test, the number of items stays at five while "c" loses its twin and
             // "a" gains one.
             combo.removeItem(0);
             combo.insertItem(0, combo.itemText(1));
         }},
        {"sorted", [&] { m->sort(0, Qt::DescendingOrder); }},
        {"a second column", [&] {
             // The column holds "a", "a", "b" and nothing below, so once the combo shows it, items
             // 0 and 1 share a text, item 2 has its own and the rest are empty.
             m->insertColumn(1, {new QStandardItem("a"), new QStandardItem("a"), new QStandardItem("b")});
         }},
        {"the combo shows the second column", [&] { combo.setModelColumn(1); }},
        {"back to the first", [&] { combo.setModelColumn(0); }},
        {"children under two items, the first's shown as the root", [&] {
             // Both items get two children, so changing the root later leaves the count at 2. By
             // then the first item's read "x", "x" and the second's "x", "w": counts kept for the
             // old root would still call "x" shared.
             m->item(1)->appendRow(Row(QString("x")));
             m->item(1)->appendRow(Row(QString("y")));
             m->item(2)->appendRow(Row(QString("x")));
             m->item(2)->appendRow(Row(QString("w")));
             combo.setRootModelIndex(m->index(1, 0));
         }},
        {"a child edited to its sibling's text", [&] { m->item(1)->child(1)->setText("x"); }},
        {"the other item's as many children shown", [&] { combo.setRootModelIndex(m->index(2, 0)); }},
        {"back to the top", [&] { combo.setRootModelIndex(QModelIndex()); }},
        {"texts with the same initial", [&] {
             // Unique as displayed, so each is named by its text. Once the combo is editable they
             // read "a", "a", "b": the first two must switch to I4:0 and I4:1 although no item
             // changed.
             combo.clear();
             combo.addItems({"apple", "avocado", "banana"});
         }},
        {"editable: the items read by their initials", [&] { combo.setEditable(true); }},
        {"not editable again", [&] { combo.setEditable(false); }},
    };
    Follow(steps, ids);
    Follow(ModelReplacedSteps(model, other, [&combo](QAbstractItemModel* shown) { combo.setModel(shown); }), ids);
}

// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class ItemIdEvents : public eventstest::EventsTest
{
};

// The listeners keep their counts between events: an edit, an insertion and
// a removal between two events each change the name the next event gives.
TEST_F(ItemIdEvents, EventsAfterChangesNameItemsAsTheyAreNow)
{
    QWidget top;
    auto* list = new QListWidget(&top);
    auto* combo = new QComboBox(&top);
    // The list and the combo run through the same cases. They are filled and changed through their
    // models, which have a common interface, and only raise differs.
    const struct {
        const char* name;
        QWidget* widget;
        const GUID* kind;
        QAbstractItemModel* model;
        std::function<void(int)> raise;
    } widgets[] = {
        {"list click", list, &ListWidgetKind, list->model(),
         [list](int row) { emit list->clicked(list->model()->index(row, 0)); }},
        {"combo activation", combo, &ComboBoxKind, combo->model(), [combo](int row) { emit combo->activated(row); }},
    };
    for (const auto& w : widgets) {
        QAbstractItemModel* model = w.model;
        const auto setText = [model](int row, const char* text) { model->setData(model->index(row, 0), text); };
        // Three empty rows, given their texts by setText. This happens before the subscription, so
        // the listener meets a filled model.
        model->insertRows(0, 3);
        for (int row = 0; row < 3; ++row) setText(row, std::array{"alpha", "beta", "gamma"}[row]);
        ASSERT_EQ(SubscribeFromHost(w.widget, *w.kind), S_OK) << w.name;
        // Each case goes on from the last. With row 3 renamed to "delta", editing row 1 gives
        // alpha, gamma, gamma, delta, so row 2 reports I4:2. Removing row 1 leaves "gamma" unique
        // at row 1, and the descending sort takes it to row 0.
        const struct {
            const char* name;
            std::function<void()> change;
            int row;
            const char* value;
        } cases[] = {
            {"first event", [] {}, 0, "BSTR:alpha"},
            {"a twin inserted",
             [&] {
                 // The row arrives empty and gets its text afterwards, so the listener has to
                 // follow an insertion and an edit before row 0 turns into "I4:0".
                 model->insertRow(3);
                 setText(3, "alpha");
             },
             0, "I4:0"},
            {"the twin renamed", [&] { setText(3, "delta"); }, 0, "BSTR:alpha"},
            {"a text edited to another's", [&] { setText(1, "gamma"); }, 2, "I4:2"},
            {"the other removed", [&] { model->removeRow(1); }, 1, "BSTR:gamma"},
            {"sorted: the row moved", [&] { model->sort(0, Qt::DescendingOrder); }, 0, "BSTR:gamma"},
        };
        for (const auto& c : cases) {
            c.change();
            w.raise(c.row);
            const std::vector<eventstest::Report> reports = sink->Take();
            // Take empties the sink for each case, so a second report or a missing one is noticed
            // at the case that caused it.
            ASSERT_EQ(reports.size(), 1u) << w.name << ": " << c.name;
            EXPECT_EQ(reports[0].value.toStdString(), c.value) << w.name << ": " << c.name;
        }
    }
}

}  // namespace
