// GUID creation and text forms.
#include <objbase.h>

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <cstdio>

namespace {

// Kernel randomness is drawn a block at a time per thread: one system call
// serves many GUIDs. A fork leaves the child a copy of the parent's unused
// bytes, so a fork makes every thread's block stale.
std::atomic<unsigned> g_forks{0};
std::once_flag g_forkHookOnce;

struct RandomBlock {
    uint8_t bytes[512];
    size_t used = sizeof bytes;  // empty until first drawn
    unsigned forks = 0;
};
thread_local RandomBlock t_random;

bool FillRandom(uint8_t* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        ssize_t n = getrandom(out + got, size - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

bool TakeRandom(uint8_t (&out)[16])
{
    std::call_once(g_forkHookOnce, [] { pthread_atfork(nullptr, nullptr, [] { ++g_forks; }); });
    RandomBlock& block = t_random;
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    if (block.forks != forks || block.used + sizeof out > sizeof block.bytes) {
        if (!FillRandom(block.bytes, sizeof block.bytes)) {
            block.used = sizeof block.bytes;
            return false;
        }
        block.used = 0;
        block.forks = forks;
    }
    std::memcpy(out, block.bytes + block.used, sizeof out);
    // Bytes once given are not kept.
    std::memset(block.bytes + block.used, 0, sizeof out);
    block.used += sizeof out;
    return true;
}

}  // namespace

HRESULT WINAPI CoCreateGuid(GUID* pguid)
{
    if (!pguid) return E_INVALIDARG;
    uint8_t b[16];
    if (!TakeRandom(b)) return E_FAIL;
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    pguid->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    pguid->Data2 = uint16_t(b[4] << 8 | b[5]);
    pguid->Data3 = uint16_t(b[6] << 8 | b[7]);
    std::memcpy(pguid->Data4, b + 8, 8);
    return S_OK;
}

int WINAPI StringFromGUID2(REFGUID g, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < 39) return 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    for (int i = 0; i < 39; ++i) lpsz[i] = OLECHAR(buf[i]);
    return 39;
}

namespace {
int HexOf(OLECHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
bool ReadHex(LPCOLESTR s, int n, uint32_t& out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        int h = HexOf(s[i]);
        if (h < 0) return false;
        out = out << 4 | uint32_t(h);
    }
    return true;
}
}  // namespace

HRESULT WINAPI IIDFromString(LPCOLESTR s, IID* iid)
{
    if (!iid) return E_INVALIDARG;
    if (!s) {
        *iid = GUID_NULL;
        return S_OK;
    }
    // Exactly the braced form of StringFromGUID2.
    static const int dashes[] = {9, 14, 19, 24};
    if (s[0] != u'{') return CO_E_CLASSSTRING;
    for (int i = 1; i < 38; ++i)
        if (s[i] == 0) return CO_E_CLASSSTRING;
    if (s[37] != u'}' || s[38] != 0) return CO_E_CLASSSTRING;
    for (int d : dashes)
        if (s[d] != u'-') return CO_E_CLASSSTRING;
    GUID g{};
    uint32_t v;
    if (!ReadHex(s + 1, 8, v)) return CO_E_CLASSSTRING;
    g.Data1 = v;
    if (!ReadHex(s + 10, 4, v)) return CO_E_CLASSSTRING;
    g.Data2 = uint16_t(v);
    if (!ReadHex(s + 15, 4, v)) return CO_E_CLASSSTRING;
    g.Data3 = uint16_t(v);
    static const int bytePos[] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(s + bytePos[i], 2, v)) return CO_E_CLASSSTRING;
        g.Data4[i] = uint8_t(v);
    }
    *iid = g;
    return S_OK;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR s, CLSID* clsid) { return IIDFromString(s, clsid); }
