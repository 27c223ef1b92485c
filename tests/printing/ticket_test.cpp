// Tickets: sub-tickets by type and index, locked items, typed items, the dictionary form and who
// owns what.
#include "printing/JWObjectsPrivate.h"
#include "printing/JWTicket.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Holds a ticket the test made.
struct Ticket {
    // Public so that tests can compare the raw reference, as `got == b.t` does further down.
    JWTicketRef t = nullptr;
    // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used in
    // a constructor; a failed create is reported and the test runs on.
    explicit Ticket(const QString &type) { EXPECT_EQ(JWTicketCreate(type, &t), kJWNoErr); }
    // Takes over a reference the test already owns, without retaining it. Pass results of Copy or
    // CreateFromDict here, not a borrowed one from JWTicketGetTicket, which the destructor would
    // release once too often.
    explicit Ticket(JWTicketRef adopt) : t(adopt) {}
    // Gives back one reference only. A ticket that was also put into a parent lives on through the
    // parent's own reference, so parents and children may be declared in either order.
    ~Ticket() { JWTicketRelease(t); }
    // A copied holder would release the same single reference a second time.
    Ticket(const Ticket &) = delete;
    // Lets a holder be passed straight to the JWTicket calls. The reference is lent, not handed
    // over, and must not outlive the holder.
    operator JWTicketRef() const { return t; }
};

// Reads the string the tests store under "id" to tell tickets of the same type apart.
QString idOf(JWTicketRef t)
{
    return JWTicketGetRZString(t, 0, 0, QStringLiteral("id"));
}

TEST(Ticket, SubTicketsByTypeAndIndex)
{
    Ticket parent(QStringLiteral("parent"));
    Ticket a(QStringLiteral("child")), b(QStringLiteral("child")), c(QStringLiteral("child")), other(QStringLiteral("other"));
    JWTicketSetRZString(a, {}, QStringLiteral("id"), QStringLiteral("a"), false);
    JWTicketSetRZString(b, {}, QStringLiteral("id"), QStringLiteral("b"), false);
    JWTicketSetRZString(c, {}, QStringLiteral("id"), QStringLiteral("c"), false);

    // An index equal to the current count appends: a goes in at 0 with no children present, b at 1
    // with one.
    ASSERT_EQ(JWTicketSetTicket(parent, a, 0), kJWNoErr);
    ASSERT_EQ(JWTicketSetTicket(parent, b, 1), kJWNoErr);
    // Two children are in place, so 2 is the next index that could be filled. The refused c leaves
    // the count at 2 and is used again below.
    EXPECT_EQ(JWTicketSetTicket(parent, c, 3), kJWParamErr) << "no gaps between indexes";
    // Indexes run separately for each type, so "other" starts at 0 although a "child" already sits
    // there.
    ASSERT_EQ(JWTicketSetTicket(parent, other, 0), kJWNoErr);
    EXPECT_EQ(JWTicketGetTicketCount(parent, QStringLiteral("child")), 2);
    // A type is listed once, however many tickets of it there are.
    EXPECT_EQ(JWTicketCopySubTicketTypes(parent), (QStringList{QStringLiteral("child"), QStringLiteral("other")}));

    JWTicketRef got = nullptr;
    ASSERT_EQ(JWTicketGetTicket(parent, QStringLiteral("child"), 1, &got), kJWNoErr);
    // Get returns the very ticket that was set, not a copy of it.
    EXPECT_EQ(got, b.t);
    // Index 2 would be accepted for adding, but there is nothing to read there. The failed call
    // also clears got, which still pointed to b.
    EXPECT_EQ(JWTicketGetTicket(parent, QStringLiteral("child"), 2, &got), kJWNotFoundErr);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(JWTicketGetTicket(parent, QStringLiteral("nothing"), 0, &got), kJWNotFoundErr);

    // Replacing index 0, then removing it, moves the later one down.
    ASSERT_EQ(JWTicketSetTicket(parent, c, 0), kJWNoErr);
    JWTicketGetTicket(parent, QStringLiteral("child"), 0, &got);
    EXPECT_EQ(idOf(got), QStringLiteral("c"));
    ASSERT_EQ(JWTicketRemoveTicket(parent, QStringLiteral("child"), 0), kJWNoErr);
    JWTicketGetTicket(parent, QStringLiteral("child"), 0, &got);
    EXPECT_EQ(idOf(got), QStringLiteral("b"));
    // One child is left after the removal, so index 5 lies past the end.
    EXPECT_EQ(JWTicketRemoveTicket(parent, QStringLiteral("child"), 5), kJWNotFoundErr);
}

