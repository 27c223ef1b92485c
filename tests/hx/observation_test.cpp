// Key observation and the notification centre while observers change the observer list during
// a delivery: the order and set of calls must stay exactly as promised.
#include "platform/hx/HXNotificationCenter.h"
#include "platform/hx/HXObject.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One observed thing with a trigger, shared by the two families under test.
struct Source {
    // make() returns a unique_ptr to this base, so deletion goes through it and needs a virtual
    // destructor.
    virtual ~Source() = default;
    // The registration lasts only as long as the returned token, so each test has to keep it.
    virtual HXObservationToken observe(std::function<void()> cb) = 0;
    virtual void fire() = 0;
};

struct ObjectSource : Source {
    HXObject object;
    HXObservationToken observe(std::function<void()> cb) override { return object.observe("numCopies", std::move(cb)); }
    void fire() override { object.didChangeValueForKey("numCopies"); }
};

struct CenterSource : Source {
    HXNotificationCenter center;
    // Only the address is used, as the identity of the sender; the value is never read.
    int target = 0;
    HXObservationToken observe(std::function<void()> cb) override
    {
        // The centre passes a notification that the shared tests have no use for, so a small
        // lambda drops it and calls the plain callback.
        return center.addObserver("JWPrintOptionsNeedsUpdateNotification", &target,
                                  [cb = std::move(cb)](const HXNotification &) { cb(); });
    }
    void fire() override { center.postNotification("JWPrintOptionsNeedsUpdateNotification", &target); }
};

// The parameter picks the source: false for HXObject, true for the notification centre.
class ReentrancyTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<Source> make() const
    {
        if (GetParam())
            return std::make_unique<CenterSource>();
        return std::make_unique<ObjectSource>();
    }
};

TEST_P(ReentrancyTest, ObserverAddedDuringDeliveryWaitsForTheNextOne)
{
    auto src = make();
    QStringList calls;
    // Keeps the new tokens alive beyond the callback; a token local to it would end at once and
    // "late" would never be heard.
    std::vector<HXObservationToken> added;
    HXObservationToken a = src->observe([&] {
        calls << "a";
        added.push_back(src->observe([&] { calls << "late"; }));
    });
    src->fire();
    EXPECT_EQ(calls, QStringList({"a"}));
    calls.clear();
    src->fire();
    // The second delivery also adds another observer, which again has to wait, so "late" appears
    // once and not twice.
    EXPECT_EQ(calls, QStringList({"a", "late"}));
}

TEST_P(ReentrancyTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards)
{
    auto src = make();
    QStringList calls;
    // Declared before the first observer, whose callback captures c by reference, and optional so
    // that a token can be ended on demand.
    std::optional<HXObservationToken> b, c;
    HXObservationToken a = src->observe([&] {
        calls << "a";
        c.reset(); // a later observer, ended before its turn
    });
    b = src->observe([&] { calls << "b"; });
    c = src->observe([&] { calls << "c"; });
    src->fire();
    EXPECT_EQ(calls, QStringList({"a", "b"}));
}

TEST_P(ReentrancyTest, ObserverEndingItsOwnTokenRunsToTheEndAndNeverAgain)
{
    auto src = make();
    QStringList calls;
    auto own = std::make_unique<HXObservationToken>();
    int ownCalls = 0;
    *own = src->observe([&] {
        ++ownCalls;
        own.reset(); // destroys the token (and the std::function's owner registration) mid-call
        // Still reads the lambda's captures after its registration has ended, so the source must
        // keep the callable alive until it returns.
        calls << "own-after-reset";
    });
    HXObservationToken other = src->observe([&] { calls << "other"; });
    src->fire();
    src->fire();
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(calls, QStringList({"own-after-reset", "other", "other"}));
}

TEST_P(ReentrancyTest, ObserverEndingEveryTokenStopsTheDelivery)
{
    auto src = make();
    int later = 0;
    std::vector<HXObservationToken> tokens;
    // Clears the vector that holds its own token along with the five added below, so none of those
    // may run.
    tokens.push_back(src->observe([&] { tokens.clear(); }));
    for (int i = 0; i < 5; ++i)
        tokens.push_back(src->observe([&] { ++later; }));
    src->fire();
    EXPECT_EQ(later, 0);
    src->fire();
    EXPECT_EQ(later, 0);
}

TEST_P(ReentrancyTest, NestedTriggerDeliversInsideTheOuterDelivery)
{
    auto src = make();
    QStringList calls;
    int depth = 0;
    HXObservationToken a = src->observe([&] {
        calls << QString("a%1").arg(depth);
        // Only the first call fires again. The outer delivery logs a0, the nested one logs a1 and
        // b, and then the outer one goes on to its own b.
        if (depth++ == 0)
            src->fire();
    });
    HXObservationToken b = src->observe([&] { calls << "b"; });
    src->fire();
    EXPECT_EQ(calls, QStringList({"a0", "a1", "b", "b"}));
}

