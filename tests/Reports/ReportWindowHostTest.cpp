/*
 * Opens the report window through ReportWindowHost on a real QML engine and checks that the host,
 * its model and the drawn items agree. The fixture supplies a temporary support folder, a product
 * configuration and a count of the windows passed to the host's callback; a case changes the
 * configuration first, then builds its host with whatever services it needs to fake. Cases that
 * press buttons write into the editor item, wait for a frame, find the button by name, invoke its
 * clicked signal and read the phase and the texts shown. The draft and the launch text are reached
 * through the host and outlast a closed window.
 */
#include "Reports/ReportWindowHost.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/ProcessClock.h"
#include "Panel/MarkSlotItem.h"
#include "Reports/DesktopReportFile.h"
#include "Reports/ReportDraft.h"
#include "Reports/ReportModel.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

class ReportWindowHostTest : public testing::Test
{
protected:
    ReportWindowHostTest()
    {
        // The environment belongs to the whole process, so the destructor has to unset this, or
        // later tests would be pointed at a folder that is gone.
        qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Defaults for a product that can both post and mail; a case that wants neither clears
        // them before it calls makeHost.
        product.reportEndpoint = QUrl(QStringLiteral("https://reports.example/report"));
        product.supportEmail = QStringLiteral("help@example.com");
    }
    // The body runs before the members are destroyed, so the windows released here go while their
    // QML engine still exists.
    ~ReportWindowHostTest() override
    {
        // Windows that a newer one replaced go at the next turn of the event loop; let it come.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    // Builds a host on the fixture's engine, product and recorder. The callback counts the windows
    // that the host hands over: a new window raises kept by one, and bringing a visible one
    // forward leaves it as it was. Services that a case leaves out stay unset.
    std::unique_ptr<ReportWindowHost> makeHost(ReportServices services = {})
    {
        return std::make_unique<ReportWindowHost>(
            engine, [this](QWindow*) { ++kept; }, product, std::move(services), recorder);
    }

    // The visible item of that name in the window's item tree, none when there is none; items a
    // repeater made are found too.
    static QQuickItem* findShown(QQuickItem* item, const QString& name)
    {
        // A hidden item ends the search of its branch, as nothing below it can be seen either.
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        // Depth first, in the order of childItems(), so the first match wins when two items share
        // a name.
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findShown(child, name))
                return found;
        }
        return nullptr;
    }
    // Every text drawn in the window, in the item tree's order.
    static QStringList textsShown(QQuickItem* item)
    {
        // Hidden branches contribute nothing, so a text that is in the tree but not on screen
        // counts as absent, which the negative checks below rely on.
        QStringList texts;
        if (!item || !item->isVisible())
            return texts;
        // Compared by class name because these Qt Quick classes have no public header; the text is
        // then read as a property for the same reason.
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")
            || item->inherits("QQuickTextInput"))
            texts << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            texts << textsShown(child);
        return texts;
    }
    // Waits until the window has presented a frame, so that changes made just before have reached
    // the drawn items. Returns false when the wait ended without one.
    static bool settle(QQuickWindow* window)
    {
        bool drawn = false;
        // Connected before the update is requested, so that the frame it causes cannot be missed.
        const auto connection
            = QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        // Asks for a frame even if nothing changed; an idle scene might otherwise present none and
        // the wait would fail.
        window->update();
        const bool done = runUntil([&drawn] { return drawn; });
        // The connection holds a reference to the local flag, so it has to end before this
        // function returns: a later frame would write to a variable that no longer exists.
        QObject::disconnect(connection);
        return done;
    }

    // The item of that name in the window, none when there is none.
    static QQuickItem* find(QQuickWindow* window, const QString& name)
    {
        return window ? window->contentItem()->findChild<QQuickItem*>(name) : nullptr;
    }

    // Declared before recorder, which is built from its path, and so destroyed after it. The
    // recorder takes the path directly, since the environment variable is set only in the
    // constructor's body, once the members exist.
    QTemporaryDir support;
    FlightRecorder recorder { processClock(), support.path() };
    QQmlEngine engine;
    ProductConfiguration product;
    int kept = 0;
};

} // namespace

