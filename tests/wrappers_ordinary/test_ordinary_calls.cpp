// Ordinary calls on ordinary data, as a new user's test work makes them: each
// row calls a member through the plug-in from a host thread and compares its
// answer with Qt's own for the same call on a copy of the same data (on the
// GUI thread where the object lives there). A row that a guard refuses today
// says which guard word does, and is skipped (KVQT_RUN_REFUSED=1 runs it).
#include <QtCore/QRegExp>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtGui/QMatrix>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "block_pool.h"
#include "../wrappers_item_widgets/item_test_support.h"
#include "../wrappers_itemviews/itemview_test_support.h"
#include "ordinary_data.h"

using namespace members_test;
using namespace widgets_test;
using itemviews_test::HostCall;
using itemviews_test::Index;

namespace {

// Values handed to members as exposers, kept alive for the row.
class Held : public items_test::Held
{
public:
    CComPtr<IDispatch> Rx(const QString& p, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        return Make(u"QRegExp", QRegExp(p, cs));
    }
    // Any flags exposer carries its 32-bit value.
    CComPtr<IDispatch> Flags(int v) { return Make(u"QFlags<enum Qt::ItemFlag>", v); }
};

template <class T>
int SizeOf(const Result& r)
{
    const T* list = Out<T>(r);
    return list ? int(list->size()) : -1;
}

// ---- texts: on the host's thread, against Qt on the same thread --------------

void PatternInLog(const char* pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive, int length = 10000)
{
    Held h;
    const QString log = ordinary::Log(length);
    CComPtr<IDispatch> s = h.Text(log), rx = h.Rx(pattern, cs);
    gui_test::OnHostThread([&] {
        QRegExp own(pattern, cs);
        const QString copy = log;
        Result contains = Call(s, "QString_contains_4", {Obj(rx)});
        ASSERT_EQ(contains.hr, S_OK);
        EXPECT_EQ(Num(contains) != 0, copy.contains(own));
        Result at = Call(rx, "QRegExp_indexIn", {Obj(s), Int(0), I4(QRegExp::CaretAtZero)});
        ASSERT_EQ(at.hr, S_OK);
        EXPECT_EQ(Num(at), QRegExp(pattern, cs).indexIn(copy));
        EXPECT_GE(Num(at), 0);  // the log has such lines
    });
}

// The last error line of a long log: from a host thread, and on the GUI
// thread, where the search's time is bounded (it ends at once, near the end).
void LastErrorInALongLog()
{
    Held h;
    const QString log = ordinary::Log(1000000);
    const int qt = QRegExp("error.*reset", Qt::CaseInsensitive).lastIndexIn(log);
    ASSERT_GT(qt, 990000);
    CComPtr<IDispatch> s = h.Text(log), rx = h.Rx("error.*reset", Qt::CaseInsensitive);
    const auto check = [&] {
        Result at = Call(s, "QString_lastIndexOf", {Obj(rx), Int(-1)});
        ASSERT_EQ(at.hr, S_OK) << QString::fromUtf16(at.description.data(), int(at.description.size())).toStdString();
        EXPECT_EQ(Num(at), qt);
        Result in = Call(rx, "QRegExp_lastIndexIn", {Obj(s), Int(-1), I4(QRegExp::CaretAtZero)});
        ASSERT_EQ(in.hr, S_OK);
        EXPECT_EQ(Num(in), qt);
    };
    gui_test::OnHostThread(check);
    check();
}

void ExcerptInLog()
{
    Held h;
    const QString log = ordinary::Log(1000000);
    const QString excerpt = log.mid(700000, 300);
    CComPtr<IDispatch> s = h.Text(log), e = h.Text(excerpt);
    gui_test::OnHostThread([&] {
        Result at = Call(s, "QString_indexOf_2", {Obj(e), Int(0), I4(Qt::CaseSensitive)});
        ASSERT_EQ(at.hr, S_OK);
        EXPECT_EQ(Num(at), QString(log).indexOf(excerpt));
    });
}

// A section, a join and a byte array's replacement by a text: the host's own
// work, bounded by memory alone.
void LineOfALog()
{
    Held h;
    const QString log = ordinary::Log(1000000);
    CComPtr<IDispatch> s = h.Text(log), nl = h.Text("\n");
    CComPtr<IDispatch> none = h.Make(u"QFlags<enum QString::SectionFlag>", 0);
    gui_test::OnHostThread([&] {
        Result line = Call(s, "QString_section_2", {Obj(nl), Int(5000), Int(5000), Obj(none)});
        ASSERT_EQ(line.hr, S_OK);
        EXPECT_EQ(*Out<QString>(line), QString(log).section("\n", 5000, 5000));
    });
}

void LinesJoined()
{
    Held h;
    const QStringList lines = ordinary::Log(1000000).split('\n');
    CComPtr<IDispatch> l = h.Texts(lines), crlf = h.Text("\r\n");
    gui_test::OnHostThread([&] {
        Result joined = Call(l, "QStringList_join", {Obj(crlf)});
        ASSERT_EQ(joined.hr, S_OK);
        EXPECT_EQ(*Out<QString>(joined), QStringList(lines).join("\r\n"));
    });
}

void BytesReplacedByAText()
{
    Held h;
    const QByteArray bytes = ordinary::Log(1000000).toUtf8();
    QByteArray mine = bytes;
    CComPtr<IDispatch> b = members_test::Make(u"QByteArray", &mine), crlf = h.Text("\r\n");
    gui_test::OnHostThread([&] {
        ASSERT_EQ(Call(b, "QByteArray_replace_6", {UI1('\n'), Obj(crlf)}).hr, S_OK);
    });
    EXPECT_EQ(mine, QByteArray(bytes).replace('\n', QString("\r\n")));
}

// A 9.5 MB log's line ends made CR LF, as a byte array and as a text: the
// occurrences Qt really replaces (10.1 MB), not the longest result any
// text of its size could make.
void LogLineEndsMadeCrLf()
{
    Held h;
    const QByteArray bytes = ordinary::Log(9500000).toUtf8();
    QByteArray mine = bytes, lf("\n"), crlf("\r\n");
    CComPtr<IDispatch> b = members_test::Make(u"QByteArray", &mine);
    CComPtr<IDispatch> before = members_test::Make(u"QByteArray", &lf),
                       after = members_test::Make(u"QByteArray", &crlf);
    gui_test::OnHostThread([&] {
        const Result r = Call(b, "QByteArray_replace_10", {Obj(before), Obj(after)});
        ASSERT_EQ(r.hr, S_OK) << QString::fromUtf16(r.description.data(), int(r.description.size())).toStdString();
    });
    EXPECT_EQ(mine, QByteArray(bytes).replace("\n", "\r\n"));
    EXPECT_GT(mine.size(), 1 << 23);
}

void LogTextLineEndsMadeCrLf()
{
    Held h;
    const QString log = ordinary::Log(9500000);
    QString mine = log;
    CComPtr<IDispatch> s = members_test::Make(u"QString", &mine), lf = h.Text("\n"), crlf = h.Text("\r\n");
    gui_test::OnHostThread([&] {
        const Result r = Call(s, "QString_replace_6", {Obj(lf), Obj(crlf), I4(Qt::CaseSensitive)});
        ASSERT_EQ(r.hr, S_OK) << QString::fromUtf16(r.description.data(), int(r.description.size())).toStdString();
    });
    EXPECT_EQ(mine, QString(log).replace("\n", "\r\n"));
}

void SplitAtNewlines()
{
    Held h;
    const QString log = ordinary::Log(1048575);
    CComPtr<IDispatch> s = h.Text(log), rx = h.Rx("\\n");
    gui_test::OnHostThread([&] {
        Result parts = Call(s, "QString_split", {Obj(rx), I4(0 /* keep empty parts */)});
        ASSERT_EQ(parts.hr, S_OK);
        EXPECT_EQ(SizeOf<QStringList>(parts), QString(log).split(QRegExp("\\n")).size());
    });
}

// ---- item searches: the widgets on the GUI thread ------------------------------

// A list of items has no exposer class: its copy is carried to the test.
Result Carried(IDispatch* d, const char* member, std::initializer_list<VARIANT> args)
{
    CarryingNotificator notificator;
    SetNotificator(&notificator);
    Result r = HostCall(d, member, args);
    SetNotificator(nullptr);
    return r;
}

void TableFindItems()
{
    Held h;
    QTableWidget table, own;
    ordinary::FillTable(table, 1000, 10);
    ordinary::FillTable(own, 1000, 10);
    CComPtr<IDispatch> t = members_test::Make(u"QTableWidget", &table);
    Result found = Carried(t, "QTableWidget_findItems", {Obj(h.Text("item 5*")), Obj(h.Flags(Qt::MatchWildcard))});
    ASSERT_EQ(found.hr, S_OK);
    EXPECT_EQ(SizeOf<QList<QTableWidgetItem*>>(found), own.findItems("item 5*", Qt::MatchWildcard).size());
}

void ListFindItems()
{
    Held h;
    QListWidget list, own;
    ordinary::FillList(list, 100000);
    ordinary::FillList(own, 100000);
    CComPtr<IDispatch> l = members_test::Make(u"QListWidget", &list);
    Result found = Carried(l, "QListWidget_findItems", {Obj(h.Text("item 5*")), Obj(h.Flags(Qt::MatchWildcard))});
    ASSERT_EQ(found.hr, S_OK);
    EXPECT_EQ(SizeOf<QList<QListWidgetItem*>>(found), own.findItems("item 5*", Qt::MatchWildcard).size());
}

// ---- model indexes ------------------------------------------------------------

// Node 0.0.0 of a 100 x 100 x 10 tree, read after the host collected 256
// other indexes; the model never changed.
void IndexAfterManyOthers()
{
    QStandardItemModel model;
    ordinary::FillTree(model, 100, 100, 10);
    Index top(model.index(0, 0));
    std::vector<Result> kept;
    Result mid = HostCall(top.exposer, "QModelIndex_child", {Int(0), Int(0)});
    ASSERT_EQ(mid.hr, S_OK);
    Result leaf = HostCall(mid.Dispatch(), "QModelIndex_child", {Int(0), Int(0)});
    ASSERT_EQ(leaf.hr, S_OK);
    std::vector<std::unique_ptr<Index>> tops;
    for (int t = 1; t <= 3; ++t) tops.push_back(std::make_unique<Index>(model.index(t, 0)));
    gui_test::OnHostThread([&] {
        for (int n = 0; n < 256; ++n) kept.push_back(Call(tops[n / 100]->exposer, "QModelIndex_child", {Int(n % 100), Int(0)}));
    });
    for (const Result& r : kept) ASSERT_EQ(r.hr, S_OK);
    Result data = HostCall(leaf.Dispatch(), "QModelIndex_data", {Int(Qt::DisplayRole)});
    ASSERT_EQ(data.hr, S_OK);
    EXPECT_EQ(itemviews_test::TextOf(data), model.index(0, 0, model.index(0, 0, model.index(0, 0))).data().toString());
}

// Qt gives an invalid index for a row past the rows.
void ChildPastTheRows()
{
    QStandardItemModel model;
    ordinary::FillTree(model, 3, 2, 0);
    Index top(model.index(0, 0));
    Result child = HostCall(top.exposer, "QModelIndex_child", {Int(5), Int(0)});
    ASSERT_EQ(child.hr, S_OK);
    const QModelIndex* i = Out<QModelIndex>(child);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(*i, model.index(0, 0).model()->index(5, 0, model.index(0, 0)));
    EXPECT_FALSE(i->isValid());
}

// ---- widgets: texts and fonts ----------------------------------------------------

// A window with a word-wrapped status label, as an application shows one.
struct StatusWindow {
    QWidget window;
    QLabel* label = new QLabel;
    StatusWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QTextEdit);
        label->setWordWrap(true);
        layout->addWidget(label);
        window.resize(800, 600);
        window.show();
    }
};

