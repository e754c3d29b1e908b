// The built ZiZazovuVaru library, read through LoadTypeLib: its figures, its
// agreement with the description it was written from, and its loading from
// a module that carries it as the resource "TYPELIB" 1.
#include "com_test_support.h"
#include <libloaderapi.h>
#include <objbase.h>
#include <oleauto.h>
#include <winbase.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using com_test::Ref;

// Both conversions go character by character, which is right for ASCII text; Narrow drops the
// upper byte of anything else.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Takes ownership: the BSTR is freed here and must not be used afterwards. Null gives an empty
// string, and SysFreeString accepts null.
std::string Take(BSTR b)
{
    std::string s = b ? Narrow(std::u16string(b, SysStringLen(b))) : std::string();
    SysFreeString(b);
    return s;
}

// Expects the text without braces and adds them, since CLSIDFromString wants them. A bad text is
// reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
GUID Guid(const std::string& text)
{
    GUID g{};
    const std::u16string braced = u"{" + Wide(text) + u"}";
    EXPECT_EQ(CLSIDFromString(braced.c_str(), &g), S_OK) << text;
    return g;
}

const GUID kLibId = {0x92F9C2B3, 0x370B, 0x4B5C, {0x99, 0x98, 0xD3, 0x72, 0xC7, 0xBF, 0xDF, 0x08}};
// The key under which each interface and each method carries the custom string "Qt".
const GUID kQtCustomData = {0x94E37ED7, 0x36B9, 0x4AE8, {0xB4, 0x49, 0xAC, 0xD0, 0x01, 0x3A, 0xB5, 0x6A}};

std::string VtName(VARTYPE vt)
{
    static const std::map<VARTYPE, std::string> names = {
        {VT_I2, "VT_I2"},   {VT_I4, "VT_I4"},   {VT_R4, "VT_R4"},     {VT_R8, "VT_R8"},
        {VT_UI1, "VT_UI1"}, {VT_UI2, "VT_UI2"}, {VT_UI4, "VT_UI4"},   {VT_I8, "VT_I8"},
        {VT_UI8, "VT_UI8"}, {VT_INT, "VT_INT"}, {VT_UINT, "VT_UINT"}, {VT_VOID, "VT_VOID"},
        {VT_DISPATCH, "VT_DISPATCH"}, {VT_HRESULT, "VT_HRESULT"}};
    auto it = names.find(vt);
    // An unlisted type is shown by its number, such as VT#12, so that a mismatch still prints
    // something readable.
    return it == names.end() ? "VT#" + std::to_string(vt) : it->second;
}

// "PTR(PTR(VT_VOID))" as the description writes it.
std::string TypeText(const TYPEDESC& t)
{
    // Recurses through the pointer levels until a type that is not a pointer: a void** gives
    // PTR(PTR(VT_VOID)).
    return t.vt == VT_PTR ? "PTR(" + TypeText(*t.lptdesc) + ")" : VtName(t.vt);
}

USHORT FlagsOf(const QJsonArray& flags)
{
    USHORT f = 0;
    for (const auto& v : flags) {
        const QString s = v.toString();
        // Flags are combined by OR: "out" with "retval" gives 2 | 8 = 10. An unknown word sets
        // 0x8000, so it shows as a mismatch with the library instead of vanishing.
        f |= s == "in" ? PARAMFLAG_FIN : s == "out" ? PARAMFLAG_FOUT : s == "retval" ? PARAMFLAG_FRETVAL : 0x8000;
    }
    return f;
}

// Names, types and flags run in parallel: entry p of each describes parameter p.
struct Method {
    std::string name;
    MEMBERID dispid;
    std::vector<std::string> paramNames, paramTypes;
    std::vector<USHORT> paramFlags;
};

// The index is the position in the library. Methods stay in the order of their lines, which the
// tests take as the function index and the vtable order.
struct Interface {
    int index;
    std::string name, iid, half;
    bool implemented;
    std::vector<Method> methods;
};

