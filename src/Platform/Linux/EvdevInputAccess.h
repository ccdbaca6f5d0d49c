#pragma once

#include "InputAccess.h"
#include "KeyHelperInstall.h"

#include <QString>
#include <QStringList>

namespace Lumivane {

// Input access on Linux: the key helper, which alone reads the keyboards' event devices and writes
// /dev/uinput, installed root-owned, set-user-id and set-group-id to the group that the udev rule gives
// those devices.
class EvdevInputAccess final : public InputAccess
{
public:
    // The folders that stand for /dev and /sys, and the installed key helper; tests point them at files
    // of their own, owned by `owner` in place of root.
    struct Roots
    {
        QString devices = QStringLiteral("/dev");
        QString sysfs = QStringLiteral("/sys");
        QString helper = KeyHelperInstall::installedProgram();
        uint owner = 0;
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
    // The folders the rule may be in, in the order they are looked at: the one the install puts it in
    // (the prefix's lumivane/ data folder), then, for a run from the build tree, the source tree's
    // packaging folder. Never a folder the environment names.
    static QStringList ruleFolders();
    // The rule in the first of the folders that has it; empty when none does.
    static QString findRule(const QStringList& folders);

private:
    Roots m_roots;
};

} // namespace Lumivane
