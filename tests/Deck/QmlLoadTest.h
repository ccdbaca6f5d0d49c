#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// Loads Deck's QML files into an offscreen window and records every warning Qt prints meanwhile.
class QmlHarness
{
public:
    QmlHarness();
    ~QmlHarness();

    // Creates the file's root object (inside the window when it is an item); null when it fails.
    QObject* load(const QString& file, const QVariantMap& properties = {});
    // Creates an object from QML text (which imports Deck) inside the window.
    QQuickItem* loadText(const QByteArray& qml);
    // Lets bindings, polish and layout settle.
    void settle();

    QStringList warnings() const;
    QQuickWindow& window() { return *m_window; }
    QQmlEngine& engine() { return m_engine; }

    static QStringList qmlFiles();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QObject*> m_objects;
};