// The description the library was written from.
std::vector<Interface> ReadDescription()
{
    // The file holds one JSON object per line. A method line belongs to the nearest interface line
    // before it, so the order of lines carries meaning.
    std::vector<Interface> out;
    QFile f(KVQT_TYPELIB_DATA);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << KVQT_TYPELIB_DATA;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Splitting leaves an empty piece after a final newline.
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString kind = o["kind"].toString();
        if (kind == "interface") {
            out.push_back(Interface{o["index"].toInt(), o["name"].toString().toStdString(),
                                    o["iid"].toString().toStdString(), o["half"].toString().toStdString(),
                                    o["implemented"].toBool(), {}});
        } else if (kind == "method") {
            // The DISPID is stored as text and read as hexadecimal.
            Method m{o["name"].toString().toStdString(), MEMBERID(o["dispid"].toString().toUInt(nullptr, 16)), {}, {}, {}};
            for (const auto& pv : o["params"].toArray()) {
                const QJsonObject p = pv.toObject();
                m.paramNames.push_back(p["name"].toString().toStdString());
                m.paramTypes.push_back(p["type"].toString().toStdString());
                m.paramFlags.push_back(FlagsOf(p["flags"].toArray()));
            }
            // Needs an interface line to have come first; back() on an empty vector is undefined.
            out.back().methods.push_back(std::move(m));
        }
    }
    return out;
}

class Library : public ::testing::Test {
protected:
    // Runs once for the whole suite: parsing the description and loading the library are shared by
    // the tests, which only read them.
    static void SetUpTestSuite()
    {
        description_ = new std::vector<Interface>(ReadDescription());
        // Null before the load, so that the teardown can tell whether there is a library to
        // release.
        lib_ = nullptr;
        ASSERT_EQ(LoadTypeLib(Wide(KVQT_TYPELIB_TLB).c_str(), &lib_), S_OK);
    }
    static void TearDownTestSuite()
    {
        if (lib_) lib_->Release();
        lib_ = nullptr;
        delete description_;
        description_ = nullptr;
    }

    // Turns a name into an index through the description, then asks the library for that index. An
    // unknown name is reported as a failure and gives an empty Ref, so a caller must check it
    // before use.
    static Ref<ITypeInfo> Named(const std::string& name)
    {
        Ref<ITypeInfo> ti;
        for (const auto& itf : *description_)
            if (itf.name == name) {
                EXPECT_EQ(lib_->GetTypeInfo(UINT(itf.index), ti.Out()), S_OK);
            }
        EXPECT_TRUE(ti) << name;
        return ti;
    }

    static ITypeLib* lib_;
    static std::vector<Interface>* description_;
};
ITypeLib* Library::lib_ = nullptr;
std::vector<Interface>* Library::description_ = nullptr;

TEST_F(Library, AttributesOfTheLibrary)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kLibId);
    // The library describes a 32-bit layout, so the sizes and vtable offsets below count 4 bytes
    // per pointer, whatever the width of the test process.
    EXPECT_EQ(attr->syskind, SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->wLibFlags, 0);
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr, file = nullptr;
    // Starts at a value other than the expected 0, so the check below proves that the call wrote
    // it.
    DWORD ctx = 99;
    // Index -1 asks for the library itself rather than one of its types.
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, &ctx, &file), S_OK);
    EXPECT_EQ(Take(name), "ZiZazovuVaru");
    EXPECT_EQ(Take(doc), "Static wrappers support library");
    EXPECT_EQ(ctx, 0u);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(lib_->GetTypeInfoCount(), 643u);
}

