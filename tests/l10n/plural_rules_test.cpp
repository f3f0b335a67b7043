/*
 * Checks the two steps from a count to a message form: pluralCategory() applies the language's
 * rule to the number, and selectPluralForm() then settles for a form that the message really has.
 * The second step also looks at the exact counts 0, 1 and 2, whatever the language's own rules
 * say.
 */
#include "l10n/plural_rules.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

struct CategoryCase {
    const char16_t* language;
    qint64 n;
    PluralCategory expected;
};

constexpr PluralCategory zero = PluralCategory::zero;
constexpr PluralCategory one = PluralCategory::one;
constexpr PluralCategory two = PluralCategory::two;
constexpr PluralCategory few = PluralCategory::few;
constexpr PluralCategory many = PluralCategory::many;
constexpr PluralCategory other = PluralCategory::other;

} // namespace

TEST(PluralRules, CategoryOfEachCountFollowsCldr)
{
    // Arabic goes by the last two digits: 1003 leaves 3 and is few, 1011 leaves 11 and is many,
    // 202 leaves 2 and is other. The sign is ignored, so -3 counts as 3. French stands for a
    // language without rules here, where even 1 is other.
    const CategoryCase cases[] = {
        {u"en", 0, other},    {u"en", 1, one},     {u"en", 2, other},   {u"en", 3, other},
        {u"en", 11, other},   {u"en", 21, other},  {u"en", 101, other}, {u"en", -1, one},
        {u"ar", 0, zero},     {u"ar", 1, one},     {u"ar", 2, two},     {u"ar", 3, few},
        {u"ar", 10, few},     {u"ar", 11, many},   {u"ar", 99, many},   {u"ar", 100, other},
        {u"ar", 101, other},  {u"ar", 102, other}, {u"ar", 103, few},   {u"ar", 110, few},
        {u"ar", 111, many},   {u"ar", 199, many},  {u"ar", 200, other}, {u"ar", 202, other},
        {u"ar", 1000, other}, {u"ar", 1003, few},  {u"ar", 1011, many}, {u"ar", -3, few},
        {u"fr", 1, other},
    };
    for (const CategoryCase& c : cases) {
        EXPECT_EQ(pluralCategory(c.language, c.n), c.expected)
            << QStringView(c.language).toString().toStdString() << " " << c.n;
    }
}

TEST(PluralRules, ExactZeroOneAndTwoTakeTheirFormsOnlyWhenTheMessageHasThem)
{
    // The forms are given as the set of categories a message has, so the result names the form
    // picked. Without a zero form, 0 falls to other.
    const PluralForms full{zero, one, two, few, many, other};
    EXPECT_EQ(selectPluralForm(u"ar", 0, full), zero);
    EXPECT_EQ(selectPluralForm(u"ar", 0, {one, two, few, other}), other);
    EXPECT_EQ(selectPluralForm(u"ar", 1, {other}), other);
    EXPECT_EQ(selectPluralForm(u"ar", 2, full), two);
    // An explicit zero or two form serves English too, though its rules know only one and other.
    EXPECT_EQ(selectPluralForm(u"en", 0, {zero, one, other}), zero);
    EXPECT_EQ(selectPluralForm(u"en", 2, {one, two, other}), two);
    EXPECT_EQ(selectPluralForm(u"en", 0, {one, other}), other);
}

TEST(PluralRules, MissingFormsFallBackFromTwoToFewAndOtherwiseToOther)
{
    // Two is the one category with a nearer substitute: few is tried before other. A missing many,
    // as for 11, goes straight to other.
    EXPECT_EQ(selectPluralForm(u"ar", 2, {one, few, other}), few);
    EXPECT_EQ(selectPluralForm(u"ar", 2, {one, other}), other);
    EXPECT_EQ(selectPluralForm(u"ar", 11, {one, two, few, other}), other);
    EXPECT_EQ(selectPluralForm(u"ar", 103, {one, two, few, other}), few);
    // 102 is not the exact count 2: its category is other, so the two form stays unused.
    EXPECT_EQ(selectPluralForm(u"ar", 102, {one, two, few, many, other}), other);
}
