// Error objects and the per-thread error slot.
#include <oleauto.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks the error object made by CreateErrorInfo and the slot behind SetErrorInfo and
// GetErrorInfo. Each test builds an ErrorObject, whose create pointer writes the fields and whose
// info pointer reads them. Both refer to one object and hold one reference each, so a test that
// sees AddRef return 3 knows that nobody else holds it. The slot outlives a test on the same
// thread, so a test that fills it must empty it again: SlotHandsOverTheReference starts by
// expecting S_FALSE.
struct ErrorObject {
    ICreateErrorInfo* create = nullptr;
    IErrorInfo* info = nullptr;
    ErrorObject()
    {
        EXPECT_EQ(CreateErrorInfo(&create), S_OK);
        EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    }
    ~ErrorObject()
    {
        info->Release();
        create->Release();
    }
};

// Takes ownership of b and frees it. A NULL string becomes "<null>", so a test can tell it from an
// empty one.
std::u16string Take(BSTR b)
{
    std::u16string s = b ? std::u16string(b, SysStringLen(b)) : u"<null>";
    SysFreeString(b);
    return s;
}

TEST(ErrorInfo, ObjectKeepsWhatIsSet)
{
    ErrorObject e;
    // Starts as a non-null junk pointer, so the NULL seen below must have been written by the
    // call.
    BSTR b = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(e.info->GetDescription(&b), S_OK);
    EXPECT_EQ(b, nullptr) << "unset fields are NULL";
    GUID g;
    ASSERT_EQ(e.info->GetGUID(&g), S_OK);
    EXPECT_EQ(g, GUID_NULL);

    const GUID some = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    e.create->SetGUID(some);
    e.create->SetSource(const_cast<LPOLESTR>(u"source"));
    e.create->SetDescription(const_cast<LPOLESTR>(u"what went wrong"));
    e.create->SetHelpFile(const_cast<LPOLESTR>(u"help.chm"));
    e.create->SetHelpContext(42);

    e.info->GetGUID(&g);
    EXPECT_EQ(g, some);
    e.info->GetSource(&b);
    EXPECT_EQ(Take(b), u"source");
    e.info->GetDescription(&b);
    EXPECT_EQ(Take(b), u"what went wrong");
    e.info->GetHelpFile(&b);
    EXPECT_EQ(Take(b), u"help.chm");
    DWORD ctx = 0;
    e.info->GetHelpContext(&ctx);
    EXPECT_EQ(ctx, 42u);

    // NULL and empty text stay distinct: the first reads back as NULL, the second as an allocated
    // string of length 0.
    e.create->SetDescription(nullptr);
    e.info->GetDescription(&b);
    EXPECT_EQ(b, nullptr);
    e.create->SetDescription(const_cast<LPOLESTR>(u""));
    e.info->GetDescription(&b);
    EXPECT_EQ(Take(b), u"");
}

TEST(ErrorInfo, InterfacesAndReferences)
{
    ErrorObject e;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(e.create->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(e.info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b) << "one identity";
    a->Release();
    b->Release();
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(e.info->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // create and info hold one reference each, so this one is the third. The refused IDispatch
    // query must not have added any.
    EXPECT_EQ(e.info->AddRef(), 3u);
    EXPECT_EQ(e.info->Release(), 2u);
}

TEST(ErrorInfo, SlotHandsOverTheReference)
{
    IErrorInfo* got = reinterpret_cast<IErrorInfo*>(1);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);

    ErrorObject e;
    ASSERT_EQ(SetErrorInfo(0, e.info), S_OK);
    EXPECT_EQ(e.info->AddRef(), 4u);  // ours, create's view, the slot's, this one
    e.info->Release();
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got, e.info);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE) << "the slot is emptied";
    e.info->Release();  // the reference GetErrorInfo handed over

    EXPECT_EQ(SetErrorInfo(1, e.info), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo(1, &got), E_INVALIDARG);

    // Setting NULL releases what was there.
    SetErrorInfo(0, e.info);
    SetErrorInfo(0, nullptr);
    // Three again: create, info and this call. A reference left behind by the slot would make it
    // four.
    EXPECT_EQ(e.info->AddRef(), 3u);
    e.info->Release();
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot)
{
    ErrorObject mine, theirs;
    SetErrorInfo(0, mine.info);
    IErrorInfo* seen = reinterpret_cast<IErrorInfo*>(1);
    std::thread t([&] {
        // mine is in the main thread's slot at this point, yet this thread must find its own slot
        // empty and get NULL.
        GetErrorInfo(0, &seen);
        // Left in the slot when the thread ends: released then.
        SetErrorInfo(0, theirs.info);
    });
    t.join();
    EXPECT_EQ(seen, nullptr);
    // After the join the slot's reference is gone, which leaves create, info and this call.
    EXPECT_EQ(theirs.info->AddRef(), 3u);
    theirs.info->Release();
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got, mine.info);
    got->Release();
}

TEST(ErrorInfo, ReferencesCountAcrossThreads)
{
    ErrorObject e;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                e.info->AddRef();
                e.create->SetHelpContext(DWORD(i));
                DWORD ctx;
                // ctx is not compared, since another thread may set the context between the two
                // calls.
                e.info->GetHelpContext(&ctx);
                e.info->Release();
            }
        });
    for (auto& t : threads) t.join();
    // 8000 balanced pairs ran on four threads. One lost update would leave a count other than 3.
    EXPECT_EQ(e.info->AddRef(), 3u);
    e.info->Release();
}

}  // namespace
