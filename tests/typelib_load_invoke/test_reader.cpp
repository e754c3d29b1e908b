// Loading a widl-compiled library and answering ITypeLib/ITypeInfo queries.
#include "typelib_test_util.h"

#include <libloaderapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace tlbtest;

namespace {

// Loads a fixture type library and checks what its ITypeLib and ITypeInfo objects report:
// attributes, function descriptions, names, custom data and references to other types. SetUp opens
// the library and fetches two of its interfaces by name, and the Reader tests query those shared
// objects. A descriptor is given back to the object that produced it, after its fields have been
// read. The tests outside the fixture do their own loading: first input that must be refused, then
// libraries kept as resources of a module, which must stay readable after the module is unloaded.
class Reader : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use lib_, basic_ and
    // types_ without checking them for null.
    void SetUp() override
    {
        ASSERT_EQ(LoadFixture(lib_.Out()), S_OK);
        basic_ = TypeInfoNamed(lib_.Get(), u"IFxBasic");
        types_ = TypeInfoNamed(lib_.Get(), u"IFxTypes");
        ASSERT_TRUE(basic_ && types_);
    }

    // The type of parameter `param` of method `name` (-1: the result) as text,
    // e.g. "PTR(PTR(24))", and the parameter's flags.
    std::string TypeText(ITypeInfo* ti, const char16_t* name, int param, USHORT* flags = nullptr)
    {
        UINT index = 0;
        Ref<ITypeInfo2> ti2;
        // The lookup from member id to function index exists only on ITypeInfo2, while GetFuncDesc
        // takes an index and not an id.
        EXPECT_EQ(ti->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(ti2.Out())), S_OK);
        EXPECT_EQ(ti2->GetFuncIndexOfMemId(IdOf(ti, name), INVOKE_FUNC, &index), S_OK);
        FUNCDESC* fd = nullptr;
        EXPECT_EQ(ti->GetFuncDesc(index, &fd), S_OK);
        // This reference points into the FUNCDESC, so the flags and the text must both be taken
        // before ReleaseFuncDesc.
        const ELEMDESC& e = param < 0 ? fd->elemdescFunc : fd->lprgelemdescParam[param];
        if (flags) *flags = e.paramdesc.wParamFlags;
        std::string text;
        int depth = 0;
        const TYPEDESC* t = &e.tdesc;
        // Each VT_PTR level opens one bracket and is counted, so the same number can be closed at
        // the end. For a void** the loop runs twice, giving "PTR(PTR(", then "24" and "))" are
        // added.
        for (; t->vt == VT_PTR; t = t->lptdesc, ++depth) text += "PTR(";
        text += std::to_string(t->vt) + std::string(size_t(depth), ')');
        ti->ReleaseFuncDesc(fd);
        return text;
    }

    // Declared before the type infos, so it is destroyed after them.
    Ref<ITypeLib> lib_;
    Ref<ITypeInfo> basic_, types_;
};

