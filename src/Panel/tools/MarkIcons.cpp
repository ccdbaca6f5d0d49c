// Writes the mark's symbolic icon and, for looking at, its tray pictures into a folder.
#include "LumivaneCore/Branding.h"
#include "Panel/MenuBarMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace Lumivane;

// Exits with 2 for a wrong number of arguments and 1 when the folder or the icon cannot be
// written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program's own name counts as the first argument, so two means a folder alone and three a
    // folder with the switch.
    if (arguments.size() < 2 || arguments.size() > 3) {
        QTextStream(stderr) << "usage: lumivane_mark_icons <folder> [--pictures]\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    // mkpath also makes missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "cannot make " << folder.path() << '\n';
        return 1;
    }
    QFile svg(folder.filePath(Branding::slug() + QStringLiteral("-symbolic.svg")));
    // Truncate drops an older, longer icon, whose tail would otherwise remain after the new text.
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(MenuBarMark::symbolicSvg()) < 0) {
        QTextStream(stderr) << "cannot write " << svg.fileName() << '\n';
        return 1;
    }
    if (arguments.size() == 3 && arguments.at(2) == u"--pictures") {
        using MenuBarMark::Form;
        using MenuBarMark::Tone;
        for (const auto& [form, formName] :
            { std::pair(Form::monochrome, "monochrome"), std::pair(Form::banded, "banded") }) {
            for (const auto& [tone, toneName] :
                { std::pair(Tone::light, "light"), std::pair(Tone::dark, "dark") }) {
                for (const int side : MenuBarMark::traySizes) {
                    // The two names fill %1 and %2 in one call, then the side fills %3: a dark
                    // banded mark of side 22 would be mark-banded-dark-22.png.
                    const QString name = QStringLiteral("mark-%1-%2-%3.png")
                                             .arg(QLatin1String(formName), QLatin1String(toneName))
                                             .arg(side);
                    MenuBarMark::image(QSize(side, side), form, MenuBarMark::ink(tone))
                        .save(folder.filePath(name));
                }
            }
        }
        MenuBarMark::templateImage(Qt::black, 8)
            .save(folder.filePath(QStringLiteral("mark-template-21x16@8.png")));
        // The size and the factor 8 are repeated in the file name by hand, so change them
        // together.
        MenuBarMark::bandedImage(QSizeF(30, 22), 8)
            .save(folder.filePath(QStringLiteral("mark-banded-30x22@8.png")));
    }
    return 0;
}