// Every interface and method as the description has it: name, IID, flags,
// vtable, DISPID, parameter names, types and flags, custom data.
TEST_F(Library, EveryRecordAgreesWithTheDescription)
{
    // Fatal, because the loop pairs the two sides by index and is meaningless if their counts
    // differ.
    ASSERT_EQ(description_->size(), lib_->GetTypeInfoCount());
    for (const Interface& itf : *description_) {
        SCOPED_TRACE(itf.name);
        Ref<ITypeInfo> ti;
        ASSERT_EQ(lib_->GetTypeInfo(UINT(itf.index), ti.Out()), S_OK);
        Ref<ITypeInfo> byGuid;
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(Guid(itf.iid), byGuid.Out()), S_OK);
        // Compares pointers: looking a type up by index and by IID must give the same object, not
        // two equal ones.
        EXPECT_EQ(byGuid.Get(), ti.Get());

        BSTR name = nullptr;
        ASSERT_EQ(lib_->GetDocumentation(itf.index, &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(Take(name), itf.name);

        TYPEATTR* a = nullptr;
        ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->guid, Guid(itf.iid));
        EXPECT_EQ(a->typekind, TKIND_DISPATCH);
        EXPECT_EQ(a->wTypeFlags, TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL);
        EXPECT_EQ(a->cFuncs, itf.methods.size());
        EXPECT_EQ(a->cVars, 0);
        EXPECT_EQ(a->cImplTypes, 1);
        // Seven inherited slots come first, three of IUnknown and four of IDispatch, at 4 bytes
        // each. With 220 methods that is 4 * 227 = 908.
        EXPECT_EQ(a->cbSizeVft, 4 * (7 + itf.methods.size()));
        EXPECT_EQ(a->cbSizeInstance, 4u);
        EXPECT_EQ(a->cbAlignment, 4);
        EXPECT_EQ(a->wMajorVerNum, 0);
        EXPECT_EQ(a->wMinorVerNum, 0);
        // Copied out because the attributes may not be read after the release on the next line.
        const size_t nFuncs = a->cFuncs;
        ti->ReleaseTypeAttr(a);

        Ref<ITypeInfo2> ti2;
        ASSERT_EQ(ti->QueryInterface(IID_ITypeInfo2, ti2.OutVoid()), S_OK);
        VARIANT v;
        VariantInit(&v);
        ASSERT_EQ(ti2->GetCustData(kQtCustomData, &v), S_OK);
        ASSERT_EQ(v.vt, VT_BSTR);
        EXPECT_EQ(Narrow(v.bstrVal), "Qt");
        VariantClear(&v);

        // The count check above is not fatal, so the smaller count keeps both sides within bounds.
        for (size_t k = 0; k < std::min(nFuncs, itf.methods.size()); ++k) {
            const Method& m = itf.methods[k];
            SCOPED_TRACE(m.name);
            FUNCDESC* fd = nullptr;
            ASSERT_EQ(ti->GetFuncDesc(UINT(k), &fd), S_OK);
            EXPECT_EQ(fd->memid, m.dispid);
            EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(fd->invkind, INVOKE_FUNC);
            EXPECT_EQ(fd->callconv, CC_STDCALL);
            // The first own method follows the seven inherited slots, at 7 * 4 = 28; method k = 2
            // is at 36.
            EXPECT_EQ(fd->oVft, SHORT(28 + 4 * k));
            EXPECT_EQ(fd->wFuncFlags, 0);
            EXPECT_EQ(fd->cParamsOpt, 0);
            EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
            // Fatal, because the loop below indexes the library's parameter array by the
            // description's count.
            ASSERT_EQ(size_t(fd->cParams), m.paramTypes.size());
            for (size_t p = 0; p < m.paramTypes.size(); ++p) {
                EXPECT_EQ(TypeText(fd->lprgelemdescParam[p].tdesc), m.paramTypes[p]) << "parameter " << p;
                EXPECT_EQ(fd->lprgelemdescParam[p].paramdesc.wParamFlags, m.paramFlags[p]) << "parameter " << p;
            }
            ti->ReleaseFuncDesc(fd);

            // GetNames gives the member's own name first and the parameter names after it, hence
            // one entry more than there are parameters.
            std::vector<BSTR> names(m.paramNames.size() + 1, nullptr);
            UINT got = 0;
            ASSERT_EQ(ti->GetNames(m.dispid, names.data(), UINT(names.size()), &got), S_OK);
            ASSERT_EQ(got, names.size());
            EXPECT_EQ(Take(names[0]), m.name);
            for (size_t p = 0; p < m.paramNames.size(); ++p) EXPECT_EQ(Take(names[p + 1]), m.paramNames[p]);

            // Reuses v, which the VariantClear before the loop, or at the end of the previous
            // round, has left empty.
            ASSERT_EQ(ti2->GetFuncCustData(UINT(k), kQtCustomData, &v), S_OK);
            ASSERT_EQ(v.vt, VT_BSTR);
            EXPECT_EQ(Narrow(v.bstrVal), "Qt");
            VariantClear(&v);
        }

        // The one implemented type is the imported IDispatch.
        HREFTYPE href = 0;
        // An implemented type is named by a reference that this type info must resolve; the handle
        // means nothing to another one.
        ASSERT_EQ(ti->GetRefTypeOfImplType(0, &href), S_OK);
        Ref<ITypeInfo> base;
        ASSERT_EQ(ti->GetRefTypeInfo(href, base.Out()), S_OK);
        TYPEATTR* ba = nullptr;
        ASSERT_EQ(base->GetTypeAttr(&ba), S_OK);
        EXPECT_EQ(ba->guid, IID_IDispatch);
        base->ReleaseTypeAttr(ba);
        if (HasFatalFailure() || HasFailure()) return;  // one interface's report is enough
    }
}

