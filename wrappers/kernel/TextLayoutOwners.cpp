// Which text layouts are the layouts of a document's blocks, and whether a
// layout pointer, or the engine of a line or inline object, that a script
// hands over is still one of them.
//
// A block's layout is freed with its block (new text, blocks removed, the
// document cleared or deleted) and nothing tells when. Each layout met in a
// block is recorded with its document and block node; a call checks that
// the live document still has that node and that the node still holds that
// very pointer, compared and never read through: a hash look-up and a few
// reads while nothing moved. A miss searches the application's documents
// anew, so that a layout made since (perhaps at a freed one's address) is
// found. A layout no block held when it was met is the application's own,
// served as it is; one met in a block and held by none now is refused.
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextengine_p.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "LastingTables.h"
#include "MemberKernel.h"
#include "TextDocuments.h"

namespace kvqt::members {

namespace {

// Where a layout was met: its document, its block's node, and its engine
// (what the lines of the layout hold).
struct Place {
    QPointer<QTextDocument> doc;
    int block;
    const void* engine;
};

// Only on the application's thread (TextItemAliveHere checks), so without a
// lock. Lasting: a call may still be under way while the plug-in's statics go.
struct LayoutIndex {
    std::unordered_map<const void*, Place> layouts;
    std::unordered_map<const void*, const void*> engines;  // engine -> its layout
};

LayoutIndex& TheLayouts() { return LastingTable<LayoutIndex>(); }

void Note(QTextDocument* doc, int block, const QTextLayout* layout)
{
    LayoutIndex& index = TheLayouts();
    const void* engine = layout->engine();
    // A document met again mostly holds the layouts it held: a record that
    // says the same (its document still alive) is left as it is.
    auto it = index.layouts.find(layout);
    if (it != index.layouts.end() && it->second.doc.data() == doc && it->second.block == block && it->second.engine == engine) {
        auto e = index.engines.find(engine);
        if (e != index.engines.end() && e->second == layout) return;
    }
    index.layouts[layout] = Place{doc, block, engine};
    index.engines[engine] = layout;
}

// Records the layouts doc's blocks hold now; doc lives here.
void Meet(QTextDocument* doc)
{
    const QTextDocumentPrivate* p = doc->docHandle();
    if (!p) return;
    const QTextDocumentPrivate::BlockMap& map = p->blockMap();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (const QTextLayout* layout = map.fragment(b.fragmentIndex())->layout) Note(doc, b.fragmentIndex(), layout);
}

// The documents of this thread a script may reach: those whose handles were
// handed out, the editors', and those under a window or the application.
std::vector<QTextDocument*> DocumentsHere()
{
    std::vector<QTextDocument*> out = KnownDocumentsHere();
    auto under = [&out](QObject* root) {
        for (QTextDocument* doc : root->findChildren<QTextDocument*>()) out.push_back(doc);
    };
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget* w : widgets) {
            if (!ObjectLivesHere(w)) continue;
            if (auto* edit = qobject_cast<QTextEdit*>(w)) out.push_back(edit->document());
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) out.push_back(edit->document());
            if (w->isWindow()) under(w);
        }
    }
    under(QCoreApplication::instance());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.erase(std::remove_if(out.begin(), out.end(), [](QTextDocument* d) { return !d || !ObjectLivesHere(d); }),
              out.end());
    return out;
}

void MeetAll()
{
    for (QTextDocument* doc : DocumentsHere()) Meet(doc);
}

// Whether the block node a layout was met in still holds it, in a live document.
bool Holds(const void* layout, const Place& at)
{
    QTextDocument* doc = at.doc.data();
    if (!doc || !ObjectLivesHere(doc)) return false;
    const QTextDocumentPrivate* p = doc->docHandle();
    return BlockInDocument(p, at.block) && p->blockMap().fragment(at.block)->layout == layout;
}

enum class Found { Held, Gone, Unknown };

Found LookUpLayout(const void* layout)
{
    const LayoutIndex& index = TheLayouts();
    auto it = index.layouts.find(layout);
    if (it == index.layouts.end()) return Found::Unknown;
    return Holds(layout, it->second) ? Found::Held : Found::Gone;
}

Found LookUpEngine(const void* engine)
{
    const LayoutIndex& index = TheLayouts();
    auto it = index.engines.find(engine);
    if (it == index.engines.end()) return Found::Unknown;
    auto layout = index.layouts.find(it->second);
    if (layout == index.layouts.end() || layout->second.engine != engine) return Found::Gone;
    return Holds(it->second, layout->second) ? Found::Held : Found::Gone;
}

bool Served(Found (*lookUp)(const void*), const void* p)
{
    if (lookUp(p) == Found::Held) return true;
    MeetAll();
    return lookUp(p) != Found::Gone;
}

// A line and an inline object: an index into their layout's engine, and the engine.
const void* EngineOf(const void* item)
{
    struct EngineIndex {
        int index;
        const void* engine;
    } f;
    static_assert(sizeof(QTextLine) == sizeof(EngineIndex) && sizeof(QTextInlineObject) == sizeof(EngineIndex));
    std::memcpy(&f, item, sizeof(f));
    return f.engine;
}

}  // namespace

bool TextItemAliveHere(ItemKind kind, const void* item) noexcept
{
    if (!item || !OnApplicationThreadNow()) return false;
    try {
        if (kind == ItemKind::TextLayout) return Served(LookUpLayout, item);
        // A line without an engine is none: Qt and the members check.
        const void* engine = EngineOf(item);
        return !engine || Served(LookUpEngine, engine);
    } catch (...) {
        return false;
    }
}

void MeetLayouts(const QTextDocument* doc) noexcept
{
    // Documents of other threads are not searched: their layouts are refused.
    if (!doc || !OnApplicationThreadNow() || !ObjectLivesHere(doc)) return;
    try {
        Meet(const_cast<QTextDocument*>(doc));
    } catch (...) {
        // Not met, its layouts are served as the application's own: as before.
    }
}

void MeetTrimmedLayouts(const QTextDocument* doc) noexcept
{
    // Walking every block at each append of a long log is the call's largest
    // share; only a most block count makes an append free layouts.
    if (doc && doc->maximumBlockCount() > 0) MeetLayouts(doc);
}

QTextLayout* BlockLayout(const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    const QTextDocument* doc = block.document();
    if (layout && doc && OnApplicationThreadNow() && ObjectLivesHere(doc)) Note(const_cast<QTextDocument*>(doc), block.fragmentIndex(), layout);
    return layout;
}

}  // namespace kvqt::members
