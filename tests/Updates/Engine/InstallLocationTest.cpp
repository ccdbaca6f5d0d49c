/*
 * Tests which installed copies of the program may be updated in place, and the reason given when
 * one may not. InstallLocation::examine gathers facts from the disk, and whyNotServed turns them
 * into a reason, or into nothing when the copy is served. The first test hands whyNotServed
 * ready-made facts and touches no files; the others build installs in temporary folders and run
 * both steps. Ownership there rests on the manifest, so the order matters: the install's files,
 * then its manifest, then the files meant to be foreign.
 */
#include "Updates/Engine/InstallLocation.h"

#include "UpdateTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

TEST(InstallLocationTest, ServesOnlyACopyInAFolderOfItsOwnThatThePersonMayWrite)
{
    struct Case
    {
        const char* name;
        // Filled by position: the program's path, the home folder, the foreign entries, whether
        // the root is writable, whether the root's parent is.
        InstallLocation::Facts facts;
        // A word of the reason, or empty when served.
        QString reason;
    };
    const QString home = QStringLiteral("/home/ada");
    // The root is the folder above bin, so /home/ada/bin/lumivane has the home itself as its root
    // and is refused. /home/adam is there because it begins with the text /home/ada without lying
    // inside it: a plain prefix comparison would wrongly serve it.
    const Case cases[] = {
        { "own prefix in home", { "/home/ada/Apps/lumivane/bin/lumivane", home, {}, true, true }, {} },
        { "deeper own prefix", { "/home/ada/.local/opt/lumivane/bin/lumivane", home, {}, true, true }, {} },
        { "system", { "/usr/bin/lumivane", home, {}, true, true }, "outside your home" },
        { "local system", { "/usr/local/bin/lumivane", home, {}, true, true }, "outside your home" },
        { "opt", { "/opt/lumivane/bin/lumivane", home, {}, true, true }, "outside your home" },
        { "another home", { "/home/adam/Apps/lumivane/bin/lumivane", home, {}, true, true },
            "outside your home" },
        { "home itself", { "/home/ada/bin/lumivane", home, {}, true, true }, "straight into your home" },
        { "shared prefix", { "/home/ada/.local/bin/lumivane", home, { "bin/htop" }, true, true }, "shares" },
        { "not a bin folder", { "/home/ada/build/src/lumivane", home, {}, true, true }, "installed folder" },
        { "root not writable", { "/home/ada/Apps/lumivane/bin/lumivane", home, {}, false, true },
            "cannot write" },
        { "parent not writable", { "/home/ada/Apps/lumivane/bin/lumivane", home, {}, true, false },
            "cannot write" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> why = InstallLocation::whyNotServed(c.facts);
        if (c.reason.isEmpty()) {
            // The streamed message is evaluated only when the check fails, which is when there is
            // a reason to read.
            EXPECT_FALSE(why) << why->toStdString();
        } else {
            ASSERT_TRUE(why);
            EXPECT_TRUE(why->contains(c.reason)) << why->toStdString();
        }
    }
}

TEST(InstallLocationTest, FindsWhatElseSharesTheInstallFolder)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path() + QStringLiteral("/Apps/lumivane");
    ASSERT_TRUE(makeInstall(root, QStringLiteral("100")));
    ASSERT_TRUE(putFile(root + QStringLiteral("/share/icons/hicolor/x.svg"), "<svg/>"));
    // The input-access helper that `cmake --install` puts beside the program is the copy's own.
    ASSERT_TRUE(putFile(root + QStringLiteral("/libexec/lumivane/lumivane-input-access"), "", true));
    // makeInstall already wrote a manifest, but before the icon and the helper existed. Writing it
    // again lists them too; otherwise both would count as foreign below.
    ASSERT_TRUE(writeManifest(root));
    const QString program = root + QStringLiteral("/bin/lumivane");

    const InstallLocation::Facts own = InstallLocation::examine(program, home.path());
    // The manifest leaves itself out of its own list, so this also shows that it is not reported
    // as foreign.
    EXPECT_TRUE(own.foreignEntries.isEmpty()) << own.foreignEntries.join(u' ').toStdString();
    EXPECT_TRUE(own.rootWritable);
    EXPECT_TRUE(own.parentWritable);
    EXPECT_FALSE(InstallLocation::whyNotServed(own));

    ASSERT_TRUE(putFile(root + QStringLiteral("/bin/htop"), "", true));
    ASSERT_TRUE(putFile(root + QStringLiteral("/share/man/man1/htop.1"), ""));
    ASSERT_TRUE(putFile(root + QStringLiteral("/include/x.h"), ""));
    ASSERT_TRUE(putFile(root + QStringLiteral("/libexec/htop/helper"), "", true));
    const InstallLocation::Facts shared = InstallLocation::examine(program, home.path());
    // The list is compared in order. A folder holding nothing of the copy's own is named once at
    // its highest level, so include/x.h gives include and share/man/man1/htop.1 gives share/man.
    // bin also holds the program, so there the single file is named.
    EXPECT_EQ(shared.foreignEntries,
        QStringList({ QStringLiteral("include"), QStringLiteral("bin/htop"), QStringLiteral("libexec/htop"),
            QStringLiteral("share/man") }));
    EXPECT_TRUE(InstallLocation::whyNotServed(shared));

    const InstallLocation location = InstallLocation::of(program);
    EXPECT_EQ(location.root, root);
    EXPECT_EQ(location.programName, "lumivane");
    // The previous copy's folder is a hidden sibling of the root, named after it, which puts it in
    // the parent folder.
    EXPECT_EQ(location.previousFolder(), home.path() + QStringLiteral("/Apps/.lumivane.previous"));
}

