#include "w2/characterpages.h"

#include "core/addressdisplay.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "core/hosts.h"
#include "core/ownerfile.h"
#include "core/programdir.h"
#include "core/requests.h"
#include "core/wire.h"
#include "friends/friendslist.h"
#include "net/httpclient.h"
#include "session/offthread.h"
#include "w2/form2.h"

#include <numira.h>

#include <QDir>
#include <QFile>
#include <QUrl>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

QString tempFile() {
    return ProgramFile(u"temp.htm"_s);
}

bool isTempFile(const QString& address) {
    const QUrl url(address);
    return url.isLocalFile() && QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(tempFile());
}

const QString kCopyQuery = u"?from="_s;

// The copy of a game page is loaded from temp.htm under an address that names the game page, so
// each copy has its own history entry, and the entry tells which page to make the copy from
// again once the file is gone.
QString copyAddress(const QString& gameAddress) {
    return QUrl::fromLocalFile(tempFile()).toString(QUrl::FullyEncoded) + kCopyQuery +
           QString::fromLatin1(QUrl::toPercentEncoding(gameAddress));
}

// Stands in for a copy whose history entry is visited again, until the copy is made anew.
const char kStandIn[] = "<html><head><meta http-equiv=Content-Type content=\"text/html; "
                        "charset=windows-1251\"></head><body></body></html>";

} // namespace

QString CharacterPages::CopyOf(const QString& address) {
    const qsizetype query = address.indexOf(kCopyQuery);
    if (query < 0 || !isTempFile(address))
        return QString();
    return QUrl::fromPercentEncoding(address.mid(query + kCopyQuery.size()).toLatin1());
}

CharacterPages::CharacterPages(TForm2& w2, HttpClient& http, const Hosts& hosts, DiagnosticLog& log,
                               QObject* parent)
    : QObject(parent), m_w2(w2), m_http(http), m_hosts(hosts), m_log(log),
      m_library([](const QByteArray& page, const char* key) {
          return qint32(BD1dll(page.constData(), key));
      }) {
    connect(&m_w2.WebB2(), &Browser::BeforeNavigate2, this, &CharacterPages::navigationStarts);
}

void CharacterPages::navigationStarts(const QString& address) {
    if (!m_ownCopyLoad.isEmpty() && CopyOf(address) == CopyOf(m_ownCopyLoad)) {
        m_ownCopyLoad.clear();
        return;
    }
    m_ownCopyLoad.clear(); // overtaken before it started
    // Whatever the player or a page starts after a character page wins over its copy.
    if (m_copyPending) {
        m_copyPending = false;
        ++m_generation;
        m_w2.setFollowAddress(true);
    }
    m_refreshOf.clear();
    const QString copyOf = CopyOf(address);
    if (copyOf.isEmpty())
        return;
    // Back or forward to an earlier copy: its file was deleted once it was shown. A blank page
    // takes its place, then the game page is fetched and enhanced anew.
    QFile file(tempFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kStandIn) > 0)
        m_refreshOf = copyOf;
    else
        m_log.LogError(u"Оштбка I/O "_s + QDir::toNativeSeparators(tempFile()));
}

void CharacterPages::refreshCopy(const QString& gameAddress) {
    // The game page's own entry stands right before its copy's: going there keeps the entries
    // after the copy, which a new navigation would drop.
    const Browser::History history = m_w2.WebB2().SessionHistory();
    const bool stepBack =
        history.current > 0 && history.addresses.value(history.current - 1) == gameAddress;
    if (!stepBack || !m_w2.WebB2().GoBack().ok())
        m_w2.WebB2().Navigate(gameAddress);
}

void CharacterPages::CheckCharacterPage(const QString& html, const CharacterPageInfo& info) {
    // The program's own copy is never rewritten again, with or without a summary in it, and
    // once it is in, the address field follows again.
    const QString location = m_w2.WebB2().LocationURL();
    const bool ownCopy = isTempFile(location);
    if (!m_refreshOf.isEmpty() && CopyOf(location) == m_refreshOf) {
        refreshCopy(std::exchange(m_refreshOf, QString()));
        return;
    }
    if (!info.characterPage) {
        if (ownCopy)
            m_w2.setFollowAddress(true);
        return;
    }
    m_name = info.name;
    CopyPrivatePrefix(m_name);
    const bool done = info.enhanced || ownCopy;
    m_w2.setFollowAddress(done);
    if (!done)
        EnhanceCharacterPage(html);
}

bool CharacterPages::stillCurrent(int generation) const {
    return generation == m_generation && m_w2.WebB2().LocationURL() == m_pageAddress;
}

void CharacterPages::EnhanceCharacterPage(const QString& html) {
    const int generation = ++m_generation;
    m_copyPending = true;
    m_pageAddress = m_w2.WebB2().LocationURL();
    // Without a rule there is no summary, and no reason yet to fetch the photo list for one.
    if (!html.contains(u"<HR>"_s)) {
        rewrite(html, false, generation);
        return;
    }
    withPhotoList([this, html, generation] {
        if (!stillCurrent(generation))
            return abandon(generation);
        rewrite(html, true, generation);
    });
}

