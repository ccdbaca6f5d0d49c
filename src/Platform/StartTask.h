#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <utility>

namespace Lumivane {

// Starts a coroutine the way an asynchronous task is started: queued on the context object's thread,
// so that it begins after the caller has returned (a coroutine called directly would run at once up to
// its first suspension). The callable is kept alive until the coroutine ends; nothing runs when the
// context is gone before the task begins.
template<typename Function>
void startTask(QObject* context, Function function)
{
    QMetaObject::invokeMethod(
        context,
        [function = std::move(function)]() mutable {
            // The callable is moved into the coroutine frame, so lambda captures outlive the caller.
            [](Function body) -> QCoro::Task<> { co_await body(); }(std::move(function));
        },
        Qt::QueuedConnection);
}

} // namespace Lumivane