TEST(Ticket, RefusesToHoldItselfOrAnAncestor)
{
    Ticket root(QStringLiteral("root")), mid(QStringLiteral("mid")), leaf(QStringLiteral("leaf"));
    ASSERT_EQ(JWTicketSetTicket(root, mid, 0), kJWNoErr);
    ASSERT_EQ(JWTicketSetTicket(mid, leaf, 0), kJWNoErr);
    // Index 0 is free in each of these three calls, so the error comes from the loop alone: a
    // ticket in itself, a grandparent in its grandchild, a parent in its child. Parents hold
    // references to their sub-tickets, so a loop would keep the counts from ever reaching zero.
    EXPECT_EQ(JWTicketSetTicket(root, root, 0), kJWParamErr);
    EXPECT_EQ(JWTicketSetTicket(leaf, root, 0), kJWParamErr);
    EXPECT_EQ(JWTicketSetTicket(leaf, mid, 0), kJWParamErr);
}

TEST(Ticket, LockedItemsRefuseUnlockedWrites)
{
    Ticket t(QStringLiteral("t"));
    const QString key = QStringLiteral("k");
    ASSERT_EQ(JWTicketSetItem(t, key, 1, true), kJWNoErr);
    EXPECT_TRUE(JWTicketIsItemLocked(t, key));
    EXPECT_EQ(JWTicketSetItem(t, key, 2, false), kJWItemLockedErr);
    // An invalid QVariant means "remove this item", and the lock covers that as well.
    EXPECT_EQ(JWTicketSetItem(t, key, QVariant(), false), kJWItemLockedErr) << "nor removal";
    // The string setter goes by the same lock, even though the stored value is a number.
    EXPECT_EQ(JWTicketSetRZString(t, {}, key, {}, false), kJWItemLockedErr);
    QVariant v;
    JWTicketGetItem(t, key, &v);
    // Three refused writes later, the first value is untouched.
    EXPECT_EQ(v, QVariant(1));

    EXPECT_EQ(JWTicketSetItem(t, key, 3, true), kJWNoErr) << "a locked write replaces it";
    JWTicketGetItem(t, key, &v);
    EXPECT_EQ(v, QVariant(3));
    EXPECT_TRUE(JWTicketIsItemLocked(t, key));
    // Removal is a write too, so it needs the locked flag here; it takes the lock away together
    // with the value.
    EXPECT_EQ(JWTicketSetItem(t, key, QVariant(), true), kJWNoErr);
    EXPECT_EQ(JWTicketGetItem(t, key, &v), kJWNotFoundErr);
    // Once gone, the key takes unlocked writes again.
    EXPECT_EQ(JWTicketSetItem(t, key, 4, false), kJWNoErr);
    EXPECT_FALSE(JWTicketIsItemLocked(t, key));

    // A deep copy keeps the lock.
    JWTicketSetItem(t, QStringLiteral("locked"), true, true);
    JWTicketRef copy = nullptr;
    ASSERT_EQ(JWTicketCopy(t, &copy), kJWNoErr);
    // The copy comes with a reference of its own, which the holder adopts and releases.
    Ticket hold(copy);
    EXPECT_EQ(JWTicketSetItem(copy, QStringLiteral("locked"), false, false), kJWItemLockedErr);
}