void CharacterPages::rewrite(const QString& html, bool withSummary, int generation) {
    // The library reads the whole page for every key and the rewrite copies it: on a worker.
    RunOffGuiThread(
        this,
        [html, withSummary, library = m_library, mainBase = Hosts::base(m_hosts.main)] {
            QString summary;
            if (withSummary) {
                const QByteArray bytes = cp1251::encode(html);
                summary = BuildBonusSummary(
                    html, [&](const char* key) { return qint64(library(bytes, key)); });
            }
            return RewriteCharacterPage(html, summary, mainBase);
        },
        [this, generation](const QString& page) {
            if (!stillCurrent(generation))
                return abandon(generation);
            m_w2.Memo1().setText(page);
            const QString key = PhotoKey(m_photoList, m_name);
            if (key.isEmpty()) {
                finish(page, std::nullopt, generation);
                return;
            }
            const QString address = PhotoAddress(Hosts::base(m_hosts.makers), key);
            m_http.Get(WireUrl(address),
                       [this, page, generation, address](bool ok, const QByteArray& body) {
                           if (!stillCurrent(generation))
                               return abandon(generation);
                           // A photo that can't be had costs the photo, not the rest of the copy.
                           if (!ok) {
                               m_log.LogError(u"Orvix-Avatar - не доступно: "_s + address);
                               finish(page, std::nullopt, generation);
                               return;
                           }
                           finish(page, cp1251::decode(body), generation);
                       });
        });
}

void CharacterPages::abandon(int generation) {
    // A newer character page has the address field in hand.
    if (generation != m_generation)
        return;
    // The page changed before the copy was ready: no copy comes, so the field follows again
    // and catches up with the page that is shown now.
    m_copyPending = false;
    m_w2.setFollowAddress(true);
    m_w2.UrlEdit->setText(DisplayAddress(m_w2.WebB2().LocationURL()));
}

void CharacterPages::withPhotoList(std::function<void()> then) {
    if (m_photoListIn) {
        then();
        return;
    }
    // Summaries asked for while the list is on its way wait for it.
    m_photoListWaiters.push_back(std::move(then));
    if (!m_photoListPending)
        return;
    m_photoListPending = false;
    const QString address = PhotoListAddress(Hosts::base(m_hosts.makers));
    m_http.Get(WireUrl(address), [this](bool ok, const QByteArray& body) {
        if (ok)
            m_photoList = cp1251::decode(body);
        else
            m_log.LogError(u"Orvix-Avatar - не доступно"_s);
        m_photoListIn = true;
        for (const auto& waiter : std::exchange(m_photoListWaiters, {}))
            waiter();
    });
}

void CharacterPages::finish(const QString& rewritten, std::optional<QString> photo,
                            int generation) {
    if (!stillCurrent(generation))
        return abandon(generation);
    m_copyPending = false;
    // The photo column, the head and the file, a copy of the page each: on a worker.
    struct Written {
        QString page;
        bool ok = false;
    };
    const QString path = tempFile();
    RunOffGuiThread(
        this,
        [rewritten, photo = std::move(photo), path, mainBase = Hosts::base(m_hosts.main)] {
            Written out;
            QString page = photo ? InsertPhotoColumn(rewritten, *photo) : rewritten;
            // The file is written in Windows-1251 and must be read so, whatever the page
            // declared. Addresses the rewrite leaves relative (page links, windows that
            // scripts open) would otherwise point into the program's folder.
            const qsizetype head = page.indexOf(u"<HEAD>"_s);
            page.insert(head >= 0 ? head + 6 : 0,
                        u"<META http-equiv=Content-Type content=\"text/html; "
                        u"charset=windows-1251\"><BASE href=\""_s +
                            mainBase + u"\">"_s);
            out.ok = ReplaceFile(path, cp1251::encode(page), FileAccess::AsBefore).ok();
            out.page = std::move(page);
            return out;
        },
        [this, generation, path](const Written& out) {
            if (!stillCurrent(generation)) {
                if (out.ok)
                    QFile::remove(path); // the copy of a page that is gone
                return abandon(generation);
            }
            m_w2.Memo1().setText(out.page);
            if (!out.ok) {
                m_log.LogError(u"Оштбка I/O "_s + QDir::toNativeSeparators(path));
                m_w2.setFollowAddress(true); // the game's page stays, and so does its address
                return;
            }
            // The field shows the game page this copy was made from, whatever it showed
            // meanwhile.
            m_w2.UrlEdit->setText(DisplayAddress(m_pageAddress));
            const QString copy = copyAddress(m_pageAddress);
            m_ownCopyLoad = copy;
            // A copy made anew for its history entry goes back into that entry.
            const Browser::History history = m_w2.WebB2().SessionHistory();
            const bool stepForward =
                history.current >= 0 &&
                CopyOf(history.addresses.value(history.current + 1)) == m_pageAddress;
            if (!stepForward || !m_w2.WebB2().GoForward().ok())
                m_w2.WebB2().Navigate(copy);
        });
}

} // namespace orvix
