#include "Settings/InputAccessHelper.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Lumivane {
namespace {

using Facts = InputAccessHelper::PathFacts;

Facts file(const char* path, uint owner = 0, uint mode = 0755)
{
    return { QString::fromLatin1(path), owner, mode, true, false };
}

Facts folder(const char* path, uint owner = 0, uint mode = 0755)
{
    return { QString::fromLatin1(path), owner, mode, false, true };
}

// For helpers named by made-up paths, which the file system knows nothing of.
bool trusted(const QString&)
{
    return true;
}

TEST(InputAccessHelperTest, OnlyAHelperNobodyButRootCanChangeIsTrusted)
{
    const struct
    {
        const char* what;
        QList<Facts> chain;
        bool trusted;
    } cases[] = {
        { "a system install",
            { file("/usr/libexec/lumivane/h"), folder("/usr/libexec/lumivane"), folder("/usr/libexec"),
                folder("/usr"), folder("/") },
            true },
        { "read-only for group and others",
            { file("/opt/l/h", 0, 0500), folder("/opt/l", 0, 0555), folder("/opt"), folder("/") }, true },
        { "helper owned by the user",
            { file("/opt/l/h", 1000), folder("/opt/l"), folder("/opt"), folder("/") }, false },
        { "helper group-writable",
            { file("/opt/l/h", 0, 0775), folder("/opt/l"), folder("/opt"), folder("/") }, false },
        { "helper others-writable",
            { file("/opt/l/h", 0, 0757), folder("/opt/l"), folder("/opt"), folder("/") }, false },
        { "a folder owned by the user",
            { file("/home/u/p/libexec/h"), folder("/home/u/p/libexec"), folder("/home/u/p", 1000),
                folder("/home/u", 1000), folder("/home"), folder("/") },
            false },
        { "a folder group-writable",
            { file("/opt/l/h"), folder("/opt/l", 0, 0775), folder("/opt"), folder("/") }, false },
        { "a sticky folder anyone writes", { file("/tmp/h"), folder("/tmp", 0, 01777), folder("/") }, false },
        { "the root folder writable", { file("/h"), folder("/", 0, 0777) }, false },
        { "not up to the root", { file("/opt/l/h"), folder("/opt/l"), folder("/opt") }, false },
        { "the helper a folder", { folder("/opt/l/h"), folder("/opt/l"), folder("/opt"), folder("/") },
            false },
        { "a file where a folder is", { file("/opt/l/h"), file("/opt/l"), folder("/opt"), folder("/") },
            false },
        { "nothing", {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputAccessHelper::onlyRootCanChange(c.chain), c.trusted) << c.what;
}

TEST(InputAccessHelperTest, ChainOfAFileInATemporaryFolderIsNotTrusted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("helper"));
    QFile helper(path);
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.close();
    const QList<Facts> chain = InputAccessHelper::chainOf(path);
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.constFirst().path, QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(chain.constFirst().regularFile);
    EXPECT_EQ(chain.constLast().path, QStringLiteral("/"));
    EXPECT_TRUE(chain.constLast().directory);
    EXPECT_FALSE(InputAccessHelper::onlyRootCanChange(chain));
    EXPECT_TRUE(InputAccessHelper::chainOf(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(InputAccessHelperTest, RunsPkexecWithTheHelperAloneAndReadsItsAnswer)
{
    const struct
    {
        InputAccessHelper::ProcessResult process;
        InputAccessHelper::Outcome outcome;
    } cases[] = {
        { { true, 0, {} }, InputAccessHelper::Outcome::done },
        { { true, 126, {} }, InputAccessHelper::Outcome::dismissed },
        { { true, 127, {} }, InputAccessHelper::Outcome::refused },
        { { true, 2, QStringLiteral("rule missing\n") }, InputAccessHelper::Outcome::failed },
        { { false, 0, QStringLiteral("No such file") }, InputAccessHelper::Outcome::couldNotStart },
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QStringList>> runs;
        const InputAccessHelper helper(
            { QStringLiteral("/usr/libexec/lumivane/lumivane-input-access"),
                QStringLiteral("/usr/bin/pkexec"), true },
            [&runs, result = c.process](
                QString program, QStringList arguments) -> QCoro::Task<InputAccessHelper::ProcessResult> {
                runs.append({ program, arguments });
                co_return result;
            },
            trusted);
        const InputAccessHelper::Result result = QCoro::waitFor(helper.run());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.errorOutput, c.process.errorOutput.trimmed());
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.constFirst().first, QStringLiteral("/usr/bin/pkexec"));
        EXPECT_EQ(runs.constFirst().second,
            QStringList { QStringLiteral("/usr/libexec/lumivane/lumivane-input-access") });
    }
}

TEST(InputAccessHelperTest, NothingRunsUnlessTheHelperIsReady)
{
    const struct
    {
        InputAccessHelper::Location location;
        InputAccessHelper::State state;
    } cases[] = {
        { { QStringLiteral("/usr/libexec/h"), QStringLiteral("/usr/bin/pkexec"), true },
            InputAccessHelper::State::ready },
        { { QStringLiteral("/usr/libexec/h"), {}, true }, InputAccessHelper::State::noPkexec },
        { { {}, QStringLiteral("/usr/bin/pkexec"), false }, InputAccessHelper::State::noHelper },
        { { QStringLiteral("/home/u/build/h"), QStringLiteral("/usr/bin/pkexec"), false },
            InputAccessHelper::State::notProtected },
    };
    for (const auto& c : cases) {
        int runs = 0;
        const InputAccessHelper helper(
            c.location,
            [&runs](QString, QStringList) -> QCoro::Task<InputAccessHelper::ProcessResult> {
                ++runs;
                co_return InputAccessHelper::ProcessResult { true, 0, {} };
            },
            trusted);
        EXPECT_EQ(helper.state(), c.state);
        const auto result = QCoro::waitFor(helper.run());
        EXPECT_EQ(runs, c.state == InputAccessHelper::State::ready ? 1 : 0);
        if (c.state != InputAccessHelper::State::ready) {
            EXPECT_EQ(result.outcome, InputAccessHelper::Outcome::couldNotStart);
        }
    }
}

TEST(InputAccessHelperTest, ALinkNamedLikeTheHelperIsResolvedOnceAndPkexecGetsTheRealPath)
{
    // A folder the user owns, with a link named like the helper to a program only root can change.
    const QTemporaryDir home;
    const QString link = home.filePath(InputAccessHelper::fileName());
    const QString target = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    ASSERT_TRUE(QFile::link(target, link));

    const InputAccessHelper::Location location
        = InputAccessHelper::locateAt(link, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(location.helper, target);
    EXPECT_EQ(
        location.protectedHelper, InputAccessHelper::onlyRootCanChange(InputAccessHelper::chainOf(target)));
    // The link itself is never taken for the helper, whatever it points at.
    EXPECT_FALSE(InputAccessHelper::rootOnly()(link));

    QStringList given;
    const InputAccessHelper helper(
        { location.helper, location.pkexec, true },
        [&given](QString, QStringList arguments) -> QCoro::Task<InputAccessHelper::ProcessResult> {
            given = arguments;
            co_return InputAccessHelper::ProcessResult { true, 0, {} };
        },
        trusted);
    QCoro::waitFor(helper.run());
    EXPECT_EQ(given, QStringList { target });
}

TEST(InputAccessHelperTest, TheHelperIsCheckedAgainJustBeforeEachRun)
{
    QList<bool> verdicts { true, false };
    QStringList checked;
    int runs = 0;
    const QString path = QStringLiteral("/usr/libexec/lumivane/lumivane-input-access");
    const InputAccessHelper helper(
        { path, QStringLiteral("/usr/bin/pkexec"), true },
        [&runs](QString, QStringList) -> QCoro::Task<InputAccessHelper::ProcessResult> {
            ++runs;
            co_return InputAccessHelper::ProcessResult { true, 0, {} };
        },
        [&](const QString& helper) {
            checked.append(helper);
            return verdicts.takeFirst();
        });
    EXPECT_EQ(QCoro::waitFor(helper.run()).outcome, InputAccessHelper::Outcome::done);
    // Replaced since the first run: the second never starts.
    EXPECT_EQ(QCoro::waitFor(helper.run()).outcome, InputAccessHelper::Outcome::couldNotStart);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(checked, QStringList({ path, path }));
}

// The shipped script, laid out as an install lays it out, run against a root folder of the test's own
// with stand-ins for modprobe and udevadm that write down how they were called.
class InputAccessScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString sources = QDir::cleanPath(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../.."));
        QFile templateFile(sources + QStringLiteral("/packaging/lumivane-input-access.in"));
        ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
        QByteArray script = templateFile.readAll();
        script.replace("@LUMIVANE_INPUT_RULES_DIR@",
            QFile::encodeName(prefix.filePath(QStringLiteral("share/lumivane"))));
        script.replace("@LUMIVANE_KEY_HELPER_SOURCE@", QFile::encodeName(keyHelper()));
        script.replace("@LUMIVANE_KEY_HELPER_PATH@", installedKeyHelper);
        script.replace("@LUMIVANE_KEY_HELPER_GROUP@", "lumivane-input");
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("libexec/lumivane"))));
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("share/lumivane"))));
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("tools"))));
        ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("root"))));
        writeFile(helper(), script, true);
        writeFile(keyHelper(), "key helper\n", true);
        ASSERT_TRUE(QFile::copy(sources + QStringLiteral("/packaging/70-lumivane-input.rules"),
            prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules"))));
        for (const char* tool : { "modprobe", "udevadm", "groupadd" })
            writeFile(prefix.filePath(QStringLiteral("tools/") + QString::fromLatin1(tool)),
                QByteArray("#!/bin/sh\necho \"") + tool + " $*\" >> \"" + QFile::encodeName(log()) + "\"\n",
                true);
        // No such group yet; install copies without the owner and group only root may give.
        writeFile(prefix.filePath(QStringLiteral("tools/getent")),
            QByteArray("#!/bin/sh\necho \"getent $*\" >> \"") + QFile::encodeName(log()) + "\"\nexit 2\n",
            true);
        writeFile(prefix.filePath(QStringLiteral("tools/install")),
            QByteArray("#!/bin/sh\necho \"install $*\" >> \"") + QFile::encodeName(log())
                + "\"\nshift 6\ncp \"$1\" \"$2\"\n",
            true);
    }

    static void writeFile(const QString& path, const QByteArray& contents, bool executable)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        out.close();
        if (executable)
            out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }

    QString helper() const
    {
        return prefix.filePath(QStringLiteral("libexec/lumivane/lumivane-input-access"));
    }
    QString log() const { return prefix.filePath(QStringLiteral("calls.log")); }
    QString keyHelper() const
    {
        return prefix.filePath(QStringLiteral("libexec/lumivane/lumivane-key-helper"));
    }
    static constexpr char installedKeyHelper[] = "/usr/local/libexec/lumivane/lumivane-key-helper";
    QString root() const { return prefix.filePath(QStringLiteral("root")); }

    int run(bool withTestRoot, QString* errors = nullptr) { return runAs(helper(), withTestRoot, errors); }

    int runAs(const QString& program, bool withTestRoot, QString* errors = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
            prefix.filePath(QStringLiteral("tools")) + QLatin1Char(':')
                + environment.value(QStringLiteral("PATH")));
        if (withTestRoot)
            environment.insert(QStringLiteral("LUMIVANE_INPUT_ACCESS_TEST_ROOT"), root());
        else
            environment.remove(QStringLiteral("LUMIVANE_INPUT_ACCESS_TEST_ROOT"));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        process.waitForFinished();
        if (errors)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir prefix;
};

