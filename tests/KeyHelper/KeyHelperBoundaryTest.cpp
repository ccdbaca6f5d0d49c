// The installed helper against the new rule's modes and groups: the built program, copied and given the
// owner, group and mode the input-access install gives it, runs as a user of the test's choosing in a
// mount namespace of its own, where /dev is a folder of stand-ins with the rule's modes and groups, the
// user and group lists name the helper's account, and the system bus is a private one with a mock logind.

#include "KeyHelper/KeyHelperProtocol.h"
#include "UniqueFd.h"
#include "common/Login1Names.h"
#include "common/PrivateBus.h"

#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::KeyHelperProtocol;
using namespace Lumivane::Testing;

namespace {

using Lumivane::Testing::logind;
using Lumivane::Testing::logindPath;
using Lumivane::Testing::managerInterface;
// A group nobody on the machine has: permissions are checked by number.
constexpr gid_t inputGroup = 48612;
// What the input-access install gives the helper: root's, in the devices' group, set-user-id and
// set-group-id. Kept here in one place rather than read from the install script, which changes in step.
constexpr uid_t helperOwner = 0;
constexpr mode_t helperMode = 06755;

// What the shipped rule gives the devices it names: the mode, and the group by name.
struct RuleGrant
{
    QString group;
    mode_t mode = 0;
};

std::optional<RuleGrant> ruleGrant(const QString& kernelName)
{
    QFile rule(QStringLiteral(LUMIVANE_SOURCE_DIR "/packaging/70-lumivane-input.rules"));
    if (!rule.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression grant(QStringLiteral("GROUP=\"([^\"]+)\", MODE=\"([0-7]+)\""));
    for (const QByteArray& line : rule.readAll().split('\n')) {
        if (line.startsWith('#') || !line.contains("KERNEL==\"" + kernelName.toUtf8() + "\"")
            || line.contains("uaccess"))
            continue;
        const auto match = grant.match(QString::fromUtf8(line));
        if (match.hasMatch())
            return RuleGrant { match.captured(1), mode_t(match.captured(2).toUInt(nullptr, 8)) };
    }
    return std::nullopt;
}

// The machine's list of users or groups with the helper's account, and no other entry of its name, added.
QByteArray withAccount(const char* list, const QByteArray& entry)
{
    QFile file(QString::fromLatin1(list));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray name = entry.left(entry.indexOf(':') + 1);
    QByteArray lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith(name))
            lines += line + '\n';
    }
    return lines + entry + '\n';
}

// A child that can unshare its mounts, as the tests' children must.
bool mountNamespacesWork()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

class KeyHelperBoundaryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "making files of another owner and group and dropping to another user need root";
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        if (!mountNamespacesWork())
            GTEST_SKIP() << "this machine gives no mount namespaces";
        // A user the bus knows, as the system bus accepts only those.
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0)
            GTEST_SKIP() << "this machine has no user nobody";
        testUser = nobody->pw_uid;
        // The helper's account stands in for a user the bus knows, with the devices' group as its own.
        const passwd* daemon = ::getpwnam("daemon");
        if (!daemon || daemon->pw_uid == 0 || daemon->pw_uid == testUser)
            GTEST_SKIP() << "this machine has no user daemon";
        accountUser = daemon->pw_uid;
        const auto input = ruleGrant(QStringLiteral("event*"));
        const auto uinput = ruleGrant(QStringLiteral("uinput"));
        ASSERT_TRUE(input && uinput) << "the rule changed its form";
        ASSERT_EQ(input->group, uinput->group);

        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        makeFolder(QStringLiteral("dev/input"));
        makeFolder(QStringLiteral("run/dbus"));
        makeFolder(QStringLiteral("run/udev/data"));
        makeFolder(QStringLiteral("bin"));
        makeFolder(QStringLiteral("etc"));
        makeFile(QStringLiteral("dev/input/event0"), 0, inputGroup, input->mode);
        makeFile(QStringLiteral("dev/uinput"), 0, inputGroup, uinput->mode);
        // Where the machine's own /dev/null is put in each child.
        makeFile(QStringLiteral("dev/null"), 0, 0, 0666);
        // udev's record of the keyboard, at the seat no rule gave: the stand-in's device number is 0:0.
        makeList(QStringLiteral("run/udev/data/c0:0"), "I:1234\nE:ID_INPUT=1\nE:ID_INPUT_KEY=1\n");
        makeFile(QStringLiteral("run/dbus/system_bus_socket"), 0, 0, 0644);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(LUMIVANE_KEY_HELPER_EXECUTABLE), path("bin/lumivane-key-helper")));
        setOwner(QStringLiteral("bin/lumivane-key-helper"), helperOwner, inputGroup, helperMode);
        const QByteArray account(LUMIVANE_KEY_HELPER_ACCOUNT);
        makeList(QStringLiteral("etc/passwd"),
            withAccount("/etc/passwd",
                account + ":x:" + QByteArray::number(accountUser) + ':' + QByteArray::number(inputGroup)
                    + "::/nonexistent:/usr/sbin/nologin"));
        makeList(QStringLiteral("etc/group"),
            withAccount("/etc/group", account + ":x:" + QByteArray::number(inputGroup) + ':'));

        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        busSocket
            = QFile::encodeName(bus.address().section(QStringLiteral("unix:path="), 1).section(',', 0, 0));
        // The system bus lets every user connect.
        ASSERT_EQ(::chmod(busSocket.constData(), 0666), 0);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();

        watches = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        ASSERT_TRUE(watches.isValid());
        eventWatch = ::inotify_add_watch(watches.get(), path("dev/input/event0").constData(), IN_OPEN);
        uinputWatch = ::inotify_add_watch(watches.get(), path("dev/uinput").constData(), IN_OPEN);
        ASSERT_GE(eventWatch, 0);
        ASSERT_GE(uinputWatch, 0);
    }

    QByteArray path(const char* relative) const
    {
        return QFile::encodeName(folder.filePath(QLatin1String(relative)));
    }

    void makeFolder(const QString& relative)
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(relative));
        ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath(relative)).constData(), 0755), 0);
    }

    void makeFile(const QString& relative, uid_t owner, gid_t group, mode_t mode)
    {
        QFile file(folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        setOwner(relative, owner, group, mode);
    }

    void makeList(const QString& relative, const QByteArray& lines)
    {
        ASSERT_FALSE(lines.isEmpty());
        QFile file(folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(lines), lines.size());
        file.close();
        setOwner(relative, 0, 0, 0644);
    }

    void setOwner(const QString& relative, uid_t owner, gid_t group, mode_t mode)
    {
        const QByteArray file = QFile::encodeName(folder.filePath(relative));
        ASSERT_EQ(::chown(file.constData(), owner, group), 0);
        // After chown, which clears the set-group-id bit.
        ASSERT_EQ(::chmod(file.constData(), mode), 0);
    }

    void addSession(uid_t uid, bool active)
    {
        ASSERT_EQ(bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                         { QStringLiteral("c1"), QStringLiteral("seat0"), uint(uid), QStringLiteral("tester"),
                             active })
                      .type(),
            QDBusMessage::ReplyMessage);
        ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
            QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = '/org/freedesktop/login1/session/c1'")));
    }

    // In a child: the private /dev, user and group lists and system bus in place of the machine's, then
    // the test user without any group of its own but its user number. Only system calls: the parent has
    // threads.
    struct Prepared
    {
        QByteArray dev, null, run, socket, passwd, group;
    };
    Prepared prepared() const
    {
        return { path("dev"), path("dev/null"), path("run"), busSocket, path("etc/passwd"),
            path("etc/group") };
    }

    static bool enterAsTestUser(const Prepared& p, uid_t testUser)
    {
        return ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("/dev/null", p.null.constData(), nullptr, MS_BIND, nullptr) == 0
            && ::mount(p.dev.constData(), "/dev", nullptr, MS_BIND | MS_REC, nullptr) == 0
            && ::mount(p.run.constData(), "/run", nullptr, MS_BIND, nullptr) == 0
            && ::mount(p.socket.constData(), "/run/dbus/system_bus_socket", nullptr, MS_BIND, nullptr) == 0
            && ::mount(p.passwd.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0
            && ::mount(p.group.constData(), "/etc/group", nullptr, MS_BIND, nullptr) == 0
            && ::syscall(SYS_setgroups, 0, nullptr) == 0
            && ::syscall(SYS_setresgid, testUser, testUser, testUser) == 0
            && ::syscall(SYS_setresuid, testUser, testUser, testUser) == 0;
    }

    // The files opened since the last call, by watch.
    std::vector<int> opened()
    {
        std::vector<int> seen;
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(watches.get(), buffer, sizeof(buffer))) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                seen.push_back(event->wd);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

    struct HelperRun
    {
        std::optional<Report> first;
        // As waitpid() gives it, for the test's messages.
        int status = 0;
    };

    // The socket the helper is given as standard input.
    enum class CallerSocket
    {
        // A socket pair of the test user, as the protocol needs.
        callers,
        // A stream socket pair of the test user.
        callersStream,
        // A socket pair made by another user (root).
        anotherUsers,
    };

    struct StartedHelper
    {
        pid_t pid = -1;
        UniqueFd caller;
    };

    // Starts the installed helper as the test user. The helper serves only a caller of its own user, so
    // the test user's process makes the socket pair and hands the caller's end up to the test.
    StartedHelper startHelper(CallerSocket socket = CallerSocket::callers, int outputs = -1)
    {
        std::array<int, 2> control {};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control.data()), 0);
        UniqueFd ours(control[0]);
        UniqueFd theirs(control[1]);
        const Prepared p = prepared();
        const QByteArray program = path("bin/lumivane-key-helper");
        char* const arguments[] = { const_cast<char*>("lumivane-key-helper"), nullptr };
        char* const environment[] = { const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"), nullptr };
        const int type = socket == CallerSocket::callersStream ? SOCK_STREAM : SOCK_SEQPACKET;
        // Another user's pair is made here, before the child becomes the test user.
        UniqueFd othersCaller, othersHelper;
        if (socket == CallerSocket::anotherUsers) {
            std::array<int, 2> ends {};
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
            othersCaller = UniqueFd(ends[0]);
            othersHelper = UniqueFd(ends[1]);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            if (!enterAsTestUser(p, testUser))
                ::_exit(100);
            int helpersEnd = othersHelper.get();
            if (socket != CallerSocket::anotherUsers) {
                std::array<int, 2> ends {};
                if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends.data()) != 0)
                    ::_exit(100);
                alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] {};
                char byte = 0;
                iovec data { &byte, 1 };
                msghdr message {};
                message.msg_iov = &data;
                message.msg_iovlen = 1;
                message.msg_control = space;
                message.msg_controllen = sizeof(space);
                cmsghdr* header = CMSG_FIRSTHDR(&message);
                header->cmsg_level = SOL_SOCKET;
                header->cmsg_type = SCM_RIGHTS;
                header->cmsg_len = CMSG_LEN(sizeof(int));
                std::memcpy(CMSG_DATA(header), &ends[0], sizeof(int));
                if (::sendmsg(theirs.get(), &message, 0) != 1)
                    ::_exit(101);
                helpersEnd = ends[1];
            }
            if (::dup2(helpersEnd, STDIN_FILENO) < 0)
                ::_exit(101);
            if (outputs >= 0 && (::dup2(outputs, STDOUT_FILENO) < 0 || ::dup2(outputs, STDERR_FILENO) < 0))
                ::_exit(101);
            ::execve(program.constData(), arguments, environment);
            ::_exit(102);
        }
        theirs.reset();
        StartedHelper started { child, std::move(othersCaller) };
        if (socket != CallerSocket::anotherUsers) {
            alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] {};
            char byte = 0;
            iovec data { &byte, 1 };
            msghdr message {};
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = space;
            message.msg_controllen = sizeof(space);
            if (TEMP_FAILURE_RETRY(::recvmsg(ours.get(), &message, MSG_CMSG_CLOEXEC)) == 1) {
                if (const cmsghdr* header = CMSG_FIRSTHDR(&message);
                    header && header->cmsg_type == SCM_RIGHTS) {
                    int fd = -1;
                    std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
                    started.caller = UniqueFd(fd);
                }
            }
        }
        return started;
    }

    // The system bus's connections of `user`, by process.
    std::map<pid_t, int> busConnections(uid_t user)
    {
        const QString daemon = QStringLiteral("org.freedesktop.DBus");
        const auto ask = [&](const QString& method, const QString& name) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, method);
            if (!name.isEmpty())
                call << name;
            return bus.connection().call(call).arguments().value(0);
        };
        std::map<pid_t, int> connections;
        for (const QString& name : ask(QStringLiteral("ListNames"), {}).toStringList()) {
            const QVariant uid = ask(QStringLiteral("GetConnectionUnixUser"), name);
            if (!name.startsWith(QLatin1Char(':')) || !uid.isValid() || uid.toUInt() != user)
                continue;
            ++connections[pid_t(ask(QStringLiteral("GetConnectionUnixProcessID"), name).toUInt())];
        }
        return connections;
    }

    // Runs the installed helper as the test user, until its first report and its end. Its waits go on
    // through signals: the mocks on the private bus are children of this process, and their ends
    // interrupt them.
    HelperRun runHelper(CallerSocket socket = CallerSocket::callers)
    {
        auto [child, caller] = startHelper(socket);
        HelperRun run;
        if (caller.isValid()) {
            const Record claims = encode(Request(Claims {}));
            EXPECT_EQ(
                ::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL), ssize_t(claims.size()));
        }
        pollfd fd { caller.get(), POLLIN, 0 };
        if (caller.isValid() && TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)) == 1) {
            Record record {};
            const ssize_t got = ::recv(caller.get(), record.data(), record.size(), MSG_DONTWAIT);
            if (got > 0)
                run.first = decodeReport(std::span(record.data(), std::size_t(got)));
        }
        caller.reset();
        // Its exit status is not looked at: a sanitizer's leak check fails in a set-group-id process.
        EXPECT_EQ(TEMP_FAILURE_RETRY(::waitpid(child, &run.status, 0)), child);
        return run;
    }

    uid_t testUser = 0;
    uid_t accountUser = 0;
    QTemporaryDir folder;
    PrivateBus bus;
    QByteArray busSocket;
    UniqueFd watches;
    int eventWatch = -1;
    int uinputWatch = -1;
};

