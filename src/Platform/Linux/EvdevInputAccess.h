#pragma once

#include "InputAccess.h"

#include <QString>
#include <QStringList>

namespace Lumivane {

// Input access on Linux: reading the keyboards' event devices and writing /dev/uinput, which the
// media-key tap needs to see keys and pass on the ones it does not take. A udev rule gives it.
class EvdevInputAccess final : public InputAccess
{
public:
    // The folders that stand for /dev and /sys; tests point them at a folder of their own.
    struct Roots
    {
        QString devices = QStringLiteral("/dev");
        QString sysfs = QStringLiteral("/sys");
    };

    EvdevInputAccess();
    explicit EvdevInputAccess(Roots roots);

    bool isGranted() const override;
    // Linux keeps no per-application record of the right: nothing to reset.
    Reset resetStaleRecord() override;
    // A desktop notification that tells how to give the right.
    void prompt() override;
    // The udev rule shipped with the application, whose comments tell how to install it.
    QUrl settingsUrl() const override;
    bool open(const QUrl& url) override;
    // A desktop notification that names the rule's file and how to install it.
    void showWhereToGrant() override;

    // The name of the rule file that gives the right.
    static QString ruleFileName();
    // The folders the rule may be in, in the order they are looked at: the XDG data folders', the
    // install prefix's and the one beside the program (each its lumivane/ folder), then, for a run from
    // the build tree, the source tree's packaging folder.
    static QStringList ruleFolders();
    // The rule in the first of the folders that has it; empty when none does.
    static QString findRule(const QStringList& folders);

private:
    Roots m_roots;
};

} // namespace Lumivane
