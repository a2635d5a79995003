/*
 * Holds the table of room buttons, each with a caption and a run of moves, and plays a room's
 * moves in table order against the navigation object. A move is a post or page open in the "main"
 * frame, a refresh of the "online" frame, or a call to the hide callback. All of a room's moves
 * are issued back to back in one call, with nothing read between them.
 */
#include "actions/minimap.h"

#include "core/gameaddress.h"
#include "core/requests.h"
#include "session/gamenavigation.h"

#include <array>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

using S = MiniMap::Step;
using M = MiniMap::Move;

// Beginners 1 opens the top address after level 1, where the other buildings post a second level.
constexpr M kBeginners1[] = {{S::PostLevel, 1}, {S::OpenTop}, {S::Chat}, {S::Hide}};
// Posts level 1, then level N: Рыцарский зал uses kBuilding<9>, so it posts 1 and then 9.
template <int N>
constexpr M kBuilding[] = {{S::PostLevel, 1}, {S::PostLevel, N}, {S::Chat}, {S::Hide}};
template <int N>
constexpr M kSquare[] = {{S::OpenLevel, 100}, {S::OpenLevel, N}, {S::Chat}, {S::Hide}};
// Hides before refreshing the chat, the reverse of the routes that hide after the chat.
constexpr M kSecret[] = {{S::Secret}, {S::Hide}, {S::Chat}};
// kCentral and kStreet have no Hide step, so the map stays open after them.
constexpr M kCentral[] = {{S::OpenLevel, 100}, {S::Chat}};
constexpr M kStreet[] = {{S::PostSquare}, {S::OpenLevel, 100}, {S::OpenLevel, 107}, {S::Chat}};
constexpr M kTower[] = {{S::OpenLevel, 107}, {S::OpenLevel, 109}, {S::Chat}, {S::Hide}};
constexpr M kBank[] = {{S::OpenLevel, 107}, {S::OpenLevel, 100}, {S::Chat}, {S::Hide}};

// The size 22 must equal the number of entries. ЗАГС has an empty span, so its button gets no
// handler.
constexpr std::array<MiniMap::Room, 22> kRooms = {{
    {u"XPButton21", u"Новички 1", kBeginners1},
    {u"XPButton22", u"Новички 2", kBuilding<2>},
    {u"XPButton23", u"Новички 3", kBuilding<3>},
    {u"XPButton24", u"Новички 4", kBuilding<4>},
    {u"XPButton6", u"Зал войнов 1", kBuilding<5>},
    {u"XPButton7", u"Зал войнов 2", kBuilding<6>},
    {u"XPButton8", u"Зал войнов 3", kBuilding<7>},
    {u"XPButton9", u"Рыцарский зал", kBuilding<9>},
    {u"XPButton10", u"Торговый зал", kBuilding<8>},
    {u"XPButton12", u"Башня рыц. маг.", kBuilding<10>},
    {u"XPButton11", u"Секретка", kSecret},
    {u"XPButton14", u"Магазин", kSquare<102>},
    {u"XPButton15", u"Рем. мастерская", kSquare<101>},
    {u"XPButton16", u"Комок", kSquare<105>},
    {u"XPButton17", u"КаZино", kSquare<104>},
    {u"XPButton18", u"Почта", kSquare<106>},
    {u"XPButton19", u"ЗАГС", {}},
    {u"XPButton20", u"Вокзал", kSquare<103>},
    {u"XPButton13", u"Центральная пл.", kCentral},
    {u"XPButton39", u"Страшилкин str.", kStreet},
    {u"XPButton40", u"Башня смерти", kTower},
    {u"XPButton38", u"Банк", kBank},
}};

const QString kMain = u"main"_s;

} // namespace

// A linear, case-sensitive search. The pointer it returns is into the static table and lives for
// the whole program; it is nullptr when no entry matches.
const MiniMap::Room* MiniMap::FindRoom(QStringView button) {
    for (const Room& room : kRooms)
        if (button == QStringView(room.button))
            return &room;
    return nullptr;
}

void MiniMap::postLevel(int level) {
    const PagePost post = CityLevelPost(level, CacheBuster());
    m_nav.PostInFrame(post.page, kMain, post.body);
}

void MiniMap::openLevel(int level) {
    m_nav.NavigateInFrame(kMain, CityLevelAddress(level, CacheBuster()));
}

void MiniMap::Click(const Room& room) {
    for (const Move& move : room.moves) {
        switch (move.step) {
        case Step::PostLevel:
            postLevel(move.level);
            break;
        case Step::OpenLevel:
            openLevel(move.level);
            break;
        case Step::OpenTop:
            m_nav.NavigateInFrame(kMain, ReturnAddress());
            break;
        case Step::PostSquare: {
            const PagePost post = SquarePost(CacheBuster());
            m_nav.PostInFrame(post.page, kMain, post.body);
            break;
        }
        case Step::Secret:
            // The path is chosen at click time from ServerBase(), so the same button takes the
            // other path whenever that value differs from the main server base.
            if (m_nav.ServerBase() == m_nav.MainServerBase()) {
                openLevel(100);
                openLevel(50);
            } else {
                postLevel(1);
                postLevel(50);
            }
            break;
        case Step::Chat:
            m_nav.NavigateInFrame(u"online"_s, ChatRefreshAddress(CacheBuster()));
            break;
        case Step::Hide:
            // The callback is optional; a MiniMap built with an empty one runs every step but
            // Hide.
            if (m_hideMap)
                m_hideMap();
            break;
        }
    }
}

} // namespace orvix