void WrappedLabel()
{
    Held h;
    StatusWindow w, own;
    const QString text = ordinary::Prose(900);
    own.label->setText(text);
    Result r = HostCall(members_test::Make(u"QLabel", w.label), "QLabel_setText", {Obj(h.Text(text))});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(w.label->text(), own.label->text());
}

// The same 300 lines on a fresh label and after a 100-line text: one answer.
void LabelWithoutHistory()
{
    Held h;
    StatusWindow fresh, used;
    const QString lines = ordinary::Lines(300);
    Result first = HostCall(members_test::Make(u"QLabel", fresh.label), "QLabel_setText", {Obj(h.Text(lines))});
    CComPtr<IDispatch> l = members_test::Make(u"QLabel", used.label);
    Result before = HostCall(l, "QLabel_setText", {Obj(h.Text(ordinary::Lines(100)))});
    Result after = HostCall(l, "QLabel_setText", {Obj(h.Text(lines))});
    EXPECT_EQ(before.hr, S_OK);
    EXPECT_EQ(first.hr, after.hr);
    EXPECT_EQ(after.hr, S_OK);
    EXPECT_EQ(used.label->text(), lines);
}

// A recent file's path added to a shown combo box: with Qt's default policy
// (AdjustToContentsOnFirstShow) it keeps the size it took when first shown.
void PathInAShownComboBox()
{
    Held h;
    auto make = [](QWidget& window) {
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->addItems({"/home/user/report.txt", "/home/user/notes.txt"});
        layout->addWidget(combo);
        layout->addWidget(new QTextEdit);
        window.resize(640, 480);
        window.show();
        QCoreApplication::processEvents();
        return combo;
    };
    QWidget window, ownWindow;
    QComboBox *combo = make(window), *own = make(ownWindow);
    const QString path = ordinary::Path(1200);
    QVariant none;
    own->addItem(path, none);
    Result r = HostCall(members_test::Make(u"QComboBox", combo), "QComboBox_addItem",
                        {Obj(h.Text(path)), Obj(h.Make(u"QVariant", none))});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(combo->itemText(2), own->itemText(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), ownWindow.size());
}