TEST_P(ReentrancyTest, TokenOutlivingTheSourceIsHarmless)
{
    HXObservationToken t;
    {
        auto src = make();
        t = src->observe([] {});
    }
    // The source is already destroyed, so cancelling must not reach into it.
    t.cancel();
    EXPECT_FALSE(t.isActive());
}

// Runs each TEST_P above twice, once for each kind of source.
INSTANTIATE_TEST_SUITE_P(ObjectAndCenter, ReentrancyTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "NotificationCenter" : "HXObject"; });

TEST(HXObjectTest, KeysAreExactAndTheEmptyKeyHearsEveryKey)
{
    HXObject o;
    QStringList calls;
    HXObservationToken exact = o.observe("lamintateFinishing", [&] { calls << "exact"; });
    HXObservationToken all = o.observe("", [&] { calls << "all"; });
    // Spelled differently from the observed key, so only the observer of the empty key hears it.
    o.didChangeValueForKey("laminateFinishing");
    EXPECT_EQ(calls, QStringList({"all"}));
    calls.clear();
    o.didChangeValueForKey("lamintateFinishing");
    EXPECT_EQ(calls, QStringList({"exact", "all"}));
    // The empty-key observer hears this key as well but is not counted for it.
    EXPECT_EQ(o.observerCountForKey("lamintateFinishing"), 1);
    // Assigning an empty token ends the registration held until then.
    exact = {};
    EXPECT_EQ(o.observerCountForKey("lamintateFinishing"), 0);
}

TEST(HXObjectTest, ObserverMayDestroyTheObservedObject)
{
    auto o = std::make_unique<HXObject>();
    int second = 0;
    // Destroys the object but not the second token, so the second observer is still due its call.
    // Ending the tokens, as in the tests above, is what stops later calls.
    HXObservationToken a = o->observe("k", [&] { o.reset(); });
    HXObservationToken b = o->observe("k", [&] { ++second; });
    o->didChangeValueForKey("k");
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(second, 1); // the delivery that was under way completes
}

TEST(HXNotificationCenterTest, NameAndObjectFiltersAndUserInfo)
{
    HXNotificationCenter center;
    // These serve only as two distinct sender addresses.
    int printInfo = 0, otherPrintInfo = 0;
    QStringList calls;
    HXObservationToken byNameAndObject = center.addObserver("PPDOptionKeyValueDidChangeNotification", &printInfo,
                                                            [&](const HXNotification &n) {
        calls << "exact:" + n.userInfo.value("optionKey").toString() + "=" + n.userInfo.value("choiceKey").toString();
    });
    // A null object accepts any sender.
    HXObservationToken byName = center.addObserver("PPDOptionKeyValueDidChangeNotification", nullptr,
                                                   [&](const HXNotification &) { calls << "name"; });
    // An empty name accepts any notification from this sender.
    HXObservationToken byObject = center.addObserver("", &printInfo, [&](const HXNotification &n) { calls << "object:" + n.name; });

    center.postNotification("PPDOptionKeyValueDidChangeNotification", &printInfo,
                            {{"optionKey", "Duplex"}, {"choiceKey", "DuplexNoTumble"}});
    EXPECT_EQ(calls, QStringList({"exact:Duplex=DuplexNoTumble", "name", "object:PPDOptionKeyValueDidChangeNotification"}));
    calls.clear();
    center.postNotification("PPDOptionKeyValueDidChangeNotification", &otherPrintInfo);
    EXPECT_EQ(calls, QStringList({"name"}));
    calls.clear();
    center.postNotification("JWPrintPanelIsGoingAway", &printInfo);
    EXPECT_EQ(calls, QStringList({"object:JWPrintPanelIsGoingAway"}));
}

TEST(HXNotificationCenterTest, DefaultCenterIsOneInstance)
{
    EXPECT_EQ(&HXNotificationCenter::defaultCenter(), &HXNotificationCenter::defaultCenter());
    int hits = 0;
    HXObservationToken t = HXNotificationCenter::defaultCenter().addObserver("x.test", nullptr,
                                                                            [&](const HXNotification &) { ++hits; });
    HXNotificationCenter::defaultCenter().postNotification("x.test");
    // The default centre outlives the test, so the registration, which captures a local by
    // reference, must end here. The second post then leaves hits at 1.
    t.cancel();
    HXNotificationCenter::defaultCenter().postNotification("x.test");
    EXPECT_EQ(hits, 1);
}

} // namespace