TEST(InstallLocationTest, WhatTheManifestDoesNotListIsAnotherProgramsAndStopsTheUpdate)
{
    const struct
    {
        const char* name;
        const char* file;
        // The entry expected in the report: the file itself where its folder also holds listed
        // files, or else the topmost folder with none, as lib is here.
        const char* foreign;
    } cases[] = {
        { "a Python package under lib", "lib/python3.11/site-packages/tool/__init__.py", "lib" },
        { "another program's desktop entry", "share/applications/htop.desktop",
            "share/applications/htop.desktop" },
        { "another program's icon", "share/icons/hicolor/scalable/apps/htop.svg",
            "share/icons/hicolor/scalable/apps/htop.svg" },
        { "a file beside the shipped ones", "share/lumivane/notes.txt", "share/lumivane/notes.txt" },
        { "a hidden file at the root", ".profile", ".profile" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir home;
        const QString root = home.path() + QStringLiteral("/Apps/lumivane");
        ASSERT_TRUE(makeInstall(root, QStringLiteral("100")));
        ASSERT_TRUE(
            putFile(root + QStringLiteral("/share/applications/lumivane.desktop"), "[Desktop Entry]\n"));
        ASSERT_TRUE(
            putFile(root + QStringLiteral("/share/icons/hicolor/scalable/apps/lumivane.svg"), "<svg/>"));
        ASSERT_TRUE(writeManifest(root));
        const QString program = root + QStringLiteral("/bin/lumivane");
        // The copy must be served before the extra file arrives, so that the refusal further down
        // can only come from that one file.
        ASSERT_FALSE(InstallLocation::whyNotServed(InstallLocation::examine(program, home.path())));

        ASSERT_TRUE(putFile(root + u'/' + QString::fromLatin1(c.file), ""));
        const InstallLocation::Facts facts = InstallLocation::examine(program, home.path());
        EXPECT_EQ(facts.foreignEntries, QStringList { QString::fromLatin1(c.foreign) });
        const std::optional<QString> why = InstallLocation::whyNotServed(facts);
        ASSERT_TRUE(why);
        EXPECT_TRUE(why->contains(QStringLiteral("shares its folder"))) << why->toStdString();
    }

    // Without a manifest nothing in the folder is known to be the copy's own.
    const QTemporaryDir home;
    const QString root = home.path() + QStringLiteral("/Apps/lumivane");
    ASSERT_TRUE(makeInstall(root, QStringLiteral("100")));
    // Everything else stays as makeInstall left it, so the missing manifest alone causes the
    // refusal.
    ASSERT_TRUE(QFile::remove(root + u'/' + InstallLocation::manifestFile()));
    EXPECT_TRUE(InstallLocation::whyNotServed(
        InstallLocation::examine(root + QStringLiteral("/bin/lumivane"), home.path())));
}
