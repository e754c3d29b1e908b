// The heap-object probe tells a live object of a class from a freed one and
// from memory that holds something else, for records kept by address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "Quellmar/HeapObjectProbe.h"

namespace {

// The virtual destructor makes the type polymorphic, so a live object carries the runtime type
// information that a check against typeid depends on.
struct Shape {
    virtual ~Shape() = default;
    int sides = 0;
};
struct Circle : Shape {
    double radius = 1;
};
struct Named {
    virtual ~Named() = default;
};
// Named comes first, so the Shape part does not have to lie at the start of the object. The probe
// gets the start address and still has to find Shape among the bases.
struct Badge : Named, Circle {  // several bases
};
struct Unrelated {
    virtual ~Unrelated() = default;
    long value = 0;
};

TEST(HeapObjectProbe, LiveObjectsOfTheClassAndItsDerivedClassesPass)
{
    std::unique_ptr<Shape> shape(new Shape), circle(new Circle);
    std::unique_ptr<Badge> badge(new Badge);
    EXPECT_TRUE(Quellmar::ProbeHeapObject(shape.get(), typeid(Shape)));
    EXPECT_TRUE(Quellmar::ProbeHeapObject(circle.get(), typeid(Shape)));
    EXPECT_TRUE(Quellmar::ProbeHeapObject(badge.get(), typeid(Shape)));
    EXPECT_TRUE(Quellmar::ProbeHeapObject(badge.get(), typeid(Named)));
    // The block probe takes no type, so it answers for the memory alone.
    EXPECT_TRUE(Quellmar::ProbeHeapBlock(shape.get()));
}

TEST(HeapObjectProbe, AnythingElseFails)
{
    std::unique_ptr<Unrelated> other(new Unrelated);
    // A hundred characters are too many for the string's internal buffer, so they lie in a heap
    // block of their own, separate from the string object.
    std::unique_ptr<std::string> text(new std::string(100, 'x'));
    std::unique_ptr<Circle> circle(new Circle);
    std::unique_ptr<void*[]> zeros(new void*[4]());
    // These two have a fitting class but do not come from the heap, so the right type alone must
    // not be enough.
    Circle onTheStack;
    static Circle inTheImage;
    struct Case {
        const char* what;
        const void* p;
    } cases[] = {
        {"null", nullptr},
        {"an object of another class", other.get()},
        {"a block that holds no object", text.get()},
        {"a text's characters", text->data()},
        {"a block that starts with null", zeros.get()},
        {"the inside of an object", reinterpret_cast<const char*>(circle.get()) + 16},
        {"an object on the stack", &onTheStack},
        {"an object in the image", &inTheImage},
        {"no memory", reinterpret_cast<const void*>(uintptr_t(0x10))},
    };
    for (const Case& c : cases) EXPECT_FALSE(Quellmar::ProbeHeapObject(c.p, typeid(Shape))) << c.what;
    EXPECT_FALSE(Quellmar::ProbeHeapObject(circle.get(), typeid(Unrelated)));
}

TEST(HeapObjectProbe, FreedObjectsAndBlocksFail)
{
    // Freed in every size the allocator keeps apart: small, cached, large, mapped.
    for (size_t extra : {size_t(0), size_t(200), size_t(5000), size_t(1) << 20}) {
        // Allocating by hand lets the block be larger than the object, which sits at its start;
        // the destructor and free are then separate steps.
        void* block = std::malloc(sizeof(Circle) + extra);
        auto* circle = new (block) Circle;
        // Passing while the object lives shows that the failures below come from the freeing and
        // not from the block's size.
        ASSERT_TRUE(Quellmar::ProbeHeapObject(circle, typeid(Shape))) << extra;
        circle->~Circle();
        std::free(block);
        // The address is now stale, and the largest block may no longer be mapped at all, so the
        // probe must give its answer without faulting on it.
        EXPECT_FALSE(Quellmar::ProbeHeapObject(block, typeid(Shape))) << extra;
        EXPECT_FALSE(Quellmar::ProbeHeapBlock(block)) << extra;
    }
}

}  // namespace
