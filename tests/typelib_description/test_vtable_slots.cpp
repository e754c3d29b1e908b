// The generated interfaces must put method k of every interface in vtable
// slot 7 + k and carry the IIDs of the description: ITypeInfo::Invoke calls
// wrapper members by slot, and nothing checks this at run time.
#include <ZiZazovuVaru.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com_test_support.h"

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds one plus the
// byte offset of its entry in the vtable, and a zero this-adjustment.
struct MemberPointerBits {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
};

std::ptrdiff_t SlotFromBits(const void* bits, std::size_t size)
{
    MemberPointerBits rep{};
    if (size != sizeof rep) return -2;
    std::memcpy(&rep, bits, sizeof rep);
    if ((rep.ptr & 1) == 0 || rep.adj != 0) return -1;
    return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void*));
}

template <class PM>
std::ptrdiff_t SlotOf(PM pm)
{
    return SlotFromBits(&pm, sizeof pm);
}

}  // namespace

TEST(TypelibInterfaces, BaseMethodsTakeTheFirstSevenSlots)
{
    EXPECT_EQ(SlotOf(static_cast<HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**)>(&IUnknown::QueryInterface)), 0);
    EXPECT_EQ(SlotOf(&IUnknown::AddRef), 1);
    EXPECT_EQ(SlotOf(&IUnknown::Release), 2);
    EXPECT_EQ(SlotOf(&IDispatch::GetTypeInfoCount), 3);
    EXPECT_EQ(SlotOf(&IDispatch::Invoke), 6);
}

namespace {

struct SlotResults {
    int checked = 0;
    std::vector<std::string> wrong;
};

// Out of line, so that the thousands of checks below stay small.
void CheckSlot(SlotResults& r, const char* name, const void* bits, std::size_t size, std::ptrdiff_t want)
{
    const std::ptrdiff_t got = SlotFromBits(bits, size);
    if (got != want) r.wrong.push_back(std::string(name) + " in slot " + std::to_string(got));
    ++r.checked;
}

// One small function per interface.
#define KV_BEGIN(itf) void CheckSlots_##itf(SlotResults& r) {
#define KV_SLOT(itf, method, slot)                                        \
    {                                                                     \
        auto pm = &itf::method;                                           \
        CheckSlot(r, #itf "::" #method, &pm, sizeof pm, slot);            \
    }
#define KV_END(itf) }
#include "ZiZazovuVaru_slots.inc"
#undef KV_BEGIN
#undef KV_SLOT
#undef KV_END

}  // namespace

TEST(TypelibInterfaces, EveryMethodSitsInSlotSevenPlusK)
{
    SlotResults r;
#define KV_BEGIN(itf) CheckSlots_##itf(r);
#define KV_SLOT(itf, method, slot)
#define KV_END(itf)
#include "ZiZazovuVaru_slots.inc"
#undef KV_BEGIN
#undef KV_SLOT
#undef KV_END
    EXPECT_EQ(r.checked, 8032);
    EXPECT_TRUE(r.wrong.empty()) << r.wrong.size() << " misplaced, first: " << r.wrong.front();
}

TEST(TypelibInterfaces, InterfacesCarryTheirIids)
{
    struct Entry {
        const char* name;
        GUID declared;
        const char* described;
    };
    static const Entry entries[] = {
#define KV_IID(itf, iid) {#itf, __uuidof(itf), iid},
#include "ZiZazovuVaru_iids.inc"
#undef KV_IID
    };
    std::vector<std::string> wrong;
    for (const Entry& e : entries)
        if (e.declared != ::winplat::GuidFromString(e.described)) wrong.push_back(e.name);
    EXPECT_EQ(sizeof entries / sizeof entries[0], 643u);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " differ, first: " << wrong.front();
}

TEST(TypelibInterfaces, AWrapperClassCanImplementItsInterface)
{
    // The smallest implemented interface with methods, completed the way a
    // wrapper class completes it; a call through the interface reaches it.
    struct Wrapper : com_test::DispatchStub<Iwrp_QGenericArgument> {
        HRESULT STDMETHODCALLTYPE QGenericArgument_data(void** RetPar) override
        {
            *RetPar = this;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE QGenericArgument_name(unsigned char** RetPar) override
        {
            static unsigned char name[] = "arg";
            *RetPar = name;
            return S_FALSE;
        }
    } wrapper;
    Iwrp_QGenericArgument* itf = &wrapper;
    void* data = nullptr;
    unsigned char* name = nullptr;
    EXPECT_EQ(itf->QGenericArgument_data(&data), S_OK);
    EXPECT_EQ(data, &wrapper);
    EXPECT_EQ(itf->QGenericArgument_name(&name), S_FALSE);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "arg");
}
