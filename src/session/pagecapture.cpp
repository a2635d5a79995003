/*
 * Reads the current document of a browser into a PageBuffer. The snapshot is turned into page
 * text, and an optional reading, on a worker thread, and the result is delivered on the buffer's
 * receiver thread. A generation counter in the buffer keeps late results out: each call takes the
 * next number, and a result is dropped once a later capture has already delivered.
 */
#include "session/pagecapture.h"

#include "browser/browser.h"
#include "core/diagnosticlog.h"
#include "core/pagetext.h"

#include "session/offthread.h"

#include <QPointer>

#include <optional>

namespace orvix::detail {

using namespace Qt::StringLiterals;

namespace {

// An empty text means the capture failed. reading holds whatever the reader returned.
struct Outcome {
    std::optional<QString> text;
    std::any reading;
};

} // namespace

void CapturePage(Browser& source, PageBuffer& buffer, DiagnosticLog& log, PageReader read,
                 PageDone done, std::function<void()> failed) {
    buffer.clear();
    // Numbers this capture. For example, capture 3 delivers and then capture 2 finishes; 2 is
    // dropped because 3 is greater than 2.
    const int generation = ++buffer.m_started;
    // The QPointer turns null if the buffer's receiver is destroyed, which stops a late callback
    // from touching the buffer.
    const QPointer<QObject> receiver = &buffer.m_receiver;
    PageBuffer* target = &buffer;
    source.Document([=, &log](DocumentSnapshot snapshot) {
        if (!receiver || target->m_delivered > generation)
            return;
        const auto deliver = [=, &log](Outcome outcome) {
            // Checked again because a newer capture may have delivered while this one was on the
            // worker.
            if (target->m_delivered > generation)
                return; // a newer capture has come first
            target->m_delivered = generation;
            if (!outcome.text) {
                log.LogError(u"Ошибка - Главный парсер"_s);
                if (failed)
                    failed();
                return;
            }
            target->m_text = *std::move(outcome.text);
            if (done)
                done(target->m_text, std::move(outcome.reading));
        };
        // An empty snapshot fails at once: the error is logged and failed is called.
        if (snapshot.isEmpty()) {
            deliver({});
            return;
        }
        // Everything that grows with the page happens on the worker, freeing included.
        RunOffGuiThread(
            receiver,
            [snapshot = std::move(snapshot), read]() mutable {
                Outcome outcome;
                // The snapshot is moved out, so it is freed here on the worker rather than on the
                // GUI thread.
                if (const auto tree = std::exchange(snapshot, {}).read()) {
                    outcome.text = CapturedPageText(*tree);
                    // The reader runs only when text was produced.
                    if (outcome.text && read)
                        outcome.reading = read(*outcome.text);
                }
                return outcome;
            },
            deliver);
    });
}

} // namespace orvix::detail