TEST_F(KeyHelperBoundaryTest, AProgramOfTheUserCannotOpenAKeyboardOrUinput)
{
    const Prepared p = prepared();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!enterAsTestUser(p, testUser))
            ::_exit(100);
        // Each bit is a device that opened, or failed for another reason than the rights.
        int result = 0;
        for (const auto& [node, flags, bit] :
            { std::tuple { "/dev/input/event0", O_RDONLY, 1 }, std::tuple { "/dev/input/event0", O_RDWR, 2 },
                std::tuple { "/dev/uinput", O_RDWR, 4 }, std::tuple { "/dev/uinput", O_WRONLY, 8 } }) {
            const int fd = ::open(node, flags | O_CLOEXEC);
            if (fd >= 0 || errno != EACCES)
                result |= bit;
        }
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(opened().empty());
}

TEST_F(KeyHelperBoundaryTest, TheInstalledHelperCanOpenThemForItsCallersSessionInFront)
{
    addSession(testUser, true);
    const HelperRun run = runHelper();
    // Past the session check it opened the keyboard and uinput; the stand-in for uinput makes no keyboard.
    const std::vector<int> seen = opened();
    EXPECT_NE(std::find(seen.begin(), seen.end(), eventWatch), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), uinputWatch), seen.end());
    EXPECT_EQ(run.first, Report(State::failed));
}

