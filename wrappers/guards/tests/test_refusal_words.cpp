// Every refusal says why: for one member of each guard word of the index
// (a row for each, or the reason it is not tripped here), the caller's
// EXCEPINFO names the member (its source and the head of its description),
// the rule that refused it, and where the word bounds a figure, the figure
// and its limit; its scode stays the refusal's HRESULT. Each row is called
// from a host thread (a widget's member answers from the GUI thread, its
// words travel back) and from the GUI thread.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QMimeData>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QMovie>
#include <QtGui/QWindow>
#include <QtWidgets/QFocusFrame>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>
#include <QtGui/QMatrix>
#include <QtGui/QPaintEngine>
#include <QtGui/QPicture>
#include <QtGui/QStandardItem>
#include <QtGui/QTextBlock>
#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidgetItem>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidgetAction>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHeaderView>
#include <QtCore/QCryptographicHash>
#include <QtGui/QTextCursor>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>
#include <QtGui/QTextTable>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextLayout>
#include <QtGui/QTextList>
#include <QtGui/QTextOption>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTableWidgetItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <atlbase.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"

using namespace members_test;

namespace {

// What the rows refuse, made on the GUI thread.
struct Objects {
    // The rows hand the addresses of these members to the exposers they make, so one Objects has
    // to outlive the calls made on it. Many members take an earlier one in their initializer (a
    // layout its host, a completer its line edit, a cursor its document), so the order of
    // declaration matters, and destruction runs it backwards.
    QString abc{"abc"};
    QByteArray bytes{"abc"};
    // Where QString_toInt writes whether the text was a number; ParseBase's row only needs a valid
    // address for it.
    LONG ok = 0;
    // Long enough that work growing with the square of the length is far past its bound: 200,000
    // squared is 4e10, and half of that is the 2e10 steps the Searched rows expect.
    QString run = QString(200000, QLatin1Char('a'));
    // More than 2^20 (1,048,576) commas, so SplitParts reaches its limit on parts, and long enough
    // that a search for the thousand characters of the excerpt passes 2^28 comparisons.
    QString commas = QString(1100000, QLatin1Char(','));
    QString excerpt = QString(1000, QLatin1Char(','));
    // Nowhere in the commas, whose every place agrees with its end.
    QString absent = QLatin1Char('b') + QString(999, QLatin1Char(','));
    // Nowhere either, and every place agrees with its start.
    QString absentAtEnd = QString(999, QLatin1Char(',')) + QLatin1Char('b');
    // Put into a shown label, combo box or action, this text would make its window thousands of
    // pixels wider, which is what the growth rows have refused.
    QString wide = QString(3000, QLatin1Char('W'));
    // Characters without width: measured, a million of them would hold the GUI thread for a second.
    QString unseen = QString(1 << 20, QChar(0x200B));
    QRegExp twoRuns{"a*a*b"};
    QRegExp comma{","};
    QRegExp rx;
    QChar x{'x'};
    QVector<int> numbers;
    // Four bytes a pixel make this 20,000 x 20,000 x 4 = 1.6e9 bytes where it is taken as an
    // image; where it is taken as a window's size, its width of 20,000 alone passes the 2^13
    // limit.
    QSize huge{20000, 20000};
    QPixmap pixmap{10, 10};
    QTableWidget table{100, 100};
    // Rows sized to their contents measure 9 cells each and their header's.
    QTableWidget rows{1 << 16, 9};
    // A table at a root of no columns whose horizontal header went back to
    // the model's top (HeadersAtRoot).
    QTableWidget rooted{2, 3};
    // The table owns this item once the constructor has placed it at (0, 0), so nothing here
    // deletes it.
    QTableWidgetItem* item = new QTableWidgetItem;
    // 40,000 characters, past the 2^15-1 = 32,767 an item's text may hold, and without a place to
    // break a line.
    QString longText = QString(40000, QLatin1Char('x'));
    QIcon icon;
    QImage image{10, 10, QImage::Format_ARGB32};
    // QRect's right edge is x + width - 1, so this one ends at 2^25-1, just the figure Bounded's
    // row expects, while the coordinates allowed end at 2^24-1.
    QRect far{0, 0, 1 << 25, 1};
    QPainterPath square, distant;
    // Never begun on a device, so it stays inactive for ActivePainter's row.
    QPainter idle;
    QTextDocument document{"text"};
    // Added to the window's layout as the second entry, which then owns it; Length's and GivenUp's
    // rows depend on it being a layout inside a layout.
    QVBoxLayout* column = new QVBoxLayout;
    QWidget window;
    QLabel* label = new QLabel("status");
    QMenu menu;
    QSplitter splitter;
    // A splitter's state whose list of sizes counts more than its bytes hold.
    QByteArray state = QByteArray::fromHex("000000ff00000000000003e8");
    QEventLoop::ProcessEventsFlags waiting = QEventLoop::WaitForMoreEvents;
    // A window of the window's, shown with a dialog that was made a window
    // and taken in again before it was shown anew: the dialog's platform
    // window stays inside the window's.
    QWidget* strandingTop = nullptr;
    QWidget* keptBar = nullptr;    // a tool bar, and a dialog made on screen under a parent
    QDialog* keptDialog = nullptr;
    // A dialog never sized whose child was moved a million pixels in.
    QDialog* farChild = nullptr;
    // A grid holding a menu bar with a corner widget; one holding a bar right to left.
    QWidget* barBox = nullptr;
    // Stays null until CornerBar's row makes it on the GUI thread; the null tells that row whether
    // its widgets still have to be built.
    QMenuBar* rightToLeftBar = nullptr;
    // The flags of a plain child widget: Unstranded's row gives them to a widget that is a window.
    Qt::WindowFlags childKind = Qt::Widget;
    // Inside the window: a box frame, a text edit, a combo box, a splitter,
    // a spacer, a picture's label; beside it what they are given.
    QVBoxLayout* layout = nullptr;
    QFrame* box = new QFrame;
    QTextEdit* edit = new QTextEdit("some text");
    QComboBox* combo = new QComboBox;
    QSplitter* shownSplitter = new QSplitter;
    QSpacerItem* spacer = new QSpacerItem(1, 1);
    QLabel* pictured = new QLabel;
    QPicture sketch;
    // One character past 2^21, the longest text a document may be given: 2,097,152 + 1 =
    // 2,097,153.
    QString documentText = QString((1 << 21) + 1, QLatin1Char('x'));
    // One letter carrying 20,000 combining acute accents, so the whole text is a single character
    // on screen. LaidOutText weighs a mark by those before it, and the figure its row expects is
    // far above the 20,001 elements stored.
    QString stackedMarks = QLatin1Char('e') + QString(20000, QChar(0x301));
    QFontMetrics metrics{QFont()};
    QImage painted{10, 10, QImage::Format_ARGB32};
    QPainter painter;
    QPoint farPoint{1 << 25, 0};
    QLine farLine{0, 0, 1 << 25, 0};
    // Only 10 pixels wide but 10,000 high: as a label's pixmap in the shown window it asks for
    // height, not width.
    QPixmap tall{10, 10000};
    QFont hugeFont;
    QString sheet{"QLabel { padding: 20000px }"};
    QLabel wideChild{QString(3000, QLatin1Char('W'))};
    // Enlarges 2,000 times both ways, so the 10 x 10 image would become 20,000 x 20,000 pixels.
    QMatrix scaling{2000, 0, 0, 2000, 0, 0};
    QMatrix identity;
    QImage unpainted{10, 10, QImage::Format_ARGB32};
    // The engine belongs to the image and no painter is ever begun on it, so it is a real engine
    // that is not active. The image is declared just above because this initializer asks it for
    // the engine.
    QPaintEngine* idleEngine = unpainted.paintEngine();
    QPainterPath path;
    QScrollArea area;
    QLabel* inner = new QLabel("inner");
    // A child of the area's own widget. Spared's row offers it to that same area, whose old widget
    // would take this one along when deleted.
    QLabel* innerChild = new QLabel("child", inner);
    QMenu holder;
    QAction* held = nullptr;
    QDialogButtonBox buttons;
    QTabBar tabs;
    QStatusBar status;
    QLabel* listed = new QLabel("listed");
    QWidget owned;
    // Belongs to the widget named in its constructor, so FreeLayout's row can offer another widget
    // a layout that already has an owner.
    QVBoxLayout* ownedLayout = new QVBoxLayout(&owned);
    QWidget other;
    QSlider slider;
    QStandardItemModel itemModel;
    QStandardItem* standard = new QStandardItem("item");
    QSizeF widePage{1e7, 100};
    // Put in place of each of the 200,000 letters of the run, these 100 characters make 2e7, past
    // the 2^24 (1.7e7) characters a text may have.
    QString after = QString(100, QLatin1Char('b'));
    QString one{"a"};
    // 131,072 places for an argument of 32,769 characters.
    QString places = QStringLiteral("%1").repeated(131072);
    // With the 131,072 places above, the text made counts 2^17 x (2^15 + 1) = 4,295,098,368
    // characters. The length is chosen so that a product kept in 32 bits would wrap to 131,072 and
    // look harmless: the row checks that the figure is counted wider.
    QString wideArg = QString(32769, QLatin1Char('a'));
    QRegExp letter{"a"};
    QPainterPath line;
    QTextDocument plain;
    QPointF farPointF{1e8, 0};
    QWidget fixedBox;
    QRect tallBounds{0, 0, 10, 20000};
    QTextDocument listed_;
    QTextList* list = nullptr;
    // Taken from a document that is destroyed in the constructor, so the handle names a block
    // whose document is gone.
    QTextBlock deadBlock;
    QCryptographicHash hash{QCryptographicHash::Md5};
    QScrollArea area2;
    QAction wideAction{QString(3000, QLatin1Char('W'))};
    QWidget stackHost;
    QStackedLayout* stack = new QStackedLayout(&stackHost);
    QSplashScreen splash;
    QLineEdit completed;
    // Child and completer of the same line edit. CompleterWidget's row tries to give it a widget
    // other than that one.
    QCompleter* completer = new QCompleter(QStringList{"a"}, &completed);
    QListWidget lists, otherList;
    QListWidgetItem* listItem = new QListWidgetItem("item", &lists);
    // A list of one text that is too long for an item: the list's count is fine and only the
    // length of its element can be refused.
    QStringList longTexts{QString(40000, QLatin1Char('x'))};
    QTreeWidget itemTree;
    // An item of 25,000 columns taken out of a tree, for a tree whose sections are 100,000 pixels wide.
    QTreeWidget wideSource, longTree;
    QTreeWidgetItem* wideItem = nullptr;
    // Holds the exposer that QTreeWidget_takeTopLevelItem returned for wideItem; HeaderColumns
    // fills it once and uses it again in its second call.
    CComPtr<IDispatch> freeWide;
    QTreeWidgetItem* treeItem = new QTreeWidgetItem(&itemTree);
    QVariant longVariant{QString(40000, QLatin1Char('x'))};
    // 3,000 columns, so a section size of a million pixels makes a header of 3e9, more than an int
    // holds.
    QTableWidget wideTable{1, 3000};
    QTextDocument blocked{"one\ntwo\nthree\nfour\nfive"};
    QTextCursor blockedCursor{&blocked};
    QTextTable* pending = nullptr;  // inserted inside the block: not yet in the tree of frames
    QTextTableFormat floatingPending;
    QTextDocument images;
    QTextCursor imageCursor{&images};
    QString longName = QString(70000, QLatin1Char('n'));
    QTextLayout textLayout{"text"};
    QTextOption farTabs;
    QTextEdit wrapEdit{"wrapped"};
    QTextDocumentFragment fragment;
    // Lies inside the line edit it is ordered against in TabOrder's row: the two are parent and
    // child, not neighbours.
    QLineEdit* tabInner = new QLineEdit(&completed);
    QMessageBox box_;
    QString title{"t"};
    QWidgetAction widgetAction{nullptr};
    // The constructor makes it the widget action's default widget and then a child of another
    // widget, so the action's default already sits somewhere else.
    QLabel* actionWidget = new QLabel("default");
    QLabel spareWidget{"spare"};
    QScrollArea area3;
    QPushButton* areaButton = new QPushButton("in an area");
    QSlider ticked;
    QEvent press{QEvent::MouseButtonPress};
    QImage letters{10, 10, QImage::Format_ARGB32};
    QPainter letterPainter;
    QFont glyphFont;
    QPointF at{1, 1};
    QString word{"word"};
    // 3,000 letters without a space: nothing for justification to stretch between, and no word
    // boundary to break at.
    QString longLine = QString(3000, QLatin1Char('a'));
    // 2,000 line breaks make 2,001 blocks. Each a line of the 5,000-pixel font DefaultFont's row
    // sets, they would be about 1e7 pixels high.
    QTextDocument manyLines{QString(2000, QLatin1Char('\n'))};
    QTextBlockFormat unknownObject;
    QWidget stretchHost;
    QHBoxLayout* stretched = new QHBoxLayout(&stretchHost);
    QWidget loose;
    Qt::Alignment aligned;
    // One element more than the 2^20 a list may be made of; a list allocates per element where the
    // vector holds its points in one block.
    QVector<QPointF> manyPoints = QVector<QPointF>((1 << 20) + 1);
    QStringListModel strings{QStringList{"a", "b", "c"}};
    QStandardItemModel cells{2, 2};
    QSortFilterProxyModel proxy;
    QItemSelectionModel selection{&cells};
    // The first is left invalid, which is how Qt names a model's top level, and the rows pass it
    // as the parent. The second is set to an index of the string list, to be offered to a
    // selection over another model.
    QModelIndex root, foreignIndex;
    QItemSelectionModel::SelectionFlags selectOne = QItemSelectionModel::Select;
    QSplashScreen* leaving = new QSplashScreen;
    // A header's state: marker, version, orientation, sort order, section and
    // shown, then a list of a million visual indexes in no bytes.
    QByteArray headerState = QByteArray::fromHex("000000ff00000000000000010000000000000000" "00" "000f4240");
    // A file dialog's state: marker, version, then the splitter's state above.
    QByteArray dialogState = QByteArray::fromHex("000000be000000030000000c" "000000ff00000000000003e8");
    QFileDialog fileDialog;
    QImage tallImage{1, 140000, QImage::Format_ARGB32};
    QStringList texts{"a"};
    // A table of three rows, its first column's cells merged into one.
    QTextDocument tables;
    QTextTable* table3 = nullptr;
    QTextCursor inCell, acrossCells;
    QTextCharFormat spanning, imageMark = QTextImageFormat();
    QTextFrameFormat frame;
    QTextDocument tallDoc;
    // 3,000 breaks make 3,001 lines; in the 3,000-pixel default font of tallDoc that is about 9e6
    // pixels of height.
    QString manyBreaks = QString(3000, QLatin1Char('\n'));
    QTextCursor tallCursor;
    QStringList manyLong = QStringList() << QString(40000, QLatin1Char('x'));
    // 2^24 commas split into 2^24 + 1 sections, while the text itself is exactly as long as a text
    // may be: only the parts can be refused.
    QString manyCommas = QString(1 << 24, QLatin1Char(','));
    QString::SectionFlags sectionDefault = QString::SectionDefault;
    QString commaText{","};
    QString hugeTip{"<img width=\"20000\" height=\"20000\">"};
    QLabel* scaledLabel = new QLabel;
    QRect farFrame{0, 0, 1, 1};
    QFrame wideFrame;
    QLabel richLabel{"<img width=\"2000000\" src=\"x\">"};
    QString wideImage{"<img width=\"2000000\" src=\"x\">"};
    QTextDocument html;
    QTemporaryFile bigFile;
    QUrl bigUrl;
    QTextBrowser browser;
    QLabel* fixedLabel = new QLabel("placed by a fixing layout");
    QSize tiny{1, 1};
    QDialog emptyDialog;
    // Kept apart from the other dialogs because its modal loop really runs during the row.
    QDialog loopDialog;  // its exec runs inside the LoopEnding row
    QTableWidget sortedTable{3, 1};
    QTextDocument bigLetters{"x"};
    QRectF everywhere;
    QRectF wideRect{0, 0, 1e6, 100};
    QTextOption justified;
    QImage indexed{10, 10, QImage::Format_Indexed8};
    Qt::ImageConversionFlags noConversion = Qt::NoFormatConversion;
    QTableWidget tallTable{20000, 3};
    QStandardItemModel hundredColumns{0, 100};
    // An index its model no longer gives: the row it named is gone.
    QStandardItemModel staleModel{2, 2};
    QModelIndex stale;
    QItemSelection selected;
    // A list shown in a table whose rows are 100,000 pixels high.
    QStringListModel shownStrings{QStringList{"a"}};
    QTableView sectionView;
    // A tenth of a pixel's source drawn over 100,000 pixels; a source far outside its image.
    QRectF stretchedTarget{0, 0, 100000, 1}, dot{0, 0, 0.1, 0.1}, farSource{1e8, 0, 10, 10}, smallTarget{0, 0, 10, 10};
    Qt::ImageConversionFlags noFlags;
    // A tree whose first section is a million pixels wide.
    QTreeWidget sortTree;
    QTableWidget tallHeaderTable{1, 1};
    QStringList tallLabels{QString(16000, QLatin1Char('\n'))};
    // 30,000 rows a proxy hides, shown in a table whose rows are 100,000 pixels high.
    QStringListModel hiddenStrings{QStringList(QVector<QString>(30000, "a").toList())};
    QSortFilterProxyModel hiding;
    QTableView filteredView;
    QString everything;
    // 25,000 rows of one column under a proxy.
    QStandardItemModel proxied{25000, 1};
    QSortFilterProxyModel overProxied;
    // A scroll bar at a value past a one-item list's rows.
    QScrollBar farBar{Qt::Vertical};
    QMovie movie;
    // Two windows, the upper one's transient parent the lower one.
    QWidget upper, lower;
    // A push button that repeats its clicks and has a menu.
    QPushButton repeating;
    QWidget modalWindow;
    QTableWidget heldCells{1, 1};
    QWidget newViewport;
    // A widget showing an action that lives on another thread (one never started).
    QThread elsewhere;
    QWidget awayHolder;
    // Made without a parent, because Qt moves only parentless objects to another thread. Being
    // held here, it also needs no owner on either thread.
    std::unique_ptr<QAction> away{new QAction("away")};
    CComPtr<IDispatch> awayList;
    // A tree whose header is 20,000 pixels high, its sort indicator shown.
    QTreeWidget arrowTree;
    // 2,100 rows a million pixels high: a header just short of an int's reach.
    QStandardItemModel longRows{2100, 1};
    QTableView longView;
    // A view of the 25,000 proxied rows rooted at a cell without children.
    QTableView rootedView;
    QString tallLabel = QString(16000, QLatin1Char('\n'));
    // Stays empty until SortWork's row fills it, so that the other rows do not pay for its 600,000
    // rows.
    QTableWidget sortTable;
    // A proxy sorting a string list whose 310,000 rows its filter hides; a
    // string list shown sorted through a proxy, given 400,000 texts (both
    // filled when their rows run).
    QStringListModel refilterSource, anewSource;
    QSortFilterProxyModel refiltered, anewProxy;
    // 100,000 rows of which a proxy's filter shows every other one (filled
    // when its row runs).
    QStringListModel alternating;
    QSortFilterProxyModel everyOther;
    QTableView anewView;
    QStringList anewList;
    // A cell of 40,000 characters searched for a text of 2,000.
    QStringListModel longList;
    QSortFilterProxyModel longProxy;
    QModelIndex longStart;
    QString needle = QString(2000, QLatin1Char('x'));
    QVariant needleValue{needle};
    Qt::MatchFlags contains = Qt::MatchContains;
    QListWidget foundList;
    QComboBox foundCombo;  // over the long list's model
    // A table in an edit block, the cell merged away holding a frame.
    QTextDocument mergeDoc;
    QTextTable* mergeTable = nullptr;
    QTextCursor mergeBlock;
    // A selection made before a frame was put around its end: it now ends inside the frame.
    QTextDocument cutDoc{"abcdef"};
    QTextCursor cut{&cutDoc};
    // An edit in an edit block, its letters 40,000 pixels high; a table of 225 cells to paste.
    QTextEdit pasteEdit;
    QTextCursor pasteBlock;
    // Set when PastedImages puts its data on the clipboard, so that the destructor clears the
    // clipboard only in a run that wrote to it.
    bool pasted = false;
    // An image resource that declares 20,000 by 20,000 pixels.
    QVariant pbmResource{QByteArray("P4\n20000 20000\n")};
    QUrl resourceName{"resource"};
    QTextFrameFormat sunken;
    QTextFrame* plainRoot = nullptr;
    QTextDocument tallLines;
    QTextEdit narrowEdit;
    QTextDocumentFragment bigFragment;
    QScrollArea followedArea;
    QLabel* followed = new QLabel("followed");
    QFocusFrame focusFrame;
    QWidget shownLater;
    QLabel* hiddenWide = new QLabel("hidden wide");  // taken hidden by a layout of shownLater