TEST_F(Library, FiguresOfTheWholeLibrary)
{
    size_t methods = 0, empty = 0, emptyImplemented = 0;
    // Starts with the library's own name, which is part of the total of distinct names checked
    // below.
    std::set<std::string> names{"ZiZazovuVaru"};
    // Maps each name in upper case to the first spelling met.
    std::map<std::string, std::string> folded;
    // The start values are the extremes, so the first method of a run replaces both.
    struct Run {
        size_t count = 0;
        MEMBERID first = 0x7FFFFFFF, last = 0;
    };
    // One run per half, because the two number their methods separately and their ranges overlap:
    // QtCore starts at 0x0D001000, QtGui at 0x0D001004.
    std::map<std::string, Run> runs;
    std::map<USHORT, size_t> flagTotals;
    for (const Interface& itf : *description_) {
        Ref<ITypeInfo> ti;
        ASSERT_EQ(lib_->GetTypeInfo(UINT(itf.index), ti.Out()), S_OK);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
        const UINT n = a->cFuncs;
        ti->ReleaseTypeAttr(a);
        methods += n;
        if (n == 0) {
            ++empty;
            if (itf.implemented) ++emptyImplemented;
        }
        names.insert(itf.name);
        Run& run = runs[itf.half];
        for (UINT k = 0; k < n; ++k) {
            FUNCDESC* fd = nullptr;
            ASSERT_EQ(ti->GetFuncDesc(k, &fd), S_OK);
            ++run.count;
            // Within a run the DISPIDs rise strictly along the library order.
            EXPECT_GT(fd->memid, run.last);
            run.first = std::min(run.first, fd->memid);
            run.last = fd->memid;
            for (SHORT p = 0; p < fd->cParams; ++p) ++flagTotals[fd->lprgelemdescParam[p].paramdesc.wParamFlags];
            // Room for the method name and up to eleven parameter names.
            BSTR all[12] = {};
            UINT got = 0;
            ASSERT_EQ(ti->GetNames(fd->memid, all, 12, &got), S_OK);
            ti->ReleaseFuncDesc(fd);
            // Take frees each string, and the set counts a name shared by several methods or
            // parameters once.
            for (UINT i = 0; i < got; ++i) names.insert(Take(all[i]));
        }
    }
    EXPECT_EQ(methods, 8032u);
    EXPECT_EQ(empty, 113u);
    EXPECT_EQ(emptyImplemented, 96u);
    EXPECT_EQ(names.size(), 8687u);
    for (const std::string& n : names) {
        std::string key = n;
        // The cast matters: toupper is undefined for a negative char.
        for (char& c : key) c = char(toupper(static_cast<unsigned char>(c)));
        // emplace keeps an existing entry, so on a clash the iterator still gives the earlier
        // spelling for the message.
        auto [it, fresh] = folded.emplace(key, n);
        EXPECT_TRUE(fresh) << n << " differs from " << it->second << " only in case";
    }

    EXPECT_EQ(runs["QtCore"].count, 2279u);
    EXPECT_EQ(runs["QtCore"].first, 0x0D001000);
    EXPECT_EQ(runs["QtCore"].last, 0x0D0019E3);
    // The numbers in the range that no method uses: 0x0D001000 to 0x0D0019E3 is 2532 numbers, less
    // 2279 methods leaves 253.
    EXPECT_EQ(size_t(runs["QtCore"].last - 0x0D001000 + 1) - runs["QtCore"].count, 253u);
    EXPECT_EQ(runs["QtGui"].count, 5753u);
    EXPECT_EQ(runs["QtGui"].first, 0x0D001004);
    EXPECT_EQ(runs["QtGui"].last, 0x0D00294D);
    // Counted from 0x0D001000 and not from this run's first DISPID, so the four numbers before it
    // are among the gaps: 6478 - 5753 = 725.
    EXPECT_EQ(size_t(runs["QtGui"].last - 0x0D001000 + 1) - runs["QtGui"].count, 725u);

    // Three flag values only, with the totals of the description.
    std::map<USHORT, size_t> described;
    // Tallies the description the same way, so the map comparison below checks the total of each
    // flag value, not just how many values there are.
    for (const auto& itf : *description_)
        for (const auto& m : itf.methods)
            for (USHORT f : m.paramFlags) ++described[f];
    EXPECT_EQ(flagTotals.size(), 3u);
    EXPECT_EQ(flagTotals, described);
}