TEST_F(KeyHelperBoundaryTest, TheHelperRefusesOutsideItsCallersActiveSession)
{
    const struct
    {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        { "the session is not in front", [this] { addSession(testUser, false); } },
        { "the session in front is another user's", [this] { addSession(testUser + 1, true); } },
        { "no session",
            [this] {
                ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface,
                    QStringLiteral("GetSessionByPID"), QStringLiteral("u"), QStringLiteral("o"),
                    QStringLiteral("raise dbus.exceptions.DBusException('none', "
                                   "name='org.freedesktop.login1.NoSessionForPID')")));
            } },
        { "no logind", [this] { bus.stopMock(logind); } },
    };
    for (const auto& c : cases) {
        bus.stopMock(logind);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        c.arrange();
        const HelperRun run = runHelper();
        EXPECT_EQ(run.first, Report(State::refused)) << c.what << ", status " << run.status;
        EXPECT_TRUE(opened().empty()) << c.what;
    }
}

// The helper's status when it refuses to start.
constexpr int badStartStatus = 2;

void setActive(const PrivateBus& bus, bool active)
{
    EXPECT_EQ(bus.mockCall(logind, QStringLiteral("/org/freedesktop/login1/session/c1"),
                     QStringLiteral("UpdateProperties"),
                     { QStringLiteral("org.freedesktop.login1.Session"),
                         QVariantMap { { QStringLiteral("Active"), active } } })
                  .type(),
        QDBusMessage::ReplyMessage);
}

