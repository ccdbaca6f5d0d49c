/*
 * Checks that a toast shows at once and hides 1500 ms after its latest show(). Time comes from a
 * virtual clock moved by hand, so a test can stop one millisecond short of the end and then cross
 * it.
 */
#include "Deck/SavedToast.h"

#include "VirtualClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

class SavedToastTest : public testing::Test
{
protected:
    void SetUp() override { clock.setAutoAdvance(false); }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        // Lets events queued by the advance run before the test looks at the toast.
        QCoreApplication::processEvents();
    }

    VirtualClock clock;
};

TEST_F(SavedToastTest, StartsHidden)
{
    SavedToast toast(clock);
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(SavedToastTest, HidesHoldTimeAfterShow)
{
    SavedToast toast(clock);
    toast.show();
    EXPECT_TRUE(toast.isVisible());
    advance(1499ms);
    EXPECT_TRUE(toast.isVisible());
    advance(1ms);
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(SavedToastTest, EverySaveRestartsTheWait)
{
    SavedToast toast(clock);
    int changes = 0;
    QObject::connect(&toast, &SavedToast::visibleChanged, [&] { ++changes; });
    toast.show();
    advance(1000ms);
    toast.show();
    // The first wait ends here; it must not hide the stamp the second save raised.
    advance(500ms);
    EXPECT_TRUE(toast.isVisible());
    advance(999ms);
    EXPECT_TRUE(toast.isVisible());
    advance(1ms);
    EXPECT_FALSE(toast.isVisible());
    // One change to shown and one to hidden; show() on a visible toast signals nothing.
    EXPECT_EQ(changes, 2);
}

TEST_F(SavedToastTest, ShowsAgainAfterHiding)
{
    SavedToast toast(clock);
    toast.show();
    advance(1500ms);
    toast.show();
    EXPECT_TRUE(toast.isVisible());
    advance(1500ms);
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(SavedToastTest, ReleasedToastIsLeftAlone)
{
    auto toast = std::make_unique<SavedToast>(clock);
    toast->show();
    advance(500ms);
    toast.reset();
    advance(1000ms);
    // 1500 ms after show(), the wait of the destroyed toast must be gone from the clock.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

} // namespace