    Objects()
    {
        // A cell of a table widget has no children, so as root it gives no columns. The reset on
        // the next line then takes only the header back to the model's top, where it has three
        // sections: table and header now disagree, as HeadersAtRoot needs.
        rooted.setRootIndex(rooted.model()->index(0, 0));
        rooted.horizontalHeader()->reset();
        // The order of the entries added below is part of the fixture: FreeItem's row takes entry
        // 0 (the status label's item) and GivenUp's row takes entry 1 (the nested column). An
        // entry put before them would make those rows test something else.
        layout = new QVBoxLayout(&window);
        hiddenWide->setMinimumWidth(20000);
        // Hidden explicitly before it joins the layout, so showing its parent would not show it
        // and its 20,000 pixels count for nothing yet. They count once ShownGrowth's row calls
        // show on it.
        hiddenWide->hide();
        (new QVBoxLayout(&shownLater))->addWidget(hiddenWide);
        layout->addWidget(label);
        layout->addLayout(column);
        layout->addWidget(box);
        layout->addWidget(edit);
        layout->addWidget(combo);
        layout->addWidget(shownSplitter);
        layout->addWidget(pictured);
        layout->addItem(spacer);
        column->addWidget(new QLabel("in the column"));
        box->setFrameShape(QFrame::Box);
        {
            // The braces end this painter, and with it the recording, before the picture is given
            // to the label below.
            QPainter p(&sketch);
            p.drawLine(0, 0, 5, 5);
        }
        pictured->setPicture(sketch);
        table.setItem(0, 0, item);
        square.addRect(0, 0, 10, 10);
        // One corner at 3e7, past the 2^24-1 (1.7e7) a coordinate may have. The path is only
        // clipped against the small square, so the refusal has to come from the argument and not
        // from the object called.
        distant.moveTo(0, 0);
        distant.lineTo(3e7, 0);
        distant.lineTo(0, 5);
        hugeFont.setPixelSize(5000);
        painter.begin(&painted);
        // Both clips are set before the scale, so they are 100 and 50 device pixels wide. Asked
        // for afterwards, a clip is given in the painter's own coordinates, a million times
        // larger: 50 becomes 5e7 for ClipRegion's and ClipPath's rows.
        painter.setClipRect(0, 0, 100, 100);
        painter.setClipRect(0, 0, 50, 50, Qt::IntersectClip);
        painter.scale(1e-6, 1e-6);
        path.addRect(0, 0, 1, 1);
        area.setWidget(inner);
        held = holder.addAction("held");
        status.addWidget(listed);
        // This layout holds the widget at its size hint, which is what WholeLayout, FixedKept and
        // FixedPart try to undercut or switch off.
        auto* fixing = new QVBoxLayout(&fixedBox);
        fixing->setSizeConstraint(QLayout::SetFixedSize);
        fixing->addWidget(new QLabel("fixed by its layout"));
        list = QTextCursor(&listed_).createList(QTextListFormat::ListDisc);
        {
            // Destroyed at the closing brace, while the block taken from it stays behind in
            // deadBlock.
            QTextDocument gone("gone");
            deadBlock = gone.firstBlock();
        }
        completed.setCompleter(completer);
        // Left open until the destructor ends it: OutsideEditBlock's row needs a document inside
        // an edit block, and the table inserted next must stay a pending change.
        blockedCursor.beginEditBlock();
        pending = QTextCursor(&blocked).insertTable(1, 1);
        floatingPending = pending->format();
        // Only the position differs from the format the table already has, so LinkedFloat's row
        // asks for nothing but the change to floating.
        floatingPending.setPosition(QTextFrameFormat::FloatRight);
        farTabs.setTabStopDistance(1e7);
        // A run of 70,000 characters 100 pixels high, wrapped at one column: 7e6 pixels of lines.
        QFont wrapFont;
        wrapFont.setPixelSize(100);
        wrapEdit.setFont(wrapFont);
        // Wrapping stays off while the column and the text are set, so the 70,000 characters are
        // one line here. EditWrap's row then asks for the wrapping that would break them into a
        // line each.
        wrapEdit.setLineWrapMode(QTextEdit::NoWrap);
        wrapEdit.setLineWrapColumnOrWidth(1);
        wrapEdit.setPlainText(QString(70000, QLatin1Char('x')));
        widgetAction.setDefaultWidget(actionWidget);
        actionWidget->setParent(&other);
        area3.setWidget(areaButton);
        // The span is INT_MAX/2 - INT_MIN/2 = 2^31-1, the widest that still fits an int. The range
        // itself is thus acceptable, and it is the tick interval of 1 in SliderTicks' row that
        // asks for some two thousand million ticks.
        ticked.setRange(INT_MIN / 2, INT_MAX / 2);
        ticked.setTickPosition(QSlider::TicksBelow);
        glyphFont.setPixelSize(40000);
        letterPainter.begin(&letters);
        letterPainter.setFont(glyphFont);
        // No object with this index was made in the document it is used on, so the format refers
        // to nothing there.
        unknownObject.setObjectIndex(12345);
        // Uses up the whole of an int, so any further positive stretch takes the sum past it.
        // Stretches' row adds a second INT_MAX.
        stretched->addStretch(INT_MAX);
        proxy.setSourceModel(&cells);
        foreignIndex = strings.index(0);
        table3 = QTextCursor(&tables).insertTable(3, 2);
        // The first column becomes one cell over rows 0 to 2. RemovedRows takes out rows 1 and 2,
        // which cuts through that cell.
        table3->mergeCells(0, 0, 3, 1);
        inCell = table3->cellAt(0, 1).firstCursorPosition();
        acrossCells = table3->cellAt(0, 1).firstCursorPosition();
        // The anchor stays in the second column's first row and the position goes to its last row,
        // so the selection spans three cells. FrameAround's row tries to put a frame around it.
        acrossCells.setPosition(table3->cellAt(2, 1).lastPosition(), QTextCursor::KeepAnchor);
        spanning.setTableCellColumnSpan(2);
        QFont tallFont;
        tallFont.setPixelSize(3000);
        tallDoc.setDefaultFont(tallFont);
        tallCursor = QTextCursor(&tallDoc);
        // Doubled nine times, the list goes from 1 to 2^9 = 512 entries, 512 x 40,000 = 20,480,000
        // characters when joined, past 2^24. The texts share their data, so the fixture itself
        // stays small.
        for (int i = 0; i < 9; ++i) manyLong += manyLong;  // 512 shared texts, 20 M characters joined
        scaledLabel->setPixmap(QPixmap(10, 10));
        // A negative margin widens the area the pixmap would be scaled to by 10,000 pixels on each
        // side. Scaling the small pixmap to it needs at least 20,000 x 20,000 pixels at four
        // bytes.
        scaledLabel->setMargin(-10000);
        layout->addWidget(scaledLabel);
        // As plain text the image tag is only characters. RichImages' row switches the format, and
        // the tag's 2,000,000-pixel width counts from then on.
        richLabel.setTextFormat(Qt::PlainText);
        // A local file past a document's text.
        if (bigFile.open()) {
            // 3 x 2^20 = 3,145,728 bytes, where a document's text may have 2^21 = 2,097,152
            // characters. The flush brings them to the disk, since the browser would read the file
            // by its name.
            bigFile.write(QByteArray(3 << 20, 'x'));
            bigFile.flush();
        }
        bigUrl = QUrl::fromLocalFile(bigFile.fileName());
        fixedBox.layout()->addWidget(fixedLabel);
        // With a largest size of nothing the dialog has no area to show, so running it modally
        // would wait on a window nobody can see or close.
        emptyDialog.setMaximumSize(0, 0);
        // Filled before sorting is switched on, so the items do not move while the loop places
        // them by row.
        for (int r = 0; r < 3; ++r) sortedTable.setItem(r, 0, new QTableWidgetItem(QString::number(r)));
        sortedTable.setSortingEnabled(true);
        sortedTable.sortItems(0);
        bigLetters.setDefaultFont(glyphFont);
        justified.setAlignment(Qt::AlignJustify);
        justified.setWrapMode(QTextOption::WordWrap);
        // Taken before the removal, it names row 1 of two rows. After it the model has row 0 only,
        // and a plain QModelIndex is not updated as a persistent one would be.
        stale = staleModel.index(1, 0);
        staleModel.removeRow(0);
        sectionView.setModel(&shownStrings);
        // With one row the header is just 100,000 pixels long. NewSections would add 30,000 rows,
        // 3e9 pixels in all, past an int.
        sectionView.verticalHeader()->setDefaultSectionSize(100000);
        sortTree.setColumnCount(1);
        sortTree.header()->resizeSection(0, 1000000);
        // A fixed height of 1,000 pixels: SectionArea's row widens the one section to 1,000,000,
        // and the header's area becomes 1e9 pixels.
        tallHeaderTable.horizontalHeader()->setFixedHeight(1000);
        hiding.setSourceModel(&hiddenStrings);
        // No text of the source contains a b, so the view set up next starts without rows and its
        // huge section size costs nothing. Showing all 30,000 rows again would need 3e9 pixels.
        hiding.setFilterFixedString("b");
        filteredView.setModel(&hiding);
        filteredView.verticalHeader()->setDefaultSectionSize(100000);
        overProxied.setSourceModel(&proxied);
        farBar.setRange(0, 1000);
        farBar.setValue(1000);
        itemModel.appendRow(standard);
        // Wide, yet below the 2^13 = 8,192 pixels a window may have, so the widget's own size is
        // acceptable.
        wideFrame.resize(8000, 100);
        repeating.setMenu(new QMenu(&repeating));
        repeating.setAutoRepeat(true);
        heldCells.setCellWidget(0, 0, new QLabel("cell"));
        // Added while both live on one thread, then moved: the holder goes on listing an action
        // that is no longer of its thread, which is what LiveObjects' row passes on.
        awayHolder.addAction(away.get());
        away->moveToThread(&elsewhere);
        arrowTree.header()->setFixedHeight(20000);
        // The arrow is drawn in proportion to the header, so the 20,000 pixels of height set above
        // turn it into an image past 2^28 bytes.
        arrowTree.header()->setSortIndicatorShown(true);
        longList.setStringList(longTexts);
        longProxy.setSourceModel(&longList);
        // Can only be taken once the source is set, since an index of an empty proxy would be
        // invalid and give the search no start.
        longStart = longProxy.index(0, 0);
        new QListWidgetItem(longText, &foundList);
        foundCombo.setModel(&longList);
        // Selects positions 1 to 3. The block below then wraps the text from 2 to 3 in a frame, so
        // the anchor stays outside and the position ends up within it.
        cut.setPosition(1);
        cut.setPosition(3, QTextCursor::KeepAnchor);
        {
            QTextCursor framing(&cutDoc);
            framing.setPosition(2);
            framing.setPosition(3, QTextCursor::KeepAnchor);
            framing.insertFrame(QTextFrameFormat());
        }
        sunken.setHeight(-5);
        plainRoot = plain.rootFrame();
        followedArea.setWidget(followed);
        focusFrame.setWidget(followed);
        // A splash screen finishing runs pending events first: one to be deleted is not finished.
        leaving->deleteLater();
        // Sized and shown last, with its contents in place. The growth rows measure what a change
        // would do to a window on screen, so without this show they would have nothing to refuse.
        window.resize(400, 300);
        window.show();
    }
    ~Objects()
    {
        // The clipboard is the desktop's and not a member here, so what PastedImages left on it
        // would outlive the test.
        if (pasted) QGuiApplication::clipboard()->clear();
        // Refused, the item stays free: nobody else deletes it.
        if (wideItem && !wideItem->treeWidget()) delete wideItem;
        // The edit blocks are ended before the members holding their documents are destroyed. A
        // cursor whose row never ran is null, and ending a block on it does nothing.
        pasteBlock.endEditBlock();
        mergeBlock.endEditBlock();
        letterPainter.end();
        blockedCursor.endEditBlock();
        painter.end();
    }
    CComPtr<IDispatch> Text(QString& s) { return Make(u"QString", &s); }
    // The edit in an edit block (two rows share it), made on the GUI thread.
    void PasteReady()
    {
        // TableLines and PastedImages may each be called twice on one Objects. The cursor is null
        // until the first preparation, and the test on it keeps the edit block from being opened a
        // second time, which the one endEditBlock in the destructor would not close.
        OnGui([this] {
            if (!pasteBlock.isNull()) return;
            pasteEdit.document()->setDefaultFont(glyphFont);
            pasteBlock = QTextCursor(pasteEdit.document());
            pasteBlock.beginEditBlock();
        });
    }
    // What only one row needs, made on the GUI thread when that row runs.
    static void OnGui(const std::function<void()>& f)
    {
        // On the GUI thread f runs in place; from any other thread it goes through OnThreadOf. The
        // callers capture locals by reference and use what f made right after, so f must have
        // finished when this returns.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) f();
        else gui_test::OnThreadOf(QCoreApplication::instance(), f);
    }
};

struct Row {
    // The guard word, which may be followed by a remark such as " (negative)" when a word has
    // several rows. WordOf cuts the remark off, and the letters and digits of the whole string
    // become the test's name, so two rows must not differ in punctuation alone.
    const char* word;
    // The name the call is made by, expected back as EXCEPINFO's source and as the head of the
    // description; empty for a row that makes no call.
    const char* member;
    std::function<Result(Objects&)> call;  // null: the word is not tripped here, for the reason in `figure`
    // What the caller should see as the failure's scode, compared exactly.
    HRESULT hr;
    const char* figure;  // what the word says of the figure and its limit (null: it names none)
    bool noRule = false;  // words that name no rule: a hand-written member's, a list position's own
    // A bound of time, said only where the work holds the application: from a
    // host's thread Qt runs the call, in the host's own time.
    bool timed = false;
};

// A word refusing nothing itself, or not tripped from a test, and why.
Row Untripped(const char* word, const char* why) { return {word, "", nullptr, S_OK, why}; }

// A shorter name for Make: the exposer of the given class over the object at p. The class name has
// to fit the object, since a void pointer carries no type to check it by.
CComPtr<IDispatch> W(const char16_t* type, void* p) { return Make(type, p); }

// One row per case; the word before a blank or bracket has to stand in the index. A row is called
// up to twice on the same Objects, from a host's thread and then from the GUI thread, so a call
// that prepares something must cope with finding it already made.
const Row kRows[] = {
    {"At", "QString_at", [](Objects& o) { return Call(o.Text(o.abc), "QString_at", {Int(7)}); }, E_INVALIDARG,
     "index 7 is outside the 3 there are"},
    {"TextLength", "QString_fill",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_fill", {Obj(Make(u"QChar", &o.x)), Int(1 << 25)}); },
     E_INVALIDARG, "the text's length 2^25 characters passes the 2^24 limit"},
    {"Budget", "QString_reserve", [](Objects& o) { return Call(o.Text(o.abc), "QString_reserve", {Int(1 << 30)}); },
     E_INVALIDARG, "the memory allocated at once 2^31 bytes passes the 2^28 limit"},
    {"Count", "QString_reserve", [](Objects& o) { return Call(o.Text(o.abc), "QString_reserve", {Int(-1)}); },
     E_INVALIDARG, "the count -1 is outside 0 to 2^31-1"},
    {"Made", "QVector_int__fill",
     [](Objects& o) { return Call(Make(u"QVector<int>", &o.numbers), "QVector_int__fill", {Int(1), Int(1 << 23)}); },
     E_INVALIDARG, "the elements made one by one 2^23 passes the 2^22 limit"},
    {"Searched", "QString_count_3",
     [](Objects& o) {
         // The run has no b, so the pattern fails from each start after trying the ways to divide
         // the rest between its two repetitions: about 200,000 x 200,000 / 2 = 2e10 tries.
         return Call(o.Text(o.run), "QString_count_3", {Obj(Make(u"QRegExp", &o.twoRuns))});
     },
     E_INVALIDARG, "the pattern's match work 2e10 steps passes the 2^25 limit", false, true},
    // No match to end the search: every try counted.
    {"SearchedFirst", "QString_contains_4",
     [](Objects& o) {
         return Call(o.Text(o.run), "QString_contains_4", {Obj(Make(u"QRegExp", &o.twoRuns))});
     },
     E_INVALIDARG, "the pattern's match work 2e10 steps passes the 2^25 limit", false, true},
    {"SearchedLast", "QRegExp_lastIndexIn",
     [](Objects& o) {
         // Starting at -1, the last character, the search goes backwards over the same run and
         // meets the same work as the forward ones.
         return Call(Make(u"QRegExp", &o.twoRuns), "QRegExp_lastIndexIn", {Obj(o.Text(o.run)), Int(-1), I4(0)});
     },
     E_INVALIDARG, "the pattern's match work 2e10 steps passes the 2^25 limit", false, true},
    {"Pattern", "QRegExp_setPattern",
     [](Objects& o) {
         // Three nested repetitions of 1,000 multiply to 1,000 x 1,000 x 1,000 = 1e9 states from a
         // pattern of 24 characters, so its length alone would tell nothing.
         static QString nested("((a{1000}){1000}){1000}");
         return Call(Make(u"QRegExp", &o.rx), "QRegExp_setPattern", {Obj(o.Text(nested))});
     },
     E_INVALIDARG, "the pattern's states, its repetitions expanded, 1e9 passes the 2^14 limit"},
    {"Sought", "QString_count_4",
     [](Objects& o) { return Call(o.Text(o.commas), "QString_count_4", {Obj(o.Text(o.excerpt)), I4(Qt::CaseSensitive)}); },
     E_INVALIDARG, "the search's comparisons 2.7e8 passes the 2^28 limit", false, true},
    {"SoughtFirst", "QString_indexOf_2",
     [](Objects& o) {
         // The text sought differs from the commas in its first character only. A comparison that
         // runs from the end finds that out last, at each place.
         return Call(o.Text(o.commas), "QString_indexOf_2", {Obj(o.Text(o.absent)), Int(0), I4(Qt::CaseSensitive)});
     },
     E_INVALIDARG, "the search's comparisons 2.7e8 passes the 2^28 limit", false, true},
    {"SoughtLast", "QString_lastIndexOf_3",
     [](Objects& o) {
         // The mirror of SoughtFirst: here the last character is the one that differs, so
         // comparing from the start runs through 999 equal commas first.
         return Call(o.Text(o.commas), "QString_lastIndexOf_3", {Obj(o.Text(o.absentAtEnd)), Int(-1), I4(Qt::CaseSensitive)});
     },
     E_INVALIDARG, "the search's comparisons 2.7e8 passes the 2^28 limit", false, true},
    {"SplitParts", "QString_split",
     [](Objects& o) { return Call(o.Text(o.commas), "QString_split", {Obj(Make(u"QRegExp", &o.comma)), I4(0)}); },
     E_INVALIDARG, "the split's parts (the pattern's matches) 2^20 reaches the 2^20 limit"},
    {"Normalized", "QString_normalized",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_normalized", {I4(9), I4(0)}); }, E_INVALIDARG,
     "the mode is none of Qt's four normalization forms"},
    {"FormatBase", "QString_number", [](Objects& o) { return Call(o.Text(o.abc), "QString_number", {I4(5), Int(1)}); },
     E_INVALIDARG, "the number base 1 is outside 2 to 36"},
    {"ParseBase", "QString_toInt",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_toInt", {RefI4(&o.ok), Int(40)}); }, E_INVALIDARG,
     "the number base (0: from the prefix) 40 is outside 2 to 36"},
    {"Precision", "QString_setNum",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_setNum", {R4(1.5f), UI1('f'), Int(5000)}); }, E_INVALIDARG,
     "the precision's digits 5000 is outside -1 to 1000"},
    {"Range", "QByteArray_replace_9",
     [](Objects& o) {
         // Position and count are each valid ints; their sum 1 + (2^31-1) = 2^31 is not. The row
         // shows that the end is worked out in more than 32 bits.
         return Call(Make(u"QByteArray", &o.bytes), "QByteArray_replace_9",
                     {Int(1), Int(INT_MAX), Obj(Make(u"QByteArray", &o.bytes))});
     },
     E_INVALIDARG, "the range's end 2^31 passes the 2^31-1 limit"},
    {"GrownText", "QByteArray_insert_4",
     [](Objects& o) { return Call(Make(u"QByteArray", &o.bytes), "QByteArray_insert_4", {Int(1 << 24), UI1('x')}); },
     E_INVALIDARG, "the text's new length 1.7e7 characters passes the 2^24 limit"},
    {"Pixels", "QPixmap_copy",
     [](Objects& o) {
         // The source is only 10 x 10 pixels, but copy makes a pixmap of the size asked for:
         // 20,000 x 20,000 x 4 bytes = 1.6e9.
         return Call(Make(u"QPixmap", &o.pixmap), "QPixmap_copy", {Int(0), Int(0), Int(20000), Int(20000)});
     },
     E_INVALIDARG, "the image's pixels 1.6e9 bytes passes the 2^28 limit"},
    {"WidgetSize", "QWidget_setBaseSize",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_setBaseSize", {Obj(Make(u"QSize", &o.huge))}); },
     E_INVALIDARG, "the image's pixels 1.6e9 bytes passes the 2^28 limit"},
    {"TextGrowth", "QLabel_setText",
     [](Objects& o) { return Call(Make(u"QLabel", o.label), "QLabel_setText", {Obj(o.Text(o.wide))}); }, E_INVALIDARG,
     "the window's width grown"},
    {"ComboText", "QComboBox_addItem",
     [](Objects& o) {
         // Shown, it measures its items again only when it adjusts to its contents.
         Objects::OnGui([&] { o.combo->setSizeAdjustPolicy(QComboBox::AdjustToContents); });
         // The item's data, which the member takes as an argument beside the text; an invalid
         // value is enough because only the text's width is at issue.
         static QVariant none;
         return Call(W(u"QComboBox", o.combo), "QComboBox_addItem", {Obj(o.Text(o.wide)), Obj(W(u"QVariant", &none))});
     },
     E_INVALIDARG, "the window's width grown"},
    {"BoxText", "QMessageBox_setText",
     [](Objects& o) {
         static QString lines;
         // Narrow but 5,001 lines high: the expected words speak of the height, where the other
         // text rows are refused for width. It is a hand-written member, so its words name no
         // rule.
         lines = QString(5000, QLatin1Char('\n'));
         return Call(W(u"QMessageBox", &o.box_), "QMessageBox_setText", {Obj(W(u"QString", &lines))});
     },
     E_INVALIDARG, "the window's height grown", true},
    {"ComboTexts", "QComboBox_addItems",
     [](Objects& o) {
         Objects::OnGui([&] { o.combo->setSizeAdjustPolicy(QComboBox::AdjustToContents); });
         static QStringList texts;
         // The wide text comes second, so a check of the first entry alone would let the list
         // through.
         texts = QStringList{QStringLiteral("short"), o.wide};
         return Call(W(u"QComboBox", o.combo), "QComboBox_addItems", {Obj(W(u"QStringList", &texts))});
     },
     E_INVALIDARG, "the window's width grown"},
    {"TextGrowth (unmeasured)", "QAction_setText",
     [](Objects& o) { return Call(Make(u"QAction", o.held), "QAction_setText", {Obj(o.Text(o.unseen))}); }, E_INVALIDARG,
     "a text too long to measure"},
    {"SplitterState", "QSplitter_restoreState",
     [](Objects& o) {
         return Call(Make(u"QSplitter", &o.splitter), "QSplitter_restoreState", {Obj(Make(u"QByteArray", &o.state))});
     },
     E_INVALIDARG, "1000 entries passes the 0 limit"},
    {"SavedGeometry", "QWidget_restoreGeometry",
     [](Objects& o) {
         // A saved geometry (version 2) whose normal rectangle is 20,000 pixels wide.
         static QByteArray wide = QByteArray::fromHex("01d9d0cb00020000" "00000000000000000000000000000000"
                                                      "00000000" "00000000" "00004e1f" "00000063" "00000000" "0000"
                                                      "00000320");
         return Call(Make(u"QWidget", &o.window), "QWidget_restoreGeometry", {Obj(Make(u"QByteArray", &wide))});
     },
     E_INVALIDARG, "the window's width 20000 pixels passes the 2^13 limit"},
    {"ContentsCells", "QTableView_resizeRowsToContents",
     [](Objects& o) { return Call(Make(u"QTableWidget", &o.rows), "QTableView_resizeRowsToContents"); },
     E_INVALIDARG, "the cells measured to size the sections to their contents 655360 cells passes the 2^19 limit"},
    {"HeadersAtRoot", "QAbstractItemView_sizeHintForRow",
     [](Objects& o) { return Call(Make(u"QTableView", &o.rooted), "QAbstractItemView_sizeHintForRow", {Int(0)}); },
     E_INVALIDARG, "sections past its model's at the table's root"},
    {"UnlistedPixels", "QImage_createMaskFromColor",
     [](Objects&) {
         // A one-bit image of 2^21 pixels, all of index 1, whose table lists one colour.
         static QImage image = [] {
             QImage i(2048, 1024, QImage::Format_Mono);
             i.setColorCount(1);
             i.fill(1);
             return i;
         }();
         // The count goes row by row, 2,048 pixels at a time. 512 rows give exactly 2^20, which is
         // still allowed, and the 513th gives the 1,050,624 the message names, long before the
         // image's 2^21.
         return Call(Make(u"QImage", &image), "QImage_createMaskFromColor", {UInt(0), I4(0)});
     },
     E_INVALIDARG, "counted until past the limit) 1050624 pixels passes the 2^20 limit", false, true},
    {"NotNull", "QMenu_addMenu", [](Objects& o) { return Call(Make(u"QMenu", &o.menu), "QMenu_addMenu", {Obj(nullptr)}); },
     E_POINTER, "the object argument is null"},
    {"Adopted", "QWidget_setParent",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_setParent", {Obj(Make(u"QWidget", o.label))}); },
     E_INVALIDARG, "the object is the new parent or owns it"},
    {"MainLoop", "QCoreApplication_exec",
     [](Objects&) { return Call(Make(u"QCoreApplication", QCoreApplication::instance()), "QCoreApplication_exec"); },
     E_ACCESSDENIED, "the application's main loop never runs inside a call"},
    {"Require", "QCoreApplication_processEvents_2",
     [](Objects& o) {
         // Without events this flag would have the call sleep until one comes, so the rule refuses
         // the flag itself.
         return Call(Make(u"QCoreApplication", QCoreApplication::instance()), "QCoreApplication_processEvents_2",
                     {Obj(Make(u"QFlags<enum QEventLoop::ProcessEventsFlag>", &o.waiting))});
     },
     E_INVALIDARG, "WaitForMoreEvents"},
    {"Require(false, hr)", "QErrorMessage_qtHandler",
     [](Objects&) { return Call(Make(u"QErrorMessage", nullptr), "QErrorMessage_qtHandler"); }, E_ACCESSDENIED,
     nullptr},
    {"Range (negative)", "QByteArray_replace_9",
     [](Objects& o) {
         // The counterpart of the row above for the same member: a position below zero is told
         // apart from an end that is too far, in words of its own.
         return Call(Make(u"QByteArray", &o.bytes), "QByteArray_replace_9",
                     {Int(-1), Int(0), Obj(Make(u"QByteArray", &o.bytes))});
     },
     E_INVALIDARG, "the position or the count is negative"},
    {"Insertion", "QTableWidget_removeRow",
     [](Objects& o) { return Call(Make(u"QTableWidget", &o.table), "QTableWidget_removeRow", {Int(INT_MAX)}); },
     E_INVALIDARG, "the insertion's end 2^31 passes the"},
    {"Enum", "QIcon_pixmap",
     [](Objects& o) { return Call(Make(u"QIcon", &o.icon), "QIcon_pixmap", {Int(16), I4(7), I4(0)}); }, E_INVALIDARG,
     "index 7 is outside the 4 there are"},
    {"Rect", "QWidget_resize_2",
     [](Objects& o) { return Call(Make(u"QWidget", &o.window), "QWidget_resize_2", {Int(1 << 25), Int(10)}); },
     E_INVALIDARG, "the rectangle's end"},
    {"Bounded", "QImage_copy_4",
     [](Objects& o) { return Call(Make(u"QImage", &o.image), "QImage_copy_4", {Obj(Make(u"QRect", &o.far))}); },
     E_INVALIDARG, "the rectangle's end 2^25-1 is outside -(2^24-1) to 2^24-1"},
    {"Flattened", "QPainterPath_toFillPolygons_2",
     [](Objects& o) {
         // The square is 10 units wide and well within bounds; under this matrix its corners land
         // at 1e8, so only the transformed figure can be refused.
         static QMatrix far(1e7, 0, 0, 1e7, 0, 0);
         return Call(Make(u"QPainterPath", &o.square), "QPainterPath_toFillPolygons_2", {Obj(Make(u"QMatrix", &far))});
     },
     E_INVALIDARG, "under the transform"},
    {"Length", "QBoxLayout_addSpacing",
     [](Objects& o) { return Call(Make(u"QVBoxLayout", o.column), "QBoxLayout_addSpacing", {Int(1 << 25)}); },
     E_INVALIDARG, "the length in pixels 2^25 is outside -(2^24-1) to 2^24-1"},
    {"ItemText", "QTableWidgetItem_setText",
     [](Objects& o) {
         return Call(Make(u"QTableWidgetItem", o.item), "QTableWidgetItem_setText", {Obj(o.Text(o.longText))});
     },
     E_INVALIDARG, "the item's text 40000 characters passes the 2^15-1 limit"},
    {"Clipped", "QPainterPath_intersected",
     [](Objects& o) {
         // The path called is small, and the one it is intersected with has the point at 3e7:
         // arguments are measured as the object is.
         return Call(Make(u"QPainterPath", &o.square), "QPainterPath_intersected",
                     {Obj(Make(u"QPainterPath", &o.distant))});
     },
     E_INVALIDARG, "a point's coordinate (either sign) 3e7 passes the 2^24-1 limit"},
    {"ActivePainter", "QTextDocument_drawContents",
     [](Objects& o) {
         static QRectF none;
         return Call(Make(u"QTextDocument", &o.document), "QTextDocument_drawContents",
                     {Obj(Make(u"QPainter", &o.idle)), Obj(Make(u"QRectF", &none))});
     },
     E_INVALIDARG, "the painter is not active"},

    {"AtMost", "QTextDocument_setPlainText",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.plain), "QTextDocument_setPlainText", {Obj(o.Text(o.documentText))}); },
     E_INVALIDARG, "text's length 2097153 passes the 2^21 limit"},
    {"AtLeast", "QString_fromLatin1",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_fromLatin1", {Text("abc"), Int(-5)}); }, E_INVALIDARG,
     "the size -5 falls below the -1 limit"},
    Untripped("TakeCopy", "a copy of ours handed to an owner: a test the rules' Requires read, refusing nothing itself"),
    Untripped("IsOwnCopy", "a test the rules' Requires read, refusing nothing itself"),
    Untripped("ObjectLivesHere", "a test the kernel reads before any rule: a deleted object's call is refused as "
                                 "KernelFailuresAreNamedAndNothingStaysBehind shows"),
    Untripped("ObjectAliveHere", "a test, as ObjectLivesHere"),
    Untripped("MeetStackCommands", "refuses nothing: meets a stack's commands before Qt may delete them"),
    Untripped("EndTreeIterators", "refuses nothing: ends a tree's iterators before Qt deletes its items"),
    Untripped("HeldByAStack", "a test the undo members' Requires read, refusing nothing itself"),
    Untripped("MeetLayouts", "refuses nothing: meets a document's block layouts before Qt may free them"),
    Untripped("MeetTrimmedLayouts", "refuses nothing: meets the block layouts a document drops to keep its most "
                                    "block count before an append"),
    Untripped("BlockLayout", "refuses nothing: a block's layout, met with its block"),
    Untripped("RowsLaidOut", "refuses nothing: runs a tree view's pending layout of its rows before its scroll bar moves"),
    Untripped("ValidFormatBase", "a test for Require, refusing nothing itself (FormatBase's row refuses)"),
    Untripped("Height", "a figure, as Width"),
    Untripped("Orphans", "refuses nothing: marks item results that belong to nobody, as Orphan"),
    Untripped("InRange", "a test for Require, refusing nothing itself"),
    Untripped("ValidParseBase", "a test for Require, refusing nothing itself (ParseBase's row refuses)"),
    Untripped("InCoordinates", "a test for Require, refusing nothing itself"),
    Untripped("Width", "a figure (a rectangle's extent in 64 bits) the guards beside it bound, refusing nothing itself"),
    Untripped("TextSize", "a figure (a text's elements) the bounds beside it name, refusing nothing itself"),
    Untripped("ElementBytes", "a figure (one element's bytes) for Budget, refusing nothing itself"),
    Untripped("OwnsOrIs", "a test for Adopted, refusing nothing itself"),
    Untripped("Inside", "a test for Spared and the rules' Requires, refusing nothing itself"),
    Untripped("Orphan", "refuses nothing: marks an item result that belongs to nobody"),
    Untripped("RequireMethodWithoutArguments", "MetaCall's own check; MetaCall's row refuses through it"),
    {"Extent", "QStandardItem_insertRows_2",
     [](Objects& o) {
         // The model has 100 columns and no rows, so the count of 800,000 stands for 8e7 cells. A
         // bound on the rows alone would not show that.
         return Call(W(u"QStandardItem", o.hundredColumns.invisibleRootItem()), "QStandardItem_insertRows_2", {Int(0), Int(800000)});
     },
     E_INVALIDARG, nullptr},
    {"Stroked", "QPainter_drawLine",
     [](Objects& o) { return Call(W(u"QPainter", &o.painter), "QPainter_drawLine", {Obj(W(u"QLine", &o.farLine))}); },
     E_INVALIDARG, nullptr},
    {"ClipRegion", "QPainter_clipRegion",
     [](Objects& o) { return Call(W(u"QPainter", &o.painter), "QPainter_clipRegion"); }, E_INVALIDARG, nullptr},
    {"ClipPath", "QPainter_clipPath",
     [](Objects& o) { return Call(W(u"QPainter", &o.painter), "QPainter_clipPath"); }, E_INVALIDARG, nullptr},
    {"TakenSize", "QWidget_resize",
     [](Objects& o) { return Call(W(u"QWidget", &o.window), "QWidget_resize", {Obj(W(u"QSize", &o.huge))}); },
     E_INVALIDARG, "the window's width 20000 pixels passes the 2^13 limit"},
    {"MinimumSize", "QLabel_setIndent",
     [](Objects& o) { return Call(W(u"QLabel", o.label), "QLabel_setIndent", {Int(65536)}); }, E_INVALIDARG, nullptr},
    {"ItemGrowth", "QSpacerItem_changeSize",
     [](Objects& o) {
         // The spacer sits in the shown window's layout, and with a fixed policy the window would
         // have to grow by the full width.
         return Call(W(u"QSpacerItem", o.spacer), "QSpacerItem_changeSize",
                     {Int(1114111), Int(5), I4(QSizePolicy::Fixed), I4(QSizePolicy::Fixed)});
     },
     E_INVALIDARG, nullptr},
    {"WidgetGrowth", "QLabel_setPixmap",
     [](Objects& o) { return Call(W(u"QLabel", o.label), "QLabel_setPixmap", {Obj(W(u"QPixmap", &o.tall))}); },
     E_INVALIDARG, nullptr},
    {"FrameGrowth", "QFrame_setLineWidth",
     [](Objects& o) { return Call(W(u"QFrame", o.box), "QFrame_setLineWidth", {Int(1000000)}); }, E_INVALIDARG, nullptr},
    {"FontGrowth", "QWidget_setFont_2",
     [](Objects& o) { return Call(W(u"QWidget", o.label), "QWidget_setFont_2", {Obj(W(u"QFont", &o.hugeFont))}); },
     E_INVALIDARG, nullptr},
    {"Zoomed", "QTextEdit_zoomIn",
     [](Objects& o) { return Call(W(u"QTextEdit", o.edit), "QTextEdit_zoomIn", {Int(32767)}); }, E_INVALIDARG, nullptr},
    {"ComboContents", "QComboBox_setMinimumContentsLength",
     [](Objects& o) { return Call(W(u"QComboBox", o.combo), "QComboBox_setMinimumContentsLength", {Int(1 << 24)}); },
     E_INVALIDARG, nullptr},
    {"SheetGrowth", "QWidget_setStyleSheet",
     [](Objects& o) { return Call(W(u"QWidget", &o.window), "QWidget_setStyleSheet", {Obj(o.Text(o.sheet))}); },
     E_INVALIDARG, nullptr},
    {"DialogButton", "QDialogButtonBox_addButton_3",
     [](Objects& o) { return Call(W(u"QDialogButtonBox", &o.buttons), "QDialogButtonBox_addButton_3", {I4(0x100)}); },
     E_INVALIDARG, nullptr},
    {"ScaledPixels", "QImage_scaled",
     [](Objects& o) {
         // Asked as a plain width and height, with the aspect ratio ignored: 20,000 x 20,000 x 4 =
         // 1.6e9 bytes out of an image of 400.
         return Call(W(u"QImage", &o.image), "QImage_scaled",
                     {Int(20000), Int(20000), I4(Qt::IgnoreAspectRatio), I4(Qt::FastTransformation)});
     },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"TransformedPixels", "QImage_transformed",
     [](Objects& o) {
         // The size of the result is nowhere in the arguments: the 10-pixel sides times the
         // matrix's 2,000 give 20,000 each.
         return Call(W(u"QImage", &o.image), "QImage_transformed", {Obj(W(u"QMatrix", &o.scaling)), I4(Qt::FastTransformation)});
     },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"Mapped", "QMatrix_map_2",
     [](Objects& o) { return Call(W(u"QMatrix", &o.identity), "QMatrix_map_2", {Obj(W(u"QPoint", &o.farPoint))}); },
     E_INVALIDARG, nullptr},
    {"ContentsMargins", "QWidget_setContentsMargins",
     [](Objects& o) {
         return Call(W(u"QWidget", o.label), "QWidget_setContentsMargins", {Int(20000), Int(0), Int(0), Int(0)});
     },
     E_INVALIDARG, nullptr},
    {"SplitterGrowth", "QSplitter_addWidget",
     [](Objects& o) { return Call(W(u"QSplitter", o.shownSplitter), "QSplitter_addWidget", {Obj(W(u"QWidget", &o.wideChild))}); },
     E_INVALIDARG, nullptr},
    {"IconSize", "QTabBar_setIconSize",
     [](Objects& o) { return Call(W(u"QTabBar", &o.tabs), "QTabBar_setIconSize", {Obj(W(u"QSize", &o.huge))}); },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"Spliced", "QString_replace_11",
     [](Objects& o) { return Call(o.Text(o.abc), "QString_replace_11", {Int(1 << 25), Int(0), Obj(o.Text(o.abc))}); },
     E_INVALIDARG, "passes the 2^24 limit"},
    {"Replacement", "QString_replace_6",
     [](Objects& o) {
         // The 200,000 letters each become 100, so the result would have 2e7 characters, though
         // none of the three texts is too long by itself.
         return Call(o.Text(o.run), "QString_replace_6", {Obj(o.Text(o.one)), Obj(o.Text(o.after)), I4(Qt::CaseSensitive)});
     },
     E_INVALIDARG, "passes the 2^24 limit"},
    {"ArgResult", "QString_arg_18",
     [](Objects& o) {
         // Every place is replaced by the same argument, so the result grows with the product of
         // the two lengths and not with their sum.
         return Call(o.Text(o.places), "QString_arg_18", {Obj(o.Text(o.wideArg)), Int(0), Obj(Make(u"QChar", &o.x))});
     },
     E_INVALIDARG, "the text arg makes 4.3e9 characters passes the 2^24 limit"},
    {"PatternReplacement", "QString_replace_10",
     [](Objects& o) {
         // The same replacement as in Replacement's row, asked for through a pattern: here the
         // matches have to be counted by the expression.
         return Call(o.Text(o.run), "QString_replace_10", {Obj(W(u"QRegExp", &o.letter)), Obj(o.Text(o.after))});
     },
     E_INVALIDARG, nullptr},
    {"Span", "QImage_fromData",
     [](Objects& o) { return Call(W(u"QImage", &o.image), "QImage_fromData", {Text(nullptr), Int(10), Text(nullptr)}); },
     E_INVALIDARG, nullptr},
    {"ActiveEngine", "QPaintEngine_drawPath",
     [](Objects& o) {
         return Call(W(u"QPaintEngine", o.idleEngine), "QPaintEngine_drawPath", {Obj(W(u"QPainterPath", &o.path))});
     },
     E_INVALIDARG, nullptr},
    {"AncestorOf", "QWidget_mapTo",
     [](Objects& o) {
         // The menu is not above the label in its chain of parents, so the label's position within
         // it has no meaning.
         static QPoint origin;
         return Call(W(u"QWidget", o.label), "QWidget_mapTo", {Obj(W(u"QWidget", &o.menu)), Obj(W(u"QPoint", &origin))});
     },
     E_INVALIDARG, nullptr},
    {"Spared", "QScrollArea_setWidget",
     [](Objects& o) {
         // Qt deletes the area's widget first: one inside it would be taken dead.
         return Call(W(u"QScrollArea", &o.area), "QScrollArea_setWidget", {Obj(W(u"QWidget", o.innerChild))});
     },
     E_INVALIDARG, nullptr},
    {"Unlooped", "QMenu_addMenu",
     [](Objects& o) { return Call(W(u"QMenu", &o.menu), "QMenu_addMenu", {Obj(W(u"QMenu", &o.menu))}); }, E_INVALIDARG,
     nullptr},
    {"UnloopedWidget", "QWidgetAction_setDefaultWidget",
     [](Objects& o) {
         // Puts the action into the menu first. Offering that menu as the action's own default
         // widget would then have the menu hold itself.
         Objects::OnGui([&] { o.menu.addAction(&o.widgetAction); });
         return Call(W(u"QWidgetAction", &o.widgetAction), "QWidgetAction_setDefaultWidget", {Obj(W(u"QWidget", &o.menu))});
     },
     E_INVALIDARG, "a widget that shows the action"},
    {"MenuFor", "QAction_setMenu",
     [](Objects& o) { return Call(W(u"QAction", o.held), "QAction_setMenu", {Obj(W(u"QMenu", &o.holder))}); },
     E_INVALIDARG, nullptr},
    {"LayoutGrowth", "QBoxLayout_addStrut",
     [](Objects& o) { return Call(W(u"QVBoxLayout", o.layout), "QBoxLayout_addStrut", {Int(20000)}); }, E_INVALIDARG,
     nullptr},
    {"SpacerLength", "QBoxLayout_addSpacing",
     [](Objects& o) { return Call(W(u"QVBoxLayout", o.layout), "QBoxLayout_addSpacing", {Int(20000)}); }, E_INVALIDARG,
     nullptr},
    {"Placed", "QLayout_addWidget",
     [](Objects& o) { return Call(W(u"QVBoxLayout", o.layout), "QLayout_addWidget", {Obj(W(u"QWidget", &o.window))}); },
     E_INVALIDARG, nullptr},
    {"ShownGrowth", "QWidget_show",
     [](Objects& o) { return Call(W(u"QLabel", o.hiddenWide), "QWidget_show"); }, E_INVALIDARG,
     "the window's width grown"},
    {"GivenUp", "QBoxLayout_takeAt",
     [](Objects& o) { return Call(W(u"QVBoxLayout", o.layout), "QBoxLayout_takeAt", {Int(1)}); }, E_INVALIDARG, nullptr},
    {"Unlisted", "QStatusBar_addWidget",
     [](Objects& o) { return Call(W(u"QStatusBar", &o.status), "QStatusBar_addWidget", {Obj(W(u"QWidget", o.listed)), Int(0)}); },
     E_INVALIDARG, nullptr},
    {"FreeLayout", "QWidget_setLayout",
     [](Objects& o) { return Call(W(u"QWidget", &o.other), "QWidget_setLayout", {Obj(W(u"QVBoxLayout", o.ownedLayout))}); },
     E_INVALIDARG, nullptr},
    {"SliderSteps", "QAbstractSlider_setRange",
     [](Objects& o) { return Call(W(u"QSlider", &o.slider), "QAbstractSlider_setRange", {Int(INT_MIN), Int(INT_MAX)}); },
     E_INVALIDARG, nullptr},
    {"Signature", "QMetaObject_checkConnectArgs",
     [](Objects& o) {
         // QObject's own meta object is const and Make takes a plain void pointer, so the call is
         // made on a copy, which shares the pointers of the original.
         static QMetaObject meta = QObject::staticMetaObject;
         return Call(W(u"QMetaObject", &meta), "QMetaObject_checkConnectArgs", {Text("noparenthesis"), Text("f()")});
     },
     E_INVALIDARG, nullptr},
    {"MainLoopRuns", "QCoreApplication_exit",
     [](Objects&) { return Call(W(u"QCoreApplication", QCoreApplication::instance()), "QCoreApplication_exit", {Int(0)}); },
     E_UNEXPECTED, nullptr},
    {"ItemSize", "QStandardItem_setSizeHint",
     [](Objects& o) { return Call(W(u"QStandardItem", o.standard), "QStandardItem_setSizeHint", {Obj(W(u"QSize", &o.huge))}); },
     E_INVALIDARG, nullptr},
    {"LayoutLength", "QTextDocument_setPageSize",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.plain), "QTextDocument_setPageSize", {Obj(W(u"QSizeF", &o.widePage))}); },
     E_INVALIDARG, nullptr},
    {"Dotted", "QPainter_drawPoint",
     [](Objects& o) { return Call(W(u"QPainter", &o.painter), "QPainter_drawPoint", {Obj(W(u"QPointF", &o.farPointF))}); },
     E_INVALIDARG, nullptr},
    {"WholeLayout", "QWidget_setFixedSize",
     [](Objects& o) {
         static QSize tiny(1, 1);
         return Call(W(u"QWidget", &o.fixedBox), "QWidget_setFixedSize", {Obj(W(u"QSize", &tiny))});
     },
     E_INVALIDARG, nullptr},
    {"ShownPicture", "QPicture_setBoundingRect",
     [](Objects& o) { return Call(W(u"QPicture", &o.sketch), "QPicture_setBoundingRect", {Obj(W(u"QRect", &o.tallBounds))}); },
     E_INVALIDARG, nullptr},
    {"TipFont", "QToolTip_setFont",
     [](Objects& o) { return Call(W(u"QToolTip", nullptr), "QToolTip_setFont", {Obj(W(u"QFont", &o.hugeFont))}); },
     E_INVALIDARG, nullptr},
    {"LiveHandle", "QTextList_itemText",
     [](Objects& o) { return Call(W(u"QTextList", o.list), "QTextList_itemText", {Obj(W(u"QTextBlock", &o.deadBlock))}); },
     E_INVALIDARG, nullptr},
    {"Position", "QByteArray_replace_7",
     [](Objects& o) { return Call(W(u"QByteArray", &o.bytes), "QByteArray_replace_7", {Int(1 << 28), Int(9), Text("x")}); },
     E_INVALIDARG, "passes the 2^24 limit"},
    {"Chars", "QCryptographicHash_addData",
     [](Objects& o) { return Call(W(u"QCryptographicHash", &o.hash), "QCryptographicHash_addData", {Text(nullptr), Int(5)}); },
     E_INVALIDARG, nullptr},
    {"Unheld", "QScrollArea_setWidget",
     [](Objects& o) { return Call(W(u"QScrollArea", &o.area2), "QScrollArea_setWidget", {Obj(W(u"QWidget", o.inner))}); },
     E_INVALIDARG, nullptr},
    {"ShownAction", "QWidget_addAction",
     [](Objects& o) { return Call(W(u"QMenu", &o.menu), "QWidget_addAction", {Obj(W(u"QAction", &o.wideAction))}); },
     E_INVALIDARG, nullptr},
    {"FreeItem", "QStackedLayout_addItem",
     [](Objects& o) { return Call(W(u"QStackedLayout", o.stack), "QStackedLayout_addItem", {Obj(W(u"QLayoutItem", o.layout->itemAt(0)))}); },
     E_INVALIDARG, nullptr},
    {"Windowed", "QSplashScreen_finish",
     [](Objects& o) { return Call(W(u"QSplashScreen", &o.splash), "QSplashScreen_finish", {Obj(W(u"QWidget", o.label))}); },
     E_INVALIDARG, nullptr},
    {"CompleterWidget", "QCompleter_setWidget",
     [](Objects& o) { return Call(W(u"QCompleter", o.completer), "QCompleter_setWidget", {Obj(W(u"QWidget", &o.other))}); },
     E_INVALIDARG, nullptr},
    {"Adopt", "QListWidget_addItem_2",
     [](Objects& o) { return Call(W(u"QListWidget", &o.otherList), "QListWidget_addItem_2", {Obj(W(u"QListWidgetItem", o.listItem))}); },
     E_INVALIDARG, nullptr},
    {"ItemTexts", "QComboBox_addItems",
     [](Objects& o) { return Call(W(u"QComboBox", o.combo), "QComboBox_addItems", {Obj(W(u"QStringList", &o.longTexts))}); },
     E_INVALIDARG, "passes the 2^15-1 limit"},
    {"ItemData", "QTreeWidgetItem_setData",
     [](Objects& o) {
         // The column and role are good ones; the text inside the variant is too long. Data given
         // for display is thus held to the same 32,767 characters as setText.
         return Call(W(u"QTreeWidgetItem", o.treeItem), "QTreeWidgetItem_setData",
                     {Int(0), Int(Qt::DisplayRole), Obj(W(u"QVariant", &o.longVariant))});
     },
     E_INVALIDARG, "passes the 2^15-1 limit"},
    {"SectionSizes", "QHeaderView_setMinimumSectionSize",
     [](Objects& o) {
         // The smallest size applies to each of the 3,000 sections: 3,000 x 1,000,000 = 3e9 pixels
         // of header, past an int.
         return Call(W(u"QHeaderView", o.wideTable.horizontalHeader()), "QHeaderView_setMinimumSectionSize", {Int(1000000)});
     },
     E_INVALIDARG, nullptr},
    {"DefaultSection", "QHeaderView_setDefaultSectionSize",
     [](Objects& o) {
         return Call(W(u"QHeaderView", o.wideTable.horizontalHeader()), "QHeaderView_setDefaultSectionSize", {Int(1000000)});
     },
     E_INVALIDARG, nullptr},
    {"ViewDelegate", "QComboBox_setItemDelegate",
     [](Objects& o) {
         // The table's delegate is already used by another view. The next row turns the case round
         // and offers the combo box's delegate to a table's column.
         return Call(W(u"QComboBox", o.combo), "QComboBox_setItemDelegate", {Obj(W(u"QAbstractItemDelegate", o.table.itemDelegate()))});
     },
     E_INVALIDARG, nullptr},
    {"CellDelegate", "QAbstractItemView_setItemDelegateForColumn",
     [](Objects& o) {
         return Call(W(u"QAbstractItemView", &o.table), "QAbstractItemView_setItemDelegateForColumn",
                     {Int(0), Obj(W(u"QAbstractItemDelegate", o.combo->view()->itemDelegate()))});
     },
     E_INVALIDARG, nullptr},
    {"OutsideEditBlock", "QTextDocument_setMaximumBlockCount",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.blocked), "QTextDocument_setMaximumBlockCount", {Int(3)}); },
     E_INVALIDARG, nullptr},
    {"LinkedFloat", "QTextTable_setFormat",
     [](Objects& o) { return Call(W(u"QTextTable", o.pending), "QTextTable_setFormat", {Obj(W(u"QTextTableFormat", &o.floatingPending))}); },
     E_INVALIDARG, "a frame not yet in the document's tree of frames made floating", true},
    {"NamedImage", "QTextCursor_insertImage_2",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.imageCursor), "QTextCursor_insertImage_2", {Obj(o.Text(o.longName))}); },
     E_INVALIDARG, nullptr},
    {"LayoutLengths", "QTextLayout_setTextOption",
     [](Objects& o) { return Call(W(u"QTextLayout", &o.textLayout), "QTextLayout_setTextOption", {Obj(W(u"QTextOption", &o.farTabs))}); },
     E_INVALIDARG, nullptr},
    {"EditWrap", "QTextEdit_setLineWrapMode",
     [](Objects& o) { return Call(W(u"QTextEdit", &o.wrapEdit), "QTextEdit_setLineWrapMode", {I4(QTextEdit::FixedColumnWidth)}); },
     E_INVALIDARG, nullptr},
    {"PageWidth", "QTextDocument_setTextWidth",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.plain), "QTextDocument_setTextWidth", {R8(3.4e38)}); },
     E_INVALIDARG, nullptr},
    {"Breakable", "QTextDocumentFragment_fromPlainText",
     [](Objects& o) {
         // The 40,000 letters hold no space, so the text has no boundary to break at.
         return Call(W(u"QTextDocumentFragment", &o.fragment), "QTextDocumentFragment_fromPlainText", {Obj(o.Text(o.longText))});
     },
     E_INVALIDARG, nullptr},
    {"Field", "QFrame_setFrameShape",
     [](Objects& o) { return Call(W(u"QFrame", o.box), "QFrame_setFrameShape", {I4(0x100)}); }, E_INVALIDARG, nullptr},
    {"MessageButton", "QMessageBox_warning_2",
     [](Objects& o) {
         // 5000 stands in the place of the first button, and the call never gets to show the box:
         // one that did would wait for a click nobody makes.
         return Call(W(u"QMessageBox", &o.box_), "QMessageBox_warning_2",
                     {Obj(nullptr), Obj(o.Text(o.title)), Obj(o.Text(o.abc)), Int(5000), Int(0), Int(0)});
     },
     E_INVALIDARG, nullptr},
    {"TabOrder", "QWidget_setTabOrder",
     [](Objects& o) {
         return Call(W(u"QWidget", &o.completed), "QWidget_setTabOrder",
                     {Obj(W(u"QWidget", &o.completed)), Obj(W(u"QWidget", o.tabInner))});
     },
     E_INVALIDARG, "one widget, or its focus proxy, is the other or inside it", true},
    {"OwnWidget", "QWidgetAction_setDefaultWidget",
     [](Objects& o) {
         return Call(W(u"QWidgetAction", &o.widgetAction), "QWidgetAction_setDefaultWidget", {Obj(W(u"QWidget", &o.spareWidget))});
     },
     E_INVALIDARG, nullptr},
    {"BoxButton", "QDialogButtonBox_removeButton",
     [](Objects& o) {
         // The button lies in a scroll area and was never added to this box, so there is nothing
         // for the box to remove.
         return Call(W(u"QDialogButtonBox", &o.buttons), "QDialogButtonBox_removeButton",
                     {Obj(W(u"QAbstractButton", o.areaButton))});
     },
     E_INVALIDARG, nullptr},
    {"SliderTicks", "QSlider_setTickInterval",
     [](Objects& o) { return Call(W(u"QSlider", &o.ticked), "QSlider_setTickInterval", {Int(1)}); }, E_INVALIDARG, nullptr},
    {"TypedEvent", "QSlider_event",
     [](Objects& o) { return Call(W(u"QSlider", &o.ticked), "QSlider_event", {Obj(W(u"QEvent", &o.press))}); },
     E_INVALIDARG, nullptr},
    {"Lettering", "QPainter_drawText_9",
     [](Objects& o) {
         // The painter's font is 40,000 pixels high, so four letters are enough: the bound is on
         // the size of the glyphs and not on the length of the text.
         return Call(W(u"QPainter", &o.letterPainter), "QPainter_drawText_9", {Obj(W(u"QPointF", &o.at)), Obj(o.Text(o.word))});
     },
     E_INVALIDARG, nullptr},
    {"LaidOutText", "QFontMetrics_tightBoundingRect",
     [](Objects& o) { return Call(W(u"QFontMetrics", &o.metrics), "QFontMetrics_tightBoundingRect", {Obj(o.Text(o.stackedMarks))}); },
     E_INVALIDARG,
     "the text laid out at once, a combining mark weighed by the marks before it on its character, 307225 elements passes the "
     "2^18 limit"},
    {"Justified", "QPainter_drawText_4",
     [](Objects& o) {
         return Call(W(u"QPainter", &o.painter), "QPainter_drawText_4",
                     {Obj(W(u"QPointF", &o.at)), Obj(o.Text(o.longLine)), Int(0), Int(50)});
     },
     E_INVALIDARG, nullptr},
    {"DefaultFont", "QTextDocument_setDefaultFont",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.manyLines), "QTextDocument_setDefaultFont", {Obj(W(u"QFont", &o.hugeFont))}); },
     E_INVALIDARG, nullptr},
    {"EditDocument", "QTextEdit_setDocument",
     [](Objects& o) { return Call(W(u"QTextEdit", &o.wrapEdit), "QTextEdit_setDocument", {Obj(W(u"QTextDocument", o.edit->document()))}); },
     E_INVALIDARG, nullptr},
    {"KnownObject", "QTextCursor_setBlockFormat",
     [](Objects& o) {
         return Call(W(u"QTextCursor", &o.imageCursor), "QTextCursor_setBlockFormat", {Obj(W(u"QTextBlockFormat", &o.unknownObject))});
     },
     E_INVALIDARG, nullptr},
    {"Stretches", "QBoxLayout_addWidget",
     [](Objects& o) {
         // The layout already holds a stretch of INT_MAX. The sum would be 2^32-2, more than twice
         // what an int can count.
         return Call(W(u"QHBoxLayout", o.stretched), "QBoxLayout_addWidget",
                     {Obj(W(u"QWidget", &o.loose)), Int(INT_MAX), Obj(W(u"QFlags<enum Qt::AlignmentFlag>", &o.aligned))});
     },
     E_INVALIDARG, nullptr},
    {"ListMade", "QVector_QPointF__toList",
     [](Objects& o) { return Call(W(u"QVector<QPointF>", &o.manyPoints), "QVector_QPointF__toList"); }, E_INVALIDARG,
     "passes the 2^20 limit", true},
    {"ListRows", "QStringListModel_insertRows",
     [](Objects& o) {
         return Call(W(u"QStringListModel", &o.strings), "QStringListModel_insertRows",
                     {Int(3), Int(1000000), Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, nullptr},
    {"SourceRows", "QSortFilterProxyModel_insertRows",
     [](Objects& o) {
         return Call(W(u"QSortFilterProxyModel", &o.proxy), "QSortFilterProxyModel_insertRows",
                     {Int(0), Int(1 << 27), Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, nullptr},
    {"OfModel", "QItemSelectionModel_select",
     [](Objects& o) {
         // The index is valid in its own model, the string list, but the selection works over the
         // table of cells. Row and column alone would not tell the two apart.
         return Call(W(u"QItemSelectionModel", &o.selection), "QItemSelectionModel_select",
                     {Obj(W(u"QModelIndex", &o.foreignIndex)),
                      Obj(W(u"QFlags<enum QItemSelectionModel::SelectionFlag>", &o.selectOne))});
     },
     E_INVALIDARG, nullptr},
    {"ModelRow", "QItemSelectionModel_isRowSelected",
     [](Objects& o) {
         // The model has rows 0 and 1, so 3 is past its end although it is a perfectly good int.
         return Call(W(u"QItemSelectionModel", &o.selection), "QItemSelectionModel_isRowSelected",
                     {Int(3), Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, nullptr},
    Untripped("CurrentIndex", "no member uses it now (OfModel and LiveModel check an index themselves)"),
    Untripped("MetaCall", "no member uses it now"),
    Untripped("FinitePoints", "no member uses it now"),
    Untripped("DashLength", "a figure (a dash pattern's length in pen widths) the guards around it bound, refusing nothing itself"),
    Untripped("SectionBreadth", "a figure (a header's breadth) SectionsAcross bounds, refusing nothing itself"),
    {"FixedKept", "QLayout_setSizeConstraint",
     [](Objects& o) {
         // The layout was made to hold its widget at a fixed size, and going back to the default
         // would let that go.
         return Call(W(u"QVBoxLayout", o.fixedBox.layout()), "QLayout_setSizeConstraint", {I4(QLayout::SetDefaultConstraint)});
     },
     E_INVALIDARG, nullptr},
    {"Lasting", "QSplashScreen_finish",
     [](Objects& o) { return Call(W(u"QSplashScreen", o.leaving), "QSplashScreen_finish", {Obj(W(u"QWidget", &o.window))}); },
     E_INVALIDARG, nullptr},
    {"HeaderState", "QHeaderView_restoreState",
     [](Objects& o) {
         return Call(W(u"QHeaderView", o.wideTable.horizontalHeader()), "QHeaderView_restoreState",
                     {Obj(W(u"QByteArray", &o.headerState))});
     },
     E_INVALIDARG, nullptr},
    {"FileDialogState", "QFileDialog_restoreState",
     [](Objects& o) { return Call(W(u"QFileDialog", &o.fileDialog), "QFileDialog_restoreState", {Obj(W(u"QByteArray", &o.dialogState))}); },
     E_INVALIDARG, nullptr},
    {"SmoothScale", "QImage_scaled",
     [](Objects& o) {
         // The size in memory is small, 135,000 pixels at four bytes. What is bounded here is the
         // reach of the fixed-point positions along the height, so the figure has no bytes in it.
         return Call(W(u"QImage", &o.tallImage), "QImage_scaled",
                     {Int(1), Int(135000), I4(Qt::IgnoreAspectRatio), I4(Qt::SmoothTransformation)});
     },
     E_INVALIDARG, "the smooth scaling's fixed-point reach 2.2e9 passes the 2^31-1 limit"},
    {"HeldElement", "QList_QString__iterator_operator_ASTERIX",
     [](Objects& o) {
         // The end as the list hands it out.
         const Result end = Call(W(u"QList<QString>", &o.texts), "QList_QString__end");
         // The end is one past the last element, a good place to compare with and none to read
         // from. The words come from the position itself, which is why the row expects no rule in
         // them.
         return Call(end.Dispatch(), "QList_QString__iterator_operator_ASTERIX");
     },
     E_INVALIDARG, "the list position is at no element its list still holds", true},
    {"CellSpans", "QTextCursor_setBlockCharFormat",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.inCell), "QTextCursor_setBlockCharFormat", {Obj(W(u"QTextCharFormat", &o.spanning))}); },
     E_INVALIDARG, "the format would change a cell's span"},
    {"ObjectMarks", "QTextCursor_setBlockCharFormat",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.inCell), "QTextCursor_setBlockCharFormat", {Obj(W(u"QTextCharFormat", &o.imageMark))}); },
     E_INVALIDARG, nullptr},
    {"RemovedRows", "QTextTable_removeRows",
     [](Objects& o) { return Call(W(u"QTextTable", o.table3), "QTextTable_removeRows", {Int(1), Int(2)}); }, E_INVALIDARG,
     nullptr},
    {"FrameAround", "QTextCursor_insertFrame",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.acrossCells), "QTextCursor_insertFrame", {Obj(W(u"QTextFrameFormat", &o.frame))}); },
     E_INVALIDARG, "the selection spans cells of a table", true},
    {"TextAnew", "QTextDocument_setPlainText",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.tallDoc), "QTextDocument_setPlainText", {Obj(o.Text(o.manyBreaks))}); },
     E_INVALIDARG, nullptr},
    {"TextLines", "QTextCursor_insertText_2",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.tallCursor), "QTextCursor_insertText_2", {Obj(o.Text(o.manyBreaks))}); },
     E_INVALIDARG, nullptr},
    {"Joined", "QStringList_join",
     [](Objects& o) { return Call(W(u"QStringList", &o.manyLong), "QStringList_join", {Obj(o.Text(o.abc))}); },
     E_INVALIDARG, nullptr},
    {"SectionParts", "QString_section_2",
     [](Objects& o) {
         // Only the first section is asked for, yet splitting 2^24 commas would make 2^24 + 1
         // parts before the one wanted could be picked.
         return Call(o.Text(o.manyCommas), "QString_section_2",
                     {Obj(o.Text(o.commaText)), Int(0), Int(0), Obj(W(u"QFlags<enum QString::SectionFlag>", &o.sectionDefault))});
     },
     E_INVALIDARG, nullptr},
    Untripped("AsBytes", "the bytes a byte array takes a text argument as, which Replacement bounds: refusing nothing itself"),
    Untripped("ValidPrecision", "a test for ArgResult, refusing nothing itself (Precision's row refuses)"),
    Untripped("PaintedWindow", "a window painted on the screen holding a widget is made here only by calls the members refuse: tripped in WidgetMembers.ADesktopScreensWindowShowsNoWidgets"),
    Untripped("TimeHoldsApplication", "a test the time bounds read: whether the calling thread is the application's"),
    Untripped("ReleaseDevice", "refuses nothing: releases the documents laid out on a widget Qt deletes"),
    {"TipText", "QWidget_setToolTip",
     [](Objects& o) { return Call(W(u"QWidget", o.label), "QWidget_setToolTip", {Obj(o.Text(o.hugeTip))}); }, E_INVALIDARG,
     nullptr},
    {"ScaledPixmap", "QLabel_setScaledContents",
     [](Objects& o) { return Call(W(u"QLabel", o.scaledLabel), "QLabel_setScaledContents", {I4(1)}); }, E_INVALIDARG,
     "passes the 2^28 limit"},
    {"FrameRect", "QFrame_setFrameRect",
     [](Objects& o) { return Call(W(u"QFrame", &o.wideFrame), "QFrame_setFrameRect", {Obj(W(u"QRect", &o.farFrame))}); },
     E_INVALIDARG, nullptr},
    {"RichImages", "QLabel_setTextFormat",
     [](Objects& o) { return Call(W(u"QLabel", &o.richLabel), "QLabel_setTextFormat", {I4(Qt::RichText)}); }, E_INVALIDARG,
     nullptr},
    {"RichImagesAnew", "QTextDocument_setHtml",
     [](Objects& o) { return Call(W(u"QTextDocument", &o.html), "QTextDocument_setHtml", {Obj(o.Text(o.wideImage))}); },
     E_INVALIDARG, nullptr},
    {"SourceFile", "QTextBrowser_setSource",
     [](Objects& o) { return Call(W(u"QTextBrowser", &o.browser), "QTextBrowser_setSource", {Obj(W(u"QUrl", &o.bigUrl))}); },
     E_INVALIDARG, nullptr},
    {"FixedPart", "QWidget_resize",
     [](Objects& o) { return Call(W(u"QWidget", o.fixedLabel), "QWidget_resize", {Obj(W(u"QSize", &o.tiny))}); },
     E_INVALIDARG, "the size is below what the parent's fixing layout gives it"},
    {"Modal", "QDialog_exec",
     [](Objects& o) { return Call(W(u"QDialog", &o.emptyDialog), "QDialog_exec"); }, E_INVALIDARG,
     "the window has no width or height to show"},
    {"SortedCells", "QTableWidget_insertRow",
     [](Objects& o) { return Call(W(u"QTableWidget", &o.sortedTable), "QTableWidget_insertRow", {Int(0)}); },
     E_INVALIDARG, "a sorted column's item below would move while Qt sorts"},
    {"LetteredBy", "QTextDocument_drawContents",
     [](Objects& o) {
         return Call(W(u"QTextDocument", &o.bigLetters), "QTextDocument_drawContents",
                     {Obj(W(u"QPainter", &o.letterPainter)), Obj(W(u"QRectF", &o.everywhere))});
     },
     E_INVALIDARG, nullptr},
    {"JustifiedLines", "QPainter_drawText_7",
     [](Objects& o) {
         // Justified over a rectangle 1e6 units wide: the line's stretching is bounded here
         // through the text option, where Justified's row passes the padding as a number.
         return Call(W(u"QPainter", &o.painter), "QPainter_drawText_7",
                     {Obj(W(u"QRectF", &o.wideRect)), Obj(o.Text(o.longLine)), Obj(W(u"QTextOption", &o.justified))});
     },
     E_INVALIDARG, nullptr},
    {"PixmapFormat", "QPixmap_fromImage",
     [](Objects& o) {
         return Call(W(u"QPixmap", &o.pixmap), "QPixmap_fromImage",
                     {Obj(W(u"QImage", &o.indexed)), Obj(W(u"Qt::ImageConversionFlags", &o.noConversion))});
     },
     E_INVALIDARG, "the image's format is one Qt cannot paint on"},
    {"ColumnMoves", "QTableWidget_removeColumn",
     [](Objects& o) { return Call(W(u"QTableWidget", &o.tallTable), "QTableWidget_removeColumn", {Int(0)}); }, E_INVALIDARG,
     "the cells moved, rows x cells 1.2e9 passes the 2^30 limit"},
    {"LiveModel", "QItemSelection_contains",
     [](Objects& o) { return Call(W(u"QItemSelection", &o.selected), "QItemSelection_contains", {Obj(W(u"QModelIndex", &o.stale))}); },
     E_INVALIDARG, "the index is not one its model, alive here, gives now"},
    {"NewSections", "QStringListModel_insertRows",
     [](Objects& o) {
         // The model has one row and no idea of pixels; the table showing it does. 30,000 more
         // sections of 100,000 pixels come to 3e9, so the check has to reach from the model to its
         // views.
         return Call(W(u"QStringListModel", &o.shownStrings), "QStringListModel_insertRows",
                     {Int(0), Int(30000), Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, nullptr},
    {"SourceSteps", "QPainter_drawImage_6",
     [](Objects& o) {
         // 0.1 units of source over 100,000 units of target is a stretch of a million times, so a
         // step in the source is too small for the drawing to count by.
         return Call(W(u"QPainter", &o.letterPainter), "QPainter_drawImage_6",
                     {Obj(W(u"QRectF", &o.stretchedTarget)), Obj(W(u"QImage", &o.image)), Obj(W(u"QRectF", &o.dot)),
                      Obj(W(u"Qt::ImageConversionFlags", &o.noFlags))});
     },
     E_INVALIDARG, "the source's scaling takes more steps than Qt's drawing can"},
    {"EngineSource", "QPaintEngine_drawImage",
     [](Objects& o) {
         return Call(W(u"QPaintEngine", o.letterPainter.paintEngine()), "QPaintEngine_drawImage",
                     {Obj(W(u"QRectF", &o.smallTarget)), Obj(W(u"QImage", &o.image)), Obj(W(u"QRectF", &o.farSource)),
                      Obj(W(u"Qt::ImageConversionFlags", &o.noFlags))});
     },
     E_INVALIDARG, nullptr},
    {"SectionArea", "QHeaderView_resizeSection",
     [](Objects& o) {
         // The length of 1,000,000 would pass for a header by itself. Together with the fixed
         // height of 1,000 pixels it makes an image past 2^28 bytes.
         return Call(W(u"QHeaderView", o.tallHeaderTable.horizontalHeader()), "QHeaderView_resizeSection", {Int(0), Int(1000000)});
     },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"HeaderLabels", "QTreeWidget_setHeaderLabels",
     [](Objects& o) { return Call(W(u"QTreeWidget", &o.sortTree), "QTreeWidget_setHeaderLabels", {Obj(W(u"QStringList", &o.tallLabels))}); },
     E_INVALIDARG, nullptr},
    {"RefilteredSections", "QSortFilterProxyModel_setFilterRegExp",
     [](Objects& o) { return Call(W(u"QSortFilterProxyModel", &o.hiding), "QSortFilterProxyModel_setFilterRegExp", {Obj(o.Text(o.everything))}); },
     E_INVALIDARG, nullptr},
    {"ShiftedRows", "QStandardItem_insertRows_2",
     [](Objects& o) {
         // A proxy stands on this model of 25,000 rows. Rows put in at 0 move all of them, and the
         // proxy has to shift its record of each.
         return Call(W(u"QStandardItem", o.proxied.invisibleRootItem()), "QStandardItem_insertRows_2", {Int(0), Int(60000)});
     },
     E_INVALIDARG, nullptr},
    {"SourceColumns", "QSortFilterProxyModel_insertColumns",
     [](Objects& o) {
         // The column goes in through the proxy while the cells move in the source, 25,000 rows of
         // them. The words are ColumnMoves' own, which there stand for 20,000 rows x 60,000 cells
         // = 1.2e9.
         return Call(W(u"QSortFilterProxyModel", &o.overProxied), "QSortFilterProxyModel_insertColumns",
                     {Int(0), Int(1), Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, "the cells moved, rows x cells"},
    {"TakenBar", "QAbstractScrollArea_setVerticalScrollBar",
     [](Objects& o) {
         return Call(W(u"QListWidget", &o.lists), "QAbstractScrollArea_setVerticalScrollBar", {Obj(W(u"QScrollBar", &o.farBar))});
     },
     E_INVALIDARG, nullptr},
    {"MovieFrames", "QMovie_setScaledSize",
     [](Objects& o) { return Call(W(u"QMovie", &o.movie), "QMovie_setScaledSize", {Obj(W(u"QSize", &o.huge))}); },
     E_INVALIDARG, "passes the 2^28 limit"},
    Untripped("MainWindowState", "refuses through Unstranded only (the tool bars and dock widgets a state takes)"),
    {"Within", "QPainter_drawPoints_4",
     [](Objects& o) { return Call(W(u"QPainter", &o.painter), "QPainter_drawPoints_4", {Obj(W(u"QPointF", &o.at)), Int(2)}); },
     E_INVALIDARG, "the count 2 passes the 1 element known to lie behind the pointer"},
    {"Untangled", "QWidget_setParent",
     [](Objects& o) {
         Objects::OnGui([&] {
             // The second call finds the windows already made and linked, and leaves them as they
             // are.
             if (o.upper.windowHandle()) return;
             o.lower.winId();
             // Asking for the id makes a widget's native window at once. Without it windowHandle
             // would be null here and the transient parent could not be set.
             o.upper.winId();
             o.upper.windowHandle()->setTransientParent(o.lower.windowHandle());
         });
         // The upper window stands on the lower one, and the call would put the lower one inside
         // the upper: each would then depend on the other.
         return Call(W(u"QWidget", &o.lower), "QWidget_setParent", {Obj(W(u"QWidget", &o.upper))});
     },
     E_INVALIDARG, "the widget's window is one the new parent's windows stand on"},
    {"Unfollowed", "QScrollArea_takeWidget",
     [](Objects& o) { return Call(W(u"QScrollArea", &o.followedArea), "QScrollArea_takeWidget"); }, E_INVALIDARG,
     "a focus frame follows the widget"},
    Untripped("ReleasedPage", "refuses nothing: takes a tool box's page out of its scroll area before Qt gives it up"),
    {"ButtonMenu", "QAbstractButton_click",
     [](Objects& o) { return Call(W(u"QPushButton", &o.repeating), "QAbstractButton_click"); }, E_INVALIDARG,
     "the button repeats and has a menu"},
    {"LoopEnding", "QWidget_setVisible",
     [](Objects& o) {
         // Hidden at QWidget's level inside the dialog's own loop, which then ends as Qt ends it.
         std::unique_ptr<Result> r;
         Objects::OnGui([&] {
             // Has to be queued before exec, which does not return while the dialog is open. The
             // timer fires inside the dialog's loop, and that is the moment the row needs.
             QTimer::singleShot(0, &o.loopDialog, [&] {
                 r = std::make_unique<Result>(Call(W(u"QWidget", &o.loopDialog), "QWidget_setVisible", {I4(0)}));
                 // Ends the loop after the refused call, which left the dialog open; without it
                 // exec would not return and the test would hang.
                 o.loopDialog.done(0);
             });
             o.loopDialog.exec();
         });
         // Filled inside the dialog's loop, which has ended by now. The result goes through a
         // pointer because there is none to hold until the call has been made.
         return std::move(*r);
     },
     E_INVALIDARG, "the dialog's modal loop runs"},
    {"ModalKept", "QWidget_setWindowModality",
     [](Objects& o) {
         Objects::OnGui([&] {
             // Once shown the window stays modal, since the call on it is refused, so the second
             // run has nothing to prepare.
             if (o.modalWindow.isVisible()) return;
             o.modalWindow.setWindowModality(Qt::ApplicationModal);
             o.modalWindow.show();
         });
         return Call(W(u"QWidget", &o.modalWindow), "QWidget_setWindowModality", {I4(Qt::NonModal)});
     },
     E_INVALIDARG, "the window is shown modal: it stays modal until hidden"},
    {"NewViewport", "QAbstractScrollArea_setViewport",
     [](Objects& o) {
         // The table still shows a label in its cell, a child of the viewport it has now; another
         // viewport would leave that label behind.
         return Call(W(u"QAbstractScrollArea", &o.heldCells), "QAbstractScrollArea_setViewport", {Obj(W(u"QWidget", &o.newViewport))});
     },
     E_INVALIDARG, "the item view's viewport still holds widgets"},
    {"LiveObjects", "QWidget_addActions",
     [](Objects& o) {
         // The list as the plug-in hands it out.
         if (!o.awayList) {
             static CarryingNotificator carrier;
             // In place only while the list is fetched, then taken off again, so the call under
             // test runs without one.
             SetNotificator(&carrier);
             o.awayList = Call(W(u"QWidget", &o.awayHolder), "QWidget_actions").Dispatch();
             SetNotificator(nullptr);
         }
         // The list is the plug-in's own and well formed, so it cannot be refused by its type: the
         // one action in it, living on another thread, is what the words are about.
         return Call(W(u"QWidget", &o.other), "QWidget_addActions", {Obj(o.awayList)});
     },
     E_INVALIDARG, "an object of the list is dead, elsewhere or of another class", true},
    {"SortArrow", "QTreeView_sortByColumn",
     [](Objects& o) { return Call(W(u"QTreeView", &o.arrowTree), "QTreeView_sortByColumn", {Int(0), I4(Qt::AscendingOrder)}); },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"SectionSize", "QHeaderView_resizeSection",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.longView.model() == &o.longRows) return;
             o.longView.setModel(&o.longRows);
             // 2,100 sections of 1,022,611 pixels are 2,147,483,100 in all, 547 short of an int's
             // largest value.
             o.longView.verticalHeader()->setDefaultSectionSize(1022611);
         });
         // Widens one section by 1,000 pixels: 2,147,484,100 in all, 453 past 2^31-1. The section
         // itself is small beside that, so only the sum can refuse it.
         return Call(W(u"QHeaderView", o.longView.verticalHeader()), "QHeaderView_resizeSection", {Int(0), Int(1023611)});
     },
     E_INVALIDARG, "the header's length 2.1e9 pixels passes the 2^31-1 limit"},
    Untripped("SectionsAcross", "refuses through the words that grow a header's contents (HeaderData, HeaderLabels, a header "
                                "item's), as their rows show"),
    {"HeaderData", "QTreeWidget_setHeaderLabel",
     [](Objects& o) { return Call(W(u"QTreeWidget", &o.sortTree), "QTreeWidget_setHeaderLabel", {Obj(o.Text(o.tallLabel))}); },
     E_INVALIDARG, "passes the 2^28 limit"},
    {"HeaderColumns", "QTreeWidget_setHeaderItem",
     [](Objects& o) {
         if (!o.freeWide) {
             Objects::OnGui([&] {
                 // Set while the tree has few columns, so the header is still short. 25,000
                 // sections of this size would be the 2.5e9 pixels expected.
                 o.longTree.header()->setDefaultSectionSize(100000);
                 o.wideItem = new QTreeWidgetItem(&o.wideSource);
                 // Setting the text of column 24,999 gives the item 25,000 columns, though only
                 // the last has any text.
                 o.wideItem->setText(24999, "x");
             });
             // Taken out through the plug-in: an item it knows belongs to nobody.
             o.freeWide = Call(W(u"QTreeWidget", &o.wideSource), "QTreeWidget_takeTopLevelItem", {Int(0)}).Dispatch();
         }
         // The item has no tree, so nothing speaks against giving it away; what is refused is the
         // length its columns would give the header.
         return Call(W(u"QTreeWidget", &o.longTree), "QTreeWidget_setHeaderItem", {Obj(o.freeWide)});
     },
     E_INVALIDARG, "a header's length with the new sections 2.5e9 pixels passes the 2^31-1 limit"},
    {"SortWork", "QTableWidget_sortItems",
     [](Objects& o) {
         // 600,000 empty rows, every one selected: the selection model keeps
         // each selected row through a persistent index while Qt sorts.
         Objects::OnGui([&] {
             o.sortTable.setColumnCount(1);
             o.sortTable.setRowCount(600000);
             o.sortTable.selectAll();
         });
         // The cells hold no items at all, so the rows have nothing to compare. The work expected
         // is that of carrying 600,000 selected rows through the sort.
         return Call(W(u"QTableWidget", &o.sortTable), "QTableWidget_sortItems", {Int(0), I4(Qt::AscendingOrder)});
     },
     E_INVALIDARG, "the sort's steps on the GUI thread"},
    {"RefilteredSort", "QSortFilterProxyModel_setFilterFixedString",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.refiltered.sourceModel() == &o.refilterSource) return;
             o.refilterSource.setStringList(QStringList(QVector<QString>(310000, "a").toList()));
             // Filter and sort column are set while the proxy has no source, and the source comes
             // last, already filtered: the fixture never sorts the 310,000 rows itself.
             o.refiltered.setFilterFixedString("b");
             o.refiltered.sort(0);
             o.refiltered.setSourceModel(&o.refilterSource);
         });
         // The member called only changes a filter. What it would set off is the sort of all the
         // rows that come into view, so the refusal speaks of the sort.
         return Call(W(u"QSortFilterProxyModel", &o.refiltered), "QSortFilterProxyModel_setFilterFixedString",
                     {Obj(o.Text(o.everything))});
     },
     E_INVALIDARG, "the sort's steps on the GUI thread"},
    {"RefilteredRuns", "QSortFilterProxyModel_setFilterFixedString",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.everyOther.sourceModel() == &o.alternating) return;
             QStringList texts;
             // Texts alternate b, a, b, a, so each hidden row has a shown one beside it and no two
             // hidden rows form one run.
             for (int r = 0; r < 100000; ++r) texts << QString(r % 2 ? "a" : "b");
             o.alternating.setStringList(texts);
             o.everyOther.setFilterFixedString("a");
             o.everyOther.setSourceModel(&o.alternating);
         });
         // Emptied, the filter puts each hidden row back as a run of its own.
         return Call(W(u"QSortFilterProxyModel", &o.everyOther), "QSortFilterProxyModel_setFilterFixedString",
                     {Obj(o.Text(o.everything))});
     },
     E_INVALIDARG, "the steps of placing the rows another filter hides or shows on the GUI thread 5e9 passes the 2^30 limit"},
    {"SortedAnew", "QStringListModel_setStringList",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.anewView.model() == &o.anewProxy) return;
             o.anewList = QStringList(QVector<QString>(400000, "a").toList());
             o.anewProxy.sort(0);
             // The source is still empty and the proxy already sorts, so the setup costs nothing.
             // The 400,000 texts come only with the refused call, and the source is empty again
             // for the second run.
             o.anewProxy.setSourceModel(&o.anewSource);
             o.anewView.setModel(&o.anewProxy);
         });
         // The string list knows neither proxy nor view, but setting its texts would have both
         // follow at once, with the sort on the GUI thread.
         return Call(W(u"QStringListModel", &o.anewSource), "QStringListModel_setStringList",
                     {Obj(W(u"QStringList", &o.anewList))});
     },
     E_INVALIDARG, "the sort's steps on the GUI thread"},
    {"RootSections", "QTableView_setRootIndex",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.rootedView.model() == &o.proxied) return;
             // Rooted first: the root's rows at that size would pass an int.
             o.rootedView.setModel(&o.proxied);
             o.rootedView.setRootIndex(o.proxied.index(0, 0));
             o.rootedView.verticalHeader()->setDefaultSectionSize(100000);
         });
         // The invalid index asks for the model's top, whose 25,000 rows at 100,000 pixels make
         // 2.5e9.
         return Call(W(u"QTableView", &o.rootedView), "QTableView_setRootIndex", {Obj(W(u"QModelIndex", &o.root))});
     },
     E_INVALIDARG, "the header's length with the new root's sections"},
    Untripped("OwnItemsLayout", "ItemsLayout's check; ItemsLayout's row refuses through it"),
    {"ItemsLayout", "QAbstractItemView_doItemsLayout",
     [](Objects& o) { return Call(W(u"QAbstractItemView", &o.itemTree), "QAbstractItemView_doItemsLayout"); }, E_INVALIDARG,
     "the tree view's layout is still pending"},
    Untripped("ModelCell", "a test: Qt's answer (an invalid index) for a cell past the model's, refusing nothing"),
    {"Matched", "QSortFilterProxyModel_match",
     [](Objects& o) {
         // One cell is searched, but a text that may stand anywhere in it is tried from place to
         // place, 2,000 characters against 40,000. The bound is on those steps and not on the
         // number of cells.
         return Call(W(u"QSortFilterProxyModel", &o.longProxy), "QSortFilterProxyModel_match",
                     {Obj(W(u"QModelIndex", &o.longStart)), Int(Qt::DisplayRole), Obj(W(u"QVariant", &o.needleValue)), Int(-1),
                      Obj(W(u"QFlags<enum Qt::MatchFlag>", &o.contains))});
     },
     E_INVALIDARG, "the search's steps over the cells 3.4e7 passes the 2^25 limit"},
    {"FoundItems", "QListWidget_findItems",
     [](Objects& o) {
         return Call(W(u"QListWidget", &o.foundList), "QListWidget_findItems",
                     {Obj(o.Text(o.needle)), Obj(W(u"QFlags<enum Qt::MatchFlag>", &o.contains))});
     },
     E_INVALIDARG, "the search's steps over the cells 3.4e7 passes the 2^25 limit"},
    {"Matched (a combo box's search)", "QComboBox_findText",
     [](Objects& o) {
         return Call(W(u"QComboBox", &o.foundCombo), "QComboBox_findText",
                     {Obj(o.Text(o.needle)), Obj(W(u"QFlags<enum Qt::MatchFlag>", &o.contains))});
     },
     E_INVALIDARG, "the search's steps over the cells 3.4e7 passes the 2^25 limit", true},
    {"MergedCells", "QTextTable_mergeCells",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.mergeTable) return;
             o.mergeTable = QTextCursor(&o.mergeDoc).insertTable(1, 2);
             // The cell that a merge would fold into its neighbour gets a frame of its own. The
             // edit block is opened only afterwards, so this frame is no pending change.
             o.mergeTable->cellAt(0, 1).firstCursorPosition().insertFrame(QTextFrameFormat());
             o.mergeBlock = QTextCursor(&o.mergeDoc);
             o.mergeBlock.beginEditBlock();
         });
         // Merges both cells of the single row into one, which takes cell (0, 1) with its frame
         // away.
         return Call(W(u"QTextTable", o.mergeTable), "QTextTable_mergeCells", {Int(0), Int(0), Int(1), Int(2)});
     },
     E_INVALIDARG, "a cell merged away holds a frame"},
    {"WholeFrames", "QTextCursor_removeSelectedText",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.cut), "QTextCursor_removeSelectedText"); }, E_INVALIDARG,
     "the selection cuts through a frame or table"},
    {"Inserting", "QTextCursor_insertText_2",
     [](Objects& o) { return Call(W(u"QTextCursor", &o.cut), "QTextCursor_insertText_2", {Obj(o.Text(o.abc))}); }, E_INVALIDARG,
     "the selection cuts through a frame or table"},
    {"PastedImages", "QTextEdit_paste",
     [](Objects& o) {
         o.PasteReady();
         Objects::OnGui([&] {
             QString cells;
             // 15 rows of 15 cells, 225 in all, each with one letter. In the edit's font of 40,000
             // pixels even one line per row is 600,000 pixels high.
             for (int r = 0; r < 15; ++r) cells += "<tr>" + QString("<td>x</td>").repeated(15) + "</tr>";
             auto* data = new QMimeData;
             data->setHtml("<table>" + cells + "</table>");
             // The clipboard takes over the data object and deletes it, so each run makes a new
             // one.
             QGuiApplication::clipboard()->setMimeData(data);
             o.pasted = true;
         });
         return Call(W(u"QTextEdit", &o.pasteEdit), "QTextEdit_paste");
     },
     E_INVALIDARG, "the document's height laid out"},
    {"ResourceImage", "QTextDocument_addResource",
     [](Objects& o) {
         // The bytes end after the header: no pixel follows. The size is therefore refused from
         // what the image declares, 20,000 x 20,000 at four bytes, before there is anything to
         // decode.
         return Call(W(u"QTextDocument", &o.plain), "QTextDocument_addResource",
                     {Int(QTextDocument::ImageResource), Obj(W(u"QUrl", &o.resourceName)), Obj(W(u"QVariant", &o.pbmResource))});
     },
     E_INVALIDARG, "the image's pixels 1.6e9 bytes passes the 2^28 limit"},
    {"FrameHeights", "QTextFrame_setFrameFormat",
     [](Objects& o) {
         return Call(W(u"QTextFrame", o.plainRoot), "QTextFrame_setFrameFormat", {Obj(W(u"QTextFrameFormat", &o.sunken))});
     },
     E_INVALIDARG, "a frame would be laid out at a negative height", true},
    {"TableLines", "QTextCursor_insertTable_2",
     [](Objects& o) {
         o.PasteReady();
         // The same 225 cells as PastedImages would paste, asked for directly; the document's
         // default font gives the empty cells their height.
         return Call(W(u"QTextCursor", &o.pasteBlock), "QTextCursor_insertTable_2", {Int(15), Int(15)});
     },
     E_INVALIDARG, "the document's height laid out", true},
    {"AdjustedWidths", "QTextDocument_adjustSize",
     [](Objects& o) {
         // 200 lines 40,000 pixels high, at any width.
         Objects::OnGui([&] {
             if (!o.tallLines.isEmpty()) return;
             o.tallLines.setDefaultFont(o.glyphFont);
             // 200 breaks make 201 lines, at 40,000 pixels about 8e6 in height. The document keeps
             // this text, so the second run finds it filled and leaves it.
             o.tallLines.setPlainText(QString(200, QLatin1Char('\n')));
         });
         return Call(W(u"QTextDocument", &o.tallLines), "QTextDocument_adjustSize");
     },
     E_INVALIDARG,
     "the document's height laid out"},
    {"NarrowedEdits", "QWidget_resize",
     [](Objects& o) {
         // 300 letters 40,000 pixels high wrapped at the edit's width: narrowed to none, a line each.
         Objects::OnGui([&] {
             if (!o.narrowEdit.document()->isEmpty()) return;
             o.narrowEdit.document()->setDefaultFont(o.glyphFont);
             o.narrowEdit.setPlainText(QString(300, QLatin1Char('x')));
             // Wide enough at first that the edit has a size to lose: the row narrows it to 1 x 1,
             // where 300 letters would need 300 lines, 1.2e7 pixels.
             o.narrowEdit.resize(200, 100);
         });
         return Call(W(u"QWidget", &o.narrowEdit), "QWidget_resize", {Obj(W(u"QSize", &o.tiny))});
     },
     E_INVALIDARG, "the document's height laid out"},
    {"InsertedFragment", "QTextCursor_insertFragment",
     [](Objects& o) {
         // The document's whole text in one fragment, made once.
         Objects::OnGui([&] {
             if (o.bigFragment.isEmpty()) o.bigFragment = QTextDocumentFragment::fromPlainText(o.documentText);
         });
         // The figure is one more than the fragment's 2,097,153 characters, because the document
         // counts a character of its own before anything is inserted.
         return Call(W(u"QTextCursor", &o.imageCursor), "QTextCursor_insertFragment",
                     {Obj(W(u"QTextDocumentFragment", &o.bigFragment))});
     },
     E_INVALIDARG, "the document's text with the fragment 2097154 characters passes the 2^21 limit"},
    {"FittedWindow", "QWidget_show",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.farChild) return;
             // Made a child of the shown window and neither sized nor shown, so it would be fitted
             // to its contents when shown first.
             o.farChild = new QDialog(&o.window);
             (new QWidget(o.farChild))->setGeometry(1 << 20, 3, 40, 30);
         });
         // Qt fits a window to its children with the same margin on both sides: 40 + 2 x 1,048,576
         // = 2,097,192 pixels, the figure expected.
         return Call(W(u"QDialog", o.farChild), "QWidget_show");
     },
     E_INVALIDARG, "the window's width fitted to its contents 2097192 pixels passes the 2^13 limit"},
    {"RightToLeftBars", "QWidget_setLayoutDirection",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.barBox) return;
             o.barBox = new QWidget(&o.window);
             auto* grid = new QGridLayout(o.barBox);
             auto* bar = new QMenuBar;
             bar->addAction("one");
             // The corner widget and the layout around the bar are both there while the direction
             // is left to right, which is accepted. Only the turn to right to left completes the
             // case.
             bar->setCornerWidget(new QLabel("corner"), Qt::TopRightCorner);
             grid->addWidget(bar, 0, 0);
         });
         return Call(W(u"QWidget", o.barBox), "QWidget_setLayoutDirection", {Int(Qt::RightToLeft)});
     },
     E_INVALIDARG, "a menu bar with a corner widget that a layout holds grows its window at every layout, right to left"},
    {"OptionLines", "QTextDocument_setDefaultTextOption",
     [](Objects& o) {
         QTextDocument* doc = nullptr;
         Objects::OnGui([&] {
             // A new document for each run, made on the GUI thread as its parent lives there; the
             // window deletes it with the rest.
             doc = new QTextDocument(&o.window);
             QTextOption unwrapped;
             unwrapped.setWrapMode(QTextOption::NoWrap);
             // Not wrapping, the 40,000 letters stay one line in spite of the width of 100. The
             // option given below may break anywhere, and then the letters have to be broken into
             // lines.
             doc->setDefaultTextOption(unwrapped);
             doc->setTextWidth(100);
             doc->setPlainText(QString(40000, QChar('a')));
         });
         static QTextOption anywhere;
         anywhere.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
         return Call(W(u"QTextDocument", doc), "QTextDocument_setDefaultTextOption", {Obj(W(u"QTextOption", &anywhere))});
     },
     E_INVALIDARG, "the line breaking's work"},
    {"CornerBar", "QMenuBar_setCornerWidget",
     [](Objects& o) {
         QLabel* corner = nullptr;
         Objects::OnGui([&] {
             // Made anew for each run, before the test on the bar, so that a run always has a
             // label of its own to offer. The bar and its box are made only once.
             corner = new QLabel("corner", &o.window);
             if (o.rightToLeftBar) return;
             auto* box = new QWidget(&o.window);
             box->setLayoutDirection(Qt::RightToLeft);
             o.rightToLeftBar = new QMenuBar;
             o.rightToLeftBar->addAction("one");
             (new QGridLayout(box))->addWidget(o.rightToLeftBar, 0, 0);
         });
         // Here direction and layout are already set and the corner widget comes last, the
         // opposite order to RightToLeftBars: the same combination is refused from either side.
         return Call(W(u"QMenuBar", o.rightToLeftBar), "QMenuBar_setCornerWidget", {Obj(W(u"QLabel", corner)), Int(Qt::TopRightCorner)});
     },
     E_INVALIDARG, "a menu bar with a corner widget that a layout holds grows its window at every layout, right to left"},
    {"UnkeptWindow", "QToolBar_addWidget",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.keptBar) return;
             o.keptBar = new QToolBar(&o.window);
             o.keptDialog = new QDialog(&o.window);
             // Shown and hidden once so that the dialog gets a platform window; one that was never
             // shown would have none to be left behind.
             o.keptDialog->show();
             o.keptDialog->hide();
         });
         // The bar's widget action takes the dialog from its parent first, keeping its platform window.
         return Call(W(u"QToolBar", o.keptBar), "QToolBar_addWidget", {Obj(W(u"QWidget", o.keptDialog))});
     },
     E_INVALIDARG, "would stay under the new parent's and be deleted with that one"},
    {"Unstranded", "QWidget_setWindowFlags",
     [](Objects& o) {
         Objects::OnGui([&] {
             if (o.strandingTop) return;
             o.strandingTop = new QWidget(&o.window, Qt::Window);
             auto* dialog = new QDialog(o.strandingTop);
             o.strandingTop->show();
             dialog->show();
             // Without a parent for a moment, then back under the same one: the way by which the
             // dialog's platform window comes to lie inside the top's.
             dialog->setParent(nullptr);
             dialog->setParent(o.strandingTop);
         });
         // Made a child: Qt would delete the dialog's platform window with the top's.
         return Call(W(u"QWidget", o.strandingTop), "QWidget_setWindowFlags", {Obj(W(u"Qt::WindowFlags", &o.childKind))});
     },
     E_INVALIDARG, "a widget's window inside this one would be lost with it"},
};

