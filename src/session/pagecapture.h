#pragma once

#include <QObject>
#include <QString>

#include <any>
#include <functional>
#include <type_traits>

namespace orvix {

class Browser;
class DiagnosticLog;
class PageBuffer;

namespace detail {
using PageReader = std::function<std::any(const QString& text)>;
using PageDone = std::function<void(const QString& text, std::any&& reading)>;
void CapturePage(Browser& source, PageBuffer& buffer, DiagnosticLog& log, PageReader read,
                 PageDone done, std::function<void()> failed);
} // namespace detail

// A hidden memo that holds one captured page: lines, each followed by CR LF.
class PageBuffer {
public:
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    void clear() { m_text.clear(); }

private:
    friend void detail::CapturePage(Browser&, PageBuffer&, DiagnosticLog&, detail::PageReader,
                                    detail::PageDone, std::function<void()>);
    QString m_text;
    // Captures are numbered; one whose result comes after a newer one's is dropped.
    int m_started = 0, m_delivered = 0;
    // Results come back through it, so none outlives the buffer.
    QObject m_receiver;
};

// Reads the browser's top-level document back in the old engine's text form into the buffer,
// which is cleared first. The reading runs on a worker thread; the result comes back to the
// calling thread later, in order: a result that a newer capture into the same buffer has
// overtaken is dropped. `done` gets the buffer's text on success; on failure (no document, or
// a text over kMaxPageTextChars) the log gets "Ошибка - Главный парсер", `done` is not called,
// so the caller's text stays as it was, and `failed` runs for callers that must show the
// empty result.
inline void CapturePageHtml(Browser& source, PageBuffer& buffer, DiagnosticLog& log,
                            std::function<void(const QString& html)> done,
                            std::function<void()> failed = {}) {
    detail::CapturePage(
        source, buffer, log, {},
        [done = std::move(done)](const QString& text, std::any&&) {
            if (done)
                done(text);
        },
        std::move(failed));
}

// As CapturePageHtml, and `read` runs on the worker too, on the captured text: a reader of
// the page never holds up the GUI thread. `done` gets the text and what `read` made of it.
// `read` runs on another thread: it may only use what it holds by value.
template <typename Read, typename Done>
void CaptureAndReadPage(Browser& source, PageBuffer& buffer, DiagnosticLog& log, Read read,
                        Done done, std::function<void()> failed = {}) {
    using Reading = std::decay_t<std::invoke_result_t<Read, const QString&>>;
    detail::CapturePage(
        source, buffer, log,
        [read = std::move(read)](const QString& text) -> std::any { return read(text); },
        [done = std::move(done)](const QString& text, std::any&& reading) {
            done(text, std::any_cast<Reading&&>(std::move(reading)));
        },
        std::move(failed));
}

} // namespace orvix