// The fields of one line of /proc/<pid>/status ("Uid", "SigIgn"); none once the process is gone.
QList<QByteArray> statusLine(pid_t pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).simplified().split(' ');
    }
    return {};
}

bool allAre(const QList<QByteArray>& ids, unsigned id)
{
    return !ids.isEmpty()
        && std::all_of(ids.begin(), ids.end(), [&](const QByteArray& field) { return field.toUInt() == id; });
}

// The terminal's stop signals, as /proc/<pid>/status masks them.
constexpr std::uint64_t terminalStops = (std::uint64_t(1) << (SIGTSTP - 1))
    | (std::uint64_t(1) << (SIGTTIN - 1)) | (std::uint64_t(1) << (SIGTTOU - 1));

// The terminal's stop signals that the process ignores.
std::uint64_t ignoredStops(pid_t pid)
{
    const QList<QByteArray> mask = statusLine(pid, "SigIgn");
    return (mask.isEmpty() ? 0 : mask.first().toULongLong(nullptr, 16)) & terminalStops;
}

// The paths the process has open.
std::vector<QByteArray> openFiles(pid_t pid)
{
    std::vector<QByteArray> files;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        files.push_back(QFile::encodeName(QFile::symLinkTarget(folder + '/' + name)));
    return files;
}

// A helper a test started, until it has been waited for; one that a failing test leaves running is
// killed.
class StartedChild
{
public:
    explicit StartedChild(pid_t pid)
        : m_pid(pid)
    { }
    ~StartedChild()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        TEMP_FAILURE_RETRY(::waitpid(m_pid, nullptr, 0));
    }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;

    // Waits, up to `bound` and against a hang only, for its end: its status as waitpid() gives it, or
    // none while it still runs.
    std::optional<int> ended(std::chrono::milliseconds bound)
    {
        const UniqueFd process(int(::syscall(SYS_pidfd_open, m_pid, 0)));
        pollfd fd { process.get(), POLLIN, 0 };
        if (!process.isValid() || TEMP_FAILURE_RETRY(::poll(&fd, 1, int(bound.count()))) != 1)
            return std::nullopt;
        int status = 0;
        if (TEMP_FAILURE_RETRY(::waitpid(m_pid, &status, 0)) != m_pid)
            return std::nullopt;
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid;
};

