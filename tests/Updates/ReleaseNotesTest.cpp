/*
 * Checks how release notes written in HTML become sections of Markdown lines. One table gives
 * whole pages to parse() and compares the resulting list of headings and items; the other gives
 * short pieces to markdown(), which reduces a piece to one line. Items on the pages come out in
 * the same Markdown form, bold as double asterisks, so a change to that reduction can show up in
 * both tables. The last test feeds both functions about a megabyte of unclosed tags and pins the
 * exact results.
 */
#include "Updates/ReleaseNotes.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using ReleaseNotes::Section;

// The sections are compared as a whole list, so their order, their headings and the order of the
// items in them all count.
struct PageCase
{
    // Ends the test's name through the lambda given to the table below. GoogleTest needs it to be
    // unique within the table and free of spaces and punctuation.
    const char* name;
    const char* html;
    QList<Section> sections;
};

class ReleaseNotesPageTest : public testing::TestWithParam<PageCase>
{
};

TEST_P(ReleaseNotesPageTest, KeepsHeadingsAndItems)
{
    EXPECT_EQ(ReleaseNotes::parse(QString::fromUtf8(GetParam().html)), GetParam().sections);
}

// A blank heading opens no section: in emptyElementsSkipped the x stays under A, and the item
// holding only an image is dropped. A heading with text but no items is kept, as First is in
// twoHeadingsInARow. Bold survives in items but is dropped from headings.
INSTANTIATE_TEST_SUITE_P(Pages, ReleaseNotesPageTest,
    testing::Values(
        PageCase { "twoSections",
            "<html><body><h2>New</h2><ul><li>Faster <b>sync</b></li><li>Fixes</li></ul><h2>Fixed</h2>"
            "<li>Crash on wake</li></body></html>",
            { { "New", { "Faster **sync**", "Fixes" } }, { "Fixed", { "Crash on wake" } } } },
        PageCase { "itemsBeforeHeading", "<body><li>Early</li><h2>Later</h2><li>One</li>",
            { { "", { "Early" } }, { "Later", { "One" } } } },
        PageCase { "upperCaseWithAttributes", "<body><H2 class=\"x\">Big</H2><LI id=a>Item</LI>",
            { { "Big", { "Item" } } } },
        PageCase { "boldHeading", "<body><h2><strong>Bold</strong></h2><li><b>keep</b></li>",
            { { "Bold", { "**keep**" } } } },
        PageCase { "emptyElementsSkipped", "<body><h2>A</h2><h2> </h2><li><img src=x></li><li>x</li>",
            { { "A", { "x" } } } },
        PageCase { "twoHeadingsInARow", "<body><h2>First</h2><h2>Second</h2><li>x</li>",
            { { "First", {} }, { "Second", { "x" } } } },
        PageCase { "headIsNotRead", "<head><title><li>no</li></title></head><body><li>yes</li>",
            { { "", { "yes" } } } },
        PageCase { "upperCaseBodyLeavesHeadOut",
            "<HTML><HEAD><TITLE><LI>no</LI></TITLE></HEAD><BODY><LI>yes</LI></BODY></HTML>",
            { { "", { "yes" } } } },
        PageCase { "noBodyReadWhole", "<li>whole</li>", { { "", { "whole" } } } },
        PageCase { "linkIsNoListItem", "<body><link href=a><h2>H</h2><li>i</li>", { { "H", { "i" } } } },
        PageCase { "nestedListEndsAtFirstClose", "<body><li>outer<ul><li>inner</li></ul></li>",
            { { "", { "outerinner" } } } },
        PageCase { "nothing", "<body><p>Just text</p><h3>No</h3>", {} }),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

struct FragmentCase
{
    const char* name;
    const char* fragment;
    const char* line;
};

class ReleaseNotesFragmentTest : public testing::TestWithParam<FragmentCase>
{
};

TEST_P(ReleaseNotesFragmentTest, ReducesToOneLine)
{
    EXPECT_EQ(
        ReleaseNotes::markdown(QString::fromUtf8(GetParam().fragment)), QString::fromUtf8(GetParam().line));
}

// Tags have to be dealt with before entities are decoded, or escapedTagIsText would come out as
// bold. Tag names match in either case, entity names only in the exact one.
INSTANTIATE_TEST_SUITE_P(Fragments, ReleaseNotesFragmentTest,
    testing::Values(FragmentCase { "lineBreakRunsTogether", "one<br>two", "onetwo" },
        FragmentCase { "twoNonBreakingSpaces", "a&nbsp;&nbsp;b", "a b" },
        // An escaped entity is decoded once: it shows as the entity, never as the character.
        FragmentCase { "escapedEntityDecodedOnce", "&amp;lt;", "&lt;" },
        FragmentCase { "escapedTagIsText", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>" },
        FragmentCase { "otherNumericReferenceKept", "&#8212; &#39;", "&#8212; '" },
        FragmentCase { "typographicEntities", "&ldquo;a&rdquo; &lsquo;b&rsquo;&hellip; &quot;c&quot;",
            "\u201Ca\u201D \u2018b\u2019\u2026 \"c\"" },
        FragmentCase { "entitiesAreCaseSensitive", "&AMP; &Lt;", "&AMP; &Lt;" },
        FragmentCase { "boldVariants", "< strong class=x>s</strong > <B>b< / b>", "**s** **b**" },
        FragmentCase { "whitespaceCollapsed", "\n  a \t\n b  \n", "a b" }),
    [](const testing::TestParamInfo<FragmentCase>& info) { return info.param.name; });

TEST(ReleaseNotesTest, PagesOfOpenersWithoutClosersAreReadInOnePass)
{
    // Each of these was once matched from every opener to the page's end: minutes for a megabyte.
    const qsizetype size = 1024 * 1024;
    // 1048576 / 5 gives 209715 copies. An item counts only when it is closed, so none of them
    // yields one.
    EXPECT_TRUE(ReleaseNotes::parse(QStringLiteral("<li>a").repeated(size / 5)).isEmpty());
    EXPECT_TRUE(ReleaseNotes::parse(QStringLiteral("<h2 x").repeated(size / 5)).isEmpty());
    const QString unclosedBold = QStringLiteral("<b").repeated(size / 2);
    // The item itself is closed, so it is kept. Its bold openers lack a closing bracket and stay
    // as plain text.
    EXPECT_EQ(ReleaseNotes::parse(QStringLiteral("<li>") + unclosedBold + QStringLiteral("</li>")),
        QList<Section>({ { QString(), { unclosedBold } } }));
    // An opener must not reach past the next opening bracket. Otherwise the first one would run on
    // to the end of the real bold tag and swallow everything between.
    EXPECT_EQ(ReleaseNotes::markdown(QStringLiteral("<x").repeated(size / 2) + QStringLiteral("<b>y</b>")),
        QStringLiteral("<x").repeated(size / 2) + QStringLiteral("**y**"));
}

} // namespace
} // namespace Lumivane
