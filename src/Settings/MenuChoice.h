#pragma once

#include <QString>
#include <QVariant>

namespace Lumivane {

// One entry of a pop-up menu: the value it stands for, the text shown, and the name of the symbol drawn
// before the text (empty for none). Values are compared with ==.
struct MenuChoice
{
    QVariant value;
    QString label;
    QString symbol;

    friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};

} // namespace Lumivane
