#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace orvix {

// Watches a page for the game's own login form being submitted, through a script in the
// program's own world that reports the login over the page's console.
class LoginFormWatch final : public QObject {
    Q_OBJECT
public:
    // `entryAddress`: the absolute address the game's login form posts to.
    LoginFormWatch(QWebEnginePage* page, const QString& entryAddress, QObject* parent = nullptr);

    // A console message of the page: true when it was this watch's report (then it is consumed).
    bool take(const QString& message);

signals:
    void submitted(const QString& login);

private:
    QString m_token;
};

} // namespace orvix
