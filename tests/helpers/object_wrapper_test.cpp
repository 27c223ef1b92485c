// The holders of printing-library objects keep exactly one reference while they live.
#include "model/helpers/JWObjectWrapper.h"
#include "model/helpers/JWPrinterObject.h"

#include <gtest/gtest.h>

namespace {

// A counted object that reports its own destruction through a flag owned by the test. Once the
// object is freed, its retainCount() can no longer be read, so the flag is what tells "freed" from
// "still held". The flag has to outlive the object.
struct Counted : JWObject {
    explicit Counted(bool *freed) : freed(freed) {}
    ~Counted() override { *freed = true; }
    bool *freed;
};

TEST(ObjectWrapperTest, WrapperHoldsOneReferenceForItsLife)
{
    bool freed = false;
    auto *obj = new Counted(&freed);
    {
        auto w = JWObjectWrapper::wrap(obj);
        EXPECT_EQ(w->jwObject(), obj);
        // One reference from new and one from the wrapper make 2. When w leaves the inner scope
        // its share goes, and the creator's 1 is left.
        EXPECT_EQ(obj->retainCount(), 2);
        EXPECT_EQ(w->jwObject(), obj);
        EXPECT_EQ(obj->retainCount(), 2) << "reading does not retain";
    }
    EXPECT_EQ(obj->retainCount(), 1);
    obj->release();
    EXPECT_TRUE(freed);
}

TEST(ObjectWrapperTest, WrapperOfNullIsHarmless)
{
    auto w = JWObjectWrapper::wrap(nullptr);
    EXPECT_EQ(w->jwObject(), nullptr);
    w.reset();
}

TEST(ObjectWrapperTest, WrapperMayOutliveTheCreatorsReference)
{
    bool freed = false;
    auto *obj = new Counted(&freed);
    auto w = JWObjectWrapper::wrap(obj);
    // The count drops from 2 to 1 here, which leaves the wrapper with the last reference, so
    // reset() is what frees the object.
    obj->release();
    EXPECT_FALSE(freed);
    w.reset();
    EXPECT_TRUE(freed);
}

TEST(PrinterObjectTest, SetterRetainsNewReleasesOldAndIgnoresTheSame)
{
    bool freedA = false, freedB = false;
    auto *a = new Counted(&freedA);
    auto *b = new Counted(&freedB);
    {
        JWPrinterObject holder(a);
        EXPECT_EQ(holder.jwPrinter(), a);
        EXPECT_EQ(a->retainCount(), 2);
        holder.setJWPrinter(a);
        EXPECT_EQ(a->retainCount(), 2) << "the same printer neither retains nor releases";
        holder.setJWPrinter(b);
        EXPECT_EQ(a->retainCount(), 1);
        EXPECT_EQ(b->retainCount(), 2);
        // Null gives b's reference back and takes none. Setting b again afterwards leaves the
        // holder with something to release in its destructor, which the counts after the scope
        // check.
        holder.setJWPrinter(nullptr);
        EXPECT_EQ(b->retainCount(), 1);
        holder.setJWPrinter(b);
    }
    EXPECT_EQ(b->retainCount(), 1);
    EXPECT_EQ(a->retainCount(), 1);
    a->release();
    b->release();
    EXPECT_TRUE(freedA);
    EXPECT_TRUE(freedB);
}

TEST(PrinterObjectTest, SettingTheOnlyReferenceAgainKeepsItAlive)
{
    // The holder may hold the last reference: setting it again must not free it on the way.
    bool freed = false;
    auto *p = new Counted(&freed);
    // The holder is declared after the flag and so is destroyed first: when its release frees p,
    // the destructor still has a live flag to write to.
    JWPrinterObject holder(p);
    p->release();
    holder.setJWPrinter(p);
    EXPECT_FALSE(freed);
    EXPECT_EQ(holder.jwPrinter(), p);
}

} // namespace
