// The built-in standard OLE library: the two interfaces that every dual
// interface derives from, so that references imported from "stdole2.tlb"
// resolve without a file.
#include "typelib_model.h"

namespace winplat::tlb {
namespace {

// One row of a parameter list. The type is a value handed out by the same LibModel's AddSimple or
// AddPointer, so it means nothing in another library.
struct ParamSpec {
    const char16_t* name;
    int32_t type;
    USHORT flags;
};

// Appends one pure virtual stdcall method to t. Its place in the vtable follows from how many
// methods t already holds, so calls must come in vtable order.
void AddFunc(TypeModel& t, const char16_t* name, MEMBERID memid, int32_t result,
             std::initializer_list<ParamSpec> params)
{
    FuncModel f;
    f.memid = memid;
    f.name = name;
    f.funckind = FUNC_PUREVIRTUAL;
    f.invkind = INVOKE_FUNC;
    f.callconv = CC_STDCALL;
    // Slots are 4 bytes, and a type with a base starts after the three IUnknown slots (12 bytes).
    // Invoke, the fourth method of IDispatch, gets 4 * 3 + 12 = 24. The base must therefore be in
    // t.impls before the first AddFunc.
    f.oVft = SHORT(4 * t.Funcs().size() + (t.impls.empty() ? 0 : 12));
    f.result = result;
    for (const auto& p : params) {
        ParamModel pm;
        pm.name = p.name;
        pm.type = p.type;
        pm.flags = p.flags;
        f.params.push_back(std::move(pm));
    }
    t.AddFunc(std::move(f));
}

LibModel Build()
{
    LibModel lib;
    lib.guid = kStdOle2Guid;
    lib.lcid = 0;
    lib.syskind = SYS_WIN32;
    lib.major = 2;
    lib.minor = 0;
    lib.name = u"stdole";
    lib.hasDoc = true;
    lib.doc = u"OLE Automation";

    // These type values are shared by the signatures below. Interface and structure pointers are
    // flattened to void pointers, so the model needs no further type descriptions.
    const int32_t hr = lib.AddSimple(VT_HRESULT);
    const int32_t ul = lib.AddSimple(VT_UI4);
    const int32_t pvoid = lib.AddPointer(lib.AddSimple(VT_VOID));
    const int32_t ppvoid = lib.AddPointer(pvoid);
    const int32_t puint = lib.AddPointer(lib.AddSimple(VT_UINT));
    const int32_t uintT = lib.AddSimple(VT_UINT);
    const int32_t lcid = lib.AddSimple(VT_UI4);
    const int32_t pdispid = lib.AddPointer(lib.AddSimple(VT_I4));
    const int32_t dispid = lib.AddSimple(VT_I4);
    const int32_t word = lib.AddSimple(VT_UI2);
    // Three pointer levels around a 16-bit character: an array of string pointers, passed with one
    // level more.
    const int32_t ppstr = lib.AddPointer(lib.AddPointer(lib.AddPointer(lib.AddSimple(VT_UI2))));

    TypeModel unk;
    unk.kind = TKIND_INTERFACE;
    unk.guid = IID_IUnknown;
    unk.name = u"IUnknown";
    unk.flags = TYPEFLAG_FHIDDEN;
    unk.cbSizeInstance = 4;
    unk.cbAlignment = 4;
    AddFunc(unk, u"QueryInterface", 0x60000000, hr,
            {{u"riid", pvoid, PARAMFLAG_FIN}, {u"ppvObj", ppvoid, PARAMFLAG_FOUT}});
    AddFunc(unk, u"AddRef", 0x60000001, ul, {});
    AddFunc(unk, u"Release", 0x60000002, ul, {});
    // Three slots of 4 bytes; must grow along with the methods added above.
    unk.cbSizeVft = 12;

    TypeModel disp;
    disp.kind = TKIND_INTERFACE;
    disp.guid = IID_IDispatch;
    disp.name = u"IDispatch";
    disp.flags = TYPEFLAG_FHIDDEN;
    disp.cbSizeInstance = 4;
    disp.cbAlignment = 4;
    // Refers to IUnknown by its position in the types vector below, and has to precede the AddFunc
    // calls, which read impls for their offsets.
    disp.impls.push_back(ImplType{LocalHref(0), 0});
    AddFunc(disp, u"GetTypeInfoCount", 0x60010000, hr, {{u"pctinfo", puint, PARAMFLAG_FOUT}});
    AddFunc(disp, u"GetTypeInfo", 0x60010001, hr,
            {{u"itinfo", uintT, PARAMFLAG_FIN}, {u"lcid", lcid, PARAMFLAG_FIN}, {u"pptinfo", ppvoid, PARAMFLAG_FOUT}});
    AddFunc(disp, u"GetIDsOfNames", 0x60010002, hr,
            {{u"riid", pvoid, PARAMFLAG_FIN},
             {u"rgszNames", ppstr, PARAMFLAG_FIN},
             {u"cNames", uintT, PARAMFLAG_FIN},
             {u"lcid", lcid, PARAMFLAG_FIN},
             {u"rgdispid", pdispid, PARAMFLAG_FOUT}});
    AddFunc(disp, u"Invoke", 0x60010003, hr,
            {{u"dispidMember", dispid, PARAMFLAG_FIN},
             {u"riid", pvoid, PARAMFLAG_FIN},
             {u"lcid", lcid, PARAMFLAG_FIN},
             {u"wFlags", word, PARAMFLAG_FIN},
             {u"pdispparams", pvoid, PARAMFLAG_FIN},
             {u"pvarResult", pvoid, PARAMFLAG_FOUT},
             {u"pexcepinfo", pvoid, PARAMFLAG_FOUT},
             {u"puArgErr", puint, PARAMFLAG_FOUT}});
    // The 12 inherited bytes plus four own slots: 12 + 4 * 4 = 28.
    disp.cbSizeVft = 28;

    std::vector<TypeModel> types;
    // IUnknown must stay first, since LocalHref(0) above points at it.
    types.push_back(std::move(unk));
    types.push_back(std::move(disp));
    // Counts type and method names only, not parameter names: 2 + 3 + 4 = 9 here. This has to
    // happen before SetTypes, which is given the vector by move.
    lib.nameCount = 0;
    for (const auto& t : types) {
        ++lib.nameCount;
        lib.nameChars += ULONG(t.name.size());
        for (const auto& f : t.Funcs()) {
            ++lib.nameCount;
            lib.nameChars += ULONG(f.name.size());
        }
    }
    lib.SetTypes(std::move(types));
    return lib;
}

}  // namespace

// Builds a new model on each call; nothing is cached here.
LibModel MakeStdOle2Model() { return Build(); }

}  // namespace winplat::tlb