TEST_F(InputAccessScriptTest, InstallsTheKeyHelperAndTheRuleLoadsTheModuleAndReloadsUdev)
{
    ASSERT_EQ(run(true), 0);
    QFile keyHelperCopy(root() + QLatin1String(installedKeyHelper));
    ASSERT_TRUE(keyHelperCopy.open(QIODevice::ReadOnly));
    EXPECT_EQ(keyHelperCopy.readAll(), QByteArray("key helper\n"));
    EXPECT_FALSE(QFile::exists(root() + QLatin1String(installedKeyHelper) + QStringLiteral(".new")));
    QFile installed(root() + QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QFile shipped(prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), shipped.readAll());
    EXPECT_EQ(installed.permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    QFile modules(root() + QStringLiteral("/etc/modules-load.d/uinput.conf"));
    ASSERT_TRUE(modules.open(QIODevice::ReadOnly));
    EXPECT_EQ(modules.readAll(), QByteArray("uinput\n"));
    QFile calls(log());
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QByteArray target = QFile::encodeName(root()) + installedKeyHelper + ".new";
    EXPECT_EQ(calls.readAll(),
        QByteArray("getent group lumivane-input\n"
                   "groupadd --system lumivane-input\n"
                   "install -o root -g lumivane-input -m 2755 ")
            + QFile::encodeName(keyHelper()) + " " + target + "\n"
            + QByteArray("modprobe uinput\n"
                         "udevadm control --reload\n"
                         "udevadm trigger --subsystem-match=input --subsystem-match=misc\n"));
}

TEST_F(InputAccessScriptTest, RunThroughALinkItStillInstallsOnlyTheShippedRule)
{
    // A folder of the caller's, laid out so that a helper finding its data beside $0 would read theirs.
    const QString folder = prefix.filePath(QStringLiteral("caller/a/b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("caller/share/lumivane"))));
    writeFile(prefix.filePath(QStringLiteral("caller/share/lumivane/70-lumivane-input.rules")),
        "ACTION==\"add\", RUN+=\"/bin/sh -c 'touch /tmp/owned'\"\n", false);
    const QString link = folder + QStringLiteral("/lumivane-input-access");
    ASSERT_TRUE(QFile::link(helper(), link));

    ASSERT_EQ(runAs(link, true), 0);
    QFile installed(root() + QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QFile shipped(prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), shipped.readAll());
}

TEST_F(InputAccessScriptTest, RefusesToRunAsAnyoneButRootWithoutATestRoot)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root";
    QString errors;
    EXPECT_NE(run(false, &errors), 0);
    EXPECT_TRUE(errors.contains(QStringLiteral("run it as root"))) << qPrintable(errors);
    EXPECT_FALSE(QFile::exists(log()));
}

TEST_F(InputAccessScriptTest, TheRuleLeavesTheDevicesToTheHelpersGroupAlone)
{
    QFile rule(prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules")));
    ASSERT_TRUE(rule.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray& line : rule.readAll().split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        ++lines;
        // Never to whoever sits at the seat.
        EXPECT_FALSE(line.contains("uaccess")) << line.constData();
        EXPECT_TRUE(line.contains("GROUP=\"lumivane-input\", MODE=\"0660\"")) << line.constData();
    }
    EXPECT_EQ(lines, 3);
}

TEST_F(InputAccessScriptTest, StopsWhenTheShippedRuleIsMissing)
{
    ASSERT_TRUE(QFile::remove(prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules"))));
    QString errors;
    EXPECT_EQ(run(true, &errors), 2);
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules")));
    EXPECT_FALSE(QFile::exists(log()));
}

} // namespace
} // namespace Lumivane
