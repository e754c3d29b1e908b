// The member-id and reference-type counters start fresh in each process (this
// executable runs nothing else before these checks).
#include "base_fakes.h"

#include <gtest/gtest.h>

using namespace basetest;

TEST(ProcessCounters, FirstMemberIdAndFirstHreftypeOfTheProcess)
{
    auto registry = MakeRegistry();
    ASSERT_NE(registry.get(), nullptr);
    TypeInfoRef base = MakeTypeInfo(registry.get(), u"Base");
    ASSERT_NE(base.get(), nullptr);
    MEMBERID first = 0, second = 0, third = 0;
    TypeInfoRef info = MakeTypeInfo(registry.get(), u"First", [&](TestTypeInfo& t) {
        first = t.Method(u"a");
        second = t.Getter(u"b");
        t.AddSetterTo(second);  // no new id
        third = t.Variable(u"c");
        return t.AddImplementedType(base.get());
    });
    ASSERT_NE(info.get(), nullptr);
    ASSERT_EQ(info->EnsureBuilt(), S_OK);
    EXPECT_EQ(first, MEMBERID(0x0F000001));
    EXPECT_EQ(second, MEMBERID(0x0F000002));
    EXPECT_EQ(third, MEMBERID(0x0F000003));
    HREFTYPE ref = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
    EXPECT_EQ(ref, HREFTYPE(0x0A000001));

    // A later type information continues the same sequence.
    MEMBERID next = 0;
    TypeInfoRef later = MakeTypeInfo(registry.get(), u"Later", [&](TestTypeInfo& t) {
        next = t.Method(u"a");
        return S_OK;
    });
    ASSERT_EQ(later->EnsureBuilt(), S_OK);
    EXPECT_EQ(next, MEMBERID(0x0F000004));
}
