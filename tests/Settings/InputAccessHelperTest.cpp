#include "Settings/InputAccessHelper.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumivane {
namespace {

using Facts = InputAccessHelper::PathFacts;

// The defaults describe a file of root's that only root can write, so a case spells out just the
// owner or mode it is about. The last two values are the regular-file and directory flags.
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
    // A chain starts at the helper and goes up folder by folder to `/`; one bad entry spoils it.
    // In octal, 0775 holds the group's write bit (020) and 0757 that of others (002), while 0555
    // holds neither. The sticky bit in 01777 changes nothing about the 022 below it. A folder of
    // the user's further up also counts, since its owner can rename what is inside and put
    // something else there.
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
    // The empty chain matters too: chainOf() returns one for a file that does not exist, and that
    // must not pass for a chain without faults.
    for (const auto& c : cases)
        EXPECT_EQ(InputAccessHelper::onlyRootCanChange(c.chain), c.trusted) << c.what;
}

TEST(InputAccessHelperTest, ChainOfAFileInATemporaryFolderIsNotTrusted)
{
    // Run as an ordinary user, the folder is the user's own and that alone fails the chain. Run as
    // root it belongs to root, and the verdict then rests on the folders above it, such as a /tmp
    // that anyone can write.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("helper"));
    QFile helper(path);
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.close();
    const QList<Facts> chain = InputAccessHelper::chainOf(path);
    ASSERT_FALSE(chain.isEmpty());
    // Compared with the canonical path because the temporary folder may itself be reached through
    // a link, and the chain has to describe the real file.
    EXPECT_EQ(chain.constFirst().path, QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(chain.constFirst().regularFile);
    EXPECT_EQ(chain.constLast().path, QStringLiteral("/"));
    EXPECT_TRUE(chain.constLast().directory);
    EXPECT_FALSE(InputAccessHelper::onlyRootCanChange(chain));
    EXPECT_TRUE(InputAccessHelper::chainOf(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(InputAccessHelperTest, RunsPkexecWithTheHelperAloneAndReadsItsAnswer)
{
    // pkexec reports its own endings as 126 (the user closed the dialog) and 127 (not authorized),
    // so these two are kept apart from the exit codes of the script, such as 2 for a missing rule.
    // In the last case the process never started, and its exit code of 0 must not be read as
    // success.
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
        // The runner is a coroutine lambda: its captures live in the lambda object, not in the
        // coroutine, so that object and `runs` have to outlast the task. They do, as waitFor()
        // ends the run inside the loop body.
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
        // Surrounding white space is dropped: `rule missing` followed by a newline arrives as
        // `rule missing`.
        EXPECT_EQ(result.errorOutput, c.process.errorOutput.trimmed());
        // Has to stop the test on failure, since constFirst() below must not be called on an empty
        // list.
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.constFirst().first, QStringLiteral("/usr/bin/pkexec"));
        // The helper's path is the only argument, with no options for pkexec or for the helper.
        EXPECT_EQ(runs.constFirst().second,
            QStringList { QStringLiteral("/usr/libexec/lumivane/lumivane-input-access") });
    }
}

TEST(InputAccessHelperTest, NothingRunsUnlessTheHelperIsReady)
{
    // A location holds the helper's path, pkexec's path and whether only root can change the
    // helper. The cases take away one of these at a time; with no helper found the flag is false
    // as well, and the state still has to say noHelper and not notProtected.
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
        // run() is called in the unready states too, so the refusal has to come from run() itself
        // and not from a caller that asked state() first. The check passed in agrees to
        // everything, which leaves the location as the only ground for refusing.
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
    // Resolved in full because /bin/sh is often a link, in a folder that may be a link too; where
    // /bin leads to /usr/bin and sh to dash, this gives /usr/bin/dash. locateAt() has to arrive at
    // the same path.
    const QString target = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    ASSERT_TRUE(QFile::link(target, link));

    const InputAccessHelper::Location location
        = InputAccessHelper::locateAt(link, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(location.helper, target);
    // Compared with a fresh verdict on the target and not with `true`, since the owners and modes
    // around /bin/sh are those of the machine running the test.
    EXPECT_EQ(
        location.protectedHelper, InputAccessHelper::onlyRootCanChange(InputAccessHelper::chainOf(target)));
    // The link itself is never taken for the helper, whatever it points at.
    EXPECT_FALSE(InputAccessHelper::rootOnly()(link));

    QStringList given;
    // The flag is set to true here, whatever the machine's verdict above was, so that the run goes
    // ahead and shows which path pkexec is given.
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
    // One answer for each run: the first is allowed, the second refused. The list is used up after
    // two checks, so a run must ask no more than once.
    QList<bool> verdicts { true, false };
    QStringList checked;
    int runs = 0;
    const QString path = QStringLiteral("/usr/libexec/lumivane/lumivane-input-access");
    // The location says `true` throughout, as it was judged when the helper was found. What stops
    // the second run is therefore the check made at that moment.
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
    // Both runs asked, each once and about the full path, although only the first went on to start
    // the process.
    EXPECT_EQ(checked, QStringList({ path, path }));
}

// The shipped script, laid out as an install lays it out, run against a root folder of the test's own
// with stand-ins for the system's tools that write down how they were called. The group and account
// tools read and write files of the test's (db/group, db/passwd) in place of the system's. The search
// path holds those and the few plain tools the script uses, nothing else, so that no tool of the machine
// running the test takes part.
class InputAccessScriptTest : public testing::Test
{
protected:
    // Builds a small install under `prefix`: libexec and share hold the shipped files, tools
    // becomes the whole search path, root stands for the system's `/`, and db holds the account
    // files. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        const QString sources = QDir::cleanPath(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../.."));
        QFile templateFile(sources + QStringLiteral("/packaging/lumivane-input-access.in"));
        ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
        QByteArray script = templateFile.readAll();
        // Fills in what the build would. The rule's folder and the helper's source point into the
        // temporary prefix, while the installed helper's path stays the real absolute one; the
        // script puts the test root in front of it when it runs.
        script.replace("@LUMIVANE_INPUT_RULES_DIR@",
            QFile::encodeName(prefix.filePath(QStringLiteral("share/lumivane"))));
        script.replace("@LUMIVANE_KEY_HELPER_SOURCE@", QFile::encodeName(keyHelper()));
        script.replace("@LUMIVANE_KEY_HELPER_PATH@", installedKeyHelper);
        script.replace("@LUMIVANE_KEY_HELPER_GROUP@", "lumivane-input");
        // As an install leaves them, whatever the test's umask.
        ASSERT_TRUE(setMode(prefix.path(), 0755));
        for (const char* folder :
            { "libexec", "libexec/lumivane", "share", "share/lumivane", "tools", "root", "db" }) {
            ASSERT_TRUE(QDir().mkpath(prefix.filePath(QLatin1String(folder))));
            ASSERT_TRUE(setMode(prefix.filePath(QLatin1String(folder)), 0755));
        }
        writeFile(helper(), script, true);
        writeFile(keyHelper(), "key helper\n", true);
        QFile shippedRule(sources + QStringLiteral("/packaging/70-lumivane-input.rules"));
        ASSERT_TRUE(shippedRule.open(QIODevice::ReadOnly));
        writeFile(rule(), shippedRule.readAll(), false);
        // Empty files mean that neither the group nor the account exists yet, so a test that
        // writes nothing else sees a first install.
        for (const char* name : { "group", "passwd", "gshadow", "shadow" })
            writeFile(database(QLatin1String(name)), {}, false);

        const QByteArray db = QFile::encodeName(prefix.filePath(QStringLiteral("db")));
        // These only log their call; their exit code is that of the logging echo, so they succeed.
        for (const char* tool : { "modprobe", "udevadm", "setfacl" })
            writeTool(tool, "");
        // With one argument the whole file is printed, with two only the entry of that name:
        // `getent group lumivane-input` looks for a line starting with `lumivane-input:`. Like the
        // real tool it exits with 2 when there is none, which is how the script learns that it has
        // to make the group or account.
        writeTool("getent",
            "if [ $# -eq 1 ]; then cat \"" + db + "/$1\"; exit 0; fi\n" + "grep \"^$2:\" \"" + db
                + "/$1\" || exit 2\n");
        // The empty loop leaves the last argument in `name`, which is the group's name after the
        // options. The new group gets the test user's own group id, so files the test creates
        // count as belonging to the helper's group; the setfacl test depends on that.
        writeTool("groupadd", "for name; do :; done\necho \"$name:x:$(id -g):\" >> \"" + db + "/group\"\n");
        writeTool("useradd",
            "for name; do :; done\n"
            "echo \"$name:x:$(id -u):$(id -g)::/nonexistent:/usr/sbin/nologin\" >> \""
                + db + "/passwd\"\n");
        // Copies without the owner and group only root may give.
        writeTool("install", "shift 6\ncp \"$1\" \"$2\"\n");
        for (const char* plain : { "awk", "cat", "chmod", "cp", "cut", "dirname", "grep", "id", "mkdir", "mv",
                 "readlink", "sed", "stat", "tail" }) {
            const QString found = QStandardPaths::findExecutable(QLatin1String(plain));
            ASSERT_FALSE(found.isEmpty()) << plain;
            ASSERT_TRUE(QFile::link(found, tool(plain)));
        }
    }

    static bool setMode(const QString& path, mode_t mode)
    {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    }

    // Truncates what is there, so tests also use it to reset a file between runs. It makes no
    // folders. A failed ASSERT returns from this function only: the test is marked as failed, but
    // the caller goes on.
    static void writeFile(const QString& path, const QByteArray& contents, bool executable)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(contents);
        out.close();
        ASSERT_TRUE(setMode(path, executable ? 0755 : 0644));
    }

    // A stand-in that writes down its call, then runs `body`.
    void writeTool(const char* name, const QByteArray& body)
    {
        // The call is appended, so the log keeps the order across tools and across runs of the
        // script. The arguments are joined with single spaces, as in `modprobe uinput`.
        writeFile(tool(name),
            QByteArray("#!/bin/sh\necho \"") + name + " $*\" >> \"" + QFile::encodeName(log()) + "\"\n"
                + body,
            true);
    }

    QString tool(const char* name) const
    {
        return prefix.filePath(QStringLiteral("tools/") + QLatin1String(name));
    }
    QString database(const QString& name) const { return prefix.filePath(QStringLiteral("db/") + name); }

    QString helper() const
    {
        return prefix.filePath(QStringLiteral("libexec/lumivane/lumivane-input-access"));
    }
    QString log() const { return prefix.filePath(QStringLiteral("calls.log")); }
    QByteArray calls() const
    {
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString keyHelper() const
    {
        return prefix.filePath(QStringLiteral("libexec/lumivane/lumivane-key-helper"));
    }
    QString rule() const { return prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules")); }
    QString installedRule() const
    {
        return root() + QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules");
    }
    // The absolute path as the script knows it. Put after root() it names the copy the test looks
    // for; the bare path on the machine is not touched.
    static constexpr char installedKeyHelper[] = "/usr/local/libexec/lumivane/lumivane-key-helper";
    QString root() const { return prefix.filePath(QStringLiteral("root")); }

    int run(bool withTestRoot, QString* errors = nullptr) { return runAs(helper(), withTestRoot, errors); }

    // Runs a program without arguments, as the pkexec test above expects it, and returns its exit
    // code, or -1 if it crashed, which no test takes for one of the script's codes. The caller may
    // name a link to the script here.
    int runAs(const QString& program, bool withTestRoot, QString* errors = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), prefix.filePath(QStringLiteral("tools")));
        // The variable is also removed when it is not wanted, since one left in the environment of
        // whoever runs the tests would otherwise give the script a test root.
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

    // googletest makes a new fixture for each test, so every test has its own folder, deleted with
    // everything in it at the end.
    QTemporaryDir prefix;
};

TEST_F(InputAccessScriptTest, InstallsTheKeyHelperAndTheRuleLoadsTheModuleAndReloadsUdev)
{
    ASSERT_EQ(run(true), 0);
    QFile keyHelperCopy(root() + QLatin1String(installedKeyHelper));
    ASSERT_TRUE(keyHelperCopy.open(QIODevice::ReadOnly));
    EXPECT_EQ(keyHelperCopy.readAll(), QByteArray("key helper\n"));
    // mv is the plain tool and leaves no line in the log, so the rename shows only in the files:
    // the final path is there and the `.new` one is gone.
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
    const QByteArray target = QFile::encodeName(root()) + installedKeyHelper + ".new";
    EXPECT_EQ(calls(),
        QByteArray("getent group lumivane-input\n"
                   "getent passwd lumivane-input\n"
                   "groupadd --system lumivane-input\n"
                   "useradd --system --gid lumivane-input --no-create-home --home-dir /nonexistent "
                   "--shell /usr/sbin/nologin lumivane-input\n"
                   "install -o root -g lumivane-input -m 6755 ")
            + QFile::encodeName(QFileInfo(keyHelper()).canonicalFilePath()) + " " + target + "\n"
            + QByteArray("modprobe uinput\n"
                         "udevadm control --reload\n"
                         "udevadm trigger --subsystem-match=input --subsystem-match=misc\n"
                         "udevadm settle\n"
                         "getent group lumivane-input\n"));
}

// Root installs nothing that anyone else could have changed: a file, or a folder on its way down from /,
// that is writable by its group or others, or not root's (the test's user here), stops the install
// before anything is made, and says which and why.
TEST_F(InputAccessScriptTest, RefusesToInstallFromAFileOrFolderOthersCouldChange)
{
    // A folder of another's, such as a group-writable /usr/local/share, holding a rule that runs a program.
    const QString planted = prefix.filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QDir().mkpath(planted));
    writeFile(planted + QStringLiteral("/70-lumivane-input.rules"),
        "RUN+=\"/bin/sh -c 'touch /tmp/owned'\"\n", false);
    // Only the folder is at fault, the rule in it has mode 0644. That is enough, since whoever can
    // write the folder can swap the file.
    ASSERT_TRUE(setMode(planted, 0775));
    // The cases share one install, so `restore` puts the mode back after each; otherwise the next
    // case could be refused for the fault of the one before. `named` is the path the message has
    // to blame.
    const struct
    {
        const char* what;
        QString path;
        mode_t mode;
        mode_t restore;
        QString named;
    } cases[] = {
        { "the rule's folder writable by its group", prefix.filePath(QStringLiteral("share/lumivane")), 0775,
            0755, prefix.filePath(QStringLiteral("share/lumivane")) },
        { "a folder above the rule writable by others", prefix.filePath(QStringLiteral("share")), 0757, 0755,
            prefix.filePath(QStringLiteral("share")) },
        { "the rule writable by its group", rule(), 0664, 0644, rule() },
        { "the key helper's folder writable by its group",
            prefix.filePath(QStringLiteral("libexec/lumivane")), 0775, 0755,
            prefix.filePath(QStringLiteral("libexec/lumivane")) },
        { "the key helper writable by others", keyHelper(), 0757, 0755, keyHelper() },
        { "the prefix writable by its group", prefix.path(), 0775, 0755, prefix.path() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(setMode(c.path, c.mode));
        QString errors;
        // 3 is the script's code for a refusal, as opposed to 2 for a missing rule.
        EXPECT_EQ(run(true, &errors), 3);
        ASSERT_TRUE(setMode(c.path, c.restore));
        EXPECT_TRUE(errors.contains(c.named + QStringLiteral(" can be changed by its group or by others")))
            << qPrintable(errors);
        // Not even a getent call is logged: the files are judged before the accounts are looked
        // at.
        EXPECT_EQ(calls(), QByteArray());
        EXPECT_FALSE(QFile::exists(installedRule()));
    }

    // A link to the planted rule is followed to it and refused there.
    ASSERT_TRUE(QFile::remove(rule()));
    ASSERT_TRUE(QFile::link(planted + QStringLiteral("/70-lumivane-input.rules"), rule()));
    QString errors;
    EXPECT_EQ(run(true, &errors), 3);
    // The message names the planted folder and not the link, which shows that the script judged
    // the place the link leads to.
    EXPECT_TRUE(errors.contains(planted + QStringLiteral(" can be changed"))) << qPrintable(errors);
    EXPECT_FALSE(QFile::exists(installedRule()));

    // Only root can give a file to another user, so the rest is left out for anyone else.
    if (::geteuid() != 0)
        return;
    // Of another user, though no one else may write to it.
    ASSERT_TRUE(QFile::remove(rule()));
    // The link was removed just above; written through it, this would have changed the planted
    // file instead of making a new rule.
    writeFile(rule(), "rule\n", false);
    // The user id after the test's own, so 1 when run as root; -1 leaves the group as it is.
    ASSERT_EQ(::chown(QFile::encodeName(rule()).constData(), ::getuid() + 1, uid_t(-1)), 0);
    EXPECT_EQ(run(true, &errors), 3);
    EXPECT_TRUE(errors.contains(rule() + QStringLiteral(" belongs to user"))) << qPrintable(errors);
    EXPECT_FALSE(QFile::exists(installedRule()));
}

// A group or account of the helper's name that is there already is taken over only as a system install
// would have made it: otherwise someone already in the group, or anyone who could join it or become the
// account, would open the keyboards or stop the helpers themselves.
TEST_F(InputAccessScriptTest, RefusesAGroupOrAccountOfTheNameThatIsNotTheSystemsOwn)
{
    // The fields are name, password, group id and members; an account has name, password, user id,
    // group id, comment, home and shell. An `x` as password sends to the shadow file. Ids 990 and
    // 991 lie within 100 to 999, the range used when login.defs sets none.
    const QByteArray group = "lumivane-input:x:990:\n";
    const QByteArray account = "lumivane-input:x:991:990::/nonexistent:/usr/sbin/nologin\n";
    const QByteArray groupLocked = "lumivane-input:!::\n";
    const QByteArray accountLocked = "lumivane-input:!:19000:0:99999:7:::\n";
    // A case is meant to fail for one reason, so it supplies valid entries for what it is not
    // about, such as a locked shadow entry beside a bad shell. Limits missing from login.defs keep
    // their defaults: with SYS_UID_MIN 201 alone the range is 201 to 999, and id 150, fine under
    // the default, is refused.
    const struct
    {
        const char* what;
        QByteArray group;
        QByteArray passwd;
        QByteArray loginDefs;
        QString why;
        QByteArray gshadow = {};
        QByteArray shadow = {};
    } refused[] = {
        { "a group with a member", "lumivane-input:x:990:alice\n", {}, {},
            QStringLiteral("the group lumivane-input exists and has members (alice)") },
        { "a group with members and the account", "lumivane-input:x:990:alice,bob\n", account, {},
            QStringLiteral("has members (alice,bob)") },
        { "a group that is a user's own", group, "alice:x:1000:990::/home/alice:/bin/sh\n" + account, {},
            QStringLiteral("is the group of the accounts alice") },
        { "a user's group", "lumivane-input:x:1001:\n", {}, {},
            QStringLiteral("exists with id 1001, which is not a system group's (100 to 999)") },
        { "a group above the system's range as login.defs sets it", group, {},
            "# system groups\nSYS_GID_MIN   201\nSYS_GID_MAX   499\n",
            QStringLiteral("exists with id 990, which is not a system group's (201 to 499)") },
        { "a group whose id another group with a member shares",
            "users:x:100:\n" + group + "input2:x:990:alice\n", {}, {},
            QStringLiteral("the group lumivane-input exists with id 990, which the groups input2 have too") },
        { "a group whose id two other groups share", group + "a:x:990:\nb:x:990:\n", {}, {},
            QStringLiteral("which the groups a,b have too") },
        { "a group with a password in gshadow", group, {}, {},
            QStringLiteral(
                "the group lumivane-input exists and has a password, with which anyone would join it"),
            "lumivane-input:$6$salt$hash::\n" },
        { "a group with a password in the group file and none in gshadow",
            "lumivane-input:$6$salt$hash:990:\n", {}, {}, QStringLiteral("exists and has a password") },
        { "a user's account", group, "lumivane-input:x:1002:990::/nonexistent:/usr/sbin/nologin\n", {},
            QStringLiteral("the account lumivane-input exists with id 1002, which is not a system account's "
                           "(100 to 999)") },
        { "an account below the system's range as login.defs sets it", group,
            "lumivane-input:x:150:990::/nonexistent:/usr/sbin/nologin\n", "SYS_UID_MIN\t201\n",
            QStringLiteral("exists with id 150, which is not a system account's (201 to 999)"), {},
            accountLocked },
        { "an account with root's id", group, "lumivane-input:x:0:990::/nonexistent:/usr/sbin/nologin\n", {},
            QStringLiteral("exists with id 0, which is not a system account's (100 to 999)"), {},
            accountLocked },
        { "an account of another group", "lumivane-input:x:990:\nusers:x:100:\n",
            "lumivane-input:x:991:100::/nonexistent:/usr/sbin/nologin\n", {},
            QStringLiteral(
                "the account lumivane-input exists with group id 100, not the group lumivane-input") },
        { "an account without the group", {}, "lumivane-input:x:991:100::/nonexistent:/usr/sbin/nologin\n",
            {}, QStringLiteral("not the group lumivane-input") },
        { "an account with a login shell", group, "lumivane-input:x:991:990::/nonexistent:/bin/bash\n", {},
            QStringLiteral(
                "the account lumivane-input exists with the login shell '/bin/bash', with which one "
                "could log in as it"),
            {}, accountLocked },
        { "an account whose empty shell is the default one", group,
            "lumivane-input:x:991:990::/nonexistent:\n", {}, QStringLiteral("with the login shell ''"), {},
            accountLocked },
        { "an account with a password", group, account, {},
            QStringLiteral(
                "the account lumivane-input exists with a password that is not locked, or with none "
                "at all, with which one could log in as it (su)"),
            {}, "lumivane-input:$y$j9T$salt$hash:19000:0:99999:7:::\n" },
        { "an account with an empty password", group, account, {},
            QStringLiteral("a password that is not locked"), {}, "lumivane-input::19000:0:99999:7:::\n" },
        { "an account with a password in the passwd file and none in shadow", group,
            "lumivane-input:$6$salt$hash:991:990::/nonexistent:/usr/sbin/nologin\n", {},
            QStringLiteral("a password that is not locked") },
        { "an account that sends to a shadow entry that is not there", group, account, {},
            QStringLiteral("exists with its password in /etc/shadow, which has no entry for it") },
    };
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/etc")));
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // All five files are written anew in each round, with empty contents where a case gives
        // none, so nothing of the previous case remains.
        writeFile(database(QStringLiteral("group")), c.group, false);
        writeFile(database(QStringLiteral("passwd")), c.passwd, false);
        writeFile(database(QStringLiteral("gshadow")), c.gshadow, false);
        writeFile(database(QStringLiteral("shadow")), c.shadow, false);
        writeFile(root() + QStringLiteral("/etc/login.defs"), c.loginDefs, false);
        ASSERT_TRUE(QFile::remove(log()) || !QFile::exists(log()));
        QString errors;
        EXPECT_EQ(run(true, &errors), 3);
        EXPECT_TRUE(errors.contains(c.why)) << qPrintable(errors);
        // Lookups with getent are expected by now; what must be missing is any call that makes or
        // installs something.
        EXPECT_FALSE(
            calls().contains("groupadd") || calls().contains("useradd") || calls().contains("install"))
            << calls().constData();
        EXPECT_FALSE(QFile::exists(installedRule()));
        EXPECT_FALSE(QFile::exists(root() + QLatin1String(installedKeyHelper)));
    }

    // As an earlier install made them, or locked by hand: taken over, nothing made again. A password field
    // that starts with "!" or "*" matches no password; a group's empty one lets in only its members.
    const struct
    {
        // In the case without shadow files the lock stands in the password field itself, so no
        // shadow entry is needed. In the last case group id 201 equals the lower limit and account
        // id 499 both limits at once, so the limits themselves belong to the range.
        const char* what;
        QByteArray group;
        QByteArray passwd;
        QByteArray loginDefs;
        QByteArray gshadow;
        QByteArray shadow;
    } accepted[] = {
        { "as useradd and groupadd make them", group, account, {}, groupLocked, accountLocked },
        { "locked with passwd -l", group, account, {}, groupLocked,
            "lumivane-input:!$y$j9T$salt$hash:19000:0:99999:7:::\n" },
        { "starred, with /bin/false", group, "lumivane-input:x:991:990::/:/bin/false\n", {},
            "lumivane-input:*::\n", "lumivane-input:*:19000::::::\n" },
        { "a group password removed with gpasswd -r", group, account, {}, "lumivane-input:::\n",
            "lumivane-input:!!:19000::::::\n" },
        { "without shadow files, locked in place", "lumivane-input:!:990:\n",
            "lumivane-input:*:991:990::/nonexistent:/sbin/nologin\n", {}, {}, {} },
        { "at the edges of the ranges login.defs sets", "lumivane-input:x:201:\n",
            "lumivane-input:x:499:201::/nonexistent:/usr/sbin/nologin\n",
            "SYS_GID_MIN 201\nSYS_UID_MAX 499\nSYS_UID_MIN 499\n", groupLocked, accountLocked },
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.what);
        writeFile(database(QStringLiteral("group")), c.group, false);
        writeFile(database(QStringLiteral("passwd")), c.passwd, false);
        writeFile(database(QStringLiteral("gshadow")), c.gshadow, false);
        writeFile(database(QStringLiteral("shadow")), c.shadow, false);
        writeFile(root() + QStringLiteral("/etc/login.defs"), c.loginDefs, false);
        ASSERT_TRUE(QFile::remove(log()) || !QFile::exists(log()));
        QString errors;
        ASSERT_EQ(run(true, &errors), 0) << qPrintable(errors);
        EXPECT_FALSE(calls().contains("groupadd") || calls().contains("useradd")) << calls().constData();
        // Finding the group and account ready skips only their making; the key helper is installed
        // all the same.
        EXPECT_TRUE(calls().contains("install -o root -g lumivane-input -m 6755 ")) << calls().constData();
        EXPECT_TRUE(QFile::exists(installedRule()));
    }
}