TEST_F(Library, SelectedInterfaces)
{
    struct Row {
        UINT index;
        const char* name;
        UINT methods;
        WORD vft;
        const char* iid;
    };
    // The vtable size follows from the method count: 14 methods give 4 * (7 + 14) = 84, and none
    // give 28.
    const Row rows[] = {
        {0, "Iwrp_QGenericArgument", 2, 36, "C21E0570-F488-4459-8794-8794E2A410E2"},
        {1, "Iwrp_QGenericReturnArgument", 0, 28, "5275BEEF-0E9D-45A1-88C5-355CA9A50F78"},
        {148, "Iwrp_QModelIndex", 14, 84, "51E6CE53-2DD4-4B35-A3A4-166197131AF0"},
        {373, "Iwrp_QColor", 72, 316, "9D8B0BB8-FA52-4F15-86DA-3F85B1F0344B"},
        {392, "Iwrp_QWidget", 220, 908, "C0092B1E-C6B3-4C43-9442-9702632D19BA"},
        {642, "Iwrp_QActionGroup", 20, 108, "3AA49D8D-C420-446C-9B67-E0C9FAAA520D"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Ref<ITypeInfo> ti;
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(Guid(r.iid), ti.Out()), S_OK);
        // Lies outside the 643 types, so a call that left it alone would fail the check.
        UINT index = 999;
        Ref<ITypeLib> owner;
        ASSERT_EQ(ti->GetContainingTypeLib(owner.Out(), &index), S_OK);
        EXPECT_EQ(index, r.index);
        BSTR name = nullptr;
        // MEMBERID_NIL asks the type info for the name of the type itself, not of a member.
        ASSERT_EQ(ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(Take(name), r.name);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->cFuncs, r.methods);
        EXPECT_EQ(a->cbSizeVft, r.vft);
        ti->ReleaseTypeAttr(a);
    }
    // The last method of the largest interface: slot 226.
    Ref<ITypeInfo> widget = Named("Iwrp_QWidget");
    FUNCDESC* fd = nullptr;
    // Index 219 is the last of 220 methods; 7 + 219 = 226 slots precede it, and 226 * 4 = 904.
    ASSERT_EQ(widget->GetFuncDesc(219, &fd), S_OK);
    EXPECT_EQ(fd->oVft, 904);
    widget->ReleaseFuncDesc(fd);
}

