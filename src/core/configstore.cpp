#include "core/configstore.h"

#include "core/alerts.h"
#include "core/base64group.h"
#include "core/configlist.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "core/ownerfile.h"
#include "core/programdir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kLineChars = 72;

QString tempPath() {
    return ProgramFile(u"config.temp"_s);
}
QString exPath() {
    return ProgramFile(u"config.ex"_s);
}

// A file opened from a descriptor has no name of its own, so the path is given.
Status fileFailure(const QString& what, const QString& path, const QFileDevice& file) {
    return Status::failure(u"%1 %2: %3"_s.arg(what, path, file.errorString()));
}

Status writeAll(QFileDevice& file, const QString& path, QByteArrayView bytes) {
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return fileFailure(u"Cannot write"_s, path, file);
    return Status::success();
}

// Writes the plain copy into a fresh file of ours and reads it back from the same file.
Status passThroughTemp(QByteArrayView bytes, QByteArray& readBack,
                       const std::function<void()>& between) {
    QFile temp(tempPath());
    if (Status s = CreatePrivateFile(temp); !s.ok())
        return s;
    if (Status s = writeAll(temp, tempPath(), bytes); !s.ok())
        return s;
    if (between)
        between();
    if (!temp.seek(0))
        return fileFailure(u"Cannot read"_s, tempPath(), temp);
    readBack = temp.readAll();
    if (temp.error() != QFileDevice::NoError)
        return fileFailure(u"Cannot read"_s, tempPath(), temp);
    return Status::success();
}

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The plain copy holds passwords: it must not outlive the load or save that made it. A folder
// under its name is not ours and stays.
void removeTemp() {
    QFile::remove(tempPath());
}

} // namespace

ConfigStore::ConfigStore(ConfigList& list, DiagnosticLog& log, Alerts& alerts)
    : m_list(list), m_log(log), m_alerts(alerts), m_pump([] {
          if (QCoreApplication::instance())
              QCoreApplication::processEvents();
      }) {}

void ConfigStore::pump() {
    if (m_pump)
        m_pump();
}

QByteArray ConfigStore::EncodeFile(QByteArrayView plain) {
    const qsizetype chars = (plain.size() + 2) / 3 * 4;
    QByteArray out;
    out.reserve(chars + (chars / kLineChars + 1) * 2);
    qsizetype lineFill = 0;
    for (qsizetype i = 0; i < plain.size(); i += 3) {
        const qsizetype n = qMin<qsizetype>(3, plain.size() - i);
        const auto at = [&](qsizetype k) { return k < n ? std::uint8_t(plain[i + k]) : 0; };
        const auto group = Base64EncodeGroup(MakeGroupWord(at(0), at(1), at(2), int(n)));
        out.append(group.data(), 4);
        lineFill += 4;
        if (lineFill == kLineChars) {
            out.append("\r\n");
            lineFill = 0;
        }
    }
    out.append("\r\n"); // the rest, possibly empty, is the last line
    return out;
}

QByteArray ConfigStore::DecodeFile(QByteArrayView encoded) {
    QByteArray out;
    out.reserve(encoded.size() / 4 * 3);
    qsizetype start = 0;
    const auto decodeLine = [&](QByteArrayView line) {
        for (qsizetype i = 0; i < line.size(); i += 4) {
            const GroupWord w =
                Base64DecodeGroup(line.sliced(i, qMin<qsizetype>(4, line.size() - i)));
            for (int k = 0; k < GroupCount(w); ++k)
                out.append(char(GroupByte(w, k)));
        }
    };
    for (qsizetype i = 0; i <= encoded.size(); ++i) {
        if (i < encoded.size() && encoded[i] != '\r' && encoded[i] != '\n')
            continue;
        decodeLine(encoded.sliced(start, i - start));
        start = i + 1;
    }
    return out;
}

void ConfigStore::LoadConfiguration() {
    const Status status = run(Op::Load);
    if (!status.ok()) // only a save deferred behind this load can fail here
        m_alerts.warning(status.message());
}

Status ConfigStore::SaveConfiguration() {
    return run(Op::Save);
}

// Both operations let the message loop run; a handler there may start another load or save,
// which would delete or rewrite config.temp under the running one. Such calls wait their turn.
Status ConfigStore::run(Op op) {
    if (m_busy) {
        if (m_deferred.isEmpty() || m_deferred.last() != op)
            m_deferred.append(op);
        return Status::success();
    }
    m_busy = true;
    Status first = runNow(op);
    while (!m_deferred.isEmpty()) {
        const Status next = runNow(m_deferred.takeFirst());
        if (first.ok() && !next.ok())
            first = next;
    }
    m_busy = false;
    return first;
}

Status ConfigStore::runNow(Op op) {
    if (op == Op::Save)
        return saveNow();
    if (const Status s = loadNow(); !s.ok()) {
        removeTemp();
        // A file that is there but could not be read must outlive the next save.
        m_keepBeforeSave = exists(exPath());
        m_log.LogError(u"I/O - config.ex"_s);
        m_alerts.warning(u"I/O - config.ex"_s);
    }
    return Status::success(); // a failed load is reported above, not to the caller
}

Status ConfigStore::saveNow() {
    const Status s = saveSteps();
    if (!s.ok())
        removeTemp(); // the list is still in memory
    return s;
}

Status ConfigStore::keepUnreadFile() {
    const QString ex = exPath();
    if (!exists(ex)) {
        m_keepBeforeSave = false;
        return Status::success();
    }
    const QString base =
        ex + u".unread-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString kept = base;
    for (int n = 2; exists(kept); ++n)
        kept = base + u'-' + QString::number(n);
    // A hard link keeps it without room on the disk and leaves config.ex in place until the
    // save replaces it whole.
    if (!HardLink(ex, kept) && !QFile::copy(ex, kept) && !QFile::rename(ex, kept))
        return Status::failure(u"Cannot keep %1 as %2 before saving over it"_s.arg(ex, kept));
    m_keepBeforeSave = false;
    m_log.LogError(u"config.ex не был прочитан, сохранён как "_s + kept);
    return Status::success();
}

Status ConfigStore::saveSteps() {
    if (m_keepBeforeSave)
        if (Status s = keepUnreadFile(); !s.ok())
            return s;

    QByteArray plain;
    if (Status s = passThroughTemp(cp1251::encode(m_list.text()), plain, [this] { pump(); });
        !s.ok())
        return s;
    if (Status s = ReplaceFile(exPath(), EncodeFile(plain), FileAccess::OwnerOnly); !s.ok())
        return s;

    if (!QFile::remove(tempPath()) && QFile::exists(tempPath()))
        m_log.LogError(u"Оштбка I/O "_s + tempPath());
    return Status::success();
}

void ConfigStore::removeLeftovers() {
    removeTemp();
    RemoveReplaceLeftovers(exPath());
}

Status ConfigStore::loadNow() {
    pump();
    // What a crash in the middle of an earlier save left behind.
    removeLeftovers();

    QFile ex(exPath());
    if (Status s = OpenPlainForReading(ex); !s.ok())
        return s;
    const QByteArray encoded = ex.readAll();
    if (ex.error() != QFileDevice::NoError)
        return fileFailure(u"Cannot read"_s, exPath(), ex);
    ex.close();

    QByteArray plain;
    if (Status s = passThroughTemp(DecodeFile(encoded), plain, {}); !s.ok())
        return s;
    m_list.setText(cp1251::decode(plain));

    if (!QFile::remove(tempPath()) && QFile::exists(tempPath()))
        m_log.LogError(u"Оштбка I/O "_s + tempPath());
    return Status::success();
}

} // namespace orvix