// Every word of the guards' index, made from it by the build.
const char* const kIndexWords[] = {
#include "guard_words.inc"
};

// A row's word: its name up to the first character no name holds ("Range (negative)": Range).
std::string WordOf(const char* word)
{
    std::string name;
    // The cast keeps isalnum within the range it is defined for, as a plain char may be negative.
    // The loop also ends at the closing zero, which is neither a letter nor an underscore.
    for (const char* c = word; isalnum(static_cast<unsigned char>(*c)) || *c == '_'; ++c) name += *c;
    return name;
}

// Holds table and index together in both directions: a row whose word left the index fails, and so
// does a new word nobody has written a row for.
TEST(RefusalWords, EveryGuardWordHasARow)
{
    std::set<std::string> index(std::begin(kIndexWords), std::end(kIndexWords)), rowed;
    for (const Row& row : kRows) {
        rowed.insert(WordOf(row.word));
        // In a set a count is 0 or 1, so asking for 1 asks whether the word is there. Several rows
        // of one word, such as Range's two, are all found under the same name.
        EXPECT_EQ(index.count(WordOf(row.word)), 1u) << row.word << ": a row of no word of the index";
        if (!row.call) {
            // For a row without a call the field holds the reason, and an empty one would pass
            // unnoticed if it were not asked for here.
            EXPECT_TRUE(row.figure && *row.figure) << row.word << ": not tripped, with no reason";
        }
    }
    for (const std::string& word : index) EXPECT_EQ(rowed.count(word), 1u) << word << ": a guard word without a row";
}