TEST_F(KeyHelperBoundaryTest, ItsCallerCanNeitherStopNorSignalNorTraceTheInstalledHelper)
{
    addSession(testUser, true);
    auto [helper, caller] = startHelper();
    StartedChild started(helper);
    ASSERT_TRUE(caller.isValid());

    // It becomes its account before it reads anything from the caller; bounded against a hang only.
    QElapsedTimer waited;
    waited.start();
    while (!(allAre(statusLine(helper, "Uid"), accountUser) && ignoredStops(helper) == terminalStops)
        && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(allAre(statusLine(helper, "Uid"), accountUser)) << statusLine(helper, "Uid").join(' ').data();
    EXPECT_TRUE(allAre(statusLine(helper, "Gid"), inputGroup)) << statusLine(helper, "Gid").join(' ').data();
    EXPECT_EQ(statusLine(helper, "Groups").join(' '), QByteArray()) << "it kept supplementary groups";
    EXPECT_EQ(ignoredStops(helper), terminalStops);
    // Neither dumpable nor traceable: its files in /proc are root's.
    struct stat procFile
    {
    };
    ASSERT_EQ(
        ::stat(QByteArray("/proc/" + QByteArray::number(helper) + "/status").constData(), &procFile), 0);
    EXPECT_EQ(procFile.st_uid, 0u);

    // A program of the same user tries every lever but the socket.
    const struct
    {
        const char* what;
        std::function<long()> attempt;
    } levers[] = {
        { "SIGSTOP", [&] { return long(::kill(helper, SIGSTOP)); } },
        { "SIGTSTP", [&] { return long(::kill(helper, SIGTSTP)); } },
        { "SIGTTIN", [&] { return long(::kill(helper, SIGTTIN)); } },
        { "SIGTTOU", [&] { return long(::kill(helper, SIGTTOU)); } },
        { "PTRACE_ATTACH", [&] { return ::syscall(SYS_ptrace, PTRACE_ATTACH, helper, 0, 0); } },
        { "PTRACE_SEIZE", [&] { return ::syscall(SYS_ptrace, PTRACE_SEIZE, helper, 0, 0); } },
    };
    const Prepared p = prepared();
    const pid_t user = ::fork();
    if (user == 0) {
        if (!enterAsTestUser(p, testUser))
            ::_exit(255);
        // Each bit is a lever that worked, or failed for another reason than the rights.
        int worked = 0;
        for (std::size_t i = 0; i < std::size(levers); ++i) {
            if (levers[i].attempt() == 0 || errno != EPERM)
                worked |= 1 << i;
        }
        ::_exit(worked);
    }
    int result = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(::waitpid(user, &result, 0)), user);
    ASSERT_TRUE(WIFEXITED(result));
    ASSERT_NE(WEXITSTATUS(result), 255);
    for (std::size_t i = 0; i < std::size(levers); ++i)
        EXPECT_EQ(WEXITSTATUS(result) & (1 << i), 0) << levers[i].what << " reached the helper";

    // The session leaves the front: the helper, not stopped, answers within a second that it is refused,
    // holding nothing.
    setActive(bus, false);
    pollfd fd { caller.get(), POLLIN, 0 };
    ASSERT_EQ(TEMP_FAILURE_RETRY(::poll(&fd, 1, 1000)), 1) << "the helper did not answer";
    Record record {};
    const ssize_t got = ::recv(caller.get(), record.data(), record.size(), MSG_DONTWAIT);
    ASSERT_GT(got, 0);
    const auto answer = decodeReport(std::span(record.data(), std::size_t(got)));
    EXPECT_EQ(answer, Report(State::refused));
    for (const QByteArray& file : openFiles(helper)) {
        EXPECT_NE(file, path("dev/input/event0"));
        EXPECT_NE(file, path("dev/uinput"));
    }

    // It ends, its caller still there.
    const auto status = started.ended(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "the helper went on away from the front";
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
}

TEST_F(KeyHelperBoundaryTest, TheHelperStartsOnlyOnASocketPairOfItsCallersOwnOfTheProtocolsKind)
{
    addSession(testUser, true);
    const struct
    {
        const char* what;
        CallerSocket socket;
    } cases[] = {
        { "a stream socket pair of the caller", CallerSocket::callersStream },
        { "a socket pair of another user", CallerSocket::anotherUsers },
    };
    for (const auto& c : cases) {
        auto [helper, caller] = startHelper(c.socket);
        StartedChild started(helper);
        ASSERT_TRUE(caller.isValid()) << c.what;
        // Claims that a helper going on would take up at once.
        const Record claims = encode(Request(Claims {}));
        ::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL);
        pollfd fd { caller.get(), POLLIN, 0 };
        ASSERT_EQ(TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)), 1) << c.what;
        Record record {};
        EXPECT_LE(::recv(caller.get(), record.data(), record.size(), MSG_DONTWAIT), 0)
            << c.what << ": it reported";
        caller.reset();
        const auto status = started.ended(std::chrono::seconds(30));
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == badStartStatus)
            << c.what << ", status " << *status;
        EXPECT_TRUE(opened().empty()) << c.what;
    }
}