// The earlier rule had udev give the user at the seat an access list entry on the keyboards and uinput,
// which outlives the rule: it is cleared on each device the new rule gives the helper's group, or, with no
// tool to clear it, the install says that it stays until a restart.
TEST_F(InputAccessScriptTest, TakesBackTheAccessTheEarlierRuleGaveTheSeatsUser)
{
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/dev/input")));
    for (const char* device : { "/dev/uinput", "/dev/input/event0", "/dev/input/event3", "/dev/input/mice" })
        writeFile(root() + QLatin1String(device), {}, false);
    // Root can give event3 to another group, and then it has to be left alone. An ordinary user
    // cannot, so for them event3 is expected to be cleared as well.
    const bool otherGroup = ::geteuid() == 0;
    if (otherGroup) {
        const QByteArray event3 = QFile::encodeName(root() + QStringLiteral("/dev/input/event3"));
        ASSERT_EQ(::chown(event3.constData(), uid_t(-1), ::getgid() + 1), 0);
    }
    QString errors;
    ASSERT_EQ(run(true, &errors), 0);
    const QByteArray devices = QFile::encodeName(root()) + "/dev/";
    QByteArray cleared = "setfacl -b -- " + devices + "uinput\nsetfacl -b -- " + devices + "input/event0\n";
    if (!otherGroup)
        cleared += "setfacl -b -- " + devices + "input/event3\n";
    // The clearing has to follow `udevadm settle`: devices are picked by their group, and before
    // udev is done they may still have the old one.
    EXPECT_TRUE(calls().endsWith("udevadm settle\ngetent group lumivane-input\n" + cleared))
        << calls().constData();
    EXPECT_FALSE(errors.contains(QStringLiteral("restart"))) << qPrintable(errors);

    // Again on a fresh system without setfacl.
    ASSERT_TRUE(QFile::remove(tool("setfacl")));
    ASSERT_TRUE(QFile::remove(log()));
    writeFile(database(QStringLiteral("group")), {}, false);
    writeFile(database(QStringLiteral("passwd")), {}, false);
    ASSERT_EQ(run(true, &errors), 0);
    EXPECT_FALSE(calls().contains("setfacl")) << calls().constData();
    // A missing setfacl is no failure: the run above still ended with 0 and only tells the user
    // what remains.
    EXPECT_TRUE(errors.contains(QStringLiteral("setfacl is missing, so the access the earlier rule gave the "
                                               "user at the seat stays until the next restart")))
        << qPrintable(errors);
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
    // The planted rule has other contents, so equal bytes show that the shipped one was taken.
    EXPECT_EQ(installed.readAll(), shipped.readAll());
}

