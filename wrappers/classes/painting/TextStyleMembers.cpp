// Members of the text and style classes written by hand (each is named "hand"
// in text_styles.exceptions).
#include <QtGui/QTextDocument>
#include <QtGui/QTextObject>
#include <QtGui/QTextTable>
#include <QtGui/private/qtextdocument_p.h>

#include <cstring>

#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QTextDocument.h"
#include "wrp_QTextFrame.h"
#include "wrp_QTextTableCell.h"

using namespace kvqt::members;

namespace {

// An object index Qt can look up: negative (no object) or one the document made.
int ObjectIndex(const QTextDocument& doc, int index)
{
    Require(index < doc.docHandle()->formatCollection()->objFormats.size());
    return index;
}

// A T* argument no exposer class holds: any exposer is refused (E_INVALIDARG),
// null passes where Qt takes it, else it is E_POINTER.
template <class T>
struct Unheld {
    Unheld(IDispatch* d, bool nullPasses) : d(d), nullPasses(nullPasses) {}
    IDispatch* d;
    bool nullPasses;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        const HRESULT hr = d ? args.Take(d, &instance, &cls) : S_OK;
        return FAILED(hr) ? hr : instance ? E_INVALIDARG : nullPasses ? S_OK : E_POINTER;
    }
    T* Get() noexcept { return nullptr; }
};

// A cell reads through its table: an invalid cell has none, one kept after
// its table went away a deleted one. The table is the cell's first field.
QTextTableCell& LiveCell(QTextTableCell& cell)
{
    const QTextTable* table = nullptr;
    static_assert(sizeof(QTextTableCell) >= sizeof(table));
    std::memcpy(&table, &cell, sizeof(table));
    Require(table && winplat_QObjectState(table) != WINPLAT_QOBJECT_GONE);
    return cell;
}

}  // namespace

KV_MEMBER(wrp_QTextDocument, QTextDocument_appendUndoItem, IDispatch* p0) { return Call<kvT_QTextDocument>(this, None(), [](kvT_QTextDocument&, QAbstractUndoItem*) {}, Unheld<QAbstractUndoItem>(p0, false)); }
KV_MEMBER(wrp_QTextDocument, QTextDocument_object, int p0, IDispatch** r) { return Call<kvT_QTextDocument>(this, Object(r, u"QTextObject"), [](kvT_QTextDocument& s, int a0) { return s.kvT_QTextDocument::object(ObjectIndex(s, a0)); }, p0); }
KV_MEMBER(wrp_QTextDocument, QTextDocument_objectForFormat, IDispatch* p0, IDispatch** r) { return Call<kvT_QTextDocument>(this, Object(r, u"QTextObject"), [](kvT_QTextDocument& s, QTextFormat& a0) { return s.kvT_QTextDocument::objectForFormat((ObjectIndex(s, a0.objectIndex()), a0)); }, Ref<QTextFormat>(p0)); }
// Null drops the frame's layout data; the layout makes it again.
KV_MEMBER(wrp_QTextFrame, QTextFrame_setLayoutData, IDispatch* p0) { return Call<kvT_QTextFrame>(this, None(), [](kvT_QTextFrame& s, QTextFrameLayoutData* a0) { return s.kvT_QTextFrame::setLayoutData(a0); }, Unheld<QTextFrameLayoutData>(p0, true)); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_begin, IDispatch** r) { return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextFrame::iterator"), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::begin(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_end, IDispatch** r) { return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextFrame::iterator"), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::end(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_column, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::column(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_columnSpan, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::columnSpan(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_row, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::row(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_rowSpan, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::rowSpan(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_firstCursorPosition, IDispatch** r) { return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCursor"), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::firstCursorPosition(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_lastCursorPosition, IDispatch** r) { return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCursor"), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::lastCursorPosition(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_firstPosition, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::firstPosition(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_lastPosition, int* r) { return Call<kvT_QTextTableCell>(this, Value(r), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::lastPosition(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_format, IDispatch** r) { return Call<kvT_QTextTableCell>(this, Copy(r, u"QTextCharFormat"), [](kvT_QTextTableCell& s) { return LiveCell(s).kvT_QTextTableCell::format(); }); }
KV_MEMBER(wrp_QTextTableCell, QTextTableCell_setFormat, IDispatch* p0) { return Call<kvT_QTextTableCell>(this, None(), [](kvT_QTextTableCell& s, QTextCharFormat& a0) { return LiveCell(s).kvT_QTextTableCell::setFormat(a0); }, Ref<QTextCharFormat>(p0)); }
