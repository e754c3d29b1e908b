// Resource tables that modules register at load, and the lookups over them.
#include <winbase.h>
#include <winplat/dllmain.h>

#include "module_internal.h"

#include <dlfcn.h>

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

using namespace winplat::module;

namespace {

// A type or name: a number, or an upper-cased string (compared ignoring case,
// as Windows stores them).
struct Key {
    bool isId = false;
    WORD id = 0;
    std::u16string text;

    // Only the member chosen by isId is compared, so the number 12 never equals the string "12".
    bool operator==(const Key& o) const { return isId == o.isId && (isId ? id == o.id : text == o.text); }
};

// Returns false for null and for a malformed "#" form. Characters are appended to key.text, so the
// caller passes a fresh Key.
bool ParseKey(LPCWSTR p, Key& key)
{
    if (!p) return false;
    if (IS_INTRESOURCE(p)) {
        key.isId = true;
        key.id = WORD(reinterpret_cast<ULONG_PTR>(p));
        return true;
    }
    if (p[0] == u'#') {  // "#123" is the number 123
        uint32_t v = 0;
        const WCHAR* q = p + 1;
        // The bound on v ends the loop before it can overflow: "#70000" stops at 70000 and is
        // refused below, as are "#" alone and "#12a".
        for (; *q >= u'0' && *q <= u'9' && v <= 0xFFFF; ++q) v = v * 10 + uint32_t(*q - u'0');
        if (*q || q == p + 1 || v > 0xFFFF) return false;
        key.isId = true;
        key.id = WORD(v);
        return true;
    }
    key.isId = false;
    for (; *p; ++p) key.text += (*p >= u'a' && *p <= u'z') ? char16_t(*p - u'a' + u'A') : *p;
    return true;
}

struct Entry {
    // The identity of the registration: winplat_UnregisterResource matches this pointer, not type
    // and name.
    const WINPLAT_RESOURCE* record;
    Key type;
    Key name;
    WORD language;
    const void* data;
    DWORD size;
    std::vector<ResourceWatch*> watches;  // readers of data in place
};

// Guards the table and the watch lists inside it. The mutex is not recursive and is held while a
// leaving callback runs, so such a callback must not call a function here that locks.
std::mutex g_lock;
// Module base -> its resources in registration order. Entries are list
// nodes, so an HRSRC (an Entry*) stays valid until its module unloads.
std::map<uintptr_t, std::list<Entry>>& Table()
{
    static auto* table = new std::map<uintptr_t, std::list<Entry>>;  // outlives every module's unload
    return *table;
}

// The load base of the object that contains the address, or 0 if there is none. Registering and
// unregistering both derive the key from the record's own address, so they reach the same list.
uintptr_t ModuleOf(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
}

// A module handle is taken as the numeric load base, the same kind of key that ModuleOf yields;
// null selects the program.
uintptr_t BaseOf(HMODULE module)
{
    return module ? reinterpret_cast<uintptr_t>(module) : ProgramBase();
}

const Entry* FindEntry(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    Key typeKey, nameKey;
    if (!ParseKey(type, typeKey)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!ParseKey(name, nameKey)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Table().find(BaseOf(module));
    if (it == Table().end() || it->second.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Tells the two failures apart: no entry of that type, or the type without that name.
    bool typeSeen = false;
    const Entry *exact = nullptr, *primary = nullptr, *neutral = nullptr, *any = nullptr;
    for (const Entry& e : it->second) {
        if (!(e.type == typeKey)) continue;
        typeSeen = true;
        if (!(e.name == nameKey)) continue;
        if (!exact && e.language == language) exact = &e;
        // The low 10 bits hold the primary language: a request for 0x0409 accepts 0x0809, as both
        // reduce to 0x009. A neutral request skips this level.
        if (!primary && language != 0 && (e.language & 0x3FF) == (language & 0x3FF)) primary = &e;
        if (!neutral && e.language == 0) neutral = &e;
        if (!any) any = &e;
    }
    // Preference runs from exact language to same primary language to neutral to the first one
    // registered; within a level the earliest entry wins.
    const Entry* found = exact ? exact : primary ? primary : neutral ? neutral : any;
    if (!found) SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

// The entry behind an HRSRC, when it is one of a loaded module.
const Entry* CheckEntry(HRSRC resource)
{
    const auto* wanted = reinterpret_cast<const Entry*>(resource);
    if (!wanted) return nullptr;
    std::lock_guard<std::mutex> lock(g_lock);
    // The handle is only compared as an address, so a value that matches no live node gives null
    // without being dereferenced.
    for (const auto& module : Table())
        for (const Entry& e : module.second)
            if (&e == wanted) return &e;
    return nullptr;
}

// A narrow id or string as the wide form.
struct WideKey {
    // Owns the characters that value points at for a string, so value is good only while this
    // object lives.
    std::u16string text;
    LPCWSTR value = nullptr;

    explicit WideKey(LPCSTR p)
    {
        if (!p || IS_INTRESOURCE(p)) {
            value = reinterpret_cast<LPCWSTR>(p);
        } else {
            text = ToUtf16(p);
            value = text.c_str();
        }
    }
};

}  // namespace

void winplat_RegisterResource(const WINPLAT_RESOURCE* resource)
{
    if (!resource) return;
    // Only pointers to the record and its data are kept, so both must stay in place until
    // winplat_UnregisterResource.
    Entry e{resource, {}, {}, resource->language, resource->data, resource->size};
    // A record whose type or name does not parse is dropped with no sign to the caller.
    if (!ParseKey(resource->type, e.type) || !ParseKey(resource->name, e.name)) return;
    const uintptr_t base = ModuleOf(resource);
    std::lock_guard<std::mutex> lock(g_lock);
    Table()[base].push_back(std::move(e));
}

void winplat_UnregisterResource(const WINPLAT_RESOURCE* resource)
{
    const uintptr_t base = ModuleOf(resource);
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Table().find(base);
    if (it == Table().end()) return;
    it->second.remove_if([resource](Entry& e) {
        if (e.record != resource) return false;
        // The data goes with the module: its readers take what they need now.
        for (ResourceWatch* watch : e.watches) watch->leaving(watch->context);
        return true;
    });
    // The base may be reused by a module loaded later, which then starts with a fresh list.
    if (it->second.empty()) Table().erase(it);
}

namespace winplat::module {

// Matches the exact start of a resource's data; a pointer into its middle gives false. The watch
// is held by pointer and must live until it is removed or its leaving callback has run.
bool WatchResource(const void* data, ResourceWatch* watch)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& module : Table())
        for (Entry& e : module.second)
            if (e.data == data) {
                e.watches.push_back(watch);
                return true;
            }
    return false;
}

// Does nothing when the entry has already gone with its module.
void UnwatchResource(ResourceWatch* watch)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& module : Table())
        for (Entry& e : module.second) {
            auto at = std::find(e.watches.begin(), e.watches.end(), watch);
            if (at != e.watches.end()) {
                e.watches.erase(at);
                return;
            }
        }
}

}  // namespace winplat::module

HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(FindEntry(hModule, lpType, lpName, wLanguage)));
}

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    // This form takes the name before the type and the Ex form the reverse, so the two swap places
    // here.
    return FindResourceExW(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    const WideKey name(lpName), type(lpType);
    return FindResourceW(hModule, name.value, type.value);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo)
{
    const Entry* e = CheckEntry(hResInfo);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The handle is the data pointer itself, not a copy, which is why LockResource can return its
    // argument.
    return const_cast<void*>(e->data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo)
{
    const Entry* e = CheckEntry(hResInfo);
    if (!e) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return e->size;
}

BOOL WINAPI FreeResource(HGLOBAL)
{
    return FALSE;
}