TEST_F(ReportWindowHostTest, EveryPhaseDrawsWithoutAWarning)
{
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-2026-10-01-0712.txt");
    // nullopt opens the window for writing; the other five are previews that open it already in
    // the given phase. The path in them is just text to draw: no file is made there.
    const std::optional<ReportPhase> phases[] = { std::nullopt, ReportPhase::sending(),
        ReportPhase::sent(QStringLiteral("R-7K3QXM")),
        ReportPhase::saved(file, QStringLiteral("<b>Orrewick</b> answered 500.")), ReportPhase::emailed(file),
        ReportPhase::failed(QStringLiteral("Could not reach Orrewick (refused).")) };
    for (const auto& phase : phases) {
        // Made before the host, so that warnings raised while the host builds its window are
        // collected too.
        QtWarnings warnings;
        auto host = makeHost();
        host->show(phase);
        ASSERT_NE(host->window(), nullptr);
        // Drawn once, so that what the view draws is made and let go in order.
        bool drawn = false;
        QObject::connect(host->window(), &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        EXPECT_TRUE(runUntil([&drawn] { return drawn; }));
        EXPECT_EQ(host->window()->title(), QStringLiteral("Report a Problem"));
        EXPECT_EQ(host->window()->size(), QSize(580, 500));
        EXPECT_NE(host->window()->findChild<MarkSlotItem*>(), nullptr);
        EXPECT_TRUE(QtWarnings::list().isEmpty()) << qPrintable(QtWarnings::list().join(QLatin1Char('\n')));
    }
    // One for each of the six phases, as every round has a host and a window of its own.
    EXPECT_EQ(kept, 6);
}

TEST_F(ReportWindowHostTest, AVisibleWindowIsBroughtForwardAndAPreviewReplacesIt)
{
    auto host = makeHost();
    host->show();
    ReportModel* const first = host->model();
    first->setText(QStringLiteral("It flickers."));
    host->show();
    // The same model, and no second call of the callback: the visible window was raised and not
    // built again.
    EXPECT_EQ(host->model(), first);
    EXPECT_EQ(kept, 1);

    // Closed, it comes back with the unsent text in a new report.
    host->window()->close();
    host->show();
    EXPECT_NE(host->model(), nullptr);
    EXPECT_EQ(host->model()->text(), QStringLiteral("It flickers."));
    EXPECT_EQ(host->model()->phase(), ReportPhase::writing());

    host->show(ReportPhase::sent(QStringLiteral("R-1")));
    // Unlike a plain show(), a preview replaces a window that is still visible, and its model
    // starts empty although the draft holds text.
    EXPECT_EQ(host->model()->text(), QString());
    EXPECT_EQ(host->model()->phase(), ReportPhase::sent(QStringLiteral("R-1")));
    // The preview left the draft alone.
    EXPECT_EQ(host->draft().text(), QStringLiteral("It flickers."));
}

TEST_F(ReportWindowHostTest, TheLaunchTextGoesOnlyIntoAnEmptyEditor)
{
    auto host = makeHost();
    host->draft().setText(QStringLiteral("Half written"));
    host->setReviewText(QStringLiteral("From the command line"));
    host->show();
    // The draft was there first, so it wins, and the launch text stays pending for a later window.
    EXPECT_EQ(host->model()->text(), QStringLiteral("Half written"));
    EXPECT_EQ(host->reviewText(), std::optional<QString>(QStringLiteral("From the command line")));

    host->window()->close();
    host->draft().setText({});
    host->show();
    // With the draft empty the launch text moves into both editor and draft, and is then cleared,
    // so that it fills one window and does not come back in the next.
    EXPECT_EQ(host->model()->text(), QStringLiteral("From the command line"));
    EXPECT_EQ(host->draft().text(), QStringLiteral("From the command line"));
    EXPECT_FALSE(host->reviewText().has_value());
}

TEST_F(ReportWindowHostTest, UnsentTextCountsAsWorkAlsoAfterTheWindowCloses)
{
    auto host = makeHost();
    // Listens before the window opens, so a signal sent merely by opening it would be counted as
    // well.
    QSignalSpy changes(host.get(), &ReportWindowHost::holdsUnsentWorkChanged);
    host->show();
    EXPECT_FALSE(host->holdsUnsentWork());
    // Blanks alone are not work: the answer stays false and no signal is sent.
    host->model()->setText(QStringLiteral("  "));
    EXPECT_FALSE(host->holdsUnsentWork());
    host->model()->setText(QStringLiteral("It flickers."));
    EXPECT_TRUE(host->holdsUnsentWork());
    host->window()->close();
    EXPECT_TRUE(host->holdsUnsentWork());
    // The single signal is the change to true when real text arrived; neither the blank text nor
    // closing the window adds another. The first index picks the signal, the second its argument.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toBool(), true);
}

TEST_F(ReportWindowHostTest, WithoutTheModelTheConsentIsOffAndKeptNowhere)
{
    auto host = makeHost();
    const ReportConfig config = host->config();
    ASSERT_TRUE(config.consent.has_value());
    EXPECT_FALSE(config.consent->get());
    // Setting must be harmless here: with no model behind it nothing keeps the value, so the next
    // get() still answers false.
    config.consent->set(true);
    EXPECT_FALSE(config.consent->get());
    EXPECT_EQ(config.supportEmail, std::optional<QString>(QStringLiteral("help@example.com")));
    EXPECT_FALSE(config.fallbackPage.has_value());
}

TEST_F(ReportWindowHostTest, WithoutAnEndpointTheReportIsSavedCopiedOrMailed)
{
    // Changed before the host is made, since makeHost hands the product over at that point.
    product.reportEndpoint = QUrl();
    product.supportEmail.clear();
    QTemporaryDir desktop;
    QString copiedText;
    QStringList mails;
    // The fakes refer to desktop, mails and copiedText, which are declared before the host and so
    // outlive it. compose notes the recipient and the file and leaves its callback uncalled, which
    // stands for a mail program that took the mail.
    auto host = makeHost(ReportServices {
        .saveFile =
            [&desktop](const QString& report, const QString& appName) {
                return DesktopReportFile::write(
                    desktop.path(), appName, report, QDateTime::currentDateTime());
            },
        .compose = [&mails](const QString& to, const QString&, const QString& file,
                       std::function<void()>) { mails << to << file; },
        .copyText = [&copiedText](const QString& text) { copiedText = text; },
    });
    QtWarnings warnings;
    host->show();
    QQuickWindow* window = host->window();
    ASSERT_NE(window, nullptr);
    QQuickItem* editor = findShown(window->contentItem(), QStringLiteral("editor"));
    ASSERT_NE(editor, nullptr);
    // Written into the item and not into the model, so that the link from editor to model is
    // tested too: the copied report holds this text only if it got through.
    editor->setProperty("text", QStringLiteral("It flickers."));
    ASSERT_TRUE(settle(window));

    QQuickItem* root = window->contentItem();
    QQuickItem* save = findShown(root, QStringLiteral("footer-save"));
    QQuickItem* copy = findShown(root, QStringLiteral("footer-copyReport"));
    QQuickItem* email = findShown(root, QStringLiteral("footer-email"));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(email, nullptr);
    // Without an endpoint the send button is absent, not merely disabled.
    EXPECT_EQ(findShown(root, QStringLiteral("footer-send")), nullptr);
    for (QQuickItem* button : { save, copy, email })
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // Copy: the report on the clipboard, and the button says so.
    QMetaObject::invokeMethod(copy, "clicked");
    ASSERT_TRUE(settle(window));
    EXPECT_TRUE(copiedText.contains(QStringLiteral("It flickers.")));
    // The item's name comes from the action and stays the same while its label changes to
    // "Copied".
    copy = findShown(root, QStringLiteral("footer-copyReport"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copied"));
    // Until the label has gone back, as it does by itself.
    EXPECT_TRUE(runUntil([&host] { return !host->model()->copied(); }));

    // Save: a file of the user's own, and the window says where it went.
    QMetaObject::invokeMethod(save, "clicked");
    ASSERT_TRUE(settle(window));
    EXPECT_EQ(host->model()->phase().kind, ReportPhase::Kind::saved);
    const QString file = host->model()->phase().file;
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(desktop.path()).absoluteFilePath());
    // The user's alone.
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Keeps the bits of group and others, which must come out as the empty set. The check after it
    // makes sure that the owner can still write.
    EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    const QStringList texts = textsShown(root);
    EXPECT_TRUE(texts.contains(QStringLiteral("SAVED ON YOUR DESKTOP"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Your report"))) << texts.join(u'|').toStdString();
    // Saving is the way the user chose here and not a fallback after a failed sending, so the page
    // must not console.
    EXPECT_FALSE(texts.contains(QStringLiteral("Nothing is lost"))) << texts.join(u'|').toStdString();
    // The name alone is expected, since nothing has failed yet that would call for the whole path.
    EXPECT_TRUE(texts.contains(QFileInfo(file).fileName())) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(ReportModel::savedWithoutEndpoint(QStringLiteral("Lumivane"))))
        << texts.join(u'|').toStdString();

    // Email: a new report, handed to the mail program without a recipient.
    host->window()->close();
    host->show();
    // The closed window is not reused, so the window, its root and its items have to be fetched
    // again; root still belongs to the old one.
    window = host->window();
    editor = findShown(window->contentItem(), QStringLiteral("editor"));
    ASSERT_NE(editor, nullptr);
    editor->setProperty("text", QStringLiteral("It flickers again."));
    ASSERT_TRUE(settle(window));
    email = findShown(window->contentItem(), QStringLiteral("footer-email"));
    ASSERT_NE(email, nullptr);
    QMetaObject::invokeMethod(email, "clicked");
    ASSERT_TRUE(settle(window));
    EXPECT_EQ(host->model()->phase().kind, ReportPhase::Kind::emailed);
    // compose adds two strings for each mail, so two entries mean one mail. The first is its
    // recipient, empty because the product has no support address.
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0], QString());
    EXPECT_TRUE(textsShown(window->contentItem())
                    .contains(QStringLiteral("A new mail has it attached: choose who it goes to. If no mail "
                                             "opened, attach this file from your Desktop:")))
        << textsShown(window->contentItem()).join(u'|').toStdString();
    EXPECT_TRUE(QtWarnings::list().isEmpty()) << qPrintable(QtWarnings::list().join(QLatin1Char('\n')));
}

// Where no mail program and no file manager took the file, each page says so and gives its whole path.
TEST_F(ReportWindowHostTest, WhatNothingTookShowsTheWholePathAndWhereItCanGo)
{
    struct Case
    {
        const char* name;
        QString supportEmail;
        QString caption;
    };
    const std::vector<Case> cases {
        { "with a support address", QStringLiteral("help@example.com"),
            QStringLiteral("No mail program opened. To send the report, attach this file to a mail to "
                           "help@example.com:") },
        { "without one", QString(),
            QStringLiteral("No mail program opened. To send the report, attach this file to a mail to the "
                           "support address of whoever gave you Lumivane:") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, before the host is made: the support address is what decides
        // the caption on the mail page.
        product.reportEndpoint = QUrl();
        product.supportEmail = c.supportEmail;
        QTemporaryDir desktop;
        // compose and reveal call their failure callback at once, as on a desktop where no program
        // takes the file. Saving still works, so there is a file to point to.
        auto host = makeHost(ReportServices {
            .saveFile =
                [&desktop](const QString& report, const QString& appName) {
                    return DesktopReportFile::write(
                        desktop.path(), appName, report, QDateTime::currentDateTime());
                },
            .compose = [](const QString&, const QString&, const QString&,
                           std::function<void()> notTaken) { notTaken(); },
            .reveal = [](const QString&, std::function<void()> nothingShowed) { nothingShowed(); },
        });
        QtWarnings warnings;
        // One host serves both actions. The window is closed at the end of each round, so the next
        // show() starts a new report.
        for (const QString& action : { QStringLiteral("footer-save"), QStringLiteral("footer-email") }) {
            host->show();
            QQuickWindow* window = host->window();
            ASSERT_NE(window, nullptr);
            QQuickItem* editor = findShown(window->contentItem(), QStringLiteral("editor"));
            ASSERT_NE(editor, nullptr);
            editor->setProperty("text", QStringLiteral("It flickers."));
            ASSERT_TRUE(settle(window));
            QQuickItem* button = findShown(window->contentItem(), action);
            ASSERT_NE(button, nullptr);
            QMetaObject::invokeMethod(button, "clicked");
            ASSERT_TRUE(settle(window));
            const QString file = host->model()->phase().file;
            // Mailing writes the file as well, so both actions must leave a path in the phase.
            ASSERT_FALSE(file.isEmpty());
            QStringList texts = textsShown(window->contentItem());
            if (action == QLatin1String("footer-save")) {
                // Saving worked, so the page has no reason yet to give the path; that comes when
                // the press on showFile finds no file manager.
                EXPECT_FALSE(texts.contains(file)) << "the name alone, until something fails";
                QQuickItem* show = findShown(window->contentItem(), QStringLiteral("footer-showFile"));
                ASSERT_NE(show, nullptr);
                QMetaObject::invokeMethod(show, "clicked");
                ASSERT_TRUE(settle(window));
                texts = textsShown(window->contentItem());
                EXPECT_TRUE(texts.contains(QStringLiteral("No file manager showed the file. It is here:")))
                    << texts.join(u'|').toStdString();
            } else {
                // The mail page needs no further press: compose had already failed by the time it
                // was drawn.
                EXPECT_TRUE(texts.contains(c.caption)) << texts.join(u'|').toStdString();
                EXPECT_TRUE(texts.contains(QStringLiteral("Changed your mind? Go back to your report.")))
                    << texts.join(u'|').toStdString();
            }
            // Holds for both actions, as each has by now met its failure; after a save, texts was
            // read again for this.
            EXPECT_TRUE(texts.contains(file)) << texts.join(u'|').toStdString();
            window->close();
        }
        EXPECT_TRUE(QtWarnings::list().isEmpty()) << qPrintable(QtWarnings::list().join(QLatin1Char('\n')));
    }
}
