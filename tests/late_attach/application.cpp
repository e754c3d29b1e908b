// An application under test that knows nothing of the system: it shows its
// windows and is used (through synthesized input) before anything of the
// system is loaded, then loads the host's agent as a host injects it, and
// goes on working after the agent has unloaded the plug-ins.
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

#include "late_attach.h"
#include "synthesized_input.h"

using namespace late_attach;

namespace {

// Counts expectations that did not hold. A failed one lets the run go on, and main turns a nonzero
// count into exit code 1 even when the agent's own tests passed.
int g_failures = 0;

// The text states the expected behaviour, so a line on stderr names what did not happen.
void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "application: %s\n", what);
    ++g_failures;
}

// Keeps handling events until ms milliseconds have passed, even when none are waiting, so timers
// and repaints that come due meanwhile are served. A slow handler can make it last longer.
void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Where a user clicks a check box: on its box.
QPoint Indicator(QCheckBox* box)
{
    // Measured from the left edge: an indicator 16 pixels wide gives x = 16 / 2 + 2 = 10, at half
    // the box's height.
    return QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 2, box->height() / 2);
}

// The raw pointers are borrowed: layouts and parents hand those widgets to the window, which
// deletes them. Only the action kept aside is owned separately.
struct Application {
    Application()
    {
        window.setObjectName(kMainWindow);
        window.setWindowTitle("Late attach");
        QMenu* file = window.menuBar()->addMenu("&File");
        file->setObjectName(kFileMenu);
        file->addAction("New");
        // Second in the menu, so index 1; the agent and CheckStillWorks both reach it by that
        // index.
        QAction* open = file->addAction("Open");
        QObject::connect(open, &QAction::triggered, [this] { ++opened; });
        window.menuBar()->addMenu("&Help")->addAction("About");
        QMenu* tools = window.menuBar()->addMenu("&Tools");
        auto* zoom = new QWidgetAction(tools);
        zoom->setObjectName(kToolsAction);
        zoom->setDefaultWidget(new QSpinBox);
        tools->addAction(zoom);
        // In no menu and without a parent, so a search below the window cannot find this action.
        // The application property carries its pointer to the agent, stored as QObject* because it
        // is read back as that type.
        aside->setDefaultWidget(new QLineEdit);
        qApp->setProperty(kAsideAction, QVariant::fromValue<QObject*>(aside.get()));

        auto* central = new QWidget;
        auto* column = new QVBoxLayout(central);
        check = new QCheckBox("Remember me");
        check->setObjectName(kCheckBox);
        edit = new QLineEdit;
        edit->setObjectName(kLineEdit);
        combo = new QComboBox;
        combo->setObjectName(kCombo);
        combo->addItems({"red", "green", "blue", "a colour whose name is far longer than the box it is chosen in"});
        // Far narrower than the fourth item's text, so that item's rectangle in the drop-down list
        // differs from the box's own.
        combo->setFixedWidth(90);
        auto* row = new QHBoxLayout;
        list = new QListWidget;
        list->setObjectName(kList);
        list->addItems({"apple", "banana", "cherry", "damson"});
        table = new QTableWidget(3, 2);
        table->setObjectName(kTable);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) table->setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
        tree = new QTreeWidget;
        tree->setObjectName(kTree);
        auto* home = new QTreeWidgetItem(tree, {"home"});
        new QTreeWidgetItem(home, {"docs"});
        new QTreeWidgetItem(tree, {"tmp"});
        row->addWidget(list);
        row->addWidget(table);
        row->addWidget(tree);
        tabs = new QTabWidget;
        tabs->setObjectName(kTabs);
        tabs->addTab(new QWidget, "General");
        tabs->addTab(new QWidget, "Advanced");
        tabs->addTab(new QWidget, "About");
        column->addWidget(check);
        column->addWidget(edit);
        column->addWidget(combo);
        column->addLayout(row);
        column->addWidget(tabs);
        // The window takes ownership of the central widget, and with it of all that the layouts
        // placed there.
        window.setCentralWidget(central);
        window.resize(640, 480);
        window.show();
        // Lets the window be shown and laid out before clicks are computed from widget geometry.
        Pump(50);
    }

    // What a user does before any host comes: clicks, types, opens and
    // closes the popups (a menu of the menu bar among them).
    void UseAsAUser()
    {
        QTest::mouseClick(check, Qt::LeftButton, {}, Indicator(check));
        QTest::keyClicks(edit, kTypedText);
        // Item views take mouse input on their viewport, and visualItemRect is in viewport
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(kUsedListRow)).center());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 1)).center());
        tree->expandItem(tree->topLevelItem(0));
        QTabBar* bar = tabs->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kUsedTab).center());
        combo->setCurrentIndex(kUsedComboIndex);
        // Opening the list once makes its popup widgets exist before the agent is loaded.
        combo->showPopup();
        Pump(50);
        combo->hidePopup();
        QMenuBar* menus = window.menuBar();
        QMenu* file = window.findChild<QMenu*>(kFileMenu);
        gui_test::ClickAt(&window, menus->mapToGlobal(menus->actionGeometry(file->menuAction()).center()));
        Pump(50);
        Check(file->isVisible(), "the File menu opens on a click");
        QTest::keyClick(file, Qt::Key_Escape);
        Pump(50);
        Check(!file->isVisible(), "and closes on Escape");
    }

    // After the agent: the application answers its user as before.
    void CheckStillWorks()
    {
        // Compared with the state just before the click, since the agent's clicks have toggled the
        // box too.
        const bool wasChecked = check->isChecked();
        QTest::mouseClick(check, Qt::LeftButton, {}, Indicator(check));
        Check(check->isChecked() != wasChecked, "the check box still toggles");
        QTabBar* bar = tabs->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        Check(tabs->currentIndex() == 0, "the tabs still switch");
        QTest::mouseClick(combo, Qt::LeftButton);
        Pump(50);
        combo->hidePopup();
        QTest::keyClicks(edit, "!");
        // Only the ending is compared, because the agent has replaced the typed text with its
        // upper-case form.
        Check(edit->text().endsWith('!'), "the line edit still takes keys");
        const int before = opened;
        QMenu* file = window.findChild<QMenu*>(kFileMenu);
        file->actions().at(1)->trigger();
        Check(opened == before + 1, "the menu's actions still work");
        Pump(50);
    }

    // Declared before the window, so it is ready when the constructor body uses it and is
    // destroyed after the window.
    std::unique_ptr<QWidgetAction> aside = std::make_unique<QWidgetAction>(nullptr);
    QMainWindow window;
    QCheckBox* check = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QTableWidget* table = nullptr;
    QTreeWidget* tree = nullptr;
    QTabWidget* tabs = nullptr;
    int opened = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int result = 1;
    {
        // The inner scope destroys the widgets while the QApplication still exists, as Qt
        // requires.
        Application application;
        application.UseAsAUser();

        // The host's agent comes late, into the running application.
        void* agent = dlopen(KVQT_LATE_ATTACH_AGENT, RTLD_NOW | RTLD_LOCAL);
        if (!agent) {
            std::fprintf(stderr, "application: dlopen: %s\n", dlerror());
            return 1;
        }
        auto run = reinterpret_cast<RunAgentFn>(dlsym(agent, kRunAgent));
        // A missing entry point counts as a failed run, yet the checks below still take place.
        result = run ? run(argc, argv) : 1;

        application.CheckStillWorks();
    }
    // A quit called before exec would have no effect; the zero timer delivers it once the loop is
    // running.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();  // and quits normally
    return result != 0 || g_failures != 0 ? 1 : 0;
}
