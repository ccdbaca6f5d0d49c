#include "ExternalOpen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

namespace Lumivane::ExternalOpen {

void open(const QUrl& address, QObject* context, std::function<void()> failed, const QString& opener)
{
    run(opener, { address.toString(QUrl::FullyEncoded) }, context, std::move(failed));
}

void run(const QString& program, const QStringList& arguments, QObject* context, std::function<void()> failed)
{
    // Owned by the application, not the asker: an opener may run as long as the program it started, and
    // a view that goes first must not end it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto fail = [asker = QPointer<QObject>(context), failed = std::move(failed)] {
        if (asker && failed)
            failed();
    };
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            fail();
        });
    QObject::connect(
        process, &QProcess::finished, process, [process, fail](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status != QProcess::NormalExit || exitCode != 0)
                fail();
        });
    process->start();
}

} // namespace Lumivane::ExternalOpen
