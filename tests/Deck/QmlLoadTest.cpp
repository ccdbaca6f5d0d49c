/*
 * Hosts QML objects in a window while recording the warnings Qt prints, and uses that to load
 * every Deck file in both appearances and demand silence. The constructor empties the record and
 * puts the message handler in place, the loads create objects and let them settle, and the
 * destructor restores the old handler. Qt's handler is a plain function, so the record is global:
 * one harness may live at a time, as a second would make the handler forward to itself.
 */
#include "QmlLoadTest.h"

#include "Deck/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QQmlComponent>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

QMutex warningsLock;
QStringList recordedWarnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        QMutexLocker lock(&warningsLock);
        recordedWarnings.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QmlHarness::QmlHarness()
    : m_window(std::make_unique<QQuickWindow>())
{
    {
        QMutexLocker lock(&warningsLock);
        recordedWarnings.clear();
    }
    previousHandler = qInstallMessageHandler(recordWarnings);
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window->resize(480, 640);
    m_window->show();
}

QmlHarness::~QmlHarness()
{
    // setParentItem() gives no ownership, so the harness deletes the objects itself, while the
    // window and engine still exist.
    qDeleteAll(m_objects);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

QObject* QmlHarness::load(const QString& file, const QVariantMap& properties)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Deck/") + file));
    if (component.isError()) {
        // Component errors are returned, not printed, so they are put into the record by hand to
        // explain the null.
        for (const QQmlError& error : component.errors())
            recordWarnings(QtWarningMsg, {}, error.toString());
        return nullptr;
    }
    QObject* object = component.createWithInitialProperties(properties);
    if (!object) {
        for (const QQmlError& error : component.errors())
            recordWarnings(QtWarningMsg, {}, error.toString());
        return nullptr;
    }
    m_objects.append(object);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        item->setParentItem(m_window->contentItem());
    settle();
    return object;
}

QQuickItem* QmlHarness::loadText(const QByteArray& qml)
{
    QQmlComponent component(&m_engine);
    // Only names the text in messages and serves as the base for relative paths; nothing is read
    // from it.
    component.setData(qml, QUrl(QStringLiteral("qrc:/deck-test/Inline.qml")));
    QObject* object = component.create();
    if (!object) {
        for (const QQmlError& error : component.errors())
            recordWarnings(QtWarningMsg, {}, error.toString());
        return nullptr;
    }
    // A root that is no item gives null too, yet it stays in m_objects to be deleted.
    auto* item = qobject_cast<QQuickItem*>(object);
    m_objects.append(object);
    if (item)
        item->setParentItem(m_window->contentItem());
    settle();
    return item;
}

void QmlHarness::settle()
{
    // Grabbing forces a frame with its polish step, and a frame can post events that the next
    // round must deliver.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        m_window->grabWindow();
    }
}

QStringList QmlHarness::warnings() const
{
    QMutexLocker lock(&warningsLock);
    return recordedWarnings;
}

QStringList QmlHarness::qmlFiles()
{
    return QDir(QStringLiteral(":/qt/qml/Deck"))
        .entryList({ QStringLiteral("*.qml") }, QDir::Files, QDir::Name);
}

namespace {

class DeckTypesLoad : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { Appearance::shared().setDark(GetParam()); }
    // The appearance is shared by the whole process, so the light one is put back for later tests.
    void TearDown() override { Appearance::shared().setDark(false); }
};

TEST_P(DeckTypesLoad, EveryFileLoadsWithoutAWarning)
{
    const QStringList files = QmlHarness::qmlFiles();
    // Without a floor, an empty resource folder would pass by looping over nothing.
    ASSERT_GE(files.size(), 23) << files.join(u' ').toStdString();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QmlHarness harness;
        EXPECT_NE(harness.load(file), nullptr);
        // Switching the appearance after creation redraws without complaint too.
        Appearance::shared().setDark(!GetParam());
        harness.settle();
        Appearance::shared().setDark(GetParam());
        harness.settle();
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, DeckTypesLoad, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

} // namespace