// A licence page in a word-wrapped label inside a scroll area: the label grows
// and is scrolled, the window keeps its size.
void LicenceInAScrollArea()
{
    Held h;
    auto make = [](QWidget& window) {
        auto* layout = new QVBoxLayout(&window);
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* label = new QLabel("loading");
        label->setWordWrap(true);
        area->setWidget(label);
        layout->addWidget(area);
        window.resize(640, 480);
        window.show();
        QCoreApplication::processEvents();
        return label;
    };
    QWidget window, ownWindow;
    QLabel *label = make(window), *own = make(ownWindow);
    const QString licence = ordinary::Licence(36600);
    own->setText(licence);
    Result r = HostCall(members_test::Make(u"QLabel", label), "QLabel_setText", {Obj(h.Text(licence))});
    ASSERT_EQ(r.hr, S_OK) << QString::fromUtf16(r.description.data(), int(r.description.size())).toStdString();
    EXPECT_EQ(label->text(), own->text());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), ownWindow.size());
    EXPECT_EQ(label->height(), own->height());
}

// A header's questions of a section past its last: Qt answers them itself.
void SectionPastTheHeader()
{
    QTableWidget table(5, 10);
    table.show();
    QHeaderView* header = table.horizontalHeader();
    CComPtr<IDispatch> h = members_test::Make(u"QHeaderView", header);
    struct Question {
        const char* member;
        int (QHeaderView::*qt)(int) const;
    };
    const Question questions[] = {
        {"QHeaderView_sectionSize", &QHeaderView::sectionSize},
        {"QHeaderView_sectionSizeHint", &QHeaderView::sectionSizeHint},
        {"QHeaderView_sectionPosition", &QHeaderView::sectionPosition},
        {"QHeaderView_sectionViewportPosition", &QHeaderView::sectionViewportPosition},
        {"QHeaderView_visualIndex", &QHeaderView::visualIndex},
        {"QHeaderView_logicalIndex", &QHeaderView::logicalIndex},
    };
    for (const Question& q : questions)
        for (const int section : {10, 11, -1, INT_MAX, INT_MIN}) {
            SCOPED_TRACE(std::string(q.member) + " " + std::to_string(section));
            Result r = HostCall(h, q.member, {Int(section)});
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_EQ(Num(r), (header->*q.qt)(section));
        }
    Result hidden = HostCall(h, "QHeaderView_isSectionHidden", {Int(10)});
    ASSERT_EQ(hidden.hr, S_OK);
    EXPECT_EQ(Num(hidden) != 0, header->isSectionHidden(10));
    EXPECT_EQ(Num(HostCall(h, "QHeaderView_sectionSize", {Int(10)})), 0);
}

