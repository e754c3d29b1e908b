// Members of the text and style classes written by hand (each is named "hand"
// in text_styles.exceptions).
#include <QtGui/QTextDocument>
#include <QtGui/QTextObject>
#include <QtGui/private/qtextdocument_p.h>

#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QTextDocument.h"

using namespace kvqt::members;

namespace {

// An object index Qt can look up: negative (no object) or one the document made.
int ObjectIndex(const QTextDocument& doc, int index)
{
    Require(index < doc.docHandle()->formatCollection()->objFormats.size());
    return index;
}

// An argument no exposer can stand for: null is E_POINTER, any exposer E_INVALIDARG.
struct Unheld {
    explicit Unheld(IDispatch* d) : d(d) {}
    IDispatch* d;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        const HRESULT hr = d ? args.Take(d, &instance, &cls) : E_POINTER;
        return FAILED(hr) ? hr : instance ? E_INVALIDARG : E_POINTER;
    }
    int Get() noexcept { return 0; }
};

}  // namespace

KV_MEMBER(wrp_QTextDocument, QTextDocument_appendUndoItem, IDispatch* p0) { return Call<kvT_QTextDocument>(this, None(), [](kvT_QTextDocument&, int) {}, Unheld(p0)); }
KV_MEMBER(wrp_QTextDocument, QTextDocument_object, int p0, IDispatch** r) { return Call<kvT_QTextDocument>(this, Object(r, u"QTextObject"), [](kvT_QTextDocument& s, int a0) { return s.kvT_QTextDocument::object(ObjectIndex(s, a0)); }, p0); }
KV_MEMBER(wrp_QTextDocument, QTextDocument_objectForFormat, IDispatch* p0, IDispatch** r) { return Call<kvT_QTextDocument>(this, Object(r, u"QTextObject"), [](kvT_QTextDocument& s, QTextFormat& a0) { return s.kvT_QTextDocument::objectForFormat((ObjectIndex(s, a0.objectIndex()), a0)); }, Ref<QTextFormat>(p0)); }
