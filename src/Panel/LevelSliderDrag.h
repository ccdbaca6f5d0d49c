#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

namespace Lumivane {

// The state behind one level slider: the stored level, the level under the pointer while a drag is
// under way, and what is drawn and read out from them. The view feeds it pointer positions and passes
// every reported level on to its owner; it never waits for the owner to store one. While the owner says
// its writes are on their way, the level last reported is drawn, not the stored level they pass through.
class LevelSliderDrag : public QObject
{
    Q_OBJECT
    // A number from 0 to 1, or undefined when the level is not known.
    Q_PROPERTY(QVariant value READ valueVariant WRITE setValueVariant NOTIFY levelChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // The owner is still writing the levels it was given.
    Q_PROPERTY(bool pending READ isPending WRITE setPending NOTIFY levelChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY levelChanged)
    // The level drawn, or undefined.
    Q_PROPERTY(QVariant shown READ shownVariant NOTIFY levelChanged)
    Q_PROPERTY(QString readout READ readout NOTIFY levelChanged)
    Q_PROPERTY(QString spoken READ spoken NOTIFY levelChanged)
    // The width of the track the level is drawn on, and where the thumb and the fill end stand on it.
    Q_PROPERTY(double trackWidth READ trackWidth WRITE setTrackWidth NOTIFY drawingChanged)
    Q_PROPERTY(double thumbOffset READ thumbOffset NOTIFY drawingChanged)
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY drawingChanged)

public:
    explicit LevelSliderDrag(QObject* parent = nullptr);

    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> value);
    QVariant valueVariant() const;
    void setValueVariant(const QVariant& value);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool isPending() const { return m_pending; }
    void setPending(bool pending);

    bool isDragging() const { return m_live.has_value(); }
    std::optional<double> shown() const;
    QVariant shownVariant() const;
    QString readout() const;
    QString spoken() const;

    // The pointer went down on the track: away from the thumb it reports the level under it; on the
    // thumb it reports nothing, and the moves that follow count from where the thumb was grabbed.
    Q_INVOKABLE void press(double x, double trackWidth);
    // The pointer moved while down: reports the level it leads to, when that differs from the last.
    Q_INVOKABLE void move(double x, double trackWidth);
    // The pointer went up or the drag was cancelled: the stored level shows again; nothing is reported.
    Q_INVOKABLE void release();
    // An adjustment by keys or assistive technology, by whole steps of 1/16 from the level last asked
    // for while the stored level has not caught up with it, else from the level shown.
    Q_INVOKABLE void step(int steps);

    double trackWidth() const { return m_trackWidth; }
    void setTrackWidth(double width);
    double thumbOffset() const;
    double fillWidth() const;

Q_SIGNALS:
    // Every level the user sets, in 0...1.
    void changed(double level);
    void levelChanged();
    void enabledChanged();
    void drawingChanged();

private:
    void ask(double level);

    std::optional<double> m_value;
    std::optional<double> m_live;
    // Where the pointer grabbed the thumb and the level the thumb stood at; absent when it went down
    // elsewhere on the track, where the level under the pointer is taken.
    std::optional<std::pair<double, double>> m_grab;
    // The level last reported, drawn while the owner's writes are pending.
    std::optional<double> m_reported;
    bool m_pending = false;
    // The level last reported and the stored level it started from, until the stored level reaches it
    // or moves elsewhere.
    std::optional<double> m_asked;
    double m_askedFrom = 0;
    double m_trackWidth = 0;
    bool m_enabled = true;
};

} // namespace Lumivane