// A layout turned off while the script moves its widgets by hand.
void LayoutTurnedOff()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton("one"));
    window.show();
    ASSERT_EQ(HostCall(members_test::Make(u"QVBoxLayout", layout), "QLayout_setEnabled", {I4(0)}).hr, S_OK);
    EXPECT_FALSE(layout->isEnabled());
}

// A log given to an edit on a tab never shown.
void LogOnAnUnshownTab()
{
    Held h;
    QTabWidget tabs;
    tabs.addTab(new QLabel("summary"), "Summary");
    auto* edit = new QTextEdit;
    tabs.addTab(edit, "Log");
    tabs.resize(1000, 700);
    tabs.show();
    const QString log = ordinary::Log(1000000);
    Result r = HostCall(members_test::Make(u"QTextEdit", edit), "QTextEdit_setPlainText", {Obj(h.Text(log))});
    ASSERT_EQ(r.hr, S_OK);
    QTextEdit own;
    own.setPlainText(log);
    EXPECT_EQ(edit->toPlainText(), own.toPlainText());
}

void RunWithoutABreak()
{
    Held h;
    QTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    const QString blob = ordinary::Blob(40000);
    Result r = HostCall(members_test::Make(u"QTextEdit", &edit), "QTextEdit_setPlainText", {Obj(h.Text(blob))});
    ASSERT_EQ(r.hr, S_OK);
    QTextEdit own;
    own.setPlainText(blob);
    EXPECT_EQ(edit.toPlainText(), own.toPlainText());
}