TEST_F(InputAccessScriptTest, RefusesToRunAsAnyoneButRootWithoutATestRoot)
{
    // For root the script would not stop at this point, so there would be nothing to test.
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
        // Also skips the empty piece that split() leaves after the final newline.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        ++lines;
        // Never to whoever sits at the seat.
        EXPECT_FALSE(line.contains("uaccess")) << line.constData();
        // Group and mode have to stand together on each rule line; 0660 gives the group reading
        // and writing and everyone else nothing.
        EXPECT_TRUE(line.contains("GROUP=\"lumivane-input\", MODE=\"0660\"")) << line.constData();
    }
    // Without the count, a file holding only comments would pass the loop unchecked. A rule line
    // added or removed has to be matched here.
    EXPECT_EQ(lines, 3);
}

TEST_F(InputAccessScriptTest, StopsWhenTheShippedRuleIsMissing)
{
    ASSERT_TRUE(QFile::remove(prefix.filePath(QStringLiteral("share/lumivane/70-lumivane-input.rules"))));
    QString errors;
    // A code of its own, apart from the 3 of a refusal. InputAccessHelper reports it as `failed`,
    // as the pkexec test above shows.
    EXPECT_EQ(run(true, &errors), 2);
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/etc/udev/rules.d/70-lumivane-input.rules")));
    EXPECT_FALSE(QFile::exists(log()));
}

} // namespace
} // namespace Lumivane