TEST_F(Library, NamesAndDispidsResolve)
{
    // An id of 0 next to S_OK means the DISPID is not spelled out; such rows must agree with each
    // other.
    struct Row {
        const char* itf;
        const char16_t* name;
        HRESULT hr;
        MEMBERID id;
    };
    // Overloads are separate names: QWidget_close_2 resolves while the bare name and _1 do not.
    // The last row asks one interface for a method of another, so a lookup must not search the
    // whole library.
    const Row rows[] = {
        {"Iwrp_QWidget", u"QWidget_close_2", S_OK, 0},
        {"Iwrp_QWidget", u"qwidget_CLOSE_2", S_OK, 0},  // same member, case ignored
        {"Iwrp_QWidget", u"QWidget_close", DISP_E_UNKNOWNNAME, 0},
        {"Iwrp_QWidget", u"QWidget_close_1", DISP_E_UNKNOWNNAME, 0},
        {"Iwrp_QPushButton", u"QPushButton_setEnabled", DISP_E_UNKNOWNNAME, 0},
        {"Iwrp_QString", u"QString_operator_LESS_ASSIGMENT", S_OK, 0x0D00113F},
        {"Iwrp_QString", u"QString_operator_LESS_ASSIGMENT_3", S_OK, 0x0D001141},
        {"Iwrp_QGenericArgument", u"QGenericArgument_data", S_OK, 0x0D001000},
        {"Iwrp_QGenericArgument", u"QGenericArgument_name", S_OK, 0x0D001001},
        {"Iwrp_QMetaObject", u"QMetaObject_checkConnectArgs", S_OK, 0x0D001003},
        {"Iwrp_QMetaObject", u"QMetaObject_classInfo", S_OK, 0x0D001004},
        {"Iwrp_QColor", u"QColor_alpha", S_OK, 0x0D001004},
        {"Iwrp_QActionGroup", u"QActionGroup_trUtf8_2", S_OK, 0x0D00294D},
        {"Iwrp_QGenericReturnArgument", u"QGenericArgument_name", DISP_E_UNKNOWNNAME, 0},
    };
    // Zero until the first row without a spelled-out DISPID has resolved; the row after it, in
    // another case, must then give the same number.
    MEMBERID closeId = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(Narrow(r.name));
        Ref<ITypeInfo> ti = Named(r.itf);
        ASSERT_TRUE(ti);
        LPOLESTR names[] = {const_cast<LPOLESTR>(r.name)};
        // Not a DISPID any row expects, so an id left unwritten cannot pass for a match.
        MEMBERID id = -7;
        EXPECT_EQ(ti->GetIDsOfNames(names, 1, &id), r.hr);
        if (r.hr == S_OK && r.id) {
            EXPECT_EQ(id, r.id);
        } else if (r.hr == S_OK) {
            if (closeId) {
                EXPECT_EQ(id, closeId);
            }
            closeId = id;
        }
    }
    // 0x0D001002 belongs to no method: the interface between has none.
    Ref<ITypeInfo2> meta;
    // The Ref from Named is a temporary that ends with this statement; meta holds its own
    // reference from QueryInterface.
    ASSERT_EQ(Named("Iwrp_QMetaObject")->QueryInterface(IID_ITypeInfo2, meta.OutVoid()), S_OK);
    UINT index = 0;
    EXPECT_NE(meta->GetFuncIndexOfMemId(0x0D001002, INVOKE_FUNC, &index), S_OK);
    EXPECT_EQ(meta->GetFuncIndexOfMemId(0x0D001003, INVOKE_FUNC, &index), S_OK);
    // The DISPID just after the gap belongs to the interface's first method, so the index starts
    // again at 0.
    EXPECT_EQ(index, 0u);
}

// What a walk over every method of every type sees: ids, parameter counts,
// names and the id each name resolves to, folded into one number per type.
std::vector<uint64_t> WalkTypes(ITypeLib* lib, UINT first)
{
    const UINT count = lib->GetTypeInfoCount();
    std::vector<uint64_t> seen(count, 0);
    for (UINT k = 0; k < count; ++k) {
        // Starts at the given type and wraps round: from 560 with 643 types, step 83 reaches type
        // 0. Results are stored by type index, so walks with different starts can be compared.
        const UINT i = (first + k) % count;
        Ref<ITypeInfo> ti;
        // A failure leaves this type's entry at 0 instead of asserting, since the walk also runs
        // on worker threads; the comparison happens later on the main thread.
        if (FAILED(lib->GetTypeInfo(i, ti.Out()))) continue;
        TYPEATTR* attr = nullptr;
        if (FAILED(ti->GetTypeAttr(&attr))) continue;
        uint64_t h = attr->cFuncs;
        for (UINT f = 0; f < attr->cFuncs; ++f) {
            FUNCDESC* fd = nullptr;
            if (FAILED(ti->GetFuncDesc(f, &fd))) {
                // A method that cannot be read still changes the number.
                h = h * 31 + 1;
                continue;
            }
            BSTR name = nullptr;
            UINT names = 0;
            // Asks for one name, the method's own; it is then resolved back to an id, so both
            // directions of the lookup are exercised.
            ti->GetNames(fd->memid, &name, 1, &names);
            MEMBERID resolved = -1;
            ti->GetIDsOfNames(&name, 1, &resolved);
            // Multiplying before each addition makes the order count, so the same values in
            // another order normally give another number. Unsigned overflow simply wraps.
            h = ((h * 31 + uint32_t(fd->memid)) * 31 + uint32_t(fd->cParams)) * 31 + uint32_t(resolved);
            // Folds in the length of the name, not its text. Take also frees the string, so this
            // has to come after the lookup that uses it.
            h = h * 31 + Take(name).size();
            ti->ReleaseFuncDesc(fd);
        }
        ti->ReleaseTypeAttr(attr);
        seen[i] = h;
    }
    return seen;
}