// A main window of an ordinary application at a given size.
struct MainWindow {
    QMainWindow window;
    explicit MainWindow(int w, int h)
    {
        window.menuBar()->addMenu("File")->addAction("Open");
        window.menuBar()->addMenu("Edit");
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel("Connection status"));
        layout->addWidget(new QLineEdit("server.example"));
        layout->addWidget(new QPushButton("Connect"));
        layout->addWidget(new QTextEdit);
        window.setCentralWidget(central);
        window.statusBar()->showMessage("ready");
        window.resize(w, h);
        window.show();
    }
};

void LargeFont(int w, int h, int points)
{
    Held h_;
    MainWindow win(w, h), own(w, h);
    QFont font = win.window.font();
    font.setPointSize(points);
    own.window.setFont(font);
    Result r = HostCall(members_test::Make(u"QMainWindow", &win.window), "QWidget_setFont_2",
                        {Obj(h_.Make(u"QFont", font))});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(win.window.font(), own.window.font());
}

// Qt cuts a text to the edit's maxLength.
void LineEditPastMaxLength()
{
    Held h;
    QLineEdit edit, own;
    const QString text = ordinary::Blob(32768);
    own.setText(text);
    Result r = HostCall(members_test::Make(u"QLineEdit", &edit), "QLineEdit_setText", {Obj(h.Text(text))});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(edit.text(), own.text());
    EXPECT_EQ(edit.text().size(), edit.maxLength());
}

// A refusal tells why: EXCEPINFO names the member and the rule that refused. Two
// open repetitions over a long run of what they take (Qt backtracks through
// every split of it at every place) stay refused. (A pattern Qt cannot
// compile at once never reaches a search: a QRegExp compiles when made.)
void RefusalDescribed()
{
    Held h;
    CComPtr<IDispatch> s = h.Text(QString(200000, QLatin1Char('a'))), rx = h.Rx("a*a*b");
    // On the GUI thread, where its quarter of an hour would hold the application.
    Result r = Call(s, "QString_contains_4", {Obj(rx)});
    ASSERT_EQ(r.hr, E_INVALIDARG);
    const QString description = QString::fromUtf16(r.description.data(), int(r.description.size()));
    EXPECT_TRUE(description.startsWith("QString_contains_4: ")) << description.toStdString();
    EXPECT_TRUE(description.contains("(rule guards.rules:")) << description.toStdString();
    EXPECT_EQ(QString::fromUtf16(r.source.data(), int(r.source.size())), "QString_contains_4");
}

// ---- records kept by address ---------------------------------------------------

// A new command lands where the last deleted one was.
struct Command : QUndoCommand {
    explicit Command(int* value) : value(value) {}
    void redo() override { ++*value; }
    void undo() override { --*value; }
    int* value;

    static void* operator new(size_t size) { return BlockPool<Command>::Take(size); }
    static void operator delete(void* p) { BlockPool<Command>::Give(p); }
};

