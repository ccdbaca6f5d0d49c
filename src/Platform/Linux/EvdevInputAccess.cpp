#include "EvdevInputAccess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>
#include <climits>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumivane {

namespace {

// Whether the key bitmap that sysfs shows ("capabilities/key": hexadecimal words, most significant
// first) has the key.
bool hasKey(const QByteArray& bitmap, int key)
{
    const QList<QByteArray> words = bitmap.trimmed().split(' ');
    const int bitsPerWord = int(sizeof(unsigned long) * CHAR_BIT);
    const qsizetype index = words.size() - 1 - key / bitsPerWord;
    if (index < 0 || index >= words.size())
        return false;
    bool ok = false;
    const qulonglong word = words.at(index).toULongLong(&ok, 16);
    return ok && (word >> (key % bitsPerWord)) & 1U;
}

// A device the key tap has to read: a keyboard (the first keys, Escape to D, as udev tells a keyboard)
// or anything that sends the volume or brightness keys.
bool isKeySource(const QByteArray& bitmap)
{
    bool keyboard = true;
    for (int key = KEY_ESC; key <= KEY_D && keyboard; ++key)
        keyboard = hasKey(bitmap, key);
    return keyboard || hasKey(bitmap, KEY_VOLUMEUP) || hasKey(bitmap, KEY_BRIGHTNESSUP);
}

QString productName()
{
    const QString product = QCoreApplication::applicationName();
    return product.isEmpty() ? QStringLiteral("Lumivane") : product;
}

void notify(const QString& summary, const QString& body)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    notify << productName() << uint(0) << QStringLiteral("input-keyboard") << summary << body << QStringList()
           << QVariantMap() << -1;
    // Nobody waits for the answer: without a notification service the request is simply not shown.
    QDBusConnection::sessionBus().asyncCall(notify);
}

// Where the user finds the rule: the file found, else its place in the sources, as the README names it.
QString ruleLocation()
{
    const QString found = EvdevInputAccess::findRule(EvdevInputAccess::ruleFolders());
    if (!found.isEmpty())
        return found;
    return QStringLiteral("packaging/%1 in the %2 sources")
        .arg(EvdevInputAccess::ruleFileName(), productName());
}

} // namespace

EvdevInputAccess::EvdevInputAccess()
    : EvdevInputAccess(Roots {})
{ }

EvdevInputAccess::EvdevInputAccess(Roots roots)
    : m_roots(std::move(roots))
{ }

QString EvdevInputAccess::ruleFileName()
{
    return QStringLiteral("70-lumivane-input.rules");
}

bool EvdevInputAccess::isGranted() const
{
    // The helper only root can change, set-user-id root (which it leaves for its own account) and
    // set-group-id to its group.
    struct stat helper
    {
    };
    const QByteArray helperPath = QFile::encodeName(m_roots.helper);
    if (::stat(helperPath.constData(), &helper) != 0 || !S_ISREG(helper.st_mode)
        || helper.st_uid != m_roots.owner || (helper.st_mode & (S_ISUID | S_ISGID)) != (S_ISUID | S_ISGID)
        || (helper.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (helper.st_mode & S_IXOTH) == 0)
        return false;
    // The devices given to that group by the rule.
    const auto ofHelpersGroup = [&helper](const QString& path) {
        struct stat node
        {
        };
        const QByteArray encoded = QFile::encodeName(path);
        return ::stat(encoded.constData(), &node) == 0 && node.st_gid == helper.st_gid
            && (node.st_mode & S_IRGRP) != 0;
    };
    if (!ofHelpersGroup(m_roots.devices + QLatin1String("/uinput")))
        return false;
    const QDir inputClass(m_roots.sysfs + QLatin1String("/class/input"));
    const QStringList events
        = inputClass.entryList({ QStringLiteral("event*") }, QDir::AllEntries | QDir::System);
    for (const QString& event : events) {
        QFile capabilities(inputClass.filePath(event + QLatin1String("/device/capabilities/key")));
        if (!capabilities.open(QIODevice::ReadOnly) || !isKeySource(capabilities.readAll()))
            continue;
        if (!ofHelpersGroup(m_roots.devices + QLatin1String("/input/") + event))
            return false;
    }
    return true;
}

InputAccess::Reset EvdevInputAccess::resetStaleRecord()
{
    return {};
}

void EvdevInputAccess::prompt()
{
    if (isGranted())
        return;
    const QString product = productName();
    notify(QStringLiteral("%1 needs input access").arg(product),
        QStringLiteral("To see the brightness and volume keys, %1 needs its key helper and the rule %2. "
                       "Allow Input Access in the welcome window installs both.")
            .arg(product, ruleFileName()));
}

void EvdevInputAccess::showWhereToGrant()
{
    notify(QStringLiteral("The input access rule could not be opened"),
        QStringLiteral("The rule is %1. Its comments tell how to install it with the key helper.")
            .arg(ruleLocation()));
}

QStringList EvdevInputAccess::ruleFolders()
{
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        const QString clean = QDir::cleanPath(folder);
        if (!clean.isEmpty() && !folders.contains(clean))
            folders.append(clean);
    };
    // The user's data folders are never looked at: root installs the rule the administrator is shown.
    add(QStringLiteral(LUMIVANE_INSTALL_PREFIX "/share/lumivane"));
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Only a program inside the build tree takes the rule from the sources it was built from.
    const QString buildTree = QDir::cleanPath(QStringLiteral(LUMIVANE_BUILD_DIR));
    const QString program = QDir::cleanPath(programFolder);
    if (program == buildTree || program.startsWith(buildTree + QLatin1Char('/')))
        add(QStringLiteral(LUMIVANE_PACKAGING_DIR));
    return folders;
}

QString EvdevInputAccess::findRule(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QFileInfo rule(QDir(folder).filePath(ruleFileName()));
        if (rule.isFile())
            return rule.canonicalFilePath();
    }
    return {};
}

QUrl EvdevInputAccess::settingsUrl() const
{
    const QString rule = findRule(ruleFolders());
    return rule.isEmpty() ? QUrl() : QUrl::fromLocalFile(rule);
}

bool EvdevInputAccess::open(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // The address is one argument to the opener; no shell reads it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), { url.toString(QUrl::FullyEncoded) });
}

} // namespace Lumivane
