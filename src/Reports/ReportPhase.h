#pragma once

#include <QString>

namespace Lumivane {

// Where a report stands. Only the members of its kind are set: the id when sent, the file when saved or
// e-mailed, why when saved or failed.
struct ReportPhase
{
    enum class Kind
    {
        sent,
        saved,
        emailed,
        failed,
        writing,
        sending,
    };

    Kind kind = Kind::writing;
    QString id;
    // The file's full path.
    QString file;
    QString why;

    friend bool operator==(const ReportPhase&, const ReportPhase&) = default;

    static ReportPhase sent(QString id) { return { Kind::sent, std::move(id), {}, {} }; }
    static ReportPhase saved(QString file, QString why)
    {
        return { Kind::saved, {}, std::move(file), std::move(why) };
    }
    static ReportPhase emailed(QString file) { return { Kind::emailed, {}, std::move(file), {} }; }
    static ReportPhase failed(QString why) { return { Kind::failed, {}, {}, std::move(why) }; }
    static ReportPhase writing() { return {}; }
    static ReportPhase sending() { return { Kind::sending, {}, {}, {} }; }

    // The file's name without its folder; what the window shows of it.
    QString fileName() const;
};

} // namespace Lumivane