// A new command where a command was that a stack deleted (a push over an
// undone one) or that went with its stack is the application's own, pushed
// like any other, while an exposer kept from the deleted one is refused: the
// block is the command class's again, but the deleted command's private data
// went with it.
void UndoCommandAtAReusedAddress()
{
    int value = 0, reused = 0, refused = 0;
    std::vector<const void*> dead;
    // Pushed through the member as a host does; a refused one is the test's to delete.
    auto push = [&](IDispatch* s) {
        auto* c = new Command(&value);
        reused += std::find(dead.begin(), dead.end(), c) != dead.end();
        const HRESULT hr = Call(s, "QUndoStack_push", {Obj(members_test::Make(u"QUndoCommand", c))}).hr;
        if (hr != S_OK) {
            ++refused;
            delete c;
        }
        return c;
    };
    for (int round = 0; round < 10; ++round) {
        dead.clear();
        {
            QUndoStack old;
            CComPtr<IDispatch> s = members_test::Make(u"QUndoStack", &old);
            gui_test::OnHostThread([&] {
                for (int i = 0; i < 4; ++i) dead.push_back(push(s));
                CComPtr<IDispatch> kept = members_test::Make(u"QUndoCommand", const_cast<void*>(dead.back()));
                ASSERT_EQ(Call(s, "QUndoStack_undo").hr, S_OK);
                ASSERT_EQ(Call(s, "QUndoStack_redo").hr, S_OK);
                // The undone command goes with the next push; the one after
                // takes its place.
                ASSERT_EQ(Call(s, "QUndoStack_undo").hr, S_OK);
                dead.push_back(push(s));
                EXPECT_EQ(Call(kept, "QUndoCommand_text").hr, E_INVALIDARG);
                dead.push_back(push(s));
            });
        }
        QUndoStack fresh;
        CComPtr<IDispatch> s = members_test::Make(u"QUndoStack", &fresh);
        gui_test::OnHostThread([&] {
            for (int i = 0; i < 6; ++i) push(s);
        });
    }
    testing::Test::RecordProperty("reused", reused);
    EXPECT_GT(reused, 0);
    EXPECT_EQ(refused, 0) << reused << " commands at a dead command's address";
}

// An index handed out and kept past the proxy's invalidate() names a mapping
// the proxy freed: refused, whatever address the new mapping got.
void IndexPastInvalidate()
{
    for (int round = 0; round < 20; ++round) {
        auto model = itemviews_test::SmallModel();
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        QTreeView view;
        view.setModel(&proxy);
        Index a(proxy.index(0, 0));
        Result child = HostCall(a.exposer, "QModelIndex_child", {Int(1), Int(1)});
        ASSERT_EQ(child.hr, S_OK);
        proxy.invalidate();
        ASSERT_EQ(HostCall(child.Dispatch(), "QModelIndex_data", {Int(Qt::DisplayRole)}).hr, E_INVALIDARG) << round;
    }
}

// ---- focus chains ----------------------------------------------------------------

// A list view given a push button of the other window as its viewport, then
// set before it in the tab order: Qt's setTabOrder takes the viewport (whose
// focus proxy is the view) for the view's last focus child and links it to
// itself, leaving the window's chain with a tail (the window's previous
// widget is the viewport, which no widget's next is). A widget later added to
// the window lands on that tail, and reparenting it walks the chain for ever.
void TabOrderAfterANewViewport()
{
    gui_test::Watchdog watchdog(std::chrono::seconds(30), "a reparent walking a broken focus chain");
    QMainWindow a, b;
    auto* view = new QListView;
    a.setCentralWidget(view);
    auto* button = new QPushButton("push");
    b.setCentralWidget(button);
    a.show();
    b.show();
    CComPtr<IDispatch> v = members_test::Make(u"QListView", view), p = members_test::Make(u"QPushButton", button);
    ASSERT_EQ(HostCall(v, "QAbstractScrollArea_setViewport", {Obj(p)}).hr, S_OK);
    HostCall(v, "QWidget_setTabOrder", {Obj(v), Obj(p)});
    // Every widget of the window on one ring, both ways.
    for (QWidget* w : a.findChildren<QWidget*>()) {
        if (w->window() != &a) continue;
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(w->nextInFocusChain()->previousInFocusChain(), w);
    }
    // A widget added to the window since, reparented (a main window's menu
    // bar is its layout's, which the plug-in does not give up).
    auto* late = new QPushButton("late", &a);
    EXPECT_EQ(HostCall(members_test::Make(u"QPushButton", late), "QWidget_setParent", {Obj(nullptr)}).hr, S_OK);
    delete late;
}

// A dialog shown without a loop of its own (show, open), hidden through a
// "QWidget" exposer as through Qt's own setVisible.
void DialogHiddenThroughItsBase()
{
    QDialog shown, opened;
    shown.show();
    opened.open();
    for (QDialog* d : {&shown, &opened}) {
        EXPECT_EQ(HostCall(members_test::Make(u"QWidget", d), "QWidget_setVisible", {I4(0)}).hr, S_OK);
        EXPECT_FALSE(d->isVisible());
    }
}

