#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace orvix {

// Runs `work` on a worker thread, then `then` with its result on the thread of `context` (the
// GUI thread); nothing comes back once `context` is gone. `work` may only use what it holds by
// value: it runs beside the GUI thread.
template <typename Work, typename Then>
void RunOffGuiThread(QObject* context, Work work, Then then) {
    using Result = std::decay_t<std::invoke_result_t<Work&>>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, then = std::move(then)]() mutable {
                         watcher->deleteLater();
                         then(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace orvix
