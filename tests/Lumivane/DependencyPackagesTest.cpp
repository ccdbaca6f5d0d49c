/*
 * Checks that the QML modules and Qt plugins the program needs belong to Debian packages that the
 * install script brings in. The fixture reads the script's package list and follows dependencies
 * through the local dpkg database. One test turns QML imports into qmldir paths; the other runs
 * the program on a private X server and reads plugin paths from its log. Both hand their files to
 * the same check, which asks dpkg for the owner and looks it up in the fixture's set.
 */
#include "AppTestSupport.h"
#include "common/PrivateXServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace Lumivane {
namespace {

const QString sourceDir = QStringLiteral(LUMIVANE_SOURCE_DIR);

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads the same as an empty one, so callers just find no
    // matches. The tests therefore assert one known entry before they rely on a set built from
    // files.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a program prints, or nothing when it did not run to a good end.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started, so a missing tool,
    // a hung one and a failing one all give nullopt.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The packages scripts/install-deps.sh installs.
QSet<QString> listedPackages()
{
    const QString script = QString::fromUtf8(readAll(sourceDir + QStringLiteral("/scripts/install-deps.sh")));
    // The array must start on its own line and ends at the first closing parenthesis. From
    // "packages=(cmake ninja-build)" the capture is "cmake ninja-build"; with no match it is
    // empty, and so is the set.
    const QRegularExpressionMatch list
        = QRegularExpression(QStringLiteral(R"(\npackages=\(([^)]*)\))")).match(script);
    QSet<QString> packages;
    for (const QString& word :
        list.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        packages.insert(word);
    return packages;
}

// Those and everything they depend on, as apt installs them without recommendations on a fresh machine:
// the first of alternatives, a virtual package through the installed package that provides it.
QSet<QString> installedByScript()
{
    // One line per package: its name, a tab, both kinds of dependency joined by a comma, a tab,
    // and what it provides. The doubled backslashes leave the escapes for dpkg-query to expand. If
    // one dependency field is empty, the joining comma leaves a blank entry, which is dropped
    // below.
    const std::optional<QByteArray> database = output(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"),
            QStringLiteral("-f=${Package}\\t${Depends}, ${Pre-Depends}\\t${Provides}\\n") });
    if (!database)
        return {};
    // "libc6 (>= 2.34)" and "python3:any" name "libc6" and "python3".
    const auto name = [](const QString& relation) {
        const QString trimmed = relation.trimmed();
        const qsizetype end = trimmed.indexOf(QRegularExpression(QStringLiteral("[ (:]")));
        return end < 0 ? trimmed : trimmed.left(end);
    };
    QMap<QString, QStringList> dependencies;
    QMap<QString, QString> providers;
    for (const QByteArray& line : database->split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // The newline after the last package leaves an empty line, which splits into a single
        // field and is skipped here.
        if (fields.size() < 3)
            continue;
        // This creates an entry even for a package that needs nothing. The walk below relies on
        // that to tell a real package from a name that is merely provided.
        QStringList& needs = dependencies[fields[0]];
        for (const QString& relation : fields[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // From "default-mta | mail-transport-agent" only "default-mta" is kept.
            const QString first = name(relation.section(QLatin1Char('|'), 0, 0));
            if (!first.isEmpty())
                needs.append(first);
        }
        // When several packages provide the same name, the one listed last replaces the earlier
        // ones.
        for (const QString& provided : fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
            providers.insert(name(provided), fields[0]);
    }
    QSet<QString> installed;
    QStringList pending = listedPackages().values();
    // Follows dependencies until nothing new turns up. The set of packages already seen also ends
    // cycles: if A needs B and B needs A, A is taken, then B, and the second A is skipped.
    while (!pending.isEmpty()) {
        QString package = pending.takeLast();
        // A real package wins over a provider of the same name. A name the database knows in
        // neither way is still inserted, but adds no dependencies.
        if (!dependencies.contains(package) && providers.contains(package))
            package = providers.value(package);
        if (installed.contains(package))
            continue;
        installed.insert(package);
        pending += dependencies.value(package);
    }
    return installed;
}

// The package that owns a file, from dpkg; empty when none does.
QString owner(const QString& path)
{
    const std::optional<QByteArray> found = output(QStringLiteral("dpkg"), { QStringLiteral("-S"), path });
    // The answer has the form "libfoo:amd64: /path/to/file", and the part before the first colon
    // is the package without its architecture, as in the fixture's set.
    return found ? QString::fromUtf8(*found).section(QLatin1Char(':'), 0, 0).trimmed() : QString();
}

// The QML modules our own CMake files declare.
QSet<QString> ownModules()
{
    QSet<QString> modules;
    QDirIterator files(sourceDir + QStringLiteral("/src"), { QStringLiteral("CMakeLists.txt") }, QDir::Files,
        QDirIterator::Subdirectories);
    // "URI Some.Module" yields "Some.Module". The name must start with a letter, so a quoted name
    // or a variable is not picked up.
    const QRegularExpression uri(QStringLiteral(R"(\bURI\s+([A-Za-z][\w.]*))"));
    while (files.hasNext()) {
        auto matches = uri.globalMatch(QString::fromUtf8(readAll(files.next())));
        while (matches.hasNext())
            modules.insert(matches.next().captured(1));
    }
    return modules;
}

// The modules that every .qml file under src/ imports, but our own.
QSet<QString> importedModules()
{
    const QSet<QString> own = ownModules();
    QSet<QString> modules;
    QDirIterator files(sourceDir + QStringLiteral("/src"), { QStringLiteral("*.qml") }, QDir::Files,
        QDirIterator::Subdirectories);
    // The multiline option lets the caret match at every line, not just at the start of the file.
    // "import QtQuick.Controls as C" yields "QtQuick.Controls", while an import of a quoted
    // directory does not match.
    const QRegularExpression import(
        QStringLiteral(R"(^\s*import\s+([A-Za-z][\w.]*))"), QRegularExpression::MultilineOption);
    while (files.hasNext()) {
        auto matches = import.globalMatch(QString::fromUtf8(readAll(files.next())));
        while (matches.hasNext()) {
            const QString module = matches.next().captured(1);
            if (!own.contains(module))
                modules.insert(module);
        }
    }
    return modules;
}

// The qmldir of an installed module.
QString qmldir(const QString& module)
{
    // "QtQuick.Controls" becomes "QtQuick/Controls/qmldir" under Qt's import directory. The
    // temporary QString is needed because replace changes the string in place.
    return QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/')
        + QString(module).replace(QLatin1Char('.'), QLatin1Char('/')) + QStringLiteral("/qmldir");
}

class DependencyPackagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg")).isEmpty())
            GTEST_SKIP() << "not a Debian system: no dpkg to ask";
        installed = installedByScript();
        // An unreadable script or a failed database query leaves this package out. Stopping here
        // gives one clear message instead of a failure for each file checked later.
        ASSERT_TRUE(installed.contains(QStringLiteral("qt6-base-dev"))) << "install-deps.sh was not read";
    }

    // Fails unless the package owning `file` is one the install script brings.
    void expectInstalled(const QString& what, const QString& file)
    {
        const QString package = owner(file);
        EXPECT_FALSE(package.isEmpty()) << what.toStdString() << ": no package owns " << file.toStdString();
        if (!package.isEmpty()) {
            EXPECT_TRUE(installed.contains(package))
                << what.toStdString() << " comes with " << package.toStdString()
                << ", which scripts/install-deps.sh does not install";
        }
    }

    QSet<QString> installed;
};

// The modules those bring in themselves are loaded by the program, and the test below sees their plugins.
TEST_F(DependencyPackagesTest, EveryQmlImportComesWithTheInstallScript)
{
    const QSet<QString> modules = importedModules();
    // Without this, a search that found no imports would leave the loop empty and the test would
    // pass without checking anything.
    ASSERT_TRUE(modules.contains(QStringLiteral("QtQuick")));
    for (const QString& module : modules)
        expectInstalled(module, qmldir(module));
}

// What the program said last, without the plugin loader's own lines, for a run that went wrong.
QString lastWords(const QString& log)
{
    QStringList lines;
    for (const QString& line : log.split(u'\n')) {
        if (!line.contains(QLatin1String("QFactoryLoader"))
            && !line.contains(QLatin1String("loaded library")))
            lines.append(line);
    }
    // Keeps the last 40 lines: of 100 it starts at index 60, and of 10 the maximum holds the start
    // at 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(u'\n');
}

TEST_F(DependencyPackagesTest, EveryQtPluginTheProgramLoadsComesWithTheInstallScript)
{
    PrivateXServer x;
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x.isRunning()) << x.errorString().toStdString();
    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    QProcessEnvironment environment = Testing::programEnvironment(support.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x.displayName()));
    // Makes Qt write its plugin loading to standard error, which is where the paths below come
    // from.
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The Settings window is drawn and saved, so that its plugins are loaded too; then the program quits.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMIVANE_EXECUTABLE),
        { QStringLiteral("--open-settings"), QStringLiteral("general"), QStringLiteral("--screenshot"),
            support.filePath(QStringLiteral("settings.png")) });
    ASSERT_TRUE(process.waitForFinished(120000)) << "the Settings window was never drawn";
    const QString log = QString::fromUtf8(process.readAllStandardError());
    // These do not stop the test, so the plugins logged before a bad exit are still checked.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << lastWords(log).toStdString();
    EXPECT_EQ(process.exitCode(), 0) << lastWords(log).toStdString();

    const QStringList roots { QLibraryInfo::path(QLibraryInfo::PluginsPath),
        QLibraryInfo::path(QLibraryInfo::QmlImportsPath) };
    QSet<QString> plugins;
    // Qt's plugin loader says: "<path>" loaded library.
    const QRegularExpression loaded(QStringLiteral(R"-("([^"]+)" loaded library)-"));
    auto matches = loaded.globalMatch(log);
    while (matches.hasNext()) {
        // Resolving links on both sides lets the prefixes be compared. A path that does not exist
        // becomes empty and matches no root. The slash added to the root keeps "plugins-old" from
        // passing as "plugins".
        const QString path = QFileInfo(matches.next().captured(1)).canonicalFilePath();
        for (const QString& root : roots) {
            if (path.startsWith(QFileInfo(root).canonicalFilePath() + QLatin1Char('/')))
                plugins.insert(path);
        }
    }
    // The xcb platform plugin has to load for a window to appear, so its absence means the log was
    // not understood. Without this check an empty set would pass.
    EXPECT_TRUE(std::any_of(plugins.begin(), plugins.end(),
        [](const QString& path) { return path.contains(QLatin1String("/platforms/")); }))
        << "no platform plugin seen loading:\n"
        << log.toStdString();
    for (const QString& plugin : plugins)
        expectInstalled(plugin, plugin);
}

} // namespace
} // namespace Lumivane