// A tool bar takes a line edit, and a window of no parent once shown, and
// gives them back as Qt does.
void ToolBarTakesWidgets()
{
    QMainWindow main;
    auto* bar = main.addToolBar("Tools");
    main.show();
    auto* edit = new QLineEdit("search");
    auto* window = new QLabel("window");
    window->show();
    window->hide();
    CComPtr<IDispatch> barX = members_test::Make(u"QToolBar", bar);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(window)})
        EXPECT_EQ(HostCall(barX, "QToolBar_addWidget", {Obj(members_test::Make(u"QWidget", w))}).hr, S_OK);
    EXPECT_EQ(edit->parentWidget(), bar);
    EXPECT_EQ(window->parentWidget(), bar);
    EXPECT_EQ(HostCall(barX, "QToolBar_clear").hr, S_OK);
    // Given back as windows, still their actions' (deleted with the bar's).
    EXPECT_TRUE(edit->isWindow() && window->isWindow());
}

// A message of a few paragraphs in a message box, shown: the box Qt sizes.
void MessageInABox()
{
    Held h;
    QMessageBox box, own;
    const QString text = ordinary::Prose(3000), detail = ordinary::Lines(200);
    own.setText(text);
    own.setInformativeText(text);
    own.setDetailedText(detail);
    CComPtr<IDispatch> b = members_test::Make(u"QMessageBox", &box);
    EXPECT_EQ(HostCall(b, "QMessageBox_setText", {Obj(h.Text(text))}).hr, S_OK);
    EXPECT_EQ(HostCall(b, "QMessageBox_setInformativeText", {Obj(h.Text(text))}).hr, S_OK);
    EXPECT_EQ(HostCall(b, "QMessageBox_setDetailedText", {Obj(h.Text(detail))}).hr, S_OK);
    EXPECT_EQ(box.text(), own.text());
    EXPECT_EQ(box.detailedText(), own.detailedText());
    box.show();
    own.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.size(), own.size());
}

// Recent files put into a shown combo box at once, then one looked up.
void RecentFilesInAComboBox()
{
    Held h;
    auto make = [](QWidget& window) {
        auto* combo = new QComboBox;
        (new QVBoxLayout(&window))->addWidget(combo);
        window.resize(640, 480);
        window.show();
        QCoreApplication::processEvents();
        return combo;
    };
    QWidget window, ownWindow;
    QComboBox *combo = make(window), *own = make(ownWindow);
    QStringList paths;
    for (int i = 0; i < 1000; ++i) paths << ordinary::Path(40 + i % 200) + QString::number(i);
    own->addItems(paths);
    CComPtr<IDispatch> c = members_test::Make(u"QComboBox", combo);
    ASSERT_EQ(HostCall(c, "QComboBox_addItems", {Obj(h.Make(u"QStringList", paths))}).hr, S_OK);
    Result found = HostCall(c, "QComboBox_findText", {Obj(h.Text(paths[700])), Obj(h.Flags(int(Qt::MatchExactly)))});
    ASSERT_EQ(found.hr, S_OK);
    EXPECT_EQ(Num(found), own->findText(paths[700]));
    EXPECT_EQ(combo->count(), own->count());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), ownWindow.size());
}

// An action's status tip, and a spin box as a menu action's own widget.
void ActionTipAndWidget()
{
    Held h;
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Edit"));
    QAction action(QStringLiteral("Copy"), &window);
    auto* widgetAction = new QWidgetAction(&window);
    menu->addAction(widgetAction);
    auto* spin = new QSpinBox;
    const QString tip = ordinary::Prose(200);
    EXPECT_EQ(HostCall(members_test::Make(u"QAction", &action), "QAction_setStatusTip", {Obj(h.Text(tip))}).hr, S_OK);
    EXPECT_EQ(HostCall(members_test::Make(u"QWidgetAction", widgetAction), "QWidgetAction_setDefaultWidget",
                       {Obj(members_test::Make(u"QWidget", spin))})
                  .hr,
              S_OK);
    EXPECT_EQ(action.statusTip(), tip);
    EXPECT_EQ(widgetAction->defaultWidget(), spin);
}

