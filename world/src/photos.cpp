#include "photos.h"

namespace world {

const std::vector<Photo>& allPhotos() {
    // SirKnight stands first: a client that looks the first occurrence of
    // "Knight" up finds it inside that longer name and shows SirKnight's
    // photo. Тестер and demo have none.
    static const std::vector<Photo> photos = {
        {"SirKnight", '|', "sirkn"},
        {"Вася", '=', "vas01"},
        {"Ёжик в тумане", '|', "ezh07"},
        {"Knight", '|', "kn1gt"},
    };
    return photos;
}

std::string photoList() {
    std::string out;
    for (const Photo& p : allPhotos())
        out += std::string(p.name) + p.separator + std::string(p.key) + "\r\n";
    return out;
}

const Photo* photoByKey(std::string_view key) {
    for (const Photo& p : allPhotos()) {
        if (p.key == key)
            return &p;
    }
    return nullptr;
}

std::string_view ownPhotoKey(std::string_view utf8Login) {
    for (const Photo& p : allPhotos()) {
        if (p.name == utf8Login)
            return p.key;
    }
    return {};
}

} // namespace world
