#pragma once

#include <QObject>

namespace Lumivane {

// Whether the application draws dark: one value for the whole process, as the desktop's colour scheme
// is. It starts from the application palette; the application sets it from the desktop portal or
// from the user's own choice, and every view redraws in the other palette when it changes.
class Appearance final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    static Appearance& shared();

    bool dark() const { return m_dark; }
    void setDark(bool dark);

Q_SIGNALS:
    void darkChanged();

private:
    Appearance();

    bool m_dark = false;
};

} // namespace Lumivane
