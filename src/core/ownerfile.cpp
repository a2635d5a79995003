/*
 * On Unix, opens or creates files through raw descriptors, checks with fstat or lstat what they
 * point to, and only then hands each descriptor to the QFile, which closes it from then on.
 * Elsewhere QFile and QSaveFile do the work without modes or owners. New files get their folder's
 * owner and group through folderOwner and giveTo, where the process may change them. ReplaceFile
 * writes a mkstemp temporary beside the target and renames it over; RemoveReplaceLeftovers finds
 * such temporaries through ReplaceLeftoverPattern.
 */
#include "core/ownerfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Messages read "what path: why", such as "Cannot create" followed by the path and the system's
// reason.
Status failure(const QString& what, const QString& path, const QString& why) {
    return Status::failure(u"%1 %2: %3"_s.arg(what, path, why));
}

} // namespace

#if defined(Q_OS_UNIX)

namespace {

// Stats the folder holding the file, not the file; on failure uid and gid are left untouched.
bool folderOwner(const QString& path, uid_t& uid, gid_t& gid) {
    struct stat st {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) != 0)
        return false;
    uid = st.st_uid;
    gid = st.st_gid;
    return true;
}

void giveTo(int fd, uid_t uid, gid_t gid) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_uid != uid || st.st_gid != gid))
        (void)!::fchown(fd, uid, gid); // without the rights to, the file stays ours
}

// Loops over partial writes, retrying when a signal interrupts the call.
bool writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

Status CreatePrivateFile(QFile& file) {
    IgnoreFileSizeSignal();
    const QByteArray name = QFile::encodeName(file.fileName());
    int fd = -1;
    // The first O_EXCL open fails on anything under the name; that is then unlinked and the open
    // tried once more, and a second EEXIST fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || attempt == 1)
            break;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Set so that the message names a folder as the reason.
            errno = EISDIR;
            break;
        }
        // ENOENT means the name vanished meanwhile, so the retry can still create it.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            break;
    }
    if (fd < 0)
        return failure(u"Cannot create"_s, file.fileName(), qt_error_string(errno));
    uid_t uid;
    gid_t gid;
    if (folderOwner(file.fileName(), uid, gid))
        giveTo(fd, uid, gid);
    // The file was just created, so a failed hand-over removes it rather than leave an empty file
    // behind.
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(name.constData());
        return failure(u"Cannot open"_s, file.fileName(), file.errorString());
    }
    return Status::success();
}

bool OpenForAppend(QFile& file) {
    IgnoreFileSizeSignal();
    const QByteArray name = QFile::encodeName(file.fileName());
    // No O_CREAT yet: an existing file is used as it is. O_NONBLOCK makes a fifo without a reader
    // fail with ENXIO instead of waiting.
    int fd = ::open(name.constData(),
                    O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    // A fifo with a reader or a device is closed and reported as ELOOP, the error a link gives
    // under O_NOFOLLOW, so both take the removal path.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = ELOOP;
    }
    // ENOENT goes straight to creation; ELOOP and ENXIO remove the name unless it is a folder; any
    // other error fails.
    if (fd < 0 && errno != ENOENT) {
        if (errno != ELOOP && errno != ENXIO)
            return false;
        if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode) ||
            ::unlink(name.constData()) != 0)
            return false;
    }
    if (fd < 0) {
        // O_EXCL fails if something appears under the name after the unlink, rather than writing
        // into it; the umask applies to 0666.
        fd = ::open(name.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        uid_t uid;
        gid_t gid;
        if (folderOwner(file.fileName(), uid, gid))
            giveTo(fd, uid, gid);
    }
    ::fcntl(fd, F_SETFL, O_APPEND); // a plain file: writes may wait for the disk
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

Status OpenPlainForReading(QFile& file) {
    const QString path = file.fileName();
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(u"Cannot open"_s, path, qt_error_string(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(u"Cannot open"_s, path, u"not a plain file"_s);
    }
    ::fcntl(fd, F_SETFL, 0);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(u"Cannot open"_s, path, file.errorString());
    }
    return Status::success();
}

Status ReplaceFile(const QString& path, QByteArrayView bytes, FileAccess access) {
    IgnoreFileSizeSignal();
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // lstat sees a link itself, so a link at the path counts as no old file, and the rename
    // replaces the link, not its target.
    const bool hasOld = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // Only used when knowOwner holds; without an old file folderOwner overwrites both.
    uid_t uid = old.st_uid;
    gid_t gid = old.st_gid;
    const bool knowOwner = hasOld || folderOwner(path, uid, gid);
    // An old file of mode 0100640 keeps 0640; a new file without OwnerOnly gets 0644.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600
                        : hasOld                        ? (old.st_mode & 0777)
                                                        : 0644;

    // mkstemp replaces the six X; ReplaceLeftoverPattern matches them with six ?.
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600, a name nobody had
    if (fd < 0)
        return failure(u"Cannot create"_s, path, qt_error_string(errno));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (knowOwner)
        giveTo(fd, uid, gid);
    // The configuration must survive a power cut; a page file need not wait for the disk.
    const bool durable = access == FileAccess::OwnerOnly;
    // mkstemp already made the file 0600, so fchmod is skipped then; the steps stop at the first
    // failure, and errno is saved before close can change it.
    bool ok = (mode == 0600 || ::fchmod(fd, mode) == 0) && writeAll(fd, bytes) &&
              (!durable || ::fsync(fd) == 0);
    int error = errno;
    // A failed close counts only when everything before succeeded, so the first error is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // rename replaces the target in one step, so readers see the old file or the new one.
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return failure(u"Cannot write"_s, path, qt_error_string(error));
    }
    return Status::success();
}

bool HardLink(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void IgnoreFileSizeSignal() {
    struct sigaction now {};
    // Only the default disposition is changed; an installed handler or an earlier SIG_IGN stays.
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

#else // portable fallback: no modes, no owners, no size-limit signal

Status CreatePrivateFile(QFile& file) {
    const QString path = file.fileName();
    // Refuses a folder; anything else under the name is removed, and NewOnly fails if something
    // reappears before the open.
    if (QFileInfo(path).isDir())
        return failure(u"Cannot create"_s, path, u"a folder has that name"_s);
    QFile::remove(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return failure(u"Cannot create"_s, path, file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Status::success();
}

bool OpenForAppend(QFile& file) {
    return file.open(QIODevice::Append);
}

Status OpenPlainForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        return failure(u"Cannot open"_s, file.fileName(), file.errorString());
    return Status::success();
}

Status ReplaceFile(const QString& path, QByteArrayView bytes, FileAccess access) {
    // QSaveFile writes to a temporary and renames it over the path only on commit.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return failure(u"Cannot create"_s, path, out.errorString());
    if (access == FileAccess::OwnerOnly)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes.data(), bytes.size()) != bytes.size() || !out.commit())
        return failure(u"Cannot write"_s, path, out.errorString());
    return Status::success();
}

// Without hard links here, callers always get false.
bool HardLink(const QString&, const QString&) {
    return false;
}

void IgnoreFileSizeSignal() {}

#endif

QString ReplaceLeftoverPattern(const QString& fileName) {
    return fileName + u".tmp-??????"_s;
}

// Lists files, hidden and system entries included, that match the pattern beside path and removes
// each; a failed removal is ignored.
void RemoveReplaceLeftovers(const QString& path) {
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    const QStringList left = dir.entryList({ReplaceLeftoverPattern(info.fileName())},
                                           QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : left)
        dir.remove(name);
}

} // namespace orvix
