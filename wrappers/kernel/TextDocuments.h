// What the text families share about the documents a script reaches: the
// documents whose handles were handed out, and whether a block is still one
// of its document's.
#pragma once

#include <vector>

class QTextDocument;
class QTextDocumentPrivate;

namespace kvqt::members {

// The live documents of this thread whose handles were handed out.
std::vector<QTextDocument*> KnownDocumentsHere();
// Whether block node n is in the block tree of p: a node deleted since (in
// the free list, or beyond a map cleared since) is not. Nothing is read
// through a node that is not.
bool BlockInDocument(const QTextDocumentPrivate* p, int n) noexcept;

}  // namespace kvqt::members