std::vector<Row> Tripped()
{
    // Rows that only state a reason have no call to make, so they are left out of the parameters;
    // the test above is the one that looks at them.
    std::vector<Row> rows;
    for (const Row& row : kRows)
        if (row.call) rows.push_back(row);
    return rows;
}

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), int(s.size())); }

class RefusalWords : public testing::TestWithParam<Row>
{
};

// Runs once per row with a call, each time with a new Objects, so what one row has prepared cannot
// reach another. The two calls of one row do share it.
TEST_P(RefusalWords, NameTheMemberTheRuleAndTheFigure)
{
    const Row& row = GetParam();
    Objects objects;
    auto check = [&](const char* from) {
        SCOPED_TRACE(from);
        const Result r = row.call(objects);
        // Gives up this one call when the code is wrong, because the words would then belong to
        // something else. It returns from the lambda only, so the call from the other thread is
        // still made.
        ASSERT_EQ(r.hr, row.hr);
        const QString description = Q(r.description), member = QString::fromLatin1(row.member);
        EXPECT_EQ(Q(r.source), member);
        // The member's name and a colon, so that a caller who sees the description alone still
        // learns which call failed.
        EXPECT_TRUE(description.startsWith(member + ": ")) << description.toStdString();
        if (row.noRule) {
            // The member, then what is wrong.
            EXPECT_TRUE(row.figure && description.contains(row.figure)) << description.toStdString();
            return;
        }
        // A made member names the rule that refused it: a row of the guard
        // rules or the member's exception line, with its statement.
        EXPECT_TRUE(description.contains("(rule guards.rules:") || description.contains(".exceptions:"))
            << description.toStdString();
        // The refusing rule's statement is the row's word's; a word another
        // one calls is told by its own words.
        EXPECT_TRUE(description.contains(QString::fromStdString(WordOf(row.word))) || row.figure)
            << description.toStdString();
        if (row.figure) {
            EXPECT_TRUE(description.contains(row.figure)) << description.toStdString();
        }
    };
    // For a timed row there is no refusal to see from a host's thread: the work would be done
    // there in full, 2e10 steps for the Searched rows.
    if (!row.timed) gui_test::OnHostThread([&] { check("from a host thread"); });
    check("from the GUI thread");
}

