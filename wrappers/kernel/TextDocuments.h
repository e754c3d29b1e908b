// The documents a script reaches: the documents whose handles were handed
// out, whether a block is still one of its document's, and whether a handle
// may be read here.
#pragma once

#include <vector>

class QTextBlock;
class QTextDocument;
class QTextDocumentPrivate;
class QTextFragment;

namespace kvqt::members {

// The live documents of this thread whose handles were handed out.
std::vector<QTextDocument*> KnownDocumentsHere();
// Whether block node n is in the block tree of p: a node deleted since (in
// the free list, or beyond a map cleared since) is not. Nothing is read
// through a node that is not.
bool BlockInDocument(const QTextDocumentPrivate* p, int n) noexcept;
// The handle itself when Qt may read it here: none (no document), or one of
// a recorded document alive on this thread (NoteHandle in Results.h) whose
// block or fragment is still in that document. Else the call is refused
// (E_INVALIDARG).
QTextBlock& LiveHandle(QTextBlock& block);
QTextFragment& LiveHandle(QTextFragment& fragment);

}  // namespace kvqt::members