TEST_F(Reader, LibraryAttributesAndDocumentation)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kFixtureLibGuid);
    EXPECT_EQ(attr->syskind, SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->wLibFlags, 0);
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr, file = nullptr;
    // Starts at a value the library does not hold, so the zero expected below proves that the call
    // wrote it.
    DWORD ctx = 99;
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, &ctx, &file), S_OK);
    EXPECT_EQ(Take(name), u"KvFixture");
    EXPECT_EQ(Take(doc), u"Fixture support library");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ctx, 0u);

    // Three types means valid indexes 0 to 2, so the index 3 used below is the first one that must
    // be refused.
    EXPECT_EQ(lib_->GetTypeInfoCount(), 3u);
    TYPEKIND kind;
    EXPECT_EQ(lib_->GetTypeInfoType(1, &kind), S_OK);
    EXPECT_EQ(kind, TKIND_DISPATCH);
    EXPECT_EQ(lib_->GetTypeInfoType(3, &kind), TYPE_E_ELEMENTNOTFOUND);
    Ref<ITypeInfo> none;
    EXPECT_EQ(lib_->GetTypeInfo(3, none.Out()), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib_->GetDocumentation(7, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

    // The same object however it is reached.
    Ref<ITypeInfo> byGuid;
    ASSERT_EQ(lib_->GetTypeInfoOfGuid(kIFxTypes, byGuid.Out()), S_OK);
    EXPECT_EQ(byGuid.Get(), types_.Get());
    EXPECT_EQ(lib_->GetTypeInfoOfGuid(kFixtureLibGuid, byGuid.Out()), TYPE_E_ELEMENTNOTFOUND);
    // A failed lookup must leave the holder empty, or the pointer from the successful lookup
    // before it could pass for a result.
    EXPECT_EQ(byGuid.Get(), nullptr);

    Ref<ITypeLib2> lib2;
    ASSERT_EQ(lib_->QueryInterface(IID_ITypeLib2, reinterpret_cast<void**>(lib2.Out())), S_OK);
    ULONG names = 0, chars = 0;
    EXPECT_EQ(lib2->GetLibStatistics(&names, &chars), S_OK);
    // Only lower bounds are checked, so the fixture can gain names without breaking this. More
    // characters than names must hold as long as names average more than one character.
    EXPECT_GT(names, 40u);
    EXPECT_GT(chars, names);
    VARIANT v;
    // Custom data that is absent is no error: the call succeeds and the VARIANT comes back as
    // VT_EMPTY.
    EXPECT_EQ(lib2->GetCustData(kQtCustomDataGuid, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);  // the library itself carries no "Qt"
}

TEST_F(Reader, TypeAttributesOfDualInterfaces)
{
    struct Case {
        const char16_t* name;
        GUID guid;
        // Counts only the interface's own methods, not those inherited from IDispatch; for
        // IFxTypes the sum is 43.
        WORD funcs;
    } cases[] = {{u"IFxBasic", kIFxBasic, 5}, {u"IFxEmpty", kIFxEmpty, 0}, {u"IFxTypes", kIFxTypes, 12 + 11 + 19 + 1}};
    for (const Case& c : cases) {
        // Each name in the table is eight characters long, which is what the fixed end pointer
        // relies on. A name of another length would be cut short or read past its end.
        SCOPED_TRACE(std::string(c.name, c.name + 8));
        Ref<ITypeInfo> ti = TypeInfoNamed(lib_.Get(), c.name);
        ASSERT_TRUE(ti);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->guid, c.guid);
        EXPECT_EQ(a->typekind, TKIND_DISPATCH);
        EXPECT_EQ(a->wTypeFlags, TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL);
        EXPECT_EQ(a->cFuncs, c.funcs);
        EXPECT_EQ(a->cVars, 0);
        EXPECT_EQ(a->cImplTypes, 1);
        // The 7 stands for the inherited slots, three of IUnknown and four of IDispatch. IFxBasic
        // gives 4 * (7 + 5) = 48 bytes, and IFxEmpty still has 28.
        EXPECT_EQ(a->cbSizeVft, 4 * (7 + c.funcs));  // 4-byte slots of the 32-bit description
        EXPECT_EQ(a->cbSizeInstance, 4u);
        EXPECT_EQ(a->cbAlignment, 4);
        EXPECT_EQ(a->wMajorVerNum, 0);
        ti->ReleaseTypeAttr(a);
    }
}

TEST_F(Reader, FunctionDescriptions)
{
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(basic_->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->memid, 0x0D001000);
    EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
    EXPECT_EQ(fd->invkind, INVOKE_FUNC);
    EXPECT_EQ(fd->callconv, CC_STDCALL);
    // The return value counts as a parameter: Basic_add has two inputs and the RetPar pointer,
    // while the function itself returns an HRESULT.
    EXPECT_EQ(fd->cParams, 3);
    EXPECT_EQ(fd->cParamsOpt, 0);
    EXPECT_EQ(fd->oVft, 28);
    EXPECT_EQ(fd->wFuncFlags, 0);
    EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
    basic_->ReleaseFuncDesc(fd);
    ASSERT_EQ(basic_->GetFuncDesc(4, &fd), S_OK);
    // Own methods follow the seven inherited 4-byte slots, so index 4 lies at 28 + 16 = 44, the
    // last slot of the 48-byte table.
    EXPECT_EQ(fd->oVft, 28 + 4 * 4);
    EXPECT_EQ(fd->cParams, 0);
    basic_->ReleaseFuncDesc(fd);
    EXPECT_EQ(basic_->GetFuncDesc(5, &fd), TYPE_E_ELEMENTNOTFOUND);

    // Types and flags as the library vocabulary gives them (VT_VOID = 24).
    struct Case {
        const char16_t* method;
        int param;
        std::string type;
        USHORT flags;
    } cases[] = {
        {u"Basic_add", 0, "22", PARAMFLAG_FIN},
        {u"Basic_add", 2, "PTR(22)", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
        {u"Basic_three", 2, "3", PARAMFLAG_FIN},
        {u"In_Disp", 0, "9", PARAMFLAG_FIN},
        {u"In_Ui4", 0, "19", PARAMFLAG_FIN},
        {u"In_PUi1", 0, "PTR(17)", PARAMFLAG_FIN | PARAMFLAG_FOUT},
        {u"In_PPVoid", 0, "PTR(PTR(24))", PARAMFLAG_FIN | PARAMFLAG_FOUT},
        {u"In_PPUi1", 0, "PTR(PTR(17))", PARAMFLAG_FIN | PARAMFLAG_FOUT},
        {u"Out_Disp", 0, "PTR(9)", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
        {u"Out_PPVoid", 0, "PTR(PTR(PTR(24)))", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
        {u"Out_PUint", 0, "PTR(PTR(23))", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
        {u"Out_Ui8", 0, "PTR(21)", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
    };
    for (const Case& c : cases) {
        // The first letter of the method name picks the interface: the "Basic_" methods belong to
        // IFxBasic, the "In_" and "Out_" ones to IFxTypes. A new row must keep to this.
        ITypeInfo* ti = c.method[0] == u'B' ? basic_.Get() : types_.Get();
        USHORT flags = 0;
        EXPECT_EQ(TypeText(ti, c.method, c.param, &flags), c.type) << c.type;
        EXPECT_EQ(flags, c.flags) << c.type;
        // 25 is VT_HRESULT. The value a method yields goes through its retval parameter, which
        // adds one pointer level, so a void** result appears as PTR(PTR(PTR(24))).
        EXPECT_EQ(TypeText(ti, c.method, -1), "25");
    }
}

TEST_F(Reader, NamesAndIdsIgnoreCase)
{
    const MEMBERID three = IdOf(basic_.Get(), u"Basic_three");
    EXPECT_EQ(three, 0x0D001002);
    BSTR names[8] = {};
    UINT count = 0;
    ASSERT_EQ(basic_->GetNames(three, names, 8, &count), S_OK);
    // The method's own name comes first, followed by its four parameters in order, the retval one
    // included.
    ASSERT_EQ(count, 5u);
    const char16_t* expected[] = {u"Basic_three", u"Par0", u"Par1", u"Par2", u"RetPar"};
    for (UINT i = 0; i < count; ++i) EXPECT_EQ(Take(names[i]), expected[i]);
    // With room for two names the call still succeeds and reports what it stored, not the five
    // that exist.
    ASSERT_EQ(basic_->GetNames(three, names, 2, &count), S_OK);
    EXPECT_EQ(count, 2u);
    Take(names[0]);
    Take(names[1]);
    EXPECT_EQ(basic_->GetNames(0x1234, names, 8, &count), TYPE_E_ELEMENTNOTFOUND);

    BSTR name = nullptr;
    ASSERT_EQ(basic_->GetDocumentation(three, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"Basic_three");
    ASSERT_EQ(basic_->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"IFxBasic");

    // The first name is a method and the rest are its parameters, whose ids are their positions.
    // One unknown parameter fails the call but the others are still resolved: Par9 gives
    // DISPID_UNKNOWN and Par1 still gives 1. Without a known method no parameter can be resolved.
    struct Case {
        std::vector<const char16_t*> names;
        HRESULT hr;
        std::vector<MEMBERID> ids;
    } cases[] = {
        {{u"basic_ADD"}, S_OK, {0x0D001000}},
        {{u"Basic_three", u"Par2", u"par0"}, S_OK, {0x0D001002, 2, 0}},
        {{u"Basic_three", u"Par9", u"Par1"}, DISP_E_UNKNOWNNAME, {0x0D001002, DISPID_UNKNOWN, 1}},
        {{u"NoSuchMethod", u"Par0"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
        {{u"Basic_thre"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{u"Invoke"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},  // inherited members are not dispatched
    };
    for (const Case& c : cases) {
        // The filler value shows up in the comparison if the call leaves an entry unwritten on a
        // failing path.
        std::vector<MEMBERID> ids(c.names.size(), 12345);
        EXPECT_EQ(basic_->GetIDsOfNames(const_cast<LPOLESTR*>(c.names.data()), UINT(c.names.size()), ids.data()), c.hr);
        EXPECT_EQ(ids, c.ids);
    }

    Ref<ITypeInfo> empty = TypeInfoNamed(lib_.Get(), u"IFxEmpty");
    LPOLESTR one[] = {const_cast<LPOLESTR>(u"Basic_add")};
    MEMBERID id;
    EXPECT_EQ(empty->GetIDsOfNames(one, 1, &id), DISP_E_UNKNOWNNAME);

    // IsName hands back the library's own spelling.
    char16_t buf[] = u"BASIC_SHOW";
    BOOL found = FALSE;
    ASSERT_EQ(lib_->IsName(buf, 0, &found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::u16string(buf), u"Basic_show");
    char16_t missing[] = u"Basic_hide";
    // A name that is not found is reported through the flag, with S_OK as the result.
    ASSERT_EQ(lib_->IsName(missing, 0, &found), S_OK);
    EXPECT_FALSE(found);

    ITypeInfo* infos[4] = {};
    MEMBERID memids[4] = {};
    // Goes in as the capacity of the two arrays and comes out as the number of matches.
    USHORT cFound = 4;
    char16_t show[] = u"basic_show";
    ASSERT_EQ(lib_->FindName(show, 0, infos, memids, &cFound), S_OK);
    ASSERT_EQ(cFound, 1);
    EXPECT_EQ(infos[0], basic_.Get());
    EXPECT_EQ(memids[0], 0x0D001003);
    // FindName returns a counted reference in a plain pointer, so it has to be released by hand.
    infos[0]->Release();
}

TEST_F(Reader, CustomDataQt)
{
    Ref<ITypeInfo2> ti2;
    ASSERT_EQ(basic_->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(ti2.Out())), S_OK);
    VARIANT v;
    ASSERT_EQ(ti2->GetCustData(kQtCustomDataGuid, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Take(v.bstrVal), u"Qt");
    for (UINT f = 0; f < 5; ++f) {
        ASSERT_EQ(ti2->GetFuncCustData(f, kQtCustomDataGuid, &v), S_OK);
        ASSERT_EQ(v.vt, VT_BSTR);
        EXPECT_EQ(Take(v.bstrVal), u"Qt");
    }
    EXPECT_EQ(ti2->GetFuncCustData(5, kQtCustomDataGuid, &v), TYPE_E_ELEMENTNOTFOUND);
    // A valid parameter without custom data succeeds with VT_EMPTY, unlike the function index 5
    // above, which does not exist and fails.
    ASSERT_EQ(ti2->GetParamCustData(0, 0, kQtCustomDataGuid, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    ASSERT_EQ(ti2->GetCustData(kIFxBasic, &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    // The method-less interface carries it too.
    Ref<ITypeInfo> empty = TypeInfoNamed(lib_.Get(), u"IFxEmpty");
    Ref<ITypeInfo2> empty2;
    ASSERT_EQ(empty->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(empty2.Out())), S_OK);
    ASSERT_EQ(empty2->GetCustData(kQtCustomDataGuid, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Take(v.bstrVal), u"Qt");
}

TEST_F(Reader, ImportedIDispatchAndVtableView)
{
    HREFTYPE href = 0;
    ASSERT_EQ(basic_->GetRefTypeOfImplType(0, &href), S_OK);
    INT implFlags = -1;
    EXPECT_EQ(basic_->GetImplTypeFlags(0, &implFlags), S_OK);
    EXPECT_EQ(basic_->GetRefTypeOfImplType(1, &href), TYPE_E_ELEMENTNOTFOUND);
    // Fetched again because the refused call above was given the same variable and may have
    // changed it.
    ASSERT_EQ(basic_->GetRefTypeOfImplType(0, &href), S_OK);
    Ref<ITypeInfo> disp;
    // A reference handle has meaning only for the type info that issued it, so each one in this
    // test is resolved through the object it came from.
    ASSERT_EQ(basic_->GetRefTypeInfo(href, disp.Out()), S_OK);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(disp->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->guid, IID_IDispatch);
    EXPECT_EQ(a->typekind, TKIND_INTERFACE);
    EXPECT_EQ(a->cFuncs, 4);
    // Four functions are its own, but the table size also covers the three slots of IUnknown: 7 *
    // 4 = 28.
    EXPECT_EQ(a->cbSizeVft, 28);
    disp->ReleaseTypeAttr(a);

    Ref<ITypeLib> std2;
    UINT index = 99;
    ASSERT_EQ(disp->GetContainingTypeLib(std2.Out(), &index), S_OK);
    EXPECT_EQ(index, 1u);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(std2->GetLibAttr(&la), S_OK);
    EXPECT_EQ(la->guid, (GUID{0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}));
    EXPECT_EQ(la->wMajorVerNum, 2);
    std2->ReleaseTLibAttr(la);

    // IDispatch derives from IUnknown inside the built-in library.
    ASSERT_EQ(disp->GetRefTypeOfImplType(0, &href), S_OK);
    Ref<ITypeInfo> unk;
    ASSERT_EQ(disp->GetRefTypeInfo(href, unk.Out()), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(unk->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Take(name), u"IUnknown");

    // Loading "stdole2.tlb" by name gives the same built-in library.
    Ref<ITypeLib> byName;
    ASSERT_EQ(LoadTypeLib(u"stdole2.tlb", byName.Out()), S_OK);
    EXPECT_EQ(byName.Get(), std2.Get());

    // -1 names the vtable view of the dual interface.
    ASSERT_EQ(basic_->GetRefTypeOfImplType(UINT(-1), &href), S_OK);
    Ref<ITypeInfo> vtbl;
    ASSERT_EQ(basic_->GetRefTypeInfo(href, vtbl.Out()), S_OK);
    // The two views share a GUID and a function count but are separate objects; the type kind
    // tells them apart.
    EXPECT_NE(vtbl.Get(), basic_.Get());
    ASSERT_EQ(vtbl->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->typekind, TKIND_INTERFACE);
    EXPECT_EQ(a->guid, kIFxBasic);
    EXPECT_EQ(a->cFuncs, 5);
    EXPECT_EQ(a->cImplTypes, 1);
    EXPECT_EQ(a->wTypeFlags, TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL);
    vtbl->ReleaseTypeAttr(a);
    // Only the dispatch view leads to its counterpart; asking the vtable view for -1 is an error.
    EXPECT_EQ(vtbl->GetRefTypeOfImplType(UINT(-1), &href), TYPE_E_ELEMENTNOTFOUND);
    ASSERT_EQ(vtbl->GetRefTypeOfImplType(0, &href), S_OK);
    ASSERT_EQ(vtbl->GetRefTypeInfo(href, disp.Out()), S_OK);
    ASSERT_EQ(disp->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->guid, IID_IDispatch);
    disp->ReleaseTypeAttr(a);

    Ref<ITypeLib> owner;
    ASSERT_EQ(vtbl->GetContainingTypeLib(owner.Out(), &index), S_OK);
    EXPECT_EQ(owner.Get(), lib_.Get());
    // The vtable view reports the library and index of the interface it belongs to, not an entry
    // of its own.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(basic_->GetRefTypeInfo(0x7777, disp.Out()), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(Reader, TypeInfoKeepsItsLibraryAlive)
{
    ITypeInfo* ti = types_.Get();
    // This extra reference outlives the three holders reset below, so from then on the type info
    // alone has to keep the library usable.
    ti->AddRef();
    types_.Reset();
    basic_.Reset();
    lib_.Reset();
    TYPEATTR* a = nullptr;
    ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->guid, kIFxTypes);
    ti->ReleaseTypeAttr(a);
    Ref<ITypeLib> owner;
    ASSERT_EQ(ti->GetContainingTypeLib(owner.Out(), nullptr), S_OK);
    EXPECT_EQ(owner->GetTypeInfoCount(), 3u);
    owner.Reset();
    // Zero shows that the reference taken at the start was the last one, so none of the calls in
    // between left one behind.
    EXPECT_EQ(ti->Release(), 0u);
}

TEST(LoadTypeLibErrors, RejectsWhatIsNoLibrary)
{
    // A non-null start value makes it visible that a failed load clears the output pointer.
    ITypeLib* lib = reinterpret_cast<ITypeLib*>(0x1);
    EXPECT_EQ(LoadTypeLib(nullptr, &lib), E_INVALIDARG);
    EXPECT_EQ(lib, nullptr);
    EXPECT_EQ(LoadTypeLib(u"x.tlb", nullptr), E_INVALIDARG);
    EXPECT_EQ(LoadTypeLib(Wide(FixturePath("does-not-exist.tlb")).c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
    // This file exists but is no type library, so the error differs from the one for a missing
    // file.
    EXPECT_EQ(LoadTypeLib(Wide(FixturePath("fixture.idl")).c_str(), &lib), TYPE_E_UNSUPFORMAT);
    EXPECT_EQ(lib, nullptr);
}

// A header whose system kind lies outside the enumeration is refused before
// it is taken as one.
TEST(LoadTypeLibErrors, RejectsAnUnknownSystemKind)
{
    std::ifstream in(FixturePath("fixture.tlb"), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the write to offset 0x14 below, which needs the image to reach that far.
    ASSERT_GT(image.size(), 0x20u);
    const std::string path = ::testing::TempDir() + "syskind.tlb";
    for (const unsigned char kind : {0x9, 0xF}) {
        // Only the low four bits are replaced and the upper four stay, so the second pass starts
        // from the same upper bits and leaves nothing of the first kind.
        image[0x14] = char((image[0x14] & 0xF0) | kind);
        // The temporary stream is closed at the end of this statement, so the whole image is on
        // disk before LoadTypeLib opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
        ITypeLib* lib = nullptr;
        EXPECT_EQ(LoadTypeLib(Wide(path).c_str(), &lib), TYPE_E_UNSUPFORMAT) << int(kind);
        EXPECT_EQ(lib, nullptr);
    }
    std::remove(path.c_str());
}

}  // namespace

namespace {

std::u16string ModulePath() { return Wide(KVQT_TYPELIB_MODULE); }

GUID LibGuid(ITypeLib* lib)
{
    TLIBATTR* a = nullptr;
    EXPECT_EQ(lib->GetLibAttr(&a), S_OK);
    // Copied out before the attributes are released, since the structure may not be read
    // afterwards.
    const GUID g = a->guid;
    lib->ReleaseTLibAttr(a);
    return g;
}

// The name of IFxBasic's first method: read from the library's image only
// when first asked for.
std::u16string FirstMethodName(ITypeLib* lib)
{
    Ref<ITypeInfo> ti;
    // Failures come back as text starting with '<', which no method name does, so the caller can
    // tell them from a real name.
    if (FAILED(lib->GetTypeInfoOfGuid(kIFxBasic, ti.Out()))) return u"<no type>";
    FUNCDESC* fd = nullptr;
    if (FAILED(ti->GetFuncDesc(0, &fd))) return u"<no method>";
    BSTR name = nullptr;
    ti->GetDocumentation(fd->memid, &name, nullptr, nullptr, nullptr);
    ti->ReleaseFuncDesc(fd);
    return Take(name);
}

// The order of the steps matters: the module must be absent for the first load, held by the test
// for the second, and gone again before the names are read.
TEST(LoadFromModule, ResourceOneOfTheModuleFile)
{
    // Not loaded yet: LoadTypeLib loads it for the read and lets it go again;
    // the library stays usable afterwards.
    ASSERT_EQ(GetModuleHandleW(ModulePath().c_str()), nullptr);
    Ref<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLib(ModulePath().c_str(), lib.Out()), S_OK);
    EXPECT_EQ(GetModuleHandleW(ModulePath().c_str()), nullptr);
    EXPECT_EQ(LibGuid(lib.Get()), kFixtureLibGuid);
    Ref<ITypeInfo> ti;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kIFxBasic, ti.Out()), S_OK);

    // Loaded: the module in memory is the one read, and it stays loaded.
    HMODULE h = LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(h, nullptr);
    Ref<ITypeLib> again;
    ASSERT_EQ(LoadTypeLib(ModulePath().c_str(), again.Out()), S_OK);
    EXPECT_EQ(LibGuid(again.Get()), kFixtureLibGuid);
    // The load must have used the module already in memory, so its handle is unchanged.
    EXPECT_EQ(GetModuleHandleW(ModulePath().c_str()), h);

    // "module\N" names another resource number.
    Ref<ITypeLib> second;
    ASSERT_EQ(LoadTypeLib((ModulePath() + u"\\2").c_str(), second.Out()), S_OK);
    EXPECT_EQ(LibGuid(second.Get()), (GUID{0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}));
    EXPECT_EQ(LoadTypeLib((ModulePath() + u"\\3").c_str(), second.Out()), TYPE_E_CANTLOADLIBRARY);
    // Gives back the one reference taken by LoadLibraryW. The module can vanish only if the loads
    // above kept no module reference of their own.
    FreeLibrary(h);

    // The library is read where the module keeps it; what was not read yet
    // when the module went is still there, in either case.
    EXPECT_EQ(GetModuleHandleW(ModulePath().c_str()), nullptr);
    // This library was read from the module while the test held it loaded; the one compared below
    // came from the temporary load. Both now fetch method data for the first time.
    const std::u16string name = FirstMethodName(again.Get());
    EXPECT_FALSE(name.empty() || name[0] == u'<') << std::string(name.begin(), name.end());
    EXPECT_EQ(FirstMethodName(lib.Get()), name);
}

}  // namespace
