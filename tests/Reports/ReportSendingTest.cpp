/*
 * Sends a problem report over real HTTPS on loopback and checks where it ends: accepted by the
 * server, or refused and saved as a file. Wired ties a model to a working HTTP client and a
 * temporary desktop folder, and send() drives that model until its phase leaves sending. Each case
 * starts its server, builds a Wired on the server's URL, sends one text and then reads the phase,
 * the draft, the request, the folder or the recorded lines.
 */
#include "Reports/DesktopReportFile.h"
#include "Reports/ReportDraft.h"
#include "Reports/ReportHttpClient.h"
#include "Reports/ReportModel.h"
#include "common/LocalHttpsServer.h"
#include "common/RunUntil.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// A report window's report wired as the application wires it, posting to a server on loopback and
// saving into a temporary Desktop.
struct Wired
{
    explicit Wired(const QUrl& endpoint)
    {
        // record and the two services capture this, so a Wired has to stay where it was built.
        config = ReportConfig {
            .appName = QStringLiteral("Lumivane"),
            .appToken = QStringLiteral("abc_lumivane_0123456789abcdef01234567"),
            .endpoint = endpoint,
            .installID = [] { return QStringLiteral("id-1"); },
            .diagnostics = [] { return QStringLiteral("{\"event\":\"launched\"}\n"); },
            .record = [this](const QString& line) { lines.push_back(line); },
        };
        services = ReportServices {
            .post = [this](ReportRequest request) { return client.post(std::move(request)); },
            .saveFile =
                [this](const QString& report, const QString& appName) {
                    return DesktopReportFile::write(
                        desktop.path(), appName, report, QDateTime::currentDateTime());
                },
        };
    }

    ReportPhase send(const QString& text)
    {
        // The model is new for each call, while the draft belongs to Wired, so a case can still
        // read the draft after the model is gone.
        auto model = ReportModel::make(config, services, draft, {});
        model->setText(text);
        model->send();
        // The result of the wait is dropped: if it ended early, the phase returned would still be
        // sending, which neither case accepts.
        runUntil([&] { return model->phase().kind != ReportPhase::Kind::sending; });
        return model->phase();
    }

    // Declared, like client, before services, whose functions use both, so that they are destroyed
    // after it.
    QTemporaryDir desktop;
    // No case here is about the client's bound: it only guards against a hang.
    ReportHttpClient client { LocalHttpsServer::caFile(), std::chrono::seconds(60) };
    std::shared_ptr<ReportDraft> draft = std::make_shared<ReportDraft>();
    ReportConfig config;
    ReportServices services;
    std::vector<QString> lines;
};

} // namespace

TEST(ReportSendingTest, AnAcceptedReportIsSentAndTheDraftEmptied)
{
    LocalHttpsServer server([](const LocalHttpsServer::Request&) {
        return LocalHttpsServer::Reply { .body = R"({"id":"R-7K3QXM"})" };
    });
    ASSERT_TRUE(server.listen());
    Wired wired(server.url(QStringLiteral("/report")));
    // The blanks around the text must be gone from the body checked below.
    EXPECT_EQ(wired.send(QStringLiteral(" The second screen stays dark. ")),
        ReportPhase::sent(QStringLiteral("R-7K3QXM")));
    EXPECT_EQ(wired.draft->text(), QString());
    // Fatal, because the next step indexes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("text")).toString(), QStringLiteral("The second screen stays dark."));
    EXPECT_EQ(body.value(QStringLiteral("installId")).toString(), QStringLiteral("id-1"));
    // Counts the fields, so one added or dropped is noticed even though just two values are
    // compared.
    EXPECT_EQ(body.keys().size(), 9);
    EXPECT_TRUE(QDir(wired.desktop.path()).isEmpty());
}

TEST(ReportSendingTest, ARefusedReportIsSavedForTheUserAlone)
{
    LocalHttpsServer server([](const LocalHttpsServer::Request&) {
        return LocalHttpsServer::Reply { .status = 503, .body = R"({"error":"the queue is full"})" };
    });
    ASSERT_TRUE(server.listen());
    Wired wired(server.url(QStringLiteral("/report")));
    const ReportPhase phase = wired.send(QStringLiteral("The second screen stays dark."));
    ASSERT_EQ(phase.kind, ReportPhase::Kind::saved);
    // The server's own words, taken from the error field of its JSON, end up in the reason.
    EXPECT_EQ(phase.why, QStringLiteral("Orrewick said: the queue is full."));
    EXPECT_EQ(QFileInfo(phase.file).absolutePath(), QFileInfo(wired.desktop.path()).absoluteFilePath());
    const QString saved = QString::fromUtf8(readFile(phase.file));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Lumivane problem report\n")));
    EXPECT_TRUE(saved.contains(QStringLiteral("What happened:\nThe second screen stays dark.\n")));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(phase.file).constData(), &status), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Neither the token nor the endpoint is in what was recorded.
    for (const QString& line : wired.lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("abc_lumivane"))) << qPrintable(line);
        EXPECT_FALSE(line.contains(QStringLiteral("127.0.0.1"))) << qPrintable(line);
    }
}