// A line of text's outline as one polygon, as Qt makes it.
void TextOutlineAsAPolygon()
{
    Held h;
    QPainterPath path;
    path.addText(QPointF(0, 20), QFont(), ordinary::Prose(60));
    QMatrix identity;
    Result r = HostCall(members_test::Make(u"QPainterPath", &path), "QPainterPath_toFillPolygon_2",
                        {Obj(members_test::Make(u"QMatrix", &identity))});
    ASSERT_EQ(r.hr, S_OK);
    const QPolygonF* polygon = Out<QPolygonF>(r);
    ASSERT_TRUE(polygon);
    EXPECT_EQ(*polygon, path.toFillPolygon(identity));
}

struct Row {
    const char* name;
    const char* refusedToday;  // the guard word that refuses it now; null: answered
    void (*check)();
};

const Row kRows[] = {
    {"DigitsInLog", nullptr, [] { PatternInLog("[0-9]+ items"); }},
    // The log's lines say ERROR.
    {"AnythingBetweenInLog", nullptr, [] { PatternInLog("error.*reset", Qt::CaseInsensitive); }},
    {"WordEndingInLog", nullptr, [] { PatternInLog("[a-z]+ing"); }},
    // On the host's thread: its own time, as Qt's would be.
    {"AnythingBetweenInALongLog", nullptr, [] { PatternInLog("error.*reset", Qt::CaseInsensitive, 1000000); }},
    {"LineOfALog", nullptr, LineOfALog},
    {"LinesJoined", nullptr, LinesJoined},
    {"BytesReplacedByAText", nullptr, BytesReplacedByAText},
    {"LogLineEndsMadeCrLf", nullptr, LogLineEndsMadeCrLf},
    {"LogTextLineEndsMadeCrLf", nullptr, LogTextLineEndsMadeCrLf},
    {"TableFindItems", nullptr, TableFindItems},
    {"ListFindItems", nullptr, ListFindItems},
    {"IndexAfterManyOthers", nullptr, IndexAfterManyOthers},
    {"ChildPastTheRows", nullptr, ChildPastTheRows},
    {"WrappedLabel", nullptr, WrappedLabel},
    {"LabelWithoutHistory", nullptr, LabelWithoutHistory},
    {"PathInAShownComboBox", nullptr, PathInAShownComboBox},
    {"LicenceInAScrollArea", nullptr, LicenceInAScrollArea},
    {"SectionPastTheHeader", nullptr, SectionPastTheHeader},
    // A layout turned off keeps the items of widgets deleted while it is off,
    // and its next size reads them through a null pointer (a plain Qt
    // program crashes so): refused unless it is off already.
    {"LayoutTurnedOff", "Require (a layout turned off keeps the items of widgets deleted meanwhile)", LayoutTurnedOff},
    {"LogOnAnUnshownTab", nullptr, LogOnAnUnshownTab},
    {"RunWithoutABreak", nullptr, RunWithoutABreak},
    {"Font72OnAMainWindow", nullptr, [] { LargeFont(1600, 1000, 72); }},
    {"Font24OnALargeMainWindow", nullptr, [] { LargeFont(3840, 2160, 24); }},
    {"ExcerptInLog", nullptr, ExcerptInLog},
    {"LastErrorInALongLog", nullptr, LastErrorInALongLog},
    {"SplitAtNewlines", nullptr, SplitAtNewlines},
    {"LineEditPastMaxLength", nullptr, LineEditPastMaxLength},
    {"RefusalDescribed", nullptr, RefusalDescribed},
    {"UndoCommandAtAReusedAddress", nullptr, UndoCommandAtAReusedAddress},
    {"IndexPastInvalidate", nullptr, IndexPastInvalidate},
    {"TabOrderAfterANewViewport", nullptr,
     TabOrderAfterANewViewport},
    {"DialogHiddenThroughItsBase", nullptr, DialogHiddenThroughItsBase},
    {"ToolBarTakesWidgets", nullptr, ToolBarTakesWidgets},
    {"MessageInABox", nullptr, MessageInABox},
    {"RecentFilesInAComboBox", nullptr, RecentFilesInAComboBox},
    {"ActionTipAndWidget", nullptr, ActionTipAndWidget},
    {"TextOutlineAsAPolygon", nullptr, TextOutlineAsAPolygon},
};

class OrdinaryCalls : public testing::TestWithParam<Row>
{
};

TEST_P(OrdinaryCalls, AnsweredAsQtAnswers)
{
    const Row& row = GetParam();
    if (row.refusedToday && !std::getenv("KVQT_RUN_REFUSED")) GTEST_SKIP() << "refused today by " << row.refusedToday;
    row.check();
}

INSTANTIATE_TEST_SUITE_P(Rows, OrdinaryCalls, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