// Hosts call from many threads: a fresh library whose types are met for the
// first time by eight threads at once answers each of them as it answers one.
TEST(LibraryThreads, TypesMetFirstByEightThreadsAtOnce)
{
    ITypeLib* alone = nullptr;
    ASSERT_EQ(LoadTypeLib(Wide(KVQT_TYPELIB_TLB).c_str(), &alone), S_OK);
    const std::vector<uint64_t> expected = WalkTypes(alone, 0);
    // Released before the second load, so that this walk no longer holds a library whose types
    // have already been met.
    alone->Release();

    ITypeLib* shared = nullptr;
    ASSERT_EQ(LoadTypeLib(Wide(KVQT_TYPELIB_TLB).c_str(), &shared), S_OK);
    constexpr int kThreads = 8;
    // Sized before any thread starts, and each thread assigns its own element, so no lock is
    // needed.
    std::vector<std::vector<uint64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    // Threads 1, 3, 5 and 7 start at type 0; threads 0, 2, 4 and 6 start at 0, 160, 320 and 480.
    // The thread number is captured by value because the loop goes on changing it.
    for (int t = 0; t < kThreads; ++t)  // half start together, half spread out
        threads.emplace_back([&, t] { seen[t] = WalkTypes(shared, t % 2 ? 0 : UINT(t) * 80); });
    // All threads must be done before the library is released and their results are read.
    for (auto& thread : threads) thread.join();
    shared->Release();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
}

// The plug-in form: a module carrying the file as "TYPELIB" 1, language 1033.
TEST(LibraryResource, LoadsFromAModuleThatCarriesIt)
{
    // Binary mode keeps the bytes as they are, for the exact comparison below.
    std::ifstream f(KVQT_TYPELIB_TLB, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(f)), {});
    // A file that could not be opened also gives an empty vector, so this catches both cases.
    ASSERT_FALSE(file.empty());

    HMODULE h = LoadLibraryW(Wide(KVQT_TYPELIB_MODULE).c_str());
    ASSERT_NE(h, nullptr);
    HRSRC res = FindResourceExW(h, u"TYPELIB", MAKEINTRESOURCEW(1), 1033);
    ASSERT_NE(res, nullptr);
    // Fatal, because the memcmp below reads this many bytes from the resource.
    ASSERT_EQ(SizeofResource(h, res), file.size());
    HGLOBAL g = LoadResource(h, res);
    ASSERT_NE(g, nullptr);
    // The locked pointer refers to memory of the loaded module, so it is good until FreeLibrary.
    EXPECT_EQ(std::memcmp(LockResource(g), file.data(), file.size()), 0);

    ITypeLib* lib = nullptr;
    // Given a module's path, LoadTypeLib finds the type library in its resources; the checks below
    // show it is the same library as the plain file.
    ASSERT_EQ(LoadTypeLib(Wide(KVQT_TYPELIB_MODULE).c_str(), &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 643u);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kLibId);
    lib->ReleaseTLibAttr(attr);
    ITypeInfo* ti = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(Guid("C0092B1E-C6B3-4C43-9442-9702632D19BA"), &ti), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"QWidget_setEnabled")};
    MEMBERID id = 0;
    EXPECT_EQ(ti->GetIDsOfNames(names, 1, &id), S_OK);
    ti->Release();
    lib->Release();
    // Comes last, after the type info and the library loaded from the module are released.
    FreeLibrary(h);
}

}  // namespace
