#include "core/diagnosticlog.h"

#include "core/alerts.h"
#include "core/cp1251.h"
#include "core/ownerfile.h"
#include "core/programdir.h"

#include <QFile>

namespace orvix {

using namespace Qt::StringLiterals;

DiagnosticLog::DiagnosticLog(Alerts& alerts, Clock clock, QLocale locale)
    : m_alerts(alerts),
      m_clock(clock ? std::move(clock) : Clock([] { return QTime::currentTime(); })),
      m_locale(std::move(locale)), m_timeFormat(longTimeFormat(m_locale)) {}

QString DiagnosticLog::fileName() {
    return u"BugsReport.txt"_s;
}

QString DiagnosticLog::longTimeFormat(const QLocale& locale) {
    // Qt's long format ends in the zone name ("HH:mm:ss t"); the log wants the clock time only.
    const QString full = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : full) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    out = out.trimmed();
    return out.isEmpty() ? u"HH:mm:ss"_s : out;
}

void DiagnosticLog::LogError(const QString& message) {
    if (m_full)
        return;
    // A failure that repeats for ever must not fill the disk or the memory.
    m_full = m_lines.size() >= kMaxLines;
    const QString line =
        m_locale.toString(m_clock(), m_timeFormat) + u' ' + (m_full ? droppedMessage() : message);
    m_lines.append(line);
    const QByteArray bytes = cp1251::encode(line) + "\r\n";
    m_bytes += bytes;
    if (!writeFile(bytes))
        m_alerts.message(u"BugRep-is сломан! ... падла!"_s);
}

QString DiagnosticLog::droppedMessage() {
    return u"Больше %1 строк: дальнейшие строки не пишутся"_s.arg(kMaxLines);
}

bool DiagnosticLog::writeFile(const QByteArray& line) {
    const QString path = ProgramFile(fileName());
    QFile file(path);
    if (!OpenForAppend(file)) {
        m_written = -1; // this line is not in the file: the next one brings the whole run
        return false;
    }
    // Each line is added to the end, unless the file is not the one this run wrote so far (a
    // new folder, a failed write, a file someone changed): then it gets the whole run again.
    QByteArrayView out = line;
    if (path != m_filePath || file.size() != m_written) {
        m_filePath = path;
        m_written = 0;
        if (!file.resize(0))
            return false;
        out = m_bytes;
    }
    if (file.write(out.data(), out.size()) != out.size() || !file.flush()) {
        m_written = -1;
        return false;
    }
    m_written += out.size();
    return true;
}

bool DiagnosticLog::RemoveOldFile() {
    QFile file(ProgramFile(fileName()));
    return !file.exists() || file.remove();
}

} // namespace orvix
