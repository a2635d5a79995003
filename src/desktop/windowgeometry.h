#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace orvix {

class DiagnosticLog;

// Where the program's windows were when it last closed: size, position and the maximised
// state, kept in the program's own INI file beside config.ex (never in config.ex).
class WindowGeometry {
public:
    explicit WindowGeometry(DiagnosticLog& log, QString file = defaultFile());

    // Puts the window where it was last time. A window already placed at its design position
    // stays there when nothing was kept or the kept place lies off every screen.
    void Restore(QWidget& window, const QString& key) const;
    // Keeps the window's place for the next start; a file that can't be written is logged.
    void Save(const QWidget& window, const QString& key);

    // The program directory's "orvix-dazu.ini".
    static QString defaultFile();
    // Whether enough of the rectangle lies on some screen for the user to grab its title.
    static bool OnSomeScreen(const QRect& frame);

private:
    DiagnosticLog& m_log;
    QString m_file;
};

} // namespace orvix
