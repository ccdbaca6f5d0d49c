#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The lines of each `Text` element's own block (not its children's) in a QML source, with the line
// number of its opening.
struct TextBlock
{
    int line = 0;
    QStringList properties;
};

QList<TextBlock> textBlocks(const QString& source)
{
    static const QRegularExpression opening(QStringLiteral("^\\s*(?:[A-Za-z]+:\\s*)?Text\\s*\\{\\s*$"));
    const QStringList lines = source.split(u'\n');
    QList<TextBlock> blocks;
    for (int n = 0; n < lines.size(); ++n) {
        if (!opening.match(lines[n]).hasMatch())
            continue;
        TextBlock block { n + 1, {} };
        int depth = 1;
        for (int k = n + 1; k < lines.size() && depth > 0; ++k) {
            if (depth == 1)
                block.properties.append(lines[k].trimmed());
            depth += int(lines[k].count(u'{')) - int(lines[k].count(u'}'));
        }
        blocks.append(block);
    }
    return blocks;
}

} // namespace

// Qt Quick reads a Text's string as rich text when it looks like markup, and rich text fetches the images
// it names. Names of monitors, feed versions and server replies are not ours: every Text says how its
// string is read, and only the Markdown converter's output is styled.
TEST(TextFormatRuleTest, EveryTextInTheViewsSaysHowItsStringIsRead)
{
    QStringList unsaid;
    int texts = 0;
    for (QDirIterator it(QStringLiteral(LUMIVANE_SOURCE_DIR "/src"), { QStringLiteral("*.qml") }, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        for (const TextBlock& block : textBlocks(QString::fromUtf8(file.readAll()))) {
            ++texts;
            const bool said = std::any_of(block.properties.begin(), block.properties.end(),
                [](const QString& line) { return line.startsWith(QLatin1String("textFormat:")); });
            if (!said)
                unsaid.append(file.fileName() + QLatin1Char(':') + QString::number(block.line));
        }
    }
    EXPECT_GT(texts, 100);
    EXPECT_TRUE(unsaid.isEmpty()) << qPrintable(unsaid.join(u'\n'));
}
