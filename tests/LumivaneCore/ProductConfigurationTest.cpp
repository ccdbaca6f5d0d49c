#include "LumivaneCore/ProductConfiguration.h"

#include "common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

class ProductConfigurationTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& content)
    {
        const QString file = folder.filePath(QStringLiteral("product.json"));
        Testing::writeFile(file, content);
        return file;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ProductConfigurationTest, ReadsEveryFieldAndResolvesTheCertificatesBesideTheFile)
{
    const QByteArray key(32, '\x07');
    const QString file
        = write(R"({"reportEndpoint": "https://reports.example/report", "reportAppToken": "t0k",
        "reportFallbackPage": "https://example/help", "supportEmail": "help@example",
        "updateFeed": "https://example/feed.json", "updatePublicKey": ")"
            + key.toBase64() + R"(", "extraCertificates": "ca.pem"})");
    const ProductConfiguration read = ProductConfiguration::read(file);
    EXPECT_EQ(read.reportEndpoint, QUrl(QStringLiteral("https://reports.example/report")));
    EXPECT_EQ(read.reportAppToken, QStringLiteral("t0k"));
    EXPECT_EQ(read.reportFallbackPage, QUrl(QStringLiteral("https://example/help")));
    EXPECT_EQ(read.supportEmail, QStringLiteral("help@example"));
    EXPECT_EQ(read.updateFeed, QUrl(QStringLiteral("https://example/feed.json")));
    EXPECT_EQ(read.updatePublicKey, key);
    EXPECT_EQ(read.extraCertificates, folder.filePath(QStringLiteral("ca.pem")));
}

TEST_F(ProductConfigurationTest, WhatIsNotAWholeSettingStaysEmpty)
{
    struct Case
    {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        { "no file", {} },
        { "not JSON", "{reportEndpoint" },
        { "an array", "[]" },
        { "wrong types", R"({"reportEndpoint": 4, "updateFeed": true, "supportEmail": null})" },
        { "a short key", R"({"updatePublicKey": "AAAA"})" },
        { "a key that is not base64", R"({"updatePublicKey": "!!!!"})" },
        { "empty members", R"({"reportEndpoint": "", "updateFeed": "", "extraCertificates": ""})" },
    };
    for (const Case& c : cases) {
        const QString file
            = c.content.isNull() ? folder.filePath(QStringLiteral("absent.json")) : write(c.content);
        EXPECT_EQ(ProductConfiguration::read(file), ProductConfiguration()) << c.name;
    }
}

TEST_F(ProductConfigurationTest, TheVariableNamesTheFileAndTheShippedOneIsEmpty)
{
    const QString file = write(R"({"supportEmail": "help@example"})");
    qputenv("LUMIVANE_PRODUCT_CONFIG", file.toUtf8());
    EXPECT_EQ(ProductConfiguration::path(), file);
    EXPECT_EQ(ProductConfiguration::load().supportEmail, QStringLiteral("help@example"));
    qunsetenv("LUMIVANE_PRODUCT_CONFIG");
    EXPECT_EQ(ProductConfiguration::read(QStringLiteral(LUMIVANE_SOURCE_DIR "/packaging/product.json")),
        ProductConfiguration());
}
