/*
 * Builds, on the first Catalogue::Get, one table of the types in TypeTable and the members their
 * exposers offer. For each type it makes an exposer, walks the levels of its type information and
 * lets AddMembers read each new level's functions and join in the hints from fuzz_data.inc. Types
 * and members refer to each other by index, because the vectors still grow during the build. Type
 * and Find then look entries up by name.
 */
#include "fuzz_catalogue.h"

#include <atlbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_types.h"
#include "member_fixture.h"

namespace fuzz {
namespace {

// The hints are words separated by blanks, one for each parameter; the first letter is the kind,
// and after an 'o' the rest of the word is a class name.
struct MemberFacts {
    const char* name;
    const char* hints;
    char result;
};

// The type rows expand to nothing here, so only the member rows fill the table.
const MemberFacts kMemberFacts[] = {
#define KV_FUZZ_TYPE(name, w, cls)
#define KV_FUZZ_MEMBER(name, hints, result) {name, hints, result},
#include "fuzz_data.inc"
#undef KV_FUZZ_MEMBER
#undef KV_FUZZ_TYPE
};

// A null string gives an empty one, which covers a name that a failed type information call left
// null.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s) out += char(*s < 128 ? *s : '?');
    return out;
}

std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || !*p) {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (!*p) break;
        } else {
            word += *p;
        }
    }
    return out;
}

// The members of one level's interface, with the data's hints joined in.
void AddMembers(Catalogue& c, const std::string& cls, ITypeInfo* info)
{
    static const std::map<std::string, const MemberFacts*> facts = [] {
        std::map<std::string, const MemberFacts*> m;
        for (const MemberFacts& f : kMemberFacts) m[f.name] = &f;
        return m;
    }();
    // The count is copied out because the attributes must be handed back to the type information
    // that lent them.
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) return;
    const int count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (int i = 0; i < count; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(UINT(i), &f)) || !f) continue;
        BSTR name = nullptr;
        UINT got = 0;
        info->GetNames(f->memid, &name, 1, &got);
        Member m;
        m.name = Narrow(name);
        SysFreeString(name);
        m.cls = cls;
        m.id = f->memid;
        for (int k = 0; k < f->cParams; ++k) {
            const ELEMDESC& e = f->lprgelemdescParam[k];
            // This parameter stands for the return value, not for an argument; counting it would
            // put the hints out of step with the parameters.
            if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) continue;
            // The hint stays '?' unless the facts below supply one. The type is turned into text
            // now, since the description goes away with ReleaseFuncDesc.
            m.params.push_back({TypeText(e.tdesc), '?', {}});
        }
        info->ReleaseFuncDesc(f);
        auto it = facts.find(m.name);
        if (it != facts.end()) {
            m.result = it->second->result;
            std::vector<std::string> hints = Words(it->second->hints);
            // Hints are taken only when their number fits; otherwise a hint could land on the
            // wrong parameter. For "i oQWidget e" the second parameter gets 'o' with class
            // QWidget, and the 'e' marks the whole member.
            if (hints.size() == m.params.size()) {
                for (size_t k = 0; k < hints.size(); ++k) {
                    m.params[k].hint = hints[k][0];
                    if (hints[k][0] == 'o') m.params[k].cls = hints[k].substr(1);
                    if (hints[k][0] == 'e') m.enumeration = true;
                }
            }
        }
        // Taken before the push_back, size() is the index the member is about to get; the name
        // must also be read before the move.
        c.memberByName[m.name] = int(c.members.size());
        c.membersOfClass[cls].push_back(int(c.members.size()));
        c.members.push_back(std::move(m));
    }
}

}  // namespace

// Pointers nest, as in "PTR(VT_I4)". A type not listed shows its number, so a VT_BSTR gives
// "VT_8".
std::string TypeText(const TYPEDESC& t)
{
    if (t.vt == VT_PTR && t.lptdesc) return "PTR(" + TypeText(*t.lptdesc) + ")";
    switch (t.vt) {
    case VT_INT: return "VT_INT";
    case VT_UINT: return "VT_UINT";
    case VT_I4: return "VT_I4";
    case VT_UI4: return "VT_UI4";
    case VT_I2: return "VT_I2";
    case VT_UI2: return "VT_UI2";
    case VT_UI1: return "VT_UI1";
    case VT_I8: return "VT_I8";
    case VT_UI8: return "VT_UI8";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_VOID: return "VT_VOID";
    default: return "VT_" + std::to_string(t.vt);
    }
}

const Catalogue& Catalogue::Get()
{
    // Built once and never deleted, so pointers from Type and Find into this catalogue stay valid
    // until the process ends.
    static const Catalogue* catalogue = [] {
        auto* c = new Catalogue;
        std::set<std::string> seen;
        for (const TypeFacts& t : TypeTable()) {
            TypeEntry e;
            e.wide = t.name;
            e.name = Narrow(t.name);
            e.cls = t.cls;
            e.wrapperIndex = t.wrapperIndex;
            e.qobject = t.qobject;
            // A null instance will do, as only type information is asked for. A type whose exposer
            // cannot be made is still entered, without levels.
            CComPtr<IDispatch> exposer = members_test::Make(t.name, nullptr);
            UINT levels = 0;
            if (exposer) exposer->GetTypeInfoCount(&levels);
            for (UINT k = 0; k < levels; ++k) {
                CComPtr<ITypeInfo> info;
                if (FAILED(exposer->GetTypeInfo(k, 0, &info)) || !info) continue;
                BSTR name = nullptr;
                info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
                std::string level = Narrow(name);
                SysFreeString(name);
                // "Iwrp_QWidget" becomes "QWidget", the form that is compared with a type's own
                // class below.
                if (level.rfind("Iwrp_", 0) == 0) level = level.substr(5);
                e.levels.push_back(level);
                // Types can share a level, so its members are read only the first time it turns
                // up.
                if (seen.insert(level).second) AddMembers(*c, level, info);
            }
            c->typeByName[e.name] = int(c->types.size());
            c->typeByClass.emplace(e.cls, int(c->types.size()));
            c->types.push_back(std::move(e));
        }
        for (size_t i = 0; i < c->types.size(); ++i) {
            const TypeEntry& e = c->types[i];
            for (const std::string& level : e.levels) {
                std::vector<int>& list = c->typesWithLevel[level];
                // The type whose own class is the level goes to the front. If types 0, 1 and 2 all
                // have a level and 1 is its own class, the list grows from {0} to {1, 0} to {1, 0,
                // 2}.
                if (level == e.cls) list.insert(list.begin(), int(i));
                else list.push_back(int(i));
            }
        }
        // Stops with exit code 2, since a run with no members to call would otherwise look like a
        // success.
        if (c->members.empty()) {
            std::fprintf(stderr, "fuzz: no member found: is the wrappers plug-in loadable?\n");
            std::exit(2);
        }
        return c;
    }();
    return *catalogue;
}

// Gives null for an unknown name; the lookup uses find, so asking never adds an entry.
const TypeEntry* Catalogue::Type(const std::string& name) const
{
    auto it = typeByName.find(name);
    return it == typeByName.end() ? nullptr : &types[size_t(it->second)];
}

const Member* Catalogue::Find(const std::string& name) const
{
    auto it = memberByName.find(name);
    return it == memberByName.end() ? nullptr : &members[size_t(it->second)];
}

}  // namespace fuzz
