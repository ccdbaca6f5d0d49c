# Headers that most files include, parsed once for the whole build instead of once per file or per target:
# most of a file's compile time goes into Qt's, QCoro's and GoogleTest's headers, and making one such header
# takes as long as compiling several files.
set(LUMIVANE_PCH_HEADERS
    <algorithm> <chrono> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QObject>
    <QPointer> <QString> <QStringList> <QTimer> <QVariant> <QCoroTask>
    # Not <QGuiApplication>: it turns qApp into a QGuiApplication, which the programs without a GUI are not.
    <QQmlEngine> <QQuickItem> <QQuickWindow>
    # What the code that qmlcachegen writes for each QML file includes.
    <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qjsprimitivevalue.h> <QtQml/qjsvalue.h>
    <QtQml/qqmlcomponent.h> <QtQml/qqmlcontext.h> <QtQml/qqmlengine.h>)

# lumivane_add_precompiled_header(name [LINK target...] [HEADERS header...]): a target that makes the header
# for others to take with lumivane_precompile(). GCC takes a precompiled header only in a file compiled with
# the same options and with every macro the header was made with defined alike; macros defined besides are
# fine while the header does not read them. So the maker defines what all of its users define and no more:
# QtCore's definitions (QT_CORE_LIB, and QT_NO_DEBUG in a release build), with the folders of the other Qt
# modules but not their definitions, and what LINK adds.
function(lumivane_add_precompiled_header name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;HEADERS")
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Core QCoro6::Core ${arg_LINK})
    foreach(module Gui Qml Quick)
        target_include_directories(${name} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${name} PRIVATE ${LUMIVANE_PCH_HEADERS} ${arg_HEADERS})
endfunction()

# lumivane_precompile(target [FROM maker]): the target's files take the maker's header (lumivane_pch unless
# named).
function(lumivane_precompile target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FROM" "")
    if(NOT arg_FROM)
        set(arg_FROM lumivane_pch)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${arg_FROM})
endfunction()