TEST(Ticket, TypedItems)
{
    Ticket t(QStringLiteral("t"));
    // Each row stores one value and asks for it as one type. Numbers convert between number types,
    // and Bool also accepts certain words in text. Text is not parsed as a number, a number does
    // not become text, one non-string element spoils a whole string list, and NaN has no integer
    // form.
    struct Case {
        QVariant stored;
        QMetaType::Type type;
        QVariant expected; // invalid: no value
    } cases[] = {
        {QVariant(qlonglong(3)), QMetaType::Int, QVariant(3)},
        {QVariant(2.0), QMetaType::UInt, QVariant(2u)},
        {QVariant(true), QMetaType::Bool, QVariant(true)},
        {QVariant(0), QMetaType::Bool, QVariant(false)},
        {QVariant(QStringLiteral("TRUE")), QMetaType::Bool, QVariant(true)},
        {QVariant(QStringLiteral("no")), QMetaType::Bool, QVariant(false)},
        {QVariant(QStringLiteral("maybe")), QMetaType::Bool, QVariant()},
        {QVariant(QStringLiteral("2")), QMetaType::Int, QVariant()},   // text is not a number
        {QVariant(QStringLiteral("Letter")), QMetaType::QString, QVariant(QStringLiteral("Letter"))},
        {QVariant(5), QMetaType::QString, QVariant()},
        {QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QMetaType::QStringList,
         QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
        {QVariant(QVariantList{QStringLiteral("a"), 1}), QMetaType::QStringList, QVariant()},
        {QVariant(qQNaN()), QMetaType::Int, QVariant()},
    };
    for (const Case &c : cases) {
        // The item is unlocked, so each row replaces the value of the row before under the same
        // key.
        JWTicketSetItem(t, QStringLiteral("k"), c.stored, false);
        const QVariant got = JWTicketGetThisTypedItem(t, QStringLiteral("k"), c.type);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << qPrintable(c.stored.toString()) << " as " << c.type;
        if (c.expected.isValid()) {
            // Checked apart from the value because QVariant compares numbers across types: a
            // result still held as the double 2.0 would equal the expected 2u.
            EXPECT_EQ(got.metaType().id(), int(c.type));
            EXPECT_EQ(got, c.expected) << qPrintable(c.stored.toString());
        }
    }
    // A missing key reads the same as a value of the wrong type: an invalid QVariant.
    EXPECT_FALSE(JWTicketGetThisTypedItem(t, QStringLiteral("missing"), QMetaType::Int).isValid());
}

TEST(Ticket, RectanglesAndStrings)
{
    Ticket t(QStringLiteral("t"));
    // The 12.5 shows that fractions survive the round trip.
    const JWRect r{18, 12.5, 774, 600};
    ASSERT_EQ(JWTicketSetJWRect(t, QStringLiteral("r"), r, false), kJWNoErr);
    EXPECT_EQ(JWTicketGetThisJWRect(t, QStringLiteral("r")), r);
    // A single coordinate that is not a number is enough to refuse the write.
    EXPECT_EQ(JWTicketSetJWRect(t, QStringLiteral("r"), JWRect{qQNaN(), 0, 1, 1}, false), kJWParamErr);

    // Too few elements, text instead of a list, and a list with one element that is not a number.
    // Each reads as the default rectangle, with no coordinates filled in from the usable part.
    for (const QVariant &bad : {QVariant(QVariantList{1, 2, 3}), QVariant(QStringLiteral("1 2 3 4")),
                                QVariant(QVariantList{1, 2, QStringLiteral("x"), 4})}) {
        JWTicketSetItem(t, QStringLiteral("bad"), bad, false);
        EXPECT_EQ(JWTicketGetThisJWRect(t, QStringLiteral("bad")), JWRect{});
    }

    EXPECT_TRUE(JWTicketGetRZString(t, 0, 0, QStringLiteral("s")).isNull());
    // Stored with a name in the second argument, then read with zeros in the two middle arguments:
    // the key alone finds the item.
    JWTicketSetRZString(t, QStringLiteral("com.zelto.jobweaver"), QStringLiteral("s"), QStringLiteral("fendrel_mono"), false);
    EXPECT_EQ(JWTicketGetRZString(t, 0, 0, QStringLiteral("s")), QStringLiteral("fendrel_mono"));
    JWTicketSetRZString(t, {}, QStringLiteral("s"), {}, false);
    EXPECT_TRUE(JWTicketGetRZString(t, 0, 0, QStringLiteral("s")).isNull()) << "an empty string removes it";
}

TEST(Ticket, DictionaryRoundTrip)
{
    Ticket settings(kJWPrintSettingsTicketType);
    const QByteArray rtf("{\\rtf1 Draft}");
    // This map has no type entry, which is what keeps it an ordinary item when the dictionary is
    // read back.
    const QVariantMap plain{{QStringLiteral("paperInfo"), QVariantMap{{QStringLiteral("x"), 1}}}};
    JWTicketSetItem(settings, QStringLiteral("com.zelto.print.PrintSettings.JWCopies"), 3, false);
    JWTicketSetItem(settings, QStringLiteral("com.zelto.print.watermark.text"), rtf, false);
    JWTicketSetItem(settings, QStringLiteral("FaxNumberList"), QVariantList{QStringLiteral("101"), QStringLiteral("102")}, false);
    JWTicketSetItem(settings, QStringLiteral("com.zelto.print.preset.PaperInfo"), plain, false);
    JWTicketSetItem(settings, QStringLiteral("date"), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC), false);

    Ticket paper(kJWPaperInfoTicketType);
    JWTicketSetRZString(paper, {}, QStringLiteral("com.zelto.print.PaperInfo.JWPaperName"), QStringLiteral("A4"), false);
    JWTicketSetJWRect(paper, QStringLiteral("com.zelto.print.PaperInfo.JWUnadjustedPaperRect"), JWRect{0, 0, 842, 595}, false);
    JWTicketSetTicket(settings, paper, 0);
    Ticket n1(QStringLiteral("com.example.note")), n2(QStringLiteral("com.example.note"));
    JWTicketSetItem(n1, QStringLiteral("i"), 1, false);
    JWTicketSetItem(n2, QStringLiteral("i"), 2, false);
    // Two sub-tickets of one type, to set against the single paper ticket: they need a list in the
    // dictionary.
    JWTicketSetTicket(settings, n1, 0);
    JWTicketSetTicket(settings, n2, 1);

    QVariantMap dict;
    ASSERT_EQ(JWTicketCreateDict(settings, &dict), kJWNoErr);
    EXPECT_EQ(dict.value(kJWTicketTypeKey).toString(), kJWPrintSettingsTicketType);
    // A lone sub-ticket is stored as a map directly. Were it wrapped in a list, toMap() would give
    // an empty map and the checks below would fail.
    const QVariantMap paperDict = dict.value(QStringLiteral("com.zelto.print.subTicket.paper_info_ticket")).toMap();
    EXPECT_EQ(paperDict.value(kJWTicketTypeKey).toString(), kJWPaperInfoTicketType);
    EXPECT_EQ(paperDict.value(QStringLiteral("com.zelto.print.PaperInfo.JWPaperName")).toString(), QStringLiteral("A4"));
    EXPECT_EQ(dict.value(QStringLiteral("com.example.note")).toList().size(), 2);
    EXPECT_EQ(dict.value(QStringLiteral("com.zelto.print.watermark.text")).toByteArray(), rtf);

    JWTicketRef back = nullptr;
    // The type argument is empty, so the type has to come from the dictionary's own type entry.
    ASSERT_EQ(JWTicketCreateFromDict(dict, {}, &back), kJWNoErr);
    Ticket hold(back);
    EXPECT_EQ(JWTicketGetType(back), kJWPrintSettingsTicketType);
    EXPECT_EQ(JWTicketGetTicketCount(back, kJWPaperInfoTicketType), 1);
    EXPECT_EQ(JWTicketGetTicketCount(back, QStringLiteral("com.example.note")), 2);
    JWTicketRef note = nullptr;
    JWTicketGetTicket(back, QStringLiteral("com.example.note"), 1, &note);
    // The note at index 1 was stored with i = 2, so the list keeps the order of the indexes.
    EXPECT_EQ(JWTicketGetThisTypedItem(note, QStringLiteral("i"), QMetaType::Int), QVariant(2));
    // A nested map that does not name its key as its type stays an item.
    QVariant item;
    EXPECT_EQ(JWTicketGetItem(back, QStringLiteral("com.zelto.print.preset.PaperInfo"), &item), kJWNoErr);
    EXPECT_EQ(item.toMap(), plain);
    // The type entry becomes the ticket's type and is not left behind as an item, where it would
    // show up among the keys.
    EXPECT_FALSE(JWTicketCopyItemKeys(back).contains(kJWTicketTypeKey));

    QVariantMap again;
    JWTicketCreateDict(back, &again);
    // Comparing the whole dictionary covers what is not checked one by one above, such as the
    // date, the fax list and the copies.
    EXPECT_EQ(again, dict);

    // A paper dictionary on its own (the form presets keep) makes a paper ticket.
    JWTicketRef fromPaper = nullptr;
    ASSERT_EQ(JWTicketCreateFromDict(paperDict, {}, &fromPaper), kJWNoErr);
    Ticket hold2(fromPaper);
    EXPECT_EQ(JWTicketGetType(fromPaper), kJWPaperInfoTicketType);
    EXPECT_EQ(JWTicketGetThisJWRect(fromPaper, QStringLiteral("com.zelto.print.PaperInfo.JWUnadjustedPaperRect")),
              (JWRect{0, 0, 842, 595}));

    JWTicketRef none = nullptr;
    EXPECT_EQ(JWTicketCreateFromDict(QVariantMap{{QStringLiteral("a"), 1}}, {}, &none), kJWParamErr) << "no type at all";
}

