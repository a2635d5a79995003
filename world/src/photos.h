#pragma once

#include <string>
#include <string_view>
#include <vector>

// The characters' photos on the makers' site: a plain-text list of names,
// each followed by one separator and a five-character key, and one page per
// key.
namespace world {

struct Photo {
    std::string_view name; // UTF-8
    char separator;
    std::string_view key;
};

// In the list's order.
const std::vector<Photo>& allPhotos();
// The list as the site serves it (UTF-8): "NAME" separator "KEY", CR LF.
std::string photoList();
const Photo* photoByKey(std::string_view key);
// The key of the character's own line in the list, or "".
std::string_view ownPhotoKey(std::string_view utf8Login);

} // namespace world
