#include "Updates/Engine/VersionComparison.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(VersionComparisonTest, OrdersSegmentBySegment)
{
    struct Case
    {
        const char* older;
        const char* newer;
    };
    const Case cases[] = {
        { "9", "10" }, // numbers, not text
        { "1.9", "1.10" },
        { "1.0", "1.0.1" }, // a number added
        { "1.0b1", "1.0" }, // text added marks a pre-release
        { "1.0a2", "1.0b1" },
        { "1.0b2", "1.0b10" },
        { "1.0b1", "1.0.1" }, // a number outranks text at the same place
        { "", "0" }, // an item without a version is older than any build
        { "99999999999999999999", "100000000000000000000" }, // beyond any integer type
        { "2.0-rc1", "2.0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
        EXPECT_LT(VersionComparison::compare(QString::fromLatin1(c.older), QString::fromLatin1(c.newer)), 0);
        EXPECT_GT(VersionComparison::compare(QString::fromLatin1(c.newer), QString::fromLatin1(c.older)), 0);
        EXPECT_TRUE(VersionComparison::isNewer(QString::fromLatin1(c.newer), QString::fromLatin1(c.older)));
        EXPECT_FALSE(VersionComparison::isNewer(QString::fromLatin1(c.older), QString::fromLatin1(c.newer)));
    }
}

TEST(VersionComparisonTest, SeparatorsAndLeadingZerosDoNotCount)
{
    const std::pair<const char*, const char*> same[] = {
        { "1.2.3", "1.2.3" },
        { "1.02", "1.2" },
        { "1-2", "1.2" },
        { "", "" },
        { "007", "7" },
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::string(a) + " == " + b);
        EXPECT_EQ(VersionComparison::compare(QString::fromLatin1(a), QString::fromLatin1(b)), 0);
        EXPECT_FALSE(VersionComparison::isNewer(QString::fromLatin1(a), QString::fromLatin1(b)));
    }
}