INSTANTIATE_TEST_SUITE_P(Words, RefusalWords, testing::ValuesIn(Tripped()), [](const testing::TestParamInfo<Row>& info) {
    // Test names may hold only letters, digits and underscores, and must differ: "Range
    // (negative)" becomes Rangenegative beside Range.
    std::string name;
    for (const char* c = info.param.word; *c; ++c)
        if (isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// An argument refused before Qt runs says which it is, what it is and what
// the member takes: an exposer of another class, an item the host made itself
// (with the way to make one), a pointer into the host's own array (with the
// way to pass one), a text handle of a document no member handed out.
TEST(RefusalWords, ArgumentsSayWhatTheyAreAndWhatTheMemberTakes)
{
    QWidget window;
    QSize size(3, 4);
    QTableWidget table(2, 2);
    QStandardItemModel model;
    auto* top = new QStandardItem("top");
    model.appendRow(top);
    // Another name for the same item, so the refused append below is tried on an item that is in a
    // model, and its row count can be checked afterwards.
    QStandardItem& parent = *top;
    // Made with new by the test and not by a member, so the plug-in has never met them. They stay
    // the test's as long as no call takes them.
    auto* ownItem = new QTableWidgetItem("host's own");
    auto* ownStandard = new QStandardItem("host's own");
    // Four points, enough for two lines. QPainter_drawLines_4 is given 2, counts two points a line
    // and so names 4 in its message, against the one the bare pointer is known to hold.
    QVector<QPoint> lines{{0, 0}, {5, 5}, {5, 0}, {0, 5}};
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    QTextDocument document("a line");
    QTextBlock block = document.begin();
    struct Case {
        const char* member;
        std::function<Result()> call;
        // Pieces of the message that must all be there, in no particular order; what lies between
        // them is left open.
        std::vector<const char*> words;
    };
    const Case cases[] = {
        {"QWidget_setWindowTitle", [&] { return Call(Make(u"QWidget", &window), "QWidget_setWindowTitle", {Obj(Make(u"QSize", &size))}); },
         {"argument Par0 is an exposer of QSize, which is no QString: it takes an exposer of QString"}},
        {"QTableWidget_setItem",
         [&] { return Call(Make(u"QTableWidget", &table), "QTableWidget_setItem", {Int(0), Int(0), Obj(Make(u"QTableWidgetItem", ownItem))}); },
         {"argument Par2 is an exposer of QTableWidgetItem over a QTableWidgetItem the plug-in does not know alive here",
          "one the host made itself", "QTableWidgetItem_clone, set it, then place it", "New items for item widgets and models"}},
        {"QStandardItem_appendRow_2",
         [&] { return Call(Make(u"QStandardItem", &parent), "QStandardItem_appendRow_2", {Obj(Make(u"QStandardItem", ownStandard))}); },
         {"argument Par0 is an exposer of QStandardItem", "QStandardItem_clone, set it, then place it"}},
        {"QPainter_drawLines_4",
         [&] { return Call(Make(u"QPainter", &painter), "QPainter_drawLines_4", {Obj(Make(u"QPoint", lines.data())), Int(2)}); },
         {"the count 4 passes the 1 element known to lie behind the pointer",
          "pass the host's own array as such a vector's data(), or to the member's overload that takes a vector"}},
        {"QTextBlock_text", [&] { return Call(Make(u"QTextBlock", &block), "QTextBlock_text"); },
         {"the text handle's document is none whose blocks, fragments or cursors a member handed out", "QTextDocument_begin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Result r = c.call();
        ASSERT_EQ(r.hr, E_INVALIDARG);
        const QString description = Q(r.description);
        EXPECT_TRUE(description.startsWith(QString::fromLatin1(c.member) + ": ")) << description.toStdString();
        for (const char* w : c.words) EXPECT_TRUE(description.contains(QString::fromLatin1(w))) << description.toStdString();
    }
    // The refusals must have come before Qt took anything: a cell or a row filled in spite of the
    // error would make the two deletes below a second deletion.
    EXPECT_EQ(table.item(0, 0), nullptr);
    EXPECT_EQ(parent.rowCount(), 0);
    delete ownItem;
    delete ownStandard;

    // Handed out by a member, the block is the document's; deleted with it, it says so.
    auto* gone = new QTextDocument("another line");
    // The same class of handle as refused above, but given out by a member, so its document is
    // known. Its text can be read while the document lives.
    const Result begun = Call(Make(u"QTextDocument", gone), "QTextDocument_begin");
    ASSERT_EQ(begun.hr, S_OK);
    EXPECT_EQ(Call(begun.Dispatch(), "QTextBlock_text").hr, S_OK);
    delete gone;
    // The exposer outlives the document. It has to recognise that before it touches the block, and
    // say so in words other than those for an unknown document.
    const Result dead = Call(begun.Dispatch(), "QTextBlock_text");
    EXPECT_EQ(dead.hr, E_INVALIDARG);
    EXPECT_TRUE(Q(dead.description).contains("the text handle's document is deleted")) << Q(dead.description).toStdString();
}

// Words a failure brings back stay with the call they belong to: a refusal
// on the GUI thread leaves that thread's own error information as it was,
// and a failure without words of its own (a hand-written member's, the
// kernel's own checks) is named by the dispatch path.
TEST(RefusalWords, KernelFailuresAreNamedAndNothingStaysBehind)
{
    QString text("abc");
    CComPtr<IDispatch> s = Make(u"QString", &text);
    // Nine null objects for a hand-written member, which reports only the code. The description is
    // then the member's name and the code's name, with no rule.
    const Result hand = Call(s, "QString_arg_8", {Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr),
                                                  Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr)});
    EXPECT_EQ(hand.hr, E_POINTER);
    EXPECT_EQ(Q(hand.source), "QString_arg_8");
    EXPECT_EQ(Q(hand.description), "QString_arg_8: failed with E_POINTER");

    // A deleted object says so.
    auto* doomed = new QWidget;
    // The exposer is made while the widget lives and is still held after the delete, as a host
    // might hold it.
    CComPtr<IDispatch> gone = Make(u"QWidget", doomed);
    delete doomed;
    gui_test::OnHostThread([&] {
        const Result r = Call(gone, "QWidget_show");
        EXPECT_EQ(r.hr, E_INVALIDARG);
        EXPECT_EQ(Q(r.description), "QWidget_show: the object is deleted");
    });

    // The GUI thread's own error information survives a refused member it serves.
    CComPtr<ICreateErrorInfo> made;
    ASSERT_EQ(CreateErrorInfo(&made), S_OK);
    // SetDescription takes a pointer to non-const characters although it only reads them, so the
    // literal is cast.
    made->SetDescription(const_cast<LPOLESTR>(u"the GUI thread's own"));
    CComQIPtr<IErrorInfo> own(made);
    // Error information is kept per thread, and this is set on the GUI thread, where the widget's
    // member will run for the caller on the other one.
    SetErrorInfo(0, own);
    QWidget w;
    QSize huge(20000, 20000);
    gui_test::OnHostThread([&] {
        const Result r = Call(Make(u"QWidget", &w), "QWidget_setBaseSize", {Obj(Make(u"QSize", &huge))});
        EXPECT_TRUE(Q(r.description).startsWith("QWidget_setBaseSize: ")) << Q(r.description).toStdString();
        // A later success leaves nothing for the next failure to pick up.
        EXPECT_EQ(Call(s, "QString_at", {Int(0)}).hr, S_OK);
        const Result bare = Call(s, "QString_arg_8", {Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr),
                                                      Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr), Obj(nullptr)});
        // The refusal before it had a rule and a figure. Were any of that still there, it would
        // show up here instead of the bare code.
        EXPECT_EQ(Q(bare.description), "QString_arg_8: failed with E_POINTER");
    });
    // GetErrorInfo hands over the object and clears the thread's slot, so the pointer is released
    // here. Comparing addresses shows it is the very object set above and not one with the same
    // text.
    IErrorInfo* left = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &left), S_OK);
    EXPECT_EQ(left, own.p);
    if (left) left->Release();
}

