#pragma once

#include "core/configlayout.h"

#include <QString>
#include <QStringList>

// The configuration text a saving process writes as its version v: the version in the first
// line, a password, filler to the end of the layout, and a length that changes from one version to
// the next, so a torn or mixed file cannot pass for any version.
inline QString SaverVersionText(int v) {
    QStringList lines;
    lines << QStringLiteral("version=%1").arg(v) << QStringLiteral("пароль-%1").arg(v);
    const QString filler = QStringLiteral("Друг%1 ").arg(v % 97);
    for (int i = 0; i < orvix::layout::kLayoutLines - 2; ++i)
        lines << (i % 7 == 0 ? filler.repeated(1 + int((qint64(v) * 31 + i) % 40)) : QString());
    return lines.join(QStringLiteral("\r\n"));
}

// The version a text claims in its first line, or -1.
inline int SaverVersionOf(const QString& text) {
    const QString first = text.section(QStringLiteral("\r\n"), 0, 0);
    if (!first.startsWith(QStringLiteral("version=")))
        return -1;
    bool ok = false;
    const int v = first.mid(8).toInt(&ok);
    return ok ? v : -1;
}
