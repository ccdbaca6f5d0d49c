# Headers that most files of a target include, parsed once per target instead of once per file: most of
# a file's compile time goes into Qt's, QCoro's and GoogleTest's headers.
set(LUMIVANE_PCH_CORE
    <algorithm> <chrono> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject>
    <QPointer> <QString> <QStringList> <QTimer> <QVariant> <QCoroTask>)
set(LUMIVANE_PCH_QUICK <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow>)
# What the code that qmlcachegen writes for each QML file includes.
set(LUMIVANE_PCH_QML
    <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h>
    <QtQml/qqmlcomponent.h> <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h>)
set(LUMIVANE_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# lumivane_precompile(target [QUICK] [QML] [TESTS]): the core set, and the named sets, which need the
# target to use Qt Quick, Qt QML or GoogleTest.
function(lumivane_precompile target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QUICK;QML;TESTS" "" "")
    set(headers ${LUMIVANE_PCH_CORE})
    if(arg_QUICK)
        list(APPEND headers ${LUMIVANE_PCH_QUICK})
    endif()
    if(arg_QML)
        list(APPEND headers ${LUMIVANE_PCH_QML})
    endif()
    if(arg_TESTS)
        list(APPEND headers ${LUMIVANE_PCH_TESTS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
