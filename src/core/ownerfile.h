#pragma once

#include "core/status.h"

#include <QByteArrayView>
#include <QString>

class QFile;
class QFileDevice;

namespace orvix {

// The one place for what file systems do differently: modes, owners, links, the size limit.

enum class FileAccess {
    OwnerOnly, // files that hold passwords
    AsBefore,  // the mode of the file replaced; a new one is readable by all
};

// Creates the file under `file`'s name afresh, readable and writable by its owner only from
// the first byte, and opens it for reading and writing. Never follows a link and never writes
// into what stood under the name: anything there but a folder is removed first; a folder fails.
Status CreatePrivateFile(QFile& file);

// Opens the file under `file`'s name to add to its end, creating it when missing; a new file
// belongs to the folder's owner (a run as root must not take the user's files). Never follows a
// link and never opens what is not a plain file (a fifo would block): anything such but a folder
// is removed and a fresh file made.
bool OpenForAppend(QFile& file);

// Opens the file under `file`'s name for reading, only when it is a plain file (a fifo would
// block, a device might never end).
Status OpenPlainForReading(QFile& file);

// Replaces the file at `path` by one holding `bytes`, through a temporary file renamed over it,
// so a reader or a crash finds the old file or the new one, whole. The new file keeps the owner
// and group of the file it replaces (of the folder, for a new file).
Status ReplaceFile(const QString& path, QByteArrayView bytes, FileAccess access);

// A second name for the same file, where the file system has hard links.
bool HardLink(const QString& from, const QString& to);

// The temporary names ReplaceFile uses beside `fileName`, as a name filter for leftovers.
QString ReplaceLeftoverPattern(const QString& fileName);

// Removes what a process killed inside ReplaceFile(`path`, ...) left beside `path`.
void RemoveReplaceLeftovers(const QString& path);

// A write past the process's file size limit fails as any failed write does, instead of ending
// the process. Leaves a handler someone else installed alone.
void IgnoreFileSizeSignal();

} // namespace orvix
