/*
 * Injects a login-form script into a page and recognises the script's console reports. The
 * constructor draws a random token, builds the script from a resource plus a JSON config, and
 * inserts it into the page. take then accepts only console messages that start with that token.
 */
#include "browser/loginformwatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace orvix {

using namespace Qt::StringLiterals;

LoginFormWatch::LoginFormWatch(QWebEnginePage* page, const QString& entryAddress, QObject* parent)
    : QObject(parent) {
    QRandomGenerator* random = QRandomGenerator::system();
    // The token is 128 random bits as 32 hex digits. Page scripts run in another world and cannot
    // know it.
    m_token = u"orvix-login:%1%2:"_s.arg(random->generate64(), 16, 16, QLatin1Char('0'))
                  .arg(random->generate64(), 16, 16, QLatin1Char('0'));
    QFile file(u":/browser/loginform.js"_s);
    // Without the resource, no script is inserted, and take only consumes messages carrying the
    // token.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject config;
    config.insert(u"token"_s, m_token);
    config.insert(u"action"_s, entryAddress);
    QWebEngineScript script;
    script.setName(u"orvix-login-watch"_s);
    // The resource must be a function expression: it is called with the config as its only
    // argument.
    script.setSourceCode(QString::fromUtf8(file.readAll()) + u'(' +
                         QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)) +
                         u");"_s);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

bool LoginFormWatch::take(const QString& message) {
    if (!message.startsWith(m_token))
        return false;
    const QJsonDocument value =
        QJsonDocument::fromJson("[" + message.mid(m_token.size()).toUtf8() + "]");
    if (value.isArray() && value.array().size() == 1 && value.array().first().isString())
        emit submitted(value.array().first().toString());
    return true;
}

} // namespace orvix