// What one call leaves: its HRESULT, what its caller's EXCEPINFO says (with
// one), and the thread's error information after it (taken, so empty after).
struct Said {
    // The failure's own code: with an EXCEPINFO its scode in place of DISP_E_EXCEPTION, without
    // one whatever Invoke returned.
    HRESULT hr = S_OK;
    std::u16string source, description;
    bool excepinfo = false;
};

// The call alone; e: the caller's EXCEPINFO (null: none).
HRESULT InvokeOnce(IDispatch* d, const char* name, std::vector<VARIANT> args, EXCEPINFO* e)
{
    // Widened character by character, which is enough for member names in plain ASCII.
    std::u16string wide(name, name + strlen(name));
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    // DISPPARAMS lists its arguments last to first, while the tests write them in the order of the
    // member's parameters.
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.data(), nullptr, UINT(args.size()), 0};
    UINT argErr = 0;
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, e, &argErr);
    // Frees what a successful member returned; after a failure the result is still empty and
    // clearing it does nothing.
    VariantClear(&result);
    return hr;
}

// A call without EXCEPINFO whose words, if any, stay on the thread.
HRESULT InvokedLeaving(IDispatch* d, const char* name, std::vector<VARIANT> args)
{
    // Nothing is read afterwards, unlike Invoked without an EXCEPINFO, which takes the words. The
    // next call therefore starts with them still on the thread.
    return InvokeOnce(d, name, std::move(args), nullptr);
}

