#include "w2/characterpages.h"

#include "app/httpclient.h"
#include "core/cp1251.h"
#include "core/diagnosticlog.h"
#include "core/hosts.h"
#include "core/ownerfile.h"
#include "core/programdir.h"
#include "core/wire.h"
#include "friends/friendslist.h"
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

} // namespace

CharacterPages::CharacterPages(TForm2& w2, HttpClient& http, const Hosts& hosts, DiagnosticLog& log,
                               QObject* parent)
    : QObject(parent), m_w2(w2), m_http(http), m_hosts(hosts), m_log(log),
      m_library([](const QByteArray& page, const char* key) {
          return qint32(BD1dll(page.constData(), key));
      }) {}

void CharacterPages::CheckCharacterPage(const QString& html, const CharacterPageInfo& info) {
    // The program's own copy is never rewritten again, with or without a summary in it, and
    // once it is in, the address field follows again.
    const bool ownCopy = isTempFile(m_w2.WebB2()->LocationURL());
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
    return generation == m_generation && m_w2.WebB2()->LocationURL() == m_pageAddress;
}

void CharacterPages::EnhanceCharacterPage(const QString& html) {
    const int generation = ++m_generation;
    m_pageAddress = m_w2.WebB2()->LocationURL();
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
            const QString address =
                Hosts::base(m_hosts.makers) + u"orvix/foto/"_s + key + u".htm"_s;
            m_http.Get(WireUrl(address), [this, page, generation, address](
                                             bool ok, const QByteArray& body, const QString&) {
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
    // The user went elsewhere before the copy was ready: no copy comes, so the field follows
    // again and catches up with the page that is shown now.
    m_w2.setFollowAddress(true);
    m_w2.UrlEdit->setText(m_w2.WebB2()->LocationURL());
}

void CharacterPages::withPhotoList(std::function<void()> then) {
    if (!m_photoListPending) {
        then();
        return;
    }
    m_photoListPending = false;
    const QString address = Hosts::base(m_hosts.makers) + u"orvix/foto/all2.htm"_s;
    m_http.Get(WireUrl(address), [this, then](bool ok, const QByteArray& body, const QString&) {
        if (ok)
            m_photoList = cp1251::decode(body);
        else
            m_log.LogError(u"Orvix-Avatar - не доступно"_s);
        then();
    });
}

void CharacterPages::finish(const QString& rewritten, std::optional<QString> photo,
                            int generation) {
    if (!stillCurrent(generation))
        return abandon(generation);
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
            m_w2.WebB2()->Navigate(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        });
}

} // namespace orvix