TEST(Ticket, OwnershipAndDeepCopies)
{
    // Plain references instead of holders, because this test follows the counts step by step and
    // releases by hand at the end.
    JWTicketRef parent = nullptr, sub = nullptr;
    JWTicketCreate(QStringLiteral("parent"), &parent);
    JWTicketCreate(QStringLiteral("sub"), &sub);
    EXPECT_EQ(parent->retainCount(), 1) << "a Create result belongs to its caller";
    JWTicketSetTicket(parent, sub, 0);
    EXPECT_EQ(sub->retainCount(), 2) << "the parent holds its own reference";
    JWTicketRef borrowed = nullptr;
    JWTicketGetTicket(parent, QStringLiteral("sub"), 0, &borrowed);
    EXPECT_EQ(sub->retainCount(), 2) << "Get hands out a borrowed reference";

    JWTicketRef copy = nullptr;
    ASSERT_EQ(JWTicketCopy(parent, &copy), kJWNoErr);
    EXPECT_EQ(copy->retainCount(), 1);
    JWTicketRef copiedSub = nullptr;
    JWTicketGetTicket(copy, QStringLiteral("sub"), 0, &copiedSub);
    EXPECT_NE(copiedSub, sub) << "copies are deep";
    // A write to the copied sub-ticket must not show up in the original one.
    JWTicketSetItem(copiedSub, QStringLiteral("x"), 1, false);
    QVariant v;
    EXPECT_EQ(JWTicketGetItem(sub, QStringLiteral("x"), &v), kJWNotFoundErr);

    // The test asks only that a write raises the generation, not by how much.
    const quint64 before = JWTicketGetGeneration(parent);
    JWTicketSetItem(parent, QStringLiteral("y"), 1, false);
    EXPECT_GT(JWTicketGetGeneration(parent), before);

    EXPECT_EQ(JWTicketRetain(parent), parent);
    // With two references held, two releases follow. The second destroys the parent, so it must
    // not be touched after that.
    EXPECT_EQ(parent->retainCount(), 2);
    JWTicketRelease(parent);
    JWTicketRelease(parent);
    EXPECT_EQ(sub->retainCount(), 1) << "releasing the parent gives its reference back";
    // This is the creator's reference, the last one. copiedSub was borrowed from copy and gets no
    // release of its own.
    JWTicketRelease(sub);
    JWTicketRelease(copy);
}

} // namespace
