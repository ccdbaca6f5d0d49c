#pragma once

#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace Lumivane::Testing {

// Records every message Qt reports above debug and info while it lives, so that a view test can fail on
// any QML warning. The offscreen platform's note that it cannot raise windows is no fault of a view.
class QtWarnings
{
public:
    QtWarnings()
    {
        list().clear();
        s_previous = qInstallMessageHandler(&QtWarnings::record);
    }
    ~QtWarnings() { qInstallMessageHandler(s_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    // What was reported since the recorder was made (or cleared); tests may add errors of their own.
    static QStringList& list()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg
            && !message.startsWith(QLatin1String("This plugin does not support")))
            list().append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
};

// The recorder a view test keeps from its SetUp to its TearDown, and what it recorded.
inline std::optional<QtWarnings> warningsRecorder;
inline QStringList& qmlWarnings = QtWarnings::list();

} // namespace Lumivane::Testing
