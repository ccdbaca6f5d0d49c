#pragma once

#include "LumivaneCore/StrayPlayback.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace Lumivane {

// The note under the output in use about one program still sounding on another output.
struct StrayNote
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool showsMoveButton MEMBER showsMoveButton)
    Q_PROPERTY(bool moveEnabled MEMBER moveEnabled)

public:
    static inline const QString moveTitle = QStringLiteral("Move Here");
    static inline const QString moveTooltip = QStringLiteral("Brings its sound to this output");

    QString text;
    // A program that stayed after a move gets no second try, only the advice.
    bool showsMoveButton = true;
    // One move at a time: every note's button waits while a move runs.
    bool moveEnabled = true;

    // `unmoved` holds the ids of strays that kept playing there after a move; `movingSound` is whether a
    // move runs now.
    static StrayNote make(const StrayPlayback& stray, const QSet<QString>& unmoved, bool movingSound);
    // A program's name as a sentence starts with it: the first letter upper-cased, the rest unchanged.
    static QString displayName(const QString& app);

    friend bool operator==(const StrayNote&, const StrayNote&) = default;
};

} // namespace Lumivane
