#include "Deck/InlineMarkdown.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(InlineMarkdownTest, StylesInlineMarkersAndKeepsTheRestAsWritten)
{
    const struct
    {
        const char* markdown;
        const char* styled;
    } cases[] = {
        { "Turn on **DDC/CI** in the monitor's menu.", "Turn on <b>DDC/CI</b> in the monitor's menu." },
        { "__Input__ then *Auto* or _this_", "<b>Input</b> then <i>Auto</i> or <i>this</i>" },
        { "**bold *and italic***", "<b>bold <i>and italic</i></b>" },
        // Line breaks, bullets and runs of spaces stay.
        { "Try this:\n• **Reset** it\n• Replug it", "Try this:<br>• <b>Reset</b> it<br>• Replug it" },
        { "two  spaces", "two &nbsp;spaces" },
        { "\n indented", "<br>&nbsp;indented" },
        // Everything of the input is text: a name from a monitor can hold markup.
        { "**<b>Evil & Co</b>** \"27\"", "<b>&lt;b&gt;Evil &amp; Co&lt;/b&gt;</b> &quot;27&quot;" },
        { "`a **not bold** <x>`", "a **not bold** &lt;x&gt;" },
        { "[the guide](https://example.org/a?b=1&c=2)",
            "<a href=\"https://example.org/a?b=1&amp;c=2\">the guide</a>" },
        { "[not a link] (x)", "[not a link] (x)" },
        { "[\"><i>](x\" onclick)", "[&quot;&gt;&lt;i&gt;](x&quot; onclick)" },
        // Underscores inside words are text.
        { "snake_case_name and a_b", "snake_case_name and a_b" },
        { "\\*not emphasis\\*", "*not emphasis*" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineMarkdown::toStyledText(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.styled))
            << c.markdown;
}

TEST(InlineMarkdownTest, MarkersThatDoNotPairUpGiveThePlainText)
{
    const struct
    {
        const char* markdown;
        const char* plain;
    } cases[] = {
        { "**never closed <x>", "**never closed &lt;x&gt;" },
        { "*one* and *two", "*one* and *two" },
        { "**crossed *markers** here*", "**crossed *markers** here*" },
        { "a `code span", "a `code span" },
        { "line\n**open", "line<br>**open" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InlineMarkdown::toStyledText(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.plain))
            << c.markdown;
        EXPECT_EQ(InlineMarkdown::plain(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.plain));
    }
}

TEST(InlineMarkdownTest, TextFromOutsideLinksOnlyToWebPages)
{
    const struct
    {
        const char* markdown;
        const char* styled;
    } cases[] = {
        { "[notes](https://example.org/a)", "<a href=\"https://example.org/a\">notes</a>" },
        { "[notes](http://example.org/a)", "<a href=\"http://example.org/a\">notes</a>" },
        { "[open](lumivane://settings/log)", "open" },
        { "[run](file:///home/user/run.desktop)", "run" },
        { "[x](javascript:alert(1))", "x)" },
        { "[x](//example.org/a)", "x" },
        // A web address without a host opens a local file or nothing in some openers.
        { "[x](https:/etc/passwd)", "x" },
        { "[x](http:relative/page)", "x" },
        { "[x](https:///home/user)", "x" },
        // An address with a space is no link; the link after it is read on its own.
        { "[n](https://e.org/a [here](file:///home/user/run.desktop))", "[n](https://e.org/a here)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineMarkdown::toStyledText(QString::fromUtf8(c.markdown), InlineMarkdown::Links::web),
            QString::fromUtf8(c.styled))
            << c.markdown;
    // The program's own texts keep their links into the program.
    EXPECT_EQ(InlineMarkdown::toStyledText(QStringLiteral("[open](lumivane://settings/log)")),
        QStringLiteral("<a href=\"lumivane://settings/log\">open</a>"));
}

TEST(InlineMarkdownTest, OpenersWithoutClosersTakeOnePass)
{
    // Each of these once looked for its closer from every opener: minutes for a few hundred kilobytes.
    const qsizetype size = 400 * 1024;
    const QString brackets(size, u'[');
    EXPECT_EQ(InlineMarkdown::toStyledText(brackets, InlineMarkdown::Links::web), brackets);
    const QString links = QStringLiteral("[a](").repeated(size / 4);
    EXPECT_EQ(InlineMarkdown::toStyledText(links), links);
}

} // namespace
} // namespace Lumivane
