#pragma once

#include "core/characterpage.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace orvix {

class DiagnosticLog;
class HttpClient;
class TForm2;
struct Hosts;

// Turns a character information page in W2 into the enriched copy: the summary, absolute
// addresses and the photo column, written to temp.htm and loaded from there.
class CharacterPages final : public QObject {
    Q_OBJECT
public:
    CharacterPages(TForm2& w2, HttpClient& http, const Hosts& hosts, DiagnosticLog& log,
                   QObject* parent = nullptr);

    void CheckCharacterPage(const QString& html) {
        CheckCharacterPage(html, ReadCharacterPage(html));
    }
    // With the page already read (on the capture's worker).
    void CheckCharacterPage(const QString& html, const CharacterPageInfo& info);

    // The game page a copy's address was made from, or a null text when the address is no copy.
    static QString CopyOf(const QString& address);

    QString CharacterName() const { return m_name; }
    bool PhotoListPending() const { return m_photoListPending; }

private:
    void EnhanceCharacterPage(const QString& html);
    void rewrite(const QString& html, bool withSummary, int generation);
    void withPhotoList(std::function<void()> then);
    void abandon(int generation);
    void finish(const QString& rewritten, std::optional<QString> photo, int generation);
    bool stillCurrent(int generation) const;
    void navigationStarts(const QString& address);
    void refreshCopy(const QString& gameAddress);

    TForm2& m_w2;
    HttpClient& m_http;
    const Hosts& m_hosts;
    DiagnosticLog& m_log;
    std::function<qint32(const QByteArray&, const char*)> m_library;
    QString m_name;
    QString m_photoList;
    bool m_photoListPending = true;
    bool m_photoListIn = false;
    std::vector<std::function<void()>> m_photoListWaiters;
    int m_generation = 0;
    bool m_copyPending = false; // a copy is being made for m_pageAddress
    QString m_pageAddress;
    QString m_ownCopyLoad; // the copy address this class is loading now
    QString m_refreshOf;   // a copy's history entry shows a stand-in for this game page
};

} // namespace orvix