Said Invoked(IDispatch* d, const char* name, std::vector<VARIANT> args, bool excepinfo)
{
    Said out;
    out.excepinfo = excepinfo;
    EXCEPINFO e = {};
    out.hr = InvokeOnce(d, name, std::move(args), excepinfo ? &e : nullptr);
    if (excepinfo) {
        // DISP_E_EXCEPTION only says that the structure was filled; the reason is the scode in it.
        if (out.hr == DISP_E_EXCEPTION) out.hr = e.scode;
        if (e.bstrSource) out.source = e.bstrSource;
        if (e.bstrDescription) out.description = e.bstrDescription;
        // The caller owns the strings of an EXCEPINFO. SysFreeString accepts null, so those that
        // were not set need no test.
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrDescription);
        SysFreeString(e.bstrHelpFile);
    } else {
        // Without an EXCEPINFO the words stay the thread's, for the caller to take.
        IErrorInfo* info = nullptr;
        // Taking the error information also empties the thread's slot, so nothing of this call is
        // left for the one after it.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            BSTR text = nullptr;
            if (SUCCEEDED(info->GetSource(&text)) && text) out.source = text;
            // The string is the caller's, freed before the variable is used for the next one, and
            // set to null so that a failing GetDescription leaves nothing to free twice.
            SysFreeString(text);
            text = nullptr;
            if (SUCCEEDED(info->GetDescription(&text)) && text) out.description = text;
            SysFreeString(text);
            info->Release();
        }
    }
    return out;
}

