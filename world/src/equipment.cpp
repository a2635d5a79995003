/*
 * Builds items from a fixed catalogue and moves them between the worn map and the backpack. `make`
 * turns each constant `Kind` into an `Item` and takes the next number from the caller's counter.
 * The slot table from `allSlots` drives the order of `takeOff("all")`, the choice of a ring slot
 * in `putOn` and the slots of generated items. `starterEquipment` and `addHeirlooms` build a
 * character's set, and `generatedBackpack` makes synthetic lists for tests.
 */
#include "equipment.h"

#include <algorithm>
#include <array>

namespace world {

namespace {

// Compile-time description of one catalogue item; `make` copies it into an owning `Item`.
struct Kind {
    std::string_view id;
    std::string_view name;
    int weight;
    std::string_view slot;
    std::array<Stat, 5> stats{}; // unused ones have no name
    // Left empty for every kind except the three rings, so `Item::picture` falls back to the items
    // folder.
    std::string_view ringPicture{};
};

// Identifiers stay clear of "amp": the client finds the item's number after
// the first "amp" of its block, and "&amp;" of the put-on link must be it.
constexpr Kind kHelmet{"helmet1", "Шлем новичка", 2, "9", {{{"mani", 15}, {"br_gol", 2}}}};
constexpr Kind kJacket{
    "armor1", "Кожаная куртка", 5, "4", {{{"mani", 25}, {"br_korp", 3}, {"br_nog", 1}}}};
constexpr Kind kSword{
    "sword1",
    "Меч ученика",
    3,
    "3",
    {{{"mani", 40}, {"pov_min", 2}, {"pov_max", 5}, {"um_asword", 1}, {"mf_krit", 5}}}};
constexpr Kind kLuckRing{"ring1", "Кольцо удачи", 0, "6", {}, "i/ring1.gif"};
constexpr Kind kGuardHelmet{
    "helmet2", "Шлем стражника", 3, "9", {{{"mani", 60}, {"br_gol", 5}, {"mf_pro_uv", 3}}}};
constexpr Kind kElixir{"elixir1", "Эликсир жизни", 1, ""};
constexpr Kind kShield{"shield2",
                       "Щит «Рыцарь & Дракон»",
                       4,
                       "10",
                       {{{"mani", 80}, {"br_korp", 4}, {"mf_pro_krit", 10}}}};
constexpr Kind kBoots{
    "boots1", "Сапоги ходока", 2, "12", {{{"mani", 20}, {"br_nog", 3}, {"mf_uv", 5}}}};
constexpr Kind kScroll{"scroll1", "Свиток телепорта", 0, ""};
constexpr Kind kPowerRing{"ring2", "Кольцо силы", 0, "6", {}, "i/ring2.gif"};
constexpr Kind kGloves{"gloves1",
                       "Перчатки бойца",
                       1,
                       "11",
                       {{{"mani", 18}, {"si_min", 1}, {"si_max", 2}, {"um_knife", 1}}}};
constexpr Kind kAmulet{"amulet1",
                       "Амулет предков",
                       1,
                       "2",
                       {{{"mani", 500}, {"art", 1}, {"mf_krit", 10}, {"mf_uv", 10}}}};
constexpr Kind kYsmerRing{"ringysmer", "Исмерское кольцо", 0, "6", {}, "i/ringysmer.gif"};

// Hands out `nextNumber` and then increments it, so successive calls number items N, N+1, N+2 in
// call order.
Item make(const Kind& kind, int& nextNumber) {
    Item item{std::string(kind.id),   nextNumber++, std::string(kind.name),       kind.weight,
              std::string(kind.slot), {},           std::string(kind.ringPicture)};
    for (const Stat& s : kind.stats) {
        if (!s.name.empty())
            item.stats.push_back(s);
    }
    return item;
}

} // namespace

// A ring keeps its relative path as given ("i/ring1.gif"), while any other item gets an absolute
// one, e.g. "/i/items/helmet1.gif".
std::string Item::picture() const {
    return ringPicture.empty() ? "/i/items/" + id + ".gif" : ringPicture;
}

// A function-local static, so the pointers `findSlot` returns stay valid for the whole run; rings
// 6, 7 and 8 share group "ring", and every other slot's group is its own code.
const std::vector<Slot>& allSlots() {
    static const std::vector<Slot> slots = {
        {"9", "Шапка", "9"},      {"1", "Клипсы", "1"},    {"2", "Кулон", "2"},
        {"10", "Щит", "10"},      {"3", "Оружие", "3"},    {"4", "Броня", "4"},
        {"11", "Перчатки", "11"}, {"12", "Обувь", "12"},   {"6", "Кольцо", "ring"},
        {"7", "Кольцо", "ring"},  {"8", "Кольцо", "ring"},
    };
    return slots;
}

// Linear search; an empty code finds nothing, because no slot has an empty code.
const Slot* findSlot(std::string_view code) {
    for (const auto& s : allSlots()) {
        if (s.code == code)
            return &s;
    }
    return nullptr;
}

// For the starter backpack this is 3+1+4+2+0+0+1 = 11.
int Equipment::backpackWeight() const {
    int sum = 0;
    for (const auto& item : backpack)
        sum += item.weight;
    return sum;
}

std::string Equipment::takeOff(std::string_view setdown) {
    if (setdown == "all") {
        if (worn.empty())
            return "Ничего не надето";
        // In the panel's order, so the backpack's order doesn't depend on
        // how the map sorts its keys.
        for (const auto& s : allSlots()) {
            if (const auto it = worn.find(s.code); it != worn.end()) {
                backpack.push_back(std::move(it->second));
                worn.erase(it);
            }
        }
        return "Вы сняли всё";
    }
    // Only "w" followed by a known code names a slot: "w9" finds the helmet slot, while "w", "9"
    // and "" all end with the error note.
    const Slot* slot = setdown.substr(0, 1) == "w" ? findSlot(setdown.substr(1)) : nullptr;
    if (!slot)
        return "Нет такого слота: " + std::string(setdown);
    const auto it = worn.find(slot->code);
    if (it == worn.end())
        return "Ничего не надето: " + std::string(slot->name);
    std::string note = "Вы сняли: " + it->second.name;
    backpack.push_back(std::move(it->second));
    worn.erase(it);
    return note;
}

// Matches the item's number as decimal text, so "007" never matches number 7.
std::string Equipment::putOn(std::string_view id, std::string_view number) {
    const auto it = std::find_if(backpack.begin(), backpack.end(), [&](const Item& item) {
        return item.id == id && std::to_string(item.n) == number;
    });
    if (it == backpack.end())
        return "Нет такого предмета в рюкзаке";
    // An item with an empty slot finds no slot here, so it stays in the backpack.
    const Slot* home = findSlot(it->slot);
    if (!home)
        return "Этот предмет не надевается: " + it->name;
    // The first free slot of the group, else the first one.
    const Slot* target = nullptr;
    // For rings: if 6 is worn and 7 is free, the ring goes to 7; if 6, 7 and 8 are all worn, it
    // replaces the ring in 6.
    for (const auto& s : allSlots()) {
        if (s.group != home->group)
            continue;
        if (!target)
            target = &s;
        if (!worn.count(s.code)) {
            target = &s;
            break;
        }
    }
    // The backpack iterator is used and erased before the replaced item is appended, so that
    // append cannot invalidate it.
    Item item = std::move(*it);
    backpack.erase(it);
    std::string note = "Вы надели: " + item.name;
    // Whatever was in the target slot goes to the end of the backpack rather than into the freed
    // position.
    if (const auto old = worn.find(target->code); old != worn.end()) {
        backpack.push_back(std::move(old->second));
        worn.erase(old);
    }
    worn.emplace(std::string(target->code), std::move(item));
    return note;
}

// Numbers run from N to N+10: four worn items (slots 9, 4, 3 and 6), then seven backpack items,
// leaving the counter at N+11.
Equipment starterEquipment(int& nextNumber) {
    Equipment e;
    for (const Kind* kind : {&kHelmet, &kJacket, &kSword, &kLuckRing})
        e.worn.emplace(std::string(kind->slot), make(*kind, nextNumber));
    // Items that can't be put on sit between the others, as in a real
    // backpack, so a reader must skip them.
    for (const Kind* kind :
         {&kGuardHelmet, &kElixir, &kShield, &kBoots, &kScroll, &kPowerRing, &kGloves})
        e.backpack.push_back(make(*kind, nextNumber));
    return e;
}

void addHeirlooms(Equipment& e, int& nextNumber) {
    // `make` runs before `emplace`, so if slot 2 is already worn the amulet is not added but still
    // uses up a number.
    e.worn.emplace(std::string(kAmulet.slot), make(kAmulet, nextNumber));
    // Where putting it on would put it: the first free ring slot.
    for (const char* ring : {"6", "7", "8"}) {
        if (!e.worn.count(ring)) {
            // On starter equipment slot 6 holds the luck ring, so this ring lands in 7; if all
            // three are worn, no ring is made and no number is taken.
            e.worn.emplace(ring, make(kYsmerRing, nextNumber));
            return;
        }
    }
}

std::vector<Item> generatedBackpack(int wearable, int other, int& nextNumber) {
    std::vector<Item> items;
    const auto& slots = allSlots();
    // With wearable=2 and other=1 the order is item1, stone1, item2: a wearable item goes first
    // whenever its count does not exceed the stones', or once the stones run out.
    for (int w = 0, o = 0; w < wearable || o < other;) {
        if (w < wearable && (w <= o || o >= other)) {
            // Slots cycle through the table, so the twelfth wearable item takes the first slot
            // again.
            const Slot& s = slots[static_cast<std::size_t>(w) % slots.size()];
            ++w;
            items.push_back({"item" + std::to_string(w),
                             nextNumber++,
                             std::string(s.name) + " №" + std::to_string(w),
                             1,
                             std::string(s.code),
                             {},
                             {}});
        } else {
            ++o;
            items.push_back({"stone" + std::to_string(o),
                             nextNumber++,
                             "Камень №" + std::to_string(o),
                             1,
                             std::string(),
                             {},
                             {}});
        }
    }
    return items;
}

} // namespace world
