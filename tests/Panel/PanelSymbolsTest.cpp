#include "Panel/PanelSymbols.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(PanelSymbolsTest, StandInsForThePanelsSymbols)
{
    for (const char* name : { "sun.max", "circle.righthalf.filled", "display", "laptopcomputer",
             "exclamationmark.triangle", "info.circle", "gearshape", "arrow.clockwise", "power",
             "rectangle.connected.to.line.below", "chevron.right", "arrow.up.right", "moon" })
        EXPECT_FALSE(PanelSymbols::glyph(QString::fromLatin1(name)).isEmpty()) << name;
    EXPECT_TRUE(PanelSymbols::glyph(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(PanelSymbols::glyph(QString()).isEmpty());
}