// A failure's words tell of that call alone: a refusal whose caller passed no
// EXCEPINFO (its words left on the thread, untaken), then successful calls,
// then a failure of another kind: that failure's EXCEPINFO, or what the thread
// holds after it, names the member called, never the one refused before.
TEST(RefusalWords, EachFailureTellsOfItsOwnCall)
{
    QWidget widget;
    QSize size(10, 10);
    QString text("abc");
    CComPtr<IDispatch> w = Make(u"QWidget", &widget), sizeX = Make(u"QSize", &size), s = Make(u"QString", &text);
    struct Kind {
        const char* name;
        IDispatch* target;
        const char* member;
        // A function and not a list, so that every call gets arguments made for it.
        std::function<std::vector<VARIANT>()> args;
        HRESULT hr;        // the call's HRESULT (DISP_E_EXCEPTION's scode)
        // Where this is false, a call without an EXCEPINFO may leave no words at all; if it does
        // leave some, they are held to the same rules.
        bool saysWhy;      // a refusal's words are always there
    };
    const Kind kinds[] = {
        {"refusal", s, "QString_at", [] { return std::vector<VARIANT>{Int(7)}; }, E_INVALIDARG, true},
        {"wrong class", w, "QWidget_setWindowTitle", [&] { return std::vector<VARIANT>{Obj(sizeX)}; }, E_INVALIDARG, false},
        {"null object", w, "QWidget_setWindowTitle", [] { return std::vector<VARIANT>{Obj(nullptr)}; }, E_POINTER, false},
        {"type mismatch", w, "QWidget_setWindowTitle", [] { return std::vector<VARIANT>{R8(1.5)}; }, DISP_E_TYPEMISMATCH,
         false},
    };
    // Goes through every kind of failure, with and without an EXCEPINFO, with 0 and with 3
    // successes before it: 4 x 2 x 2 = 16 cases on each thread.
    auto run = [&](const char* from) {
        SCOPED_TRACE(from);
        for (const Kind& kind : kinds)
            for (bool excepinfo : {true, false})
                for (int successes : {0, 3}) {
                    SCOPED_TRACE(std::string(kind.name) + (excepinfo ? ", with EXCEPINFO" : ", without") + ", " +
                                 std::to_string(successes) + " successes between");
                    // The refusal before, its words left untaken.
                    const Said before = Invoked(w, "QWidget_setAttribute", {I4(-1), I4(1)}, false);
                    // Even without an EXCEPINFO to fill, a refusal returns DISP_E_EXCEPTION. This
                    // first call takes its words, which proves there are some; the second one then
                    // leaves the same words behind.
                    ASSERT_EQ(before.hr, DISP_E_EXCEPTION);
                    EXPECT_EQ(Q(before.source), "QWidget_setAttribute");
                    // Again, its words now left on the thread untaken.
                    ASSERT_EQ(InvokedLeaving(w, "QWidget_setAttribute", {I4(-1), I4(1)}), DISP_E_EXCEPTION);
                    // With three successes the first and the last pass an EXCEPINFO and the middle
                    // one does not, so both ways of calling come between the refusal and the
                    // failure.
                    for (int i = 0; i < successes; ++i)
                        EXPECT_EQ(Invoked(s, "QString_at", {Int(0)}, i % 2 == 0).hr, S_OK);
                    const Said r = Invoked(kind.target, kind.member, kind.args(), excepinfo);
                    // The kind's own code is seen through an EXCEPINFO's scode, or directly for a
                    // type mismatch, which Invoke itself returns. Any other failure without an
                    // EXCEPINFO shows as DISP_E_EXCEPTION.
                    EXPECT_EQ(r.hr, excepinfo || kind.hr == DISP_E_TYPEMISMATCH ? kind.hr : DISP_E_EXCEPTION);
                    const QString member = QString::fromLatin1(kind.member);
                    if (kind.hr == DISP_E_TYPEMISMATCH) {
                        // Qt never ran: no words at all.
                        EXPECT_TRUE(r.source.empty() && r.description.empty()) << Q(r.description).toStdString();
                        continue;
                    }
                    if (excepinfo || kind.saysWhy || !r.source.empty()) {
                        EXPECT_EQ(Q(r.source), member);
                        EXPECT_TRUE(Q(r.description).startsWith(member + ": ")) << Q(r.description).toStdString();
                    }
                    // The member refused before must not be named, not even within a message that
                    // otherwise fits this call.
                    EXPECT_FALSE(Q(r.description).contains("QWidget_setAttribute")) << Q(r.description).toStdString();
                    if (kind.saysWhy) {
                        EXPECT_TRUE(Q(r.description).contains("(rule ")) << Q(r.description).toStdString();
                    }
                    // Nothing stays behind a call whose EXCEPINFO took the words.
                    if (excepinfo) {
                        IErrorInfo* left = nullptr;
                        // S_FALSE means the thread has no error information: neither this call's,
                        // which went into the EXCEPINFO, nor what the refusal before it left.
                        EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
                        if (left) left->Release();
                    }
                }
    };
    // Each thread keeps its own error information, so the whole set is run on both.
    gui_test::OnHostThread([&] { run("from a host thread"); });
    run("from the GUI thread");
}

}  // namespace
