// The documents a script reaches: those whose blocks, fragments or cursors
// were handed out (NoteHandle, Results.h), and whether a handle kept since is
// still one of a live document's (LiveHandle).
#include "TextDocuments.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextObject>
#include <QtGui/private/qtextdocument_p.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "LastingTables.h"
#include "ObjectThreads.h"
#include "Refusal.h"
#include "Results.h"

using namespace kvqt::members;

namespace {

// The documents whose blocks, fragments or cursors were handed out, by their
// private data (what a handle holds). Lasting: handles outlive the plug-in's statics.
struct Documents {
    std::mutex lock;
    std::unordered_map<const QTextDocumentPrivate*, QPointer<QTextDocument>> known;
    size_t pruneAt = 64;
};

Documents& TheDocuments() { return LastingTable<Documents>(); }

void NoteDocument(const QTextDocument* doc) noexcept
{
    if (!doc) return;
    Documents& d = TheDocuments();
    try {
        std::lock_guard<std::mutex> hold(d.lock);
        d.known[doc->docHandle()] = const_cast<QTextDocument*>(doc);
        if (d.known.size() < d.pruneAt) return;
        for (auto it = d.known.begin(); it != d.known.end();) it = it->second ? std::next(it) : d.known.erase(it);
        d.pruneAt = 2 * d.known.size() + 64;
    } catch (...) {
        // Unrecorded, its handles are refused.
    }
}

// The live document whose private data p is, on this thread.
void LiveDocument(const QTextDocumentPrivate* p)
{
    QTextDocument* doc = nullptr;
    bool met = false;
    {
        Documents& d = TheDocuments();
        std::lock_guard<std::mutex> hold(d.lock);
        auto it = d.known.find(p);
        met = it != d.known.end();
        if (met) doc = it->second.data();
    }
    // A handle the host made itself (an exposer over a block of its own) names a document no member handed out.
    Require(met, "the text handle's document is none whose blocks, fragments or cursors a member handed out (or it "
                 "was deleted since): take the handle from a member (QTextDocument_begin, QTextDocument_findBlock, "
                 "QTextEdit_textCursor, ...)");
    Require(doc, "the text handle's document is deleted");
    Require(ObjectLivesHere(doc), "the text handle's document is being deleted, or lives on another thread than the call's object");
    Require(doc->docHandle() == p, "the text handle's document is deleted");
}

// Whether node n is in the tree of map: a node deleted since (in the free
// list, or beyond a map cleared since) has no unbroken chain to the root.
template <class F>
bool InTree(const QFragmentMap<F>& map, quint32 n)
{
    // The map is one pointer, to the header that its node array begins with.
    const typename QFragmentMapData<F>::Header* head = nullptr;
    static_assert(sizeof(map) == sizeof(head));
    std::memcpy(&head, &map, sizeof(head));
    if (n == 0 || n >= head->allocated) return false;
    // A red-black tree of 32-bit node numbers is less than 64 deep.
    for (int depth = 0; depth < 64; ++depth) {
        const quint32 parent = map.fragment(n)->parent;
        if (parent == 0) return head->root == n;
        if (parent >= head->allocated) return false;
        const F* up = map.fragment(parent);
        if (up->left != n && up->right != n) return false;
        n = parent;
    }
    return false;
}

// A fragment's fields: its document's private data, its node and the node after it.
struct FragmentFields {
    const QTextDocumentPrivate* p;
    int n;
    int ne;
};
static_assert(sizeof(FragmentFields) == sizeof(QTextFragment));

FragmentFields FieldsOf(const QTextFragment& fragment)
{
    FragmentFields f;
    std::memcpy(&f, &fragment, sizeof(f));
    return f;
}

}  // namespace

namespace kvqt::members {

std::vector<QTextDocument*> KnownDocumentsHere()
{
    std::vector<QTextDocument*> out;
    Documents& d = TheDocuments();
    std::lock_guard<std::mutex> hold(d.lock);
    for (const auto& [p, doc] : d.known)
        if (doc && doc->thread() == QThread::currentThread()) out.push_back(doc.data());
    return out;
}

bool BlockInDocument(const QTextDocumentPrivate* p, int n) noexcept
{
    return p && n > 0 && InTree(p->blockMap(), quint32(n));
}

void NoteHandle(const QTextCursor& cursor) noexcept
{
    // Qt reads the shared data of a cursor that has none.
    if (!cursor.isNull()) NoteDocument(cursor.document());
}
void NoteHandle(const QTextBlock& block) noexcept { NoteDocument(block.document()); }
void NoteHandle(const QTextFragment& fragment) noexcept
{
    const FragmentFields f = FieldsOf(fragment);
    if (f.p) NoteDocument(f.p->document());
}

QTextBlock& LiveHandle(QTextBlock& block)
{
    const QTextDocumentPrivate* p = block.docHandle();
    if (!p) return block;
    LiveDocument(p);
    Require(block.fragmentIndex() == 0 || InTree(p->blockMap(), quint32(block.fragmentIndex())), "the text block is no longer in its document");
    return block;
}

QTextFragment& LiveHandle(QTextFragment& fragment)
{
    const FragmentFields f = FieldsOf(fragment);
    if (!f.p) return fragment;
    LiveDocument(f.p);
    const QTextDocumentPrivate::FragmentMap& map = f.p->fragmentMap();
    // Qt walks from the fragment's node to the one after it.
    Require(f.n == 0 || (InTree(map, quint32(f.n)) &&
                         (f.ne == 0 || (InTree(map, quint32(f.ne)) && map.position(f.ne) > map.position(f.n)))), "the text fragment is no longer in its document");
    return fragment;
}

}  // namespace kvqt::members