TEST_F(KeyHelperBoundaryTest, TheHelperRefusesASessionNotLocalAtTheKeyboardsSeat)
{
    const QString session = QStringLiteral("/org/freedesktop/login1/session/c1");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    // Sets the session's properties, as logind would have them; `properties` is a Python dict.
    const auto change = [&](const QString& properties) {
        ASSERT_TRUE(bus.addMethod(logind, session, sessionInterface, QStringLiteral("TestChange"), {}, {},
            QStringLiteral("for k, v in %2.items(): self.Set('%1', k, v)")
                .arg(sessionInterface, properties)));
        const QDBusMessage reply = bus.connection().call(
            QDBusMessage::createMethodCall(logind, session, sessionInterface, QStringLiteral("TestChange")));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    const struct
    {
        const char* what;
        QString properties;
    } cases[] = {
        // As an SSH or remote desktop session is, which logind calls active.
        { "a session without a seat",
            QStringLiteral("{'Seat': dbus.Struct(('', dbus.ObjectPath('/')), signature='so')}") },
        { "a remote session", QStringLiteral("{'Remote': dbus.Boolean(True)}") },
        { "a session at another seat",
            QStringLiteral(
                "{'Seat': dbus.Struct(('seat1', dbus.ObjectPath('/org/freedesktop/login1/seat/seat1')), "
                "signature='so')}") },
        { "another user's session",
            QStringLiteral(
                "{'User': dbus.Struct((dbus.UInt32(%1), dbus.ObjectPath('/org/freedesktop/login1/user/%1')), "
                "signature='uo')}")
                .arg(testUser + 1) },
        { "a session not in front", QStringLiteral("{'Active': dbus.Boolean(False)}") },
    };
    for (const auto& c : cases) {
        bus.stopMock(logind);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        addSession(testUser, true);
        change(c.properties);
        const HelperRun run = runHelper();
        EXPECT_EQ(run.first, Report(State::refused)) << c.what << ", status " << run.status;
        EXPECT_TRUE(opened().empty()) << c.what;
    }
}

TEST_F(KeyHelperBoundaryTest, AHelperWithIdsItDoesNotExpectOrWithoutItsAccountServesNoOne)
{
    addSession(testUser, true);
    const QString helper = QStringLiteral("bin/lumivane-key-helper");
    const QByteArray account(LUMIVANE_KEY_HELPER_ACCOUNT);
    const QByteArray withoutAccount = withAccount("/etc/passwd", account + ":x:0:0::/:/bin/false")
                                          .replace(account + ":x:0:0::/:/bin/false\n", QByteArray());
    ASSERT_FALSE(withoutAccount.contains('\n' + account + ':'));
    const struct
    {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        // The mode an earlier install gave it.
        { "set-group-id only", [&] { setOwner(helper, 0, inputGroup, 02755); } },
        { "set-user-id to another user", [&] { setOwner(helper, accountUser, inputGroup, 06755); } },
        { "set-user-id root with no account of its own",
            [&] { makeList(QStringLiteral("etc/passwd"), withoutAccount); } },
    };
    const QByteArray passwd = [&] {
        QFile file(folder.filePath(QStringLiteral("etc/passwd")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const auto& c : cases) {
        c.arrange();
        auto [pid, caller] = startHelper();
        StartedChild started(pid);
        ASSERT_TRUE(caller.isValid()) << c.what;
        // Claims that a helper going on would take up at once.
        const Record claims = encode(Request(Claims {}));
        ::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL);
        pollfd fd { caller.get(), POLLIN, 0 };
        ASSERT_EQ(TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)), 1) << c.what;
        Record record {};
        EXPECT_LE(::recv(caller.get(), record.data(), record.size(), MSG_DONTWAIT), 0)
            << c.what << ": it reported";
        caller.reset();
        // Its exit status is not looked at: a sanitizer's leak check fails in a process of another user.
        ASSERT_TRUE(started.ended(std::chrono::seconds(30)).has_value()) << c.what;
        EXPECT_TRUE(opened().empty()) << c.what;
        setOwner(helper, helperOwner, inputGroup, helperMode);
        makeList(QStringLiteral("etc/passwd"), passwd);
    }
}

// Whether `done` comes true, bounded against a hang only.
bool comesTrue(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

std::optional<Report> firstReport(int caller)
{
    pollfd fd { caller, POLLIN, 0 };
    Record record {};
    if (TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)) != 1)
        return std::nullopt;
    const ssize_t got = ::recv(caller, record.data(), record.size(), MSG_DONTWAIT);
    if (got <= 0)
        return std::nullopt;
    return decodeReport(std::span(record.data(), std::size_t(got)));
}

TEST_F(KeyHelperBoundaryTest, OnlySessionsInFrontKeepHelpersEachWithOneBusConnection)
{
    addSession(testUser, true);
    // Helpers that never claim anything, as any program of the user in front can start, their callers
    // still there.
    constexpr int count = 3;
    std::vector<UniqueFd> callers;
    std::vector<std::unique_ptr<StartedChild>> helpers;
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        auto [pid, caller] = startHelper();
        helpers.push_back(std::make_unique<StartedChild>(pid));
        ASSERT_TRUE(caller.isValid());
        pids.push_back(pid);
        callers.push_back(std::move(caller));
    }
    // Each holds one connection to the system bus as the account, and no more.
    EXPECT_TRUE(comesTrue([&] {
        auto connections = busConnections(accountUser);
        return std::all_of(pids.begin(), pids.end(), [&](pid_t pid) { return connections[pid] > 0; });
    }));
    auto connections = busConnections(accountUser);
    EXPECT_EQ(connections.size(), std::size_t(count));
    for (const pid_t pid : pids)
        EXPECT_EQ(connections[pid], 1) << pid;

    // Another user switches in: each of them ends with its caller still there, and the account holds no
    // connection any more.
    setActive(bus, false);
    for (const auto& helper : helpers)
        EXPECT_TRUE(helper->ended(std::chrono::seconds(30)).has_value())
            << "a helper away from the front stayed";
    EXPECT_TRUE(comesTrue([&] { return busConnections(accountUser).empty(); }));

    // Refused from the start, a helper ends as well, its caller still there.
    for (int i = 0; i < count; ++i) {
        auto [pid, caller] = startHelper();
        StartedChild refused(pid);
        ASSERT_TRUE(caller.isValid());
        EXPECT_EQ(firstReport(caller.get()), Report(State::refused));
        EXPECT_TRUE(refused.ended(std::chrono::seconds(30)).has_value()) << "a refused helper stayed";
    }
    EXPECT_TRUE(comesTrue([&] { return busConnections(accountUser).empty(); }));
    EXPECT_TRUE(opened().empty());
}

TEST_F(KeyHelperBoundaryTest, OnceItIsItsAccountItWritesNothingToItsCallersOutputs)
{
    addSession(testUser, true);
    // The caller's standard output and error: a pipe that nobody reads, full.
    std::array<int, 2> ends {};
    ASSERT_EQ(::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), 0);
    const UniqueFd unread(ends[0]);
    const UniqueFd outputs(ends[1]);
    const char block[4096] {};
    while (::write(outputs.get(), block, sizeof(block)) > 0) { }
    ASSERT_EQ(::fcntl(outputs.get(), F_SETFL, 0), 0);

    auto [helper, caller] = startHelper(CallerSocket::callers, outputs.get());
    StartedChild started(helper);
    ASSERT_TRUE(caller.isValid());
    struct stat null
    {
    };
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    const auto isNull = [&](int fd) {
        struct stat target
        {
        };
        return ::stat(QByteArray("/proc/" + QByteArray::number(helper) + "/fd/" + QByteArray::number(fd))
                          .constData(),
                   &target)
            == 0
            && S_ISCHR(target.st_mode) && target.st_rdev == null.st_rdev;
    };
    EXPECT_TRUE(comesTrue([&] {
        return allAre(statusLine(helper, "Uid"), accountUser) && isNull(1) && isNull(2);
    })) << "its standard output and error are still the caller's";

    // It serves as before: the stand-in for uinput makes no keyboard, which it says, and it ends.
    const Record claims = encode(Request(Claims {}));
    ASSERT_EQ(::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL), ssize_t(claims.size()));
    EXPECT_EQ(firstReport(caller.get()), Report(State::failed));
    EXPECT_TRUE(started.ended(std::chrono::seconds(30)).has_value());
}

} // namespace
